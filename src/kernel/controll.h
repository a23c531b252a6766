// The input component: keyboard, mouse, touch points, gamepad profiles fed
// by the joysticks through "controller.xml", the store client's controllers
// and the motion sensors. Update runs once per frame on the main thread;
// every accessor takes the component's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/locks.h"
#include "math/vector.h"

namespace zqv {

class cInputLevel;
class cInputMotion;
class cInputStoreControllers;
class cInputTouches;
class cXKernel;
struct MATRIX4;

// State codes of keys, mouse buttons, gamepad controls and store actions.
// Bit 0 is set while the control is down.
enum INPUT_STATE : int32_t {
  INPUT_HELD = 1,
  INPUT_PRESSED = 3,   // went down this frame
  INPUT_RELEASED = 4,  // went up this frame
  INPUT_UP = 8,
};

// Touch slot states: 0 free, 3 began, 1 held, 5 ended (bit 0 still set).
enum TOUCH_STATE : int32_t {
  TOUCH_FREE = 0,
  TOUCH_HELD = 1,
  TOUCH_BEGAN = 3,
  TOUCH_ENDED = 5,
};

// Gamepad control ids: 0 to 24 digital, 26 to 29 analog pairs.
enum GAMEPAD_CONTROL : int32_t {
  GAMEPAD_UP = 0,
  GAMEPAD_DOWN = 1,
  GAMEPAD_LEFT = 2,
  GAMEPAD_RIGHT = 3,
  GAMEPAD_A = 4,
  GAMEPAD_B = 5,
  GAMEPAD_X = 6,
  GAMEPAD_Y = 7,
  GAMEPAD_LB = 8,
  GAMEPAD_RB = 9,
  GAMEPAD_LT = 10,
  GAMEPAD_RT = 11,
  GAMEPAD_LS_PRESS = 12,
  GAMEPAD_RS_PRESS = 13,
  GAMEPAD_BACK = 14,
  GAMEPAD_START = 15,
  GAMEPAD_LS_UP = 17,
  GAMEPAD_LS_DOWN = 18,
  GAMEPAD_LS_LEFT = 19,
  GAMEPAD_LS_RIGHT = 20,
  GAMEPAD_RS_UP = 21,
  GAMEPAD_RS_DOWN = 22,
  GAMEPAD_RS_LEFT = 23,
  GAMEPAD_RS_RIGHT = 24,
  GAMEPAD_LEFT_PAD = 26,
  GAMEPAD_RIGHT_PAD = 27,
  GAMEPAD_LEFT_TRIGGER = 28,
  GAMEPAD_RIGHT_TRIGGER = 29,
};

// Device kinds of a profile.
enum CONTROLLER_KIND : int32_t {
  CONTROLLER_JOYSTICK = 1,  // a joystick mapped by "controller.xml"
  CONTROLLER_VR = 3,
  CONTROLLER_NONE = 4,
};

const int32_t kInputControls = 25;     // digital control ids 0 to 24
const int32_t kInputAnalogPairs = 30;  // pair n belongs to control 26 + n
const int32_t kInputProfiles = 25;
const int32_t kInputJoysticks = 16;
const int32_t kInputVrProfile = 16;
const int32_t kInputTouches = 25;
const int32_t kInputKeys = 349;  // the window system's key codes 0 to 348
const int32_t kInputMouseButtons = 3;
const int32_t kStoreControllers = 16;
const int32_t kMotionHistory = 12;

struct sInputPair {
  float x = 0.0f;
  float y = 0.0f;
};

inline float ClampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// Advances a state code by one frame: down 3->1, 4/8->3, 1 stays; up 4/8->8, others 4.
int32_t AdvanceInputState(int32_t state, bool down);

// The state of one gamepad.
struct sControllerProfile {
  int64_t deviceId = -1;  // joystick number, 16 for the VR controllers
  uint8_t connected = 0;
  int32_t working[kInputControls];
  int32_t published[kInputControls];  // what readers see
  int32_t deviceKind = CONTROLLER_NONE;
  sInputPair raw[kInputAnalogPairs];
  sInputPair processed[kInputAnalogPairs];  // after the dead zones
  // Trigger buttons read this update; they join the triggers' values, so
  // controls 10 and 11 advance once per update.
  uint8_t triggerButtons[2] = {0, 0};
  float vibrationLeft = 0.0f;
  float vibrationRight = 0.0f;
  // Requests since the last send, averaged when sent.
  float vibrationSumLeft = 0.0f;
  float vibrationSumRight = 0.0f;
  float vibrationTime = 0.0f;
  uint8_t vibrationChanged = 0;
  int32_t vibrationCount = 0;

  sControllerProfile();
};

// One device of "controller.xml".
struct sControllerDevice {
  struct sDigital {
    int32_t control;
    int32_t button;  // from 1
  };
  struct sAnalog {
    int32_t control;
    int32_t axisX;  // from 1; negative inverts the axis
    int32_t axisY;
  };
  std::vector<std::string> names;  // upper case
  std::vector<std::string> platforms;
  std::vector<sDigital> digital;
  std::vector<sAnalog> analog;
};

// The platform name a device must list to be used by this build.
extern const char* const kControllerPlatform;

// Appends the devices of a "controller.xml" text; false when the text is not
// a document with a root (nothing appended).
bool ReadControllerDevices(const std::string& xml, std::vector<sControllerDevice>* devices);

// An action set of the store client's controllers.
struct sStoreActionSet {
  struct sDigital {
    uint64_t handle = 0;
    int32_t states[kStoreControllers];
    sDigital();
  };
  struct sAnalog {
    uint64_t handle = 0;
    sInputPair values[kStoreControllers];
  };

  uint8_t changed = 0;
  uint64_t handle = 0;
  std::unordered_map<std::string, sDigital> digital;
  std::unordered_map<std::string, sAnalog> analog;

  void AddDigitalAction(const std::string& name);
  void AddAnalogAction(const std::string& name);
  // One poll with the connected controllers' handles (kStoreControllers).
  void Update(const uint64_t* controllers);
};

// One action set of the input component, held under the component's lock
// for as long as this lives, so no other thread moves or erases it
// meanwhile (the map it lives in rehashes when sets are added). Keep it for
// one use: every other input call waits while it is held.
class cStoreActionSetAccess {
 public:
  // Takes over a lock the caller already holds.
  cStoreActionSetAccess(cXCriticalSection& heldLock, sStoreActionSet& set) : m_lock(&heldLock), m_set(&set) {}
  cStoreActionSetAccess(cStoreActionSetAccess&& other) noexcept : m_lock(other.m_lock), m_set(other.m_set) {
    other.m_lock = nullptr;
  }
  cStoreActionSetAccess(const cStoreActionSetAccess&) = delete;
  cStoreActionSetAccess& operator=(const cStoreActionSetAccess&) = delete;
  cStoreActionSetAccess& operator=(cStoreActionSetAccess&&) = delete;
  ~cStoreActionSetAccess() {
    if (m_lock != nullptr) m_lock->Unlock();
  }

  sStoreActionSet* operator->() const { return m_set; }
  sStoreActionSet& operator*() const { return *m_set; }

 private:
  cXCriticalSection* m_lock;
  sStoreActionSet* m_set;
};

// Where the update reads the window system. The default reads GLFW; tests
// feed the update through their own.
class iInputSource {
 public:
  virtual ~iInputSource() = default;
  // Picks the first window of the window list that has the input focus;
  // false when none has it.
  virtual bool FindFocusedWindow() = 0;
  virtual bool IsJoystickPresent(int32_t joystick) = 0;
  virtual std::string GetJoystickName(int32_t joystick) = 0;
  // Valid until the next call for the joystick; null and a count of 0 when absent.
  virtual const unsigned char* GetJoystickButtons(int32_t joystick, int32_t* count) = 0;
  virtual const float* GetJoystickAxes(int32_t joystick, int32_t* count) = 0;
  // The picked window's keys, mouse buttons, size and cursor.
  virtual bool IsKeyPressed(int32_t key) = 0;
  virtual bool IsMouseButtonPressed(int32_t button) = 0;
  virtual void GetWindowSize(int32_t* width, int32_t* height) = 0;
  virtual void GetCursorPos(double* x, double* y) = 0;
  virtual void SetCursorPos(double x, double y) = 0;
  // The picked window's cursor, or the current window's when none is picked.
  virtual void ShowCursor(bool shown) = 0;
};

// Reads the windows of the kernel's window component through GLFW.
std::unique_ptr<iInputSource> CreateGlfwInputSource(cXKernel* kernel);

// A tracked device of the VR layer as the input reads it.
struct sVRInputDevice {
  static constexpr int32_t kController = 67;  // the class of the hand controllers ('C')

  bool valid = false;
  int32_t classCode = 0;
  int32_t role = 0;                // 1 left hand, 2 right hand
  uint64_t buttons = 0;            // bit n: the runtime's button n is down
  std::vector<sInputPair> first;   // trackpad samples
  std::vector<sInputPair> second;  // joystick samples
  uint32_t firstPress = 0;         // bit 0: the list's pad is pressed
  uint32_t secondPress = 0;
  std::vector<float> triggers;
  float* hapticStrength = nullptr;  // the device's own field; the update writes it
};

// What the input reads from the camera, the render device, the VR layer and
// the language table, which live in areas built apart; each entry may stay
// null (no rotation, aspect factors (1, 1), no VR input, no translations).
struct sControllHooks {
  float (*screenRotation)(cXKernel*) = nullptr;  // degrees
  int32_t (*aspectMode)(cXKernel*) = nullptr;    // the camera's 2D aspect mode
  float (*viewScale)(cXKernel*) = nullptr;       // view width / device width
  bool (*deviceSize)(cXKernel*, int32_t* width, int32_t* height) = nullptr;
  bool (*vrInputOn)(cXKernel*) = nullptr;
  // The VR device's tracked devices, refreshed first (the frame's pose
  // read); an empty list without a device.
  void (*vrDevices)(cXKernel*, std::vector<sVRInputDevice>* out) = nullptr;
  std::string (*translate)(const char* key) = nullptr;  // empty when the key has no text
};

class cXControll {
 public:
  explicit cXControll(cXKernel* kernel);
  ~cXControll();
  cXControll(const cXControll&) = delete;
  cXControll& operator=(const cXControll&) = delete;

  static void SetHooks(const sControllHooks& hooks);
  static const sControllHooks& GetHooks();
  // Replaces the window-system reader (null puts the GLFW one back).
  void SetInputSource(std::unique_ptr<iInputSource> source);

  bool IsInitialised() const { return m_initialised != 0; }
  // Whether a keyboard is present; a desktop always has one (set when the
  // input is made; tests switch it).
  bool HasKeyboard() const { return m_hasKeyboard; }
  void SetHasKeyboard(bool present) { m_hasKeyboard = present; }
  const std::vector<sControllerDevice>& GetDevices() const { return m_devices; }

  // --- Profiles ---
  void SetProfile(sControllerProfile* profile);  // null: the built-in default
  sControllerProfile* GetProfile();
  sControllerProfile* GetProfileSlot(int32_t slot);  // 0 to 24, else null
  void SetProfileState(int32_t kind);
  int32_t GetProfileState();
  // Advances the working state of a control (0 to 24) of the active profile.
  void SetButtonInput(int32_t control, bool pressed);
  void SetPadVibration(float left, float right);
  // Held by the update while it sends the motors; a caller that sets
  // several motor values at once holds it around them.
  cXCriticalSection& GetLock() { return m_lock; }

  // --- The frame ---
  void Update(double frameTime);
  void UpdateKeyboardMouse(double frameTime);
  void UpdateScreenTransform();

  // --- Queued input of other subsystems (drained by the next update) ---
  void QueueKey(int32_t key);
  // A press (true) or release of a key as the window delivered it. The
  // update shows every one of them for at least one frame, in order: a
  // down-and-up between two updates reads as down once, a release and
  // press of a held key as up once.
  void QueueKeyEvent(int32_t key, bool pressed);
  void QueueMouseButton(int32_t button);
  void QueuePointer(float x, float y);
  void QueueTouchBegan(float x, float y);
  void QueueTouchMoved(float x, float y, float previousX, float previousY);
  void QueueTouchEnded(float x, float y);
  void AddScroll(float x, float y);

  // --- Touch slots (working state) ---
  int32_t FindTouchAt(float x, float y);
  int32_t FindFreeTouch();
  void SetTouch(int32_t slot, float x, float y);
  void ReleaseTouch(int32_t slot);
  void TouchBegin(float x, float y);
  void TouchMove(float x, float y, float previousX, float previousY);
  int32_t TouchEnd(float x, float y);
  void SetTouchScale(float width, float height);
  void SetTouchOffset(float x, float y);

  // --- Keyboard ---
  bool IsKeyDown(int32_t key);
  int32_t GetKeyState(int32_t key);
  static std::string GetKeyName(int32_t key);

  // --- Gamepad profiles ---
  std::vector<sControllerProfile*> GetConnectedProfiles();
  int32_t GetButtonState(int32_t control);
  sInputPair GetStick(int32_t control);
  float GetButtonValue(int32_t control);
  static std::string GetGamepadButtonName(int32_t control);

  // --- Mouse and pointer ---
  bool IsMouseButtonDown(int32_t button);
  int32_t GetMouseButtonState(int32_t button);
  sInputPair GetMouseState();  // the scroll of the last update
  sInputPair GetPointerPosition();
  sInputPair GetPointerDelta();
  void SetCursorLocked(bool locked);
  void SetCursorHideDelay(float seconds);  // negative: never hide
  float GetCursorHideDelay();

  // --- Touch ---
  int32_t GetTouchState(int32_t slot);
  bool GetTouchPosition(int32_t slot, float* x, float* y);
  int32_t FindTouchInRect(float left, float top, float right, float bottom);
  int32_t FindTouchInRectPos(float left, float top, float right, float bottom, sInputPair* position);
  void SetInputDisabled(int32_t value);
  void BlockTouches();

  // --- Level animation ---
  void SetLevel(float value);
  float GetLevel();

  // --- Store controllers ---
  void SetStoreInputActive(bool active);
  bool IsStoreInputActive();
  void AddActionSet(const std::string& name);
  // The named set (made empty when missing), held under the lock until the
  // access goes; an empty stand-in while store input is off.
  cStoreActionSetAccess GetActionSet(const std::string& name);
  void ActivateActionSet(int32_t controller, const std::string& name);
  void ApplyActionSet(int32_t controller, const std::string& name);
  void SetVibration(float left, float right);
  std::vector<int32_t> GetControllerIndices();  // empty while store input is off
  int32_t GetDigitalAction(const std::string& action);
  sInputPair GetAnalogAction(const std::string& action);

  // --- Motion sensors (each returns 1) ---
  int32_t SetAcceleration(float x, float y, float z);
  int32_t GetAcceleration(VECTOR3* out);
  int32_t SetMotionVector(float x, float y, float z);
  int32_t GetMotionVector(VECTOR3* out);
  int32_t SetRotation(const MATRIX4& rotation, const VECTOR3& vector);
  int32_t GetRotation(MATRIX4* rotation, VECTOR3* vector);
  int32_t SetAngle(float degrees);
  int32_t GetAngle(float* sine, float* cosine);
  int32_t GetMotionState(int32_t* out);
  void SetMotionSmoothing(bool on);
  float GetAccelerationChange();
  float GetDirectionChange();
  float GetRotationAmount();

 private:
  void ResetState();
  void LatchKeyEvents();
  // Update's steps, under the lock: the queued input taken, the button and
  // key states advanced, the connected list.
  void TakeQueuedInput();
  void AdvanceButtonStates();
  void ListConnected();
  void ProcessProfile(sControllerProfile* profile);
  // The VR controllers into profile 16 (under the lock), from the devices
  // read before it.
  void FeedVRControllers(std::vector<sVRInputDevice> devices);
  void MapJoystick(int32_t joystick, double frameTime);
  // MapJoystick's steps: the device description its name matches, its
  // buttons and axes, the averaged vibration.
  const sControllerDevice* FindJoystickDevice(int32_t joystick) const;
  void MapJoystickButtons(int32_t joystick, const sControllerDevice& device, sControllerProfile* profile);
  void MapJoystickAxes(int32_t joystick, const sControllerDevice& device, sControllerProfile* profile);
  void SendJoystickVibration(int32_t joystick, double frameTime, sControllerProfile* profile);
  void RecentreCursor(int32_t width, int32_t height);

  // Guards every field below. Taken after the table's detector lock (the
  // frame sends the rumble holding both); under it only the store client
  // and the window system are called. A cStoreActionSetAccess holds it.
  cXCriticalSection m_lock;

  // The parts; each takes the lock above.
  std::unique_ptr<cInputStoreControllers> m_store;
  std::unique_ptr<cInputTouches> m_touches;
  std::unique_ptr<cInputMotion> m_motion;
  std::unique_ptr<cInputLevel> m_level;

  std::vector<sControllerDevice> m_devices;

  // Profiles.
  std::unique_ptr<sControllerProfile[]> m_profiles;
  std::vector<sControllerProfile*> m_connected;
  sControllerProfile* m_active = nullptr;
  sControllerProfile m_default;

  // Keyboard.
  struct sKeyEvent {
    int32_t key;
    bool pressed;
  };
  std::vector<int32_t> m_keyQueue;
  std::vector<sKeyEvent> m_keyEvents;  // the window's, oldest first; a few wait for a later update
  uint8_t m_keyDown[kInputKeys];
  int32_t m_keyState[kInputKeys];

  // Mouse.
  std::vector<int32_t> m_mouseQueue;
  std::vector<sInputPair> m_pointerQueue;
  sInputPair m_scrollTotal;
  sInputPair m_scroll;
  sInputPair m_scrollNext;
  sInputPair m_pointerDelta;
  sInputPair m_pointer{256.0f, 256.0f};
  sInputPair m_pointerPrevious;  // normalised position of the last read
  bool m_pointerKnown = false;   // m_pointerPrevious was read in focus
  int32_t m_mouseDown[kInputMouseButtons];
  int32_t m_mouseState[kInputMouseButtons];
  uint8_t m_cursorLocked = 0;
  uint8_t m_cursorLockedBefore = 0;
  float m_cursorHideDelay = -1.0f;
  float m_cursorHideTimer = 0.0f;

  bool m_vrChecked = false;
  bool m_vrInput = false;
  std::vector<sVRInputDevice> m_vrDevices;  // refilled by every update
  uint8_t m_initialised = 0;
  bool m_hasKeyboard = true;
  cXKernel* m_kernel = nullptr;
  std::unique_ptr<iInputSource> m_source;
};

}  // namespace zqv
