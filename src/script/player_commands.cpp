// The player command: up to four players share the table in turns. Each
// player's game is a slot, frame 0 to 3 of both rewind rings: the script
// ring holds the variables (so "currentPlayer" and the player's own score
// travel with the slot), lamps and lists, the physics ring the objects.
#include <tinyxml2.h>

#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "script/script_rewind.h"
#include "script/script_values.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr int32_t kSlots = 4;
// Flashing while something must finish first (a tilt, a ball search): no
// turn change.
constexpr int32_t kTurnLockLamp = 100;

// Slot s of a ring selected (held to its frames) and its entry; a frame
// past the table falls back to frame 0 with the ring's message.
template <class Ring>
auto* SelectSlot(Ring& ring, int32_t slot) {
  ring.setFrame(slot);
  return ring.getCurrentEntry();
}

}  // namespace

void XMLEventBase::savePlayerSlot(int32_t slot) {
  if (m_scriptRecord) {
    XMLEventBase_ReWind* entry = SelectSlot(*m_scriptRecord, slot);
    entry->reset();
    entry->capture(this, m_links.variables);
  }
  if (m_physicsRecord && m_physics != nullptr) {
    BPhysis_ReWind* entry = SelectSlot(*m_physicsRecord, slot);
    entry->reset();
    entry->capture(*m_physics);
  }
}

void XMLEventBase::restorePlayerSlot(int32_t slot) {
  if (m_scriptRecord) SelectSlot(*m_scriptRecord, slot)->restore();
  if (m_physicsRecord && m_physics != nullptr) SelectSlot(*m_physicsRecord, slot)->restore(*m_physics);
}

int32_t XMLEventBase::doPlayer(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "reset")) {
      // Every slot holds the present game under its own player index.
      for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (cVariable* current = variable("currentPlayer")) current->SetInt(slot);
        savePlayerSlot(slot);
      }
      restorePlayerSlot(0);
    } else if (TextEquals(tag, "next")) {
      const sLampEntry* lock = m_lamps->getLamp(kTurnLockLamp);
      if (lock != nullptr && lock->status == LAMPS_FLASHING) continue;
      cVariable* highest = variable("playerNumber");
      cVariable* current = variable("currentPlayer");
      if (highest == nullptr || current == nullptr) continue;
      const int32_t players = highest->GetInt();
      // One player has no turns; a negative count is no count of players.
      if (players <= 0) continue;
      const int32_t leaving = current->GetInt();
      savePlayerSlot(leaving);
      // The restored variables bring "currentPlayer" along.
      restorePlayerSlot(
          static_cast<int32_t>((static_cast<int64_t>(leaving) + 1) % (static_cast<int64_t>(players) + 1)));
      variable("eTilt")->SetInt(0);
      XLog(LOG_INFO, "XMLEventBase", "Turn of player %d", current->GetInt() + 1);
    } else if (TextEquals(tag, "getInfo") || TextEquals(tag, "getLastPlayer")) {
      cVariable* highest = variable("playerNumber");
      cVariable* current = variable("currentPlayer");
      if (highest == nullptr || current == nullptr) continue;
      if (TextEquals(tag, "getInfo")) savePlayerSlot(current->GetInt());
      variable("lastPlayer")->SetInt(current->GetInt() == highest->GetInt() ? 1 : 0);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
