#include "ui/dialog_navigation.h"

namespace zqv {

std::vector<cDialogBase*>& SelectableControls() {
  static std::vector<cDialogBase*> controls;
  return controls;
}

double& SelectStartTime() {
  static double start = 0.0;
  return start;
}

void UpdateMenuNavigation(float frameTime) { (void)frameTime; }

}  // namespace zqv
