// What the table's frame shares across the process: the state of the
// physics step and its hand-over, the one-worker pool the step runs on, the
// replay loop and the room fan's phase. One table plays at a time; a second
// table continues where the first left them.
#pragma once

#include <cstdint>
#include <functional>

namespace zqv {

class cThreadPool;
struct cSyncLoop;
struct sLocalTime;

enum EPHY_STATUS : int32_t {
  EPHY_STATUS_FINISHED = 0,
  EPHY_STATUS_RUNNING = 1,
};

// Changes the status under its mutex and wakes every waiter.
void SetPhysicsStatus(const std::function<void(EPHY_STATUS&)>& change);
// Blocks, without a time-out, until the predicate holds on the status.
void WaitPhysicsStatus(const std::function<bool(const EPHY_STATUS&)>& ready);
// The physics worker: one thread, jobs in posting order.
cThreadPool& GetPhysicsPool();
// Replay playback: 360 ticks a second of playback time.
cSyncLoop& GetReplayLoop();
// The fan's turn in [0, 1); 1.5 turns a second of game time.
float& GetFanPhase();

inline constexpr int32_t kReplayTicksPerSecond = 360;
inline constexpr float kReplayTickLength = 1.0f / 360.0f;

}  // namespace zqv
