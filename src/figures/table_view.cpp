#include "figures/table_view.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/lamp_lightmap.h"
#include "figures/soldier_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

std::string cRivovidTableView::GetTableId() const { return m_table->getTableId(); }

cObjectEntry* cRivovidTableView::GetOrLoadObject(const std::string& path, const std::string& file,
                                                 const std::string& name) {
  return m_table->getOrLoadObject(path, file, name);
}

void cRivovidTableView::UnloadObject(const std::string& name) { m_table->unloadObject(name); }

void cRivovidTableView::DetachObject(const std::string& name) { m_table->detachObject(name); }

void cRivovidTableView::AddLampLightmapMeshes(cObjectEntry* object, int32_t index) {
  if (object == nullptr || index < 0 || index >= cRivovidTable::kLampLightmaps) return;
  iTableLampLightmap* renderer = m_table->lampLightmaps[static_cast<size_t>(index)];
  if (renderer == nullptr) return;
  // The mode hands the same objects over at every reset and every read of
  // its configuration: a mesh the renderer has already is not added again.
  const std::vector<cMesh*> known = renderer->GetMeshes();
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (std::find(known.begin(), known.end(), mesh) == known.end()) renderer->AddMesh(mesh);
  }
}

void cRivovidTableView::GetPlayfieldBox(VECTOR3* minimum, VECTOR3* maximum) const {
  *minimum = m_table->measures.playfieldBoxMin;
  *maximum = m_table->measures.playfieldBoxMax;
}

void cRivovidTableView::ReleaseTexture(const std::string& name) {
  if (cManTexture* textures = GetKernel()->m_manTexture) textures->ClearUpByName(name);
}

XPhysis* cRivovidTableView::GetWorld() const { return m_table->world; }

int32_t cRivovidTableView::GetBallCount() const { return m_table->ballCount; }

XPhysis_Ball* cRivovidTableView::GetBall(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= m_table->balls.size()) return nullptr;
  return m_table->balls[static_cast<size_t>(slot)];
}

int32_t cRivovidTableView::GetPauseState() const { return m_table->settings.runState; }

float cRivovidTableView::GetTimeFactor() const { return m_table->settings.timeScale; }

MATRIX4 cRivovidTableView::GetPlacement() const { return m_table->tableMatrix; }

int32_t cRivovidTableView::GetInfo(int32_t id) const { return m_table->getInfo(id); }

// The lights go to the first lamp lightmap, the one whose renderer the
// table updates.
bool cRivovidTableView::HasLights() const {
  iTableLampLightmap* first = m_table->lampLightmaps[0];
  return first != nullptr && first->GetRenderer() != nullptr;
}

void cRivovidTableView::SetLight(const std::string& name, const VECTOR3& position, const VECTOR3& colour, float size) {
  if (HasLights()) m_table->lampLightmaps[0]->SetLightSphere(name, position, colour, size);
}

void cRivovidTableView::RemoveLight(const std::string& name) {
  if (HasLights()) m_table->lampLightmaps[0]->RemoveLightSphere(name);
}

// The table's task list runs after its physics step, on the step's thread,
// and at the table's other safe points.
void cRivovidTableView::RunAtSafePoint(const std::function<void()>& job) {
  XThreadTask::AddToList(m_table->deferredTasks, job);
}

bool cRivovidTableView::IsTouching(XPhysis_Ball* body, XPhysis_Ball* ball) const {
  XPhysis* world = m_table->world;
  auto* detector = world != nullptr ? dynamic_cast<c_XMLPhy_detector_callback*>(world->getDetectorCallback()) : nullptr;
  return detector != nullptr && detector->isTouching(body, ball);
}

int32_t cRivovidTableView::GetLampStatus(int32_t lamp) const {
  XMLEventLamps* lamps = m_table->script != nullptr ? m_table->script->getLamps() : nullptr;
  const sLampEntry* entry = lamps != nullptr ? lamps->getLamp(lamp) : nullptr;
  return entry != nullptr ? entry->status : 0;
}

void cRivovidTableView::CallEvent(const std::string& name) {
  if (m_table->script != nullptr) m_table->script->callEvent(name.c_str(), nullptr, nullptr);
}

iTableFigures* MakeSoldierManager(cRivovidTable* table) {
  return new cSoldierManager(std::make_unique<cRivovidTableView>(table));
}

}  // namespace zqv
