#include "ui/dialog_callbacks.h"

#include <map>

#include "ui/dialog_context.h"

namespace zqv {

namespace {

// The meeting point of the areas that register and the scripts that run.
std::map<std::string, std::function<void()>>& callbacks() { return GetDialogContext().namedCallbacks; }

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
