// The input component: construction, profiles and the per-frame update.
#include "kernel/controll.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/internal/input_level.h"
#include "kernel/internal/input_motion.h"
#include "kernel/internal/input_store.h"
#include "kernel/internal/input_touches.h"
#include "kernel/kernel.h"
#include "platform/gamepad.h"
#include "platform/store_client.h"

namespace zqv {

namespace {

// The platform hooks the app installs at start-up.
struct sInputHooksPart : iKernelApplicationPart {
  sControllHooks hooks;
};

sControllHooks& InputHooks() { return GetKernel()->GetApplicationPart<sInputHooksPart>().hooks; }

const char* const kControllerFile = "controller.xml";
// Window key events kept at most while nothing updates the input.
const size_t kMaxKeyEvents = 256;
// Controls of an unconnected profile that are let go every update; the
// stick and trigger buttons follow from the zeroed pairs.
const int32_t kReleasedWhenUnplugged[] = {4, 5, 6, 7, 8, 9, 14, 15, 12, 13, 0, 3, 1, 2};

}  // namespace

int32_t AdvanceInputState(int32_t state, bool down) {
  if (down) {
    if (state == INPUT_PRESSED || state == INPUT_HELD) return INPUT_HELD;
    if (state == INPUT_RELEASED || state == INPUT_UP) return INPUT_PRESSED;
    return state;
  }
  return state == INPUT_RELEASED || state == INPUT_UP ? INPUT_UP : INPUT_RELEASED;
}

sControllerProfile::sControllerProfile() {
  std::fill(std::begin(working), std::end(working), INPUT_UP);
  std::fill(std::begin(published), std::end(published), INPUT_UP);
}

void cXControll::SetHooks(const sControllHooks& hooks) { InputHooks() = hooks; }
const sControllHooks& cXControll::GetHooks() { return InputHooks(); }

cXControll::cXControll(cXKernel* kernel)
    : m_store(std::make_unique<cInputStoreControllers>(m_lock)),
      m_touches(std::make_unique<cInputTouches>(m_lock, kernel)),
      m_motion(std::make_unique<cInputMotion>(m_lock)),
      m_level(std::make_unique<cInputLevel>(m_lock, kernel)),
      m_profiles(new sControllerProfile[kInputProfiles]),
      m_active(&m_default),
      m_kernel(kernel) {
  // A missing or broken file leaves the device list empty, silently.
  std::string text;
  auto load = kernel != nullptr ? kernel->Hooks().loadTextFile : nullptr;
  if (load != nullptr && load(kControllerFile, &text)) ReadControllerDevices(text, &m_devices);
  m_source = CreateGlfwInputSource(kernel);
  m_initialised = 1;
  ResetState();
}

// The store part shuts the store's controller client down.
cXControll::~cXControll() = default;

void cXControll::ResetState() {
  cXScopedLock guard(m_lock);
  m_touches->Reset();
  std::fill(std::begin(m_keyDown), std::end(m_keyDown), 0);
  std::fill(std::begin(m_keyState), std::end(m_keyState), INPUT_UP);
  std::fill(std::begin(m_mouseDown), std::end(m_mouseDown), 0);
  std::fill(std::begin(m_mouseState), std::end(m_mouseState), INPUT_UP);
  for (int32_t i = 0; i < kInputProfiles; ++i) m_profiles[i] = sControllerProfile();
  m_active = &m_default;
  m_motion->ResetAcceleration();
}

void cXControll::SetInputSource(std::unique_ptr<iInputSource> source) {
  cXScopedLock guard(m_lock);
  m_source = source != nullptr ? std::move(source) : CreateGlfwInputSource(m_kernel);
}

// --- Profiles -------------------------------------------------------------------

void cXControll::SetProfile(sControllerProfile* profile) {
  cXScopedLock guard(m_lock);
  m_active = profile != nullptr ? profile : &m_default;
}

sControllerProfile* cXControll::GetProfile() {
  cXScopedLock guard(m_lock);
  return m_active;
}

sControllerProfile* cXControll::GetProfileSlot(int32_t slot) {
  cXScopedLock guard(m_lock);
  return slot >= 0 && slot < kInputProfiles ? &m_profiles[slot] : nullptr;
}

void cXControll::SetProfileState(int32_t kind) {
  cXScopedLock guard(m_lock);
  m_active->deviceKind = kind;
}

int32_t cXControll::GetProfileState() {
  cXScopedLock guard(m_lock);
  return m_active->deviceKind;
}

void cXControll::SetButtonInput(int32_t control, bool pressed) {
  cXScopedLock guard(m_lock);
  // An id outside the controls would feed a neighbour; it is dropped.
  if (control < 0 || control >= kInputControls) return;
  m_active->working[control] = AdvanceInputState(m_active->working[control], pressed);
}

void cXControll::SetPadVibration(float left, float right) {
  cXScopedLock guard(m_lock);
  left = ClampUnit(left);
  right = ClampUnit(right);
  const float dx = left - m_active->vibrationLeft;
  const float dy = right - m_active->vibrationRight;
  if (std::sqrt(dx * dx + dy * dy) > 0.0f) {
    m_active->vibrationLeft = left;
    m_active->vibrationRight = right;
    m_active->vibrationChanged = 1;
  }
}

// --- Queues -----------------------------------------------------------------------

void cXControll::QueueKey(int32_t key) {
  cXScopedLock guard(m_lock);
  if (key >= 0 && key < kInputKeys) m_keyQueue.push_back(key);
}

void cXControll::QueueKeyEvent(int32_t key, bool pressed) {
  cXScopedLock guard(m_lock);
  if (key < 0 || key >= kInputKeys) return;
  // Nothing drains them while no screen updates the input: keep the newest.
  if (m_keyEvents.size() >= kMaxKeyEvents) m_keyEvents.erase(m_keyEvents.begin());
  m_keyEvents.push_back({key, pressed});
}

void cXControll::QueueMouseButton(int32_t button) {
  cXScopedLock guard(m_lock);
  if (button >= 0 && button < kInputMouseButtons) m_mouseQueue.push_back(button);
}

void cXControll::QueuePointer(float x, float y) {
  cXScopedLock guard(m_lock);
  m_pointerQueue.push_back({x, y});
}

void cXControll::AddScroll(float x, float y) {
  cXScopedLock guard(m_lock);
  m_scrollTotal.x += x;
  m_scrollTotal.y += y;
  m_scrollNext.x += x;
  m_scrollNext.y += y;
}

// Each key moves at most once per update: its first press or release that
// changes it is taken, the rest wait in order for the next updates. A key
// with events reads as they leave it, whatever the window reads now.
void cXControll::LatchKeyEvents() {
  if (m_keyEvents.empty()) return;
  std::vector<sKeyEvent> later;
  std::vector<int8_t> reading(kInputKeys, -1);  // -1: no event this update
  std::vector<uint8_t> moved(kInputKeys, 0);    // 1: moved, 2: waiting
  for (const sKeyEvent& event : m_keyEvents) {
    const int32_t key = event.key;
    if (reading[key] < 0) reading[key] = static_cast<int8_t>(m_keyState[key] & 1);
    if (moved[key] == 2 || (moved[key] == 1 && event.pressed != (reading[key] != 0))) {
      moved[key] = 2;
      later.push_back(event);
      continue;
    }
    if (event.pressed == (reading[key] != 0)) continue;  // no change: a press of a held key
    reading[key] = event.pressed ? 1 : 0;
    moved[key] = 1;
  }
  for (int32_t key = 0; key < kInputKeys; ++key) {
    if (reading[key] >= 0) m_keyDown[key] = static_cast<uint8_t>(reading[key]);
  }
  m_keyEvents = std::move(later);
}

// --- The frame --------------------------------------------------------------------

void cXControll::Update(double frameTime) {
  if (!m_vrChecked) {
    m_vrChecked = true;
    const sControllHooks& hooks = InputHooks();
    m_vrInput = hooks.vrInputOn != nullptr && hooks.vrInputOn(m_kernel);
  }
  {
    cXScopedLock guard(m_lock);
    if (frameTime == 0.0 && m_kernel != nullptr && m_kernel->m_clock != nullptr) {
      frameTime = m_kernel->m_clock->GetElapsedTime();
    }
    m_active = &m_default;
    std::fill(std::begin(m_mouseDown), std::end(m_mouseDown), 0);
    for (int32_t i = 0; i < kInputProfiles; ++i) m_profiles[i].connected = 0;
  }
  UpdateKeyboardMouse(frameTime);

  // The headset's devices are read before the lock: reading them takes the
  // render device's lock, which comes first.
  std::vector<sVRInputDevice> vrDevices;
  if (m_vrInput) {
    if (const auto devices = InputHooks().vrDevices) devices(m_kernel, &vrDevices);
  }

  cXScopedLock guard(m_lock);
  m_touches->DrainTouchQueues();
  LatchKeyEvents();
  TakeQueuedInput();
  m_motion->StepHeading();
  m_touches->PublishTouches();
  AdvanceButtonStates();

  if (m_vrInput) FeedVRControllers(std::move(vrDevices));

  for (int32_t slot = 0; slot < kInputProfiles; ++slot) {
    m_active = &m_profiles[slot];
    ProcessProfile(m_active);
  }

  if (m_store->IsStoreInputActive()) m_store->PollStore();
  ListConnected();
  m_level->AnimateLevel();
}

// The keys, pointer, buttons and scroll queued since the last frame.
void cXControll::TakeQueuedInput() {
  for (int32_t key : m_keyQueue) m_keyDown[key] = 1;
  m_keyQueue.clear();

  if (!m_pointerQueue.empty()) {
    const sInputPair old = m_pointer;
    m_pointer = m_pointerQueue.front();
    m_pointerDelta = {old.x - m_pointer.x, old.y - m_pointer.y};
    m_pointerQueue.clear();
  }
  for (int32_t button : m_mouseQueue) ++m_mouseDown[button];
  m_mouseQueue.clear();

  m_scroll = m_scrollNext;
  m_scrollNext = {};

  for (int32_t button = 0; button < kInputMouseButtons; ++button) {
    if (m_mouseDown[button] > 0) {
      m_touches->SetTouch(button, m_pointer.x, m_pointer.y);
    } else {
      m_touches->ReleaseTouch(button);
    }
  }
}

void cXControll::AdvanceButtonStates() {
  for (int32_t button = 0; button < kInputMouseButtons; ++button) {
    m_mouseState[button] = AdvanceInputState(m_mouseState[button], m_mouseDown[button] != 0);
  }
  for (int32_t key = 0; key < kInputKeys; ++key)
    m_keyState[key] = AdvanceInputState(m_keyState[key], m_keyDown[key] != 0);
}

// The connected profiles; joysticks the store's controllers stand for are left out.
void cXControll::ListConnected() {
  m_connected.clear();
  const bool storeInUse = m_store->InUse();
  for (int32_t slot = 0; slot < kInputProfiles; ++slot) {
    sControllerProfile* profile = &m_profiles[slot];
    if (profile->connected == 0) continue;
    if (profile->deviceKind == CONTROLLER_JOYSTICK && storeInUse) continue;
    m_connected.push_back(profile);
  }
}

void cXControll::FeedVRControllers(std::vector<sVRInputDevice> devices) {
  sControllerProfile* profile = &m_profiles[kInputVrProfile];
  m_active = profile;
  profile->deviceKind = CONTROLLER_VR;
  profile->deviceId = kInputVrProfile;
  profile->connected = 1;
  m_vrDevices = std::move(devices);
  const float haptic = (profile->vibrationLeft + profile->vibrationRight) * 0.5f;
  for (const sVRInputDevice& device : m_vrDevices) {
    if (!device.valid || device.classCode != sVRInputDevice::kController) continue;
    if (device.hapticStrength != nullptr) *device.hapticStrength = haptic;
    if (device.role != 1 && device.role != 2) continue;
    const int32_t hand = device.role - 1;  // 0 left, 1 right
    const float trigger = device.triggers.empty() ? 0.0f : device.triggers.front();
    profile->raw[GAMEPAD_LEFT_TRIGGER - GAMEPAD_LEFT_PAD + hand] = {trigger, trigger};
    sInputPair pad{0.0f, 0.0f};
    uint32_t press = device.secondPress;
    if (!device.first.empty()) {
      pad = device.first.front();
      press = device.firstPress;
    } else if (!device.second.empty()) {
      pad = device.second.front();
    }
    profile->raw[hand] = {2.0f * pad.x, -2.0f * pad.y};
    SetButtonInput(hand == 0 ? GAMEPAD_LS_PRESS : GAMEPAD_RS_PRESS, (press & 1) != 0);
    SetButtonInput(hand == 0 ? GAMEPAD_A : GAMEPAD_X, (device.buttons & (1ull << 7)) != 0);
    SetButtonInput(hand == 0 ? GAMEPAD_B : GAMEPAD_Y, (device.buttons & (1ull << 1)) != 0);
    SetButtonInput(hand == 0 ? GAMEPAD_LB : GAMEPAD_RB, (device.buttons & (1ull << 2)) != 0);
  }
}

void cXControll::ProcessProfile(sControllerProfile* profile) {
  if (profile->connected == 0) {
    for (int32_t control : kReleasedWhenUnplugged) {
      profile->working[control] = AdvanceInputState(profile->working[control], false);
    }
    for (int32_t pair = 0; pair < 4; ++pair) profile->raw[pair] = {};
  }
  std::copy(std::begin(profile->working), std::end(profile->working), std::begin(profile->published));
  for (int32_t& state : profile->working) {
    if (state == INPUT_PRESSED) state = INPUT_HELD;
    if (state == INPUT_RELEASED) state = INPUT_UP;
  }

  // Pads: a dead zone of 0.3 and full deflection at 0.9.
  for (int32_t pair = 0; pair < 2; ++pair) {
    const sInputPair raw = profile->raw[pair];
    const float square = raw.x * raw.x + raw.y * raw.y;
    const bool long_enough = static_cast<double>(square) > 1e-30;
    const float length = long_enough ? std::sqrt(square) : square;
    const float r = ClampUnit((length - 0.3f) / 0.6f);
    const sInputPair direction = long_enough ? sInputPair{raw.x / length, raw.y / length} : raw;
    profile->processed[pair] = {direction.x * r, direction.y * r};
  }
  // Triggers: released up to 0.15, fully pressed from 0.9.
  for (int32_t pair = 2; pair < 4; ++pair) {
    const float v = ClampUnit((profile->raw[pair].x - 0.15f) / 0.75f);
    profile->processed[pair] = {v, v};
  }

  const sInputPair left = profile->processed[0];
  const sInputPair right = profile->processed[1];
  auto derive = [profile](int32_t control, bool down) {
    profile->working[control] = AdvanceInputState(profile->working[control], down);
  };
  derive(GAMEPAD_LS_UP, left.y <= -0.6f);
  derive(GAMEPAD_LS_DOWN, left.y >= 0.6f);
  derive(GAMEPAD_LS_LEFT, left.x <= -0.6f);
  derive(GAMEPAD_LS_RIGHT, left.x >= 0.6f);
  derive(GAMEPAD_RS_UP, right.y <= -0.6f);
  derive(GAMEPAD_RS_DOWN, right.y >= 0.6f);
  derive(GAMEPAD_RS_LEFT, right.x <= -0.6f);
  derive(GAMEPAD_RS_RIGHT, right.x >= 0.6f);
  derive(GAMEPAD_LT, profile->processed[2].x >= 0.05f || profile->triggerButtons[0] != 0);
  derive(GAMEPAD_RT, profile->processed[3].x >= 0.05f || profile->triggerButtons[1] != 0);
  profile->triggerButtons[0] = 0;
  profile->triggerButtons[1] = 0;
}

void cXControll::UpdateKeyboardMouse(double frameTime) {
  cXScopedLock guard(m_lock);
  iInputSource* source = m_source.get();
  if (source == nullptr || !source->FindFocusedWindow()) {
    for (int32_t& state : m_active->working) state = AdvanceInputState(state, false);
    for (int32_t i = 0; i < kInputProfiles; ++i) m_profiles[i] = sControllerProfile();
    std::fill(std::begin(m_keyDown), std::end(m_keyDown), 0);
    m_keyEvents.clear();
    std::fill(std::begin(m_mouseDown), std::end(m_mouseDown), 0);
    m_pointerDelta = {};
    m_pointerKnown = false;
    m_touches->ReleaseTouch(0);
    m_motion->SetAcceleration(0.0f, 0.0f, 1.0f);
    if (source != nullptr) source->ShowCursor(true);
    return;
  }

  for (int32_t joystick = 0; joystick < kInputJoysticks; ++joystick) {
    if (source->IsJoystickPresent(joystick)) MapJoystick(joystick, frameTime);
  }

  // Codes below 32 are no keys; cleared too, so a queued one cannot stick.
  for (int32_t key = 0; key < kInputKeys; ++key) m_keyDown[key] = key >= 32 && source->IsKeyPressed(key) ? 1 : 0;

  m_motion->SetAcceleration(0.0f, 0.0f, 1.0f);

  for (int32_t button = 0; button < kInputMouseButtons; ++button) {
    m_mouseDown[button] = source->IsMouseButtonPressed(button) ? 1 : 0;
  }
  int32_t width = 0;
  int32_t height = 0;
  source->GetWindowSize(&width, &height);
  double cursorX = 0.0;
  double cursorY = 0.0;
  source->GetCursorPos(&cursorX, &cursorY);
  sInputPair position = m_pointerPrevious;
  if (width > 0 && height > 0) {
    position = {static_cast<float>(cursorX / width), static_cast<float>(cursorY / height)};
  }
  // The first reading after the window gets the focus is where the pointer
  // stands, not a move: a pointer left over the window must not take the
  // key focus from the keys. It still shows the cursor for its delay.
  const bool firstReading = !m_pointerKnown;
  if (firstReading) m_pointerPrevious = position;
  m_pointerKnown = true;
  m_pointerDelta = {m_pointerPrevious.x - position.x, m_pointerPrevious.y - position.y};
  m_pointerPrevious = position;

  const bool moved = m_pointerDelta.x != 0.0f || m_pointerDelta.y != 0.0f;
  if (m_cursorLocked != m_cursorLockedBefore) {
    m_cursorLockedBefore = m_cursorLocked;
    RecentreCursor(width, height);
    m_pointerDelta = {};
  } else if (m_cursorLocked != 0 && moved) {
    RecentreCursor(width, height);
  }
  if (m_cursorLocked == 0) m_pointer = position;

  if (m_cursorHideDelay >= 0.0f) {
    if (firstReading || m_pointerDelta.x != 0.0f || m_pointerDelta.y != 0.0f) {
      m_cursorHideTimer = m_cursorHideDelay;
      source->ShowCursor(true);
    }
    m_cursorHideTimer -= static_cast<float>(frameTime);
    if (m_cursorHideTimer <= 0.0f) {
      m_cursorHideTimer = 0.0f;
      source->ShowCursor(false);
    }
  } else {
    source->ShowCursor(true);
  }
}

void cXControll::RecentreCursor(int32_t width, int32_t height) {
  m_source->SetCursorPos(width / 2.0, height / 2.0);
  m_pointer = {0.5f, 0.5f};
  // The next movement is measured from where the cursor was put.
  m_pointerPrevious = {0.5f, 0.5f};
}

void cXControll::MapJoystick(int32_t joystick, double frameTime) {
  sControllerProfile* profile = &m_profiles[joystick];
  profile->deviceId = joystick;
  profile->connected = 1;
  m_active = profile;

  const sControllerDevice* device = FindJoystickDevice(joystick);
  if (device == nullptr) return;

  profile->deviceKind = CONTROLLER_JOYSTICK;
  MapJoystickButtons(joystick, *device, profile);
  MapJoystickAxes(joystick, *device, profile);
  SendJoystickVibration(joystick, frameTime, profile);
}

const sControllerDevice* cXControll::FindJoystickDevice(int32_t joystick) const {
  std::string name = m_source->GetJoystickName(joystick);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const sControllerDevice& candidate : m_devices) {
    const bool named = std::any_of(candidate.names.begin(), candidate.names.end(),
                                   [&](const std::string& n) { return name.find(n) != std::string::npos; });
    const bool platform = std::find(candidate.platforms.begin(), candidate.platforms.end(), kControllerPlatform) !=
                          candidate.platforms.end();
    if (named && platform) return &candidate;
  }
  return nullptr;
}

void cXControll::MapJoystickButtons(int32_t joystick, const sControllerDevice& device, sControllerProfile* profile) {
  int32_t buttonCount = 0;
  const unsigned char* buttons = m_source->GetJoystickButtons(joystick, &buttonCount);
  // A control mapped to several buttons is down when any of them is, and
  // advances once.
  bool mapped[kInputControls] = {};
  bool down[kInputControls] = {};
  for (const sControllerDevice::sDigital& mapping : device.digital) {
    if (buttons == nullptr || mapping.button < 1 || mapping.button > buttonCount) continue;
    mapped[mapping.control] = true;
    down[mapping.control] = down[mapping.control] || buttons[mapping.button - 1] != 0;
  }
  for (int32_t control = 0; control < kInputControls; ++control) {
    if (!mapped[control]) continue;
    if (control == GAMEPAD_LT || control == GAMEPAD_RT) {
      profile->triggerButtons[control - GAMEPAD_LT] = down[control] ? 1 : 0;
    } else {
      SetButtonInput(control, down[control]);
    }
  }
}

void cXControll::MapJoystickAxes(int32_t joystick, const sControllerDevice& device, sControllerProfile* profile) {
  int32_t axisCount = 0;
  const float* axes = m_source->GetJoystickAxes(joystick, &axisCount);
  for (const sControllerDevice::sAnalog& mapping : device.analog) {
    if (axes == nullptr || mapping.axisX == 0 || mapping.axisY == 0) continue;
    if (std::abs(mapping.axisX) > axisCount || std::abs(mapping.axisY) > axisCount) continue;
    float x = axes[std::abs(mapping.axisX) - 1];
    float y = axes[std::abs(mapping.axisY) - 1];
    if (mapping.axisX < 0) x = -x;
    if (mapping.axisY < 0) y = -y;
    if (mapping.control == GAMEPAD_LEFT_TRIGGER || mapping.control == GAMEPAD_RIGHT_TRIGGER) {
      // A trigger's axis runs from -1 to 1.
      x = x * 0.5f + 0.5f;
      y = y * 0.5f + 0.5f;
    }
    profile->raw[mapping.control - GAMEPAD_LEFT_PAD] = {x, y};
  }
}

// Vibration goes out at most once per 1/60 s, the requests in between averaged.
void cXControll::SendJoystickVibration(int32_t joystick, double frameTime, sControllerProfile* profile) {
  profile->vibrationTime += static_cast<float>(frameTime);
  if (profile->vibrationChanged != 0) {
    profile->vibrationSumLeft += profile->vibrationLeft;
    profile->vibrationSumRight += profile->vibrationRight;
    ++profile->vibrationCount;
    profile->vibrationChanged = 0;
  }
  if (profile->vibrationTime > 0.016666668f) {
    if (profile->vibrationCount > 0) {
      const float count = static_cast<float>(profile->vibrationCount);
      const auto left = static_cast<uint16_t>(ClampUnit(profile->vibrationSumLeft / count) * 65535.0f);
      const auto right = static_cast<uint16_t>(ClampUnit(profile->vibrationSumRight / count) * 65535.0f);
      if (!platform::SetGamepadVibration(0, left, right)) {
        XLog(LOG_INFO, "cXControll", "Vibration %u %u of joystick %d accepted, no rumble motor reached",
             static_cast<unsigned>(left), static_cast<unsigned>(right), joystick);
      }
    }
    profile->vibrationSumLeft = 0.0f;
    profile->vibrationSumRight = 0.0f;
    profile->vibrationTime = 0.0f;
    profile->vibrationCount = 0;
  }
}

void cXControll::UpdateScreenTransform() {
  const sControllHooks& hooks = InputHooks();
  const float rotation = hooks.screenRotation != nullptr ? hooks.screenRotation(m_kernel) : 0.0f;
  const int32_t mode = hooks.aspectMode != nullptr ? hooks.aspectMode(m_kernel) : -1;
  m_touches->SetScreenTransform(rotation, mode);
}

}  // namespace zqv
