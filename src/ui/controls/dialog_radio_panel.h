// The radio panel: exactly the entry at its index is checked. Its entries
// are the checkboxes linked to it by name, then its own children. It draws
// nothing; a click on an entry selects it and reports the index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogCheckbox;

class cDialogRadioPanel : public cDialogProxy<cDialogRadioPanel, DIALOG_TYPE_RADIOPANEL> {
 public:
  cDialogRadioPanel();
  explicit cDialogRadioPanel(const char* controlName);
  // Unlinks the linked checkboxes, which live on.
  ~cDialogRadioPanel() override;

  int32_t Update(float frameTime) override;
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Clamps the index to the entries, checks that entry alone and reports a
  // change (notify); force queues "onValueChanged" once more.
  void SetIndex(int32_t value, bool notify, bool force);
  int32_t GetIndex() const { return index; }
  // The index the dialog file gave, as written.
  void SetStartIndex(int32_t value) { startIndex = value; }
  int32_t GetStartIndex() const { return startIndex; }
  int32_t GetEntryCount() const;
  // Linked checkboxes first, then the children; null outside the entries.
  cDialogBase* GetEntry(int32_t entry);
  void SetAlwaysClick(bool value) { alwaysClick = value; }
  bool GetAlwaysClick() const { return alwaysClick; }
  void SetCheckable(bool value);
  // Appends a checkbox to the linked entries (not owned).
  void AddLinkedEntry(cDialogCheckbox* checkbox);
  void RemoveLinkedEntry(cDialogCheckbox* checkbox);
  const std::vector<cDialogCheckbox*>& GetLinkedEntries() const { return linkedEntries; }

  int32_t index = 0;
  int32_t startIndex = 0;
  bool alwaysClick = false;  // every selection counts as a change
  std::vector<cDialogCheckbox*> linkedEntries;
};

}  // namespace zqv
