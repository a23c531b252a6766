#include "ui/controls/dialog_radio_panel.h"

#include <algorithm>

#include "ui/controls/dialog_checkbox.h"
#include "ui/dialog_property.h"

namespace zqv {

cDialogRadioPanel::cDialogRadioPanel() = default;

cDialogRadioPanel::cDialogRadioPanel(const char* controlName) : cDialogProxy(controlName) {}

cDialogRadioPanel::~cDialogRadioPanel() {
  for (cDialogCheckbox* checkbox : linkedEntries) checkbox->Unlink();
  linkedEntries.clear();
}

int32_t cDialogRadioPanel::Update(float frameTime) {
  (void)frameTime;
  return 0;
}

int32_t cDialogRadioPanel::GetEntryCount() const {
  return static_cast<int32_t>(linkedEntries.size()) + GetChildCount();
}

cDialogBase* cDialogRadioPanel::GetEntry(int32_t entry) {
  if (entry < 0 || entry >= GetEntryCount()) return nullptr;
  const auto linked = static_cast<int32_t>(linkedEntries.size());
  if (entry < linked) return linkedEntries[static_cast<size_t>(entry)];
  return GetChild(entry - linked);
}

void cDialogRadioPanel::AddLinkedEntry(cDialogCheckbox* checkbox) {
  if (checkbox != nullptr) linkedEntries.push_back(checkbox);
}

void cDialogRadioPanel::RemoveLinkedEntry(cDialogCheckbox* checkbox) {
  linkedEntries.erase(std::remove(linkedEntries.begin(), linkedEntries.end(), checkbox), linkedEntries.end());
}

void cDialogRadioPanel::SetIndex(int32_t value, bool notify, bool force) {
  const int32_t count = GetEntryCount();
  if (value > count - 1) value = count - 1;
  if (value < 0) value = 0;
  const bool changed = alwaysClick || value != index;
  index = value;
  // Entries that are no checkboxes are passed over.
  for (int32_t i = 0; i < count; ++i) {
    if (auto* checkbox = dynamic_cast<cDialogCheckbox*>(GetEntry(i))) checkbox->SetChecked(i == index, notify, false);
  }
  if (force) QueueEvent("onValueChanged");
  if (changed) {
    QueueEvent("onValueChanged");
    if (notify && parent != nullptr && messageHook) messageHook(this, 2);
  }
}

void cDialogRadioPanel::SetCheckable(bool value) {
  for (int32_t i = 0; i < GetEntryCount(); ++i) {
    if (auto* checkbox = dynamic_cast<cDialogCheckbox*>(GetEntry(i))) checkbox->SetCheckable(value);
  }
}

void cDialogRadioPanel::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  if (event == "down") {
    SetFocusFlag(true);
    QueueEvent("onClick");
  } else if (event == "up") {
    if (!GetFocusFlag() || IsDisabledInTree()) {
      // Puts back the check marks the click may have changed.
      SetIndex(index, true, false);
    } else if (auto* clicked = dynamic_cast<cDialogCheckbox*>(child); clicked != nullptr && clicked->IsCheckable()) {
      for (int32_t i = 0; i < GetEntryCount(); ++i) {
        cDialogBase* entry = GetEntry(i);
        if (entry == clicked && !entry->IsDisabledInTree()) {
          SetIndex(i, true, false);
          break;
        }
      }
    }
    SetFocusFlag(false);
    QueueEvent("onUp");
    QueueEvent("onClickUp");
  } else if (event == "lostFocus") {
    SetFocusFlag(false);
    QueueEvent("onLostFocus");
  }
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

bool cDialogRadioPanel::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (property == "down" || property == "up") {
    OnChildEvent(nullptr, property, 0);
    return true;
  }
  if (kind != DIALOG_PROPERTY_NUMBER) return false;
  if (property == "index") {
    SetIndex(PropertyInt(value), true, false);
    return true;
  }
  if (property == "checkable") {
    SetCheckable(PropertyNumber(value) != 0.0f);
    return true;
  }
  return false;
}

}  // namespace zqv
