#include "ui/internal/pointer_press.h"

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "ui/dialog_base.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr int32_t kWentUp = 4;

}  // namespace

float cDialogPointerPress::GetWorldHitboxScale(const cDialogBase& owner) {
  const float own = owner.pointerPress.hitboxScale;
  return owner.GetParent() != nullptr ? own * GetWorldHitboxScale(*owner.GetParent()) : own;
}

sDialogRect cDialogPointerPress::GetHitRect(cDialogBase& owner) {
  sDialogRect r = owner.GetRect(true);
  float a = GetWorldHitboxScale(owner);
  if (a == 1.0f) return r;
  sDialogRect grown;
  grown.left = r.right + (r.left - r.right) * a;
  grown.right = r.left + (r.right - r.left) * a;
  grown.top = r.bottom + (r.top - r.bottom) * a;
  grown.bottom = r.top + (r.bottom - r.top) * a;
  return grown;
}

void cDialogPointerPress::DrawPointerDebugQuad(cDialogBase& owner) const {
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_manSprite == nullptr) return;
  cTexture* texture = kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search("menuDebug") : nullptr;
  // Half-transparent red while free, green while a pointer holds it.
  uint32_t colour = capturedPointer == 0 ? 0x7F0000FFu : 0x7F00FF00u;
  sDialogRect hit = GetHitRect(owner);
  cSprite* sprite =
      kernel->m_manSprite->AddQuad(hit.left, hit.top, hit.right, hit.bottom, colour, texture, 1000, nullptr);
  if (sprite != nullptr) sprite->SetBlendMode(1);
}

int32_t cDialogPointerPress::HandlePointer(cDialogBase& owner) {
  if (!clickable) {
    if (capturedPointer != 0) owner.OnPropertyChanged(&owner, "enable", "off");
    return 0;
  }
  if (capturedPointer != 0 && !IsDialogPointerCaptured(capturedPointer, true)) capturedPointer = 0;

  cDialogBase* parent = owner.GetParent();
  bool usable = (parent == nullptr || (parent->IsEnabledInTree(false) && parent->IsVisibleInTree())) &&
                owner.IsEnabledHere(true) && owner.effectCounts.Locks() == 0 && owner.IsVisible();
  if (!usable) {
    if (capturedPointer != 0) owner.OnPropertyChanged(&owner, "enable", "off");
    return 1;
  }

  if (DialogKernel()->HasSwitch("menuDebug")) DrawPointerDebugQuad(owner);

  if (capturedPointer != 0) {
    int32_t pointer = capturedPointer;
    int32_t down = owner.GetPointerDown();
    if (down == 0) {
      if (pointerFocus) {
        owner.ChildEvent("focusOff", 0);
        pointerFocus = false;
      }
    } else if (down == pointer) {
      if (owner.messageHook) owner.messageHook(&owner, 5);
      owner.ChildEvent("press", 0);
      owner.QueueEvent("onPress");
      if (!pointerFocus) {
        owner.ChildEvent("focusOn", 0);
        pointerFocus = true;
      }
    }
    if ((DialogPointerState(pointer - 1) & kWentUp) != 0) {
      int32_t released = owner.GetPointerDown();
      ReleaseDialogPointer(pointer);
      capturedPointer = 0;
      if (released == pointer) {
        if (owner.messageHook) owner.messageHook(&owner, 1);
        owner.ChildEvent("up", 0);
        owner.QueueEvent("onClickUp");
      } else {
        owner.ChildEvent("lostFocus", 0);
        owner.QueueEvent("onLostFocus");
      }
      pointerFocus = false;
    }
    return 1;
  }

  int32_t pressed = owner.GetPointerPressed();
  if (pressed != 0) {
    if (!owner.IsMultiTouchInTree() && pressed != GetActivePointer() + 1) return 0;
    if (IsDialogPointerCaptured(pressed, true)) return 1;
    capturedPointer = pressed;
    CaptureDialogPointer(pressed);
    owner.ChildEvent("down", 0);
    owner.QueueEvent("onClick");
    pointerFocus = true;
  }
  return 1;
}

}  // namespace zqv
