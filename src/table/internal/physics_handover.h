// The hand-over of a table's physics step: the frame posts the step to the
// one-worker pool behind the status (set running before it posts, back to
// finished by the step itself), waits for it before it reads the bodies,
// and keeps the table's placement as it was when the step was posted for
// the step's rules to read.
#pragma once

#include "math/matrix.h"
#include "table/table_parts.h"

namespace zqv {

class cRivovidTable;

class cTablePhysicsHandover {
 public:
  explicit cTablePhysicsHandover(cRivovidTable& table) : table(table) {}
  cTablePhysicsHandover(const cTablePhysicsHandover&) = delete;
  cTablePhysicsHandover& operator=(const cTablePhysicsHandover&) = delete;

  // Blocks until the step posted last has ended, then keeps every object's
  // transform for this frame's drawing.
  void waitPhysicsIdle();
  // Waits for the step before, sets the status running, keeps the table's
  // placement and posts the step; at most one step is queued or running.
  void postPhysicsStep(float frameTime);
  // The placement kept without a step (replay playback runs its ticks here).
  void holdTableMatrix();

  // The status waiters wait on.
  sPhysicsStatus& Status() { return physicsStatus; }
  // tableMatrix as it was when the step was posted (the frame moves
  // tableMatrix while the step runs).
  const MATRIX4& StepTableMatrix() const { return stepTableMatrix; }

 private:
  // The worker's job: the world advanced by the frame time, the table's
  // deferred tasks run, the status back to finished.
  void runPhysicsStep(float frameTime);

  cRivovidTable& table;
  sPhysicsStatus physicsStatus;
  MATRIX4 stepTableMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

}  // namespace zqv
