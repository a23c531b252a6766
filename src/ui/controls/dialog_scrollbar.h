// Scrolls a panel of controls vertically by dragging and shows the
// position in an inner vertical slider. Child 0 is that slider, child 1 the
// scrolled content, whose children are the items; the content moves by its
// declared dimension and is clipped to the view.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogSlider;

class cDialogScrollbar : public cDialogProxy<cDialogScrollbar, DIALOG_TYPE_SCROLLBAR> {
 public:
  cDialogScrollbar();
  explicit cDialogScrollbar(const char* controlName);

  // Measures, drags, clamps and moves the content.
  int32_t Update(float frameTime) override;
  // A value change the player makes on the slider drops the gathered drag.
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;

  cDialogSlider* GetSlider() const { return slider; }
  cDialogBase* GetContent() { return GetChildCount() > 1 ? GetChild(1) : nullptr; }
  void SetBorder(const sDialogRect& insets) { border = insets; }
  // Scrolls by the amounts at the next update, clamped to the content as a
  // drag is, and marks the scroll bar scrolled.
  void AddScroll(float dx, float dy);

  int32_t heldPointer = 0;  // 1-based, 0 when none
  sDialogRect border;       // left, top, right, bottom insets of the view
  cDialogSlider* slider = nullptr;
  float dragX = 0.0f;  // gathered since the last update; never applied
  float dragY = 0.0f;
  bool updating = false;  // the scroll bar itself sets the slider's value
  uint8_t scrolled = 0;   // set by AddScroll
  sDialogRect contentBounds;
  sDialogRect view;
  // Where the held pointer was last seen. Kept per scroll bar, so that two
  // scroll bars dragged by two touches do not take each other's movement.
  sDialogPoint lastPointer;

 private:
  void Construct();
  void FollowPointer();
};

}  // namespace zqv
