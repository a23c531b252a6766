// Small services of the table: finding, loading, attaching
// and unloading models in its lists, drawing the batchers' merged geometry,
// the reflection layers and named parts of the room, the birds (the room
// part's), and two debug and post-effect draws.
#include <algorithm>
#include <cmath>

#include "draw2d/sprite_manager.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "math/matrix_values.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/object_properties.h"
#include "script/object_link.h"
#include "table/internal/model_helpers.h"
#include "table/internal/room.h"
#include "table/table.h"
#include "table/table_draw_vars.h"
#include "table/table_links.h"

namespace zqv {

namespace {

constexpr size_t kObjectFolderWord = 6;             // "object"
constexpr uint32_t kDebugQuadColour = 0x19191919u;  // 25 in every channel

void EraseFirst(std::vector<cObjectEntry*>& list, cObjectEntry* model) {
  auto it = std::find(list.begin(), list.end(), model);
  if (it != list.end()) list.erase(it);
}

cObjectEntry* GeneratedModel(const std::array<cObjectOptimization*, cRivovidTable::kBatchers>& batchers,
                             int32_t index) {
  if (index < 0 || index >= cRivovidTable::kBatchers || batchers[static_cast<size_t>(index)] == nullptr) {
    return nullptr;
  }
  return batchers[static_cast<size_t>(index)]->getGeneratedObject();
}

void RenderBatcher(cObjectOptimization* batcher) {
  if (batcher != nullptr) batcher->render();
}

}  // namespace

cMesh* cTableModelHelpers::findObject(const std::string& pattern) const {
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    if (cMesh* mesh = object->FindMesh(pattern, nullptr)) return mesh;
  }
  return nullptr;
}

cObjectEntry* cTableModelHelpers::getOrLoadObject(const std::string& path, const std::string& file,
                                                  const std::string& name) {
  cManObject* manager = tabledraw::Objects();
  if (manager == nullptr) return nullptr;
  // A miss is no fault here: the object is loaded next.
  if (cObjectEntry* known = manager->Lookup(name)) return known;
  cObjectEntry* model = manager->Load(path, file, name, 0, 0);
  if (model == nullptr) return nullptr;

  std::string propertyFolder = path;
  if (propertyFolder.compare(0, kObjectFolderWord, "object") == 0) {
    propertyFolder.replace(0, kObjectFolderWord, "script");
  }
  cScriptObjectLink link(table.script);
  LoadObjectXML(propertyFolder, file, model, table.script != nullptr ? &link : nullptr);
  table.content.batchObjects.push_back(model);
  table.content.objects.push_back(model);
  table.settings.usedTableDirty = 1;  // the used-table look reaches the new model
  return model;
}

void cTableModelHelpers::unloadObject(const std::string& name) {
  cManObject* manager = tabledraw::Objects();
  cObjectEntry* model = manager != nullptr ? manager->Search(name) : nullptr;
  if (model == nullptr) return;
  if (iTableLampLightmap* env = table.lampLightmaps[1]) {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) env->RemoveMesh(mesh);
  }
  EraseFirst(table.content.batchObjects, model);
  EraseFirst(table.content.objects, model);
  manager->ClearUp(model);
}

void cTableModelHelpers::attachObject(const std::string& name) {
  cManObject* manager = tabledraw::Objects();
  cObjectEntry* model = manager != nullptr ? manager->Search(name) : nullptr;
  if (model == nullptr) return;
  if (std::find(table.content.batchObjects.begin(), table.content.batchObjects.end(), model) ==
      table.content.batchObjects.end()) {
    table.content.batchObjects.push_back(model);
  }
}

void cTableModelHelpers::detachObject(const std::string& name) {
  cManObject* manager = tabledraw::Objects();
  cObjectEntry* model = manager != nullptr ? manager->Search(name) : nullptr;
  if (model != nullptr) EraseFirst(table.content.batchObjects, model);
}

void cTableModelHelpers::addLampLightmapMeshes(cObjectEntry* model, int32_t index) {
  if (model == nullptr || index < 0 || index >= cRivovidTable::kLampLightmaps) return;
  iTableLampLightmap* renderer = table.lampLightmaps[static_cast<size_t>(index)];
  if (renderer == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) renderer->AddMesh(mesh);
}

void cTableModelHelpers::renderOptimized(int32_t index) {
  if (index < 0 || index >= cRivovidTable::kBatchers) return;
  cObjectOptimization* batcher = table.content.batchers[static_cast<size_t>(index)];
  if (batcher == nullptr) return;
  if (index == 0) {
    if (batcher->dynamics != 0) batcher->update(true);
    // Rebuilt only when its members changed (or it was never built).
    if (batcher->getGeneratedObject() == nullptr || batcher->needsSort != 0) batcher->generate(false);
  }
  batcher->render();
}

void cTableModelHelpers::renderLayer(int32_t layer) {
  if (layer == 1) {
    RenderBatcher(table.content.batchers[0]);
    if (table.soldierManager != nullptr) table.soldierManager->RenderWeather();
    RenderBatcher(table.content.batchers[1]);
  } else if (layer == 2) {
    if (table.soldierManager != nullptr) table.soldierManager->RenderLayer2();
    RenderBatcher(table.content.batchers[2]);
  }

  for (cObjectEntry* object : table.content.batchObjects) {
    if (object == nullptr || object == table.content.ballModel || object == table.content.ballShadowModel ||
        object == table.content.ballGlowModel || object == table.content.reflectionModel ||
        object == table.content.sidewallModel || object == table.content.glassModel) {
      continue;
    }
    // Models without a skeleton are in the batchers' layer-1 share only.
    if (object->GetMeshBone() != nullptr || layer == 1) object->Render();
  }

  if (layer == 1) {
    if (cMesh* wall =
            table.content.sidewallModel != nullptr ? table.content.sidewallModel->GetMesh("env_wall") : nullptr) {
      sMeshRenderState state(*wall->RenderState);
      sMeshRenderState::Write(state.Visible, 1);
      wall->RenderWith(&state);
      state.Clear();
    }
  } else if (layer == 2) {
    table.renderBalls(false);
  }
}

void cTableModelHelpers::drawEnvPart(const std::string& name, int32_t flag) {
  if (name == "box") {
    if (table.content.boxModel != nullptr) table.content.boxModel->Render();
    return;
  }
  cManObject* manager = tabledraw::Objects();
  cObjectEntry* env = manager != nullptr ? manager->Search("env") : nullptr;
  if (env == nullptr) return;
  for (cMesh* mesh = env->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->GetName().find(name) == std::string::npos) continue;
    sMeshRenderState state(*mesh->RenderState);
    sMeshRenderState::Write(state.Visible, 1);
    sMeshRenderState::Write(state.Opacity, 255);
    sMeshRenderState::Write(state.Alpha, 0);
    sMeshRenderState::Write(state.Blend, 0);
    if (flag != 0) sMeshRenderState::Write(state.DepthFunc, 2);
    mesh->RenderWith(&state);
    state.Clear();
  }
}

void cTableModelHelpers::setOptimizedMeshVisible(const std::string& name, int32_t index, int32_t value) {
  cObjectEntry* generated = GeneratedModel(table.content.batchers, index);
  if (generated == nullptr) return;
  for (cMesh* mesh = generated->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name == name) {
      sMeshRenderState::Write(mesh->RenderState->Visible, value);
      return;
    }
  }
}

void cTableModelHelpers::setOptimizedTextureVisible(cTexture* texture, int32_t index, int32_t value) {
  cObjectEntry* generated = GeneratedModel(table.content.batchers, index);
  if (generated == nullptr) return;
  for (cMesh* mesh = generated->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->GetTexture(0) == texture) sMeshRenderState::Write(mesh->RenderState->Visible, value);
  }
}

void cRivovidTable::renderBirds(bool advance) { m_room->RenderBirds(kernel, advance); }

void cRivovidTable::renderCabinet(int32_t animate) { m_room->RenderBirds(kernel, animate != 0); }

void cTableModelHelpers::renderDebug() {
  cXKernel* k = table.kernel != nullptr ? table.kernel : GetKernel();
  cXTimer* timer = k->m_clock != nullptr ? k->m_clock->GetTimer("renderDebug") : nullptr;
  if (timer != nullptr) timer->Start();
  cRenderTarget* target = k->m_manRenderTarget != nullptr ? k->m_manRenderTarget->Search("ballRender") : nullptr;
  if (target != nullptr && k->m_manSprite != nullptr) {
    k->m_manSprite->AddQuad(0.0f, 0.0f, 1.0f, 1.0f, kDebugQuadColour, target->GetColorTexture(), 0, nullptr);
  }
  if (timer != nullptr) timer->Stop();
}

void cTableModelHelpers::drawEffectResult() {
  if (iTableEffectChain* chain = table.effectChains[3]) chain->DrawResult();
}

cMesh* cRivovidTable::findObject(const std::string& pattern) const { return m_modelHelpers->findObject(pattern); }
cObjectEntry* cRivovidTable::getOrLoadObject(const std::string& path, const std::string& file,
                                             const std::string& name) {
  return m_modelHelpers->getOrLoadObject(path, file, name);
}
void cRivovidTable::unloadObject(const std::string& name) { m_modelHelpers->unloadObject(name); }
void cRivovidTable::attachObject(const std::string& name) { m_modelHelpers->attachObject(name); }
void cRivovidTable::detachObject(const std::string& name) { m_modelHelpers->detachObject(name); }
void cRivovidTable::addLampLightmapMeshes(cObjectEntry* model, int32_t index) {
  m_modelHelpers->addLampLightmapMeshes(model, index);
}
void cRivovidTable::renderOptimized(int32_t index) { m_modelHelpers->renderOptimized(index); }
void cRivovidTable::renderBatch(int32_t index) { m_modelHelpers->renderOptimized(index); }
void cRivovidTable::renderLayer(int32_t layer) { m_modelHelpers->renderLayer(layer); }
void cRivovidTable::drawEnvPart(const std::string& name, int32_t flag) { m_modelHelpers->drawEnvPart(name, flag); }
void cRivovidTable::setOptimizedMeshVisible(const std::string& name, int32_t index, int32_t value) {
  m_modelHelpers->setOptimizedMeshVisible(name, index, value);
}
void cRivovidTable::setOptimizedTextureVisible(cTexture* texture, int32_t index, int32_t value) {
  m_modelHelpers->setOptimizedTextureVisible(texture, index, value);
}
void cRivovidTable::renderDebug() { m_modelHelpers->renderDebug(); }
void cRivovidTable::drawEffectResult() { m_modelHelpers->drawEffectResult(); }

}  // namespace zqv
