#include "ui/input/dialog_navigation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr float kRepeat = 0.3f;       // seconds of holding per repeated step
constexpr float kEffectSpeed = 2.5f;  // highlight fades and child pulses
constexpr float kFar = 1000.0f;       // farther than any candidate

constexpr const char* kActionSet = "MenuControls";

bool IsHeld(int32_t state) { return (state & 1) != 0; }
bool WentDown(int32_t state) { return (state & 2) != 0; }
bool WentUp(int32_t state) { return (state & 4) != 0; }

// Down, held and up gathered over several sources.
struct sPressState {
  bool down = false;
  bool held = false;
  bool up = false;
  void Add(int32_t state) {
    down = down || WentDown(state);
    held = held || IsHeld(state);
    up = up || WentUp(state);
  }
};

sDialogPoint RectCentre(const sDialogRect& r) {
  return sDialogPoint{(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
}

bool PointInside(const sDialogPoint& p, const sDialogRect& r) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The point of a rectangle at the direction's reference fractions.
sDialogPoint ReferencePoint(const sDialogRect& r, const sDialogPoint& fractions) {
  return sDialogPoint{r.left + (r.right - r.left) * fractions.x, r.top + (r.bottom - r.top) * fractions.y};
}

// Distance and unit vector from one point to another.
struct sReach {
  float distance = 0.0f;
  sDialogPoint unit;
};
sReach Reach(const sDialogPoint& from, const sDialogPoint& to) {
  sReach reach;
  reach.unit = sDialogPoint{to.x - from.x, to.y - from.y};
  const float squared = reach.unit.x * reach.unit.x + reach.unit.y * reach.unit.y;
  if (squared <= 1e-30f) {
    reach.distance = squared;
    return reach;
  }
  reach.distance = std::sqrt(squared);
  reach.unit.x /= reach.distance;
  reach.unit.y /= reach.distance;
  return reach;
}

// The level-th enclosing window: each step goes to the parent (a root stays)
// and on up past every control that is not a plain dialog.
cDialogBase* EnclosingWindow(cDialogBase* control, int32_t level) {
  for (int32_t i = 0; i < level; ++i) {
    if (control->GetParent() != nullptr) control = control->GetParent();
    while (control->GetType() != DIALOG_TYPE_DIALOG && control->GetParent() != nullptr) control = control->GetParent();
  }
  return control;
}

// The children that pulse with the focus: all but the highlight, only the
// texts with selectPulseOnlyText.
template <class Visit>
void ForEachPulsingChild(cDialogBase* owner, Visit visit) {
  for (cDialogBase* child : owner->GetChildren()) {
    if (child == owner->selectKey.Highlight()) continue;
    if (owner->selectKey.PulseOnlyText() && child->GetType() != DIALOG_TYPE_TEXT) continue;
    visit(child);
  }
}

bool PulsesChildren(const cDialogBase* control) {
  return control->selectKey.Pulse().x != 1.0f || control->selectKey.Pulse().y != 1.0f;
}

// The target of a running scale effect, which is taken out; false when none.
bool TakeScaleTarget(cDialogBase* control, float* target) {
  auto* scale = static_cast<sScaleEffect*>(DialogEffects().Get(control, "scale"));
  if (scale == nullptr) return false;
  *target = scale->target;
  DialogEffects().Remove(control, "scale");
  return true;
}

// Shows or hides a highlight through a locked fade, or at once when no fade
// starts.
void FadeHighlight(cDialogBase* highlight, bool shown) {
  if (highlight == nullptr) return;
  if (sFadeEffect* fade = DialogEffects().AddVisible(highlight, shown, true)) {
    fade->speed = kEffectSpeed;
  } else {
    highlight->SetVisible(shown, true);
  }
}

// The devices of the input component whose kind is one of the two given.
std::vector<sControllerProfile*> Devices(cXControll* input, int32_t kind, int32_t otherKind) {
  std::vector<sControllerProfile*> devices;
  for (sControllerProfile* profile : input->GetConnectedProfiles()) {
    if (profile->deviceKind == kind || profile->deviceKind == otherKind) devices.push_back(profile);
  }
  return devices;
}

// The frame's input of the navigation, read through one selected profile or
// action set at a time.
class cNavigationInput {
 public:
  explicit cNavigationInput(cXControll* input) : m_input(input) {
    m_input->SetProfile(nullptr);
    std::vector<sControllerProfile*> pads = Devices(input, CONTROLLER_JOYSTICK, CONTROLLER_JOYSTICK);
    if (!pads.empty()) m_input->SetProfile(pads.front());
    m_profile = m_input->GetProfile();
    m_handles = m_input->GetControllerIndices();
    if (!m_handles.empty()) m_input->ActivateActionSet(m_handles.front(), kActionSet);
  }

  // Each device of the kinds with its profile selected.
  void ForEachDevice(int32_t kind, int32_t otherKind, const std::function<void()>& read) {
    for (sControllerProfile* device : Devices(m_input, kind, otherKind)) {
      m_input->SetProfile(device);
      read();
    }
    m_input->SetProfile(m_profile);
  }
  // Each store handle with the menu action set active.
  void ForEachHandle(const std::function<void()>& read) {
    for (int32_t handle : m_handles) {
      m_input->ActivateActionSet(handle, kActionSet);
      read();
    }
    if (!m_handles.empty()) m_input->ActivateActionSet(m_handles.front(), kActionSet);
  }
  // A button of the usable pads, an action of every handle and a key.
  sPressState Gather(int32_t button, const char* action, int32_t key) {
    sPressState press;
    ForEachDevice(CONTROLLER_JOYSTICK, CONTROLLER_JOYSTICK, [&] { press.Add(m_input->GetButtonState(button)); });
    ForEachHandle([&] { press.Add(m_input->GetDigitalAction(action)); });
    press.Add(m_input->GetKeyState(key));
    return press;
  }

  cXControll* operator->() const { return m_input; }

 private:
  cXControll* m_input;
  sControllerProfile* m_profile = nullptr;
  std::vector<int32_t> m_handles;
};

// Every test on its own: went down adds 1, held adds dt, went up resets.
void Accumulate(float& accumulator, int32_t state, float dt) {
  if (WentDown(state)) accumulator += 1.0f;
  if (IsHeld(state)) accumulator += dt;
  if (WentUp(state)) accumulator = 0.0f;
}
// The first test that holds: down adds 1, else held adds dt, else up resets.
void AccumulateFirst(float& accumulator, int32_t state, float dt) {
  if (WentDown(state)) {
    accumulator += 1.0f;
  } else if (IsHeld(state)) {
    accumulator += dt;
  } else if (WentUp(state)) {
    accumulator = 0.0f;
  }
}

bool IsSelectable(const cDialogBase* control) {
  const std::vector<cDialogBase*>& list = SelectableControls();
  return std::find(list.begin(), list.end(), control) != list.end();
}

bool CanEditSlider(cDialogBase* focus) {
  if (focus->GetType() != DIALOG_TYPE_SLIDER) return false;
  cDialogBase* parent = focus->GetParent();
  if (parent != nullptr && (!parent->IsEnabledInTree(false) || parent->IsDisabledInTree())) return false;
  return focus->IsEnabledHere(false) && !focus->visibility.IsDisabled();
}

// The knob swells and shrinks while its slider is edited.
void PulseKnob(cDialogSlider* slider) {
  cDialogImage* knob = slider->GetKnob();
  if (knob == nullptr) return;
  cDialogEffects& effects = DialogEffects();
  if (effects.Has(knob, "pulse")) effects.Remove(knob, "pulse");
  float target = 0.0f;
  if (TakeScaleTarget(knob, &target) && knob->GetScale() != target) knob->SetScale(target);
  if (effects.Has(knob, "pulse")) return;
  if (sPulseEffect* pulse = effects.AddPulse(knob, 0.9f, 0.9f, false)) {
    pulse->low = slider->selectKey.Pulse().x * knob->GetScale();
    pulse->high = slider->selectKey.Pulse().y * 1.2f * knob->GetScale();
    pulse->count = -1;
    pulse->speed = slider->selectKey.Speed();
  }
}

void Refocus(cDialogBase* focus) {
  SetKeyFocus(nullptr);
  SetKeyFocus(focus);
}

// Select toggles the edit mode of a focused slider, cancel, Escape and the
// mouse end it. True when the mouse ended it.
bool UpdateSliderEditMode(cNavigationInput& input, cDialogBase* focus) {
  if (!CanEditSlider(focus)) return false;
  bool select = false;
  bool cancel = false;
  input.ForEachDevice(CONTROLLER_JOYSTICK, CONTROLLER_JOYSTICK, [&] {
    select = select || WentDown(input->GetButtonState(GAMEPAD_A));
    cancel = cancel || WentDown(input->GetButtonState(GAMEPAD_B));
  });
  input.ForEachHandle([&] {
    select = select || WentDown(input->GetDigitalAction("menu_select"));
    cancel = cancel || WentDown(input->GetDigitalAction("menu_cancel"));
  });
  const bool enter = WentDown(input->GetKeyState(DIALOG_KEY_ENTER));
  const bool escape = WentDown(input->GetKeyState(DIALOG_KEY_ESCAPE));
  bool refocus = false;
  bool pulse = false;
  bool mouseExit = false;
  bool& editing = SliderEditMode();
  if (select || enter) {
    editing = !editing;
    refocus = !editing;
    pulse = editing;
  }
  if (editing) {
    if (cancel || escape) {
      editing = false;
      refocus = true;
    }
    if (editing && input->IsMouseButtonDown(0)) {
      editing = false;
      refocus = true;
      mouseExit = true;
    }
  }
  if (pulse && editing) PulseKnob(static_cast<cDialogSlider*>(focus));
  if (refocus) Refocus(focus);
  return mouseExit;
}

// Left and right step the edited slider, one step per 0.3 s of holding.
void StepEditedSlider(cNavigationInput& input, float dt) {
  cDialogBase* focus = KeyFocusOwner();
  if (focus == nullptr || focus->GetType() != DIALOG_TYPE_SLIDER) return;
  auto* slider = static_cast<cDialogSlider*>(focus);
  sNavigationRepeat& repeat = NavigationRepeat();
  const bool integer = slider->IsInteger();
  input.ForEachDevice(CONTROLLER_JOYSTICK, CONTROLLER_JOYSTICK, [&] {
    Accumulate(repeat.sliderLeft, input->GetButtonState(GAMEPAD_LEFT), dt);
    if (integer) Accumulate(repeat.sliderLeft, input->GetButtonState(GAMEPAD_LS_LEFT), dt);
    Accumulate(repeat.sliderRight, input->GetButtonState(GAMEPAD_RIGHT), dt);
    if (integer) Accumulate(repeat.sliderRight, input->GetButtonState(GAMEPAD_LS_RIGHT), dt);
  });
  input.ForEachHandle([&] {
    Accumulate(repeat.sliderLeft, input->GetDigitalAction("menu_left"), dt);
    Accumulate(repeat.sliderRight, input->GetDigitalAction("menu_right"), dt);
  });
  Accumulate(repeat.sliderLeft, input->GetKeyState(DIALOG_KEY_LEFT), dt);
  Accumulate(repeat.sliderRight, input->GetKeyState(DIALOG_KEY_RIGHT), dt);
  if (!integer) {
    sInputPair stick = input->GetStick(GAMEPAD_LEFT_PAD);
    if (std::fabs(stick.x) > 0.6f) slider->SetValue(slider->GetValue() + stick.x * 0.5f * dt, false, false);
  }
  if (repeat.sliderLeft >= kRepeat) {
    slider->StepDown();
    repeat.sliderLeft = 0.0f;
  }
  if (repeat.sliderRight >= kRepeat) {
    slider->StepUp();
    repeat.sliderRight = 0.0f;
  }
}

// The first selectable control (in focus order) whose rectangle holds the
// point and whose centre lies inside its clip gets the focus.
void FocusControlAt(const sDialogPoint& point) {
  for (cDialogBase* control : SelectableControls()) {
    if (control->selectKey.Highlight() != nullptr) control->selectKey.Highlight()->UpdateDimension(true);
    const sDialogRect r = control->GetRect(true);
    if (PointInside(point, r) && PointInside(RectCentre(r), control->GetClipRect()) &&
        !IsDialogPointCovered(control, point)) {
      SetKeyFocus(control);
      return;
    }
  }
}

// Around the screen: measured from the edge the move comes from.
void WrapKeyFocus(const sDialogPoint& direction, const sDialogRect& focus) {
  const sDialogPoint fractions{0.5f + 0.5f * direction.x, 0.5f - 0.5f * direction.y};
  const sDialogPoint centre = RectCentre(focus);
  sDialogPoint from = centre;
  if (direction.x > 0.0f) from.x = 0.0f;
  if (direction.x < 0.0f) from.x = 1.0f;
  if (direction.y > 0.0f) from.y = 0.0f;
  if (direction.y < 0.0f) from.y = 1.0f;
  cDialogBase* best = nullptr;
  float bestDistance = kFar;
  for (cDialogBase* control : SelectableControls()) {
    if (control == KeyFocusOwner()) continue;
    const sReach reach = Reach(from, ReferencePoint(control->GetBaseRect(), fractions));
    if (reach.unit.x * direction.x + reach.unit.y * direction.y > 0.4f && reach.distance < bestDistance) {
      bestDistance = reach.distance;
      best = control;
    }
  }
  if (best != nullptr) SetKeyFocus(best);
}

// A fade running on the control or above it.
bool IsFadingInTree(cDialogBase* control) {
  for (; control != nullptr; control = control->GetParent()) {
    if (DialogEffects().Has(control, "visible")) return true;
  }
  return false;
}

void SendLostFocus() {
  if (PressedControl() != nullptr) PressedControl()->OnChildEvent(nullptr, "lostFocus", 0);
}

// Select presses the focused control as a click would.
void UpdateSelectButton(cNavigationInput& input) {
  const sPressState select = input.Gather(GAMEPAD_A, "menu_select", DIALOG_KEY_ENTER);
  cDialogBase* focus = KeyFocusOwner();
  if (focus == nullptr) {
    SendLostFocus();
    PressedControl() = nullptr;
    return;
  }
  if (IsFadingInTree(focus)) {
    SendLostFocus();
    PressedControl() = nullptr;
  } else {
    if (select.down) focus->OnChildEvent(nullptr, "down", 0);
    if (select.held) {
      if (focus == PressedControl()) {
        focus->OnChildEvent(nullptr, "focusOn", 0);
        focus->OnChildEvent(nullptr, "press", 0);
      } else {
        SendLostFocus();
      }
    }
    if (select.up && focus == PressedControl()) focus->OnChildEvent(nullptr, "up", 0);
  }
  if (select.down) {
    PressedControl() = focus;
  } else if (select.up) {
    PressedControl() = nullptr;
  }
}

// The arrows, the pointer and the select button.
void UpdateDirections(cNavigationInput& input, float dt, bool mouseExit) {
  sNavigationRepeat& repeat = NavigationRepeat();
  struct sDirection {
    float* accumulator;
    int32_t button;
    int32_t stickButton;
    const char* action;
    int32_t key;
    sDialogPoint unit;
  };
  const sDirection directions[] = {
      {&repeat.left, GAMEPAD_LEFT, GAMEPAD_LS_LEFT, "menu_left", DIALOG_KEY_LEFT, {-1.0f, 0.0f}},
      {&repeat.right, GAMEPAD_RIGHT, GAMEPAD_LS_RIGHT, "menu_right", DIALOG_KEY_RIGHT, {1.0f, 0.0f}},
      {&repeat.up, GAMEPAD_UP, GAMEPAD_LS_UP, "menu_up", DIALOG_KEY_UP, {0.0f, -1.0f}},
      {&repeat.down, GAMEPAD_DOWN, GAMEPAD_LS_DOWN, "menu_down", DIALOG_KEY_DOWN, {0.0f, 1.0f}},
  };
  for (const sDirection& d : directions) {
    input.ForEachDevice(CONTROLLER_JOYSTICK, CONTROLLER_VR, [&] {
      Accumulate(*d.accumulator, input->GetButtonState(d.button), dt);
      Accumulate(*d.accumulator, input->GetButtonState(d.stickButton), dt);
    });
  }
  for (const sDirection& d : directions) {
    input.ForEachHandle([&] { AccumulateFirst(*d.accumulator, input->GetDigitalAction(d.action), dt); });
  }
  for (const sDirection& d : directions) AccumulateFirst(*d.accumulator, input->GetKeyState(d.key), dt);

  const sInputPair moved = input->GetPointerDelta();
  if (((moved.x != 0.0f || moved.y != 0.0f) && !IsHeld(input->GetMouseButtonState(0))) || mouseExit) {
    const sInputPair at = input->GetPointerPosition();
    FocusControlAt(sDialogPoint{at.x, at.y});
  }
  if (mouseExit || WentDown(input->GetTouchState(0))) {
    sDialogPoint at;
    if (input->GetTouchPosition(0, &at.x, &at.y)) FocusControlAt(at);
  }

  sDialogPoint direction;
  for (const sDirection& d : directions) {
    if (*d.accumulator < kRepeat) continue;
    direction.x += d.unit.x;
    direction.y += d.unit.y;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length > 0.0f) {
      direction.x /= length;
      direction.y /= length;
    }
    *d.accumulator = 0.0f;
  }
  cDialogBase* focus = KeyFocusOwner();
  if (focus != nullptr && (direction.x != 0.0f || direction.y != 0.0f)) {
    const sDialogRect from = focus->GetBaseRect();
    if (MoveKeyFocus(direction, from, 4) == nullptr) WrapKeyFocus(direction, from);
  }
  UpdateSelectButton(input);
}

}  // namespace

std::vector<cDialogBase*>& SelectableControls() { return GetDialogContext().selectableControls; }

double& SelectStartTime() { return GetDialogContext().selectStartTime; }

cDialogBase*& KeyFocusOwner() { return GetDialogContext().keyFocusOwner; }

cDialogBase*& PressedControl() { return GetDialogContext().pressedControl; }

bool& SliderEditMode() { return GetDialogContext().sliderEditMode; }

sNavigationRepeat& NavigationRepeat() { return GetDialogContext().navigationRepeat; }

void ForgetNavigationControl(const cDialogBase* control) {
  if (KeyFocusOwner() == control) {
    KeyFocusOwner() = nullptr;
    SliderEditMode() = false;
  }
  if (PressedControl() == control) PressedControl() = nullptr;
  std::vector<cDialogBase*>& list = SelectableControls();
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

bool CompareFocusOrder(const cDialogBase* first, const cDialogBase* second) {
  const sDialogPoint a = RectCentre(first->GetBaseRect());
  const sDialogPoint b = RectCentre(second->GetBaseRect());
  return a.y < b.y || (a.y == b.y && a.x < b.x);
}

void SetKeyFocus(cDialogBase* control) {
  cDialogBase* old = KeyFocusOwner();
  if (control == old) return;
  cDialogEffects& effects = DialogEffects();
  if (old != nullptr) {
    for (cDialogBase* child : old->GetChildren()) {
      if (child != old->selectKey.Highlight()) effects.Remove(child, "pulse");
    }
    FadeHighlight(old->selectKey.Highlight(), false);
    old->QueueEvent("onKeyLostFocus");
  }
  if (control != nullptr && control->selectKey.IsSelectable()) {
    KeyFocusOwner() = control;
    // The end-to-end tests follow the focus by this line.
    XLog(LOG_INFO, "cDialogBase", "Key focus [%s]", control->GetName() != nullptr ? control->GetName() : "");
    if (PulsesChildren(control)) {
      ForEachPulsingChild(control, [&](cDialogBase* child) {
        float target = 0.0f;
        if (TakeScaleTarget(child, &target)) child->SetScale(target);
        if (effects.Has(child, "pulse")) return;
        if (sPulseEffect* pulse = effects.AddPulse(child, 0.9f, 0.9f, false)) {
          pulse->low = control->selectKey.Pulse().x * child->GetScale();
          pulse->high = control->selectKey.Pulse().y * child->GetScale();
          pulse->count = -1;
          pulse->speed = kEffectSpeed;
        }
      });
    }
    FadeHighlight(control->selectKey.Highlight(), true);
    control->QueueEvent("onKeyFocus");
    cXKernel* kernel = DialogKernel();
    SelectStartTime() = kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetRunTime() : 0.0;
    return;
  }
  if (old == nullptr) return;
  if (PulsesChildren(old)) {
    ForEachPulsingChild(old, [&](cDialogBase* child) {
      float target = 0.0f;
      if (TakeScaleTarget(child, &target)) {
        effects.Remove(child, "pulse");
        child->SetScale(target);
      } else {
        effects.Remove(child, "pulse");
        child->SetScale(old->selectKey.Pulse().x);
      }
    });
  }
  KeyFocusOwner() = nullptr;
}

cDialogBase* MoveKeyFocus(sDialogPoint direction, const sDialogRect& focus, int32_t levels) {
  if (levels < 1) return nullptr;
  const sDialogPoint fractions{0.5f + 0.5f * direction.x, 0.5f - 0.5f * direction.y};
  const sDialogPoint from = ReferencePoint(focus, fractions);
  cDialogBase* owner = KeyFocusOwner();
  for (int32_t level = 1; level <= levels; ++level) {
    cDialogBase* best = nullptr;
    float bestDistance = kFar;
    for (cDialogBase* control : SelectableControls()) {
      if (control == owner) continue;
      if (level < levels) {
        if (owner == nullptr || EnclosingWindow(control, level) != EnclosingWindow(owner, level)) continue;
      }
      const sReach reach = Reach(from, ReferencePoint(control->GetBaseRect(), fractions));
      if (reach.unit.x * direction.x + reach.unit.y * direction.y > 0.4f && reach.distance < bestDistance) {
        bestDistance = reach.distance;
        best = control;
      }
    }
    if (best != nullptr) {
      SetKeyFocus(best);
      return best;
    }
  }
  return nullptr;
}

void UpdateMenuNavigation(float frameTime) {
  std::vector<cDialogBase*>& list = SelectableControls();
  // A control under another page is out of reach of keys and pointer alike.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](cDialogBase* control) {
                              return IsDialogPointCovered(control, RectCentre(control->GetBaseRect()));
                            }),
             list.end());
  std::stable_sort(list.begin(), list.end(), CompareFocusOrder);
  cXControll* controll = DialogInput();
  if (controll == nullptr) return;
  cNavigationInput input(controll);

  if (KeyFocusOwner() == nullptr || !IsSelectable(KeyFocusOwner())) {
    SetKeyFocus(nullptr);
    for (cDialogBase* control : list) {
      const sDialogPoint centre = RectCentre(control->GetBaseRect());
      if (centre.x >= 0.0f && centre.y >= 0.0f && PointInside(centre, control->GetClipRect())) {
        SetKeyFocus(control);
        break;
      }
    }
  }
  cDialogBase* focus = KeyFocusOwner();
  if (focus == nullptr) return;
  const bool mouseExit = UpdateSliderEditMode(input, focus);

  cXKernel* kernel = DialogKernel();
  const float dt = kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetElapsedTime() : frameTime;
  if (SliderEditMode()) {
    StepEditedSlider(input, dt);
    return;
  }
  UpdateDirections(input, dt, mouseExit);
}

}  // namespace zqv
