#include "ui/settings/dialog_settings.h"

#include "kernel/kernel.h"

namespace zqv {

sDialogFrameworkSettings& GetDialogFrameworkSettings() {
  static sDialogFrameworkSettings settings;
  return settings;
}

cXKernel* DialogKernel() {
  sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  return settings.kernel != nullptr ? settings.kernel : GetKernel();
}

}  // namespace zqv
