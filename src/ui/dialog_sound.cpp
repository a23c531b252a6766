#include "kernel/kernel.h"
#include "ui/dialog_base.h"
#include "ui/dialog_settings.h"

namespace zqv {

void cDialogBase::PlayClickSound() {
  if (sound.IsNull()) return;
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_manSound == nullptr) return;
  // The sound manager's effects and sources are reached once it exists
  // (see README, "Not yet").
}

}  // namespace zqv
