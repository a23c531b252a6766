#include "ui/controls/dialog_scrollbar.h"

#include <algorithm>
#include <cmath>

#include "kernel/controll.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

namespace {

constexpr float kContentSlack = 0.01f;
constexpr float kLeastRange = 0.001f;

}  // namespace

cDialogScrollbar::cDialogScrollbar() { Construct(); }

cDialogScrollbar::cDialogScrollbar(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogScrollbar::Construct() {
  slider = new cDialogSlider("slider");
  slider->SetVertical(true);
  slider->SetEnable(true);
  slider->SetDimension(1.0f, 0.5f, 1.0f, 1.0f);
  slider->SetAlign(DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_VCENTER);
  slider->SetMax(3.0f);
  slider->SetValue(0.0f, false, false);
  AddChild(slider, false);
}

void cDialogScrollbar::AddScroll(float dx, float dy) {
  dragX += dx;
  dragY += dy;
  scrolled = 1;
}

void cDialogScrollbar::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)child;
  (void)value;
  if (event == "onValueChanged" && !updating) {
    dragX = 0.0f;
    dragY = 0.0f;
  }
}

void cDialogScrollbar::FollowPointer() {
  cXControll* input = DialogInput();
  if (input == nullptr) return;
  if (heldPointer != 0) {
    const int32_t state = DialogPointerState(heldPointer - 1);
    if ((state & DIALOG_POINTER_WENT_UP) != 0) {
      heldPointer = 0;
    } else if ((state & DIALOG_POINTER_HELD) != 0) {
      float x = lastPointer.x;
      float y = lastPointer.y;
      input->GetTouchPosition(heldPointer - 1, &x, &y);
      dragX += x - lastPointer.x;
      dragY += y - lastPointer.y;
      lastPointer = sDialogPoint{x, y};
    }
    return;
  }
  sDialogPoint at;
  const int32_t id = GetPointerDownAt(this, &at);
  if (id == 0 || (!IsMultiTouchInTree() && id != 1) || IsDialogPointerCaptured(id, true)) return;
  heldPointer = id;
  lastPointer = at;
}

int32_t cDialogScrollbar::Update(float frameTime) {
  (void)frameTime;
  cDialogBase* content = GetContent();

  contentBounds = sDialogRect{};
  if (content != nullptr && content->GetChildCount() > 0) {
    contentBounds = content->GetChild(0)->GetRect(false);
    for (cDialogBase* item : content->GetChildren()) {
      const sDialogRect r = item->GetRect(false);
      contentBounds.left = std::min(contentBounds.left, r.left);
      contentBounds.top = std::min(contentBounds.top, r.top);
      contentBounds.right = std::max(contentBounds.right, r.right);
      contentBounds.bottom = std::max(contentBounds.bottom, r.bottom);
    }
  }
  contentBounds.bottom += kContentSlack;

  view = sDialogRect{};
  cDialogBase* sized = content != nullptr ? content->FindSizedAncestor() : nullptr;
  if (sized != nullptr) view = sized->GetBaseRect();
  view.left += border.left;
  view.top += border.top;
  view.right -= border.right;
  view.bottom -= border.bottom;

  // A press that a control inside the content takes over stops the drag.
  if (heldPointer != 0 && IsDialogPointerCaptured(heldPointer, true)) heldPointer = 0;
  if (IsEnabledInTree(false) && IsVisibleInTree()) FollowPointer();

  // The content's top may not come below the view's top, nor its bottom
  // above the view's bottom. Content shorter than the view cannot meet
  // both: it stays at the top rather than jumping to the bottom.
  if (dragY > 0.0f && view.top < contentBounds.top + dragY) dragY = view.top - contentBounds.top;
  if (dragY < 0.0f && view.bottom > contentBounds.bottom + dragY) {
    dragY = std::min(view.bottom - contentBounds.bottom, view.top - contentBounds.top);
  }

  const float minimum = view.bottom;
  const float maximum = view.top + contentBounds.bottom - contentBounds.top;
  slider->SetMin(minimum);
  slider->SetMax(maximum);
  // Only content taller than the view has anywhere to scroll; shorter
  // content would give an inverted range.
  slider->SetVisible(maximum - minimum > kLeastRange, false);
  updating = true;
  float position = maximum - (contentBounds.bottom - minimum);
  position = std::max(position, std::min(minimum, maximum));
  position = std::min(position, std::max(minimum, maximum));
  slider->SetValue(position, false, false);
  updating = false;

  if (content != nullptr) {
    // Below a sized ancestor the declared dimension is in its terms: the
    // screen-unit drag is turned into them, so the content follows the
    // pointer one to one.
    const float height = sized != nullptr ? sized->GetBaseRect().Height() : 0.0f;
    const float move = height > 0.0f ? dragY / height : dragY;
    const sDialogRect& d = content->GetDimensionRect();
    content->SetDimension(d.left, d.top + move, d.right, d.bottom + move);
    content->SetClip(view);
  }
  dragX = 0.0f;
  dragY = 0.0f;
  return 0;
}

}  // namespace zqv
