// Model families: one plain model or numbered variants "%s%02d" loaded from
// a folder, optionally remembered for the level reset; and the figure
// models whose meshes are listed by model name.
#include <cstdio>
#include <cstring>

#include "gfx/texture.h"
#include "minigame/world/internal/model_families.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/object_properties.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr const char* kSoldierFolder = "object/minigame/car/soldier/";
constexpr const char* kSoldierFolder2 = "object/minigame4/car/soldier2/";

std::string numberedName(const char* base, int32_t number) {
  char text[256];
  std::snprintf(text, sizeof(text), "%s%02d", base, number);
  return text;
}

// The render word the background drawing and the grass rule write.
void writeWord8(cMesh* mesh, int32_t value) { sMeshRenderState::Write(mesh->RenderState->*kRenderWords[8], value); }

}  // namespace

cObjectEntry* WorldModelFamilies::loadObjectFamily(const char* folder, const char* name, int32_t count,
                                                   int32_t remember) {
  if (remember != 0) {
    loadedFamilies.push_back(name);
    loadedFamilyCounts.push_back(count);
  }
  if (r.objects == nullptr) return nullptr;
  if (count > 0) {
    const bool grass = std::strstr(name, "grass") != nullptr;
    for (int32_t k = 1; k <= count; ++k) {
      const std::string variant = numberedName(name, k);
      if (r.objects->Lookup(variant) != nullptr) continue;
      cObjectEntry* model = r.objects->Load(folder, variant, variant, 0, 0);
      if (model == nullptr) {
        std::printf("ERROR : %s \n", variant.c_str());
        continue;
      }
      LoadObjectXML(folder, variant, model, nullptr);
      model->Scale(0.01f);
      for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        mesh->l_pPhySettings.Hull = 1;
        if (grass) writeWord8(mesh, 0);
      }
    }
    return nullptr;
  }
  if (cObjectEntry* held = r.objects->Lookup(name)) return held;
  cObjectEntry* model = r.objects->Load(folder, name, name, 0, 0);
  if (model == nullptr) {
    std::printf("ERROR : %s \n", name);
    return nullptr;
  }
  LoadObjectXML(folder, name, model, nullptr);
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    VECTOR3 low;
    VECTOR3 high;
    mesh->GetMinMax(&low, &high);
    mesh->l_pPhySettings.Hull = 1;
  }
  return model;
}

void WorldModelFamilies::unloadObjectFamily(const char* name, int32_t count) {
  if (r.objects == nullptr) return;
  if (count == 0) {
    // The release by name of a missing model does nothing.
    if (r.objects->Lookup(name) != nullptr) r.objects->ClearUpByName(name);
    return;
  }
  for (int32_t k = 0; k <= count; ++k) {
    cXScopedLock lock(r.objects->GetLock());
    r.objects->ClearUp(r.objects->Lookup(numberedName(name, k)));
  }
}

void WorldModelFamilies::releaseRemembered() {
  for (size_t k = 0; k < loadedFamilies.size(); ++k) {
    unloadObjectFamily(loadedFamilies[static_cast<int>(k)].c_str(), loadedFamilyCounts[static_cast<int>(k)]);
  }
  loadedFamilies.clear();
  loadedFamilyCounts.clear();
}

void WorldModelFamilies::collectMeshes(const char* name, std::vector<cMesh*>& meshes) {
  meshes.clear();
  cObjectEntry* model = r.objects != nullptr ? r.objects->Lookup(name) : nullptr;
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) meshes.push_back(mesh);
}

void WorldModelFamilies::loadSoldierModel(const char* name, float scale) {
  if (r.objects == nullptr) return;
  if (r.objects->Lookup(name) == nullptr) {
    loadObjectFamily(kSoldierFolder, name, 0, 0);
    if (cObjectEntry* model = r.objects->Lookup(name)) model->Scale(scale);
  }
  collectMeshes(name, soldierMeshes[name]);
}

void WorldModelFamilies::loadSoldierModelEx(const char* name, float scale, int32_t source, cTexture* texture) {
  if (r.objects == nullptr) return;
  if (r.objects->Lookup(name) == nullptr) {
    if (source == 1) loadObjectFamily(kSoldierFolder, name, 0, 0);
    if (source == 2) loadObjectFamily(kSoldierFolder2, name, 0, 1);
    if (cObjectEntry* model = r.objects->Lookup(name)) model->Scale(scale);
  }
  std::vector<cMesh*>& meshes = soldierMeshes[name];
  collectMeshes(name, meshes);
  for (cMesh* mesh : meshes) {
    if (mesh->GetTexture(0) == nullptr && texture != nullptr) mesh->SetTexture(0, texture);
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    sMeshRenderState::Write(mesh->RenderState->Textured, 1);
  }
}

cObjectEntry* jzvrender::loadObjectFamily(const char* folder, const char* name, int32_t count, int32_t remember) {
  return familiesPart->loadObjectFamily(folder, name, count, remember);
}
void jzvrender::unloadObjectFamily(const char* name, int32_t count) { familiesPart->unloadObjectFamily(name, count); }

}  // namespace zqv
