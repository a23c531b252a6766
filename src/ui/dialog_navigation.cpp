#include "ui/dialog_navigation.h"

#include "ui/dialog_base.h"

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

// The settings are kept; the highlight control is made by the key focus.
void cDialogBase::SetSelectKey(bool enabled, bool useImage) {
  selectKeyEnabled = enabled;
  highlightIsImage = useImage;
}

void cDialogBase::SetSelectTexture(const std::string& picture) { selectTexture = picture; }

void cDialogBase::SetSelectShader(const std::string& shader) { selectShader = shader; }

}  // namespace zqv
