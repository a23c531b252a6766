#include "online/leaderboard_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/user_profiles.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "online/online_fixture.h"
#include "online/replay_download.h"
#include "online/score_check.h"
#include "platform/store_api.h"
#include "platform/store_hooks.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

using namespace zqv;
namespace store = zqv::platform::store;

namespace {

constexpr uint64_t kSelf = StoreFolder::kUser;
const char* const kButtons[] = {"first", "min10", "me", "plus10", "last"};

// What a row shows: hidden, or its three texts.
struct Row {
  bool shown = false;
  std::string rank, name, score;
  bool operator==(const Row&) const = default;
};

class LeaderboardPage : public OnlineTest {
 protected:
  LeaderboardPage() {
    cXKernel* kernel = GetKernel();
    m_ownVariables = kernel->m_variableTable == nullptr;
    if (m_ownVariables) kernel->m_variableTable = new cVariableTable();
    root = new cDialog("page_root");
    TopLevelDialogs().push_back(root);
    Add<cDialogText>("leaderboards_info");
    for (int32_t row = 1; row <= 10; ++row) {
      const std::string nn = Two(row);
      Add<cDialogText>("leaderboards_player_stat_" + nn);
      Add<cDialogText>("leaderboards_player_name_" + nn);
      Add<cDialogText>("leaderboards_player_point_" + nn);
      Add<cDialogButton>("leaderboards_player_replay_" + nn);
    }
    Add<cDialogText>("leaderboards_player_total");
    for (const char* button : kButtons) Add<cDialogButton>(std::string("leaderboards_player_") + button);
    Var("options_dmd_separator")->SetString(",");
    Var("options_network")->SetInt(1);
  }
  ~LeaderboardPage() override {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    cXKernel* kernel = GetKernel();
    if (m_ownVariables) {
      delete kernel->m_variableTable;
      kernel->m_variableTable = nullptr;
    }
    GetUserProfiles()->SignOut();
  }

  static std::string Two(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }
  template <class T>
  T* Add(const std::string& name) {
    auto* control = new T(name.c_str());
    root->AddChild(control, true);
    return control;
  }
  static cVariable* Var(const char* name) { return GetKernel()->m_variableTable->Get(name); }
  static cDialogBase* Control(const std::string& name) { return FindDialog("leaderboards_" + name); }
  static std::string Text(const std::string& name) {
    auto* text = static_cast<cDialogText*>(Control(name));
    return WideToUtf8(text->GetLiteralText());
  }
  static std::string TextId(const std::string& name) { return static_cast<cDialogText*>(Control(name))->GetTextID(); }
  static Row RowAt(int32_t row) {
    const std::string nn = Two(row);
    Row shown;
    shown.shown = Control("player_name_" + nn)->IsVisible();
    if (!shown.shown) return shown;
    shown.rank = Text("player_stat_" + nn);
    shown.name = Text("player_name_" + nn);
    shown.score = Text("player_point_" + nn);
    return shown;
  }
  static std::vector<std::string> Ranks() {
    std::vector<std::string> ranks;
    for (int32_t row = 1; row <= 10; ++row) {
      const Row r = RowAt(row);
      ranks.push_back(r.shown ? r.rank : "hidden");
    }
    return ranks;
  }
  // A paging button: enabled, and white (not greyed).
  static bool Live(const char* button) {
    cDialogBase* control = Control(std::string("player_") + button);
    return control->IsEnabledHere(true) && control->GetColor().r == 255.0f;
  }
  static bool Grey(const char* button) {
    cDialogBase* control = Control(std::string("player_") + button);
    return !control->IsEnabledHere(true) && control->GetColor().r == 127.0f && control->GetColor().a == 127.0f;
  }
  static float Red(int32_t row) { return Control("player_name_" + Two(row))->GetColor().g; }

  // The view as the menu drives it: the list and page set, then the search;
  // frames pumped until it is done.
  void Show(const char* board, int32_t radio, int32_t page) {
    Var("leaderboards_radio")->SetInt(radio);
    Var("LEADERBOARD_PAGE")->SetInt(page);
    view.setPage(page);
    view.Find(board);
    for (int i = 0; i < 20 && view.state != LEADERBOARD_DONE && view.state != LEADERBOARD_FAILED; ++i) {
      StoreFolder::Pump();
    }
  }
  // n entries of other users, scores falling from n * 100.
  static void SeedBoard(const char* board, int32_t n, uint64_t firstUser = 3001) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t score = (n - i) * 100;
      store::SeedLeaderboardEntry(board, firstUser + static_cast<uint64_t>(i), score, {0, ScoreCheckValue(score)});
    }
  }

  cDialog* root = nullptr;
  CSteamLeaderboardsDownload view;

 private:
  bool m_ownVariables = false;
};

TEST_F(LeaderboardPage, GlobalPagesOfATwentyFiveEntryBoard) {
  SeedBoard("Board", 25);
  Show("Board", 0, 0);
  ASSERT_EQ(view.state, LEADERBOARD_DONE);
  EXPECT_EQ(Ranks(), (std::vector<std::string>{"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9.", "10."}));
  EXPECT_EQ(RowAt(1), (Row{true, "1.", "", "2,500"})) << "a user the store cannot name shows no name";
  EXPECT_EQ(Text("player_total"), "25");
  EXPECT_TRUE(Control("player_total")->IsVisible());
  EXPECT_FALSE(Control("info")->IsVisible());
  EXPECT_TRUE(Grey("min10")) << "page 0 has nothing before it";
  EXPECT_TRUE(Live("plus10"));
  EXPECT_TRUE(Live("first") && Live("me") && Live("last"));
  EXPECT_EQ(view.heldEntries, 10);

  Show("Board", 0, 2);
  EXPECT_EQ(Ranks(), (std::vector<std::string>{"21.", "22.", "23.", "24.", "25.", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(RowAt(6), (Row{true, "-", "-", "-"}));
  EXPECT_TRUE(Live("min10"));
  EXPECT_TRUE(Grey("plus10")) << "the last page";
  EXPECT_EQ(view.heldEntries, 5);
}

TEST_F(LeaderboardPage, APageEndingOnTheLastRankHasNoNextPage) {
  SeedBoard("Board", 20);
  Show("Board", 0, 1);
  EXPECT_EQ(Ranks().back(), "20.");
  EXPECT_TRUE(Grey("plus10"));
  EXPECT_TRUE(Live("min10"));
}

TEST_F(LeaderboardPage, FriendsArePagedHereAndAnEmptyPageWalksBack) {
  // Twelve friends and the player: 13 entries among 30.
  std::string personas;
  for (int i = 0; i < 12; ++i) personas += "friend " + std::to_string(4001 + i) + " Friend" + std::to_string(i) + "\n";
  store.WriteFile("personas.txt", personas);
  store.Reopen();
  SeedBoard("Board", 17, 3001);
  SeedBoard("Board", 12, 4001);
  store::SeedLeaderboardEntry("Board", kSelf, 150, {});
  Show("Board", 2, 0);
  EXPECT_EQ(view.heldEntries, 10);
  EXPECT_TRUE(Live("plus10")) << "friends: a full page always has a next one";
  EXPECT_EQ(RowAt(1).name, "Friend0");

  Show("Board", 2, 1);
  EXPECT_EQ(view.heldEntries, 3);
  const std::vector<std::string> ranks = Ranks();
  EXPECT_EQ(std::count(ranks.begin(), ranks.end(), "hidden"), 7) << "rows 04 to 10 stay hidden, not \"-\"";
  EXPECT_EQ(RowAt(2).name, "Player") << "the player (150) between two friends";
  EXPECT_TRUE(Grey("plus10"));

  Show("Board", 2, 2);
  EXPECT_EQ(view.page, 1) << "page 2 reads nothing and steps back";
  EXPECT_EQ(Var("LEADERBOARD_PAGE")->GetInt(), 1);
  EXPECT_EQ(view.heldEntries, 3);
  EXPECT_EQ(view.state, LEADERBOARD_DONE);
}

TEST_F(LeaderboardPage, AnEmptyPageAroundThePlayerWalksForwardToZero) {
  SeedBoard("Board", 25);
  store::SeedLeaderboardEntry("Board", kSelf, 2450, {0, ScoreCheckValue(2450)});  // rank 2
  Show("Board", 1, -3);
  EXPECT_EQ(view.page, 0);
  EXPECT_EQ(Var("LEADERBOARD_PAGE")->GetInt(), 0);
  // Page 0 around the player (rank 2): ranks 1 to 7.
  EXPECT_EQ(Ranks(), (std::vector<std::string>{"1.", "2.", "3.", "4.", "5.", "6.", "7.", "-", "-", "-"}));
  EXPECT_EQ(RowAt(2).name, "Player");
  EXPECT_EQ(Control("player_name_02")->GetColor().b, 0.0f) << "the player's own row is yellow";
}

TEST_F(LeaderboardPage, SuspiciousRowsAreRed) {
  store::SeedLeaderboardEntry("Board", kSelf, 900, {1, ScoreCheckValue(900)});  // flagged untrusted
  store::SeedLeaderboardEntry("Board", 3001, 800, {0, 12345});                  // wrong check value
  store::SeedLeaderboardEntry("Board", 3002, 700, {0, ScoreCheckValue(700)});
  store::SeedLeaderboardEntry("Board", 3003, 600, {});  // no details: nothing to doubt
  Show("Board", 0, 0);
  EXPECT_EQ(Red(1), 0.0f) << "red even though it is the player's own";
  EXPECT_EQ(Control("player_name_01")->GetColor().b, 0.0f);
  EXPECT_EQ(Red(2), 0.0f);
  EXPECT_EQ(Red(3), 255.0f);
  EXPECT_EQ(Red(4), 255.0f);
  EXPECT_EQ(Control("player_stat_02")->GetColor().g, 0.0f) << "all three texts of the row";
}

TEST_F(LeaderboardPage, TheAchievementsBoardShowsTheShare) {
  auto achievements = std::make_unique<cManAchievement>();
  for (int i = 0; i < 40; ++i) achievements->Add("A" + std::to_string(i), "");
  GetKernel()->m_achievements = achievements.get();
  store::SeedLeaderboardEntry("Achievements", 3001, 10, {});
  store::SeedLeaderboardEntry("Achievements", 3002, 12345, {});
  Show("Achievements", 0, 0);
  EXPECT_EQ(RowAt(1).score, "12,345(30862#)");
  EXPECT_EQ(RowAt(2).score, "10(25#)");
  GetKernel()->m_achievements = nullptr;
  Show("Achievements", 0, 0);
  EXPECT_EQ(RowAt(2).score, "10(0#)") << "no records: no share";
}

TEST_F(LeaderboardPage, ReplayButtonsFollowTheAttachedFile) {
  store::SeedLeaderboardEntry("Board", 3001, 20, {}, 77);
  store::SeedLeaderboardEntry("Board", 3002, 10, {});
  Show("Board", 0, 0);
  EXPECT_TRUE(Control("player_replay_01")->IsVisible());
  EXPECT_FALSE(Control("player_replay_02")->IsVisible());
  EXPECT_FALSE(Control("player_replay_03")->IsVisible());
}

TEST_F(LeaderboardPage, ImageRankColumnsAreOnlyShownAndHidden) {
  DeleteTopLevelDialogs();
  DialogRegistry().clear();
  root = new cDialog("page_root");
  TopLevelDialogs().push_back(root);
  for (int32_t row = 1; row <= 10; ++row) {
    Add<cDialogImage>("leaderboards_player_stat_" + Two(row));
    Add<cDialogText>("leaderboards_player_name_" + Two(row));
    Add<cDialogText>("leaderboards_player_point_" + Two(row));
  }
  store::SeedLeaderboardEntry("Board", 3001, 20, {});
  Show("Board", 0, 0);
  EXPECT_EQ(view.state, LEADERBOARD_DONE) << "missing controls are skipped";
  EXPECT_TRUE(Control("player_stat_01")->IsVisible());
  EXPECT_TRUE(Control("player_stat_02")->IsVisible()) << "the \"-\" rows show it too";
  EXPECT_EQ(Text("player_name_02"), "-");
}

TEST_F(LeaderboardPage, StatusTextsByProfileAndNetworkSetting) {
  struct Case {
    int32_t network;
    int32_t profileType;  // -1: no current profile
    const char* id;
  };
  const Case cases[] = {
      {1, 1, "leaderboards.info.age"},        {1, 2, "leaderboards.info.os.update"},
      {1, 3, "leaderboards.info.app.update"}, {1, 4, "leaderboards.info.not.signed.up"},
      {1, 5, "leaderboards.info.unknown"},    {1, 0, "leaderboards.info.error"},
      {1, 9, "leaderboards.info.error"},      {1, -1, "leaderboards.info.error"},
      {0, 1, "leaderboards.info.disabled"},   {2, 4, "leaderboards.info.disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.profileType));
    Var("options_network")->SetInt(c.network);
    GetUserProfiles()->SignOut();
    if (c.profileType >= 0) {
      GetUserProfiles()->GetCurrent();
      GetUserProfiles()->GetCurrentProfile()->type = c.profileType;
    }
    CSteamLeaderboardsDownload::ShowStatus("leaderboards_info");
    EXPECT_EQ(TextId("info"), c.id);
  }
}

TEST_F(LeaderboardPage, FailuresShowTheReasonAndLeaveThePage) {
  SeedBoard("Board", 25);
  Show("Board", 0, 0);
  const std::vector<std::string> before = Ranks();
  GetUserProfiles()->GetCurrent();
  GetUserProfiles()->GetCurrentProfile()->type = 0;
  store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::IoFailure);
  Show("Board", 0, 2);
  EXPECT_EQ(view.state, LEADERBOARD_FAILED);
  EXPECT_EQ(TextId("info"), "leaderboards.info.error");
  EXPECT_EQ(Ranks(), before);
  EXPECT_TRUE(Live("plus10"));

  // A page turn whose download fails: the rows and buttons stay.
  Show("Board", 0, 0);
  store::FailNextCall(store::StoreCall::DownloadLeaderboardEntries, store::StoreFault::IoFailure);
  view.setPage(1);
  ASSERT_TRUE(view.DownloadEntries(0, 11, 20));
  StoreFolder::Pump();
  EXPECT_EQ(view.state, LEADERBOARD_FAILED);
  EXPECT_EQ(TextId("info"), "leaderboards.info.error");
  EXPECT_EQ(Ranks(), before);
  EXPECT_TRUE(Live("plus10"));
  EXPECT_TRUE(Grey("min10"));
}

// Shared replays: a file written and shared by the player, fetched by handle.
class ReplayDownload : public OnlineTest {
 protected:
  static store::UGCHandle_t Share(const char* name, const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(store::RemoteStorage()->FileWrite(name, bytes.data(), static_cast<int32_t>(bytes.size())));
    struct Catch {
      void On(store::RemoteStorageFileShareResult_t* result, bool) { file = result->file; }
      store::CCallResult<Catch, store::RemoteStorageFileShareResult_t> call;
      store::UGCHandle_t file = store::k_UGCHandleInvalid;
    } caught;
    caught.call.Set(store::RemoteStorage()->FileShare(name), &caught, &Catch::On);
    StoreFolder::Pump();
    return caught.file;
  }
  CSteamLeaderboardsUGC replay;
};

TEST_F(ReplayDownload, AWholeFileArrivesInMemory) {
  std::vector<uint8_t> bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const store::UGCHandle_t file = Share("replay", bytes);
  EXPECT_EQ(replay.GetDownloadProgress(), 0.0f);
  replay.Download(file);
  EXPECT_EQ(replay.state, REPLAY_REQUESTED);
  EXPECT_EQ(replay.handle, file);
  StoreFolder::Pump();
  EXPECT_EQ(replay.state, REPLAY_READ);
  EXPECT_EQ(replay.data, bytes);
  EXPECT_EQ(replay.GetDownloadProgress(), 1.0f);
}

TEST_F(ReplayDownload, ASecondRequestReplacesTheFirst) {
  const store::UGCHandle_t first = Share("first", std::vector<uint8_t>(100, 1));
  const store::UGCHandle_t second = Share("second", std::vector<uint8_t>(200, 2));
  replay.Download(first);
  replay.Download(second);
  StoreFolder::Pump(2);
  EXPECT_EQ(replay.data, std::vector<uint8_t>(200, 2));
  EXPECT_EQ(store::PendingAnswerCount(), 0);
}

TEST_F(ReplayDownload, FailuresAndEmptyAnswers) {
  const store::UGCHandle_t file = Share("replay", std::vector<uint8_t>(50, 9));
  store::FailNextCall(store::StoreCall::UGCDownload, store::StoreFault::IoFailure);
  replay.Download(file);
  StoreFolder::Pump();
  EXPECT_EQ(replay.state, REPLAY_FAILED);
  EXPECT_TRUE(replay.data.empty());

  // No bytes in the answer (an empty or an unknown file): still requested.
  const store::UGCHandle_t empty = Share("empty", {});
  replay.Download(empty);
  StoreFolder::Pump();
  EXPECT_EQ(replay.state, REPLAY_REQUESTED);
  replay.Download(file + 1000);
  StoreFolder::Pump();
  EXPECT_EQ(replay.state, REPLAY_REQUESTED);
  EXPECT_EQ(replay.GetDownloadProgress(), 0.0f);

  // A size beyond anything the store can hold is a broken answer.
  store::RemoteStorageDownloadUGCResult_t broken;
  broken.file = file;
  broken.sizeInBytes = -4;
  replay.OnDownloaded(&broken, false);
  EXPECT_EQ(replay.state, REPLAY_FAILED);
}

}  // namespace
