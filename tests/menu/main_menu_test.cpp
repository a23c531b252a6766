#include <gtest/gtest.h>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/window.h"
#include "menu/main_menu.h"

using namespace zqv;

namespace {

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

TEST(MainMenu, WithoutAWindowNothingHappens) {
  c_menu menu("menu");
  EXPECT_EQ(menu.OnMessage("resolution_switch"), 0);
  EXPECT_EQ(menu.OnMessage(nullptr), 0);
}

}  // namespace
