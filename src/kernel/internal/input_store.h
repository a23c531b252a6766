// The input's store controllers: the action sets, the selected controller
// and set, the controllers connected at the last poll and the rumble sent to
// them. Every call takes the input's lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/controll.h"
#include "kernel/locks.h"

namespace zqv {

class cInputStoreControllers {
 public:
  explicit cInputStoreControllers(cXCriticalSection& lock) : m_lock(lock) {}
  // Shuts the store's controller client down when it is on.
  ~cInputStoreControllers();
  cInputStoreControllers(const cInputStoreControllers&) = delete;
  cInputStoreControllers& operator=(const cInputStoreControllers&) = delete;

  void SetStoreInputActive(bool active);
  bool IsStoreInputActive();
  void AddActionSet(const std::string& name);
  cStoreActionSetAccess GetActionSet(const std::string& name);
  void ActivateActionSet(int32_t controller, const std::string& name);
  void ApplyActionSet(int32_t controller, const std::string& name);
  void SetVibration(float left, float right);
  std::vector<int32_t> GetControllerIndices();
  int32_t GetDigitalAction(const std::string& action);
  sInputPair GetAnalogAction(const std::string& action);

  // The frame's poll: the connected controllers, their rumble and every
  // set's actions.
  void PollStore();
  // Whether sets are added and controllers connected (their joysticks are
  // then left out of the connected profiles).
  bool InUse();

 private:
  cXCriticalSection& m_lock;
  std::unordered_map<std::string, sStoreActionSet> m_actionSets;
  sStoreActionSet m_inactiveActionSet;  // handed out, emptied, while store input is off
  std::vector<int32_t> m_storeControllers;
  std::unordered_map<int32_t, uint64_t> m_storeHandles;
  int32_t m_selectedController = -1;
  std::string m_selectedSet;
  float m_storeVibrationLeft = 0.0f;
  float m_storeVibrationRight = 0.0f;
  uint8_t m_storeInputActive = 0;
};

}  // namespace zqv
