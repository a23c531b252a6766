// A figure's construction and the hand-back of its body.
#include "figures/soldier.h"

#include "figures/soldier_manager.h"
#include "kernel/random.h"

namespace zqv {

namespace {

// (NextRandom mod 10000) x range / 10000: the mode's random floats.
float RandomFloat(float range) { return static_cast<float>(NextRandom() % 10000) * range / 10000.0f; }

}  // namespace

cSoldier::cSoldier() {
  serial = cSoldierManager::figureIdCounter++;
  const float wait = 3.0f + RandomFloat(4.0f);
  state.act_state.name = "start";
  state.act_state.timer = wait;
  state.act_state.duration = wait;
  state.entryStage = 1;
}

void cSoldier::ReleaseBody() {
  if (body != nullptr) {
    cXScopedLock guard(cSoldierManager::bodyLock);
    cSoldierManager::retiredBodies.push_back(body);
    body = nullptr;
  }
  route.clearPoints();
}

}  // namespace zqv
