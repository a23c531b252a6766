// What a root keeps for its dialog set: the set's templates (owned; the
// root deletes them after its children) and the separation switch (the
// frame update only flushes a separated root, without layout or drawing).
#pragma once

#include <memory>
#include <vector>

namespace zqv {

class cDialogBase;

class cDialogRootSet {
 public:
  void SetSeparated(bool value) { separated = value; }
  bool IsSeparated() const { return separated; }
  // The loader hands a set's templates over by swapping its list with this.
  std::vector<std::unique_ptr<cDialogBase>>& Templates() { return templates; }
  void ClearTemplates() { templates.clear(); }

 private:
  bool separated = false;
  std::vector<std::unique_ptr<cDialogBase>> templates;
};

}  // namespace zqv
