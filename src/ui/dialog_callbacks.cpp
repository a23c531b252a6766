#include "ui/dialog_callbacks.h"

#include <map>

namespace zqv {

namespace {

// process-wide: the table is the meeting point of the areas that register
// and those that run, as the dialog registry is.
std::map<std::string, std::function<void()>>& callbacks() {
  static std::map<std::string, std::function<void()>> table;
  return table;
}

}  // namespace

void RegisterDialogCallback(const std::string& name, std::function<void()> callback) {
  callbacks()[name] = std::move(callback);
}

void UnregisterDialogCallback(const std::string& name) { callbacks().erase(name); }

bool RunDialogCallback(const std::string& name) {
  const auto found = callbacks().find(name);
  if (found == callbacks().end() || !found->second) return false;
  // A copy: the callback may unregister itself.
  const std::function<void()> callback = found->second;
  callback();
  return true;
}

}  // namespace zqv
