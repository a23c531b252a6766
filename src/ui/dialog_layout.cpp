#include "ui/dialog_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "draw2d/atlas_map.h"
#include "gfx/render_device.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/atlas_item.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_picture.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_values.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

// Changes smaller than one float step at 1.0 do not count.
constexpr float kDimensionEpsilon = 1.1920929e-7f;

// A pass gives up on its deferred controls after a cycle that laid out none
// of them, or after this many cycles or queued entries: anchors that wait on
// each other would otherwise keep the frame from ending.
constexpr int32_t kMaxDeferredCycles = 1000;
constexpr size_t kMaxDeferredEntries = 100000;

// Places [low, high] around the reference value by the alignment bits of
// one axis; with none of them the values stay.
void AlignAxis(uint32_t align, uint32_t first, uint32_t second, uint32_t centre, float reference, float extent,
               float& low, float& high) {
  if ((align & first) != 0) {
    low = reference;
    high = reference + extent;
  } else if ((align & second) != 0) {
    low = reference - extent;
    high = reference;
  } else if ((align & centre) != 0) {
    low = reference - extent * 0.5f;
    high = reference + extent * 0.5f;
  }
}

}  // namespace

bool LayoutValuesNear(float a, float b) { return std::fabs(a - b) < kDimensionEpsilon; }

std::deque<cDialogBase*>& DeferredLayoutQueue() { return GetDialogContext().deferredLayout; }

sDialogPoint& CurrentLayoutRatio() { return GetDialogContext().layoutRatio; }

sDialogPoint DialogViewSize() {
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_d3d == nullptr) return sDialogPoint{0.0f, 0.0f};
  return sDialogPoint{static_cast<float>(kernel->m_d3d->GetViewWidth()),
                      static_cast<float>(kernel->m_d3d->GetViewHeight())};
}

bool FindPicturePixelSize(const char* picture, float factor, sDialogPoint* size) {
  if (picture == nullptr) return false;
  sDialogPicture found = FindDialogPicture(picture);
  if (found.item != nullptr) {
    // Items are authored for their atlas's reference screen.
    const sDialogPoint& reference = GetDialogFrameworkSettings().referenceSize;
    float atlasWidth = found.item->atlas != nullptr ? found.item->atlas->GetWidth() : reference.x;
    float atlasHeight = found.item->atlas != nullptr ? found.item->atlas->GetHeight() : reference.y;
    sDialogPoint pixels = PicturePixelSize(found);
    *size = sDialogPoint{SafeDivide(pixels.x, SafeDivide(atlasWidth, reference.x)) * factor,
                         SafeDivide(pixels.y, SafeDivide(atlasHeight, reference.y)) * factor};
    return true;
  }
  if (found.texture == nullptr) return false;
  sDialogPoint pixels = PicturePixelSize(found);
  *size = sDialogPoint{pixels.x * factor, pixels.y * factor};
  return true;
}

// --- marking dirty -----------------------------------------------------------

void cDialogBase::InvalidateLayout() {
  for (cDialogBase* control = this; control != nullptr; control = control->parent) {
    control->flags |= DIALOG_FLAG_LAYOUT;
  }
}

void cDialogBase::InvalidateTree() {
  flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  for (size_t i = 0; i < children.size(); ++i) children[i]->InvalidateTree();
}

void cDialogBase::MarkDirty() {
  flags |= DIALOG_FLAG_LAYOUT;
  if (parent != nullptr) parent->InvalidateLayout();
  flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  for (size_t i = 0; i < children.size(); ++i) children[i]->InvalidateTree();
}

// --- setters -------------------------------------------------------------------

bool cDialogBase::DimensionDiffers(float x0, float y0, float x1, float y1) const {
  return !(LayoutValuesNear(x0, dimension.left) && LayoutValuesNear(y0, dimension.top) &&
           LayoutValuesNear(x1, dimension.right) && LayoutValuesNear(y1, dimension.bottom));
}

void cDialogBase::SetDimension(float x0, float y0, float x1, float y1) {
  if (!DimensionDiffers(x0, y0, x1, y1)) return;
  dimension = sDialogRect{x0, y0, x1, y1};
  // A root has nothing to be laid out against: its rectangle applies at once.
  if (parent == nullptr) baseRect = dimension;
  MarkDirty();
}

void cDialogBase::SetDimensionKeepBase(float x0, float y0, float x1, float y1) {
  if (!DimensionDiffers(x0, y0, x1, y1)) return;
  dimension = sDialogRect{x0, y0, x1, y1};
  MarkDirty();
}

void cDialogBase::SetOverrideDimension(float left, float top, float right, float bottom) {
  if (parent == nullptr) return;
  const sDialogRect& pd = parent->dimension;
  const sDialogRect& pb = parent->baseRect;
  float width = pd.Width();
  float height = pd.Height();
  SetDimensionKeepBase(width * SafeDivide(left - pb.left, pb.Width()), height * SafeDivide(top - pb.top, pb.Height()),
                       width * SafeDivide(right - pb.left, pb.Width()),
                       height * SafeDivide(bottom - pb.top, pb.Height()));
}

void cDialogBase::SetPosition(float x, float y) {
  if ((align & DIALOG_ALIGN_RIGHT) != 0) x = -x;
  SetDimension(x, y, 1.0f, 1.0f);
}

void cDialogBase::SetAnchor(const std::string& anchorControl, float x, float y) {
  if (layoutAnchors.SetAnchor(this, anchorControl, x, y)) MarkDirty();
}

void cDialogBase::SetAnchorSize(const std::string& sizeControl, float x, float y) {
  if (layoutAnchors.SetAnchorSize(this, sizeControl, x, y)) MarkDirty();
}

void cDialogBase::SetTextureDimension(const char* picture, float factor) {
  pixels.SetTextureDimension(*this, picture, factor);
}

void cDialogBase::SetPixelSize(float width, float height) { pixels.SetPixelSize(*this, width, height); }

void cDialogBase::SetPixelDimension(float width, float height, float unitX, float unitY) {
  pixels.SetPixelDimension(*this, width, height, unitX, unitY);
}

// --- queries -------------------------------------------------------------------

sPixelDimension cDialogBase::GetPixelDimension() const { return pixels.GetPixelDimension(*this); }

cDialogBase* cDialogBase::FindSizedAncestor() const {
  for (cDialogBase* control = parent; control != nullptr; control = control->parent) {
    if (control->HasPixelSize()) return control;
  }
  return nullptr;
}

float cDialogBase::GetRatioScale(const sDialogPoint& reference) const {
  sDialogPoint view = DialogViewSize();
  if ((align & DIALOG_ALIGN_FWIDTH) != 0) return SafeDivide(view.x, reference.x);
  if ((align & DIALOG_ALIGN_FHEIGHT) != 0) return SafeDivide(view.y, reference.y);
  float a = 0.0f;
  float b = 0.0f;
  if (view.x > view.y) {
    a = SafeDivide(view.x, reference.x);
    b = SafeDivide(view.y, reference.y);
  } else {
    // Portrait: the reference is turned with the screen.
    a = SafeDivide(view.x, reference.y);
    b = SafeDivide(view.y, reference.x);
  }
  return b < a ? b : a;
}

sDialogRect cDialogBase::GetRect(bool withClip) {
  sDialogRect r = GetBaseDimension();
  if (withClip) {
    sDialogRect c = GetClipRect();
    r.left = std::max(r.left, c.left);
    r.top = std::max(r.top, c.top);
    r.right = std::min(r.right, c.right);
    r.bottom = std::min(r.bottom, c.bottom);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    cDialogBase* child = children[i];
    if (!child->IsVisible() || child == selectKey.Highlight()) continue;
    sDialogRect cr = child->GetRect(withClip);
    if (cr.IsZero()) continue;
    r.left = std::min(r.left, cr.left);
    r.top = std::min(r.top, cr.top);
    r.right = std::max(r.right, cr.right);
    r.bottom = std::max(r.bottom, cr.bottom);
  }
  return r;
}

// --- computing rectangles ----------------------------------------------------------

void cDialogBase::ComputeBaseRect() {
  if (parent == nullptr) return;
  layoutAnchors.Resolve(this);

  float ratio = GetRatioScale(GetDialogFrameworkSettings().referenceSize);
  CurrentLayoutRatio() = sDialogPoint{ratio, ratio};

  cDialogBase* sized = FindSizedAncestor();
  sPixelDimension d = GetPixelDimension();
  if (d.width > 0.0f && d.height > 0.0f) {
    float sx = d.unitX * GetScale();
    float sy = d.unitY * GetScale();
    float fx = 0.0f;
    float fy = 0.0f;
    if (sized != nullptr) {
      sPixelDimension a = sized->GetPixelDimension();
      fx = SafeDivide(d.width, a.width);
      fy = SafeDivide(d.height, a.height);
    } else {
      sDialogPoint view = DialogViewSize();
      fx = SafeDivide(d.width, view.x) * ratio;
      fy = SafeDivide(d.height, view.y) * ratio;
    }
    AlignAxis(align, DIALOG_ALIGN_TOP, DIALOG_ALIGN_BOTTOM, DIALOG_ALIGN_VCENTER, dimension.top, sy * fy, baseRect.top,
              baseRect.bottom);
    AlignAxis(align, DIALOG_ALIGN_LEFT, DIALOG_ALIGN_RIGHT, DIALOG_ALIGN_HCENTER, dimension.left, sx * fx,
              baseRect.left, baseRect.right);
  } else {
    baseRect = dimension;
  }

  const sDialogRect& pb = parent->baseRect;
  if (sized != nullptr) {
    const sDialogRect& ab = sized->baseRect;
    baseRect.left = baseRect.left * ab.Width() + pb.left;
    baseRect.right = baseRect.right * ab.Width() + pb.left;
    baseRect.top = baseRect.top * ab.Height() + pb.top;
    baseRect.bottom = baseRect.bottom * ab.Height() + pb.top;
  } else {
    baseRect.left += pb.left;
    baseRect.right += pb.left;
    baseRect.top += pb.top;
    baseRect.bottom += pb.top;
  }
}

// --- the pass ------------------------------------------------------------------------

void cDialogBase::UpdateDimension(bool clearFlags) {
  if ((flags & DIALOG_FLAG_LAYOUT) == 0) return;
  bool rectDirty = (flags & DIALOG_FLAG_RECT) != 0;
  if (rectDirty) {
    RunEvent("onUpdate");
    ComputeBaseRect();
    cDialogBase* anchor = layoutAnchors.Anchor();
    cDialogBase* anchorSize = layoutAnchors.AnchorSize();
    if (anchor != nullptr || anchorSize != nullptr) {
      bool anchorWaits = anchor != nullptr && (anchor->flags & DIALOG_FLAG_RECT) != 0;
      bool sizeWaits = anchorSize != nullptr && (anchorSize->flags & DIALOG_FLAG_RECT) != 0;
      if (anchorWaits || sizeWaits) {
        std::deque<cDialogBase*>& queue = DeferredLayoutQueue();
        if (anchorWaits) queue.push_back(anchor);
        if (sizeWaits) queue.push_back(anchorSize);
        queue.push_back(this);
        return;
      }
      layoutAnchors.ApplyAnchor(*this);
      layoutAnchors.ApplyAnchorSize(*this);
      ComputeBaseRect();
    }
  }

  UpdateLayout();
  size_t count = children.size();
  for (size_t i = 0; i < count && i < children.size(); ++i) children[i]->UpdateDimension(clearFlags);
  UpdateLayout();

  // Controls placed against this one follow it in the next cycle.
  if (rectDirty) layoutAnchors.RequeueDependents();

  if (clearFlags) flags = 0;
}

void RunDialogLayoutPass(cDialogBase* root) {
  if (root == nullptr) return;
  root->UpdateDimension(true);
  std::deque<cDialogBase*>& deferred = DeferredLayoutQueue();
  int32_t cycles = 0;
  while (!deferred.empty()) {
    std::deque<cDialogBase*> cycle;
    cycle.swap(deferred);
    bool progress = false;
    for (cDialogBase* control : cycle) {
      bool waiting = (control->flags & DIALOG_FLAG_RECT) != 0;
      control->UpdateDimension(true);
      if (waiting && (control->flags & DIALOG_FLAG_RECT) == 0) progress = true;
    }
    if (deferred.empty()) break;
    if (!progress || ++cycles >= kMaxDeferredCycles || deferred.size() > kMaxDeferredEntries) {
      cDialogBase* first = deferred.front();
      XLog(LOG_ERROR, "cDialogBase", "Anchors wait on each other, layout left [%s]",
           first->GetName() != nullptr ? first->GetName() : "");
      // Left clean, so the next frame does not wait on them again.
      for (cDialogBase* control : deferred) control->flags = 0;
      deferred.clear();
    }
  }
}

}  // namespace zqv
