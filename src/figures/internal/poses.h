// The figures' poses in the frame step: one-shot animations that ended,
// unused figures removed, smoothed route poses with their model matrices
// and animation speeds, the ice model's animation and the fire points.
#pragma once

namespace zqv {

class cObjectEntry;
class cSoldier;
class cSoldierManager;

class cFiguresPoses {
 public:
  explicit cFiguresPoses(cSoldierManager& manager) : s_(manager) {}
  cFiguresPoses(const cFiguresPoses&) = delete;
  cFiguresPoses& operator=(const cFiguresPoses&) = delete;

  // The figures' one-shot body and ice animations that have ended.
  void EndOneShotAnimations();
  // Unused figures released and swapped out, one line each.
  void RemoveDeadFigures();
  // Smoothed route poses, model matrices and body animation speeds.
  void UpdatePoses(float dt);
  // The ice model's animation of frozen figures.
  void UpdateIceAnimations(float dt);
  // Tower marks cleared; fire points of the fire-breathing figures.
  void UpdateFirePoints();
  // The figure's model and the ice model; null when not loaded.
  cObjectEntry* FigureModel(const cSoldier& figure) const;
  cObjectEntry* IceModel() const;

 private:
  cSoldierManager& s_;
};

}  // namespace zqv
