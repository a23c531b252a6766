// What the loader does once the description is read and the jobs have run:
// references, shortcuts, the playfield's measures, balls, targets, nudge
// zones, the plunger, the script's links, the batches and the start state.
#include <algorithm>
#include <cstdio>

#include "draw2d/atlas_map.h"
#include "fs/file_man.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "script/script_links.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "table/table_links.h"
#include "table/table_load.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

bool Holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Minimum u, v and maximum u, v of the mesh's second coordinates over the
// vertices its indices name.
bool SecondUvRect(cMesh* mesh, float rect[4]) {
  cVertexBuffer* vertexBuffer = mesh->GetVertexBuffer();
  cIndexBuffer* indexBuffer = mesh->GetIndexBuffer();
  if (vertexBuffer == nullptr || indexBuffer == nullptr || mesh->IndexCount <= 0) return false;
  const int32_t vertexCount = vertexBuffer->GetElementCount();
  cLockedElements<GFXVertexBuffer> vertices(vertexBuffer, BUFFER_LOCK_READ);
  cLockedElements<unsigned int> indices(indexBuffer, BUFFER_LOCK_READ);
  if (!vertices || !indices) return false;
  bool first = true;
  for (int32_t i = 0; i < mesh->IndexCount; ++i) {
    const uint32_t index = indices[static_cast<size_t>(i)];
    if (index >= static_cast<uint32_t>(vertexCount)) continue;  // a broken index names nothing
    const GFXVertexBuffer& vertex = vertices[index];
    if (first) {
      rect[0] = rect[2] = vertex.u2;
      rect[1] = rect[3] = vertex.v2;
      first = false;
      continue;
    }
    rect[0] = std::min(rect[0], vertex.u2);
    rect[1] = std::min(rect[1], vertex.v2);
    rect[2] = std::max(rect[2], vertex.u2);
    rect[3] = std::max(rect[3], vertex.v2);
  }
  return !first;
}

void SetSlotVariable(cXKernel* kernel, const std::string& name, int32_t value) {
  if (kernel != nullptr && kernel->m_variableTable != nullptr) kernel->m_variableTable->GetCopy(name)->SetInt(value);
}

void SetSlotVariable(cXKernel* kernel, const std::string& name, const std::string& value) {
  if (kernel != nullptr && kernel->m_variableTable != nullptr) kernel->m_variableTable->GetCopy(name)->SetString(value);
}

std::string Slot(const char* format, int32_t slot) {
  char text[64];
  std::snprintf(text, sizeof text, format, slot);
  return text;
}

}  // namespace

const std::vector<std::string>& LoaderShaderNames() {
  static const std::vector<std::string> names = {"reflection_lightmap_glass2",
                                                 "reflection_lightmap_glass2_3d",
                                                 "reflection_lightmap_glass2_advanced",
                                                 "reflection_lightmap_glass2_3d_advanced",
                                                 "ball_cubetex",
                                                 "kar_dynamics",
                                                 "ball_dynamics",
                                                 "ball_glass_dynamics",
                                                 "ball_glass_2_dynamics",
                                                 "ball_glass_led_dynamics",
                                                 "ball_disco_dynamics",
                                                 "ball_dynamics_realtime",
                                                 "pointsprite_lamp",
                                                 "posdeffered",
                                                 "posdeffered_clear",
                                                 "posdeffered_skinning",
                                                 "lightmap_prism",
                                                 "select",
                                                 "lightmapplayfield",
                                                 "lightmapplayfield_prism",
                                                 "reflection_glass_advanced",
                                                 "room_floor",
                                                 "reflection_floor",
                                                 "lightmap_sidewall"};
  return names;
}

const std::vector<std::string>& TableShaderNames() {
  static const std::vector<std::string> names = {"lightmap",
                                                 "lightmap_dynamics",
                                                 "lightmap_basement_dynamics",
                                                 "lightmap_prism",
                                                 "reflection",
                                                 "reflection_dynamics",
                                                 "reflection_basement_dynamics",
                                                 "reflection_plastic",
                                                 "reflection_plastic_dynamics",
                                                 "reflection_insidecolor",
                                                 "reflection_glass",
                                                 "reflection_glass_advanced",
                                                 "reflection_light",
                                                 "reflection_light_new",
                                                 "reflection_light_dynamics",
                                                 "reflection_kar_dynamics",
                                                 "ball",
                                                 "ball_dynamics",
                                                 "ball_glass_dynamics",
                                                 "ball_glass_2_dynamics",
                                                 "ball_glass_led_dynamics",
                                                 "ball_glass_led_glow",
                                                 "ball_disco_dynamics",
                                                 "kar",
                                                 "kar_dynamics",
                                                 "kar_static",
                                                 "opacity",
                                                 "opacity_blend",
                                                 "prism",
                                                 "prism_dynamics",
                                                 "prism_basement_dynamics",
                                                 "lightmapplayfield",
                                                 "lightmapplayfield_prism",
                                                 "rubber",
                                                 "rubber_static",
                                                 "rubber_dynamics",
                                                 "rubber_basement_dynamics",
                                                 "pointsprite_lamp",
                                                 "lightmap_skinning",
                                                 "lightmap_skinning_barrel",
                                                 "lightmap_skinning_dynamics",
                                                 "lightmap_barrel",
                                                 "lightmap_sidewall",
                                                 "lightmap_redlight_dynamics",
                                                 "lightmap_redlight_skinning_dynamics",
                                                 "reflection_barrel",
                                                 "reflection_shine_barrel",
                                                 "reflection_shine_skinning",
                                                 "reflection_shine_skinning_barrel",
                                                 "posdeffered_skinning"};
  return names;
}

namespace {

// Step 2: the variants' matrices as loaded; the meshes stay as they are.
void KeepVariantMatrices(cRivovidTable& table) {
  table.content.variantLocalMatrices.clear();
  table.content.variantBaseMatrices.clear();
  for (cObjectEntry* variant : table.content.playfieldVariants) {
    for (cMesh* mesh = variant->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      MATRIX4 local;
      mesh->GetLocalMatrix(&local);
      if (Holds(mesh->Name, "shadow_")) local.m[13] += 0.25f;
      table.content.variantLocalMatrices[mesh] = local;
      MATRIX4 base;
      mesh->GetBaseMatrix(&base);
      table.content.variantBaseMatrices[mesh] = base;
    }
  }
}

// Step 3: the shortcuts to the table's named objects.
void FindShortcuts(cRivovidTable& table, cXKernel* kernel, const std::string& lightmapName) {
  table.content.ballModel = FindLoadedObject(kernel, "ball");
  table.content.ballShadowModel = FindLoadedObject(kernel, "ballshadow");
  table.content.ballGlowModel = FindLoadedObject(kernel, "ballglow");
  table.content.glassModel = FindLoadedObject(kernel, "glass");
  table.content.envModel = FindLoadedObject(kernel, "env");
  table.content.reflectionModel = FindLoadedObject(kernel, "reflection");
  table.content.glowModel = FindLoadedObject(kernel, "glow");
  table.content.leftHandModel = FindLoadedObject(kernel, "left_hand");
  table.content.rightHandModel = FindLoadedObject(kernel, "right_hand");
  table.content.boxModel = FindLoadedObject(kernel, "box");
  table.content.dmdModel = FindLoadedObject(kernel, "dmd");
  table.content.tableModel = FindLoadedObject(kernel, lightmapName);
  table.content.sidewallModel = FindLoadedObject(kernel, "sidewall");
}

// Step 4: the shader each mesh was loaded with.
void RecordShaderNames(const cRivovidTable& table) {
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (cShader* shader = mesh->GetShader()) mesh->ShaderName = shader->GetName();
    }
  }
}

// Step 6: the reflection's uniforms come from the table.
void HookReflection(cRivovidTable& table) {
  if (table.content.reflectionModel == nullptr) return;
  cMesh* first = table.content.reflectionModel->GetFirstMesh();
  if (first != nullptr && first->GetShader() != nullptr) first->GetShader()->setCallback(&table);
}

// Step 7: the display's meshes.
void DressDisplayMeshes(const cRivovidTable& table) {
  if (table.content.dmdModel == nullptr || table.dmd == nullptr) return;
  for (const char* name : {"dmd", "mirror_dmd"}) {
    cMesh* mesh = table.content.dmdModel->GetMesh(name);
    if (mesh == nullptr) continue;
    mesh->SetTexture(0, table.dmd->GetDotTexture());
    mesh->SetTexture(1, table.dmd->GetTargetTexture());
    mesh->SetShader(table.dmd->GetShader());
    if (std::string(name) == "mirror_dmd") sMeshRenderState::Write(mesh->RenderState->Visible, 0);
  }
}

}  // namespace

void cTableLoader::assembleFirst() {
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  referenceResources();
  KeepVariantMatrices(table);
  FindShortcuts(table, kernel, lightmapName);
  RecordShaderNames(table);
  postShaderJobs();
  HookReflection(table);
  DressDisplayMeshes(table);
}

void cTableLoader::referenceResources() {
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  for (const std::string& name : textureNames) {
    cTexture* texture =
        kernel != nullptr && kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search(name) : nullptr;
    if (texture != nullptr) texture->RefAdd();
    table.content.textures.push_back(texture);
  }
  for (const std::string& name : atlasNames) {
    cAtlasMap* atlas =
        kernel != nullptr && kernel->m_manAtlasMap != nullptr ? kernel->m_manAtlasMap->Search(name) : nullptr;
    if (atlas != nullptr) atlas->RefAdd();
    table.content.atlases.push_back(atlas);
  }
  for (const std::string& id : flipperIds) {
    if (cObjectEntry* variant = FindLoadedObject(kernel, id)) table.content.playfieldVariants.push_back(variant);
  }
  table.content.mainModel = table.content.playfieldVariants.empty() ? nullptr : table.content.playfieldVariants.front();
}

void cTableLoader::postShaderJobs() {
  m_table->content.tableShaderNames = TableShaderNames();
  cRivovidTable* target = m_table;
  for (const std::string& name : LoaderShaderNames()) {
    pool().Post(
        [this, target, name] {
          if (m_jobs.loadShader) m_jobs.loadShader(target, name);
        },
        {}, {});
  }
  for (const std::string& name : m_table->content.tableShaderNames) {
    pool().Post(
        [this, target, name] {
          if (m_jobs.loadTableShader) m_jobs.loadTableShader(target, name);
        },
        {}, {});
  }
}

// Steps 8 to 21, each a step of its own.
void cTableLoader::assembleSecond() {
  scanMeshes();
  createBalls();
  linkTargetsAndNudgeZones();
  placePlunger();
  linkScript();
  batchMeshes();
  // 15.
  if (m_table->script != nullptr) m_table->script->resetGameVariables();
  // 16. The lamp-glow particles.
  if (m_table->particleWorlds[0] == nullptr && m_jobs.makeGlowParticles) {
    m_table->particleWorlds[0] = m_jobs.makeGlowParticles(m_table);
  }
  resetStartState();
  // 21. The material pass.
  if (m_jobs.applyMaterialChanges) m_jobs.applyMaterialChanges(m_table);
}

// 8. The mesh scan: backglass and playfield boxes, barrels.
void cTableLoader::scanMeshes() {
  cRivovidTable& table = *m_table;
  table.measures.barrelRecords.clear();
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      const std::string& name = mesh->Name;
      if (name == "backglass") mesh->GetMinMax(&table.measures.backglassBoxMin, &table.measures.backglassBoxMax);
      if (Holds(name, "lm_cylinder")) {
        sTableMeasures::sBarrelRecord barrel;
        barrel.objectName = object->GetName();
        VECTOR3 minimum, maximum;
        mesh->GetMinMax(&minimum, &maximum);
        barrel.centre = VECTOR3{(minimum.x + maximum.x) / 2, (minimum.y + maximum.y) / 2, (minimum.z + maximum.z) / 2};
        SecondUvRect(mesh, barrel.uv);
        table.measures.barrelRecords.push_back(barrel);
      }
      if (name == "playfield") {
        mesh->GetMinMax(&table.measures.playfieldBoxMin, &table.measures.playfieldBoxMax);
        table.measures.playfieldHeight = table.measures.playfieldBoxMax.y + 0.1f;
        if (iTableLampLightmap* renderer = table.lampLightmaps[0]) {
          float uv[4] = {0, 0, 0, 0};
          SecondUvRect(mesh, uv);
          renderer->SetPlayfieldMapping(VECTOR4{uv[0], uv[1], uv[2], uv[3]}, table.measures.playfieldBoxMin,
                                        table.measures.playfieldBoxMax, renderer->GetPlayfieldSide());
        }
        sMeshRenderState::Write(mesh->RenderState->Blend, 1);
      }
    }
  }
}

// 9. Balls, each with its helper record and its fire effect.
void cTableLoader::createBalls() {
  cRivovidTable& table = *m_table;
  table.ballRecords.resize(static_cast<size_t>(std::max(table.ballCount, 0)));
  table.ballFireEffects.resize(static_cast<size_t>(std::max(table.ballCount, 0)), nullptr);
  for (int32_t i = 0; i < table.ballCount && table.world != nullptr; ++i) {
    auto* ball = new XPhysis_Ball(table.world, Slot("ball%d", i), PHY_OBJECT_DYNAMICS);
    table.balls.push_back(ball);
    table.world->getRegistry()->addBallHelper(ball);
    if (m_jobs.createFireBallEffect) runOnMain([this, i] { m_jobs.createFireBallEffect(m_table, i); }, true);
  }
}

// 10 and 11. Targets (every matching mesh with a physics object, for every
// ball) and nudge zones.
void cTableLoader::linkTargetsAndNudgeZones() {
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  BPhysis_Registry* registry = table.world != nullptr ? table.world->getRegistry() : nullptr;
  if (registry != nullptr) {
    for (const cTableContent::sTarget& target : table.content.targets) {
      cObjectEntry* object = FindLoadedObject(kernel, target.id);
      if (object == nullptr) continue;
      for (cMesh* mesh = object->FindMesh(target.pattern, nullptr); mesh != nullptr;
           mesh = object->FindMesh(target.pattern, mesh)) {
        if (mesh->GetPhysics() == nullptr) continue;
        for (const auto& helper : registry->getBallHelpers()) helper->addTarget(mesh->GetPhysics());
      }
    }
    // 11. Nudge zones.
    for (const auto& helper : registry->getBallHelpers()) {
      for (const sNudgeZone& zone : table.content.nudgeZones) helper->addNudgeZone(zone.position, zone.force);
    }
  }
}

// 12. The plunger: its rod follows the table model at the launcher.
void cTableLoader::placePlunger() {
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  VECTOR3 plunger{0, 0, 0};
  float length = 0;
  if (table.content.tableModel != nullptr) {
    if (cMesh* rod = table.content.tableModel->GetMesh("kilovo")) {
      MATRIX4 local;
      rod->GetLocalMatrix(&local);
      plunger = VECTOR3{local.m[12], local.m[13], local.m[14]};
      sBoundingBox box = rod->GetBoundingBox(false);
      length = box.GetSize().z / 2;
    }
    if (cMesh* rudder = table.content.tableModel->GetMesh("kilovo_rud")) {
      sBoundingBox box = rudder->GetBoundingBox(false);
      length += box.GetSize().z;
    }
  }
  if (cObjectEntry* launcher = FindLoadedObject(kernel, "kilovo")) {
    VECTOR3 before{0, 0, 0};
    if (cMesh* rod = launcher->GetMesh("kilovo02")) {
      MATRIX4 local;
      rod->GetLocalMatrix(&local);
      before = VECTOR3{local.m[12], local.m[13], local.m[14]};
      rod->FollowObject = lightmapName;
      local.m[12] = plunger.x;
      local.m[13] = plunger.y;
      local.m[14] = plunger.z - length + 0.5f;
      rod->SetLocalMatrix(local);
    }
    if (cMesh* springs = launcher->GetMesh("femek_kilovo02")) {
      MATRIX4 local;
      springs->GetLocalMatrix(&local);
      local.m[12] += plunger.x - before.x;
      local.m[13] += plunger.y - before.y;
      springs->SetLocalMatrix(local);
    }
  }
}

// 13. The script's links.
void cTableLoader::linkScript() {
  cRivovidTable& table = *m_table;
  if (XMLEventBase* script = table.script) {
    script->setPhysics(table.world);
    script->setDMD(table.dmd != nullptr ? table.dmd->GetScriptDisplay() : nullptr);
    script->setTableCamera(dynamic_cast<iScriptTableCamera*>(table.camera));
    if (FileExists("script/" + table.tableId + "/" + table.tableId + "_soldier.xml")) {
      if (table.soldierManager == nullptr && m_jobs.makeFigures) table.soldierManager = m_jobs.makeFigures(m_table);
      if (table.soldierManager != nullptr)
        script->setSoldierManager(dynamic_cast<iScriptFigures*>(table.soldierManager));
    }
    for (size_t i = 0; i < table.balls.size(); ++i) script->setBall(static_cast<uint32_t>(i), table.balls[i]);
    if (XMLEventLamps* lamps = script->getLamps()) lamps->setPrismLamps(table.settings.prismLamps != 0);
  }
}

// 17 to 20. The nudge bob and input log cleared, every ball slot parked and
// free, the starting actions, the dirty flags.
void cTableLoader::resetStartState() {
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  // 17.
  table.getMotion().ResetBob();
  table.getReplay().ClearInputs();

  // 18. Every ball slot parked and free.
  for (int32_t i = 0; i < table.ballCount; ++i) {
    SetSlotVariable(kernel, Slot("ball_usage[%d]", i), 1);
    SetSlotVariable(kernel, Slot("ball_captive_ball[%d]", i), 0);
    SetSlotVariable(kernel, Slot("ball_usage[%d]_type", i), std::string("playfield"));
  }

  // 19. The starting actions.
  table.onAction(TABLE_ACTION_MATERIAL_TUNING, 100);
  for (int32_t code : {TABLE_ACTION_MATERIAL_VARIANT, TABLE_ACTION_USED_TABLE, TABLE_ACTION_BACKGLASS,
                       TABLE_ACTION_RAIN_MODE, TABLE_ACTION_RAIN_LEVEL}) {
    table.onAction(code, 0);
  }
  table.onAction(TABLE_ACTION_LIGHTMAP_REQUEST, 1);
  table.settings.dynamicShaderDirty = 1;
  table.onAction(TABLE_ACTION_DYNAMIC_LIGHT, 1);

  // 20.
  table.settings.backgroundDirty = 1;
  table.settings.reflectionDirty = 1;
  table.settings.backgroundReflectionDirty = 1;
  table.settings.mirrorDirty = 1;
  table.settings.usedTableDirty = 1;
  table.settings.cabinetModeChanged = 1;
  table.settings.sidewallReflectionChanged = 1;
}

namespace {

void SetBatchId(cMesh* mesh, int32_t id) { sMeshRenderState::Write(mesh->RenderState->Optimized, id); }

// What the batch ids of the meshes depend on beside the mesh itself.
struct sBatchRules {
  const MeshNamePairs& scriptPairs;
  const std::string& lightmapName;
  bool skipDynamics;
};

// The seven batchers, made anew; with bindless textures each takes many
// materials, and the second and fifth keep the opacity.
void MakeBatchers(cRivovidTable& table, cXKernel* kernel) {
  for (int32_t k = 1; k <= cRivovidTable::kBatchers; ++k) {
    delete table.content.batchers[k - 1];
    table.content.batchers[k - 1] = new cObjectOptimization(k);
  }
  const cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  if (device != nullptr && device->GetCapValue(4) != 0) {
    for (int32_t k = 1; k <= cRivovidTable::kBatchers; ++k) {
      table.content.batchers[k - 1]->multimaterial = 1;
      table.content.batchers[k - 1]->keepOpacity = (k == 2 || k == 5) ? 1 : 0;
    }
  }
}

// A mesh that never moves: the table's own (reflecting ones into the fourth
// batcher too), the box's and the metal's into the second, the rest but the
// floor into the sixth.
void BatchStillMesh(cRivovidTable& table, cMesh* mesh, const std::string& objectName, const std::string& lightmapName) {
  const std::string& name = mesh->Name;
  if (objectName == "box" || objectName == "metal" || objectName == lightmapName) {
    if (objectName == lightmapName) {
      const bool reflects = std::any_of(
          table.content.reflectionPairs.begin(), table.content.reflectionPairs.end(),
          [&](const auto& pair) { return pair.first == objectName && (pair.second.empty() || pair.second == name); });
      if (reflects) {
        SetBatchId(mesh, 4);
        table.content.batchers[3]->addMesh(mesh);
      }
    }
    SetBatchId(mesh, 2);
  } else if (name != "floor") {
    SetBatchId(mesh, 6);
    table.content.batchers[5]->addMesh(mesh);
    SetBatchId(mesh, 5);
  }
}

// Whether the mesh moves: a spring's, a skinned object's, or one a script
// pair names; skinned when its vertices are animated.
bool MeshMoves(const sBatchRules& rules, cObjectEntry* object, const std::string& objectName, cMesh* mesh, bool spring,
               bool* skinned) {
  bool moves = spring;
  if (!moves && object->GetMeshBone() != nullptr) {
    moves = true;
    *skinned = mesh->GetVertexBufferAnimation() != nullptr;
  } else if (!moves) {
    for (const auto& [objectPattern, meshName] : rules.scriptPairs) {
      if (meshName == mesh->Name && WildcardMatch(objectPattern.c_str(), objectName.c_str())) {
        moves = true;
        break;
      }
    }
  }
  return moves;
}

// One mesh's batch id, and its place in a batcher when it never moves.
void AssignBatchId(cRivovidTable& table, const sBatchRules& rules, cObjectEntry* object, const std::string& objectName,
                   cMesh* mesh, bool spring) {
  const std::string& name = mesh->Name;
  SetBatchId(mesh, 0);
  if (objectName == "box" && name == "backglass") return;
  if (objectName == "env") {
    if (name == "floor" || name == "screenbg001" || name == "cabinet_reflection" || name == "cabinet_logo") return;
    if (Holds(name, "fanlapat") || name == "clockSmall" || name == "clockBig" || name == "clocksecound") {
      SetBatchId(mesh, 7);
      return;
    }
  }
  if (Holds(name, "playfield")) return;
  const int32_t device = mesh->l_pPhySettings.Device;
  if (device == 19 || device == 20 || device == 21 || device == 32) {
    SetBatchId(mesh, rules.skipDynamics ? 0 : 1);
    return;
  }
  bool skinned = false;
  const bool moves = MeshMoves(rules, object, objectName, mesh, spring, &skinned);
  const int32_t physics = mesh->l_pPhySettings.Physics;
  const bool still =
      physics == MESH_PHYSICS_STATIC || physics == MESH_PHYSICS_KINEMATICS || physics == MESH_PHYSICS_NONE;
  if (still && !moves) {
    BatchStillMesh(table, mesh, objectName, rules.lightmapName);
    return;
  }
  SetBatchId(mesh, (rules.skipDynamics || skinned) ? 0 : 3);
}

// The second, fourth and fifth batchers generated now, their meshes'
// shader names kept.
void GenerateStillBatches(cRivovidTable& table) {
  for (int32_t k : {2, 4, 5}) {
    cObjectOptimization* batcher = table.content.batchers[k - 1];
    batcher->generate(false);
    if (cObjectEntry* generated = batcher->getGeneratedObject()) {
      for (cMesh* mesh = generated->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        if (mesh->GetShader() != nullptr) mesh->ShaderName = mesh->GetShader()->GetName();
      }
    }
  }
}

}  // namespace

void cTableLoader::batchMeshes() {
  cRivovidTable& table = *m_table;
  static const std::vector<std::string> kNoBatching = {"ball", "ballglow",  "ballshadow", "reflection", "glass",
                                                       "dmd",  "backglass", "kilovo",     "sidewall"};
  const sBatchRules rules{scriptPairs, lightmapName, skipDynamicsOpti};
  MakeBatchers(table, table.kernel);
  for (cObjectEntry* object : table.content.batchObjects) {
    if (object == nullptr || object == table.content.reflectionModel) continue;
    const std::string objectName = object->GetName();
    if (std::find(kNoBatching.begin(), kNoBatching.end(), objectName) != kNoBatching.end()) continue;
    const bool spring = objectName == "kilovo_spring" || objectName == "kilovo02_spring";
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      AssignBatchId(table, rules, object, objectName, mesh, spring);
    }
    for (int32_t k : {1, 2, 3, 5, 7}) table.content.batchers[k - 1]->addObject(object);
  }
  GenerateStillBatches(table);
}

void cTableLoader::report() {
  cRivovidTable& table = *m_table;
  const char* tag = "cRivovidTable";
  if (table.world != nullptr) {
    float triangles = 0;
    float vertices = 0;
    for (BPhysis_Object* object : table.world->getObjectList()) {
      if (object == nullptr) continue;
      const float t = static_cast<float>(object->getCollisionTriangles()) / 1000.0f;
      const float v = static_cast<float>(object->getCollisionVertices()) / 1000.0f;
      XLog(LOG_INFO, tag, "phy:[%s] %.2fk, %.2fk", object->getName().c_str(), static_cast<double>(t),
           static_cast<double>(v));
      triangles += t;
      vertices += v;
    }
    XLog(LOG_INFO, tag, "phy: %.2fk, %.2fk", static_cast<double>(triangles), static_cast<double>(vertices));
  }
  const VECTOR3& minimum = table.measures.playfieldBoxMin;
  const VECTOR3& maximum = table.measures.playfieldBoxMax;
  XLog(LOG_INFO, tag, "playfieldMin: %.02f %.02f %.02f", static_cast<double>(minimum.x), static_cast<double>(minimum.y),
       static_cast<double>(minimum.z));
  XLog(LOG_INFO, tag, "playfieldMax: %.02f %.02f %.02f", static_cast<double>(maximum.x), static_cast<double>(maximum.y),
       static_cast<double>(maximum.z));
  XLog(LOG_INFO, tag, "playfieldY: %.02f", static_cast<double>(table.measures.playfieldHeight));
  iTableLampLightmap* renderer = table.lampLightmaps[0];
  const VECTOR4 rect = renderer != nullptr ? renderer->GetPlayfieldRect() : VECTOR4{0, 0, 0, 0};
  XLog(LOG_INFO, tag, "playfieldSide: %d", renderer != nullptr ? renderer->GetPlayfieldSide() : -1);
  XLog(LOG_INFO, tag, "playfieldPos: %.02f %.02f %.02f %.02f", static_cast<double>(rect.x), static_cast<double>(rect.y),
       static_cast<double>(rect.z), static_cast<double>(rect.w));
}

}  // namespace zqv
