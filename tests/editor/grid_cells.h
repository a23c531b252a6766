// The editors' grid cell controls, for tests that fill the icon grid.
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"

namespace zqv::editortest {

// Cell n's button, hidden window and two labels under the root.
inline void AddGridCell(cDialog* root, int32_t n) {
  const std::string cell = std::to_string(n);
  root->AddChild(new cDialogButton(("gridButton" + cell).c_str()), true);
  auto* window = new cDialog(("gridDialog" + cell).c_str());
  window->SetVisible(false, false);
  root->AddChild(window, true);
  root->AddChild(new cDialogText(("bord_text_" + cell).c_str()), true);
  root->AddChild(new cDialogText(("bord_textb_" + cell).c_str()), true);
}

}  // namespace zqv::editortest
