#include "ui/internal/anchors.h"

#include <algorithm>
#include <deque>

#include "ui/dialog_base.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_values.h"
#include "ui/internal/pixel_size.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

void RemoveFrom(std::vector<cDialogBase*>& list, const cDialogBase* control) {
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

}  // namespace

void cDialogAnchors::ResolveAnchor(cDialogBase* self, const std::string& name, cDialogBase*& resolved,
                                   DependentsList dependents) {
  if (!name.empty() && resolved == nullptr) {
    resolved = FindDialog(name.c_str());
    if (resolved != nullptr) (resolved->layoutAnchors.*dependents).push_back(self);
  } else if (name.empty() && resolved != nullptr) {
    RemoveFrom(resolved->layoutAnchors.*dependents, self);
    resolved = nullptr;
  }
}

bool cDialogAnchors::ReplaceAnchor(cDialogBase* self, const std::string& newName, float x, float y, std::string& name,
                                   sDialogPoint& point, cDialogBase*& resolved, DependentsList dependents) {
  if (newName == name && LayoutValuesNear(x, point.x) && LayoutValuesNear(y, point.y)) return false;
  if (resolved != nullptr) RemoveFrom(resolved->layoutAnchors.*dependents, self);
  name = newName;
  point = sDialogPoint{x, y};
  resolved = nullptr;
  return true;
}

bool cDialogAnchors::SetAnchor(cDialogBase* self, const std::string& anchorControl, float x, float y) {
  return ReplaceAnchor(self, anchorControl, x, y, anchorName, anchorPosition, anchor,
                       &cDialogAnchors::anchoredDependents);
}

bool cDialogAnchors::SetAnchorSize(cDialogBase* self, const std::string& sizeControl, float x, float y) {
  return ReplaceAnchor(self, sizeControl, x, y, anchorSizeName, anchorSizePosition, anchorSize,
                       &cDialogAnchors::sizeDependents);
}

void cDialogAnchors::Resolve(cDialogBase* self) {
  ResolveAnchor(self, anchorName, anchor, &cDialogAnchors::anchoredDependents);
  ResolveAnchor(self, anchorSizeName, anchorSize, &cDialogAnchors::sizeDependents);
}

void cDialogAnchors::ApplyAnchor(cDialogBase& self) const {
  cDialogBase* parent = self.GetParent();
  if (anchor == nullptr || parent == nullptr) return;
  float fx = anchorPosition.x;
  float fy = anchorPosition.y;
  if (!anchor->IsVisible()) {
    // A hidden anchor is passed by the side the control is aligned to.
    uint32_t align = self.GetAlign();
    if ((align & DIALOG_ALIGN_LEFT) != 0) {
      fx = 0.0f;
    } else if ((align & DIALOG_ALIGN_RIGHT) != 0) {
      fx = 1.0f;
    }
    if ((align & DIALOG_ALIGN_TOP) != 0) {
      fy = 0.0f;
    } else if ((align & DIALOG_ALIGN_BOTTOM) != 0) {
      fy = 1.0f;
    }
  }
  sDialogRect r = anchor->GetRect(true);
  float px = r.left + r.Width() * fx;
  float py = r.top + r.Height() * fy;
  const sDialogRect& pb = parent->baseRect;
  sDialogRect placed{SafeDivide(px - pb.left, pb.Width()), SafeDivide(py - pb.top, pb.Height()),
                     SafeDivide(1.0f - pb.left, pb.Width()), SafeDivide(1.0f - pb.top, pb.Height())};
  self.dimension = placed;
  self.baseRect = placed;
  self.MarkDirty();
}

void cDialogAnchors::ApplyAnchorSize(cDialogBase& self) const {
  cDialogBase* parent = self.GetParent();
  if (anchorSize == nullptr || parent == nullptr) return;
  sDialogRect r = anchorSize->GetRect(true);
  float qx = r.left + r.Width() * anchorSizePosition.x;
  float qy = r.top + r.Height() * anchorSizePosition.y;
  const sDialogRect& pb = parent->baseRect;
  float qxr = SafeDivide(qx - pb.left, pb.Width());
  float qyr = SafeDivide(qy - pb.top, pb.Height());
  float ex = 0.0f;
  float ey = 0.0f;
  if (anchor != nullptr) {
    // The anchor step has just stored fractions of the parent here.
    ex = qxr - self.baseRect.left;
    ey = qyr - self.baseRect.top;
  } else {
    ex = qxr - SafeDivide(self.baseRect.left - pb.left, pb.Width());
    ey = qyr - SafeDivide(self.baseRect.top - pb.top, pb.Height());
  }
  cDialogBase* sized = self.FindSizedAncestor();
  if (sized == nullptr) {
    float ratio = self.GetRatioScale(GetDialogFrameworkSettings().referenceSize);
    CurrentLayoutRatio() = sDialogPoint{ratio, ratio};
  }
  sDialogPoint grid = cDialogPixelSize::PixelGrid(sized);
  float scale = self.GetScale();
  self.SetPixelDimension(SafeDivide(grid.x * ex, scale), SafeDivide(grid.y * ey, scale), 1.0f, 1.0f);
}

void cDialogAnchors::RequeueDependents() const {
  for (const std::vector<cDialogBase*>* dependents : {&anchoredDependents, &sizeDependents}) {
    for (size_t i = 0; i < dependents->size(); ++i) {
      cDialogBase* dependent = (*dependents)[i];
      if ((dependent->flags & DIALOG_FLAG_RECT) != 0) continue;
      dependent->InvalidateTree();
      if (dependent->GetParent() != nullptr) dependent->GetParent()->InvalidateLayout();
      DeferredLayoutQueue().push_back(dependent);
    }
  }
}

}  // namespace zqv
