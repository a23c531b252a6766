#include "ui/internal/draw_settings.h"

#include <algorithm>

#include "ui/dialog_base.h"

namespace zqv {

const std::string& cDialogDrawSettings::GetShaderName(const cDialogBase& owner) {
  const std::string& own = owner.drawSettings.shaderName;
  if (!own.empty() || owner.GetParent() == nullptr) return own;
  return GetShaderName(*owner.GetParent());
}

int32_t cDialogDrawSettings::GetWorldSpriteLayer(const cDialogBase& owner) {
  int32_t largest = owner.drawSettings.spriteLayer;
  for (const cDialogBase* control = owner.GetParent(); control != nullptr; control = control->GetParent()) {
    largest = std::max(largest, control->drawSettings.spriteLayer);
  }
  return largest;
}

const std::string& cDialogDrawSettings::GetDefaultFontName(const cDialogBase& owner) {
  static const std::string kNone;
  for (const cDialogBase* control = &owner; control != nullptr; control = control->GetParent()) {
    if (!control->drawSettings.defaultFontName.empty()) return control->drawSettings.defaultFontName;
  }
  return kNone;
}

}  // namespace zqv
