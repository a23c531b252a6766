// The small parts of a table's state that its frame, camera step, set-up
// passes and debug views keep from one frame to the next. Each table owns
// its own (`cRivovidTable::frameTimers`, `setupPasses`, `cameraStep`,
// `debugViews`), so two tables in one process never share them.
#pragma once

#include <array>
#include <cstdint>

#include "kernel/sync_loop.h"
#include "math/vector.h"

namespace zqv {

inline constexpr int32_t kReplayTicksPerSecond = 360;
inline constexpr float kReplayTickLength = 1.0f / 360.0f;

// The frame's own clocks: replay playback at 360 ticks a second of playback
// time, and the room fan's turn in [0, 1) (1.5 turns a second of game time).
struct sFrameTimers {
  cSyncLoop replayLoop{kReplayTicksPerSecond, kReplayTickLength, nullptr};
  float fanPhase = 0.0f;
};

// What the set-up passes keep across frames.
struct sSetupPassState {
  int32_t wall = 0;                     // the side wall mirrored last: 0 left, 1 right, 2 back
  std::array<VECTOR3, 3> wallCentre{};  // kept when a wall's box is not valid
  std::array<VECTOR3, 3> wallSize{};
  int32_t lightmapCounter = 0;  // frames since the last dynamic light pass
  int32_t rendererBit = 0;      // which secondary renderer this pass skips
  int32_t glassStencilRef = 0;  // 1 to 254 in turn, one per masked glass image
};

// What the camera step keeps across frames.
struct sCameraStepState {
  int32_t followedBall = -1;      // the ball slot followed last
  int32_t lastCameraNumber = -1;  // the camera number of the previous step
};

// The debug views' picks: the selection of modes 1, 2 and 3 (-1: none).
struct sDebugViewState {
  std::array<int32_t, 3> selections{-1, -1, -1};
};

}  // namespace zqv
