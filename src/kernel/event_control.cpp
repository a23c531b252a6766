#include "kernel/event_control.h"

#include <cstring>

#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

iBaseEventEntry::iBaseEventEntry(const char* name) : m_kernel(zqv::GetKernel()) {
  if (name != nullptr) std::strncpy(m_name, name, sizeof(m_name) - 1);
}

int iBaseEventEntry::OnPointerBegan(int32_t, int32_t, int32_t) { return 0; }
int iBaseEventEntry::OnPointerMoved(int32_t, int32_t, int32_t) { return 0; }
int iBaseEventEntry::OnPointerEnded(int32_t, int32_t, int32_t) { return 0; }

int iBaseEventEntry::SwitchTo(const char* name, int32_t mode) {
  if (m_controller == nullptr || name == nullptr) return 0;
  iBaseEventEntry* target = m_controller->Find(name);
  if (target == nullptr) return 0;
  if (m_controller->SetNextEntry(target) == 0) return 0;
  target->m_mode = mode;
  return 1;
}

int iBaseEventEntry::SwitchTo(const char* name, int32_t mode, int32_t currentMode) {
  if (SwitchTo(name, mode) == 0) return 0;
  if (iBaseEventEntry* current = m_controller->GetCurrentEntry()) current->m_mode = currentMode;
  return 1;
}

int iBaseEventEntry::SendToSelf(const char* text) { return SendTo(m_name, text); }

int iBaseEventEntry::SendTo(const char* name, const char* text) {
  if (m_controller != nullptr) m_controller->SendMessage(name, text);
  return 1;
}

bool iBaseEventEntry::IsCurrent() const { return m_controller != nullptr && m_controller->GetCurrentEntry() == this; }

int iBaseEventEntry::ReportPointer(int32_t slot, int32_t x, int32_t y, bool mayBegin) {
  if (slot < 0 || slot >= kPointerSlots) return 0;
  if (m_pointerPending[slot] == 0 && !mayBegin) return 0;
  m_pointerPhase[slot] = m_pointerPending[slot] == 0 ? 3 : 2;
  m_pointerPending[slot] = 1;
  m_pointerPosition[slot][0] = x;
  m_pointerPosition[slot][1] = y;
  return 1;
}

int iBaseEventEntry::SetPointer(int32_t slot, int32_t x, int32_t y) {
  ReportPointer(slot, x, y, true);
  return 1;
}

int iBaseEventEntry::TouchPointer(int32_t slot) { return SetPointer(slot, 0, 0); }

void iBaseEventEntry::DispatchPointers(int32_t count) {
  if (count > kPointerSlots) count = kPointerSlots;
  for (int32_t i = 0; i < count; ++i) {
    m_dispatchSlot = i;
    if (m_pointerPending[i] != 0) {
      const int32_t x = m_pointerPosition[i][0];
      const int32_t y = m_pointerPosition[i][1];
      switch (m_pointerPhase[i]) {
        case 3: OnPointerBegan(i, x, y); break;
        case 2: OnPointerMoved(i, x, y); break;
        case 1:
          OnPointerEnded(i, x, y);
          m_pointerPending[i] = 0;
          break;
        default: break;
      }
    }
    if (m_pointerPhase[i] > 0) --m_pointerPhase[i];
  }
  m_dispatching = 0;
}

cXEventControl::cXEventControl(cXKernel* kernel) : m_kernel(kernel) {}

cXEventControl::~cXEventControl() {
  sEntryNode* node = m_first;
  m_first = nullptr;
  while (node != nullptr) {
    sEntryNode* next = node->next;
    node->entry->Exit();
    delete node->entry;
    delete node;
    node = next;
  }
  m_previous = m_current = m_pending = nullptr;
}

bool cXEventControl::AddEntry(iBaseEventEntry* entry) {
  if (entry == nullptr) return false;
  if (Find(entry->GetName()) != nullptr) {
    XLog(LOG_INFO, "cXEventControl", "Font load....");
    return false;
  }
  sEntryNode** tail = &m_first;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = new sEntryNode{entry, nullptr};
  entry->m_controller = this;
  entry->m_kernel = m_kernel;
  entry->m_mode = 0;
  return true;
}

int cXEventControl::SetNextEntry(iBaseEventEntry* entry) {
  if (m_pending != nullptr || entry == m_current) return 0;
  m_pending = entry;
  return 1;
}

iBaseEventEntry* cXEventControl::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (sEntryNode* node = m_first; node != nullptr; node = node->next) {
    if (std::strcmp(node->entry->GetName(), name) == 0) return node->entry;
  }
  return nullptr;
}

int cXEventControl::SendMessage(const char* name, const char* text) {
  iBaseEventEntry* entry = Find(name);
  if (entry != nullptr && entry->IsActive()) entry->OnMessage(text);
  return 1;
}

int cXEventControl::Broadcast(const char* text) {
  for (sEntryNode* node = m_first; node != nullptr; node = node->next) {
    if (node->entry->IsActive()) node->entry->OnMessage(text);
  }
  return 1;
}

int cXEventControl::Update() {
  if (m_pending != nullptr) {
    if (m_current != nullptr) {
      switch (m_current->m_mode) {
        case 0:
        case 1:
          m_current->Leave();
          m_state = EVENTCONTROL_ENTER;
          break;
        case 2:
          m_current->Exit();
          m_state = EVENTCONTROL_IDLE;
          break;
        default: break;
      }
    }
    m_previous = m_current;
    m_current = m_pending;
    m_pending = nullptr;
    switch (m_current->m_mode) {
      case 0: m_state = EVENTCONTROL_INIT; break;
      case 1: m_state = EVENTCONTROL_ENTER; break;
      case 2: m_state = EVENTCONTROL_EXIT; break;
      default: break;
    }
  }
  DoStep(m_current, m_state);
  return 1;
}

int cXEventControl::DoStep(iBaseEventEntry* entry, int32_t state) {
  if (entry == nullptr) return 1;
  switch (state) {
    case EVENTCONTROL_INIT:
      entry->Init();
      m_state = EVENTCONTROL_ENTER;
      break;
    case EVENTCONTROL_ENTER:
      entry->Enter();
      m_state = EVENTCONTROL_UPDATE;
      break;
    case EVENTCONTROL_UPDATE: entry->Update(); break;
    case EVENTCONTROL_EXIT:
      entry->Exit();
      m_state = EVENTCONTROL_IDLE;
      break;
    default: XLog(LOG_INFO, "cXEventControl", "DoStep UNKNOW ST_CNT_"); break;
  }
  return 1;
}

}  // namespace zqv
