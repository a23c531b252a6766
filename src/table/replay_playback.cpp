// The table's replay. Recording runs in the per-substep hook: at phase 0 the
// world, the score and the script's random state go into the ring's entry,
// every substep its inputs and contacts with their phase. Playback runs one
// 1/360 s tick at a time on the main thread. Every twelfth tick restores the
// next recorded snapshot (with the score and the script's random state of
// that moment); the ticks of a frame re-fire its recorded inputs and
// contacts and run the table's per-step work, so the script sees the game
// again without the world being stepped. A replay is downloaded bytes:
// every input record is checked against its entry.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sync_loop.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "script/event_base.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/setup_passes.h"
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
constexpr int32_t kRingGrowth = 10;  // frames added when recording reaches the end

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

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void cRivovidTable::runReplayTick(cSyncLoop& loop) { m_replay->Tick(*this, loop); }

void cRivovidTable::recordContact(BPhysis_Object* a, BPhysis_Object* b, const sContactPair& /*contact*/) {
  m_replay->RecordContact(replayRing, a, b);
}

cTableReplay::cTableReplay()
    : replayState(TABLE_REPLAY_NONE), replayLoop(kReplayTicksPerSecond, kReplayTickLength, nullptr) {}

void cTableReplay::Switch(int32_t action, cPhysicsRecord* ring) {
  ClearFrames();
  if (action != TABLE_ACTION_REPLAY_STOP) stepPhase = 0;
  switch (action) {
    case TABLE_ACTION_REPLAY_PLAY:
      replayState = TABLE_REPLAY_PLAY;
      if (ring != nullptr) {
        ring->clear();
        ring->setMode(REWIND_PLAYBACK);
        ring->loadFromFile("replay");
      }
      break;
    case TABLE_ACTION_REPLAY_RECORD:
      replayState = TABLE_REPLAY_RECORD;
      if (ring != nullptr) {
        ring->clear();
        ring->setMode(REWIND_RECORD);
        ring->setFrame(0);
      }
      break;
    default:  // stop, and live play without recording
      replayState = TABLE_REPLAY_NONE;
      if (ring != nullptr) ring->setMode(REWIND_IDLE);
      break;
  }
}

void cTableReplay::ClearFrames() {
  replayCurrent = nullptr;
  replayNext = nullptr;
}

void cTableReplay::AppendInput(uint8_t event) {
  cXScopedLock lock(inputEventLock);
  inputEventLog.push_back(event);
}

void cTableReplay::ClearInputs() {
  cXScopedLock lock(inputEventLock);
  inputEventLog.clear();
}

std::vector<uint8_t> cTableReplay::Inputs() const {
  cXScopedLock lock(inputEventLock);
  return inputEventLog;
}

void cTableReplay::CaptureFrame(cRivovidTable& table) {
  cVariableTable* variables = table.kernel != nullptr ? table.kernel->m_variableTable : nullptr;
  if (replayState == TABLE_REPLAY_RECORD && table.replayRing != nullptr && table.world != nullptr) {
    BPhysis_ReWind* entry = table.replayRing->getCurrentEntry();
    {
      cScopedSetupTimer timer(table.kernel, "Record");
      entry->capture(*table.world);
      entry->addValue(static_cast<uint32_t>(variables != nullptr ? variables->Get("DMD_BALL_SCORE")->GetInt() : 0));
    }
    if (XMLEventBase* script = table.script) {
      cXScopedLock lock(script->getLock());
      const uint64_t state = static_cast<uint64_t>(script->getRandomSeed().next());
      entry->addValue(static_cast<uint32_t>(state));
      entry->addValue(static_cast<uint32_t>(state >> 32));
    }
  } else if (replayState == TABLE_REPLAY_PLAY && variables != nullptr) {
    const int32_t recorded = variables->Get("DMD_BALL_SCORE_TEST")->GetInt();
    if (recorded != variables->Get("DMD_BALL_SCORE")->GetInt() && table.networkPlay == 0) {
      variables->Get("DMD_BALL_SCORE")->SetInt(recorded);
      variables->Get("DMD_BALL_SCORE[0]")->SetInt(recorded);
    }
  }
}

// Every input event of the substep: a header (event, phase, the number of
// values after it) and, for a nudge, the bob's x and z.
void cTableReplay::RecordInputs(cRivovidTable& table) {
  std::vector<uint8_t> events;
  {
    cXScopedLock lock(inputEventLock);
    events.swap(inputEventLog);
  }
  if (replayState != TABLE_REPLAY_RECORD || table.replayRing == nullptr || events.empty()) return;
  BPhysis_ReWind* entry = table.replayRing->getCurrentEntry();
  for (uint8_t event : events) {
    const uint32_t following = event == TABLE_INPUT_NUDGE ? 2 : 0;
    entry->addValue(event | (static_cast<uint32_t>(stepPhase & 0xFF) << 8) | (following << 16));
    if (event == TABLE_INPUT_NUDGE) {
      const VECTOR3 bob = table.getMotion().BobVelocity();
      entry->addValue(FloatBits(bob.x));
      entry->addValue(FloatBits(bob.z));
    }
  }
}

void cTableReplay::RecordContact(cPhysicsRecord* ring, BPhysis_Object* a, BPhysis_Object* b) const {
  if (replayState != TABLE_REPLAY_RECORD || ring == nullptr) return;
  ring->getCurrentEntry()->addContact(a, b, static_cast<uint8_t>(stepPhase));
}

void cTableReplay::EndSubstep(cPhysicsRecord* ring) {
  if (replayState == TABLE_REPLAY_RECORD && stepPhase == cRivovidTable::kStepPhases - 1 && ring != nullptr) {
    AdvanceRing(*ring);
  }
  stepPhase = (stepPhase + 1) % cRivovidTable::kStepPhases;
}

void cTableReplay::AdvanceRing(cPhysicsRecord& ring) {
  if (ring.mode == REWIND_RECORD) {
    const int32_t frames = ring.getFrameCount();
    if (frames <= ring.currentFrame + 1) {
      const int32_t grown = frames + kRingGrowth;
      ring.resizeFrames(grown);
      ring.resizeChunks(grown / ring.getFramesPerChunk() + 1);
      if (ring.currentFrame > grown) ring.currentFrame = grown;
    }
  }
  if (ring.currentFrame < ring.getFrameCount()) {
    ++ring.currentFrame;
    ring.update();
  }
}

void cTableReplay::PlayFrame(cRivovidTable& table, float frameTime) {
  cSyncLoop& loop = replayLoop;
  loop.tick = [&table](cSyncLoop& record) { table.runReplayTick(record); };
  {
    cScopedSetupTimer timer(table.kernel, "load_phy");
    loop.accumulator += replaySpeed * frameTime;
    while (loop.accumulator >= loop.tickLength) {
      loop.tick(loop);
      loop.accumulator -= loop.tickLength;
      loop.tickCounter = (loop.tickCounter + 1) % loop.ticksPerSecond;
    }
  }
  {
    cScopedSetupTimer timer(table.kernel, "interpolate");
    Blend(table);
  }
  // Playback posts no step: the changes queued for the world run here, as
  // after a live step, instead of piling up until the next one.
  XThreadTask::RunQueue(table.deferredTasks);
  if (table.world != nullptr) table.world->storeTransforms();
}

// The bodies between the two snapshots at the phase of the last tick run;
// fixed parts follow the nudged table through the anchor's offset.
void cTableReplay::Blend(cRivovidTable& table) const {
  XPhysis* world = table.world;
  if (replayCurrent == nullptr || replayNext == nullptr || world == nullptr) return;
  const cSyncLoop& loop = replayLoop;
  const int32_t lastTick = (loop.tickCounter - 1 + loop.ticksPerSecond) % loop.ticksPerSecond;
  const int32_t phase = lastTick % cRivovidTable::kStepPhases;
  replayCurrent->restoreBlended(*world, *replayNext, static_cast<float>(phase) / 11.0f);

  XPhysis_Empty* anchor = world->getEmptyObject();
  if (anchor == nullptr) return;
  VECTOR3 position;
  anchor->getPosition(position);
  const VECTOR3 offset = position.Sub(anchor->getReferencePoint());
  for (BPhysis_Object* object : world->getObjectList()) {
    if (object->getPhysicsType() == PHY_OBJECT_DYNAMICS || object->getShape() == PHY_SHAPE_EMPTY) continue;
    cMesh* mesh = object->getMesh();
    if (mesh == nullptr || mesh->ShaderName.empty()) continue;
    object->setPosition(object->getReferencePoint().Add(offset));
  }
}

void cTableReplay::Tick(cRivovidTable& table, cSyncLoop& loop) {
  const int32_t phase = loop.tickCounter % cRivovidTable::kStepPhases;
  XPhysis* world = table.world;
  if (table.replayRing == nullptr || world == nullptr) return;
  cPhysicsRecord& ring = *table.replayRing;
  cXKernel* kernel = table.kernel;
  XMLEventBase* script = table.script;
  auto framesLeft = [&ring] { return ring.currentFrame < std::min(ring.getFrameCount(), ring.highestFrame); };

  if (!framesLeft()) {
    // The recording is used up: a network game goes on live.
    if (phase == 0 && table.networkPlay != 0) {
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
    AdvanceRing(ring);
    replayNext = framesLeft() ? ring.getCurrentEntry() : replayCurrent;
  }
  if (replayCurrent == nullptr || replayNext == nullptr) return;

  ReplayInputs(table, *replayCurrent, phase);
  replayCurrent->replayContacts(*world, static_cast<uint8_t>(phase));
  if (i_detector_callback_template* detector = world->getDetectorCallback()) detector->update(loop.tickLength, 1.0f);
  stepPhase = phase;
  table.updatePerPhysics(loop.tickLength);
}

// The input records after the fixed words: a header (kind, tick, number of
// data words) and its data words. A record claiming more words than its
// entry holds ends the walk; a nudge needs its two.
void cTableReplay::ReplayInputs(cRivovidTable& table, BPhysis_ReWind& entry, int32_t phase) const {
  const std::vector<uint32_t>& words = entry.getState()->values;
  cTableMotion& motion = table.getMotion();
  const VECTOR3 before = motion.BobVelocity();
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
      const VECTOR3 bobVelocity{x, before.y, z};
      motion.SetBobVelocity(bobVelocity);
      const VECTOR3 change{(before.x - bobVelocity.x) / kNudgeScale, (before.y - bobVelocity.y) / kNudgeScale,
                           (before.z - bobVelocity.z) / kNudgeScale};
      if (change.Length() > kNudgeHeard) {
        VECTOR3 anchor{0, 0, 0};
        if (XPhysis_Empty* empty = table.world->getEmptyObject()) empty->getLinearVelocity(anchor);
        QueueNudgeSoundLevel(table.kernel, anchor.Add(change.Scale(kAnchorKick)));
        table.fireEvent("nudge");
      }
    } else if (const char* event = InputEvent(kind)) {
      table.fireEvent(event);
    }
  }
}

}  // namespace zqv
