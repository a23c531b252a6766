#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/desktop.h"

extern char** environ;

namespace zqv::platform {

namespace {

std::mutex g_answerLock;
std::optional<std::string> g_fileAnswer;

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
  std::lock_guard<std::mutex> lock(g_answerLock);
  g_fileAnswer = path;
}

void ClearFileDialogAnswer() {
  std::lock_guard<std::mutex> lock(g_answerLock);
  g_fileAnswer.reset();
}

std::string ChooseFile(const std::vector<FileType>& types, bool open, const std::string& defaultExtension) {
  {
    std::lock_guard<std::mutex> lock(g_answerLock);
    if (g_fileAnswer) return *g_fileAnswer;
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
