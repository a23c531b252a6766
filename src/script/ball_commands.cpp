// The ball commands: which ball slots are in play, parked or captive, their
// names, skins, sizes and masses, and picking a ball as the collided pair
// for the commands after them.
//
// A slot is free (its "ball_usage[n]" is 1, the ball parked at (0, 0, 20 n)
// touching nothing) or in play (0, colliding with the table and the other
// balls); an empty slot reads 0 as well.
#include <tinyxml2.h>

#include <algorithm>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/condition_children.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "script/mesh_events.h"
#include "script/script_values.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

constexpr uint32_t kBallGroup = 2;
constexpr uint32_t kParkedMask = 0;  // touches nothing
constexpr uint32_t kInPlayMask = 3;  // the table and the other balls

// The kernel's per-slot variables; a script without a variable table reads
// 0 and the empty text and writes nothing.
class cBallSlots {
 public:
  explicit cBallSlots(cVariableTable* variables) : m_variables(variables) {}

  cVariable* get(const char* format, int64_t slot) const {
    return m_variables != nullptr ? m_variables->GetCopy(StringFormat(format, static_cast<int>(slot))) : nullptr;
  }
  int32_t usage(size_t slot) const { return readInt(get("ball_usage[%d]", slot)); }
  int32_t captive(size_t slot) const { return readInt(get("ball_captive_ball[%d]", slot)); }
  std::string name(size_t slot) const {
    cVariable* variable = get("ball_name[%d]", slot);
    return variable != nullptr ? variable->GetString() : std::string();
  }
  void setUsage(size_t slot, int32_t value) const { writeInt(get("ball_usage[%d]", slot), value); }
  void setCaptive(size_t slot, int32_t value) const { writeInt(get("ball_captive_ball[%d]", slot), value); }
  void setSkin(size_t slot, int32_t value) const { writeInt(get("ball_skin[%d]", slot), value); }
  void setName(size_t slot, const std::string& value) const {
    if (cVariable* variable = get("ball_name[%d]", slot)) variable->SetString(value);
  }
  // Captive, name and skin as a slot has them when it changes state.
  void clearIdentity(size_t slot) const {
    setCaptive(slot, 0);
    setName(slot, std::string());
    setSkin(slot, -1);
  }

  int32_t picked() const { return readInt(named("ball_get")); }
  void setPicked(int32_t slot) const { writeInt(named("ball_get"), slot); }

  cVariable* named(const char* name) const { return m_variables != nullptr ? m_variables->GetCopy(name) : nullptr; }

 private:
  static int32_t readInt(const cVariable* variable) { return variable != nullptr ? variable->GetInt() : 0; }
  static void writeInt(cVariable* variable, int32_t value) {
    if (variable != nullptr) variable->SetInt(value);
  }

  cVariableTable* m_variables;
};

void ParkBall(BPhysis_Object* ball, size_t slot) {
  ball->setPosition(VECTOR3{0.0f, 0.0f, 20.0f * static_cast<float>(slot)});
  ball->setLinearVelocity(VECTOR3{0.0f, 0.0f, 0.0f});
}

// A slot number from a float attribute: truncated toward zero; -1 (no slot)
// outside the list.
int64_t BallSlotOf(float value, size_t slots) {
  const int64_t slot = TruncateToInt(value);
  return slot >= 0 && static_cast<size_t>(slot) < slots ? slot : -1;
}

}  // namespace

int32_t XMLEventBase::doBall(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  const cBallSlots slots(m_variables);
  const size_t count = m_balls.size();

  // The slots whose ball is one of the collided pair, each once.
  auto forPairBalls = [this, count](auto&& apply) {
    for (size_t slot = 0; slot < count; ++slot) {
      BPhysis_Object* ball = m_balls[slot];
      if (ball != nullptr && (ball == m_collidedA || ball == m_collidedB)) apply(ball);
    }
  };
  // The first slot holding A, or -1.
  auto slotOfA = [this, count]() -> int64_t {
    if (m_collidedA == nullptr) return -1;
    for (size_t slot = 0; slot < count; ++slot) {
      if (m_balls[slot] == m_collidedA) return static_cast<int64_t>(slot);
    }
    return -1;
  };
  // A's slot while A is in play, or -1.
  auto playingSlotOfA = [&]() -> int64_t {
    const int64_t slot = slotOfA();
    return slot >= 0 && slots.usage(static_cast<size_t>(slot)) == 0 ? slot : -1;
  };
  auto select = [this](BPhysis_Object* ball) {
    m_collidedA = ball;
    m_collidedB = ball;
  };
  auto parkAll = [&](bool keepCaptive) {
    for (size_t slot = 0; slot < count; ++slot) {
      BPhysis_Object* ball = m_balls[slot];
      if (keepCaptive && slots.captive(slot) != 0) continue;
      if (ball == nullptr) {
        slots.setUsage(slot, 0);
        continue;
      }
      ParkBall(ball, slot);
      slots.setUsage(slot, 1);
      m_meshEvents->removeByPhysics(ball);
      ball->setCollisionBits(kBallGroup, kParkedMask);
    }
  };
  auto countSlots = [&](const Element* child, auto&& counts) {
    const char* name = child->Attribute("variable");
    if (name == nullptr || m_variables == nullptr) return;
    int32_t total = 0;
    for (size_t slot = 0; slot < count; ++slot) {
      if (counts(slot)) ++total;
    }
    m_variables->GetCopy(name)->SetInt(total);
  };

  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "addsize")) {
      const float size = XMLReadFloat(child, "size");
      const float maxSize = XMLReadFloat(child, "maxsize");
      forPairBalls([&](BPhysis_Object* ball) {
        if (auto* sized = dynamic_cast<XPhysis_Ball*>(ball)) sized->setSize(std::min(maxSize, sized->getSize() + size));
      });
    } else if (TextEquals(tag, "setsize")) {
      const float size = XMLReadFloat(child, "size");
      forPairBalls([&](BPhysis_Object* ball) {
        if (auto* sized = dynamic_cast<XPhysis_Ball*>(ball)) sized->setSize(size);
      });
    } else if (TextEquals(tag, "setmass")) {
      const float mass = XMLReadFloat(child, "value");
      forPairBalls([&](BPhysis_Object* ball) { ball->setMass(mass); });
    } else if (TextEquals(tag, "setvisualsize")) {
      const float size = XMLReadFloat(child, "size");
      forPairBalls([&](BPhysis_Object* ball) {
        if (auto* sized = dynamic_cast<XPhysis_Ball*>(ball)) sized->setDrawSize(size);
      });
    } else if (TextEquals(tag, "reset")) {
      parkAll(false);
    } else if (TextEquals(tag, "reset_wo_captive")) {
      parkAll(true);
    } else if (TextEquals(tag, "get") || TextEquals(tag, "get_playable") || TextEquals(tag, "get_captive")) {
      const int64_t slot = BallSlotOf(XMLReadFloat(child, "value"), count);
      if (slot < 0) continue;
      const size_t n = static_cast<size_t>(slot);
      if (m_balls[n] == nullptr || slots.usage(n) != 0) continue;
      if (TextEquals(tag, "get")) {
        select(m_balls[n]);
      } else {
        const int32_t wanted = TextEquals(tag, "get_captive") ? 1 : 0;
        select(slots.captive(n) == wanted ? m_balls[n] : nullptr);
      }
    } else if (TextEquals(tag, "getfirstfree")) {
      slots.setPicked(-1);
      for (size_t slot = 0; slot < count; ++slot) {
        if (slots.usage(slot) == 1) {
          slots.setPicked(static_cast<int32_t>(slot));
          break;
        }
      }
    } else if (TextEquals(tag, "level")) {
      const int32_t picked = slots.picked();
      if (picked == -1) continue;
      const std::string type = XMLReadString(child, "type");
      if (cVariable* variable = slots.get("ball_usage[%d]_type", picked)) variable->SetString(type);
    } else if (TextEquals(tag, "getcurrent")) {
      slots.setPicked(-1);
      // An empty slot is nobody's: only slots holding a ball of the pair count.
      for (size_t slot = 0; slot < count; ++slot) {
        BPhysis_Object* ball = m_balls[slot];
        if (ball == nullptr || slots.usage(slot) != 0) continue;
        if (ball == m_collidedA || ball == m_collidedB) slots.setPicked(static_cast<int32_t>(slot));
      }
    } else if (TextEquals(tag, "get_to_set")) {
      const int32_t picked = slots.picked();
      if (picked == -1) {
        select(nullptr);
        continue;
      }
      if (picked < 0 || static_cast<size_t>(picked) >= count || m_balls[static_cast<size_t>(picked)] == nullptr)
        continue;
      const size_t n = static_cast<size_t>(picked);
      slots.setPicked(-1);
      slots.setUsage(n, 0);
      slots.clearIdentity(n);
      select(m_balls[n]);
      m_balls[n]->setCollisionBits(kBallGroup, kInPlayMask);
    } else if (TextEquals(tag, "set_to_captive_ball") || TextEquals(tag, "set_to_normal_ball")) {
      const int64_t slot = playingSlotOfA();
      if (slot >= 0) slots.setCaptive(static_cast<size_t>(slot), TextEquals(tag, "set_to_captive_ball") ? 1 : 0);
    } else if (TextEquals(tag, "search_to_set")) {
      const char* value = child->Attribute("value");
      if (value == nullptr || value[0] == '\0') continue;
      for (size_t slot = 0; slot < count; ++slot) {
        if (m_balls[slot] != nullptr && slots.usage(slot) == 0 && slots.name(slot) == value) {
          select(m_balls[slot]);
          break;
        }
      }
    } else if (TextEquals(tag, "setname")) {
      const char* value = child->Attribute("value");
      if (value == nullptr || value[0] == '\0') continue;
      const int64_t slot = playingSlotOfA();
      if (slot >= 0) slots.setName(static_cast<size_t>(slot), value);
    } else if (TextEquals(tag, "setskin")) {
      int32_t skin = -1;
      if (child->QueryIntAttribute("value", &skin) != tinyxml2::XML_SUCCESS) skin = -1;
      const int64_t slot = playingSlotOfA();
      if (slot >= 0) slots.setSkin(static_cast<size_t>(slot), skin);
    } else if (TextEquals(tag, "unfree")) {
      BPhysis_Object* ball = m_collidedA;
      if (ball == nullptr) continue;
      for (size_t slot = 0; slot < count; ++slot) {
        if (m_balls[slot] != ball || slots.usage(slot) != 0) continue;
        slots.setUsage(slot, 1);
        ParkBall(ball, slot);
        ball->setCollisionBits(kBallGroup, kParkedMask);
        m_meshEvents->removeByPhysics(ball);
        if (m_detector != nullptr) m_detector->reset(ball);
        select(nullptr);
        slots.clearIdentity(slot);
      }
    } else if (TextEquals(tag, "setfree")) {
      int32_t slot = -1;
      if (child->QueryIntAttribute("value", &slot) != tinyxml2::XML_SUCCESS) continue;
      if (slot < 0 || static_cast<size_t>(slot) >= count) continue;
      const size_t n = static_cast<size_t>(slot);
      if (m_balls[n] == nullptr || slots.usage(n) != 0) continue;
      slots.setUsage(n, 1);
      m_balls[n]->setCollisionBits(kBallGroup, kParkedMask);
      select(nullptr);
      slots.clearIdentity(n);
    } else if (TextEquals(tag, "counter")) {
      // Balls in play: an empty slot reads usage 0 too (the new game's
      // reset leaves it so) but holds no ball.
      countSlots(child, [&](size_t slot) { return m_balls[slot] != nullptr && slots.usage(slot) == 0; });
    } else if (TextEquals(tag, "counter_wo_captive")) {
      countSlots(child, [&](size_t slot) {
        return m_balls[slot] != nullptr && slots.usage(slot) == 0 && slots.captive(slot) == 0;
      });
    } else if (TextEquals(tag, "usable_counter")) {
      countSlots(child, [&](size_t slot) { return slots.captive(slot) == 0; });
    } else if (TextEquals(tag, "spd")) {
      const char* name = child->Attribute("variable");
      if (name == nullptr || m_collidedA == nullptr || m_variables == nullptr) continue;
      m_variables->GetCopy(name)->SetFloat(m_collidedA->getSpeed());
    }
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::cmpBall(const Element* element) {
  const cBallSlots slots(m_variables);
  return RunConditionChildren(*this, element, [&slots](const char* type, const Element*) {
    if (!TextEquals(type, "ONE_BALL")) return GuardResult::NOT_A_GUARD;
    // Always the first three slots, however many the table has.
    const int32_t free = slots.usage(0) + slots.usage(1) + slots.usage(2);
    return free > 1 ? GuardResult::HOLDS : GuardResult::FAILS;
  });
}

}  // namespace zqv
