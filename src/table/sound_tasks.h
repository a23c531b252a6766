// Sound work of the table handed to the sound manager's step, which runs the
// process-wide sound task list on its own thread 60 times a second.
#pragma once

#include <functional>

#include "math/vector.h"

namespace zqv {

class cXKernel;

// Appends the task to the sound task list; it runs at the next sound step.
void QueueSoundTask(std::function<void()> task);

// Sets the volume of the effect "nudge" from a velocity: its length / 44
// times the variable "options_volume_nudge", clamped to 0..1. Plays nothing;
// without the effect, or without a sound manager, nothing changes.
void applyNudgeSoundLevel(cXKernel* kernel, const VECTOR3& velocity);

}  // namespace zqv
