// The scene's own events, emitted on its EventSet.
#pragma once

#include "minigame/framework/util/signal.h"

namespace zqv {

// The new pause value, whenever it changes.
struct EventScenePaused : util::EventStub<EventScenePaused, void(bool)> {
  static constexpr const char* kName = "";
};
// A run has ended.
struct EventSceneFinished : util::EventStub<EventSceneFinished, void()> {
  static constexpr const char* kName = "";
};

}  // namespace zqv
