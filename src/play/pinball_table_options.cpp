// The room, light and control options of the play screen: each table keeps
// its own light settings in variables named by control and table id, the
// binding labels show key and button names, and dust floats in the room.
#include <string>

#include "kernel/controll.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/internal/room_options.h"
#include "play/internal/room_particles.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "table/table.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"

namespace zqv {

namespace {

// In the order they are restored.
constexpr const char* kRestoredSliders[] = {
    "slider_led_coloring_hue", "slider_led_coloring_saturation",
    "slider_coloring_hue",     "slider_coloring_saturation",
    "slider_lightmap",         "slider_light",
    "slider_lightmap_force",   "slider_flashing",
    "slider_afterglow",        "slider_ledmod",
};
// In the order they are stored.
constexpr const char* kStoredSliders[] = {
    "slider_flashing",       "slider_afterglow",           "slider_ledmod",
    "slider_lightmap_force", "slider_led_coloring_hue",    "slider_led_coloring_saturation",
    "slider_coloring_hue",   "slider_coloring_saturation", "slider_lightmap",
    "slider_light",
};

cDialogSlider* FindSlider(const char* name) {
  return static_cast<cDialogSlider*>(FindControl(name, DIALOG_TYPE_SLIDER));
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Two-word names take two lines.
std::string OneWordALine(std::string name) {
  for (char& c : name) {
    if (c == ' ') c = '\n';
  }
  return name;
}

}  // namespace

void cRoomOptions::RestoreLight(c_pinballtable& s) {
  if (s.table == nullptr || s.variables == nullptr) return;
  const std::string id = s.table->getTableId();
  if (id.empty()) return;
  if (auto* room = static_cast<cDialogRadioPanel*>(FindControl("switch_room", DIALOG_TYPE_RADIOPANEL))) {
    // Its control message changes the room.
    room->SetIndex(static_cast<int32_t>(s.variables->Get("switch_room_" + id)->GetFloat()), true, false);
  }
  for (const char* name : kRestoredSliders) {
    if (cDialogSlider* slider = FindSlider(name)) {
      slider->SetValue(s.variables->Get(std::string(name) + "_" + id)->GetFloat(), false, false);
    }
  }
  // Its script applies the restored settings.
  if (cDialogSlider* ledmod = FindSlider("slider_ledmod")) ledmod->QueueEvent("onValueChanged");
}

void cRoomOptions::SaveLight(c_pinballtable& s) {
  if (s.table == nullptr || s.variables == nullptr || s.tableLoaded != 0) return;
  const std::string id = s.table->getTableId();
  if (id.empty()) return;
  auto* room = static_cast<cDialogRadioPanel*>(FindControl("switch_room", DIALOG_TYPE_RADIOPANEL));
  if (room == nullptr) return;
  s.variables->Get("switch_room_" + id)->SetInt(room->GetIndex());
  for (const char* name : kStoredSliders) {
    if (cDialogSlider* slider = FindSlider(name))
      s.variables->Get(std::string(name) + "_" + id)->SetFloat(slider->GetValue());
  }
}

std::string cKeyLabels::KeyLabelText(int32_t key) {
  if (key == -1) return "NONE";
  std::string name = cXControll::GetKeyName(key);
  ReplaceAll(name, "CTRL", "CONTROL");
  return OneWordALine(name);
}

std::string cKeyLabels::GamepadLabelText(int32_t button) {
  if (button == -1) return "NONE";
  return OneWordALine(cXControll::GetGamepadButtonName(button));
}

void cKeyLabels::WriteLabel(const char* control, const std::string& name, bool add) {
  cDialogBase* found = FindControl(control);
  if (found == nullptr) return;
  if (found->GetType() == DIALOG_TYPE_BUTTON) {
    auto* button = static_cast<cDialogButton*>(found);
    std::string text = name;
    if (add) {
      const std::string shown = button->GetLabel() != nullptr ? WideToUtf8(button->GetLabel()->GetDisplayText()) : "";
      text = shown + "\n" + name;
    }
    button->SetLabel(text);
  } else if (found->GetType() == DIALOG_TYPE_TEXT) {
    auto* label = static_cast<cDialogText*>(found);
    label->SetTextUtf8(add ? WideToUtf8(label->GetDisplayText()) + "\n" + name : name);
  }
}

void c_pinballtable::SetKeyLabel(const char* control, int32_t key) {
  cKeyLabels::WriteLabel(control, cKeyLabels::KeyLabelText(key), false);
}
void c_pinballtable::AddKeyLabel(const char* control, int32_t key) {
  cKeyLabels::WriteLabel(control, cKeyLabels::KeyLabelText(key), true);
}
void c_pinballtable::SetGamepadLabel(const char* control, int32_t button) {
  cKeyLabels::WriteLabel(control, cKeyLabels::GamepadLabelText(button), false);
}
void c_pinballtable::UpdateDustParticles() { m_particles->UpdateDustParticles(clock, variables, camera); }

void c_pinballtable::AddGamepadLabel(const char* control, int32_t button) {
  cKeyLabels::WriteLabel(control, cKeyLabels::GamepadLabelText(button), true);
}

}  // namespace zqv
