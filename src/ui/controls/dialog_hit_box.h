// An invisible control whose area is divided into rectangular hit areas. A
// touch on an area broadcasts the area's message to the screens, hands it
// to the target control, posts the control message and raises "onClick_N"
// and "onClick". It draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogHitBox : public cDialogProxy<cDialogHitBox, DIALOG_TYPE_HITBOX> {
 public:
  cDialogHitBox() = default;
  explicit cDialogHitBox(const char* controlName) : cDialogProxy(controlName) {}

  // Tests the areas against pointer 0; at most the first area fires.
  int32_t Update(float frameTime) override;

  // The rectangle is relative to the hit box's top-left corner; a null
  // message makes an area that only posts and raises its events.
  void AddArea(const sDialogRect& area, const char* message);
  // Fire when the touch goes down (true) or when it is released (false).
  void SetPress(bool onPress) { triggerMask = onPress ? kWentDown : kReleased; }
  int32_t GetAreaCount() const { return static_cast<int32_t>(areas.size()); }
  int32_t GetLastArea() const { return lastArea; }

  static constexpr int32_t kWentDown = 2;
  static constexpr int32_t kReleased = 4;

  std::vector<cOwnedText> messages;
  std::vector<sDialogRect> areas;
  std::vector<bool> armed;  // a touch went down inside and was not let go
  int32_t triggerMask = kWentDown;
  int32_t lastArea = 0;

 private:
  void Fire(int32_t area);
};

}  // namespace zqv
