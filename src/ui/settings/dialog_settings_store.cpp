#include "ui/settings/dialog_settings_store.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_pager.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

using tinyxml2::XMLElement;

namespace {

cVariableTable* Variables() {
  cXKernel* kernel = DialogKernel();
  return kernel != nullptr ? kernel->m_variableTable : nullptr;
}

// The variable's value as that type, read under its lock.
cVariableData Peek(cVariableTable* table, const std::string& key, VAR_TYPE type) {
  cVariable* variable = table->Get(key);
  cXScopedLock lock(variable->GetLock());
  cVariableData data;
  variable->peek(data, type);
  return data;
}

int32_t TowardZero(float value) { return std::isfinite(value) ? static_cast<int32_t>(value) : 0; }

// The store outlives the controls it names: a deleted one is passed over.
cDialogBase* LiveControl(cDialogBase* control) {
  return control != nullptr && IsLiveDialog(control) ? control : nullptr;
}

// The "item" of one control, with its "value" (and "data") by its kind.
void WriteItem(cXMLWriter& writer, cDialogBase* control) {
  writer.AddElement("item");
  writer.SetAttribute("name", control->GetName() != nullptr ? control->GetName() : "");
  switch (control->GetType()) {
    case DIALOG_TYPE_SLIDER: writer.SetAttributeFloat("value", static_cast<cDialogSlider*>(control)->GetValue()); break;
    case DIALOG_TYPE_SELECTER:
      writer.SetAttributeInt("value", static_cast<cDialogSelecter*>(control)->GetIndex());
      break;
    case DIALOG_TYPE_RADIOPANEL:
      writer.SetAttributeInt("value", static_cast<cDialogRadioPanel*>(control)->GetIndex());
      break;
    case DIALOG_TYPE_CONTAINER:
      writer.SetAttributeFloat("value", static_cast<float>(std::abs(static_cast<cDialogContainer*>(control)->index)));
      break;
    case DIALOG_TYPE_CHECKBOX:
      writer.SetAttributeInt("value", static_cast<cDialogCheckbox*>(control)->IsChecked() ? 1 : 0);
      break;
    case DIALOG_TYPE_ROLLER: {
      auto* roller = static_cast<cDialogRollingScrollPanel*>(control);
      writer.SetAttributeInt("value", roller->GetIndex());
      if (!roller->items.empty()) writer.SetAttribute("data", roller->GetItemText(roller->GetIndex()).c_str());
      break;
    }
    case DIALOG_TYPE_PAGER: writer.SetAttributeInt("value", static_cast<cDialogPager*>(control)->GetPage()); break;
    default: break;
  }
}

// By its item's text, so reordered items still find it (none that matches:
// the panel stays); without a text, by the saved index.
void RestoreRoller(cDialogRollingScrollPanel* roller, const cDialogSettings::sPendingValue& pending) {
  if (pending.data.empty()) {
    roller->SetIndex(TowardZero(pending.value));
    return;
  }
  for (size_t i = 0; i < roller->items.size(); ++i) {
    if (roller->items[i] == pending.data) {
      roller->SetIndex(static_cast<int32_t>(i));
      return;
    }
  }
}

}  // namespace

cDialogSettings::cDialogSettings(std::string storeName) : name(std::move(storeName)) {}

void cDialogSettings::Reset() {
  stringExtensions.clear();
  floatExtensions.clear();
  controlEntries.clear();
  pendingValues.clear();
}

void cDialogSettings::AddStringExtension(const std::string& key, const std::string& text, bool overwrite) {
  auto found = stringExtensions.find(key);
  if (overwrite)
    stringExtensions[key] = text;
  else if (found != stringExtensions.end())
    found->second = text;
}

void cDialogSettings::AddFloatExtension(const std::string& key, float value, bool overwrite) {
  auto found = floatExtensions.find(key);
  if (overwrite)
    floatExtensions[key] = value;
  else if (found != floatExtensions.end())
    found->second = value;
}

bool cDialogSettings::HasExtension(const std::string& key) const {
  return stringExtensions.count(key) != 0 || floatExtensions.count(key) != 0;
}

void cDialogSettings::AddControlEntry(const std::vector<std::string>& names, bool write) {
  for (const std::string& candidate : names) {
    if (cDialogBase* control = FindDialog(candidate)) {
      controlEntries.push_back(sControlEntry{{control}, write});
      return;
    }
  }
}

void cDialogSettings::ApplyExtensions() {
  cVariableTable* table = Variables();
  if (table == nullptr) return;
  for (const auto& [key, text] : stringExtensions) {
    cVariable* variable = table->Get(key);
    cXScopedLock lock(variable->GetLock());
    variable->sync(VAR_STRING);
    variable->GetText() = text;
  }
  for (const auto& [key, value] : floatExtensions) {
    cVariable* variable = table->Get(key);
    cXScopedLock lock(variable->GetLock());
    variable->sync(VAR_FLOAT);
    variable->GetValue().f = value;
  }
}

void cDialogSettings::ApplyPendingValues() {
  for (const sPendingValue& pending : pendingValues) {
    cDialogBase* control = LiveControl(pending.control);
    if (control == nullptr) continue;
    switch (control->GetType()) {
      case DIALOG_TYPE_CHECKBOX:
        static_cast<cDialogCheckbox*>(control)->SetChecked(pending.value != 0.0f, true, true);
        break;
      case DIALOG_TYPE_CONTAINER: static_cast<cDialogContainer*>(control)->GoTo(TowardZero(pending.value)); break;
      case DIALOG_TYPE_SLIDER: static_cast<cDialogSlider*>(control)->SetValue(pending.value, false, false); break;
      case DIALOG_TYPE_RADIOPANEL:
        static_cast<cDialogRadioPanel*>(control)->SetIndex(TowardZero(pending.value), true, false);
        break;
      case DIALOG_TYPE_ROLLER: RestoreRoller(static_cast<cDialogRollingScrollPanel*>(control), pending); break;
      // The file holds the page itself, and the page itself comes back.
      case DIALOG_TYPE_PAGER: static_cast<cDialogPager*>(control)->SetPage(TowardZero(pending.value)); break;
      default: break;  // selecters are written, not restored
    }
  }
  pendingValues.clear();
}

bool cDialogSettings::Save() {
  cXMLWriter writer;
  writer.AddElement("extensions");
  writer.Push();
  cVariableTable* table = Variables();
  // The file holds the variables' current values.
  for (auto& [key, text] : stringExtensions) {
    if (table != nullptr) text = Peek(table, key, VAR_STRING).text;
    writer.AddElement("string");
    writer.SetAttribute("name", key);
    writer.SetAttribute("value", text);
  }
  for (auto& [key, value] : floatExtensions) {
    if (table != nullptr) value = Peek(table, key, VAR_FLOAT).value.f;
    writer.AddElement("float");
    writer.SetAttribute("name", key);
    writer.SetAttributeFloat("value", value);
  }
  writer.Pop();
  writer.AddElement("controls");
  writer.Push();
  for (const sControlEntry& entry : controlEntries) {
    if (!entry.write || entry.controls.empty()) continue;
    if (cDialogBase* control = LiveControl(entry.controls.front())) WriteItem(writer, control);
  }
  writer.Pop();

  const std::string text = writer.ToString();
  if (text == lastText) return true;
  // Written beside the old file and renamed over it: a crash mid-write
  // keeps every setting the old file held.
  if (!ReplaceDiskFile("@" + name + ".xml", text, "cDialogSettings")) {
    XLog(LOG_ERROR, "cDialogSettings", "Cannot write %s.xml", name.c_str());
    return false;
  }
  lastText = text;
  return true;
}

// A file that is there but does not read (cut short, not XML) is moved aside
// before the defaults take its place, so the player's settings can still be
// recovered from it. Each such file keeps its own copy: the first is
// "<name>.xml.unreadable", later ones add ".2", ".3" and so on.
void cDialogSettings::KeepUnreadableFile() {
  const std::string file = "@" + name + ".xml";
  if (!FileExists(file)) return;
  const std::string path = ResolvePath(file, 0);
  if (path.empty()) return;
  const std::string first = path + ".unreadable";
  std::string kept = first;
  std::error_code ignored;
  for (int32_t n = 2; std::filesystem::exists(kept, ignored); ++n) {
    if (n > kMaxUnreadableCopies) {
      XLog(LOG_ERROR, "cDialogSettings", "Unreadable %s.xml not kept: %d copies already", name.c_str(),
           kMaxUnreadableCopies);
      return;
    }
    kept = first + "." + std::to_string(n);
  }
  if (std::rename(path.c_str(), kept.c_str()) != 0) return;
  XLog(LOG_ERROR, "cDialogSettings", "Unreadable %s.xml kept as %s", name.c_str(),
       std::filesystem::path(kept).filename().c_str());
}

bool cDialogSettings::Load() {
  std::string text;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("@" + name, ".xml", false, text));
  if (document == nullptr || document->RootElement() == nullptr) {
    KeepUnreadableFile();
    return false;
  }
  lastText = text;
  for (const XMLElement* section = document->RootElement()->FirstChildElement(); section != nullptr;
       section = section->NextSiblingElement()) {
    if (std::string_view(section->Name()) == "extensions") {
      for (const XMLElement* value = section->FirstChildElement(); value != nullptr;
           value = value->NextSiblingElement()) {
        const char* key = value->Attribute("name");
        if (key == nullptr) continue;
        const std::string_view tag = value->Name();
        if (tag == "float") {
          AddFloatExtension(key, value->FloatAttribute("value", 0.0f), false);
        } else if (tag == "string" && value->Attribute("value") != nullptr) {
          AddStringExtension(key, value->Attribute("value"), false);
        }
      }
    } else if (std::string_view(section->Name()) == "controls") {
      for (const XMLElement* item = section->FirstChildElement("item"); item != nullptr;
           item = item->NextSiblingElement("item")) {
        const char* key = item->Attribute("name");
        if (key == nullptr) continue;
        const char* data = item->Attribute("data");
        for (const sControlEntry& entry : controlEntries) {
          cDialogBase* first = entry.controls.empty() ? nullptr : LiveControl(entry.controls.front());
          if (first == nullptr || first->GetName() == nullptr || std::string_view(first->GetName()) != key) continue;
          for (cDialogBase* control : entry.controls) {
            pendingValues.push_back(
                sPendingValue{data != nullptr ? data : "", item->FloatAttribute("value", 0.0f), control});
          }
        }
      }
    }
  }
  XThreadTask::RunOnMainThreadAndWait([this] {
    ApplyExtensions();
    ApplyPendingValues();
  });
  return true;
}

}  // namespace zqv
