// Runs zqv_store_broker on an ephemeral port of 127.0.0.1 for one test and
// ends it afterwards; the test target defines ZQV_STORE_BROKER_PATH. Also
// runs a function in a forked child, or one test of this executable in a
// fresh copy of it, with a time limit.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zqv {

class BrokerProcess {
 public:
  // personas: the text of the broker's personas file, when not empty.
  explicit BrokerProcess(const std::string& personas = "") {
    std::string personasPath;
    if (!personas.empty()) {
      char pattern[] = "/tmp/zqv_broker_personas_XXXXXX";
      const int fd = mkstemp(pattern);
      if (fd >= 0) {
        personasPath = pattern;
        EXPECT_EQ(write(fd, personas.data(), personas.size()), static_cast<ssize_t>(personas.size()));
        close(fd);
      }
      m_personasPath = personasPath;
    }
    int out[2];
    if (pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      if (personasPath.empty()) {
        execl(ZQV_STORE_BROKER_PATH, ZQV_STORE_BROKER_PATH, "0", static_cast<char*>(nullptr));
      } else {
        execl(ZQV_STORE_BROKER_PATH, ZQV_STORE_BROKER_PATH, "0", personasPath.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(out[1]);
    // "port N" within 10 s.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
      char c[64];
      const ssize_t n = read(out[0], c, sizeof(c));
      if (n <= 0) break;
      line.append(c, static_cast<size_t>(n));
    }
    close(out[0]);
    if (std::sscanf(line.c_str(), "port %d", &port) != 1) port = 0;
  }
  ~BrokerProcess() { Stop(); }

  void Stop() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
    if (!m_personasPath.empty()) unlink(m_personasPath.c_str());
    m_personasPath.clear();
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

  // The broker's peak resident memory so far in KiB (VmHWM), or -1.
  long PeakResidentKiB() const {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(m_pid) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof(line), status) != nullptr) {
      if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
  }

  int port = 0;

 private:
  pid_t m_pid = -1;
  std::string m_personasPath;
};

// A forked child running body; its exit code is body's result.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int()>& body) {
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) _exit(body());
  }
  // This executable started anew with only the named test (disabled ones
  // too) and these variables added to the environment: a fresh process,
  // which makes again every choice a process makes once. Its exit code is
  // 0 when the test passed.
  static ChildProcess FreshCopy(const std::string& test,
                                const std::vector<std::pair<std::string, std::string>>& variables) {
    std::vector<std::string> texts;
    for (char** variable = environ; *variable != nullptr; ++variable) texts.emplace_back(*variable);
    for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
    std::vector<char*> environment;
    for (std::string& text : texts) environment.push_back(text.data());
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string self = "/proc/self/exe";
    char* arguments[] = {self.data(), filter.data(), disabled.data(), nullptr};
    std::fflush(nullptr);
    ChildProcess child;
    child.m_pid = fork();
    if (child.m_pid == 0) {
      execve(self.c_str(), arguments, environment.data());
      _exit(127);
    }
    return child;
  }
  ChildProcess(ChildProcess&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  // The exit code, or -1 when the child did not end within the limit (it is
  // then killed) or died of a signal.
  int Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_pid > 0) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  ChildProcess() = default;
  pid_t m_pid = -1;
};

}  // namespace zqv
