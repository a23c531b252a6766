// The table's replay: its state (recording, playing or neither), the
// substep phase within the 1/30 s replay frame, the input event log the
// actions fill and the step drains, recording into the table's ring
// (snapshot, score and random state at phase 0, inputs and contacts with
// their phase), and playback on the main thread: the replay loop's
// 1/360 s ticks and the blend between the two snapshots of a frame.
//
// The ring itself stays the table's (`replayRing`): the play screen files
// and sends it. Only the input log is shared between threads; it has its
// own lock, a leaf lock.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/locks.h"
#include "kernel/sync_loop.h"
#include "tablephy/physics_rewind.h"

namespace zqv {

class cRivovidTable;
class BPhysis_Object;

class cTableReplay {
 public:
  cTableReplay();

  // --- state ---
  // Actions 63 to 66 (play the stored replay, stop, record, live play):
  // the two frames cleared, the phase to 0 (but for a stop), the ring
  // reset into its mode.
  void Switch(int32_t action, cPhysicsRecord* ring);
  // A TABLE_REPLAY_STATE value set alone (a new game, a new world).
  void SetReplayState(int32_t state) { replayState = state; }
  int32_t ReplayState() const { return replayState; }
  int32_t StepPhase() const { return stepPhase; }
  void SetStepPhase(int32_t phase) { stepPhase = phase; }
  float ReplaySpeed() const { return replaySpeed; }
  void SetReplaySpeed(float speed) { replaySpeed = speed; }
  BPhysis_ReWind* ReplayCurrent() const { return replayCurrent; }
  BPhysis_ReWind* ReplayNext() const { return replayNext; }
  void ClearFrames();
  cSyncLoop& ReplayLoop() { return replayLoop; }

  // --- the input event log (any thread) ---
  void AppendInput(uint8_t event);
  void ClearInputs();
  std::vector<uint8_t> Inputs() const;

  // --- recording, on the stepping thread ---
  // Phase 0: while recording, the world, the score and the script's next
  // random state into the ring's entry; while playing, the score the
  // snapshot restored made the live one.
  void CaptureFrame(cRivovidTable& table);
  // Drains the input log; while recording each event goes into the entry
  // with its phase (a nudge with the bob's x and z).
  void RecordInputs(cRivovidTable& table);
  // The contact function's body: while recording, the pair with its phase.
  void RecordContact(cPhysicsRecord* ring, BPhysis_Object* a, BPhysis_Object* b) const;
  // After the substep: the ring's advance after phase 11 while recording,
  // then the phase moved on.
  void EndSubstep(cPhysicsRecord* ring);
  // One frame done: the next one's entry, the tables grown ahead of it.
  static void AdvanceRing(cPhysicsRecord& ring);

  // --- playback, on the main thread ---
  // The frame's ticks at the replay speed, then the blend.
  void PlayFrame(cRivovidTable& table, float frameTime);
  // One 1/360 s tick: a recorded snapshot every twelfth tick, the recorded
  // inputs and contacts of the tick in between.
  void Tick(cRivovidTable& table, cSyncLoop& loop);

 private:
  void Blend(cRivovidTable& table) const;
  void ReplayInputs(cRivovidTable& table, BPhysis_ReWind& entry, int32_t phase) const;

  int32_t replayState;
  int32_t stepPhase = 0;                    // substep within the 1/30 s replay frame, 0 to 11
  float replaySpeed = 1.0f;                 // playback factor (action 69)
  BPhysis_ReWind* replayCurrent = nullptr;  // the playback's two frames (not owned)
  BPhysis_ReWind* replayNext = nullptr;
  // Playback at 360 ticks a second of playback time; kept across tables.
  cSyncLoop replayLoop;
  // Input event codes in the order they happened; drained by the step.
  std::vector<uint8_t> inputEventLog;
  mutable cXCriticalSection inputEventLock;  // actions append on the main thread, the step drains
};

}  // namespace zqv
