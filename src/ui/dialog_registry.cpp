#include "ui/dialog_registry.h"

#include <algorithm>
#include <unordered_set>

#include "kernel/debug.h"
#include "kernel/locks.h"
#include "ui/dialog_base.h"

namespace zqv {

cXCriticalSection& GetDialogLock() {
  static cXCriticalSection lock;
  return lock;
}

std::unordered_map<std::string, cDialogBase*>& DialogRegistry() {
  static std::unordered_map<std::string, cDialogBase*> registry;
  return registry;
}

std::vector<cDialogBase*>& TopLevelDialogs() {
  static std::vector<cDialogBase*> dialogs;
  return dialogs;
}

namespace {

std::unordered_set<const cDialogBase*>& LiveDialogs() {
  static std::unordered_set<const cDialogBase*> live;
  return live;
}

}  // namespace

void NoteDialogCreated(const cDialogBase* control) {
  cXScopedLock guard(GetDialogLock());
  LiveDialogs().insert(control);
}

void NoteDialogDestroyed(const cDialogBase* control) {
  cXScopedLock guard(GetDialogLock());
  LiveDialogs().erase(control);
}

bool IsLiveDialog(const cDialogBase* control) {
  if (control == nullptr) return false;
  cXScopedLock guard(GetDialogLock());
  return LiveDialogs().count(control) != 0;
}

void RegisterDialogName(const char* name, cDialogBase* control, bool warnDuplicate) {
  if (name == nullptr) return;
  cXScopedLock guard(GetDialogLock());
  auto& registry = DialogRegistry();
  auto found = registry.find(name);
  if (found != registry.end()) {
    if (warnDuplicate) XLog(LOG_FATAL, "cDialogBase", "FIX ME! [%s]", name);
    found->second = control;
    return;
  }
  registry.emplace(name, control);
}

void EraseDialogName(const char* name, const cDialogBase* control) {
  if (name == nullptr) return;
  cXScopedLock guard(GetDialogLock());
  auto& registry = DialogRegistry();
  auto found = registry.find(name);
  if (found != registry.end() && found->second == control) registry.erase(found);
}

cDialogBase* FindDialog(const char* name) {
  if (name == nullptr) return nullptr;
  cXScopedLock guard(GetDialogLock());
  std::vector<std::string> parts;
  std::string text(name);
  size_t start = 0;
  // Only the first two parts are ever followed.
  while (start <= text.size() && parts.size() < 3) {
    size_t bar = text.find('|', start);
    size_t end = bar == std::string::npos ? text.size() : bar;
    if (end > start) parts.push_back(text.substr(start, end - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (parts.empty()) return nullptr;
  auto& registry = DialogRegistry();
  auto found = registry.find(parts[0]);
  if (found == registry.end()) {
    XLog(LOG_WARNING, "cDialogBase", "Search failed [%s]", name);
    return nullptr;
  }
  if (parts.size() == 2) return found->second->FindByName(parts[1].c_str());
  return found->second;
}

cDialogBase* FindDialogOfType(const char* name, int32_t typeId) {
  cDialogBase* control = FindDialog(name);
  return control != nullptr && control->GetType() == typeId ? control : nullptr;
}

cDialogBase* FindDialogWindow(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_DIALOG); }
cDialogBase* FindDialogText(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_TEXT); }
cDialogBase* FindDialogCheckbox(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_CHECKBOX); }
cDialogBase* FindDialogSlider(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_SLIDER); }
cDialogBase* FindDialogButton(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_BUTTON); }
cDialogBase* FindDialogRadioPanel(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_RADIOPANEL); }
cDialogBase* FindDialogImage(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_IMAGE); }
cDialogBase* FindDialogContainer(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_CONTAINER); }
cDialogBase* FindDialogProgressBar(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_PROGRESSBAR); }
cDialogBase* FindDialogTextBox(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_TEXTBOX); }

int32_t ReloadAllDialogResources() {
  std::vector<cDialogBase*>& roots = TopLevelDialogs();
  for (cDialogBase* root : roots) root->ReloadResources();
  return static_cast<int32_t>(roots.size());
}

void DeleteTopLevelDialogs() {
  // Each destructor takes its root out of the list.
  std::vector<cDialogBase*>& roots = TopLevelDialogs();
  while (!roots.empty()) {
    cDialogBase* root = roots.front();
    delete root;
    // A root whose destructor somehow left it listed must not be deleted twice.
    auto again = std::find(roots.begin(), roots.end(), root);
    if (again != roots.end()) roots.erase(again);
  }
}

}  // namespace zqv
