#include "fs/language.h"

#include <tinyxml2.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"
#include "kernel/text_util.h"

namespace zqv {

namespace {

// Keyed byte for byte; shared by every cLanguage.
std::unordered_map<std::string, std::u16string>& LanguageTable() {
  static auto* table = new std::unordered_map<std::string, std::u16string>();
  return *table;
}

bool LanguageNameMatches(const std::string& name, int32_t deviceId) {
  if (name == "ios") return deviceId >= LANGUAGE_DEVICE_IOS_FIRST && deviceId <= LANGUAGE_DEVICE_IOS_LAST;
  if (name == "android") return deviceId == LANGUAGE_DEVICE_ANDROID;
  if (name == "pc") return deviceId == LANGUAGE_DEVICE_PC;
  if (name == "xo") return deviceId == LANGUAGE_DEVICE_XO;
  if (name == "ps4") return deviceId == LANGUAGE_DEVICE_PS4;
  if (name == "switch") return deviceId == LANGUAGE_DEVICE_SWITCH;
  return false;
}

// Backslash and n become a newline.
std::u16string ReplaceLanguageEscapes(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out += u'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

namespace {
std::atomic<int32_t (*)()> g_deviceIdSource{nullptr};
}  // namespace

int32_t GetLanguageDeviceId() {
  int32_t (*source)() = g_deviceIdSource.load();
  return source != nullptr ? source() : LANGUAGE_DEVICE_PC;
}

void SetLanguageDeviceIdSource(int32_t (*source)()) { g_deviceIdSource = source; }

bool LanguagePlatformMatches(const std::string& list, int32_t deviceId) {
  if (list.empty()) return true;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find('|', start);
    if (end == std::string::npos) end = list.size();
    if (end > start && LanguageNameMatches(list.substr(start, end - start), deviceId)) return true;
    start = end + 1;
  }
  return false;
}

cLanguage::cLanguage() { SetLanguage("en"); }

void cLanguage::SetLanguage(const std::string& code) {
  m_code = code;
  open("/", "language", code);
}

void cLanguage::open(const std::string& folder, const std::string& file, const std::string& code) {
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(folder + file, ".xml", false));
  if (document == nullptr || document->RootElement() == nullptr) return;  // the loader logged why
  const int32_t device = GetLanguageDeviceId();
  auto& table = LanguageTable();
  for (const tinyxml2::XMLElement* language = document->RootElement()->FirstChildElement(code.c_str());
       language != nullptr; language = language->NextSiblingElement(code.c_str())) {
    for (const tinyxml2::XMLElement* msg = language->FirstChildElement("msg"); msg != nullptr;
         msg = msg->NextSiblingElement("msg")) {
      const char* id = msg->Attribute("id");
      if (id == nullptr || id[0] == '\0') {
        XLog(LOG_WARNING, "cLanguage", "msg without an id skipped, line %d", msg->GetLineNum());
        continue;
      }
      std::u16string text;
      for (const tinyxml2::XMLElement* line = msg->FirstChildElement("text"); line != nullptr;
           line = line->NextSiblingElement("text")) {
        const char* platform = line->Attribute("platform");
        if (platform != nullptr && !LanguagePlatformMatches(platform, device)) continue;
        if (!text.empty()) text += u'\n';
        const char* content = line->GetText();
        text += Utf8ToWideString(content != nullptr ? content : "");
      }
      text = ReplaceLanguageEscapes(text);
      if (table.count(id) != 0) {
        EngineAssertMsg((false), id);  // the first text of an id stays
        continue;
      }
      table.emplace(id, std::move(text));
    }
  }
}

void cLanguage::Reload() {
  LanguageTable().clear();
  SetLanguage(m_code);
}

std::string cLanguage::getText(const std::string& key) const { return WideToUtf8(getTextW(key)); }

std::u16string cLanguage::getTextW(const std::string& key) const {
  auto& table = LanguageTable();
  auto found = table.find(key);
  return found != table.end() ? found->second : std::u16string();
}

void cLanguage::SetText(const std::string& key, const std::string& text) { LanguageTable()[key] = Utf8ToWide(text); }

cLanguage* GetCurrentLanguage() {
  static cLanguage* language = new cLanguage();
  return language;
}

}  // namespace zqv
