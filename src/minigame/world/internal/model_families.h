// The world renderer's model families: one plain model or numbered variants
// "%s%02d" loaded from a folder, optionally remembered for the level reset,
// and the figure models whose meshes are listed by model name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "util/guarded_arrays.h"

namespace zqv {

class cMesh;
class cObjectEntry;
class cTexture;
class jzvrender;

class WorldModelFamilies {
 public:
  explicit WorldModelFamilies(jzvrender& renderer) : r(renderer) {}
  WorldModelFamilies(const WorldModelFamilies&) = delete;
  WorldModelFamilies& operator=(const WorldModelFamilies&) = delete;

  // count 0: one plain model, returned (the held one when loaded already);
  // count n: variants 01 to n, null returned. remember keeps the name and
  // count for releaseRemembered.
  cObjectEntry* loadObjectFamily(const char* folder, const char* name, int32_t count, int32_t remember);
  void unloadObjectFamily(const char* name, int32_t count);
  // Every remembered family released, the records emptied.
  void releaseRemembered();
  // A figure model of the soldier folder, scaled once when loaded, its
  // meshes listed in soldierMeshes.
  void loadSoldierModel(const char* name, float scale);
  // The same from source 1 (the soldier folder) or 2 (the second one,
  // remembered), with the texture on meshes without one.
  void loadSoldierModelEx(const char* name, float scale, int32_t source, cTexture* texture);

  // The remembered families and their variant counts, in load order.
  qvector<std::string> loadedFamilies;
  qvector<int32_t> loadedFamilyCounts;
  // The figure models' meshes by model name: the enemies' animation table.
  std::map<std::string, std::vector<cMesh*>> soldierMeshes;

 private:
  void collectMeshes(const char* name, std::vector<cMesh*>& meshes);

  jzvrender& r;
};

}  // namespace zqv
