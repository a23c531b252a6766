// Sound work of the table handed to the sound manager's step, which runs the
// process-wide sound task list on its own thread 60 times a second.
#pragma once

#include <functional>
#include <memory>

#include "math/vector.h"
#include "table/locked_value.h"

namespace zqv {

class cXKernel;

// Appends the task to the sound task list; it runs at the next sound step.
void QueueSoundTask(std::function<void()> task);

// Sets the volume of the effect "nudge" from a velocity: its length / 44
// times the variable "options_volume_nudge", clamped to 0..1. Plays nothing;
// without the effect, or without a sound manager, nothing changes.
void applyNudgeSoundLevel(cXKernel* kernel, const VECTOR3& velocity);

// The nudge's sound task in its two forms. Bound to the table: the velocity
// is read when the task runs (the table keeps the shared value up to date,
// and the task keeps it alive after the table is gone). Bound to a copy:
// the velocity given now (a replayed nudge).
void QueueNudgeSoundLevel(cXKernel* kernel, std::shared_ptr<const cLockedValue<VECTOR3>> velocity);
void QueueNudgeSoundLevel(cXKernel* kernel, const VECTOR3& velocity);

}  // namespace zqv
