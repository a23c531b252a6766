#include "ui/dialog_base.h"

namespace zqv {

// The pointer queries over the hit rectangle come with the frame update.
int32_t cDialogBase::GetPointerDown() { return 0; }

int32_t cDialogBase::GetPointerPressed() { return 0; }

}  // namespace zqv
