// The process-wide language table: user-visible texts by key, loaded from
// the language file "/language.xml" (language.xml at the content root) for
// the current language code.
//
// File layout: any root; under it one element per language code ("en"), each
// holding "msg" elements with an "id" and "text" children. A "text" with a
// "platform" list ("pc|switch") counts only on the devices it names; the
// texts that count are joined by newlines, and "\n" written in the file
// becomes a newline.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

// Device ids as the render device reports them, and the names a platform
// list uses for them.
enum : int32_t {
  LANGUAGE_DEVICE_PC = 1,
  LANGUAGE_DEVICE_XO = 3,
  LANGUAGE_DEVICE_PS4 = 7,
  LANGUAGE_DEVICE_SWITCH = 8,
  LANGUAGE_DEVICE_IOS_FIRST = 9,
  LANGUAGE_DEVICE_IOS_LAST = 20,
  LANGUAGE_DEVICE_ANDROID = 21,
};

// The device the texts are chosen for: the render device's id, asked through
// the source the application sets (the file layer sits below the render
// device); the PC without one.
int32_t GetLanguageDeviceId();
void SetLanguageDeviceIdSource(int32_t (*source)());
// True when a piece of the "|"-separated list names the device (case
// matters). An empty list names every device.
bool LanguagePlatformMatches(const std::string& list, int32_t deviceId);

class cLanguage {
 public:
  // Sets the code "en", which loads its texts.
  cLanguage();

  // Stores the code and adds its texts from "/language.xml"; texts already
  // in the table stay.
  void SetLanguage(const std::string& code);
  std::string GetLanguage() const { return m_code; }

  // Adds the texts of the code from folder + file + ".xml". The first text
  // loaded for an id stays; a later one raises the engine assertion.
  void open(const std::string& folder, const std::string& file, const std::string& code);
  // Empties the table and loads the current code again.
  void Reload();

  // The key's text; empty when the key is missing.
  std::string getText(const std::string& key) const;
  std::u16string getTextW(const std::string& key) const;
  // Stores the text under the key, replacing what was there.
  void SetText(const std::string& key, const std::string& text);

 private:
  std::string m_code;
};

// Created, and its table loaded, on first use. The table has no lock:
// reloads and lookups must not overlap.
cLanguage* GetCurrentLanguage();

}  // namespace zqv
