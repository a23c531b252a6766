// The player's options: one store for the process that publishes named
// values as engine variables and keeps the state of declared controls, saved
// to "<name>.xml" in the save folder. A dialog set's "saver" section
// declares what it keeps; the store does not own the controls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zqv {

class cDialogBase;

class cDialogSettings {
 public:
  struct sControlEntry {
    std::vector<cDialogBase*> controls;  // one in practice
    bool write = true;
  };
  struct sPendingValue {
    std::string data;
    float value = 0.0f;
    cDialogBase* control = nullptr;
  };

  explicit cDialogSettings(std::string name);

  void Reset();
  // overwrite: sets or adds; otherwise changes an existing entry only.
  void AddStringExtension(const std::string& name, const std::string& text, bool overwrite);
  void AddFloatExtension(const std::string& name, float value, bool overwrite);
  bool HasExtension(const std::string& name) const;
  // An entry for the first name that names a registered control; none
  // when no name does.
  void AddControlEntry(const std::vector<std::string>& names, bool write);
  // The extensions become engine variables of the same names.
  void ApplyExtensions();
  // Restores the controls from the values read, then forgets the values.
  void ApplyPendingValues();
  // False only when the file cannot be written; an unchanged text is not
  // written again.
  bool Save();
  // False when there is no readable file. The values are applied on the
  // main thread; a caller elsewhere waits for that.
  bool Load();

  const std::string& GetName() const { return name; }
  const std::string& GetLastText() const { return lastText; }

  std::vector<sControlEntry> controlEntries;
  std::map<std::string, std::string> stringExtensions;
  std::map<std::string, float> floatExtensions;
  std::vector<sPendingValue> pendingValues;
  std::string name;
  std::string lastText;

 private:
  // Moves a settings file that is there but does not read to
  // "<name>.xml.unreadable", or ".2", ".3"... after it when that is taken
  // (logged).
  void KeepUnreadableFile();
  static constexpr int32_t kMaxUnreadableCopies = 100;
};

// The process's store, named "settings", made on first use (the first
// dialog load asks for it).
cDialogSettings& DialogSettingsStore();

}  // namespace zqv
