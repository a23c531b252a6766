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
#include "table/internal/walls.h"
#include "table/table.h"

namespace zqv {

using namespace dressing;

void cTableWalls::applySidewalls() {
  if (table.settings.sidewallReflectionChanged == 0) return;
  if (cObjectEntry* walls = FindObject(table.kernel, "sidewall")) {
    if (cMesh* mesh = walls->GetMesh("left_wall")) setupSidewallMesh(mesh, kLeftWallChain);
    if (cMesh* mesh = walls->GetMesh("right_wall")) setupSidewallMesh(mesh, kRightWallChain);
    if (cMesh* mesh = walls->GetMesh("back_wall")) setupSidewallMesh(mesh, kBackWallChain);
  }
  int32_t type = table.settings.sidewallReflection - 1;
  type = type < 0 ? 0 : (type > 3 ? 3 : type);
  SetUniformInt(SearchShader(table.kernel, "lightmap_sidewall"), "ReflectionType", type);
  table.settings.sidewallReflectionChanged = 0;
}

void cTableWalls::setupSidewallMesh(cMesh* mesh, int32_t slot) {
  if (mesh == nullptr || slot < kLeftWallChain || slot > kBackWallChain) return;
  if (table.settings.sidewallReflection > 0) {
    cEffectChain* depth = Chain(table, kWallDepthChain);
    if (depth == nullptr) depth = CreateChain(table, kWallDepthChain);
    cEffectChain* wall = Chain(table, slot);
    if (wall == nullptr) wall = CreateChain(table, slot);
    SetChainScale(wall, 1.0f);
    Bind(wall, mesh, 1, "base_depth");
    Bind(wall, mesh, 2, "last");
    Bind(depth, mesh, 4, "last");
    Bind(depth, mesh, 5, "base_depth");
    mesh->SetShader(SearchShader(table.kernel, "lightmap_sidewall"));
    SetWord(mesh, &sMeshRenderState::Opacity, 255);
    SetWord(mesh, &sMeshRenderState::Visible, 1);
    SetWord(mesh, &sMeshRenderState::Blend, table.settings.sidewallReflection == 2 ? 1 : 0);
    cTexture* used = FindOrLoadTexture(table.kernel, "used_texture", "texture/");
    if (used != nullptr) used->SetWrap(0);
    mesh->SetTexture(3, used);
    SetUniformInt(mesh->GetShader(), "UsedMaterial", table.settings.usedTableLevel);
  } else {
    DeleteChain(table, kWallDepthChain);
    DeleteChain(table, slot);
    for (uint32_t stage : {1u, 2u, 4u, 5u}) mesh->SetTexture(stage, nullptr);
    SetWord(mesh, &sMeshRenderState::Opacity, 255);
    SetWord(mesh, &sMeshRenderState::Visible, 0);
  }
}

void cTableWalls::applyFloor() {
  if (table.settings.backgroundReflectionDirty == 0) return;
  for (cMesh* mesh = table.content.envModel != nullptr ? table.content.envModel->GetFirstMesh() : nullptr;
       mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name != "floor") continue;
    if (table.settings.backgroundReflection == 1) {
      if (Chain(table, kFloorChain) == nullptr) {
        cEffectChain* chain = CreateChain(table, kFloorChain);
        SetChainScale(chain, 0.25f);
        AddBlur(chain, 1.0f, 1, 1.0f);
        Bind(chain, mesh, 2, "last");
        Bind(chain, BatchedCopy(table, 4, mesh), 2, "last");
      }
      mesh->SetTexture(2, nullptr);
      mesh->SetShader(SearchShader(table.kernel, "room_floor"));
      SetWord(mesh, &sMeshRenderState::Opacity,
              static_cast<int32_t>(table.settings.backgroundReflectionOpacity * 255.0f));
    } else {
      DeleteChain(table, kFloorChain);
      cTexture* cubes = table.kernel != nullptr && table.kernel->m_manTexture != nullptr
                            ? table.kernel->m_manTexture->Search("cubes")
                            : nullptr;
      mesh->SetTexture(2, cubes);
      mesh->SetShader(SearchShader(table.kernel, "reflection_floor"));
      SetWord(mesh, &sMeshRenderState::Opacity, 255);
    }
    SetUniformInt(mesh->GetShader(), "UsedMaterial", table.settings.usedTableLevel);
    CopyToBatched(table, 4, mesh);
  }
  table.settings.backgroundReflectionDirty = 0;
}

void cRivovidTable::applySidewalls() { m_walls->applySidewalls(); }
void cRivovidTable::applyFloor() { m_walls->applyFloor(); }

}  // namespace zqv
