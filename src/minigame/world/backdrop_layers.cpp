// The environment backdrops: the meshes of the backdrop model "env1" to
// "env6" get layer codes by name; each layer is tiled three times around
// the camera and scrolls at its quarter of the camera's speed.
#include <cmath>
#include <cstring>
#include <string>

#include "gfx/camera_manager.h"
#include "math/matrix.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

struct LayerName {
  const char* environment;
  const char* mesh;
  int32_t code;
};

constexpr LayerName kLayerNames[] = {
    {"env1", "env1_3", 1},
    {"env1", "env1_2", 2},
    {"env1", "alpha_forest", 3},
    {"env1", "env1_1", 4},
    {"env1", "alpha_godray", 101},
    {"env2", "canyon03", 1},
    {"env2", "canyon02", 2},
    {"env2", "canyon01", 3},
    {"env2", "alpha_waterfall", 101},
    {"env2", "alpha_rotate_right", 101},
    {"env2", "alpha_rotate_left", 101},
    {"env2", "alpha_water2", 102},
    {"env2", "alpha_water1", 103},
    {"env3", "desert3", 1},
    {"env3", "desert2", 2},
    {"env3", "desert1", 3},
    {"env3", "alpha_dust", 101},
    {"env4", "Plane003", 1},
    {"env4", "Plane002", 2},
    {"env4", "Plane001", 3},
    {"env4", "fust", 102},
    {"env4", "Box001", 102},
    {"env5", "terep03", 1},
    {"env5", "terep02", 2},
    {"env5", "terep01", 3},
    {"env5", "alpha_cloud3", -1},
    {"env5", "alpha_cloud2", -1},
    {"env5", "alpha_cloud1", -1},
    {"env6", "terep3", 1},
    {"env6", "terep2", 2},
    {"env6", "terep1", 3},
    {"env6", "alpha_ag", 101},
    {"env6", "ship", 102},
    {"env6", "terep2_2", 102},
    {"env6", "water", 102},
};

constexpr int32_t kSkyCode = 10;

void placeAt(cMesh* mesh, float x, float y, float z) {
  MATRIX4 at;
  MatrixTranslation(&at, x, y, z);
  mesh->SetMatrix(at);
}

}  // namespace

void jzvrender::assignBackdropLayers() {
  // A code left from the previous environment would draw an unnamed mesh
  // of the new backdrop as that layer: start from "no layer".
  for (int32_t i = 0; i < layerCodes.size(); ++i) layerCodes[i] = 0;
  const char* environment = values.environmentName;
  if (environment == nullptr || objects == nullptr) return;
  cObjectEntry* model = objects->Lookup(environment);
  if (model == nullptr) return;
  int32_t index = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && index < layerCodes.size(); mesh = mesh->Next) {
    const std::string& name = mesh->Name;
    for (const LayerName& entry : kLayerNames) {
      if (std::strcmp(entry.environment, environment) == 0 && name == entry.mesh) layerCodes[index] = entry.code;
    }
    if (name == "sky") layerCodes[index] = kSkyCode;
    if (name.find("pos") != std::string::npos) layerCodes[index] = -1;
    ++index;
  }
}

void jzvrender::drawBackdropLayers(int32_t group) {
  for (VECTOR3& record : backgroundPlacements) record.x = -1.0f;
  if (camera == nullptr || objects == nullptr || values.environmentName == nullptr) return;
  const VECTOR3 c = camera->GetTarget();
  cObjectEntry* model = objects->Search(values.environmentName);
  if (model == nullptr) return;

  fixarray<float, 16> widths;
  int32_t index = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && index < layerCodes.size(); mesh = mesh->Next) {
    const int32_t code = layerCodes[index++];
    if (code < 100 && code != -1) {
      VECTOR3 low;
      VECTOR3 high;
      mesh->GetMinMax(&low, &high);
      widths[code] = high.x - low.x;
    }
    if (code == kSkyCode && (group == 1 || group == -1)) {
      placeAt(mesh, c.x, 15.0f, 0.0f);
      mesh->Render();
    }
  }

  index = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && index < layerCodes.size(); mesh = mesh->Next) {
    const int32_t code = layerCodes[index++];
    const int32_t layer = code > 100 ? code - 100 : code;
    if (layer == -1 || layer == kSkyCode || (group != layer && group != -1)) continue;
    const float w = widths[layer];
    if (!(w > 0.0f)) continue;  // a flat mesh has no tile width
    const float f = static_cast<float>(layer) * 0.25f * c.x;
    const float k = f - w * std::floor(f / w);
    for (int32_t i = 0; i < 6; ++i) {
      const float x = static_cast<float>(i - 1) * w + c.x - k;
      if (layer == 4) backgroundPlacements[static_cast<size_t>(i)] = {x, 15.0f, 180.0f};
      if (i >= 1 && i <= 3) {
        placeAt(mesh, x, 15.0f, 180.0f);
        mesh->Render();
      }
    }
  }
}

}  // namespace zqv
