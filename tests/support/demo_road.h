// The in-process road driver: the game started as main() starts it, its main
// loop stepped frame by frame from inside, with the input of a scripted
// window system (clicks at the laid-out rectangles of named controls, keys
// held by code). Each step records a failure and stops the road; the loop
// ends either way. What waits on another thread (the loader, the physics, a
// worker's periodic step) or on the real clock waits with WaitUntil, for a
// deadline of wall time however slow the frames; FramesUntil bounds what the
// game's own frames must do by a number of them.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "click_control.h"
#include "dmd/dmd.h"
#include "gfx/render_device.h"
#include "held_keys.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "play/pinball_table.h"
#include "script/event_base.h"
#include "table/table.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv::testsupport {

class DemoRoad {
 public:
  static constexpr int32_t kPixels = 1000;  // the scripted window's width and height
  explicit DemoRoad(cXKernel* kernel) : k(kernel) {
    auto source = std::make_unique<cHeldKeys>(&keys, kPixels, kPixels);
    input = source.get();
    k->m_controll->SetInputSource(std::move(source));
    k->m_debug->SetLogLevel(LOG_INFO);  // the script's "Event Called" lines
  }

  // One turn of the game's own loop; false once the loop would end.
  bool Frame() {
    cXWindow* windows = k->m_window;
    if (windows->GetWindowCount() == 0) return false;
    windows->PollEvents();
    ++frames;
    return windows->Step() && windows->GetWindowCount() != 0;
  }
  bool FramesUntil(const std::function<bool()>& done, int32_t limit, const char* what) {
    for (int32_t i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!Frame()) break;
    }
    if (done()) return true;
    ADD_FAILURE() << "not reached after " << limit << " frames: " << what;
    return false;
  }
  // Frames until done; a failure once the deadline has passed first.
  static constexpr int32_t kDeadlineSeconds = 120;
  bool WaitUntil(const std::function<bool()>& done, const char* what, int32_t seconds = kDeadlineSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline || !Frame()) {
        if (done()) return true;
        ADD_FAILURE() << "not reached in " << seconds << " s: " << what;
        return false;
      }
    }
    return true;
  }
  void Frames(int32_t count) {
    for (int32_t i = 0; i < count && Frame(); ++i) {
    }
  }

  std::string Current() const {
    iBaseEventEntry* current = k->m_eventControl->GetCurrentEntry();
    return current != nullptr ? current->GetName() : "";
  }
  static bool Shown(const char* name) {
    cDialogBase* control = FindDialog(name);
    return control != nullptr && control->IsVisibleInTree();
  }
  // Presses and lets go of the mouse over the control's laid-out centre.
  bool Click(const char* name) {
    if (ClickShownControl(*input, name, kPixels, [this](int32_t count) { Frames(count); })) return true;
    ADD_FAILURE() << name << " is not on screen to click";
    return false;
  }
  void Key(int32_t code, int32_t heldFrames) {
    keys = {code};
    Frames(heldFrames);
    keys.clear();
    Frames(2);
  }

  // Writes the next frame drawn into the kept-screenshots folder (with
  // ZQV_KEEP_SCREENSHOTS set) as name, read back right before the swap.
  void KeepFrame(const char* name) {
    static std::string file;
    const char* folder = std::getenv("ZQV_KEEP_SCREENSHOTS");
    if (folder == nullptr) return;
    file = std::string(folder) + "/" + name;
    k->m_d3d->Hooks().drawDebugOverlay = [](cXKernel* kernel) {
      const int32_t width = kernel->m_d3d->GetWidth();
      const int32_t height = kernel->m_d3d->GetHeight();
      std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
      std::ofstream out(file, std::ios::binary);
      out << "P6\n" << width << " " << height << "\n255\n";
      for (int32_t y = height - 1; y >= 0; --y) {
        out.write(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]),
                  static_cast<std::streamsize>(width) * 3);
      }
    };
    Frame();
    k->m_d3d->Hooks().drawDebugOverlay = nullptr;
  }
  c_pinballtable* Game() const { return static_cast<c_pinballtable*>(k->m_eventControl->Find("game")); }
  cRivovidTable* Table() const { return Game() != nullptr ? Game()->table.get() : nullptr; }
  int32_t Info(int32_t id) const { return Table() != nullptr ? Table()->getInfo(id) : -1; }
  int32_t Int(const char* name) const { return k->m_variableTable->Get(name)->GetInt(); }
  // Marks the log so the script's events can be placed between the steps.
  static void Mark(const char* step) { XLog(LOG_INFO, "DemoRoad", "step %s", step); }

  // The left flipper's hinge angle, read once the posted physics step has
  // ended (the worker writes it during the step).
  float LeftFlipperAngle() const {
    cRivovidTable* table = Table();
    if (table != nullptr) table->waitPhysicsIdle();
    cObjectEntry* flippers = table != nullptr ? table->getOrLoadObject("object/demo/", "flipper", "flipper") : nullptr;
    cMesh* left = flippers != nullptr ? flippers->GetMesh("kar01") : nullptr;
    auto* body = left != nullptr ? left->GetPhysics() : nullptr;
    if (body == nullptr || body->getJoints().empty()) return 0.0f;
    return body->getJoints().front()->getPosition();
  }

  // A mesh of the demo table's model; null when there is none.
  cMesh* DemoMesh(const char* name) const {
    cRivovidTable* table = Table();
    cObjectEntry* model = table != nullptr ? table->getOrLoadObject("object/demo/", "demo", "demo") : nullptr;
    return model != nullptr ? model->GetMesh(name) : nullptr;
  }

  // Sends the ball in play at the first bumper from just in front of it.
  bool ThrowBallAtBumper() {
    cRivovidTable* table = Table();
    cMesh* bumper = DemoMesh("bumper1");
    cMesh* drain = DemoMesh("drain");
    if (bumper == nullptr || drain == nullptr || table->script == nullptr || table->script->getBalls().empty()) {
      ADD_FAILURE() << "no bumper, drain or ball";
      return false;
    }
    table->waitPhysicsIdle();
    sBoundingBox box = bumper->GetBoundingBox(true);
    const VECTOR3 centre = box.GetCenter();
    const float towardDrain = drain->GetBoundingBox(true).GetCenter().z < centre.z ? -1.0f : 1.0f;
    BPhysis_Object* ball = table->script->getBalls().front();
    VECTOR3 at;
    ball->getPosition(at);  // keeps its height over the playfield
    at.x = centre.x;
    at.z = (towardDrain < 0.0f ? box.Min.z : box.Max.z) + towardDrain * 4.0f;
    ball->setPosition(at);
    ball->setLinearVelocity({0, 0, -towardDrain * 300.0f});
    return true;
  }
  int64_t BallScore() const {
    cDMD* display = Game() != nullptr ? Game()->GetTableDmd() : nullptr;
    return display != nullptr ? display->GetBallScore(0) : -1;
  }

  // Puts the ball in play into the drain, as the last ball of the game.
  bool DrainLastBall() {
    cRivovidTable* table = Table();
    if (table == nullptr || table->script == nullptr || table->script->getBalls().empty()) {
      ADD_FAILURE() << "no ball";
      return false;
    }
    cMesh* drain = DemoMesh("drain");
    if (drain == nullptr) {
      ADD_FAILURE() << "no drain";
      return false;
    }
    table->waitPhysicsIdle();
    k->m_variableTable->Get("eBall")->SetInt(3);
    BPhysis_Object* ball = table->script->getBalls().front();
    ball->setPosition(drain->GetBoundingBox(true).GetCenter());
    ball->setLinearVelocity({0, 0, 0});
    return true;
  }

  cXKernel* k;
  cHeldKeys* input = nullptr;
  std::vector<int32_t> keys;
  int32_t frames = 0;
};

}  // namespace zqv::testsupport
