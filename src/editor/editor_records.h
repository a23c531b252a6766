// The records of the table editor's data: the object library (groups, their
// entries and bases, mesh overrides, texture slots and paint sets), the
// objects placed on the table with their per-object choices, the edited
// polygons of a playfield texture and the items of the selection panel.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

// The editors' "none" for polygon ids and list indexes.
inline constexpr int32_t kNoPoly = 999999;
// An object at this x or beyond is parked: it exists but is not on the table.
inline constexpr float kParkedX = 2000000.0f;
// A polygon at this x or beyond is not placed yet.
inline constexpr float kUnplacedPolyX = 999999.0f;

// A hash map as the editor's records keep them: 8 buckets, load factor 1.
template <class Map>
void ResetEditorMap(Map& map) {
  map.clear();
  map.max_load_factor(1.0f);
  map.rehash(8);
}

// One mesh of an entry's model: its texture slot (a key of the editor's
// texture sets), shader name and physics text.
struct sMeshOverride {
  std::string texture;
  std::string shader;
  std::string phy;
};

// One placeable variant ("entry") or base of a library group.
struct sLibraryEntry {
  std::string path;   // the group's "path"
  std::string group;  // the group's id
  std::string file;   // the model file
  std::unordered_map<std::string, sMeshOverride> meshes;
  int32_t isStatic = 0;                                          // 1: static="true"
  std::vector<std::pair<std::string, std::string>> references;   // (group, position pattern)
  std::vector<std::pair<std::string, std::string>> projectings;  // (object, texture)
};

// The choices of one placed object within a group.
struct sGroupOption {
  int32_t objID = 0;                                    // index into the group's entries
  std::unordered_map<std::string, int32_t> textureMap;  // texture slot -> chosen file index
};

// One library group: a kind of placeable object.
struct sLibraryGroup {
  bool library = false;   // not offered in the group panel
  bool baseform = false;  // becomes current when chosen as a reference
  int32_t iconpriority = 10000;
  int32_t iconcamera = 0;                                 // 0 none, 1 top, 2 bottom, 3 front, 4 back, 5 right, 6 left
  std::unordered_map<std::string, sGroupOption> options;  // by place id; "base" for objects without one
  qvector<sLibraryEntry> entries;
  std::vector<sLibraryEntry> bases;

  // Holds the option "base" (objID 0, texture map {"base": 0}).
  sLibraryGroup();

  static sGroupOption MakeBaseOption();
  // The option of the place id; without one, the option "base" (created
  // when missing).
  sGroupOption& optionFor(const std::string& placeId);
  // The index of the entry in entries; entryCount() when it is not there.
  int32_t indexOf(const sLibraryEntry* entry) const;
  void setOptionObject(const std::string& placeId, int32_t objID);
  int32_t entryCount() const { return static_cast<int32_t>(entries.size()); }
  // True when the place id's objID names one of the entries.
  bool hasEntryFor(const std::string& placeId);
  // The entry the place id's option chooses. An objID outside the entries
  // prints the guarded array's message and gives its fallback entry (no
  // model), so such an object shows only the group's bases.
  sLibraryEntry& getEntry(const std::string& placeId);
};

// A texture slot: the files that may be chosen for the meshes naming it.
struct sTextureSet {
  qvector<std::string> files;
  std::string path;
};

// A named list of images of the painting modes.
struct sPaintSet {
  std::string path;
  std::vector<std::string> files;
};

// One object on the table.
struct sPlacedObject {
  std::string placeID;  // unique among placed objects
  std::string groupID;  // the library group it is an instance of
  VECTOR3 position{0, 0, 0};
  float rotationy = 0.0f;  // radians about the vertical axis
  int32_t mirroredX = 0;   // bit 0 mirrors along x
  int32_t mirroredZ = 0;
  uint32_t colorBGRD = 0xFFFFFFFFu;  // editor colour word; -1 when not set
  uint32_t colorBorder = 0xFF000000u;
  std::vector<int32_t> runtimeValues;  // not saved
  // Taken when a drag begins.
  VECTOR3 dragPosition{0, 0, 0};
  float dragRotation = 0.0f;

  bool isParked() const { return position.x >= kParkedX; }
};

// An edited polygon of a playfield texture. The plain constructor takes no
// id; NewPolyEntry gives the default record with a fresh one.
struct sPolyEntry {
  int32_t name = 0;  // shape, picture, text, pattern or gradient index
  VECTOR3 position{0, 0, 0};
  VECTOR3 dragPosition{0, 0, 0};
  float rotate = 0.0f;  // radians
  float dragRotate = 0.0f;
  float scale = 1.0f;
  uint32_t color = 0xFF888888u;
  int32_t layer = 0;  // drawing order
  int32_t hasBorder = 1;
  int32_t mirroredX = 0;
  int32_t mirroredY = 0;
  int32_t isArtwork = 0;  // kind: 0 shape, 1 picture, 2 text, 3 pattern, 4 gradient, 5 wood
  int32_t polyID = 0;
  int32_t linkGroup = 0;  // 0 none; equal non-zero values are welded
  // Bounds of the polygon's meshes relative to its position: min x, y, z,
  // max x, y, z (written by the composition).
  float bounds[6] = {0, 0, 0, 0, 0, 0};
};

// The default polygon record with a fresh, registered id.
sPolyEntry NewPolyEntry();

// One item of the selection panel.
struct sPanelItem {
  int32_t value = 0;                  // colour index, file index or 0
  int32_t number = 0;                 // from 1
  const std::string* text = nullptr;  // texture slot name or null
  sLibraryGroup* group = nullptr;
  sLibraryEntry* entry = nullptr;
  std::string label;
  int32_t kind = 0;  // 1 for a base item
};

}  // namespace zqv
