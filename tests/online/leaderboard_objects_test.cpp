#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/score_check.h"
#include "online/steam_leaderboards.h"
#include "platform/store_api.h"
#include "platform/store_hooks.h"
#include "support/store_fixture.h"

using namespace zqv;
namespace store = zqv::platform::store;

namespace {

constexpr uint64_t kOther = 2002;

// Records what reaches the virtual answer handlers.
class RecordingBoard : public CSteamLeaderboards {
 public:
  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) override {
    finds.push_back(result->found != 0 && !ioFailure ? result->leaderboard : 0);
  }
  std::vector<SteamLeaderboard_t> finds;
};

// The user's stored entry on a board, read through a global download.
struct StoredScore {
  bool present = false;
  int32_t score = 0;
  int32_t details[3] = {};
  int32_t detailCount = 0;
};

StoredScore ReadOwnEntry(const std::string& board) {
  CSteamLeaderboardsBestScore reader;
  reader.Find(board);
  StoreFolder::Pump(2);
  StoredScore stored;
  if (reader.state != LEADERBOARD_DONE || reader.entries.empty()) return stored;
  // The around-the-user download of 0..0 holds only the user's own entry.
  struct Capture : CSteamLeaderboards {
    void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool) override {
      LeaderboardEntry_t entry;
      if (store::UserStats()->GetDownloadedLeaderboardEntry(result->entries, 0, &entry, details, 3)) {
        score = entry.score;
        count = entry.detailCount;
        present = true;
      }
    }
    bool present = false;
    int32_t score = 0;
    int32_t count = 0;
    int32_t details[3] = {};
  } capture;
  capture.handle = reader.handle;
  capture.DownloadEntries(store::k_ELeaderboardDataRequestGlobalAroundUser, 0, 0);
  StoreFolder::Pump();
  stored.present = capture.present;
  stored.score = capture.score;
  stored.detailCount = capture.count;
  for (int i = 0; i < 3; ++i) stored.details[i] = capture.details[i];
  return stored;
}

TEST(StoreDispatcher, AnswersArriveOnlyInLaterPumps) {
  StoreFolder folder;
  CSteamLeaderboardsBestScore best;
  best.top = 1;
  best.Find("Campaign");
  EXPECT_EQ(best.state, LEADERBOARD_SEARCHING) << "nothing is answered inside the call";
  EXPECT_EQ(best.handle, 0u);
  StoreFolder::Pump();
  // The find answer started the download; its answer waits for the next pump.
  EXPECT_EQ(best.state, LEADERBOARD_DOWNLOADING);
  EXPECT_NE(best.handle, 0u);
  StoreFolder::Pump();
  EXPECT_EQ(best.state, LEADERBOARD_DONE);
  EXPECT_EQ(store::PendingAnswerCount(), 0);
}

TEST(StoreDispatcher, DelayedAnswersWaitTheirPumps) {
  StoreFolder folder;
  store::SetAnswerDelay(2);
  RecordingBoard board;
  board.Find("Campaign");
  StoreFolder::Pump(2);
  EXPECT_TRUE(board.finds.empty());
  StoreFolder::Pump();
  EXPECT_EQ(board.finds.size(), 1u);
}

TEST(StoreDispatcher, ASecondFindBeforeTheAnswerGetsOnlyTheNewerAnswer) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("First", kOther, 10, {});
  store::SeedLeaderboardEntry("Second", kOther, 20, {});
  RecordingBoard probe;
  probe.Find("Second");
  StoreFolder::Pump();
  ASSERT_EQ(probe.finds.size(), 1u);
  const SteamLeaderboard_t second = probe.finds[0];

  RecordingBoard board;
  board.Find("First");
  board.Find("Second");
  StoreFolder::Pump(3);
  ASSERT_EQ(board.finds.size(), 1u) << "the first search's answer must be dropped";
  EXPECT_EQ(board.finds[0], second);
  EXPECT_EQ(board.name, "Second");
  EXPECT_EQ(store::PendingAnswerCount(), 0);
}

TEST(StoreDispatcher, DeletingAnObjectWithAPendingCallUnregistersIt) {
  StoreFolder folder;
  auto best = std::make_unique<CSteamLeaderboardsBestScore>();
  best->Find("Campaign");
  auto upload = std::make_unique<CSteamLeaderboardsUpload>();
  upload->score = 7;
  upload->Find("Campaign");
  // Deleted through the base, as the local leaderboard store does.
  std::unique_ptr<CSteamLeaderboards> base(upload.release());
  best.reset();
  base.reset();
  StoreFolder::Pump(3);  // the answers find no one and are dropped
  EXPECT_EQ(store::PendingAnswerCount(), 0);
}

struct PersonaListener {
  PersonaListener() : callback(this, &PersonaListener::OnPersona) {}
  void OnPersona(store::PersonaStateChange_t* change) { users.push_back(change->userId); }
  store::CCallback<PersonaListener, store::PersonaStateChange_t> callback;
  std::vector<uint64_t> users;
};

TEST(StoreDispatcher, InjectedCallbacksReachListenersForTheirLifetime) {
  StoreFolder folder;
  store::PersonaStateChange_t change;
  change.userId = 77;
  {
    PersonaListener listener;
    store::InjectCallback(change);
    EXPECT_TRUE(listener.users.empty());
    StoreFolder::Pump();
    EXPECT_EQ(listener.users, std::vector<uint64_t>{77});
  }
  store::InjectCallback(change);
  StoreFolder::Pump();  // no listener left: nothing runs
  EXPECT_EQ(store::PendingAnswerCount(), 0);
}

TEST(ScoreCheck, FixedScoresGiveFixedValues) {
  // Stored uploads carry these; a change of the mix would mark them all red.
  EXPECT_EQ(ScoreCheckValue(0), static_cast<int32_t>(0xA71CC429u));
  EXPECT_EQ(ScoreCheckValue(-1000), static_cast<int32_t>(0x470CFA4Eu));
  EXPECT_EQ(ScoreCheckValue(2147483647), static_cast<int32_t>(0x04189EC8u));
  EXPECT_NE(ScoreCheckValue(1), ScoreCheckValue(2));
}

// The object behaviours against the offline store, as one table.
enum class Case {
  NoOwnEntry,
  FoundWithIoFailure,
  NotFound,
  UploadKeepsScoreAcrossFind,
  Method0ForcesLower,
  Method2ForcesLower,
  Method1KeepsHigher,
  NoCallOnFindStaysSearching,
  NoCallOnDownloadStaysDownloading,
  NoCallOnUploadStaysUploading,
  DownloadWithoutBoard,
};

struct ObjectCase {
  const char* name;
  Case which;
};

class LeaderboardObjectCases : public testing::TestWithParam<ObjectCase> {};

TEST_P(LeaderboardObjectCases, BehaveAsTheStoreAnswers) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("Board", kOther, 900, {});
  switch (GetParam().which) {
    case Case::NoOwnEntry: {
      CSteamLeaderboardsBestScore best;
      best.Find("Board");
      StoreFolder::Pump(2);
      EXPECT_EQ(best.state, LEADERBOARD_DONE);
      EXPECT_EQ(best.bestScore, 0);
      EXPECT_EQ(best.bestRank, 0);
      EXPECT_EQ(best.heldEntries, 0);
      EXPECT_EQ(best.totalEntries, 1);
      break;
    }
    case Case::FoundWithIoFailure:
    case Case::NotFound: {
      CSteamLeaderboardsBestScore best;
      best.top = 1;
      best.Find("Board");
      StoreFolder::Pump(2);
      ASSERT_EQ(best.totalEntries, 1);
      store::FailNextCall(store::StoreCall::FindLeaderboard, GetParam().which == Case::NotFound
                                                                 ? store::StoreFault::NotFound
                                                                 : store::StoreFault::IoFailure);
      best.Find("Board");
      StoreFolder::Pump(2);
      EXPECT_EQ(best.state, LEADERBOARD_FAILED);
      EXPECT_EQ(best.totalEntries, 0);
      EXPECT_EQ(best.heldEntries, 0);
      EXPECT_EQ(best.handle, 0u);
      break;
    }
    case Case::UploadKeepsScoreAcrossFind: {
      CSteamLeaderboardsUpload upload;
      upload.score = (int64_t{1} << 32) + 500;  // the store takes the low 32 bits
      upload.Find("Board");
      EXPECT_EQ(upload.score, (int64_t{1} << 32) + 500);
      EXPECT_EQ(upload.state, LEADERBOARD_SEARCHING);
      StoreFolder::Pump();
      EXPECT_EQ(upload.state, LEADERBOARD_UPLOADING);
      EXPECT_EQ(upload.details[1], ScoreCheckValue(500));
      StoreFolder::Pump();
      EXPECT_EQ(upload.state, LEADERBOARD_DONE);
      const StoredScore stored = ReadOwnEntry("Board");
      ASSERT_TRUE(stored.present);
      EXPECT_EQ(stored.score, 500);
      EXPECT_EQ(stored.detailCount, 2);
      EXPECT_EQ(stored.details[0], 0);
      EXPECT_EQ(stored.details[1], ScoreCheckValue(500));
      break;
    }
    case Case::Method0ForcesLower:
    case Case::Method2ForcesLower:
    case Case::Method1KeepsHigher: {
      store::SeedLeaderboardEntry("Board", StoreFolder::kUser, 1000, {0, ScoreCheckValue(1000)});
      CSteamLeaderboardsUpload upload;
      upload.uploadMethod = GetParam().which == Case::Method0ForcesLower   ? 0
                            : GetParam().which == Case::Method2ForcesLower ? 2
                                                                           : 1;
      upload.score = 400;
      upload.Find("Board");
      StoreFolder::Pump(2);
      EXPECT_EQ(upload.state, LEADERBOARD_DONE);
      const StoredScore stored = ReadOwnEntry("Board");
      EXPECT_EQ(stored.score, GetParam().which == Case::Method1KeepsHigher ? 1000 : 400);
      break;
    }
    case Case::NoCallOnFindStaysSearching: {
      store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::NoCall);
      CSteamLeaderboardsBestScore best;
      best.Find("Board");
      StoreFolder::Pump(4);
      EXPECT_EQ(best.state, LEADERBOARD_SEARCHING);
      break;
    }
    case Case::NoCallOnDownloadStaysDownloading: {
      store::FailNextCall(store::StoreCall::DownloadLeaderboardEntries, store::StoreFault::NoCall);
      CSteamLeaderboardsBestScore best;
      best.Find("Board");
      StoreFolder::Pump(4);
      EXPECT_EQ(best.state, LEADERBOARD_DOWNLOADING);
      break;
    }
    case Case::NoCallOnUploadStaysUploading: {
      store::FailNextCall(store::StoreCall::UploadLeaderboardScore, store::StoreFault::NoCall);
      CSteamLeaderboardsUpload upload;
      upload.score = 5;
      upload.Find("Board");
      StoreFolder::Pump(4);
      EXPECT_EQ(upload.state, LEADERBOARD_UPLOADING);
      EXPECT_FALSE(ReadOwnEntry("Board").present) << "a call that did not start uploads nothing";
      break;
    }
    case Case::DownloadWithoutBoard: {
      CSteamLeaderboards board;
      EXPECT_FALSE(board.DownloadEntries(0, 1, 10));
      EXPECT_EQ(board.state, LEADERBOARD_IDLE);
      EXPECT_EQ(store::PendingAnswerCount(), 0);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeaderboardObjectCases,
    testing::Values(ObjectCase{"NoOwnEntry", Case::NoOwnEntry},
                    ObjectCase{"FoundWithIoFailure", Case::FoundWithIoFailure}, ObjectCase{"NotFound", Case::NotFound},
                    ObjectCase{"UploadKeepsScoreAcrossFind", Case::UploadKeepsScoreAcrossFind},
                    ObjectCase{"Method0ForcesLower", Case::Method0ForcesLower},
                    ObjectCase{"Method2ForcesLower", Case::Method2ForcesLower},
                    ObjectCase{"Method1KeepsHigher", Case::Method1KeepsHigher},
                    ObjectCase{"NoCallOnFindStaysSearching", Case::NoCallOnFindStaysSearching},
                    ObjectCase{"NoCallOnDownloadStaysDownloading", Case::NoCallOnDownloadStaysDownloading},
                    ObjectCase{"NoCallOnUploadStaysUploading", Case::NoCallOnUploadStaysUploading},
                    ObjectCase{"DownloadWithoutBoard", Case::DownloadWithoutBoard}),
    [](const testing::TestParamInfo<ObjectCase>& info) { return std::string(info.param.name); });

TEST(LeaderboardObjects, BestScoreOfTheTopReadsTheFirstEntry) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("Board", kOther, -5, {});
  store::SeedLeaderboardEntry("Board", 3003, 700, {});
  CSteamLeaderboardsBestScore best;
  best.top = 1;
  best.Find("Board");
  StoreFolder::Pump(2);
  EXPECT_EQ(best.state, LEADERBOARD_DONE);
  EXPECT_EQ(best.bestScore, 700);
  EXPECT_EQ(best.bestRank, 1);
  EXPECT_EQ(best.heldEntries, 1);
  ASSERT_EQ(best.entries.size(), 1u);
  EXPECT_EQ(best.entries[0].userId.id, 3003u);
  EXPECT_EQ(best.totalEntries, 2);
  // A reset clears the read but keeps which entry is wanted.
  best.Reset();
  EXPECT_EQ(best.top, 1);
  EXPECT_EQ(best.bestScore, 0);
  EXPECT_EQ(best.state, LEADERBOARD_IDLE);
}

TEST(LeaderboardObjects, NegativeOwnScoreIsSignExtended) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("Board", StoreFolder::kUser, -42, {});
  CSteamLeaderboardsBestScore best;
  best.Find("Board");
  StoreFolder::Pump(2);
  EXPECT_EQ(best.bestScore, -42);
  EXPECT_EQ(best.bestRank, 1);
}

TEST(LeaderboardObjects, IoFailureOnDownloadKeepsTheTotal) {
  StoreFolder folder;
  store::SeedLeaderboardEntry("Board", kOther, 1, {});
  CSteamLeaderboardsBestScore best;
  best.top = 1;
  best.Find("Board");
  StoreFolder::Pump(2);
  ASSERT_EQ(best.totalEntries, 1);
  store::FailNextCall(store::StoreCall::DownloadLeaderboardEntries, store::StoreFault::IoFailure);
  ASSERT_TRUE(best.DownloadEntries(0, 1, 1));
  StoreFolder::Pump();
  EXPECT_EQ(best.state, LEADERBOARD_FAILED);
  EXPECT_EQ(best.totalEntries, 1);
}

}  // namespace
