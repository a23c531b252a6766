// The front end with the "vr" switch and the simulated headset: VR
// rendering on with the device made, the dialog target, and the fade to
// black on the way to a table.
#include "menu/front_end_vr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "menu/main_menu.h"
#include "platform/platform.h"
#include "platform/vr_runtime.h"
#include "platform/vr_simulated.h"
#include "support/process_kernel_switches.h"
#include "support/recording_screen.h"
#include "vr/openvr_device.h"

using namespace zqv;
namespace vrrt = zqv::platform::vr;

namespace {

TEST(FrontEndVR, TheVRSwitchStartsTheHeadsetWithTheDialogTargetAndATableStartFadesToBlack) {
  testsupport::ProcessKernelSwitches switches;
  vrrt::SetRuntimeBackend("simulated");
  vrrt::Simulated().Reset();
  platform::ClearMessageBoxAnswer();
  cXKernel* kernel = GetKernel();
  auto device = std::make_unique<cXD3D>(kernel);
  device->SetVRDeviceFactory(&CreateOpenVRDevice);
  cManTexture textures;
  auto targets = std::make_unique<cManRenderTarget>(&textures);
  kernel->m_d3d = device.get();
  kernel->m_manRenderTarget = targets.get();

  StartFrontEndVR(kernel);
  EXPECT_EQ(device->GetRenderState(28), 0) << "nothing without the switch";
  EXPECT_EQ(device->GetVRDevice(), nullptr);

  switches.Add({"-vr", "seat"});
  std::vector<std::string> log;
  auto* screens = new cXEventControl(kernel);
  screens->AddEntry(new c_menu("menu"));
  screens->AddEntry(new RecordingScreen("loading", &log));
  screens->SetNextEntry(screens->Find("menu"));
  screens->Update();  // Init
  EXPECT_EQ(device->GetRenderState(28), 1);
  auto* headset = dynamic_cast<cXOpenVR*>(device->GetVRDevice());
  ASSERT_NE(headset, nullptr);
  EXPECT_TRUE(headset->IsReady());
  EXPECT_EQ(headset->standing, 0) << "seated play";
  EXPECT_EQ(vrrt::Simulated().seatedResets, 1) << "recentred";
  cRenderTarget* dialog = targets->Search("dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetWidth(), 1920);
  EXPECT_EQ(dialog->GetHeight(), 1080);

  const int32_t fades = vrrt::Simulated().CountCalls("FadeToColor");
  screens->GetCurrentEntry()->OnMessage("load_demo");
  EXPECT_EQ(vrrt::Simulated().CountCalls("FadeToColor"), fades + 1);
  EXPECT_EQ(log, (std::vector<std::string>{"loading.msg:fromMenu load_demo"}));

  delete screens;
  device->SetVRDevice(nullptr);
  kernel->m_manRenderTarget = nullptr;
  kernel->m_d3d = nullptr;
  vrrt::Simulated().Reset();
  vrrt::SetRuntimeBackend("none");
}

}  // namespace
