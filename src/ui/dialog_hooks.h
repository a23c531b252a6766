// Where the kernel and the render device call into the control framework.
#pragma once

namespace zqv {

class cXKernel;

// The kernel's shutdown deletes the remaining top-level dialogs; text input
// and message box requests release every pointer the controls captured.
void InstallDialogKernelHooks(cXKernel* kernel);
// After a resize: every root's tree is laid out again. With refocus the key
// focus is taken away and given back as well.
void RefreshDialogsAfterResize(cXKernel* kernel, bool refocus);

}  // namespace zqv
