#include "ui/settings/dialog_settings.h"

#include "kernel/kernel.h"

namespace zqv {

cXKernel* DialogKernel() {
  sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  return settings.kernel != nullptr ? settings.kernel : GetKernel();
}

}  // namespace zqv
