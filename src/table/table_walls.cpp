// The cabinet's side walls and the room's floor: each mirrors the scene
// through its own chain when its setting asks for it, and shows the table's
// wear through the used texture.
#include "effects/effect_chain.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "table/dressing_helpers.h"
#include "table/table.h"

namespace zqv {

using namespace dressing;

void cRivovidTable::applySidewalls() {
  if (settings.sidewallReflectionChanged == 0) return;
  if (cObjectEntry* walls = FindObject(kernel, "sidewall")) {
    if (cMesh* mesh = walls->GetMesh("left_wall")) setupSidewallMesh(mesh, kLeftWallChain);
    if (cMesh* mesh = walls->GetMesh("right_wall")) setupSidewallMesh(mesh, kRightWallChain);
    if (cMesh* mesh = walls->GetMesh("back_wall")) setupSidewallMesh(mesh, kBackWallChain);
  }
  int32_t type = settings.sidewallReflection - 1;
  type = type < 0 ? 0 : (type > 3 ? 3 : type);
  SetUniformInt(SearchShader(kernel, "lightmap_sidewall"), "ReflectionType", type);
  settings.sidewallReflectionChanged = 0;
}

void cRivovidTable::setupSidewallMesh(cMesh* mesh, int32_t slot) {
  if (mesh == nullptr || slot < kLeftWallChain || slot > kBackWallChain) return;
  if (settings.sidewallReflection > 0) {
    cEffectChain* depth = Chain(*this, kWallDepthChain);
    if (depth == nullptr) depth = CreateChain(*this, kWallDepthChain);
    cEffectChain* wall = Chain(*this, slot);
    if (wall == nullptr) wall = CreateChain(*this, slot);
    SetChainScale(wall, 1.0f);
    Bind(wall, mesh, 1, "base_depth");
    Bind(wall, mesh, 2, "last");
    Bind(depth, mesh, 4, "last");
    Bind(depth, mesh, 5, "base_depth");
    mesh->SetShader(SearchShader(kernel, "lightmap_sidewall"));
    SetWord(mesh, &sMeshRenderState::Opacity, 255);
    SetWord(mesh, &sMeshRenderState::Visible, 1);
    SetWord(mesh, &sMeshRenderState::Blend, settings.sidewallReflection == 2 ? 1 : 0);
    cTexture* used = FindOrLoadTexture(kernel, "used_texture", "texture/");
    if (used != nullptr) used->SetWrap(0);
    mesh->SetTexture(3, used);
    SetUniformInt(mesh->GetShader(), "UsedMaterial", settings.usedTableLevel);
  } else {
    DeleteChain(*this, kWallDepthChain);
    DeleteChain(*this, slot);
    for (uint32_t stage : {1u, 2u, 4u, 5u}) mesh->SetTexture(stage, nullptr);
    SetWord(mesh, &sMeshRenderState::Opacity, 255);
    SetWord(mesh, &sMeshRenderState::Visible, 0);
  }
}

void cRivovidTable::applyFloor() {
  if (settings.backgroundReflectionDirty == 0) return;
  for (cMesh* mesh = content.envModel != nullptr ? content.envModel->GetFirstMesh() : nullptr; mesh != nullptr;
       mesh = mesh->Next) {
    if (mesh->Name != "floor") continue;
    if (settings.backgroundReflection == 1) {
      if (Chain(*this, kFloorChain) == nullptr) {
        cEffectChain* chain = CreateChain(*this, kFloorChain);
        SetChainScale(chain, 0.25f);
        AddBlur(chain, 1.0f, 1, 1.0f);
        Bind(chain, mesh, 2, "last");
        Bind(chain, BatchedCopy(*this, 4, mesh), 2, "last");
      }
      mesh->SetTexture(2, nullptr);
      mesh->SetShader(SearchShader(kernel, "room_floor"));
      SetWord(mesh, &sMeshRenderState::Opacity, static_cast<int32_t>(settings.backgroundReflectionOpacity * 255.0f));
    } else {
      DeleteChain(*this, kFloorChain);
      cTexture* cubes =
          kernel != nullptr && kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search("cubes") : nullptr;
      mesh->SetTexture(2, cubes);
      mesh->SetShader(SearchShader(kernel, "reflection_floor"));
      SetWord(mesh, &sMeshRenderState::Opacity, 255);
    }
    SetUniformInt(mesh->GetShader(), "UsedMaterial", settings.usedTableLevel);
    CopyToBatched(*this, 4, mesh);
  }
  settings.backgroundReflectionDirty = 0;
}

}  // namespace zqv
