// What the display tests share: a display on the process kernel whose
// script events are recorded, animations built in code, and an animation
// whose step reports scripted event bits (as a transition's model would).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dmd/dmd.h"
#include "dmd/dmd_animation.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv::dmdtest {

// Reports the bits queued for it, one entry per step, then 0; records the
// flags it was stepped with.
class ScriptedAnimation : public cDMDAnimation {
 public:
  explicit ScriptedAnimation(cDMD* owner) : cDMDAnimation(owner) {}
  uint32_t Update(float dt, int32_t flags) override {
    steps.push_back(flags);
    time += dt;
    if (results.empty()) return 0;
    const uint32_t bits = results.front();
    results.pop_front();
    return bits;
  }
  std::deque<uint32_t> results;
  std::vector<int32_t> steps;
};

// The events a display raised, in order; any thread may add.
class EventLog {
 public:
  void Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names.push_back(name);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    names.swap(m_names);
    return names;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_names;
};

// An animation of frameCount frames at fps, delay seconds of hold, passing
// playCount times.
inline void Fill(cDMDAnimation& animation, const std::string& name, int32_t priority, const std::string& next,
                 int32_t frameCount, int32_t fps, float delay, int32_t playCount) {
  animation.name = name;
  animation.priority = priority;
  animation.next = next;
  animation.frameCount = frameCount;
  animation.fps = fps;
  animation.delayFrames = static_cast<float>(fps) * delay;
  animation.playCount = playCount;
}

// A display on the process kernel with a variable table and nothing that
// draws: the redraws then run the playback alone.
class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    GetMainThread();  // this thread is the main one
    kernel->m_variableTable = new cVariableTable();
    MakeDisplay(DMD_MODE_DMD);
  }
  void TearDown() override {
    display.reset();
    XThreadTask::RunList(XThreadTask::MainQueue());
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }

  void MakeDisplay(int32_t mode) {
    display.reset();
    display = std::make_unique<cDMD>(kernel, nullptr);
    display->SetDisplayMode(mode);
    display->SetEventSink([this](const std::string& name) { events.Add(name); });
  }

  // A top-level animation (see Fill).
  cDMDAnimation* Add(const std::string& name, int32_t priority = 0, const std::string& next = std::string(),
                     int32_t frameCount = 0, int32_t fps = 10, float delay = 1.0f, int32_t playCount = 1) {
    auto animation = std::make_unique<cDMDAnimation>(display.get());
    Fill(*animation, name, priority, next, frameCount, fps, delay, playCount);
    cDMDAnimation* raw = animation.get();
    display->StoreAnimation(std::move(animation));
    return raw;
  }
  ScriptedAnimation* AddScripted(const std::string& name, int32_t priority = 0) {
    auto animation = std::make_unique<ScriptedAnimation>(display.get());
    Fill(*animation, name, priority, std::string(), 0, 10, 1.0f, 1);
    ScriptedAnimation* raw = animation.get();
    display->StoreAnimation(std::move(animation));
    return raw;
  }

  void Redraw(float dt) {
    if (display->GetDisplayMode() == DMD_MODE_LCD) {
      display->RedrawLCD(dt);
    } else {
      display->RedrawDMD(dt);
    }
  }

  cXKernel* kernel = GetKernel();
  std::unique_ptr<cDMD> display;
  EventLog events;
};

using Names = std::vector<std::string>;

}  // namespace zqv::dmdtest
