#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/desktop.h"
#include "platform/services.h"

extern char** environ;

namespace zqv::platform {

namespace {

// The file dialog's scripted answer.
struct sFileDialogAnswer : iServicePart {
  std::mutex lock;
  std::optional<std::string> path;
};

sFileDialogAnswer& FileAnswer() { return Service<sFileDialogAnswer>(); }

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

bool OnPath(const std::string& program) {
  const char* path = Env("PATH");
  if (path == nullptr) return false;
  std::string folders = path;
  size_t begin = 0;
  while (begin <= folders.size()) {
    size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(begin, end - begin) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    begin = end + 1;
  }
  return false;
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

bool HasDisplay() { return Env("DISPLAY") != nullptr || Env("WAYLAND_DISPLAY") != nullptr; }

bool OpenWithDesktop(const std::string& target) {
  if (target.empty() || target[0] == '-') return false;
  const char* opener = Env("ZQV_URL_OPENER");
  if (opener == nullptr) {
    if (!HasDisplay()) return false;
    opener = "xdg-open";
  }
  std::vector<std::string> args = {opener, target};
  std::vector<char*> argv = Argv(args);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Reap the opener when it ends, without holding up the caller.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void SetFileDialogAnswer(const std::string& path) {
  sFileDialogAnswer& answer = FileAnswer();
  std::lock_guard<std::mutex> lock(answer.lock);
  answer.path = path;
}

void ClearFileDialogAnswer() {
  sFileDialogAnswer& answer = FileAnswer();
  std::lock_guard<std::mutex> lock(answer.lock);
  answer.path.reset();
}

std::string ChooseFile(const std::vector<FileType>& types, bool open, const std::string& defaultExtension) {
  {
    sFileDialogAnswer& answer = FileAnswer();
    std::lock_guard<std::mutex> lock(answer.lock);
    if (answer.path) return *answer.path;
  }
  if (const char* answer = std::getenv("ZQV_FILEDIALOG_ANSWER")) return answer;
  if (!HasDisplay() || !OnPath("zenity")) return {};

  std::vector<std::string> args = {"zenity", "--file-selection"};
  if (!open) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
    if (!defaultExtension.empty()) args.push_back("--filename=untitled." + defaultExtension);
  }
  for (const FileType& type : types) args.push_back("--file-filter=" + type.first + " | *." + type.second);
  std::vector<char*> argv = Argv(args);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string chosen;
  if (spawned == 0) {
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0) chosen.append(buffer, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) chosen.clear();
  }
  close(pipeFds[0]);
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  return chosen;
}

}  // namespace zqv::platform

namespace zqv::platform {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string TrimmedEnd(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The XDG_DOCUMENTS_DIR line of user-dirs.dirs: a quoted path, absolute or
// starting with "$HOME/". Anything else is ignored, as the desktop does.
std::string DocumentsFromUserDirs(const std::string& home) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string config =
      configHome != nullptr && configHome[0] == '/' ? std::string(configHome) : home + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  std::string found;
  while (std::getline(file, line)) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] == '#') continue;
    static constexpr char kKey[] = "XDG_DOCUMENTS_DIR=";
    if (line.compare(at, sizeof kKey - 1, kKey) != 0) continue;
    at += sizeof kKey - 1;
    const size_t close = line.find('"', at + 1);
    if (at >= line.size() || line[at] != '"' || close == std::string::npos) continue;
    const std::string value = line.substr(at + 1, close - at - 1);
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    }
  }
  return found;
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return TrimmedEnd(home);
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') return TrimmedEnd(entry->pw_dir);
  return {};
}

std::string DocumentsFolder() {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  if (documents != nullptr && documents[0] != '\0') return TrimmedEnd(documents);
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  const std::string fromUserDirs = DocumentsFromUserDirs(home);
  if (!fromUserDirs.empty()) return TrimmedEnd(fromUserDirs);
  if (IsFolder(home + "/Documents")) return home + "/Documents";
  return home;
}

}  // namespace zqv::platform
