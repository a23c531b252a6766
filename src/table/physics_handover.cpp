// The table's physics hand-over (internal/physics_handover.h).
#include "table/internal/physics_handover.h"

#include <string>

#include "kernel/thread_pool.h"
#include "kernel/thread_task.h"
#include "table/table.h"
#include "table/table_frame.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

bool StepFinished(const EPHY_STATUS& status) { return status == EPHY_STATUS_FINISHED; }

}  // namespace

void cRivovidTable::waitPhysicsIdle() { physicsHandover.waitPhysicsIdle(); }

void cTablePhysicsHandover::waitPhysicsIdle() {
  WaitPhysicsStatus(physicsStatus, StepFinished);
  if (table.world != nullptr) table.world->storeTransforms();
}

// At most one step is queued or running: the status is set before posting
// and cleared by the step itself.
void cTablePhysicsHandover::postPhysicsStep(float frameTime) {
  WaitPhysicsStatus(physicsStatus, StepFinished);
  SetPhysicsStatus(physicsStatus, [](EPHY_STATUS& status) { status = EPHY_STATUS_RUNNING; });
  stepTableMatrix = table.tableMatrix;
  GetPhysicsPool().Post([this, frameTime] { runPhysicsStep(frameTime); }, std::string(), std::string());
}

void cTablePhysicsHandover::holdTableMatrix() { stepTableMatrix = table.tableMatrix; }

void cTablePhysicsHandover::runPhysicsStep(float frameTime) {
  if (table.world != nullptr) table.world->update(frameTime, table.settings.timeScale);
  // Changes other threads queued for the world, now that no step runs.
  XThreadTask::RunQueue(table.deferredTasks);
  SetPhysicsStatus(physicsStatus, [](EPHY_STATUS& status) { status = EPHY_STATUS_FINISHED; });
}

}  // namespace zqv
