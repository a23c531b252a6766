// What the in-game step hands on beyond its own texts: the card timers'
// places and the flying mode's per-frame step.
#pragma once

#include <cstdint>

namespace zqv {

struct airplane1;

struct TrackRecord;

// Places in cMenuCardActions::cardTimers: the card slots' own, then the landing and
// mode 7's boost.
inline constexpr int32_t kCard0Timer = 0;
inline constexpr int32_t kCard1Timer = 1;
inline constexpr int32_t kCard3Timer = 3;
inline constexpr int32_t kCard5Timer = 5;
inline constexpr int32_t kLandingTimer = 6;
inline constexpr int32_t kBoostTimer = 7;

// The flying mode's step of the player's plane with the current track's
// record: one frame of the plane engine on the craft's airplane1 words
// (gameplay/airplane_step.cpp).
void airplaneStep(airplane1& plane, float dt, const TrackRecord& track);

}  // namespace zqv
