// What a loaded table is made of: the shortcuts to its main models (held by
// the object manager, not owned) and the lists its start-up description
// fills: objects, batches, atlases, textures, names, targets, missions and
// the playfield variants' matrices. The unload empties them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/locks.h"
#include "math/matrix.h"
#include "tablephy/physics_registry.h"

namespace zqv {

class cAtlasMap;
class cMesh;
class cObjectEntry;
class cObjectOptimization;
class cTexture;

class cTableContent {
 public:
  static constexpr int32_t kBatchers = 7;

  // Target declaration of an "addtarget" element.
  struct sTarget {
    std::string id;       // object name
    std::string pattern;  // mesh names, '*' and '?' wildcards
  };

  // Appends the texture, null included, to textures; named-texture jobs
  // append side by side.
  void AddTexture(cTexture* texture);

  // Shortcuts to models held by the object manager (not owned).
  cObjectEntry* mainModel = nullptr;
  cObjectEntry* ballModel = nullptr;
  cObjectEntry* ballShadowModel = nullptr;
  cObjectEntry* ballGlowModel = nullptr;
  cObjectEntry* glassModel = nullptr;
  cObjectEntry* envModel = nullptr;
  cObjectEntry* reflectionModel = nullptr;
  cObjectEntry* glowModel = nullptr;
  cObjectEntry* leftHandModel = nullptr;
  cObjectEntry* rightHandModel = nullptr;
  cObjectEntry* boxModel = nullptr;
  cObjectEntry* dmdModel = nullptr;
  cObjectEntry* tableModel = nullptr;
  cObjectEntry* sidewallModel = nullptr;

  std::vector<sNudgeZone> nudgeZones;
  std::vector<sTarget> targets;
  std::vector<cObjectEntry*> playfieldVariants;
  std::vector<cObjectEntry*> batchObjects;  // drawn as models and batched, in load order
  std::vector<cObjectEntry*> objects;       // every object of the table, in load order
  std::vector<cAtlasMap*> atlases;          // each holds a reference of the table
  std::vector<cTexture*> textures;          // each holds a reference of the table
  std::vector<std::string> usedTextureNames;
  std::vector<std::string> glassTextureNames;
  std::vector<std::string> cabinetObjectNames;
  std::vector<std::string> tableShaderNames;
  std::vector<std::pair<std::string, std::string>> reflectionPairs;  // (object, mesh)
  std::set<std::string> tableSounds;                                 // stopped by name at unload
  std::map<int32_t, std::vector<int32_t>> gameModeMissions;
  std::array<cObjectOptimization*, kBatchers> batchers{};  // kinds 1 to 7
  std::vector<std::string> dynamicShaderNames;
  std::unordered_map<cMesh*, MATRIX4> variantLocalMatrices;
  std::unordered_map<cMesh*, MATRIX4> variantBaseMatrices;

 private:
  cXCriticalSection texturesLock;
};

}  // namespace zqv
