// Named callbacks the dialogs' buttons run by name ("back2menu"): a higher
// area registers one where it owns the action, a lower one runs it without
// knowing who answers. Running a name nobody registered does nothing.
#pragma once

#include <functional>
#include <string>

namespace zqv {

// Replaces a callback of the same name.
void RegisterDialogCallback(const std::string& name, std::function<void()> callback);
void UnregisterDialogCallback(const std::string& name);
// True when a callback of the name ran.
bool RunDialogCallback(const std::string& name);

}  // namespace zqv
