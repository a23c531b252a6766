// The front end's reach into the shared state: its owner's (or its own)
// minigame state, the run values, routes and random streams kept there.
#include <array>
#include <vector>

#include "kernel/engine_assert.h"
#include "math/spline_path.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"

namespace zqv {

MinigameState& antMenu::state() { return owner != nullptr ? owner->state : *ownState; }

FrontEndRunValues& antMenu::runValues() { return state().runValues; }

std::vector<cSplinePath>& antMenu::routes() { return state().routes; }

int32_t antMenu::streamRandom(int32_t stream) {
  std::array<uint32_t, 16>& streams = state().randomStreams;
  if (stream < 0 || stream >= static_cast<int32_t>(streams.size())) {
    EngineAssertMsg(false, "random stream outside 0..15");
    stream = 0;
  }
  uint32_t& value = streams[static_cast<size_t>(stream)];
  value = hashStep(value);
  return static_cast<int32_t>(value);
}

}  // namespace zqv
