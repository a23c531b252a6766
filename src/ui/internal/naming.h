// A control's name (absent or a text) and whether searches by name enter
// its subtree. Renaming a control in a tree moves its registry entry.
#pragma once

#include <string>

#include "ui/dialog_owned_text.h"

namespace zqv {

class cDialogBase;

class cDialogName {
 public:
  const char* Get() const { return name.Get(); }
  // The name, empty when absent.
  const std::string& Text() const { return name.Str(); }
  // False for an absent name or a null text.
  bool Equals(const char* text) const { return name.Equals(text); }
  // The name alone, the registry untouched.
  void SetQuietly(const char* text) { name.Set(text); }
  // A named control with a parent leaves the registry under its old name
  // and enters it under the new one (unless null).
  static void SetName(cDialogBase& owner, const char* text);
  void SetSearchable(bool value) { searchable = value; }
  // Depth-first search of the owner's subtree; a subtree that is not
  // searchable is skipped whole.
  static cDialogBase* FindByName(cDialogBase& owner, const char* text);

 private:
  cOwnedText name;
  bool searchable = true;
};

}  // namespace zqv
