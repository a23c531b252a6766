// The demo table played through the play screen's bindings: the default
// keys, a new game from the refresher, then the plunger and a flipper held
// and let go while the frame's key pass runs as the logic phase runs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/dat_object.h"
#include "model/model_reader.h"
#include "model/object_manager.h"
#include "play/pinball_table.h"
#include "script/script_links.h"
#include "support/held_keys.h"
#include "support/load_on_worker.h"
#include "support/log_capture.h"
#include "support/package_mount.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "tablephy/mesh_link.h"

using namespace zqv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct DemoTableKeys : testing::Test {
  cXKernel* kernel = GetKernel();
  testsupport::PackageMount package{ZQV_CONTENT_PACKAGE};
  std::vector<int32_t> keys;
  std::unique_ptr<c_pinballtable> screen;
  int32_t launches = 0;     // plunger releases the key pass reported
  int32_t leftPresses = 0;  // left flipper presses it reported

  void SetUp() override {
    GetMainThread();
    SetModelReader(GetDATModelReader());
    RegisterTablePhysics();
    GetScriptServices() = sScriptServices();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_clock = new cXClock();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_controll->SetInputSource(std::make_unique<cHeldKeys>(&keys));
    screen = std::make_unique<c_pinballtable>("game");
    // The table's load needs the managers the screen itself leaves alone here.
    kernel->m_manTexture = new cManTexture();
    kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
    kernel->m_manObject = new cManObject();
    screen->table = std::make_unique<cRivovidTable>(kernel);
  }
  void TearDown() override {
    if (screen != nullptr && screen->table != nullptr) {
      screen->table->waitPhysicsIdle();
      screen->table->unload();
    }
    screen.reset();
    XThreadTask::RunQueued(true);
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manRenderTarget;
    kernel->m_manRenderTarget = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    SetModelReader(nullptr);
    cFileMan_MemData::UnregisterAll();
  }
  cRivovidTable& Table() { return *screen->table; }
  int32_t Int(const char* name) { return kernel->m_variableTable->Get(name)->GetInt(); }
  // One frame's key pass and table step, with the events of the pass
  // counted before the physics step takes them.
  void Frame() {
    Table().waitPhysicsIdle();
    kernel->m_controll->Update(kFrame);
    screen->flipperCallCount = 0;
    Table().hooks.flipperKeyHook = [this] { screen->OnFlipperCallback(); };
    Table().onFlipperKey();
    for (uint8_t event : Table().getReplay().Inputs()) {
      if (event == TABLE_INPUT_PLUNGER) ++launches;
      if (event == TABLE_INPUT_LEFT_DOWN) ++leftPresses;
    }
    Table().getReplay().ClearInputs();
    Table().update(kFrame);
    Table().waitPhysicsIdle();
  }
};

TEST_F(DemoTableKeys, ThePlungerAndAFlipperPlayedByTheDefaultKeysFireTheirEventsOnce) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  testsupport::RunLoadOnWorker([this] { Table().load("demo"); });
  ASSERT_NE(Table().script, nullptr);
  screen->RefreshUI(50);  // the keyboard's defaults
  screen->RefreshUI(9);
  ASSERT_EQ(Table().getInfo(9), 1);
  ASSERT_EQ(Int("ballInLane"), 1) << "the new game's ball waits in the lane";

  LogCapture log(LOG_INFO);
  keys = {Int("KEY_cnt_plunger")};
  int32_t power = 0;
  for (int32_t frame = 0; frame < 10; ++frame) {
    Frame();
    EXPECT_GE(Int("plungerPower"), power) << "pulled back further, frame " << frame;
    power = Int("plungerPower");
  }
  EXPECT_GT(power, 0) << "kilovo_hatra while held";
  EXPECT_EQ(launches, 0);
  EXPECT_EQ(Int("ballInLane"), 1);
  keys.clear();
  for (int32_t frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(launches, 1) << "kilovo_elore once after the release";
  EXPECT_EQ(LogCapture::Count(log.Take(), "Event Called: kilovo_elore"), 1u);
  EXPECT_EQ(Int("ballInLane"), 0) << "launched";

  keys = {Int("KEY_cnt_left_flipper")};
  for (int32_t frame = 0; frame < 6; ++frame) Frame();
  EXPECT_EQ(Table().keys.leftFlipperDown, 1);
  keys.clear();
  for (int32_t frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(leftPresses, 1) << "one press, one common_left_flipper";
  EXPECT_EQ(Table().keys.leftFlipperDown, 0) << "let go";
}

}  // namespace
