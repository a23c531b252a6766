// Test dialogs for the play screen's tests: controls made by name under a
// root the test owns.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace zqv::playtest {

// A new control of that name as the root's child, shown or hidden alone.
template <class T = cDialog>
T* AddTestControl(cDialog* root, const std::string& name, bool visible = true) {
  T* control = new T(name.c_str());
  root->AddChild(control, true);
  control->SetVisible(visible, false);
  return control;
}

}  // namespace zqv::playtest
