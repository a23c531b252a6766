#include "platform/store_client.h"

#include <gtest/gtest.h>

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

#include "platform/gamepad.h"

using namespace zqv;

namespace {

TEST(StoreClient, OfflineControllersHaveNoHandles) {
  platform::store::ControllerApi* api = platform::store::Controller();
  ASSERT_NE(api, nullptr);
  uint64_t handles[platform::store::ControllerApi::kMaxControllers];
  for (uint64_t& handle : handles) handle = 99;
  EXPECT_EQ(api->GetConnectedControllers(handles), 0);
  for (uint64_t handle : handles) EXPECT_EQ(handle, 0u);
  EXPECT_EQ(api->GetActionSetHandle("table"), 0u);
  EXPECT_FALSE(api->GetDigitalActionData(0, 0));
  EXPECT_FALSE(api->GetAnalogActionData(0, 0).active);
}

TEST(GamepadVibration, RequestsAreKeptNotSent) {
  const uint32_t before = platform::GetGamepadVibration(1).requests;
  EXPECT_FALSE(platform::SetGamepadVibration(1, 1000, 65535));
  const platform::GamepadVibration kept = platform::GetGamepadVibration(1);
  EXPECT_EQ(kept.left, 1000);
  EXPECT_EQ(kept.right, 65535);
  EXPECT_EQ(kept.requests, before + 1);
  EXPECT_FALSE(platform::SetGamepadVibration(4, 1, 1));  // no such user
  EXPECT_EQ(platform::GetGamepadVibration(4).requests, 0u);
}

}  // namespace

#include "platform/store_dispatch.h"
#include "platform/store_hooks.h"

namespace {

struct ChatListener {
  int heard = 0;
  void OnChat(store::LobbyChatMsg_t*) { ++heard; }
};

// A client that goes takes its queued answers along: a client made later at
// its address must not get them (a fork of a test process inherits both).
TEST(StoreDispatch, AnswersOfASourceThatWentAreNotDelivered) {
  store::SetAnswerDelay(0);
  int gone = 0;
  int kept = 0;
  store::dispatch::PostCallback(store::LobbyChatMsg_t{}, &gone);
  store::dispatch::PostCallback(store::LobbyChatMsg_t{}, &kept);
  store::dispatch::Forget(&gone);
  ChatListener atGone;
  ChatListener atKept;
  store::CCallback<ChatListener, store::LobbyChatMsg_t> goneCallback{&atGone, &ChatListener::OnChat, &gone};
  store::CCallback<ChatListener, store::LobbyChatMsg_t> keptCallback{&atKept, &ChatListener::OnChat, &kept};
  for (int pump = 0; pump < 3; ++pump) store::RunCallbacks();
  EXPECT_EQ(atGone.heard, 0);
  EXPECT_EQ(atKept.heard, 1);
}

}  // namespace
