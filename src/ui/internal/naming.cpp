#include "ui/internal/naming.h"

#include "kernel/locks.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

void cDialogName::SetName(cDialogBase& owner, const char* text) {
  cDialogName& own = owner.naming;
  if (!own.name.IsNull() && owner.GetParent() != nullptr) {
    cXScopedLock guard(GetDialogLock());
    EraseDialogName(own.name.Get(), &owner);
    if (text != nullptr) RegisterDialogName(text, &owner, false);
  }
  own.name.Set(text);
}

cDialogBase* cDialogName::FindByName(cDialogBase& owner, const char* text) {
  const cDialogName& own = owner.naming;
  if (text == nullptr || !own.searchable) return nullptr;
  if (own.name.Equals(text)) return &owner;
  for (cDialogBase* child : owner.GetChildren()) {
    if (cDialogBase* found = child->FindByName(text)) return found;
  }
  return nullptr;
}

}  // namespace zqv
