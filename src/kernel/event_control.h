// Screens and the screen controller. A screen (iBaseEventEntry) is stepped
// through Init, Enter, Update, Leave and Exit by cXEventControl, one step per
// frame, and talks to the other screens by named text messages.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cXKernel;
class cXEventControl;

class iBaseEventEntry {
 public:
  static const int32_t kPointerSlots = 255;

  explicit iBaseEventEntry(const char* name);
  virtual ~iBaseEventEntry() = default;
  iBaseEventEntry(const iBaseEventEntry&) = delete;
  iBaseEventEntry& operator=(const iBaseEventEntry&) = delete;

  // Life cycle; the results are not used by the controller.
  virtual int Init() { return 0; }
  virtual int Enter() { return 0; }
  virtual int Update() { return 0; }
  virtual int Leave() { return 0; }
  virtual int OnMessage(const char* text) {
    (void)text;
    return 0;
  }
  virtual int Exit() { return 0; }
  virtual int OnPointerBegan(int32_t slot, int32_t x, int32_t y);
  virtual int OnPointerMoved(int32_t slot, int32_t x, int32_t y);
  virtual int OnPointerEnded(int32_t slot, int32_t x, int32_t y);

  // Asks the controller to make the named screen current with that mode;
  // 0 when refused (unknown name, a switch already pending, or the current
  // screen). The second form also sets the current screen's mode, which
  // decides how it ends.
  int SwitchTo(const char* name, int32_t mode);
  int SwitchTo(const char* name, int32_t mode, int32_t currentMode);
  int SendToSelf(const char* text);
  int SendTo(const char* name, const char* text);
  bool IsCurrent() const;

  const char* GetName() const { return m_name; }
  cXEventControl* GetController() const { return m_controller; }
  cXKernel* GetKernel() const { return m_kernel; }
  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  int32_t GetMode() const { return m_mode; }
  void SetMode(int32_t mode) { m_mode = mode; }

  // Pointer slots 0 to 254: a report marks the slot, a dispatch calls the
  // began, moved or ended operation by the slot's phase.
  int ReportPointer(int32_t slot, int32_t x, int32_t y, bool mayBegin);
  int SetPointer(int32_t slot, int32_t x, int32_t y);
  int TouchPointer(int32_t slot);
  void DispatchPointers(int32_t count);

 private:
  friend class cXEventControl;

  int32_t m_mode = 0;
  char m_name[256] = {};
  int32_t m_pointerPending[kPointerSlots] = {};
  int32_t m_pointerPosition[kPointerSlots][2] = {};
  int32_t m_dispatchSlot = 0;
  int32_t m_pointerPhase[kPointerSlots] = {};  // 3 began, 2 moved, 1 ended, 0 nothing
  int32_t m_dispatching = 0;
  cXEventControl* m_controller = nullptr;
  bool m_active = true;
  cXKernel* m_kernel = nullptr;
};

// Step states of the controller.
enum EVENTCONTROL_STEP : int32_t {
  EVENTCONTROL_IDLE = 0,
  EVENTCONTROL_INIT = 1,
  EVENTCONTROL_ENTER = 2,
  EVENTCONTROL_UPDATE = 3,
  EVENTCONTROL_EXIT = 5,
};

class cXEventControl {
 public:
  struct sEntryNode {
    iBaseEventEntry* entry = nullptr;
    sEntryNode* next = nullptr;
  };

  explicit cXEventControl(cXKernel* kernel);
  // Exits and deletes every registered screen, in registration order.
  ~cXEventControl();
  cXEventControl(const cXEventControl&) = delete;
  cXEventControl& operator=(const cXEventControl&) = delete;

  // Takes ownership on success; a duplicate name is refused and stays its
  // creator's.
  bool AddEntry(iBaseEventEntry* entry);
  int SetNextEntry(iBaseEventEntry* entry);
  iBaseEventEntry* Find(const char* name) const;
  int SendMessage(const char* name, const char* text);
  int Broadcast(const char* text);
  // One frame: carries out a pending switch, then one step of the current screen.
  int Update();
  int DoStep(iBaseEventEntry* entry, int32_t state);

  sEntryNode* GetFirstEntry() const { return m_first; }
  cXKernel* GetKernel() const { return m_kernel; }
  iBaseEventEntry* GetCurrentEntry() const { return m_current; }
  iBaseEventEntry* GetPreviousEntry() const { return m_previous; }
  iBaseEventEntry* GetPendingEntry() const { return m_pending; }
  int32_t GetStepState() const { return m_state; }

 private:
  sEntryNode* m_first = nullptr;
  iBaseEventEntry* m_previous = nullptr;
  iBaseEventEntry* m_current = nullptr;
  iBaseEventEntry* m_pending = nullptr;
  cXKernel* m_kernel = nullptr;
  int32_t m_state = EVENTCONTROL_IDLE;
};

}  // namespace zqv
