#include "ui/internal/color.h"

#include "ui/dialog_base.h"
#include "ui/dialog_values.h"

namespace zqv {

void cDialogColor::SetColorText(const std::string& text) {
  if (text.empty()) return;
  ParseColor(color, text.c_str());
}

sDialogColor cDialogColor::GetWorldColor(cDialogBase& owner) {
  sDialogColor own = owner.GetColor();
  cDialogBase* parent = owner.GetParent();
  if (parent == nullptr) return own;
  sDialogColor above = parent->GetWorldColor();
  return sDialogColor{above.r * own.r / 255.0f, above.g * own.g / 255.0f, above.b * own.b / 255.0f,
                      above.a * own.a / 255.0f};
}

}  // namespace zqv
