// A minigame state made the current minigame for a test's scope, as a game
// object makes its own: a front end's own state (a front end made without a
// game object keeps one) or a fresh one, with the test's scene. The one
// current before comes back at the end.
#pragma once

#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"

namespace zqv::testsupport {

class MinigameScope {
 public:
  explicit MinigameScope(Scene* scene = nullptr, antMenu* frontEnd = nullptr)
      : state(frontEnd != nullptr ? &frontEnd->state() : &own), current(state) {
    state->scene = scene;
  }
  ~MinigameScope() { state->scene = nullptr; }
  MinigameScope(const MinigameScope&) = delete;
  MinigameScope& operator=(const MinigameScope&) = delete;

  MinigameState own;
  MinigameState* state;

 private:
  CurrentMinigame current;
};

// A front end made a state's for a scope (a renderer reads the front end of
// the state it was made with).
class FrontEndOf {
 public:
  FrontEndOf(MinigameState& state, antMenu& frontEnd) : state(state), before(state.frontEnd) {
    state.frontEnd = &frontEnd;
  }
  ~FrontEndOf() { state.frontEnd = before; }
  FrontEndOf(const FrontEndOf&) = delete;
  FrontEndOf& operator=(const FrontEndOf&) = delete;

 private:
  MinigameState& state;
  antMenu* before;
};

}  // namespace zqv::testsupport
