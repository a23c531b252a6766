// The store client's controllers: action sets, their actions and the poll
// (cInputStoreControllers), and the input's forwards to them.
#include <algorithm>

#include "kernel/controll.h"
#include "kernel/internal/input_store.h"
#include "platform/store_client.h"

namespace zqv {

namespace {

platform::store::ControllerApi* Api() { return platform::store::Controller(); }

}  // namespace

sStoreActionSet::sDigital::sDigital() { std::fill(std::begin(states), std::end(states), INPUT_UP); }

void sStoreActionSet::AddDigitalAction(const std::string& name) {
  digital[name].handle = Api()->GetDigitalActionHandle(name.c_str());
}

void sStoreActionSet::AddAnalogAction(const std::string& name) {
  analog[name].handle = Api()->GetAnalogActionHandle(name.c_str());
}

void sStoreActionSet::Update(const uint64_t* controllers) {
  changed = 0;
  if (handle == 0) return;
  platform::store::ControllerApi* api = Api();
  for (int32_t slot = 0; slot < kStoreControllers; ++slot) {
    const uint64_t controller = controllers[slot];
    const bool current = controller != 0 && api->GetCurrentActionSet(controller) == handle;
    for (auto& [name, action] : digital) {
      const bool down = current && api->GetDigitalActionData(controller, action.handle);
      action.states[slot] = AdvanceInputState(action.states[slot], down);
    }
    if (!current) continue;
    for (auto& [name, action] : analog) {
      const platform::store::ControllerApi::AnalogData data = api->GetAnalogActionData(controller, action.handle);
      if (data.active) action.values[slot] = {data.x, -data.y};
    }
  }
}

cInputStoreControllers::~cInputStoreControllers() {
  cXScopedLock guard(m_lock);
  if (m_storeInputActive != 0) Api()->Shutdown();
}

void cInputStoreControllers::SetStoreInputActive(bool active) {
  cXScopedLock guard(m_lock);
  const uint8_t flag = active ? 1 : 0;
  if (flag == m_storeInputActive) return;
  m_storeInputActive = flag;
  m_actionSets.clear();
  if (active) {
    Api()->Init();
  } else {
    Api()->Shutdown();
  }
}

bool cInputStoreControllers::IsStoreInputActive() {
  cXScopedLock guard(m_lock);
  return m_storeInputActive != 0;
}

void cInputStoreControllers::AddActionSet(const std::string& name) {
  cXScopedLock guard(m_lock);
  if (m_storeInputActive == 0) return;
  sStoreActionSet set;
  set.handle = Api()->GetActionSetHandle(name.c_str());
  m_actionSets[name] = std::move(set);
}

cStoreActionSetAccess cInputStoreControllers::GetActionSet(const std::string& name) {
  m_lock.Lock();  // the access releases it
  if (m_storeInputActive == 0) {
    m_inactiveActionSet = sStoreActionSet();
    return cStoreActionSetAccess(m_lock, m_inactiveActionSet);
  }
  return cStoreActionSetAccess(m_lock, m_actionSets[name]);
}

void cInputStoreControllers::ActivateActionSet(int32_t controller, const std::string& name) {
  cXScopedLock guard(m_lock);
  if (m_storeInputActive == 0) return;
  if (std::find(m_storeControllers.begin(), m_storeControllers.end(), controller) == m_storeControllers.end()) return;
  m_selectedController = controller;
  m_selectedSet = name;
}

void cInputStoreControllers::ApplyActionSet(int32_t controller, const std::string& name) {
  cXScopedLock guard(m_lock);
  if (m_storeInputActive == 0) return;
  auto known = m_storeHandles.find(controller);
  if (known == m_storeHandles.end() || known->second == 0) return;
  sStoreActionSet& set = m_actionSets[name];
  if (Api()->GetCurrentActionSet(known->second) == set.handle) return;
  set.changed = 1;
  Api()->ActivateActionSet(known->second, set.handle);
}

void cInputStoreControllers::SetVibration(float left, float right) {
  cXScopedLock guard(m_lock);
  m_storeVibrationLeft = ClampUnit(left);
  m_storeVibrationRight = ClampUnit(right);
}

std::vector<int32_t> cInputStoreControllers::GetControllerIndices() {
  // A copy: the update rewrites the list every frame.
  cXScopedLock guard(m_lock);
  return m_storeInputActive != 0 ? m_storeControllers : std::vector<int32_t>();
}

int32_t cInputStoreControllers::GetDigitalAction(const std::string& action) {
  cXScopedLock guard(m_lock);
  if (m_storeInputActive == 0 || m_selectedController < 0 || m_selectedController >= kStoreControllers) return 0;
  const sStoreActionSet& set = m_actionSets[m_selectedSet];
  auto found = set.digital.find(action);
  return found != set.digital.end() ? found->second.states[m_selectedController] : 0;
}

sInputPair cInputStoreControllers::GetAnalogAction(const std::string& action) {
  cXScopedLock guard(m_lock);
  if (m_selectedController < 0 || m_selectedController >= kStoreControllers) return {};
  auto set = m_actionSets.find(m_selectedSet);
  if (set == m_actionSets.end()) return {};
  auto found = set->second.analog.find(action);
  return found != set->second.analog.end() ? found->second.values[m_selectedController] : sInputPair();
}

void cInputStoreControllers::PollStore() {
  cXScopedLock guard(m_lock);
  platform::store::ControllerApi* api = Api();
  api->RunFrame();
  // The count is not used: every slot the client filled is a controller.
  uint64_t handles[kStoreControllers] = {};
  api->GetConnectedControllers(handles);
  m_selectedController = -1;
  m_selectedSet.clear();
  m_storeControllers.clear();
  m_storeHandles.clear();
  const auto left = static_cast<uint16_t>(m_storeVibrationLeft * 65535.0f);
  const auto right = static_cast<uint16_t>(m_storeVibrationRight * 65535.0f);
  for (int32_t slot = 0; slot < kStoreControllers; ++slot) {
    if (handles[slot] == 0) continue;
    m_storeControllers.push_back(slot);
    m_storeHandles[slot] = handles[slot];
    api->TriggerVibration(handles[slot], left, right);
  }
  for (auto& [name, set] : m_actionSets) set.Update(handles);
}

bool cInputStoreControllers::InUse() {
  cXScopedLock guard(m_lock);
  return !m_actionSets.empty() && !m_storeControllers.empty();
}

// The input forwards its store calls.
void cXControll::SetStoreInputActive(bool active) { m_store->SetStoreInputActive(active); }
bool cXControll::IsStoreInputActive() { return m_store->IsStoreInputActive(); }
void cXControll::AddActionSet(const std::string& name) { m_store->AddActionSet(name); }
cStoreActionSetAccess cXControll::GetActionSet(const std::string& name) { return m_store->GetActionSet(name); }
void cXControll::ActivateActionSet(int32_t controller, const std::string& name) {
  m_store->ActivateActionSet(controller, name);
}
void cXControll::ApplyActionSet(int32_t controller, const std::string& name) {
  m_store->ApplyActionSet(controller, name);
}
void cXControll::SetVibration(float left, float right) { m_store->SetVibration(left, right); }
std::vector<int32_t> cXControll::GetControllerIndices() { return m_store->GetControllerIndices(); }
int32_t cXControll::GetDigitalAction(const std::string& action) { return m_store->GetDigitalAction(action); }
sInputPair cXControll::GetAnalogAction(const std::string& action) { return m_store->GetAnalogAction(action); }

}  // namespace zqv
