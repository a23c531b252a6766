// The table's work inside the physics loop, on the thread that steps the
// world: each substep's replay recording, springs, animated objects and
// "UpdatePerPhysics", and every twelfth substep the fixed-step rules (the
// plunger, the rolling sound, the script's step, the display, the prism
// lamps' sparkle, the players' sums, the figures, the lost-ball window and
// "f1_button"). It keeps nothing of its own.
#pragma once

namespace zqv {

class cRivovidTable;

class cTableStepRules {
 public:
  explicit cTableStepRules(cRivovidTable& table) : table(table) {}

  // The world's post-step function, once per substep.
  void updatePerPhysics(double dt);
  // The fixed-step rules, every twelfth substep.
  void updateRules(float dt);

 private:
  // Skeleton-driven objects move their colliders with them; their switches
  // animate on top.
  void advanceAnimatedObjects(double dt);
  // Two particles per lit prism-lamp bulb the eye can see.
  void sparklePrismLamps();

  cRivovidTable& table;
};

}  // namespace zqv
