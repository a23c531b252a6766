#include "platform/vr_device.h"

#include <gtest/gtest.h>

using namespace zqv;

namespace {

TEST(VRDevice, TheBuildsRuntimeIsNoneAndNeverReady) {
  auto device = platform::vr::CreateDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_STREQ(device->GetRuntimeName(), "none");
  EXPECT_FALSE(device->IsReady());
  device->BeginFrame(2);
  device->Submit();
  EXPECT_FALSE(device->IsReady());
}

}  // namespace

namespace {

TEST(VRDevice, KeepsTheSettingsOfTheVRPage) {
  auto device = platform::vr::CreateDevice();
  EXPECT_EQ(device->GetEyeSetting(), 1.0f);
  EXPECT_EQ(device->GetWorldScale(), 100.0f);
  EXPECT_EQ(device->GetOrigin().x, 0.0f);
  EXPECT_EQ(device->GetOrigin().z, 0.0f);

  device->SetEyeSetting(0.5f);
  device->SetWorldScale(64.0f / 128.0f);
  device->SetOrigin({1.0f, -2.0f, 3.5f});
  EXPECT_EQ(device->GetEyeSetting(), 0.5f);
  EXPECT_EQ(device->GetEyeFactor(), 0.75f) << "0.5 + 0.5 x the setting";
  EXPECT_EQ(device->GetWorldScale(), 0.5f);
  EXPECT_EQ(device->GetOrigin().x, 1.0f);
  EXPECT_EQ(device->GetOrigin().y, -2.0f);
  EXPECT_EQ(device->GetOrigin().z, 3.5f);
}

}  // namespace
