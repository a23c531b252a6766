#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/desktop.h"

using namespace zqv;

namespace {

// Sets the variables for one case in a fresh folder and puts them back after.
class DesktopEnvironment {
 public:
  DesktopEnvironment() {
    char pattern[] = "/tmp/zqv_documents_XXXXXX";
    const char* made = mkdtemp(pattern);
    root = made != nullptr ? made : "";
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~DesktopEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  void WriteUserDirs(const std::string& configFolder, const std::string& text) const {
    std::filesystem::create_directories(configFolder);
    std::ofstream(configFolder + "/user-dirs.dirs") << text;
  }

  std::string root;

 private:
  static constexpr const char* kNames[] = {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"};
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(DocumentsFolder, FollowsTheDesktopsOrderOfPlaces) {
  struct Case {
    const char* what;
    bool variable;         // XDG_DOCUMENTS_DIR = <root>/xdg
    const char* userDirs;  // the line in <root>/home/.config/user-dirs.dirs, or null
    bool configHome;       // XDG_CONFIG_HOME = <root>/cfg holds the file instead
    bool documentsExists;  // <root>/home/Documents made
    const char* expected;  // below <root>
  };
  const Case cases[] = {
      {"the variable wins", true, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, true, "/xdg"},
      {"user-dirs.dirs relative to home", false, "# c\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, true, "/home/Docs"},
      {"user-dirs.dirs under XDG_CONFIG_HOME", false, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, true,
       "/home/Papers"},
      {"an unquoted line is ignored", false, "XDG_DOCUMENTS_DIR=$HOME/Docs\n", false, true, "/home/Documents"},
      {"no user-dirs.dirs, Documents exists", false, nullptr, false, true, "/home/Documents"},
      {"no Documents at all", false, nullptr, false, false, "/home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopEnvironment env;
    const std::string home = env.root + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    if (c.variable) setenv("XDG_DOCUMENTS_DIR", (env.root + "/xdg").c_str(), 1);
    if (c.documentsExists) std::filesystem::create_directories(home + "/Documents");
    if (c.userDirs != nullptr) {
      if (c.configHome) {
        setenv("XDG_CONFIG_HOME", (env.root + "/cfg").c_str(), 1);
        env.WriteUserDirs(env.root + "/cfg", c.userDirs);
      } else {
        env.WriteUserDirs(home + "/.config", c.userDirs);
      }
    }
    EXPECT_EQ(platform::DocumentsFolder(), env.root + c.expected);
  }
}

TEST(DocumentsFolder, WithoutHomeTheHomeComesFromThePasswordDatabase) {
  DesktopEnvironment env;
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  std::string expected = entry->pw_dir;
  while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  EXPECT_EQ(platform::HomeFolder(), expected);
  const std::string documents = platform::DocumentsFolder();
  EXPECT_EQ(documents.rfind(expected, 0), 0u) << documents;
  EXPECT_NE(documents, std::filesystem::current_path().string());
}

}  // namespace
