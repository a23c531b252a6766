// The figures' physics bodies waiting to be made, spare and retired, under
// their own lock (taken after the manager's `lock`, never before it); the
// retired ones deleted on the physics thread or at the table's safe point.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/locks.h"

namespace zqv {

class cSoldierManager;
class XPhysis_Ball;

class cFiguresBodyPools {
 public:
  explicit cFiguresBodyPools(cSoldierManager& manager) : s_(manager) {}
  cFiguresBodyPools(const cFiguresBodyPools&) = delete;
  cFiguresBodyPools& operator=(const cFiguresBodyPools&) = delete;

  // Deletes the retired bodies (physics thread, or with it idle).
  void DeleteRetiredBodies();
  // Hands the retired bodies to the table's safe point, behind the changes
  // queued there for them before, and deletes them there.
  void RetireBodiesAtSafePoint();

  int32_t pendingBodies = 0;
  std::vector<XPhysis_Ball*> spareBodies;
  std::vector<XPhysis_Ball*> retiredBodies;
  cXCriticalSection bodyLock;  // the three body lists and the path finder's deletion

 private:
  cSoldierManager& s_;
};

}  // namespace zqv
