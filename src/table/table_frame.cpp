// The table's frame on the main thread. In live play the physics step goes
// to its own worker behind the EPHY_STATUS hand-over and runs while this
// thread prepares and draws the frame from the transforms kept by
// waitPhysicsIdle; in replay playback the replay ticks run here instead.
// Paused frames still step lamps, the room, the action counters and the
// camera shake.
#include "table/table_frame.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/sync_loop.h"
#include "kernel/thread_pool.h"
#include "math/matrix.h"
#include "math/matrix_values.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "table/internal/frame_prepare.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/internal/room.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/physics_object.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

cXTimer* Timer(cXKernel* kernel, const char* name) {
  return kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetTimer(name) : nullptr;
}
void StartTimer(cXTimer* timer) {
  if (timer != nullptr) timer->Start();
}
void StopTimer(cXTimer* timer) {
  if (timer != nullptr) timer->Stop();
}

}  // namespace

void SetPhysicsStatus(sPhysicsStatus& status, const std::function<void(EPHY_STATUS&)>& change) {
  std::lock_guard<std::mutex> lock(status.mutex);
  change(status.value);
  status.changed.notify_all();
}

void WaitPhysicsStatus(sPhysicsStatus& status, const std::function<bool(const EPHY_STATUS&)>& ready) {
  std::unique_lock<std::mutex> lock(status.mutex);
  status.changed.wait(lock, [&] { return ready(status.value); });
}

bool PhysicsStepRunning(sPhysicsStatus& status) {
  std::lock_guard<std::mutex> lock(status.mutex);
  return status.value == EPHY_STATUS_RUNNING;
}

cThreadPool& GetPhysicsPool() {
  // The tag is a per-thread setting the pool hands its worker; it means
  // nothing on this platform.
  static cThreadPool pool(1, 1);
  return pool;
}

void cRivovidTable::update(float frameTime) {
  // The pending changes wait for the physics step themselves.
  applyMaterialChanges();

  const bool running = settings.runState == 0 && settings.physicsEnabled != 0;
  if (running) {
    cXTimer* physicsTimer = Timer(kernel, "physics");
    StartTimer(physicsTimer);
    if (m_replay->ReplayState() == TABLE_REPLAY_PLAY) {
      physicsHandover.holdTableMatrix();
      m_replay->PlayFrame(*this, frameTime);
    } else {
      physicsHandover.postPhysicsStep(frameTime);
    }
    StopTimer(physicsTimer);
    cXTimer* flipperTimer = Timer(kernel, "flipper");
    StartTimer(flipperTimer);
    StopTimer(flipperTimer);
    updateFrame(settings.timeScale * frameTime);
  } else {
    cTableFramePrepare::Paused(*this);
  }

  if (script != nullptr && script->getLamps() != nullptr) {
    // The physics step updates the lamps on its thread under the same lock.
    cXScopedLock guard(script->getLock());
    script->getLamps()->updateIntensities();
  }
  m_room->Animate(content.envModel, frameTime, settings.timeScale);
  if (running && soldierManager != nullptr) soldierManager->Update(settings.timeScale * frameTime);
  if (settings.cabinetMode != 0) {
    updateTopViewCamera(frameTime);
  } else if (settings.gameStarted != 0 && settings.runState != 1) {
    updateBallFollow(frameTime);
  }
  keys.countDownActionSlots();
  m_motion->StepShake(kernel, frameTime);
}

}  // namespace zqv
