// The material pass and its whole-table handlers, and the name lists the
// dressing goes by.
#include "table/table_dressing.h"

#include <cstdio>
#include <unordered_map>

#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_optimization.h"
#include "script/event_base.h"
#include "table/dressing_helpers.h"
#include "table/internal/material_pass.h"
#include "table/table.h"
#include "table/table_frame.h"
#include "table/table_links.h"
#include "table/table_rules.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

using namespace dressing;

const std::vector<std::string>& DynamicShaderNames() {
  static const std::vector<std::string> names = {"kar_dynamics",
                                                 "lightmap_dynamics",
                                                 "reflection_plastic_dynamics",
                                                 "reflection_dynamics",
                                                 "reflection_kar_dynamics",
                                                 "reflection_light_dynamics",
                                                 "prism_dynamics",
                                                 "light_dynamics",
                                                 "cap_plastic_dynamics",
                                                 "cap_metal_dynamics",
                                                 "rubber_dynamics",
                                                 "lightmap_basement_dynamics",
                                                 "rubber_basement_dynamics",
                                                 "reflection_basement_dynamics",
                                                 "prism_basement_dynamics",
                                                 "mirror_lightmap_dynamics",
                                                 "reflection",
                                                 "lightmap_skinning_dynamics",
                                                 "lightmap_redlight_dynamics",
                                                 "lightmap_redlight_skinning_dynamics"};
  return names;
}

const std::vector<std::string>& BallShaderNames() {
  static const std::vector<std::string> names = {"ball_dynamics",         "ball_glass_dynamics",
                                                 "ball_glass_2_dynamics", "ball_glass_led_dynamics",
                                                 "ball_disco_dynamics",   "ball_dynamics_realtime"};
  return names;
}

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Runs the task on the main thread and waits; inline when already there.
void OnMainThread(const std::function<void()>& task) {
  if (XThreadTask::IsMainThread()) {
    task();
  } else {
    XThreadTask::RunOnMainThreadAndWait(task);
  }
}

}  // namespace

std::string cTableMaterialPass::getTableVariant() const {
  if (table.tableId.find("retro") != std::string::npos) return "retro";
  for (const auto& [marker, word] : GetTableCatalogueIds().familyVariants) {
    if (!marker.empty() && table.tableId.find(marker) != std::string::npos) return word;
  }
  if (table.tableId.find("20") != std::string::npos) return "remake";
  if (table.tableId.find("deluxe") != std::string::npos) return "deluxe";
  if (table.tableId.find("a_") != std::string::npos) return "award";
  return "";
}

void cTableMaterialPass::applyMaterialChanges() {
  auto step = [this](const char* name) {
    if (table.hooks.materialStepHook) table.hooks.materialStepHook(name);
  };
  // 1. No asynchronous physics step may run while physics objects are rebuilt
  // (the frame's own wait has stored the transforms it draws).
  WaitPhysicsStatus(table.physicsHandover.Status(),
                    [](const EPHY_STATUS& status) { return status == EPHY_STATUS_FINISHED; });
  step("wait");
  // 2. On this thread.
  step("room");
  applyRoomVisibility();
  step("variant");
  applyPlayfieldVariant();
  step("glassTextures");
  applyGlassTextureSet();
  // 3. Shaders, textures and bindings belong to the main thread.
  auto onMain = [&step](const char* name, const std::function<void()>& task) {
    OnMainThread([&] {
      step(name);
      task();
    });
  };
  onMain("sidewalls", [this] { table.applySidewalls(); });
  onMain("glass", [this] { table.applyGlass(); });
  onMain("playfield", [this] { table.applyPlayfieldReflection(); });
  onMain("floor", [this] { table.applyFloor(); });
  // 4. Visibility words are written atomically: inline.
  step("glow");
  applyGlowLampVisibility();
  // 5.
  onMain("dynamicShaders", [this] { applyDynamicShaders(); });
  onMain("weather", [this] { table.applyWeather(); });
  // 6.
  step("metal");
  applyMetalVisibility();
  // 7.
  step("usedMaterial");
  applyUsedMaterial();
  step("rebuild");
  table.rebuildRenderSetup();
}

void cTableMaterialPass::applyRoomVisibility() {
  if (table.settings.backgroundDirty == 0) return;
  bool show = table.settings.backgroundMode != 0;
  // Outside VR the room stays hidden while a game runs.
  const int32_t vr =
      table.kernel != nullptr && table.kernel->m_d3d != nullptr ? table.kernel->m_d3d->GetRenderState(28) : 0;
  if (vr == 0 && table.settings.gameStarted == 1 && table.settings.runState == 0) show = false;
  if (cObjectEntry* room = FindObject(table.kernel, "vr")) {
    for (cMesh* mesh = room->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      SetWord(mesh, &sMeshRenderState::Visible, show ? 1 : 0);
    }
  }
  if (table.content.envModel != nullptr)
    SetWord(table.content.envModel->GetMesh("floor"), &sMeshRenderState::Visible, table.settings.backgroundMode);
  table.settings.backgroundDirty = 0;
}

void cTableMaterialPass::applyPlayfieldVariant() {
  if (table.settings.materialDirty == 0) return;
  if (table.script != nullptr) table.script->setCollided(nullptr, nullptr);

  // Flipper modes by name survive the rebuild of their physics objects.
  std::unordered_map<std::string, int32_t> modes;
  BPhysis_Registry* registry = table.world != nullptr ? table.world->getRegistry() : nullptr;
  if (registry != nullptr) {
    for (const auto& record : registry->getLeftFlippers()) modes[record->flipper->getName()] = record->mode;
    for (const auto& record : registry->getRightFlippers()) modes[record->flipper->getName()] = record->mode;
    registry->clearFlippers();
  }

  for (size_t i = 0; i < table.content.playfieldVariants.size(); ++i) {
    cObjectEntry* variant = table.content.playfieldVariants[i];
    if (variant == nullptr) continue;
    const bool selected = static_cast<int32_t>(i) == table.settings.materialVariant;
    for (cMesh* mesh = variant->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (!Contains(mesh->Name, "_korlat")) SetWord(mesh, &sMeshRenderState::Visible, selected ? 1 : 0);
      if (Contains(mesh->Name, "shadow_")) {
        SetWord(mesh, &sMeshRenderState::Visible, selected && table.settings.raytraceMode != 5 ? 1 : 0);
      }
    }
    for (cMesh* mesh = variant->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (BPhysis_Object* physics = mesh->GetPhysics()) physics->setCollisionBits(1, 0);
    }
    variant->ReleasePhysics();
    if (!selected) continue;

    MATRIX4 scale;
    MatrixIdentity(&scale);
    scale.m[0] = static_cast<float>(table.settings.materialTuning) / 100.0f;
    MATRIX4 shift;
    MatrixIdentity(&shift);
    if (table.world != nullptr && table.world->getEmptyObject() != nullptr) {
      BPhysis_Object* anchor = table.world->getEmptyObject();
      VECTOR3 position{0, 0, 0};
      anchor->getPosition(position);
      const VECTOR3 reference = anchor->getReferencePoint();
      MatrixTranslation(&shift, position.x - reference.x, position.y - reference.y, position.z - reference.z);
    }
    const MATRIX4 placement = scale * shift;
    MATRIX4 identity;
    MatrixIdentity(&identity);
    variant->SetMatrix(identity);
    for (cMesh* mesh = variant->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      // A mesh the loader did not record keeps its placement.
      auto local = table.content.variantLocalMatrices.find(mesh);
      if (local != table.content.variantLocalMatrices.end()) mesh->SetLocalMatrix(placement * local->second);
      auto base = table.content.variantBaseMatrices.find(mesh);
      if (base != table.content.variantBaseMatrices.end()) mesh->SetBaseMatrix(base->second);
      mesh->SetMatrix(identity);
      SetWord(mesh, &sMeshRenderState::TransformMode, 1);
    }
    table.content.mainModel = variant;
    if (table.world != nullptr) variant->RecreatePhysics(table.world);
    for (cMesh* mesh = variant->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      BPhysis_Object* physics = mesh->GetPhysics();
      if (physics == nullptr) continue;
      auto mode = modes.find(physics->getName());
      if (mode != modes.end() && registry != nullptr) {
        if (BPhysis_FlipperMotor* record = registry->findFlipper(physics)) record->mode = mode->second;
      }
      physics->setCollisionBits(1, 2);
    }
  }
  table.settings.materialDirty = 0;
  table.onAction(TABLE_ACTION_MATERIALS_CHANGED, 0);
}

void cTableMaterialPass::applyGlassTextureSet() {
  if (table.settings.backglassDirty == 0) return;
  for (const std::string& name : table.content.glassTextureNames) {
    cTexture* texture = table.kernel != nullptr && table.kernel->m_manTexture != nullptr
                            ? table.kernel->m_manTexture->Search(name)
                            : nullptr;
    if (texture == nullptr) continue;
    const std::string own = texture->GetName();
    const std::string folder = texture->GetFolder();
    // Set 1 is the texture's own file; set n its name followed by n + 1 in two digits.
    std::string file = own;
    if (table.settings.backglassSetting >= 1) {
      char suffix[16];
      std::snprintf(suffix, sizeof(suffix), "%02d", table.settings.backglassSetting + 1);
      file += suffix;
    }
    texture->Reload(folder.c_str(), file.c_str(), 0);
  }
  table.settings.backglassDirty = 0;
}

void cTableMaterialPass::applyGlowLampVisibility() {
  if (table.settings.glowDirty == 0) return;
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->l_pPhySettings.Device == 20)
        SetWord(mesh, &sMeshRenderState::Visible, table.settings.glowSmall == 0 ? 1 : 0);
    }
  }
  table.settings.glowDirty = 0;
  table.onAction(TABLE_ACTION_MATERIALS_CHANGED, 0);
}

void cTableMaterialPass::applyDynamicShaders() {
  if (table.settings.dynamicShaderDirty == 0) return;
  table.content.dynamicShaderNames.clear();
  if (table.content.ballModel != nullptr) {
    cTexture* light = nullptr;
    if (table.settings.dynamicReflection == 1) {
      setShaderByBaseName("ball", "ball_dynamics_realtime");
      light = table.renderTarget != nullptr ? table.renderTarget->GetColorTexture() : nullptr;
    } else if (table.settings.dynamicLight == 1) {
      setShaderByBaseName("ball", "ball_dynamics");
      light = table.lampLightmaps[0] != nullptr ? table.lampLightmaps[0]->GetLightmapTexture() : nullptr;
    } else {
      setShaderByBaseName("ball", "ball");
    }
    const bool lit = table.settings.dynamicReflection == 1 || table.settings.dynamicLight == 1;
    const int32_t orientation = table.lampLightmaps[0] != nullptr ? table.lampLightmaps[0]->GetPlayfieldSide() : 0;
    for (cMesh* mesh = table.content.ballModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (lit) mesh->SetTexture(1, light);
      cShader* shader = mesh->GetShader();
      if (shader == nullptr) continue;
      shader->setCallback(&table);
      SetUniformFloat(shader, "playfield_y", table.measures.playfieldHeight);
      SetUniformInt(shader, "orientation", orientation);
      SetUniformInt(shader, "BallLightHack", getTableVariant() == "deluxe" ? 1 : 0);
    }
  }
  for (const std::string& name : DynamicShaderNames()) {
    table.content.dynamicShaderNames.push_back(name);
    cShader* shader =
        table.kernel != nullptr && table.kernel->m_manShader != nullptr ? SearchShader(table.kernel, name) : nullptr;
    if (shader != nullptr) shader->setCallback(&table);
  }
  for (cObjectEntry* variant : table.content.playfieldVariants) {
    if (variant == nullptr) continue;
    for (cMesh* mesh = variant->FindMesh("shadow_*", nullptr); mesh != nullptr;
         mesh = variant->FindMesh("shadow_*", mesh)) {
      SetWord(mesh, &sMeshRenderState::Visible, table.settings.raytraceMode != 5 ? 1 : 0);
    }
  }
  setShaderByBaseName("kar", table.settings.dynamicLight == 1 ? "kar_dynamics" : "kar");
  table.onAction(TABLE_ACTION_MATERIALS_CHANGED, 0);
  table.settings.dynamicShaderDirty = 0;
}

void cTableMaterialPass::setShaderByBaseName(const char* name, const char* shaderName) {
  cShader* shader = SearchShader(table.kernel, shaderName);
  for (cObjectEntry* object : DressedObjects(table)) {
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->ShaderName == name) mesh->SetShader(shader);
    }
  }
}

void cTableMaterialPass::applyMetalVisibility() {
  if (table.settings.cabinetModeChanged != 1) return;
  cObjectEntry* metal = FindObject(table.kernel, "metal");
  if (metal != nullptr && table.content.batchers[1] != nullptr) {
    for (cMesh* mesh = metal->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      SetWord(table.content.batchers[1]->findMesh(mesh), &sMeshRenderState::Visible,
              table.settings.cabinetMode == 0 ? 1 : 0);
    }
  }
  table.settings.cabinetModeChanged = 0;
}

void cTableMaterialPass::applyUsedMaterial() {
  if (table.settings.usedTableDirty == 0) return;
  cTexture* used = FindOrLoadTexture(table.kernel, "used_texture", "texture/");
  if (used != nullptr) used->SetWrap(0);
  std::vector<cShader*> balls;
  for (const std::string& name : BallShaderNames()) balls.push_back(SearchShader(table.kernel, name));
  for (cObjectEntry* object : DressedObjects(table)) {
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      cShader* shader = mesh->GetShader();
      if (shader == nullptr || shader->findVariable("UsedMaterial") == nullptr) continue;
      bool ball = false;
      for (cShader* candidate : balls) ball = ball || candidate == shader;
      if (!ball) mesh->SetTexture(3, used);
      SetUniformInt(shader, "UsedMaterial", table.settings.usedTableLevel);
    }
  }
  table.settings.usedTableDirty = 0;
}

int32_t cTableMaterialPass::refreshLightmaps(int32_t size) {
  for (iTableLampLightmap* renderer : table.lampLightmaps) {
    if (renderer == nullptr) return 0;
  }
  table.lampLightmaps[0]->CreateTargets(size);
  table.lampLightmaps[1]->CreateTargets(size);
  table.lampLightmaps[2]->CreateTargets(128);
  table.settings.lightmapRequest = 1;  // the next dynamic light pass redraws them in full
  table.onAction(TABLE_ACTION_MATERIALS_CHANGED, 0);
  return 1;
}

void cTableMaterialPass::setTextureQuality(int32_t level) {
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      cTexture* texture = mesh->GetTexture(0);
      cTextureGL* gl = texture != nullptr ? texture->GetTextureGL() : nullptr;
      if (gl != nullptr && gl->GetLevelCount() - 1 >= level) gl->SetBaseLevel(level, false);
    }
  }
}

void cRivovidTable::applyMaterialChanges() { m_materialPass->applyMaterialChanges(); }
void cRivovidTable::applyRoomVisibility() { m_materialPass->applyRoomVisibility(); }
void cRivovidTable::applyPlayfieldVariant() { m_materialPass->applyPlayfieldVariant(); }
void cRivovidTable::applyGlassTextureSet() { m_materialPass->applyGlassTextureSet(); }
void cRivovidTable::applyGlowLampVisibility() { m_materialPass->applyGlowLampVisibility(); }
void cRivovidTable::applyDynamicShaders() { m_materialPass->applyDynamicShaders(); }
void cRivovidTable::applyMetalVisibility() { m_materialPass->applyMetalVisibility(); }
void cRivovidTable::applyUsedMaterial() { m_materialPass->applyUsedMaterial(); }
int32_t cRivovidTable::refreshLightmaps(int32_t size) { return m_materialPass->refreshLightmaps(size); }
void cRivovidTable::setTextureQuality(int32_t level) { m_materialPass->setTextureQuality(level); }
std::string cRivovidTable::getTableVariant() const { return m_materialPass->getTableVariant(); }

}  // namespace zqv
