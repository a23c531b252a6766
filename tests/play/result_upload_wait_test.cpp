// The results window waits for the local store's upload of the game's
// board: buttons hidden while it runs, back once it is done, the failed
// window when it failed.
#include <algorithm>
#include <cstdint>

#include "game_screen_fixture.h"
#include "online/leaderboard_page.h"
#include "online/leaderboard_store.h"
#include "play/internal/control_messages.h"
#include "play/internal/store_leaderboards.h"

namespace zqv::testsupport {
namespace {

TEST_F(GameScreenFixture, TheResultsWaitWhileTheBoardsUploadRuns) {
  Add("ingame_result_window");
  Add("ingame_result_window_head");
  Add("ingame_result_upload_failed_window", false);
  Add("result_buttons", false);
  Add("result_label");
  Var("options_network")->SetInt(1);
  Var("MENU_BACK_BUTTON_RESULT")->SetString("ingame_result_continue");
  const std::string board = "Result wait board";
  Var("LEADERBOARD_TYPE_UPLOAD")->SetString(board);
  // The local store is the process's: above what an earlier run kept.
  const int64_t best = std::max<int64_t>(GetLocalLeaderboards()->GetBestScore(board), 4320) + 1;
  ASSERT_TRUE(GetLocalLeaderboards()->SetBestScore(board, best)) << "a new best waits for its upload";
  EXPECT_EQ(screen->GetUploadState(), 1);
  for (int i = 0; i < 3; ++i) screen->WaitForResultUpload();
  EXPECT_FALSE(Shown("result_buttons")) << "state 1: the window waits";
  EXPECT_TRUE(Shown("result_label"));

  // With the online option off the buttons come at once.
  Var("options_network")->SetInt(0);
  screen->WaitForResultUpload();
  EXPECT_TRUE(Shown("result_buttons"));
  EXPECT_EQ(Var("MENU_BACK_BUTTON")->GetString(), "ingame_result_continue");
}

// A page's players are the entries the page view downloaded: a click on
// the third name of a two-entry page opens nothing.
TEST_F(GameScreenFixture, ThePagesPlayersAreItsDownloadedEntries) {
  screen->GetLeaderboards().leaderboardDownload->entries.resize(2);
  screen->GetLeaderboards().leaderboardDownload->entries[0].userId = platform::store::CSteamID(11);
  screen->GetLeaderboards().leaderboardDownload->entries[1].userId = platform::store::CSteamID(12);
  const std::vector<uint64_t> users = screen->c_pinballtable::GetLeaderboardPageUsers();
  EXPECT_EQ(users, (std::vector<uint64_t>{11, 12}));
  EXPECT_EQ(cControlMessages::LeaderboardPlayerEntry("leaderboards_player_name_03", users.size()), -1);
  EXPECT_EQ(cControlMessages::LeaderboardPlayerEntry("leaderboards_player_name_02", users.size()), 1);
}

}  // namespace
}  // namespace zqv::testsupport
