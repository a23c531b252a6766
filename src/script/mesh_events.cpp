#include "script/mesh_events.h"

#include <algorithm>
#include <set>

#include "kernel/debug.h"
#include "kernel/locks.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "script/physics_link.h"
#include "tablephy/physics_object.h"

namespace zqv {

namespace {

std::string NameOrNull(const BPhysis_Object* object) { return object != nullptr ? PhysicsName(object) : "NULL"; }

}  // namespace

void XMLEventMeshBase::add(const XMLEventMeshEvent& event) {
  cXScopedLock lock(m_script->getLock());
  XLog(LOG_INFO, "XMLEventMeshBase", "Added List: %s", event.name.c_str());
  if (event.type == MESHEVENT_DELAY_CONTACT && (event.ball == nullptr || event.other == nullptr)) return;
  m_pending.push_back(event);
}

void XMLEventMeshBase::addAlways(const XMLEventMeshEvent& event) {
  cXScopedLock lock(m_script->getLock());
  XLog(LOG_INFO, "XMLEventMeshBase", "Added List Always: %s", event.name.c_str());
  m_always.push_back(event);
}

void XMLEventMeshBase::registerDefinition(cMesh* mesh, const std::string& name, int32_t type, float value) {
  cXScopedLock lock(m_script->getLock());
  if (type == MESHEVENT_TURN || type == MESHEVENT_HALF_TURN || type == MESHEVENT_SWING) {
    XMLEventMeshEvent event;
    event.mesh = mesh;
    event.type = type;
    event.value = value;
    event.name = name;
    addAlways(event);
    return;
  }
  m_definitions.emplace(mesh, sDefinition{name, type, value});
}

void XMLEventMeshBase::addHitEvents(BPhysis_Object* ball, BPhysis_Object* other) {
  cXScopedLock lock(m_script->getLock());
  cMesh* mesh = PhysicsMesh(other);
  if (mesh == nullptr) return;
  // Copied first: adding logs and may not touch the definitions, but the
  // range must not be walked while anything else could change it.
  std::vector<sDefinition> definitions;
  for (auto [it, end] = m_definitions.equal_range(mesh); it != end; ++it) definitions.push_back(it->second);
  for (const sDefinition& definition : definitions) {
    XMLEventMeshEvent event;
    event.mesh = mesh;
    event.type = definition.type;
    event.value = definition.value;
    event.ball = ball;
    event.other = other;
    event.name = definition.name;
    add(event);
  }
}

template <class Match>
void XMLEventMeshBase::removeMatching(Match match) {
  for (const XMLEventMeshEvent& event : m_active) {
    if (match(event)) m_removals.push_back(&event);
  }
  m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), match), m_pending.end());
}

void XMLEventMeshBase::removeByMesh(cMesh* mesh) {
  if (mesh == nullptr) return;
  cXScopedLock lock(m_script->getLock());
  XLog(LOG_INFO, "XMLEventMeshBase", "Remove List [Mesh]: %s", MeshName(mesh).c_str());
  removeMatching([mesh](const XMLEventMeshEvent& event) { return event.mesh == mesh; });
}

void XMLEventMeshBase::removeByObject(cObjectEntry* object) {
  if (object == nullptr) return;
  cXScopedLock lock(m_script->getLock());
  XLog(LOG_INFO, "XMLEventMeshBase", "Remove List [Object]: %s", object->GetName().c_str());
  removeMatching([object](const XMLEventMeshEvent& event) {
    for (const cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (event.mesh == mesh) return true;
    }
    return false;
  });
}

void XMLEventMeshBase::removeByPhysics(BPhysis_Object* object) {
  if (object == nullptr) return;
  cXScopedLock lock(m_script->getLock());
  XLog(LOG_INFO, "XMLEventMeshBase", "Remove List [Mesh]: %s", PhysicsName(object).c_str());
  removeMatching([object](const XMLEventMeshEvent& event) { return event.ball == object || event.other == object; });
}

void XMLEventMeshBase::removeByName(const std::string& name) {
  cXScopedLock lock(m_script->getLock());
  XLog(LOG_INFO, "XMLEventMeshBase", "Remove List [ID]: %s", name.c_str());
  removeMatching([&name](const XMLEventMeshEvent& event) { return event.name == name; });
}

void XMLEventMeshBase::applyRemovals() {
  for (const XMLEventMeshEvent* doomed : m_removals) {
    auto it = std::find_if(m_active.begin(), m_active.end(),
                           [doomed](const XMLEventMeshEvent& event) { return &event == doomed; });
    if (it != m_active.end()) m_active.erase(it);  // queued twice: gone already
  }
  m_removals.clear();
}

void XMLEventMeshBase::movePending() {
  for (XMLEventMeshEvent& event : m_pending) m_active.push_back(std::move(event));
  m_pending.clear();
}

bool XMLEventMeshBase::stillTouching(const XMLEventMeshEvent& event) {
  c_XMLPhy_detector_callback* detector = m_script->getDetectorCallback();
  if (detector == nullptr) return false;
  cXScopedLock lock(detector->getLock());
  return detector->getEventTable().isTouching(event.ball, event.other, 0.01f);
}

void XMLEventMeshBase::dieSilently(const XMLEventMeshEvent& event) {
  XLog(LOG_INFO, "XMLEventMeshBase", "Event Proccessing Silent Die: %s (%s)(%s)", event.name.c_str(),
       NameOrNull(event.ball).c_str(), NameOrNull(event.other).c_str());
  // The object may fire its contact event again at once.
  if (c_XMLPhy_detector_callback* detector = m_script->getDetectorCallback()) {
    cXScopedLock lock(detector->getLock());
    detector->getEventTable().reset(event.other);
  }
}

void XMLEventMeshBase::process(float dt) {
  cXScopedLock lock(m_script->getLock());
  applyRemovals();
  movePending();

  std::vector<XMLEventMeshEvent> calls;
  for (XMLEventMeshEvent& event : m_active) {
    const bool met = event.update(dt) == 1;
    if (met && !event.name.empty()) {
      XLog(LOG_INFO, "XMLEventMeshBase", "Event Proccessing Callback Name: %s (%s)(%s)", event.name.c_str(),
           NameOrNull(event.ball).c_str(), NameOrNull(event.other).c_str());
      m_removals.push_back(&event);
      if (event.type != MESHEVENT_DELAY_CONTACT || stillTouching(event)) {
        calls.push_back(event);
      } else {
        dieSilently(event);
      }
    } else if (!met && event.type == MESHEVENT_DELAY_CONTACT && !stillTouching(event)) {
      dieSilently(event);
      m_removals.push_back(&event);
    }
  }
  applyRemovals();

  // Cancellations made by these callbacks take effect from the next
  // processing: every call listed here still runs.
  for (const XMLEventMeshEvent& call : calls) m_script->callEvent(call.name.c_str(), call.ball, call.other);
  movePending();

  // Records added to the always list by these callbacks wait for the next
  // frame. Every record on a turned spinner fires; its counter then drops
  // by one for the frame.
  std::set<BPhysis_Object*> turned;
  std::set<BPhysis_Object*> halfTurned;
  size_t count = m_always.size();
  for (auto it = m_always.begin(); count > 0; ++it, --count) {
    XMLEventMeshEvent& event = *it;
    if (event.update(dt) != 1) continue;
    if (event.type == MESHEVENT_TURN) turned.insert(event.mesh->GetPhysics());
    if (event.type == MESHEVENT_HALF_TURN) halfTurned.insert(event.mesh->GetPhysics());
    if (event.name.empty()) continue;
    XLog(LOG_INFO, "XMLEventMeshBase", "Event Always Callback Name: %s (%s)(%s)", event.name.c_str(),
         NameOrNull(event.ball).c_str(), NameOrNull(event.other).c_str());
    const uint32_t generation = m_alwaysGeneration;
    m_script->callEvent(event.name.c_str(), event.ball, event.other);
    if (generation != m_alwaysGeneration) break;  // a restore put other records in place
  }
  for (BPhysis_Object* spinner : turned) {
    if (spinner->getFullTurns() > 0) spinner->setFullTurns(spinner->getFullTurns() - 1);
  }
  for (BPhysis_Object* spinner : halfTurned) {
    if (spinner->getHalfTurns() > 0) spinner->setHalfTurns(spinner->getHalfTurns() - 1);
  }
}

void XMLEventMeshBase::copyLists(std::vector<XMLEventMeshEvent>& waiting,
                                 std::vector<XMLEventMeshEvent>& always) const {
  cXScopedLock lock(m_script->getLock());
  waiting.clear();
  for (const XMLEventMeshEvent& event : m_active) {
    if (std::find(m_removals.begin(), m_removals.end(), &event) == m_removals.end()) waiting.push_back(event);
  }
  waiting.insert(waiting.end(), m_pending.begin(), m_pending.end());
  always.assign(m_always.begin(), m_always.end());
}

void XMLEventMeshBase::replaceLists(const std::vector<XMLEventMeshEvent>& waiting,
                                    const std::vector<XMLEventMeshEvent>& always) {
  cXScopedLock lock(m_script->getLock());
  // The removal queue points into active: both go together.
  m_removals.clear();
  m_active.clear();
  m_pending = waiting;
  m_always.assign(always.begin(), always.end());
  ++m_alwaysGeneration;
}

void XMLEventMeshBase::reset() {
  cXScopedLock lock(m_script->getLock());
  m_pending.clear();
  m_removals.clear();
  m_active.clear();
  XLog(LOG_INFO, "XMLEventMeshBase", "Reset List");
}

}  // namespace zqv
