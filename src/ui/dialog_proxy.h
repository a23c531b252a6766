// Stands between cDialogBase and each widget class: constructs the base and
// stamps the widget's type id.
#pragma once

#include "ui/dialog_base.h"

namespace zqv {

template <class T, int32_t TypeId>
class cDialogProxy : public cDialogBase {
 public:
  static constexpr int32_t kTypeId = TypeId;

  cDialogProxy() { type = TypeId; }
  explicit cDialogProxy(const char* controlName) : cDialogBase(controlName) { type = TypeId; }
  cDialogProxy(int32_t ignored, const char* controlName) : cDialogBase(ignored, controlName) { type = TypeId; }
  explicit cDialogProxy(int32_t ignored) : cDialogBase(ignored) { type = TypeId; }
};

}  // namespace zqv
