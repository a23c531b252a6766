#include "script/mesh_lists.h"

#include <algorithm>

#include "kernel/locks.h"
#include "model/animation_control.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "tablephy/xphysics_object.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

// A jointed object is where its joint anchor is; another where its body is
// plus the centre of its own mesh's box.
VECTOR3 CurrentPoint(BPhysis_Object* object) {
  auto* jointed = GetObjectJoint(object) != nullptr ? dynamic_cast<XPhysis_Object*>(object) : nullptr;
  if (jointed != nullptr) return jointed->getJointAnchor();
  VECTOR3 point{0, 0, 0};
  object->getPosition(point);
  if (cMesh* mesh = object->getMesh()) point = point.Add(mesh->GetBoundingBox(false).GetCenter());
  return point;
}

// Moves the object by the offset: its joint anchor, or its body.
void MoveBy(BPhysis_Object* object, const VECTOR3& offset) {
  auto* jointed = GetObjectJoint(object) != nullptr ? dynamic_cast<XPhysis_Object*>(object) : nullptr;
  if (jointed != nullptr) {
    jointed->setJointAnchor(jointed->getJointAnchor().Add(offset));
    return;
  }
  VECTOR3 position{0, 0, 0};
  object->getPosition(position);
  object->setPosition(position.Add(offset));
}

}  // namespace

void XMLEventMeshMoveList::add(const XMLEventMeshMove& move) {
  cXScopedLock lock(m_script->getLock());
  for (XMLEventMeshMove& existing : m_moves) {
    if (existing.object == move.object) {
      existing.target = move.target;
      existing.targetObject = move.targetObject;
      existing.speed = move.speed;
      existing.callback = move.callback;
      return;
    }
  }
  m_moves.push_back(move);
}

bool XMLEventMeshMoveList::isAlive(const XMLEventMeshMove& move) const {
  if (move.object == nullptr || move.target == nullptr || move.targetObject == nullptr) return false;
  XPhysis* world = m_script->getPhysics();
  if (world == nullptr || !world->containsObject(move.object)) return false;
  cManObject* objects = m_script->getObjectManager();
  if (objects == nullptr || !objects->Contains(move.targetObject)) return false;
  return move.targetObject->ContainsMesh(move.target) != nullptr;
}

void XMLEventMeshMoveList::update(float dt) {
  cXScopedLock lock(m_script->getLock());
  // By index: a callback may add, replace or clear moves.
  for (size_t i = 0; i < m_moves.size();) {
    if (!isAlive(m_moves[i])) {
      m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    XMLEventMeshMove& move = m_moves[i];
    const VECTOR3 current = CurrentPoint(move.object);
    const VECTOR3 away = current.Sub(move.target->GetCenter());
    if (away.Length() < kArrival) {
      const XMLEventMeshMove arrived = move;
      m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
      if (!arrived.callback.empty()) m_script->callEvent(arrived.callback.c_str(), arrived.object, arrived.object);
      continue;
    }
    // It does not stop at the target: the next update finds it there.
    MoveBy(move.object, away.Normalized().Scale(-move.speed * dt));
    ++i;
  }
}

void XMLEventMeshMoveList::copyTo(XMLEventMeshMoveList& other) const {
  if (&other == this) return;
  other.clear();
  for (const XMLEventMeshMove& move : m_moves) other.add(move);
}

void XMLEventMeshMoveList::removeObject(const BPhysis_Object* object) {
  cXScopedLock lock(m_script->getLock());
  std::erase_if(m_moves, [object](const XMLEventMeshMove& move) { return move.object == object; });
}

void XMLEventMeshMoveList::removeTargetObject(const cObjectEntry* object) {
  cXScopedLock lock(m_script->getLock());
  std::erase_if(m_moves, [object](const XMLEventMeshMove& move) { return move.targetObject == object; });
}

void XMLEventMeshAnimList::add(const XMLEventMeshAnim& anim) {
  cXScopedLock lock(m_script->getLock());
  for (XMLEventMeshAnim& existing : m_anims) {
    if (existing.object == anim.object) {
      existing.callback = anim.callback;
      return;
    }
  }
  m_anims.push_back(anim);
}

void XMLEventMeshAnimList::remove(const cObjectEntry* object) {
  cXScopedLock lock(m_script->getLock());
  std::erase_if(m_anims, [object](const XMLEventMeshAnim& anim) { return anim.object == object; });
}

void XMLEventMeshAnimList::update(float dt) {
  (void)dt;
  cXScopedLock lock(m_script->getLock());
  cManObject* objects = m_script->getObjectManager();
  for (size_t i = 0; i < m_anims.size();) {
    const XMLEventMeshAnim& anim = m_anims[i];
    if (objects == nullptr || !objects->Contains(anim.object)) {
      m_anims.erase(m_anims.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    bool finished = false;
    if (cMeshBone* bone = anim.object->GetMeshBone()) {
      cXScopedLock boneLock(bone->lock);
      const cAnimationControl* control = bone->getAnimationControl();
      finished = control != nullptr && control->isFinished() != 0;
    }
    if (!finished) {
      ++i;
      continue;
    }
    const XMLEventMeshAnim done = anim;
    m_anims.erase(m_anims.begin() + static_cast<std::ptrdiff_t>(i));
    if (!done.callback.empty()) m_script->callEvent(done.callback.c_str(), nullptr, nullptr);
  }
}

}  // namespace zqv
