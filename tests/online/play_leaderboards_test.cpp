// The play screen's top of the board and its tournament upload with the
// replay, on the offline store with failures injected.
#include "online/play_leaderboards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/score_check.h"
#include "platform/store_api.h"
#include "platform/store_hooks.h"
#include "support/store_fixture.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

using namespace zqv;
namespace store = zqv::platform::store;

namespace {

// The variables and the results window's controls.
struct PlayBoards : testing::Test {
  PlayBoards() {
    if (GetKernel()->m_variableTable == nullptr) {
      GetKernel()->m_variableTable = new cVariableTable();
      ownVariables = true;
    }
    root = new cDialog("boards_root");
    TopLevelDialogs().push_back(root);
    for (const char* name :
         {"ingame_result_upload_failed_window", "ingame_result_window", "result_buttons", "result_label"}) {
      auto* control = new cDialog(name);
      root->AddChild(control, true);
    }
    Shown("ingame_result_upload_failed_window", false);
    Shown("result_buttons", false);
    Shown("result_label", true);
  }
  ~PlayBoards() override {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    if (ownVariables) {
      delete GetKernel()->m_variableTable;
      GetKernel()->m_variableTable = nullptr;
    }
  }
  static void Shown(const char* name, bool visible) { FindDialog(name)->SetVisible(visible, true); }
  static bool Visible(const char* name) { return FindDialog(name)->IsVisible(); }
  static cVariable* Var(const char* name) { return GetKernel()->m_variableTable->Get(name); }
  bool Failed() const { return Visible("ingame_result_upload_failed_window") && !Visible("ingame_result_window"); }
  static uint64_t Available() {
    uint64_t total = 0, available = 0;
    store::RemoteStorage()->GetQuota(&total, &available);
    return available;
  }

  StoreFolder folder;
  cDialog* root = nullptr;
  bool ownVariables = false;
};

TEST_F(PlayBoards, TheTopOfTheBoardDownloadsByTheOptionAndFindsTheOwnEntry) {
  for (uint64_t user = 3000; user < 3150; ++user) {
    store::SeedLeaderboardEntry("Classic", user, static_cast<int32_t>(100000 - user), {0, 0});
  }
  struct Case {
    int32_t option;
    int32_t state;
    size_t entries;
  };
  for (const Case& c : {Case{0, LEADERBOARD_SEARCHING, 0}, Case{1, LEADERBOARD_DONE, 100},
                        Case{2, LEADERBOARD_DONE, 150}, Case{3, LEADERBOARD_SEARCHING, 0}}) {
    Var("options_dmdreal")->SetInt(c.option);
    CSteamLeaderboardsTOP100 top;
    top.Find("Classic");
    EXPECT_EQ(top.ownIndex, -1);
    StoreFolder::Pump(3);
    EXPECT_EQ(top.state, c.state) << c.option;
    EXPECT_EQ(top.entries.size(), c.entries) << c.option;
    EXPECT_EQ(top.ownIndex, -1) << "the user has no entry";
  }
  // With the user's own entry at rank 3: tied with the second, put later.
  store::SeedLeaderboardEntry("Classic", StoreFolder::kUser, 100000 - 3001, {0, 0});
  Var("options_dmdreal")->SetInt(1);
  CSteamLeaderboardsTOP100 top;
  top.Find("Classic");
  StoreFolder::Pump(3);
  ASSERT_EQ(top.state, LEADERBOARD_DONE);
  ASSERT_GE(top.ownIndex, 0);
  EXPECT_EQ(top.entries[static_cast<size_t>(top.ownIndex)].userId.id, StoreFolder::kUser);
  EXPECT_EQ(top.ownIndex, 2);
  top.Find("Classic");
  EXPECT_EQ(top.ownIndex, -1) << "a new search forgets it";
}

TEST_F(PlayBoards, TheUploadWritesSharesUploadsAndAttachesTheReplay) {
  CSteamLeaderboardsUploadReplay upload;
  upload.score = (int64_t{1} << 32) + 4000000000LL;  // above 2^31 - 1: its low 32 bits go
  upload.SetReplayName("test1");
  std::vector<uint8_t> replay(Available(), 0x5a);
  upload.SetReplayData(replay);
  EXPECT_TRUE(replay.empty()) << "exchanged";
  upload.Find("Tournament4");
  StoreFolder::Pump(4);
  EXPECT_EQ(upload.state, LEADERBOARD_DONE) << "a replay of exactly the available quota";
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(4000000000u));
  EXPECT_EQ(upload.details[0], 0);
  EXPECT_EQ(upload.details[1], ScoreCheckValue(low));
  EXPECT_NE(upload.replayFile, 0u);
  EXPECT_TRUE(Visible("result_buttons"));
  EXPECT_FALSE(Visible("result_label"));
  EXPECT_FALSE(Failed());
  // The entry holds the low word and the shared file.
  CSteamLeaderboardsTOP100 reader;
  Var("options_dmdreal")->SetInt(1);
  reader.Find("Tournament4");
  StoreFolder::Pump(3);
  ASSERT_GE(reader.ownIndex, 0);
  EXPECT_EQ(reader.entries[static_cast<size_t>(reader.ownIndex)].score, low);
  EXPECT_EQ(reader.entries[static_cast<size_t>(reader.ownIndex)].ugc, upload.replayFile);
}

TEST_F(PlayBoards, OneByteOverTheQuotaStopsSilently) {
  CSteamLeaderboardsUploadReplay upload;
  upload.score = 10;
  std::vector<uint8_t> replay(Available() + 1, 1);
  upload.SetReplayData(replay);
  upload.SetReplayName("test1");
  upload.Find("Tournament4");
  StoreFolder::Pump(4);
  EXPECT_EQ(upload.state, LEADERBOARD_SEARCHING);
  EXPECT_FALSE(Visible("result_buttons"));
  EXPECT_FALSE(Failed()) << "no window";
}

TEST_F(PlayBoards, EveryFailureShowsTheFailedWindowAndARetrySendsTheSameAgain) {
  struct Case {
    const char* what;
    store::StoreCall call;
    store::StoreFault fault;
  };
  const Case cases[] = {
      {"board not found", store::StoreCall::FindLeaderboard, store::StoreFault::NotFound},
      {"search I/O failure", store::StoreCall::FindLeaderboard, store::StoreFault::IoFailure},
      {"share I/O failure", store::StoreCall::FileShare, store::StoreFault::IoFailure},
      {"upload I/O failure", store::StoreCall::UploadLeaderboardScore, store::StoreFault::IoFailure},
  };
  for (const Case& c : cases) {
    Shown("ingame_result_upload_failed_window", false);
    Shown("ingame_result_window", true);
    CSteamLeaderboardsUploadReplay upload;
    upload.score = 777;
    std::vector<uint8_t> replay = {1, 2, 3, 4};
    upload.SetReplayData(replay);
    upload.SetReplayName("test1");
    store::FailNextCall(c.call, c.fault);
    upload.Find("Tournament4");
    StoreFolder::Pump(4);
    EXPECT_TRUE(Failed()) << c.what;
    // The retry: the same bytes and name, now through.
    Shown("ingame_result_upload_failed_window", false);
    Shown("ingame_result_window", true);
    upload.Find("Tournament4");
    StoreFolder::Pump(4);
    EXPECT_EQ(upload.state, LEADERBOARD_DONE) << c.what;
    EXPECT_EQ(upload.replayData, (std::vector<uint8_t>{1, 2, 3, 4})) << c.what;
    EXPECT_EQ(upload.replayName, "test1") << c.what;
    EXPECT_FALSE(Failed()) << c.what;
  }
  // A share answered with another code than 1.
  testing::internal::CaptureStdout();
  CSteamLeaderboardsUploadReplay upload;
  store::RemoteStorageFileShareResult_t refused;
  refused.result = store::k_EResultFail;
  upload.OnFileShared(&refused, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Score could not be uploaded to Steam\n");
  EXPECT_TRUE(Failed());
  EXPECT_EQ(upload.state, LEADERBOARD_IDLE) << "nothing uploaded";
}

}  // namespace
