// The world renderer's backdrop: the environment model's meshes get layer
// codes by name and are tiled around the camera, the sky and the far
// scenery are drawn into the background's draw query list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class jzvrender;
class cDrawQueryList;
class cManObject;
struct WorldShared;

class WorldBackdrop {
 public:
  WorldBackdrop(jzvrender& renderer, WorldShared& shared) : r(renderer), shared(shared) {}
  WorldBackdrop(const WorldBackdrop&) = delete;
  WorldBackdrop& operator=(const WorldBackdrop&) = delete;

  void assignBackdropLayers();
  // Group -1 draws every layer.
  void drawBackdropLayers(int32_t group);
  // The background's draw query list, made on first use for the model
  // manager of the day.
  void openBackgroundQueries();
  void closeBackgroundQueries();
  void drawBackgroundWorld();

  // Per mesh of the backdrop model, its layer code.
  fixarray<int32_t, 64>& layerCodes();
  // The layer-4 tile positions of the frame; x = -1 when empty.
  std::array<VECTOR3, 32>& backgroundPlacements();

 private:
  jzvrender& r;
  WorldShared& shared;
  std::shared_ptr<cDrawQueryList> backgroundQueries;
  cManObject* backgroundQueriesOwner = nullptr;
};

}  // namespace zqv
