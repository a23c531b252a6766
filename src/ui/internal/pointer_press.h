// A control's pointer press: whether it takes the pointer, the pointer that
// holds it (1-based, 0 none), whether the pointer is over it while held, and
// the scale its hit rectangle grows by about its centre.
#pragma once

#include <cstdint>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogPointerPress {
 public:
  bool IsClickable() const { return clickable; }
  void SetClickable(bool value) { clickable = value; }
  int32_t CapturedPointer() const { return capturedPointer; }
  void SetCapturedPointer(int32_t id) { capturedPointer = id; }
  bool HasFocus() const { return pointerFocus; }
  void SetFocus(bool value) { pointerFocus = value; }
  void SetHitboxScale(float value) { hitboxScale = value; }
  float HitboxScale() const { return hitboxScale; }
  // The hit box scales multiplied up the owner's tree.
  static float GetWorldHitboxScale(const cDialogBase& owner);
  // The owner's clipped extent grown by the world hit box scale.
  static sDialogRect GetHitRect(cDialogBase& owner);
  // Press, hold and release of a clickable owner with its events; 0 when
  // the owner declines the pointer.
  int32_t HandlePointer(cDialogBase& owner);
  // The owner's hit rectangle drawn over it, red while free, green while held.
  void DrawPointerDebugQuad(cDialogBase& owner) const;

 private:
  bool clickable = false;
  int32_t capturedPointer = 0;  // 1-based
  bool pointerFocus = false;
  float hitboxScale = 1.0f;
};

}  // namespace zqv
