// The damage rule of actors and of cars carrying a turret or a pilot.
#pragma once

namespace zqv {

struct extraSoldier;

// Ignored while the shield (or the byte before it) is up or no energy is
// left; otherwise the last hit (limited to the energy either way), the
// damage sum, a 2 s hit flash, and the energy within 0 .. its maximum.
void applyActorDamage(extraSoldier& soldier, float amount);

}  // namespace zqv
