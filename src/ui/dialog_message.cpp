#include "ui/dialog_message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kernel/debug.h"
#include "kernel/locks.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_hit_box.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_scroller.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_base.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// The texts must fit the screens' 256-byte message buffers.
constexpr size_t kMaxMessageLength = 255;

const char* NameOf(const cDialogBase* control) {
  const char* name = control != nullptr ? control->GetName() : nullptr;
  return name != nullptr ? name : "";
}

// "DIALOG type parent name" and the given values.
std::string Words(cDialogBase* control, const std::string& values) {
  std::string text = "DIALOG " + std::to_string(control->GetType()) + " " + NameOf(control->GetParent()) + " " +
                     NameOf(control) + " " + values;
  return text;
}

// The leading integer of a word; false when it starts with none.
bool ReadInt(const std::string& word, int32_t* out) {
  const char* start = word.c_str();
  char* end = nullptr;
  long number = std::strtol(start, &end, 10);
  if (end == start) return false;
  *out = static_cast<int32_t>(number);
  return true;
}

bool ReadFloat(const std::string& word, float* out) {
  const char* start = word.c_str();
  char* end = nullptr;
  float number = std::strtof(start, &end);
  if (end == start) return false;
  *out = number;
  return true;
}

}  // namespace

std::string FormatControlMessage(cDialogBase* control, int32_t kind) {
  if (control == nullptr) return std::string();
  switch (control->GetType()) {
    case DIALOG_TYPE_TEXT:
    case DIALOG_TYPE_TEXTBOX: return Words(control, std::to_string(kind));
    case DIALOG_TYPE_BUTTON:
    case DIALOG_TYPE_DYNBUTTON: return kind == 1 || kind == 5 ? Words(control, std::to_string(kind)) : std::string();
    case DIALOG_TYPE_SLIDERBUTTON: return Words(control, "1");
    case DIALOG_TYPE_CHECKBOX:
      if (auto* checkbox = dynamic_cast<cDialogCheckbox*>(control)) {
        return Words(control, std::string(checkbox->IsChecked() ? "1" : "0") + " 2");
      }
      return std::string();
    case DIALOG_TYPE_SLIDER:
      if (auto* slider = dynamic_cast<cDialogSlider*>(control)) {
        char value[64];
        std::snprintf(value, sizeof(value), "%f %d", static_cast<double>(slider->GetValue()), kind);
        return Words(control, value);
      }
      return std::string();
    case DIALOG_TYPE_RADIOPANEL:
      if (auto* panel = dynamic_cast<cDialogRadioPanel*>(control)) {
        return Words(control, std::to_string(panel->GetIndex()) + " 1");
      }
      return std::string();
    case DIALOG_TYPE_SELECTER:
      if (auto* selecter = dynamic_cast<cDialogSelecter*>(control)) {
        return Words(control, std::to_string(selecter->GetIndex()) + " 2");
      }
      return std::string();
    case DIALOG_TYPE_SCROLLER:
      if (auto* scroller = dynamic_cast<cDialogScroller*>(control)) {
        return Words(control, std::to_string(scroller->GetIndex()) + " 2");
      }
      return std::string();
    case DIALOG_TYPE_ROLLER:
      if (auto* roller = dynamic_cast<cDialogRollingScrollPanel*>(control)) {
        const int32_t index = roller->GetIndex();
        return Words(control, std::to_string(index) + " " + std::to_string(kind) + "||" + roller->GetItemText(index));
      }
      return std::string();
    case DIALOG_TYPE_HITBOX:
      if (auto* hitBox = dynamic_cast<cDialogHitBox*>(control)) {
        return Words(control, std::to_string(hitBox->GetLastArea()) + " " + std::to_string(kind));
      }
      return std::string();
    default: return std::string();
  }
}

void QueueControlMessage(cDialogBase* control, int32_t kind) {
  std::string text = FormatControlMessage(control, kind);
  if (text.empty()) return;
  if (text.size() > kMaxMessageLength) {
    XLog(LOG_ERROR, "cDialogBase", "Control message too long, not sent [%s]", NameOf(control));
    return;
  }
  cXScopedLock guard(GetDialogLock());
  DialogMessageQueue().push_back(std::move(text));
}

void cDialogMessage::Parse(const char* text) {
  itemText.clear();
  typeId = 0;
  value = 0;
  extra = -1;
  fValue = -1.0f;
  if (text == nullptr) return;

  int32_t number = 0;
  if (std::sscanf(text, "DIALOG %d", &number) == 1) typeId = number;

  std::istringstream words(text);
  std::string word;
  if (!(words >> word) || word != "DIALOG") return;
  if (words >> word) ReadInt(word, &typeId);
  if (!(words >> parentName)) return;
  if (!(words >> controlName)) return;

  switch (typeId) {
    case DIALOG_TYPE_TEXT:
    case DIALOG_TYPE_BUTTON:
    case DIALOG_TYPE_TEXTBOX:
    case DIALOG_TYPE_DYNBUTTON:
      if (words >> word) ReadInt(word, &value);
      break;
    case DIALOG_TYPE_CHECKBOX:
    case DIALOG_TYPE_RADIOPANEL:
    case DIALOG_TYPE_ROLLER:
    case DIALOG_TYPE_SELECTER:
    case DIALOG_TYPE_HITBOX:
      if (words >> word) ReadInt(word, &extra);
      if (words >> word) ReadInt(word, &value);
      break;
    case DIALOG_TYPE_SLIDER:
      if (words >> word) ReadFloat(word, &fValue);
      if (words >> word) ReadInt(word, &value);
      break;
    default: break;
  }
  if (typeId == DIALOG_TYPE_ROLLER) {
    const char* bars = std::strstr(text, "||");
    if (bars != nullptr) itemText = bars + 2;
  }
}

}  // namespace zqv
