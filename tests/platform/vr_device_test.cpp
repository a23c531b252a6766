#include <gtest/gtest.h>

#include "platform/vr_device.h"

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
