#include "minigame/systems/contact_listener.h"

namespace zqv {

bool MyContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
}

}  // namespace zqv
