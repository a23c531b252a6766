// A screen that records every life-cycle call and message it receives.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kernel/event_control.h"

namespace zqv {

class RecordingScreen : public iBaseEventEntry {
 public:
  RecordingScreen(const char* name, std::vector<std::string>* log) : iBaseEventEntry(name), m_log(log) {}
  ~RecordingScreen() override { Add("deleted"); }

  int Init() override { return Add("Init"); }
  int Enter() override { return Add("Enter"); }
  int Update() override { return Add("Update"); }
  int Leave() override { return Add("Leave"); }
  int Exit() override { return Add("Exit"); }
  int OnMessage(const char* text) override { return Add(std::string("msg:") + text); }

 protected:
  int Add(const std::string& what) {
    static std::mutex lock;  // the log may be shared with screens called from other threads
    std::lock_guard<std::mutex> guard(lock);
    if (m_log != nullptr) m_log->push_back(std::string(GetName()) + "." + what);
    return 0;
  }

 private:
  std::vector<std::string>* m_log;
};

}  // namespace zqv
