#include "ui/dialog_hooks.h"

#include "kernel/kernel.h"
#include "kernel/platform_helpers.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

sDialogContext& GetDialogContext() {
  // process-wide: the framework's one input and layout state.
  static sDialogContext context;
  return context;
}

void InstallDialogKernelHooks(cXKernel* kernel) {
  if (kernel == nullptr) return;
  kernel->Hooks().deleteTopDialogs = &DeleteTopLevelDialogs;
  // Text input and message boxes drop every pointer the controls hold.
  SetDialogPointerRelease(&ReleaseAllDialogPointers);
}

void RefreshDialogsAfterResize(cXKernel* kernel, bool refocus) {
  (void)kernel;
  // The focus effects start again on the new layout.
  if (refocus) {
    if (cDialogBase* focus = KeyFocusOwner()) {
      SetKeyFocus(nullptr);
      SetKeyFocus(focus);
    }
  }
  for (cDialogBase* root : TopLevelDialogs()) root->InvalidateTree();
}

}  // namespace zqv
