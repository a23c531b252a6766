#include "ui/internal/clip_area.h"

#include <algorithm>

#include "ui/dialog_base.h"

namespace zqv {

sDialogRect cDialogClipArea::GetClipRect(cDialogBase& owner) {
  const cDialogClipArea& own = owner.clipArea;
  sDialogRect r = own.clip;
  cDialogBase* parent = owner.GetParent();
  if (parent == nullptr) return r;
  if (own.clipMode == 1) {
    sDialogRect pb = parent->GetBaseDimension();
    r = sDialogRect{pb.left + pb.Width() * own.clip.left, pb.top + pb.Height() * own.clip.top,
                    pb.left + pb.Width() * own.clip.right, pb.top + pb.Height() * own.clip.bottom};
  }
  sDialogRect pc = parent->GetClipRect();
  r.left = std::max(r.left, pc.left);
  r.top = std::max(r.top, pc.top);
  r.right = std::min(r.right, pc.right);
  r.bottom = std::min(r.bottom, pc.bottom);
  if (r.left > r.right || r.top > r.bottom) {
    r.left = r.right;
    r.top = r.bottom;
  }
  return r;
}

}  // namespace zqv
