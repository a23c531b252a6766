// The world renderer's side of the soldier drawing (see soldier_drawing.h).
#include <utility>

#include "gfx/camera_manager.h"
#include "minigame/actors/soldier_drawing.h"
#include "minigame/world/internal/model_families.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

SoldierRendererCanvas::SoldierRendererCanvas(jzvrender& renderer, LabelSink label, GunLineSink miniLine,
                                             GunLineSink gunLine)
    : renderer_(renderer), label_(std::move(label)), miniLine_(std::move(miniLine)), gunLine_(std::move(gunLine)) {}

const std::vector<cMesh*>& SoldierRendererCanvas::frames(const std::string& name) {
  const auto& meshes = renderer_.modelFamilies().soldierMeshes;
  const auto found = meshes.find(name);
  return found != meshes.end() ? found->second : none_;
}

VECTOR3 SoldierRendererCanvas::meshCentre(cMesh* mesh) { return mesh != nullptr ? mesh->GetLocalCenter() : VECTOR3{}; }

void SoldierRendererCanvas::drawMesh(cMesh* mesh, const MATRIX4& matrix) {
  if (mesh == nullptr) return;
  mesh->SetMatrix(matrix);
  mesh->Render();
}

bool SoldierRendererCanvas::drawModel(const char* name, const MATRIX4& matrix) {
  cObjectEntry* model = renderer_.objects != nullptr ? renderer_.objects->Lookup(name) : nullptr;
  if (model == nullptr) return false;
  model->SetMatrix(matrix);
  model->Render();
  return true;
}

void SoldierRendererCanvas::setWorldIdentity() {
  if (renderer_.camera == nullptr) return;
  MATRIX4 identity;
  MatrixIdentity(&identity);
  renderer_.camera->SetMatrix(cManCamera::MATRIX_WORLD, identity.m);
}

void SoldierRendererCanvas::addLabel(const VECTOR3& at, const std::string& text, const float colour[4]) {
  if (label_) label_(at, text, colour);
}

void SoldierRendererCanvas::addMiniLine(const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) {
  if (miniLine_) miniLine_(a, b, colour, width);
}

void SoldierRendererCanvas::addGunLine(const VECTOR3& a, const VECTOR3& b, uint32_t colour, float width) {
  if (gunLine_) gunLine_(a, b, colour, width);
}

}  // namespace zqv
