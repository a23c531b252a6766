// The environment backdrops: the meshes of the backdrop model "env1" to
// "env6" get layer codes by name; each layer is tiled three times around
// the camera and scrolls at its quarter of the camera's speed. The
// background world draws them with the near scenery into its query list.
#include <cmath>
#include <cstring>
#include <list>
#include <string>

#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "minigame/world/internal/backdrop.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/render_state.h"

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

void WorldBackdrop::assignBackdropLayers() {
  // A code left from the previous environment would draw an unnamed mesh
  // of the new backdrop as that layer: start from "no layer".
  for (int32_t i = 0; i < shared.layerCodes.size(); ++i) shared.layerCodes[i] = 0;
  const char* environment = r.values.environmentName;
  if (environment == nullptr || r.objects == nullptr) return;
  cObjectEntry* model = r.objects->Lookup(environment);
  if (model == nullptr) return;
  int32_t index = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && index < shared.layerCodes.size(); mesh = mesh->Next) {
    const std::string& name = mesh->Name;
    for (const LayerName& entry : kLayerNames) {
      if (std::strcmp(entry.environment, environment) == 0 && name == entry.mesh) shared.layerCodes[index] = entry.code;
    }
    if (name == "sky") shared.layerCodes[index] = kSkyCode;
    if (name.find("pos") != std::string::npos) shared.layerCodes[index] = -1;
    ++index;
  }
}

void WorldBackdrop::drawBackdropLayers(int32_t group) {
  for (VECTOR3& record : shared.backgroundPlacements) record.x = -1.0f;
  if (r.camera == nullptr || r.objects == nullptr || r.values.environmentName == nullptr) return;
  const VECTOR3 c = r.camera->GetTarget();
  cObjectEntry* model = r.objects->Search(r.values.environmentName);
  if (model == nullptr) return;

  fixarray<float, 16> widths;
  int32_t index = 0;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && index < shared.layerCodes.size(); mesh = mesh->Next) {
    const int32_t code = shared.layerCodes[index++];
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
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && index < shared.layerCodes.size(); mesh = mesh->Next) {
    const int32_t code = shared.layerCodes[index++];
    const int32_t layer = code > 100 ? code - 100 : code;
    if (layer == -1 || layer == kSkyCode || (group != layer && group != -1)) continue;
    const float w = widths[layer];
    if (!(w > 0.0f)) continue;  // a flat mesh has no tile width
    const float f = static_cast<float>(layer) * 0.25f * c.x;
    const float k = f - w * std::floor(f / w);
    for (int32_t i = 0; i < 6; ++i) {
      const float x = static_cast<float>(i - 1) * w + c.x - k;
      if (layer == 4) shared.backgroundPlacements[static_cast<size_t>(i)] = {x, 15.0f, 180.0f};
      if (i >= 1 && i <= 3) {
        placeAt(mesh, x, 15.0f, 180.0f);
        mesh->Render();
      }
    }
  }
}

void WorldBackdrop::openBackgroundQueries() {
  if (r.objects == nullptr) return;
  if (backgroundQueries == nullptr || backgroundQueriesOwner != r.objects) {
    backgroundQueries = std::make_shared<cDrawQueryList>(r.objects);
    backgroundQueriesOwner = r.objects;
  }
  backgroundQueries->m_sortType = 1;
  backgroundQueries->m_culling = true;
  r.objects->SetDrawQueryList(backgroundQueries.get());
}

void WorldBackdrop::closeBackgroundQueries() {
  if (r.objects == nullptr || backgroundQueries == nullptr) return;
  r.objects->SetDrawQueryList(nullptr);
  backgroundQueries->Render(true);
  backgroundQueries->Clear();
}

void WorldBackdrop::drawBackgroundWorld() {
  if (r.kernel->m_d3d != nullptr) r.kernel->m_d3d->Clear(2, 0.0f, 0.0f, 0.0f, 0.0f);
  for (int32_t group = 1; group <= 4; ++group) drawBackdropLayers(group);
  openBackgroundQueries();
  r.updateFlyObjects();
  const int32_t shown = r.values.shownSlot;
  const bool shownValid = shown != -1 && shown != r.values.preparingSlot;
  if (shownValid && r.camera != nullptr) {
    const VECTOR3 eye = r.camera->GetEye();
    for (cMesh* mesh : r.meshLists[shown]) {
      const float d = mesh->GetCenter().x - eye.x;
      if (d > jzvrender::kNearWindowLow && d <= jzvrender::kNearWindowHigh) {
        sMeshRenderState::Write(mesh->RenderState->*kRenderWords[8], 1);
        mesh->Render();
      }
    }
    const VECTOR3 eyeAgain = r.camera->GetEye();
    std::list<cObjectOptimization*>& batches = r.layerBatches[shown][0];
    for (auto it = batches.rbegin(); it != batches.rend(); ++it) {
      cObjectEntry* generated = (*it)->getGeneratedObject();
      cMesh* first = generated != nullptr ? generated->GetFirstMesh() : nullptr;
      if (first == nullptr) continue;
      const float d = first->GetCenter().x - eyeAgain.x;
      if (d > jzvrender::kNearWindowLow && d <= jzvrender::kNearWindowHigh) (*it)->render();
    }
  }
  r.drawLevelObjects(2);
  closeBackgroundQueries();
}

fixarray<int32_t, 64>& WorldBackdrop::layerCodes() { return shared.layerCodes; }
std::array<VECTOR3, 32>& WorldBackdrop::backgroundPlacements() { return shared.backgroundPlacements; }

// --- the renderer's entries ---

void jzvrender::assignBackdropLayers() { backdropPart->assignBackdropLayers(); }
void jzvrender::drawBackdropLayers(int32_t group) { backdropPart->drawBackdropLayers(group); }
void jzvrender::openBackgroundQueries() { backdropPart->openBackgroundQueries(); }
void jzvrender::closeBackgroundQueries() { backdropPart->closeBackgroundQueries(); }
void jzvrender::drawBackgroundWorld() { backdropPart->drawBackgroundWorld(); }

}  // namespace zqv
