#include <gtest/gtest.h>

#include "platform/store_client.h"

namespace {

TEST(StoreClient, OfflineStartUpSucceedsWithoutOverlay) {
  EXPECT_TRUE(platform::store::Init());
  EXPECT_TRUE(platform::store::IsRunning());
  EXPECT_FALSE(platform::store::IsOverlayEnabled());
  platform::store::WriteMiniDump(0xC0000005u, nullptr, 0);  // writes nothing offline
  platform::store::RunCallbacks();
  platform::store::Shutdown();
  EXPECT_FALSE(platform::store::IsRunning());
}

}  // namespace
