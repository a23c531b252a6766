// Runs a test in the folder that holds the game's "Content/", as the game
// runs, and returns to the previous folder afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace zqv::testsupport {

class InContentFolder {
 public:
  explicit InContentFolder(const char* folder) {
    char here[PATH_MAX] = {};
    if (getcwd(here, sizeof(here)) != nullptr) m_previous = here;
    m_entered = chdir(folder) == 0;
  }
  ~InContentFolder() {
    if (!m_previous.empty() && chdir(m_previous.c_str()) != 0) ADD_FAILURE() << "could not return to " << m_previous;
  }
  InContentFolder(const InContentFolder&) = delete;
  InContentFolder& operator=(const InContentFolder&) = delete;
  bool Entered() const { return m_entered; }

 private:
  std::string m_previous;
  bool m_entered = false;
};

}  // namespace zqv::testsupport
