// The input component's locked accessors, screen transforms and names.
#include <algorithm>
#include <cmath>

#include "kernel/controll.h"
#include "kernel/internal/input_touches.h"

namespace zqv {

namespace {

bool ValidControl(int32_t control) { return control >= 0 && control < kInputControls; }
bool ValidButton(int32_t button) { return button >= 0 && button < kInputMouseButtons; }

// The aspect factors of the camera's 2D aspect mode.
sInputPair AspectFactors(cXKernel* kernel, int32_t mode) {
  const sControllHooks& hooks = cXControll::GetHooks();
  const float m = hooks.viewScale != nullptr ? hooks.viewScale(kernel) : 1.0f;
  if (mode == 0) {
    int32_t width = 0;
    int32_t height = 0;
    if (hooks.deviceSize != nullptr) hooks.deviceSize(kernel, &width, &height);
    return height > width ? sInputPair{m * m, 1.0f} : sInputPair{1.0f, m * m};
  }
  if (mode == 1) return {1.0f / m, m};
  return {1.0f, 1.0f};
}

}  // namespace

sInputPair TransformInputPoint(cXKernel* kernel, sInputPair position, float degrees, int32_t aspectMode, bool vector) {
  const float radians = degrees * 0.017453292f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const sInputPair factors = AspectFactors(kernel, aspectMode);
  if (vector) {
    const float x = position.x * c - position.y * s;
    const float y = position.y * c + position.x * s;
    return {x * factors.x, y * factors.y};
  }
  const float dx = position.x - 0.5f;
  const float dy = position.y - 0.5f;
  const float x1 = dx * c - dy * s + 0.5f;
  const float y1 = dy * c + dx * s + 0.5f;
  return {(x1 - 0.5f) * factors.x + 0.5f, (y1 - 0.5f) * factors.y + 0.5f};
}

// --- Keyboard -----------------------------------------------------------------------

bool cXControll::IsKeyDown(int32_t key) {
  cXScopedLock guard(m_lock);
  return key >= 0 && key < kInputKeys && m_keyDown[key] != 0;
}

int32_t cXControll::GetKeyState(int32_t key) {
  cXScopedLock guard(m_lock);
  return key >= 0 && key < kInputKeys ? m_keyState[key] : INPUT_UP;
}

std::string cXControll::GetKeyName(int32_t key) {
  if (key == 32) return "SPACE";
  switch (key) {
    case 39:
    case 44:
    case 45:
    case 46:
    case 47:
    case 59:
    case 61:
    case 91:
    case 92:
    case 93:
    case 96: return std::string(1, static_cast<char>(key));
    default: break;
  }
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return std::string(1, static_cast<char>(key));
  if (key >= 290 && key <= 304) return "F" + std::to_string(key - 289);
  if (key >= 320 && key <= 329) return "KEYPAD " + std::to_string(key - 320);
  struct sNamed {
    int32_t key;
    const char* name;
  };
  static const sNamed kNamed[] = {
      {256, "ESCAPE"},      {257, "ENTER"},
      {258, "TAB"},         {259, "BACKSPACE"},
      {260, "INSERT"},      {261, "DELETE"},
      {262, "RIGHT"},       {263, "LEFT"},
      {264, "DOWN"},        {265, "UP"},
      {266, "PAGE UP"},     {267, "PAGE DOWN"},
      {268, "HOME"},        {269, "END"},
      {280, "CAPS LOCK"},   {281, "SCROLL LOCK"},
      {282, "NUM LOCK"},    {283, "PRINT SCREEN"},
      {284, "PAUSE"},       {330, "."},
      {331, "/"},           {332, "*"},
      {333, "-"},           {334, "+"},
      {335, "ENTER"},       {336, "="},
      {340, "LEFT SHIFT"},  {341, "LEFT CONTROL"},
      {342, "LEFT ALT"},    {343, "LEFT WIN"},
      {344, "RIGHT SHIFT"}, {345, "RIGHT CONTROL"},
      {346, "RIGHT ALT"},   {347, "RIGHT WIN"},
      {348, "MENU"},
  };
  for (const sNamed& named : kNamed) {
    if (named.key == key) return named.name;
  }
  return "UNKNOWN";
}

// --- Gamepad profiles -----------------------------------------------------------------

std::vector<sControllerProfile*> cXControll::GetConnectedProfiles() {
  cXScopedLock guard(m_lock);
  return m_connected;
}

int32_t cXControll::GetButtonState(int32_t control) {
  cXScopedLock guard(m_lock);
  return ValidControl(control) ? m_active->published[control] : INPUT_UP;
}

sInputPair cXControll::GetStick(int32_t control) {
  cXScopedLock guard(m_lock);
  if (control < GAMEPAD_LEFT_PAD || control > GAMEPAD_RIGHT_TRIGGER) return {};
  return m_active->processed[control - GAMEPAD_LEFT_PAD];
}

float cXControll::GetButtonValue(int32_t control) {
  cXScopedLock guard(m_lock);
  float value = 0.0f;
  switch (control) {
    // The processed triggers already run from 0 (released) to 1.
    case GAMEPAD_LT: value = GetStick(GAMEPAD_LEFT_TRIGGER).x; break;
    case GAMEPAD_RT: value = GetStick(GAMEPAD_RIGHT_TRIGGER).x; break;
    case GAMEPAD_LS_UP: value = -GetStick(GAMEPAD_LEFT_PAD).y; break;
    case GAMEPAD_LS_DOWN: value = GetStick(GAMEPAD_LEFT_PAD).y; break;
    case GAMEPAD_LS_LEFT: value = -GetStick(GAMEPAD_LEFT_PAD).x; break;
    case GAMEPAD_LS_RIGHT: value = GetStick(GAMEPAD_LEFT_PAD).x; break;
    case GAMEPAD_RS_UP: value = -GetStick(GAMEPAD_RIGHT_PAD).y; break;
    case GAMEPAD_RS_DOWN: value = GetStick(GAMEPAD_RIGHT_PAD).y; break;
    case GAMEPAD_RS_LEFT: value = -GetStick(GAMEPAD_RIGHT_PAD).x; break;
    case GAMEPAD_RS_RIGHT: value = GetStick(GAMEPAD_RIGHT_PAD).x; break;
    default: value = (GetButtonState(control) & 1) != 0 ? 1.0f : 0.0f; break;
  }
  return ClampUnit(value);
}

std::string cXControll::GetGamepadButtonName(int32_t control) {
  struct sName {
    const char* key;
    const char* fallback;
  };
  static const sName kNames[kInputAnalogPairs] = {
      {"xcontroll.gamepad.UP", "D-PAD UP"},
      {"xcontroll.gamepad.DOWN", "D-PAD DOWN"},
      {"xcontroll.gamepad.LEFT", "D-PAD LEFT"},
      {"xcontroll.gamepad.RIGHT", "D-PAD RIGHT"},
      {"xcontroll.gamepad.A", "A"},
      {"xcontroll.gamepad.B", "B"},
      {"xcontroll.gamepad.X", "X"},
      {"xcontroll.gamepad.Y", "Y"},
      {"xcontroll.gamepad.L1", "LEFT BUMPER"},
      {"xcontroll.gamepad.R1", "RIGHT BUMPER"},
      {"xcontroll.gamepad.L2", "LEFT TRIGGER"},
      {"xcontroll.gamepad.R2", "RIGHT TRIGGER"},
      {"xcontroll.gamepad.L3", "LEFT STICK PRESS"},
      {"xcontroll.gamepad.R3", "RIGHT STICK PRESS"},
      {"xcontroll.gamepad.BACK", "BACK"},
      {"xcontroll.gamepad.START", "START"},
      {nullptr, "UNKNOWN"},
      {"xcontroll.gamepad.LS.UP", "LEFT STICK UP"},
      {"xcontroll.gamepad.LS.DOWN", "LEFT STICK DOWN"},
      {"xcontroll.gamepad.LS.LEFT", "LEFT STICK LEFT"},
      {"xcontroll.gamepad.LS.RIGHT", "LEFT STICK RIGHT"},
      {"xcontroll.gamepad.RS.UP", "RIGHT STICK UP"},
      {"xcontroll.gamepad.RS.DOWN", "RIGHT STICK DOWN"},
      {"xcontroll.gamepad.RS.LEFT", "RIGHT STICK LEFT"},
      {"xcontroll.gamepad.RS.RIGHT", "RIGHT STICK RIGHT"},
      {nullptr, "UNKNOWN"},
      {nullptr, "LEFT PAD"},
      {nullptr, "RIGHT PAD"},
      {"xcontroll.gamepad.L2", "LEFT TRIGGER"},
      {"xcontroll.gamepad.R2", "RIGHT TRIGGER"},
  };
  if (control < 0 || control >= kInputAnalogPairs) return "UNKNOWN";
  const sName& name = kNames[control];
  if (name.key != nullptr && GetHooks().translate != nullptr) {
    std::string text = GetHooks().translate(name.key);
    if (!text.empty()) return text;
  }
  return name.fallback;
}

// --- Mouse and pointer ----------------------------------------------------------------

bool cXControll::IsMouseButtonDown(int32_t button) {
  cXScopedLock guard(m_lock);
  return ValidButton(button) && m_mouseDown[button] > 0;
}

int32_t cXControll::GetMouseButtonState(int32_t button) {
  cXScopedLock guard(m_lock);
  return ValidButton(button) ? m_mouseState[button] : INPUT_UP;
}

sInputPair cXControll::GetMouseState() {
  cXScopedLock guard(m_lock);
  return m_scroll;
}

sInputPair cXControll::GetPointerPosition() {
  const sControllHooks& hooks = GetHooks();
  const float rotation = hooks.screenRotation != nullptr ? hooks.screenRotation(m_kernel) : 0.0f;
  const int32_t mode = hooks.aspectMode != nullptr ? hooks.aspectMode(m_kernel) : -1;
  cXScopedLock guard(m_lock);
  return TransformInputPoint(m_kernel, m_pointer, rotation, mode, false);
}

sInputPair cXControll::GetPointerDelta() {
  const sControllHooks& hooks = GetHooks();
  const float rotation = hooks.screenRotation != nullptr ? hooks.screenRotation(m_kernel) : 0.0f;
  const int32_t mode = hooks.aspectMode != nullptr ? hooks.aspectMode(m_kernel) : -1;
  cXScopedLock guard(m_lock);
  return TransformInputPoint(m_kernel, m_pointerDelta, rotation, mode, true);
}

void cXControll::SetCursorLocked(bool locked) {
  cXScopedLock guard(m_lock);
  m_cursorLocked = locked ? 1 : 0;
}

void cXControll::SetCursorHideDelay(float seconds) {
  cXScopedLock guard(m_lock);
  m_cursorHideDelay = seconds;
}

float cXControll::GetCursorHideDelay() {
  cXScopedLock guard(m_lock);
  return m_cursorHideDelay;
}

}  // namespace zqv
