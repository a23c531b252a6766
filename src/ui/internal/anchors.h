// A control's anchors: the control its position follows ("anchorName", a
// point of that control's rectangle) and the one its size reaches to
// ("anchorSizeName"), both resolved by the layout, and the controls
// anchored to this one, which follow it when its rectangle changes.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogAnchors {
 public:
  // Store a new name and point, leaving the old anchor's dependents; the
  // control is resolved again by the next layout. False when nothing changes.
  bool SetAnchor(cDialogBase* self, const std::string& anchorControl, float x, float y);
  bool SetAnchorSize(cDialogBase* self, const std::string& sizeControl, float x, float y);
  // Looks up a name not resolved yet and drops a cleared one, keeping the
  // anchors' dependents lists in step.
  void Resolve(cDialogBase* self);
  // Places the control at the anchor's point, in fractions of the parent.
  void ApplyAnchor(cDialogBase& self) const;
  // The pixel size that reaches from the control's corner to the size
  // anchor's point.
  void ApplyAnchorSize(cDialogBase& self) const;
  // Dependents whose rectangles are clean are marked dirty and queued for
  // the next cycle of the layout pass.
  void RequeueDependents() const;

  cDialogBase* Anchor() const { return anchor; }
  cDialogBase* AnchorSize() const { return anchorSize; }
  const std::vector<cDialogBase*>& AnchoredDependents() const { return anchoredDependents; }
  const std::vector<cDialogBase*>& SizeDependents() const { return sizeDependents; }

 private:
  using DependentsList = std::vector<cDialogBase*> cDialogAnchors::*;
  // Resolves one anchor name into its control and keeps the control's
  // dependents list in step.
  static void ResolveAnchor(cDialogBase* self, const std::string& name, cDialogBase*& resolved,
                            DependentsList dependents);
  // Stores a new anchor name and point, leaving the old anchor's dependents.
  static bool ReplaceAnchor(cDialogBase* self, const std::string& newName, float x, float y, std::string& name,
                            sDialogPoint& point, cDialogBase*& resolved, DependentsList dependents);

  std::vector<cDialogBase*> anchoredDependents;
  std::vector<cDialogBase*> sizeDependents;
  std::string anchorName;
  sDialogPoint anchorPosition;
  cDialogBase* anchor = nullptr;
  std::string anchorSizeName;
  sDialogPoint anchorSizePosition;
  cDialogBase* anchorSize = nullptr;
};

}  // namespace zqv
