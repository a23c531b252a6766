#include "ui/dialog_hooks.h"

#include <atomic>
#include <memory>

#include "kernel/kernel.h"
#include "kernel/kernel_slot.h"
#include "kernel/platform_helpers.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {

namespace {

// The framework's state for one kernel: a second kernel starts with none of
// the first one's dialogs, effects, queues or settings.
struct sDialogUiPart : iKernelApplicationPart {
  sDialogContext context;
  sDialogFrameworkSettings settings;
  cDialogEffects effects;
  std::unique_ptr<cDialogSettings> store;  // made by the first load
};

sDialogUiPart& MakeUiPart(cXKernel* kernel) {
  sDialogUiPart& part = kernel->GetApplicationPart<sDialogUiPart>();
  kernel->m_uiPart.store(&part, std::memory_order_release);
  return part;
}

// Read many times a frame: the kernel keeps the part's address.
inline sDialogUiPart& UiPart() {
  cXKernel* kernel = CurrentKernel();
  iKernelApplicationPart* part = kernel->m_uiPart.load(std::memory_order_acquire);
  return part != nullptr ? static_cast<sDialogUiPart&>(*part) : MakeUiPart(kernel);
}

}  // namespace

sDialogContext& GetDialogContext() { return UiPart().context; }

sDialogFrameworkSettings& GetDialogFrameworkSettings() { return UiPart().settings; }

cXKernel* DialogKernel() {
  cXKernel* loaded = UiPart().settings.kernel;
  return loaded != nullptr ? loaded : CurrentKernel();
}

cDialogEffects& DialogEffects() { return UiPart().effects; }

cDialogSettings& DialogSettingsStore() {
  sDialogUiPart& part = UiPart();
  if (part.store == nullptr) part.store = std::make_unique<cDialogSettings>("settings");
  part.settings.store = part.store.get();
  return *part.store;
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
