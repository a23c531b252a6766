#include "script/detector_callback.h"

#include <algorithm>

#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/mesh_events.h"
#include "script/physics_link.h"
#include "script/script_links.h"

namespace zqv {

namespace {

constexpr int32_t kShapeBall = 3;
constexpr int32_t kShapeBallToo = 4;

}  // namespace

c_XMLPhy_detector_callback::c_XMLPhy_detector_callback(XMLEventBase* script) : m_script(script), m_lock(this) {
  m_eventTable.reset();
  m_soundTable.reset();
}

void c_XMLPhy_detector_callback::addContact(BPhysis_Object* ball, BPhysis_Object* other, const sContactPair& contact) {
  if (ball == nullptr || other == nullptr) return;
  cXScopedLock lock(m_lock);
  m_pending.push_back(sContact{ball, other, contact});
}

void c_XMLPhy_detector_callback::update(float dt, float scale) {
  cXScopedLock scriptLock(m_script->getLock());
  cXScopedLock lock(m_lock);
  m_eventTable.update(dt, scale);
  m_soundTable.update(dt, scale);
  // Events may queue contacts of their own (nothing does today); those wait
  // for the next tick.
  std::vector<sContact> contacts;
  contacts.swap(m_pending);
  for (const sContact& contact : contacts) {
    handleContactEvent(contact.first, contact.second);
    if (PhysicsShape(contact.first) == kShapeBall) {
      playHitSound(contact.first, contact.second, contact.pair.normal);
    } else {
      playHitSound(contact.second, contact.first, contact.pair.normal);
    }
  }
}

void c_XMLPhy_detector_callback::handleContactEvent(BPhysis_Object* a, BPhysis_Object* b) {
  const int32_t shape = PhysicsShape(a);
  BPhysis_Object* ball = shape == kShapeBall || shape == kShapeBallToo ? a : b;
  BPhysis_Object* other = ball == a ? b : a;

  // A parked ball (usage 1) fires nothing; only the first three slots are asked.
  const std::vector<BPhysis_Object*>& balls = m_script->getBalls();
  cVariableTable* variables = m_script->getVariables();
  for (size_t slot = 0; slot < 3 && slot < balls.size(); ++slot) {
    if (balls[slot] != ball || variables == nullptr) continue;
    if (variables->Get(StringFormat("ball_usage[%d]", static_cast<int>(slot)))->GetInt() == 1) return;
  }

  if (m_eventTable.contains(ball, other)) {
    m_eventTable.touch(ball, other);
    return;
  }
  m_script->setCollided(ball, other);
  m_script->callPoint(PhysicsName(other).c_str());
  m_script->getMeshEvents()->addHitEvents(ball, other);
  m_eventTable.touch(ball, other);
}

void c_XMLPhy_detector_callback::playHitSound(BPhysis_Object* ball, BPhysis_Object* other, const VECTOR3& normal) {
  if (m_soundTable.contains(ball, other)) {
    m_soundTable.touch(ball, other);
    return;
  }
  play(ball, other, normal);
  // Played or not, the pair stays silent until it lapses.
  m_soundTable.touch(ball, other);
}

void c_XMLPhy_detector_callback::play(BPhysis_Object* ball, BPhysis_Object* other, const VECTOR3& normal) {
  iScriptSound* sound = GetScriptServices().sound;
  if (sound == nullptr) return;

  // Static, kinematic, dynamic and visible detectors sound; the invisible
  // kinds do not.
  const int32_t type = PhysicsType(other);
  if (type != 0 && type != 1 && type != 2 && type != 4) return;
  const std::string material = PhysicsMaterial(other);
  const VECTOR3 velocity = PhysicsLinearVelocity(ball);
  const float speeds = PhysicsSpeed(other) + PhysicsSpeed(ball);
  const char* effect = "hitmetal";
  bool ballToBall = false;
  if (material == "gumi" || material == "kar") {
    effect = "hitrubber";
  } else if (material == "lap") {
    // Falling onto the sheet (y is up) or sliding along it.
    effect = -velocity.Normalized().y > 0.5f ? "hitplayfield" : "hitmetal";
  } else if (material == "golyo") {
    effect = speeds > 80.0f ? "hitball_hard" : speeds > 50.0f ? "hitball_medium" : "hitball_light";
    ballToBall = true;
  }

  float volume = std::clamp(speeds / 120.0f, 0.0f, 1.0f);
  // Head-on hits sound, grazing ones do not (balls against balls always do).
  const VECTOR3 direction = velocity.Normalized();
  float weight =
      std::clamp(normal.x * direction.x + normal.y * direction.y + normal.z * direction.z - 0.2f, 0.0f, 1.0f);
  weight = (weight * 1.25f) * (weight * 1.25f);
  if (weight > 0.2f) {
    if (!ballToBall) volume *= weight;
  } else if (!ballToBall) {
    return;
  }

  const VECTOR3 position = PhysicsPosition(ball);
  if (!sound->PlayOnFreeSource(effect, position, volume)) return;
  impactLevel += volume;
  impactPosition = VECTOR3{(impactPosition.x + position.x) * 0.5f, (impactPosition.y + position.y) * 0.5f,
                           (impactPosition.z + position.z) * 0.5f};
}

void c_XMLPhy_detector_callback::reset(BPhysis_Object* object) {
  cXScopedLock lock(m_lock);
  impactLevel = 0.0f;
  impactPosition = VECTOR3{0.0f, 0.0f, 0.0f};
  m_eventTable.reset(object);
}

void c_XMLPhy_detector_callback::reset(BPhysis_Object* a, BPhysis_Object* b) {
  cXScopedLock lock(m_lock);
  impactLevel = 0.0f;
  impactPosition = VECTOR3{0.0f, 0.0f, 0.0f};
  m_eventTable.reset(a, b);
}

bool c_XMLPhy_detector_callback::isTouching(BPhysis_Object* a, BPhysis_Object* b) {
  cXScopedLock lock(m_lock);
  return m_eventTable.contains(a, b);
}

float c_XMLPhy_detector_callback::getTouchTime(BPhysis_Object* a, BPhysis_Object* b) {
  cXScopedLock lock(m_lock);
  return m_eventTable.getTime(a, b);
}

}  // namespace zqv
