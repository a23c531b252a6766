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

namespace {

using tinyxml2::XMLElement;

// The children of a "ball" command, one at a time, over the script's ball
// slots and its collided pair.
class cBallCommands {
 public:
  cBallCommands(const std::vector<BPhysis_Object*>& balls, BPhysis_Object*& collidedA, BPhysis_Object*& collidedB,
                XMLEventMeshBase* meshEvents, c_XMLPhy_detector_callback* detector, cVariableTable* variables)
      : m_balls(balls),
        m_count(balls.size()),
        m_a(collidedA),
        m_b(collidedB),
        m_meshEvents(meshEvents),
        m_detector(detector),
        m_variables(variables),
        m_slots(variables) {}

  void Run(const XMLElement* child) {
    using Command = void (cBallCommands::*)(const XMLElement*, const char*);
    static constexpr struct {
      const char* tag;
      Command run;
    } kCommands[] = {
        {"addsize", &cBallCommands::AddSize},
        {"setsize", &cBallCommands::SetSize},
        {"setmass", &cBallCommands::SetMass},
        {"setvisualsize", &cBallCommands::SetVisualSize},
        {"reset", &cBallCommands::Reset},
        {"reset_wo_captive", &cBallCommands::Reset},
        {"get", &cBallCommands::Get},
        {"get_playable", &cBallCommands::Get},
        {"get_captive", &cBallCommands::Get},
        {"getfirstfree", &cBallCommands::GetFirstFree},
        {"level", &cBallCommands::Level},
        {"getcurrent", &cBallCommands::GetCurrent},
        {"get_to_set", &cBallCommands::GetToSet},
        {"set_to_captive_ball", &cBallCommands::SetCaptive},
        {"set_to_normal_ball", &cBallCommands::SetCaptive},
        {"search_to_set", &cBallCommands::SearchToSet},
        {"setname", &cBallCommands::SetName},
        {"setskin", &cBallCommands::SetSkin},
        {"unfree", &cBallCommands::Unfree},
        {"setfree", &cBallCommands::SetFree},
        {"counter", &cBallCommands::Count},
        {"counter_wo_captive", &cBallCommands::Count},
        {"usable_counter", &cBallCommands::Count},
        {"spd", &cBallCommands::Speed},
    };
    const char* tag = child->Name();
    for (const auto& command : kCommands) {
      if (TextEquals(tag, command.tag)) {
        (this->*command.run)(child, tag);
        return;
      }
    }
  }

 private:
  // The slots whose ball is one of the collided pair, each once.
  template <typename Apply>
  void ForPairBalls(Apply&& apply) {
    for (size_t slot = 0; slot < m_count; ++slot) {
      BPhysis_Object* ball = m_balls[slot];
      if (ball != nullptr && (ball == m_a || ball == m_b)) apply(ball);
    }
  }
  // A's slot while A is in play (the first slot holding it), or -1.
  int64_t PlayingSlotOfA() const {
    if (m_a == nullptr) return -1;
    for (size_t slot = 0; slot < m_count; ++slot) {
      if (m_balls[slot] == m_a) return m_slots.usage(slot) == 0 ? static_cast<int64_t>(slot) : -1;
    }
    return -1;
  }
  void Select(BPhysis_Object* ball) {
    m_a = ball;
    m_b = ball;
  }

  void AddSize(const XMLElement* child, const char*) {
    const float size = XMLReadFloat(child, "size");
    const float maxSize = XMLReadFloat(child, "maxsize");
    ForPairBalls([&](BPhysis_Object* ball) {
      if (auto* sized = dynamic_cast<XPhysis_Ball*>(ball)) sized->setSize(std::min(maxSize, sized->getSize() + size));
    });
  }
  void SetSize(const XMLElement* child, const char*) {
    const float size = XMLReadFloat(child, "size");
    ForPairBalls([&](BPhysis_Object* ball) {
      if (auto* sized = dynamic_cast<XPhysis_Ball*>(ball)) sized->setSize(size);
    });
  }
  void SetMass(const XMLElement* child, const char*) {
    const float mass = XMLReadFloat(child, "value");
    ForPairBalls([&](BPhysis_Object* ball) { ball->setMass(mass); });
  }
  void SetVisualSize(const XMLElement* child, const char*) {
    const float size = XMLReadFloat(child, "size");
    ForPairBalls([&](BPhysis_Object* ball) {
      if (auto* sized = dynamic_cast<XPhysis_Ball*>(ball)) sized->setDrawSize(size);
    });
  }
  // Every ball parked and its slot free ("reset_wo_captive" keeps the
  // captive ones); an empty slot reads in play.
  void Reset(const XMLElement*, const char* tag) {
    const bool keepCaptive = TextEquals(tag, "reset_wo_captive");
    for (size_t slot = 0; slot < m_count; ++slot) {
      BPhysis_Object* ball = m_balls[slot];
      if (keepCaptive && m_slots.captive(slot) != 0) continue;
      if (ball == nullptr) {
        m_slots.setUsage(slot, 0);
        continue;
      }
      ParkBall(ball, slot);
      m_slots.setUsage(slot, 1);
      m_meshEvents->removeByPhysics(ball);
      ball->setCollisionBits(kBallGroup, kParkedMask);
    }
  }
  // The ball in play in that slot as the pair ("get_playable" and
  // "get_captive" only when its captive flag matches, else none).
  void Get(const XMLElement* child, const char* tag) {
    const int64_t slot = BallSlotOf(XMLReadFloat(child, "value"), m_count);
    if (slot < 0) return;
    const size_t n = static_cast<size_t>(slot);
    if (m_balls[n] == nullptr || m_slots.usage(n) != 0) return;
    if (TextEquals(tag, "get")) {
      Select(m_balls[n]);
    } else {
      const int32_t wanted = TextEquals(tag, "get_captive") ? 1 : 0;
      Select(m_slots.captive(n) == wanted ? m_balls[n] : nullptr);
    }
  }
  void GetFirstFree(const XMLElement*, const char*) {
    m_slots.setPicked(-1);
    for (size_t slot = 0; slot < m_count; ++slot) {
      if (m_slots.usage(slot) == 1) {
        m_slots.setPicked(static_cast<int32_t>(slot));
        break;
      }
    }
  }
  void Level(const XMLElement* child, const char*) {
    const int32_t picked = m_slots.picked();
    if (picked == -1) return;
    const std::string type = XMLReadString(child, "type");
    if (cVariable* variable = m_slots.get("ball_usage[%d]_type", picked)) variable->SetString(type);
  }
  // An empty slot is nobody's: only slots holding a ball of the pair count.
  void GetCurrent(const XMLElement*, const char*) {
    m_slots.setPicked(-1);
    for (size_t slot = 0; slot < m_count; ++slot) {
      BPhysis_Object* ball = m_balls[slot];
      if (ball == nullptr || m_slots.usage(slot) != 0) continue;
      if (ball == m_a || ball == m_b) m_slots.setPicked(static_cast<int32_t>(slot));
    }
  }
  // The picked free slot's ball into play as the pair.
  void GetToSet(const XMLElement*, const char*) {
    const int32_t picked = m_slots.picked();
    if (picked == -1) {
      Select(nullptr);
      return;
    }
    if (picked < 0 || static_cast<size_t>(picked) >= m_count || m_balls[static_cast<size_t>(picked)] == nullptr) return;
    const size_t n = static_cast<size_t>(picked);
    m_slots.setPicked(-1);
    m_slots.setUsage(n, 0);
    m_slots.clearIdentity(n);
    Select(m_balls[n]);
    m_balls[n]->setCollisionBits(kBallGroup, kInPlayMask);
  }
  void SetCaptive(const XMLElement*, const char* tag) {
    const int64_t slot = PlayingSlotOfA();
    if (slot >= 0) m_slots.setCaptive(static_cast<size_t>(slot), TextEquals(tag, "set_to_captive_ball") ? 1 : 0);
  }
  void SearchToSet(const XMLElement* child, const char*) {
    const char* value = child->Attribute("value");
    if (value == nullptr || value[0] == '\0') return;
    for (size_t slot = 0; slot < m_count; ++slot) {
      if (m_balls[slot] != nullptr && m_slots.usage(slot) == 0 && m_slots.name(slot) == value) {
        Select(m_balls[slot]);
        break;
      }
    }
  }
  void SetName(const XMLElement* child, const char*) {
    const char* value = child->Attribute("value");
    if (value == nullptr || value[0] == '\0') return;
    const int64_t slot = PlayingSlotOfA();
    if (slot >= 0) m_slots.setName(static_cast<size_t>(slot), value);
  }
  void SetSkin(const XMLElement* child, const char*) {
    int32_t skin = -1;
    if (child->QueryIntAttribute("value", &skin) != tinyxml2::XML_SUCCESS) skin = -1;
    const int64_t slot = PlayingSlotOfA();
    if (slot >= 0) m_slots.setSkin(static_cast<size_t>(slot), skin);
  }
  // Ball A out of play: parked, its events and detector state dropped.
  void Unfree(const XMLElement*, const char*) {
    BPhysis_Object* ball = m_a;
    if (ball == nullptr) return;
    for (size_t slot = 0; slot < m_count; ++slot) {
      if (m_balls[slot] != ball || m_slots.usage(slot) != 0) continue;
      m_slots.setUsage(slot, 1);
      ParkBall(ball, slot);
      ball->setCollisionBits(kBallGroup, kParkedMask);
      m_meshEvents->removeByPhysics(ball);
      if (m_detector != nullptr) m_detector->reset(ball);
      Select(nullptr);
      m_slots.clearIdentity(slot);
    }
  }
  void SetFree(const XMLElement* child, const char*) {
    int32_t slot = -1;
    if (child->QueryIntAttribute("value", &slot) != tinyxml2::XML_SUCCESS) return;
    if (slot < 0 || static_cast<size_t>(slot) >= m_count) return;
    const size_t n = static_cast<size_t>(slot);
    if (m_balls[n] == nullptr || m_slots.usage(n) != 0) return;
    m_slots.setUsage(n, 1);
    m_balls[n]->setCollisionBits(kBallGroup, kParkedMask);
    Select(nullptr);
    m_slots.clearIdentity(n);
  }
  // Balls in play ("counter"), in play and not captive
  // ("counter_wo_captive") or slots not captive ("usable_counter") into the
  // variable. An empty slot reads usage 0 too (the new game's reset leaves
  // it so) but holds no ball in play.
  void Count(const XMLElement* child, const char* tag) {
    const char* name = child->Attribute("variable");
    if (name == nullptr || m_variables == nullptr) return;
    const bool usable = TextEquals(tag, "usable_counter");
    const bool withoutCaptive = usable || TextEquals(tag, "counter_wo_captive");
    int32_t total = 0;
    for (size_t slot = 0; slot < m_count; ++slot) {
      const bool inPlay = m_balls[slot] != nullptr && m_slots.usage(slot) == 0;
      if ((usable || inPlay) && (!withoutCaptive || m_slots.captive(slot) == 0)) ++total;
    }
    m_variables->GetCopy(name)->SetInt(total);
  }
  void Speed(const XMLElement* child, const char*) {
    const char* name = child->Attribute("variable");
    if (name == nullptr || m_a == nullptr || m_variables == nullptr) return;
    m_variables->GetCopy(name)->SetFloat(m_a->getSpeed());
  }

  const std::vector<BPhysis_Object*>& m_balls;
  const size_t m_count;
  BPhysis_Object*& m_a;
  BPhysis_Object*& m_b;
  XMLEventMeshBase* m_meshEvents;
  c_XMLPhy_detector_callback* m_detector;
  cVariableTable* m_variables;
  const cBallSlots m_slots;
};

}  // namespace

int32_t XMLEventBase::doBall(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  cBallCommands commands(m_balls, m_collidedA, m_collidedB, m_meshEvents.get(), m_detector.get(), m_links.variables);
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    commands.Run(child);
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::cmpBall(const Element* element) {
  const cBallSlots slots(m_links.variables);
  return RunConditionChildren(*this, element, [&slots](const char* type, const Element*) {
    if (!TextEquals(type, "ONE_BALL")) return GuardResult::NOT_A_GUARD;
    // Always the first three slots, however many the table has.
    const int32_t free = slots.usage(0) + slots.usage(1) + slots.usage(2);
    return free > 1 ? GuardResult::HOLDS : GuardResult::FAILS;
  });
}

}  // namespace zqv
