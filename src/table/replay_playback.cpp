// Replay playback, one 1/360 s tick at a time on the main thread. Every
// twelfth tick restores the next recorded snapshot (with the score and the
// script's random state of that moment); the ticks of a frame re-fire its
// recorded inputs and contacts and run the table's per-step work, so the
// script sees the game again without the world being stepped. A replay is
// downloaded bytes: every input record is checked against its entry.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sync_loop.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/event_base.h"
#include "table/sound_tasks.h"
#include "table/table.h"
#include "tablephy/physics_world.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kReplayFrameLength = 1.0f / 30.0f;  // twelve substeps of 1/360 s
constexpr size_t kFixedWords = 3;                   // score, random state low and high
constexpr float kNudgeScale = 25.0f;                // the bob's kick per unit of nudge
constexpr float kAnchorKick = 45.0f;                // the anchor's kick per unit of nudge
constexpr float kNudgeHeard = 0.1f;

// Script events of the recorded input kinds 2 to 7.
const char* InputEvent(uint32_t kind) {
  switch (kind) {
    case TABLE_INPUT_LEFT_UP: return "common_left_flipper_up";
    case TABLE_INPUT_RIGHT_UP: return "common_right_flipper_up";
    case TABLE_INPUT_BOTH_HELD: return "common_double_flipper";
    case TABLE_INPUT_LEFT_DOWN: return "common_left_flipper";
    case TABLE_INPUT_RIGHT_DOWN: return "common_right_flipper";
    case TABLE_INPUT_PLUNGER: return "kilovo_elore";
    default: return nullptr;
  }
}

float WordFloat(uint32_t word) {
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

}  // namespace

void cRivovidTable::runReplayTick(cSyncLoop& loop) {
  const int32_t phase = loop.tickCounter % kStepPhases;
  if (replayRing == nullptr || world == nullptr) return;
  cPhysicsRecord& ring = *replayRing;
  auto framesLeft = [&ring] { return ring.currentFrame < std::min(ring.getFrameCount(), ring.highestFrame); };

  if (!framesLeft()) {
    // The recording is used up: a network game goes on live.
    if (phase == 0 && networkPlay != 0) {
      replayCurrent = nullptr;
      replayNext = nullptr;
      world->update(kReplayFrameLength, 1.0f);
    }
    return;
  }

  if (phase == 0) {
    BPhysis_ReWind* current = ring.getCurrentEntry();
    replayCurrent = current;
    current->restore(*world);
    const std::vector<uint32_t>& words = current->getState()->values;
    // An entry without words keeps the score the last one gave.
    if (!words.empty() && kernel != nullptr && kernel->m_variableTable != nullptr) {
      kernel->m_variableTable->Get("DMD_BALL_SCORE_TEST")->SetInt(static_cast<int32_t>(words[0]));
    }
    if (words.size() >= kFixedWords && script != nullptr) {
      cXScopedLock lock(script->getLock());
      script->getRandomSeed().m_state = static_cast<int64_t>(static_cast<uint64_t>(words[2]) << 32 | words[1]);
    }
    advanceReplayRing();
    replayNext = framesLeft() ? ring.getCurrentEntry() : replayCurrent;
  }
  if (replayCurrent == nullptr || replayNext == nullptr) return;

  replayInputs(*replayCurrent, phase);
  replayCurrent->replayContacts(*world, static_cast<uint8_t>(phase));
  if (i_detector_callback_template* detector = world->getDetectorCallback()) detector->update(loop.tickLength, 1.0f);
  stepPhase = phase;
  updatePerPhysics(loop.tickLength);
}

// The input records after the fixed words: a header (kind, tick, number of
// data words) and its data words. A record claiming more words than its
// entry holds ends the walk; a nudge needs its two.
void cRivovidTable::replayInputs(BPhysis_ReWind& entry, int32_t phase) {
  const std::vector<uint32_t>& words = entry.getState()->values;
  const VECTOR3 before = bobVelocity;
  for (size_t at = kFixedWords; at < words.size();) {
    const uint32_t header = words[at];
    const uint32_t kind = header & 0xFF;
    const uint32_t tick = header >> 8 & 0xFF;
    const size_t count = header >> 16 & 0xFF;
    if (count > words.size() - at - 1) break;
    const uint32_t* data = words.data() + at + 1;
    at += 1 + count;
    if (tick != static_cast<uint32_t>(phase)) continue;

    if (kind == TABLE_INPUT_NUDGE) {
      if (count < 2) continue;
      const float x = WordFloat(data[0]);
      const float z = WordFloat(data[1]);
      if (!std::isfinite(x) || !std::isfinite(z)) continue;
      bobVelocity.x = x;
      bobVelocity.z = z;
      const VECTOR3 change{(before.x - bobVelocity.x) / kNudgeScale, (before.y - bobVelocity.y) / kNudgeScale,
                           (before.z - bobVelocity.z) / kNudgeScale};
      if (change.Length() > kNudgeHeard) {
        VECTOR3 anchor{0, 0, 0};
        if (XPhysis_Empty* empty = world->getEmptyObject()) empty->getLinearVelocity(anchor);
        QueueNudgeSoundLevel(kernel, anchor.Add(change.Scale(kAnchorKick)));
        fireEvent("nudge");
      }
    } else if (const char* event = InputEvent(kind)) {
      fireEvent(event);
    }
  }
}

}  // namespace zqv
