#include "ui/internal/event_scripts.h"

#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "ui/dialog_base.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

cDialogEventScripts::cDialogEventScripts() = default;
cDialogEventScripts::~cDialogEventScripts() = default;

void cDialogEventScripts::QueueEvent(cDialogBase* control, const std::string& event) {
  cXScopedLock guard(GetDialogLock());
  DialogEventQueue().emplace_back(event, control);
}

void cDialogEventScripts::RunEvent(const cDialogBase& control, const std::string& event) const {
  cDialogScript* script = FindEvent(event);
  if (script == nullptr) return;
  cXKernel* kernel = DialogKernel();
  if (kernel != nullptr && kernel->m_variableTable != nullptr) {
    cVariable* variable = kernel->m_variableTable->Get("thisDialog");
    variable->SetString(control.naming.Text());
  }
  ArithmeticExpressionNode result;
  script->Execute(result);
}

cDialogScript* cDialogEventScripts::FindEvent(const std::string& event) const {
  auto found = events.find(event);
  return found != events.end() ? found->second : nullptr;
}

void cDialogEventScripts::AddEvent(const std::string& event, cDialogScript* script) {
  if (script == nullptr) return;
  events[event] = script;
  ownedScripts.emplace_back(script);
}

void cDialogEventScripts::ShareEvents(const cDialogEventScripts& prototype) {
  if (&prototype.events != &events) events = prototype.events;
}

void cDialogEventScripts::Clear() {
  // A deleted control's scripts must not stay callable by name.
  if (!GlobalDialogScripts().empty()) {
    for (const std::unique_ptr<cDialogScript>& script : ownedScripts) ForgetGlobalDialogScript(script.get());
  }
  events.clear();
  ownedScripts.clear();
}

}  // namespace zqv
