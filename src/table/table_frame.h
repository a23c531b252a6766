// The table's frame, in order (`cRivovidTable::update`, main thread):
//   1. pending setting changes (`applyMaterialChanges`, waits for the step);
//   2. physics hand-over: the step posted to its worker
//      (the hand-over's `postPhysicsStep`) or, in replay playback, the ticks run here
//      (the replay part's `PlayFrame`);
//   3. before drawing (`updateFrame`, scaled frame time):
//      `cTableFramePrepare`: "prePhysics": `MoveWithAnchor`,
//      `FeedNudgeImpact`, the tilt timers, `SendRumble`; "meshUpdate":
//      `FollowPhysics`, `PlacePlungerSprings`, the batches,
//      `FollowFireTrails`; "graphicsUpdate": the script event;
//      paused instead: `RefreshVrMenuPanel`, `SilenceRumble`;
//   4. lamps (`updateIntensities`), the room (the room part's `Animate`), figures;
//   5. camera (`updateTopViewCamera` or `updateBallFollow`);
//   6. action counters (`countDownActionSlots`), the shake (the motion part's `StepShake`).
// The script's events run inside the rule step (table_rules.h) on the
// stepping thread; the set-up passes, draw lists and HUD follow in the
// render pass (setup_passes.h, table_render.cpp) and the play screen.
//
// Shared across the process: the one-worker pool the steps run on (each
// table's step waits for its own hand-over, `physicsHandover`). The replay
// loop and the room's fan are each table's (its parts').
#pragma once

#include <cstdint>
#include <functional>

#include "table/table_parts.h"

namespace zqv {

class cThreadPool;

// The physics worker: one thread, jobs in posting order.
cThreadPool& GetPhysicsPool();

}  // namespace zqv
