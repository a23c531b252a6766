#include "ui/dialog_effects.h"

namespace zqv {

void cDialogEffects::Update(float frameTime) { (void)frameTime; }

void cDialogEffects::Remove(cDialogBase* control, const std::string& type) {
  (void)control;
  (void)type;
}

cDialogEffects& DialogEffects() {
  static cDialogEffects* effects = new cDialogEffects();
  return *effects;
}

}  // namespace zqv
