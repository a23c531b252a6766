#include "ui/dialog_text.h"

#include "fs/language.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable_table.h"
#include "ui/dialog_settings.h"

namespace zqv {

std::u16string cDialogText::GetText() { return GetDisplayText(); }

void cDialogText::SetText(const std::u16string& value) {
  textId.clear();
  text = value;
}

std::u16string cDialogText::GetDisplayText() {
  std::u16string shown = textId.empty() ? text : GetCurrentLanguage()->getTextW(textId);
  if (!expand || shown.rfind(u"^!", 0) == 0) return shown;
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_variableTable == nullptr) return shown;
  std::u16string expanded;
  kernel->m_variableTable->ExpandWide(shown, expanded);
  return expanded;
}

void cDialogBase::SetTextUtf8(const std::string& value) {
  if (type != DIALOG_TYPE_TEXT) return;
  if (auto* label = dynamic_cast<cDialogText*>(this)) label->SetText(Utf8ToWideString(value));
}

}  // namespace zqv
