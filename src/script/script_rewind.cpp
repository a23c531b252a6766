#include "script/script_rewind.h"

#include <algorithm>
#include <unordered_set>

#include "gfx/camera_manager.h"
#include "kernel/locks.h"
#include "kernel/thread_task.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "script/lamp_groups.h"
#include "script/mesh_events.h"
#include "script/mesh_lists.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

// A count-down running or infinite: what the lamp step marks as running.
bool TimerActive(float timer) { return timer > 0.0f || timer <= -5.0f; }

// The saved records whose objects and meshes still exist. Another player's
// turn may have deleted what a record points at; the records are checked by
// identity only, as the move list checks its entries.
std::vector<XMLEventMeshEvent> StillValid(XMLEventBase& script, const std::vector<XMLEventMeshEvent>& records) {
  XPhysis* world = script.getPhysics();
  cManObject* objects = script.getObjectManager();
  std::unordered_set<const cMesh*> meshes;
  bool meshesKnown = false;
  std::vector<XMLEventMeshEvent> kept;
  kept.reserve(records.size());
  for (const XMLEventMeshEvent& record : records) {
    bool alive = true;
    for (const BPhysis_Object* object : {record.ball, record.other}) {
      if (object != nullptr && world != nullptr && !world->containsObject(object)) alive = false;
    }
    // Each is looked for only where the script has a world or an object manager.
    if (alive && record.mesh != nullptr && objects != nullptr) {
      if (!meshesKnown) {
        objects->ForEach([&meshes](cObjectEntry* object) {
          for (const cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) meshes.insert(mesh);
          return true;
        });
        meshesKnown = true;
      }
      alive = meshes.count(record.mesh) != 0;
    }
    if (alive) kept.push_back(record);
  }
  return kept;
}

}  // namespace

XMLEventBase_Replay::XMLEventBase_Replay() = default;

XMLEventBase_Replay::~XMLEventBase_Replay() { reset(); }

void XMLEventBase_Replay::reset() {
  if (m_script == nullptr) return;
  std::vector<XMLEventMeshEvent>().swap(m_waitingEvents);
  std::vector<XMLEventMeshEvent>().swap(m_alwaysEvents);
  std::vector<sLampEntry>().swap(m_lampStates);
  LampSnapshotMap().swap(m_lampSnapshots);
  if (m_variableCopy) m_variableCopy->Clear();
  m_variableCopy.reset();
  m_variables = nullptr;
  m_root.reset();
  m_lampGroups.reset();
  m_moves.reset();
  m_camera.reset();
  m_script = nullptr;
}

void XMLEventBase_Replay::capture(XMLEventBase* script, cVariableTable* variables) {
  reset();
  if (script == nullptr) return;
  cXScopedLock lock(script->getLock());
  m_script = script;
  m_lampGroups = std::make_unique<XMLEventLampGroups>(nullptr);
  m_moves = std::make_unique<XMLEventMeshMoveList>(script);
  if (cManCamera* camera = script->getCameraManager()) {
    // The camera is the main thread's (the player commands run on the
    // physics step's thread): it is read there, at once or at its next
    // queue pass, ahead of any restore queued after this.
    auto state = std::make_shared<cCameraState>();
    m_camera = state;
    XThreadTask::RunOnMainThread([camera, state] { camera->GetState(state.get()); });
  }

  m_root = script->getRoot();

  m_variables = variables;
  if (variables != nullptr) m_variableCopy = variables->Clone();

  script->getMeshEvents()->copyLists(m_waitingEvents, m_alwaysEvents);

  XMLEventLamps* lamps = script->getLamps();
  m_lampStates.resize(static_cast<size_t>(lamps->getCount()));
  for (int32_t i = 0; i < lamps->getCount(); ++i) {
    const sLampEntry* lamp = lamps->getLamp(i);
    sLampEntry& copy = m_lampStates[static_cast<size_t>(i)];
    copy.status = lamp->status;
    copy.timer = lamp->timer;
    copy.phase = lamp->phase;
  }
  lamps->copySnapshotsTo(m_lampSnapshots);
  m_lampTimersEnabled = lamps->getTimersEnabled();
  m_lampPhase = lamps->getPhase();

  lamps->getGroups()->copyTo(*m_lampGroups);
  script->getMoveList()->copyTo(*m_moves);
}

int32_t XMLEventBase_Replay::restore() {
  XMLEventBase* script = m_script;
  if (script == nullptr) return 0;
  cXScopedLock lock(script->getLock());

  // The camera moves on the main thread, as it was read there.
  cManCamera* camera = script->getCameraManager();
  if (camera != nullptr && m_camera) {
    std::shared_ptr<const cCameraState> state = m_camera;
    XThreadTask::RunOnMainThread([camera, state] { camera->SetState(*state); });
  }

  // The script keeps the root: a second restore leaves it as it is then.
  if (m_root) {
    script->setRootText(std::move(*m_root));
    m_root.reset();
  }

  if (m_variables != nullptr && m_variableCopy) m_variables->swap(*m_variableCopy);

  script->getMeshEvents()->replaceLists(StillValid(*script, m_waitingEvents), StillValid(*script, m_alwaysEvents));

  XMLEventLamps* lamps = script->getLamps();
  const int32_t count = std::min(lamps->getCount(), static_cast<int32_t>(m_lampStates.size()));
  for (int32_t i = 0; i < count; ++i) {
    const sLampEntry& saved = m_lampStates[static_cast<size_t>(i)];
    sLampEntry* lamp = lamps->getLamp(i);
    lamp->status = saved.status;
    lamp->timer = saved.timer;
    lamp->phase = saved.phase;
    lamp->afterStatus = LAMPS_OFF;
    lamp->afterTimer = 0.0f;
    lamp->lampTimerEnable = 1;
    // Not captured: follows the timer, so a restored count-down still ends
    // with its event and an idle one raises none.
    lamp->timerRunning = TimerActive(saved.timer) ? 1 : 0;
  }
  lamps->copySnapshotsFrom(m_lampSnapshots);
  if (m_lampTimersEnabled != 0) {
    lamps->enableTimers();
  } else {
    lamps->disableTimers();
  }
  lamps->setPhase(m_lampPhase);

  if (m_lampGroups) {
    m_lampGroups->copyTo(*lamps->getGroups());
    lamps->getGroups()->update(0.0f);
  }
  if (m_moves) {
    // Moves that arrived meanwhile call back now.
    m_moves->copyTo(*script->getMoveList());
    script->getMoveList()->update(0.0f);
  }
  lamps->updateIntensities();
  return 1;
}

XMLEventBase_ReWind::XMLEventBase_ReWind() : m_replay(std::make_unique<XMLEventBase_Replay>()) {}

XMLEventBase_ReWind::~XMLEventBase_ReWind() = default;

}  // namespace zqv
