// The slide-to-confirm control: a knob at the left end of a track that the
// player drags to the right end to fire. Let go early, the knob slides back.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogButton;
class cDialogImage;
class cDialogProgressBar;

class cDialogSliderButton : public cDialogProxy<cDialogSliderButton, DIALOG_TYPE_SLIDERBUTTON> {
 public:
  cDialogSliderButton();
  explicit cDialogSliderButton(const char* controlName);

  // While enabled in the tree: follows the drag, fires at the right end,
  // slides back when let go, places the knob.
  int32_t Update(float frameTime) override;
  // The knob's "down" starts the drag, "up"/"lostFocus" end it; every
  // event goes on to the parent.
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;

  // The knob's centre at the fraction (held within 0..1) of the way from
  // half a knob inside the left edge to half a knob inside the right edge.
  void PlaceKnob(cDialogBase* control, float fraction);

  cDialogImage* GetTrackImage() const;
  cDialogImage* GetTrackSecondaryImage() const;
  cDialogButton* GetKnob() const { return knob; }
  cDialogProgressBar* GetTrack() const { return track; }
  float GetPosition() const { return position; }
  bool IsDragging() const { return dragging; }

  cDialogProgressBar* track = nullptr;  // child "slider"
  cDialogButton* knob = nullptr;        // child "slider", layer 1
  bool dragging = false;
  float position = 0.0f;  // 0 at the left end, 1 at the right

 private:
  void Construct();
  // The pointer the knob's normal or pressed picture holds, 0 when none.
  int32_t KnobPointer() const;
};

}  // namespace zqv
