// Control messages as the screens read them: "DIALOG", the type id, the
// parent's and the control's names, then the values of the control's type.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cDialogBase;

// The message text of a report, empty when the type and kind make none.
std::string FormatControlMessage(cDialogBase* control, int32_t kind);

class cDialogMessage {
 public:
  explicit cDialogMessage(const char* text = nullptr) { Parse(text); }
  // Fills the fields; a text that is no control message leaves the defaults.
  void Parse(const char* text);
  const std::string& GetControlName() const { return controlName; }

  std::string parentName;
  std::string controlName;
  int32_t value = 0;     // the last integer of the variant
  float fValue = -1.0f;  // a slider's value
  int32_t extra = -1;    // the first of two integers
  std::string itemText;  // a rolling scroll panel's item: the text after "||"
  int32_t typeId = 0;
};

}  // namespace zqv
