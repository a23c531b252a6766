#include "menu/main_menu.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/window.h"
#include "support/process_kernel_switches.h"
#include "support/recording_screen.h"
#include "support/save_folder_per_test.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"
#include "ui/settings/dialog_settings_store.h"

using namespace zqv;

namespace {

// The menu reads and writes its settings file: every test of this program
// does so in a temporary save folder of its own (a first start is a first
// start whatever ran before).
testsupport::SaveFolderPerTest* const g_saveFolder = [] {
  auto* listener = new testsupport::SaveFolderPerTest();
  ::testing::UnitTest::GetInstance()->listeners().Append(listener);  // gtest owns it
  return listener;
}();

TEST(MainMenu, FirstStartShowsTheHiddenMainWindow) {
  cXKernel* kernel = GetKernel();
  kernel->SetName("Brivanta_Rivovid");
  kernel->m_window = new cXWindow(kernel);
  if (!kernel->m_window->IsReady()) {
    delete kernel->m_window;
    kernel->m_window = nullptr;
    GTEST_SKIP() << "no display for GLFW";
  }
  sWindowSettings settings;
  settings.Set("main", "Brivanta Rivovid", 512, 908);
  settings.visible = 0;
  kernel->m_window->Configure(settings);
  cWindow* main = kernel->m_window->GetWindow(0);
  ASSERT_FALSE(main->IsShown());

  kernel->m_eventControl = new cXEventControl(kernel);
  kernel->m_eventControl->AddEntry(new c_menu("menu"));
  kernel->m_eventControl->SetNextEntry(kernel->m_eventControl->Find("menu"));
  kernel->m_eventControl->Update();  // Init
  EXPECT_TRUE(main->IsShown());
  EXPECT_EQ(main->Settings().visible, 1);

  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
  delete kernel->m_window;
  kernel->m_window = nullptr;
}

TEST(MainMenu, KeepsItsDialogSetUntilItsExit) {
  cFileMan_MemData::RegisterCopy(
      "script/qx_menu_landscape.xml",
      std::string("<dialogs><menu name=\"main_menu\"><image name=\"pic\"/></menu></dialogs>"));
  c_menu menu("menu");
  EXPECT_EQ(menu.Init(), 0);
  cDialog* root = menu.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetTag(), "qx_menu_landscape");
  EXPECT_NE(root->FindByName("pic"), nullptr);
  EXPECT_EQ(TopLevelDialogs().back(), root);
  EXPECT_EQ(menu.Enter(), 0);
  EXPECT_EQ(menu.Update(), 0) << "without a render device the frame draws nothing";
  EXPECT_EQ(menu.Exit(), 0);
  EXPECT_EQ(menu.GetRoot(), nullptr);
  EXPECT_TRUE(TopLevelDialogs().empty());
  cFileMan_MemData::Unregister("script/qx_menu_landscape.xml");

  // Without its file the menu runs on with no dialogs.
  c_menu bare("menu");
  EXPECT_EQ(bare.Init(), 0);
  EXPECT_EQ(bare.GetRoot(), nullptr);
  EXPECT_EQ(bare.Update(), 0);
}

TEST(MainMenu, ReadsTheSettingsOnceAndWritesTheDefaultsOnTheFirstStart) {
  const std::string file = g_saveFolder->folder + "/settings.xml";
  std::filesystem::remove(file);
  cFileMan_MemData::RegisterCopy("script/qx_menu_landscape.xml",
                                 std::string("<dialogs><saver><v type=\"float\" name=\"volume\" defaultValue=\"0.5\"/>"
                                             "<n type=\"string\" name=\"player\" defaultValue=\"Ada\"/></saver>"
                                             "<menu name=\"main_menu\"/></dialogs>"));
  auto read = [&file] {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  {
    c_menu menu("menu");
    menu.Init();
    menu.Exit();
  }
  const std::string first = read();
  EXPECT_NE(first.find("<string name=\"player\" value=\"Ada\"/>"), std::string::npos) << first;
  EXPECT_NE(first.find("<float name=\"volume\" value=\"0.5000\"/>"), std::string::npos) << first;

  // A later start reads the file as it is.
  std::ofstream(file) << "<root><extensions><float name=\"volume\" value=\"0.25\"/></extensions></root>";
  {
    c_menu menu("menu");
    menu.Init();
    menu.Exit();
  }
  EXPECT_EQ(DialogSettingsStore().floatExtensions.at("volume"), 0.25f);
  EXPECT_EQ(DialogSettingsStore().stringExtensions.at("player"), "Ada");
  cFileMan_MemData::Unregister("script/qx_menu_landscape.xml");
}

TEST(MainMenu, WithoutAWindowNothingHappens) {
  c_menu menu("menu");
  EXPECT_EQ(menu.OnMessage("resolution_switch"), 0);
  EXPECT_EQ(menu.OnMessage(nullptr), 0);
}

// "-skipmenu <table id>" starts that table at the menu's first start: the
// load key goes to the loading screen.
TEST(MainMenu, SkipMenuSendsTheTablesLoadKeyToTheLoadingScreen) {
  testsupport::ProcessKernelSwitches switches;
  cXKernel* kernel = GetKernel();
  std::vector<std::string> log;
  auto* screens = new cXEventControl(kernel);
  screens->AddEntry(new c_menu("menu"));
  screens->AddEntry(new RecordingScreen("loading", &log));
  screens->SetNextEntry(screens->Find("menu"));
  screens->Update();  // Init without the switch
  EXPECT_TRUE(log.empty());
  delete screens;
  log.clear();

  switches.Add({"-skipmenu", "demo"});
  screens = new cXEventControl(kernel);
  screens->AddEntry(new c_menu("menu"));
  screens->AddEntry(new RecordingScreen("loading", &log));
  screens->SetNextEntry(screens->Find("menu"));
  screens->Update();
  EXPECT_EQ(log, (std::vector<std::string>{"loading.msg:fromMenu load_demo"}));
  delete screens;
}

}  // namespace
