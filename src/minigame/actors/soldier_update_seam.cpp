// The actor update of one enemy comes with the actors' command scripts;
// until then a record stands still.
#include "minigame/components/actor_records.h"

namespace zqv {

void SoldierRecord::update(float) {}

}  // namespace zqv
