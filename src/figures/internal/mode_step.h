// The figures' part of the frame step: each figure stepped and re-planned,
// spare bodies handed out, the two figures walking at each other kept
// apart, rockets, the mode's end, animations started, the towers' states;
// and the half-life bursts.
#pragma once

namespace zqv {

class cSoldierManager;

class cFiguresModeStep {
 public:
  explicit cFiguresModeStep(cSoldierManager& manager) : s_(manager) {}
  cFiguresModeStep(const cFiguresModeStep&) = delete;
  cFiguresModeStep& operator=(const cFiguresModeStep&) = delete;

  // Returns at once while stopped; holds the lock, the body lock inside it.
  void UpdateAll(float dt);
  // Due half-life points burst into one particle each.
  void UpdateHalfLifeBursts(float dt);
  // Of two figures walking at each other closer than 4, the one heading
  // less directly at the other yields and pauses.
  void SeparateFigures(float dt);

 private:
  cSoldierManager& s_;
};

}  // namespace zqv
