// The bodies of the table loader's jobs that build the world, the objects
// and the script. The loader decides the thread: the physics, object and
// script jobs run on its pool's workers; the fire and skinning tasks touch
// the render device and run on the main thread while the loader waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "math/vector.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class cRivovidTable;
class cXCriticalSection;

// (object name, mesh name) of meshes the script shows and hides.
using MeshNamePairs = std::vector<std::pair<std::string, std::string>>;

// The playfield's gravity: 990 tilted 5 degrees toward negative z, each
// factor rounded to float before the multiplication.
VECTOR3 TableGravity();

// The table's world: gravity, 6 substeps, time scale 1.2, detector meshes,
// a recording ring left idle (live play without recording) and the table's
// per-step and contact functions.
void setupPhysicsJob(cRivovidTable* table);

// One "loadobject" element, as the loader captures it.
struct sObjectLoadJob {
  cXCriticalSection* lock = nullptr;  // the loader's, shared by every object job of a load
  cRivovidTable* table = nullptr;
  std::string path;  // model folder, "object/..."
  std::string file;
  std::string id;                           // registration name
  std::optional<std::string> script;        // property file name when not the file's
  std::optional<std::string> drawListText;  // "drawList" as written
  bool drawList = true;                     // "drawList" as a boolean, true when absent
};

// Loads the model, reads its property files (for "ball" the common one too)
// and lists it in the table, the reads and both appends under the loader's
// lock; logs "(loadobject)" whether or not the model loaded.
void loadObjectJob(const sObjectLoadJob& job);

// The fire effect of one ball slot, into the slot the loader sized. Main thread.
void createFireBallEffectTask(cRivovidTable* table, int32_t slot);

// Every animated object of the table gets its bounds cache and its first
// pose. Main thread.
void setupSkinningTask(cRivovidTable* table);

// Creates the table's script from scriptFolder + the file prefix and
// collects the meshes its mesh commands show or hide into pairs, sorted and
// without repeats.
void loadScriptJob(cRivovidTable* table, const std::string& scriptFolder, MeshNamePairs& pairs);

// Appends the pairs of every mesh command below element (depth first, not
// into other commands): each "visible" takes the selection its "set" and
// "add" children built.
void ScanMeshVisibility(const tinyxml2::XMLElement* element, MeshNamePairs& pairs);
// Stable by object name, then neighbours equal in both names dropped.
void SortMeshVisibility(MeshNamePairs& pairs);

}  // namespace zqv
