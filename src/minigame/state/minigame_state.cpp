#include "minigame/state/minigame_state.h"

#include "kernel/kernel.h"
#include "minigame/state/ant_menu.h"

namespace zqv {

namespace {

// The carry-over's owner: the kernel keeps it past every game object.
struct MinigameCarryOverHome : iKernelApplicationPart {
  MinigameCarryOver values;
};

// The mode settings' owner. The kernel keeps it past every front end and
// game object, so a new front end starts on the last mode's.
struct MinigameModeHome : iKernelApplicationPart {
  MinigameModeSettings settings;
};

}  // namespace

// The current minigame (see the header): the one context pointer.
MinigameState* g_currentMinigame = nullptr;

MinigameCarryOver& minigameCarryOver() { return GetKernel()->GetApplicationPart<MinigameCarryOverHome>().values; }

MinigameModeSettings& modeSettings() { return GetKernel()->GetApplicationPart<MinigameModeHome>().settings; }

MinigameState* currentMinigame() { return g_currentMinigame; }

Kocsi3D* currentGame() { return g_currentMinigame != nullptr ? g_currentMinigame->game : nullptr; }

antMenu* currentFrontEnd() { return g_currentMinigame != nullptr ? g_currentMinigame->frontEnd : nullptr; }

Scene* currentScene() { return g_currentMinigame != nullptr ? g_currentMinigame->scene : nullptr; }

double currentPhysicsTimeStep() {
  return g_currentMinigame != nullptr ? g_currentMinigame->physicsTimeStep : MinigameState::kDefaultPhysicsTimeStep;
}

CurrentMinigame::CurrentMinigame(MinigameState* state) : before(g_currentMinigame) { g_currentMinigame = state; }

CurrentMinigame::~CurrentMinigame() { g_currentMinigame = before; }

void makeMinigameCurrent(MinigameState* state) { g_currentMinigame = state; }

}  // namespace zqv
