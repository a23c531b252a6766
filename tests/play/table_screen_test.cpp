// The play screen drives its table: "load_" + id (on the loading thread)
// loads it and turns the effect sources the load muted back up; each frame's logic phase passes the
// keys and runs the table's frame; leaving waits for the physics step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "kernel/variable_table.h"
#include "play/pinball_table.h"
#include "sound/sound_manager.h"
#include "support/load_on_worker.h"
#include "table/table.h"
#include "table/table_frame.h"

using namespace zqv;

namespace {

EPHY_STATUS StepStatus(cRivovidTable& table) {
  EPHY_STATUS seen = EPHY_STATUS_FINISHED;
  WaitPhysicsStatus(table.physicsHandover.Status(), [&](const EPHY_STATUS& status) {
    seen = status;
    return true;
  });
  return seen;
}

struct ScreenKernel {
  cXKernel* kernel = GetKernel();
  ScreenKernel() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    GetMainThread();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_clock = new cXClock();
    kernel->m_manSound = new cManSound();
  }
  ~ScreenKernel() {
    XThreadTask::RunList(XThreadTask::SoundQueue());
    delete kernel->m_manSound;
    kernel->m_manSound = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }
};

TEST(TableScreen, LoadTurnsTheEffectSourcesUpAndTheFrameRunsTheTable) {
  ScreenKernel rig;
  cManSound* sound = rig.kernel->m_manSound;
  if (!sound->HasDevice()) GTEST_SKIP() << "no OpenAL device";
  {
    c_pinballtable screen("game");
    ASSERT_NE(screen.table, nullptr) << "the screen makes its table";
    screen.table->tableId = "t";  // loaded already: it is taken down first
    sound->SetSourceVolume(-1, 0.0f);
    testsupport::RunLoadOnWorker([&screen] { screen.OnMessage("load_t"); });
    EXPECT_EQ(screen.table->getTableId(), "t");
    for (int32_t source = 0; source < sound->GetEffectSourceCount(); ++source) {
      EXPECT_EQ(sound->GetSourceVolumeFactor(source), 1.0f) << source;
    }
    EXPECT_EQ(sound->GetSourceVolumeFactor(sound->GetMusicSourceIndex()), 0.0f) << "the music's own";

    screen.table->onAction(1, 0);           // left flipper key
    screen.table->onAction(40, 0);          // an action with only its counter
    screen.UpdateInGameMenu(1.0f / 60.0f);  // the frame's logic phase
    EXPECT_EQ(screen.table->keys.actionSlots[1].get(), 1) << "the key pass ran";
    EXPECT_EQ(screen.table->keys.actionSlots[40].get(), 1) << "the table's frame ran";
    screen.Leave();
    EXPECT_EQ(StepStatus(*screen.table), EPHY_STATUS_FINISHED) << "leaving waits for the step";
    screen.Exit();
  }
}

}  // namespace
