#include "table/sound_tasks.h"

#include <algorithm>
#include <utility>

#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"

namespace zqv {

void QueueSoundTask(std::function<void()> task) { XThreadTask::AddToList(XThreadTask::SoundQueue(), task); }

void applyNudgeSoundLevel(cXKernel* kernel, const VECTOR3& velocity) {
  cManSound* sound = kernel != nullptr ? kernel->m_manSound : nullptr;
  if (sound == nullptr || sound->GetSFX("nudge").Get() == nullptr) return;
  const float volume =
      kernel->m_variableTable != nullptr ? kernel->m_variableTable->Get("options_volume_nudge")->GetFloat() : 0.0f;
  const float level = velocity.Length() / 44.0f * volume;
  if (cSFX* effect = sound->GetSFX("nudge").Get()) effect->SetVolume(std::clamp(level, 0.0f, 1.0f));
}

void QueueNudgeSoundLevel(cXKernel* kernel, std::shared_ptr<const cLockedValue<VECTOR3>> velocity) {
  QueueSoundTask([kernel, velocity = std::move(velocity)] { applyNudgeSoundLevel(kernel, velocity->get()); });
}

void QueueNudgeSoundLevel(cXKernel* kernel, const VECTOR3& velocity) {
  QueueSoundTask([kernel, velocity] { applyNudgeSoundLevel(kernel, velocity); });
}

}  // namespace zqv
