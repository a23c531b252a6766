#include "ui/controls/dialog_hit_box.h"

#include <cstdio>

#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

void cDialogHitBox::AddArea(const sDialogRect& area, const char* message) {
  areas.push_back(area);
  messages.emplace_back(message);
  armed.push_back(false);
}

int32_t cDialogHitBox::Update(float frameTime) {
  (void)frameTime;
  cXControll* input = DialogInput();
  if (input == nullptr) return 0;
  const int32_t state = DialogPointerState(0);
  const float left = baseRect.left;
  const float top = baseRect.top;
  for (size_t i = 0; i < areas.size(); ++i) {
    // Arming needs the touch to go down inside, so one that slides in from
    // outside never fires a release area.
    if (state == 0) armed[i] = false;
    const sDialogRect& a = areas[i];
    const int32_t touch = input->FindTouchInRect(left + a.left, top + a.top, left + a.right, top + a.bottom);
    if (touch == 0) continue;
    if ((state & kWentDown) != 0 && !IsDialogPointerCovered(this, touch)) armed[i] = true;
    if ((state & triggerMask) != 0 && touch == 1 && armed[i]) {
      Fire(static_cast<int32_t>(i));
      break;
    }
  }
  return 0;
}

void cDialogHitBox::Fire(int32_t area) {
  const char* message = messages[area].Get();
  if (message != nullptr) {
    cXKernel* kernel = DialogKernel();
    if (kernel != nullptr && kernel->m_eventControl != nullptr) kernel->m_eventControl->Broadcast(message);
    const char* targetName = GetTarget();
    cDialogBase* receiver = targetName != nullptr ? FindDialog(targetName) : nullptr;
    if (receiver != nullptr) receiver->OnChildEvent(this, message, 0);
  }
  lastArea = area;
  if (messageHook) messageHook(this, 1);
  if (GetSound() != nullptr) PlayClickSound();
  char event[32];
  std::snprintf(event, sizeof(event), "onClick_%d", area);
  QueueEvent(event);
  QueueEvent("onClick");
}

}  // namespace zqv
