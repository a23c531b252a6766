#include "online/leaderboard_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "online/online_fixture.h"
#include "online/score_check.h"
#include "online/steam_leaderboards.h"
#include "platform/store_api.h"
#include "platform/store_hooks.h"

using namespace zqv;
namespace store = zqv::platform::store;

namespace {

constexpr uint32_t kBusy = LEADERBOARD_ENTRY_BUSY;
constexpr uint32_t kUpload = LEADERBOARD_ENTRY_UPLOAD;
constexpr uint32_t kFailed = LEADERBOARD_ENTRY_FAILED;
constexpr uint32_t kSynced = LEADERBOARD_ENTRY_SYNCED;
constexpr uint32_t kCheck = LEADERBOARD_ENTRY_CHECK;

class LeaderboardStore : public OnlineTest {
 protected:
  // One frame: the pass, then the store's pump at the frame's end.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      boards.Sync();
      StoreFolder::Pump();
    }
  }
  uint32_t Flags(const std::string& name) { return boards.GetEntry(name).flags; }
  // The online entry of the signed-in user: score and detail words.
  static bool Online(const std::string& board, int32_t* score, int32_t* details) {
    CSteamLeaderboardsBestScore reader;
    reader.Find(board);
    StoreFolder::Pump(2);
    if (reader.state != LEADERBOARD_DONE || reader.entries.empty()) return false;
    *score = reader.entries[0].score;
    struct Capture : CSteamLeaderboards {
      void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool) override {
        store::UserStats()->GetDownloadedLeaderboardEntry(result->entries, 0, nullptr, words, 2);
      }
      int32_t* words = nullptr;
    } capture;
    capture.words = details;
    capture.handle = reader.handle;
    capture.DownloadEntries(store::k_ELeaderboardDataRequestGlobalAroundUser, 0, 0);
    StoreFolder::Pump();
    return true;
  }

  cLeaderboardStore boards;
};

TEST_F(LeaderboardStore, SevenUploadsRunFiveAtATime) {
  const std::vector<std::string> names = {"A1", "A2", "A3", "A4", "A5", "A6", "A7"};
  for (size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(boards.SetBestScore(names[i], 100 * (int64_t(i) + 1)));
  boards.Sync();
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ((Flags(names[i]) & kBusy) != 0, i < 5) << names[i] << ": five slots, in name order";
  }
  StoreFolder::Pump(2);  // every started upload answered
  boards.Sync();         // the five finish, but their slots free only for the next pass
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Flags(names[i]) & (kUpload | kBusy | kSynced), kSynced) << names[i];
  EXPECT_EQ(Flags("A6") & kBusy, 0u);
  EXPECT_FALSE(SaveFileExists("leaderboards.xml")) << "nothing is saved while objects are in flight";
  boards.Sync();
  EXPECT_NE(Flags("A6") & kBusy, 0u);
  EXPECT_NE(Flags("A7") & kBusy, 0u);
  EXPECT_FALSE(SaveFileExists("leaderboards.xml"));
  StoreFolder::Pump(2);
  Frame(2);
  EXPECT_EQ(Flags("A7") & (kUpload | kBusy | kSynced), kSynced);
  EXPECT_TRUE(SaveFileExists("leaderboards.xml")) << "the idle pass saves";
  for (size_t i = 0; i < names.size(); ++i) {
    int32_t score = 0;
    int32_t details[2] = {-1, -1};
    ASSERT_TRUE(Online(names[i], &score, details)) << names[i];
    EXPECT_EQ(score, 100 * (int32_t(i) + 1));
    EXPECT_EQ(details[0], 0);
    EXPECT_EQ(details[1], ScoreCheckValue(score));
  }
}

TEST_F(LeaderboardStore, AChecksCompareTheOnlineBest) {
  struct Case {
    const char* board;
    int64_t local;  // 0: no local best
    int32_t online;
    int64_t bestAfter;
    bool uploadAfter;
  };
  const Case cases[] = {
      {"Equal", 500, 500, 500, false},   // copied, no upload
      {"Higher", 400, 500, 500, false},  // the online best is taken
      {"Lower", 600, 500, 600, true},    // the local best goes up again
      {"NoLocal", 0, 500, 500, false},
  };
  // The local bests come from an earlier run's file, synchronised.
  {
    cLeaderboardStore earlier;
    for (const Case& c : cases) {
      if (c.local > 0) earlier.SetBestScore(c.board, c.local);
    }
    earlier.Save();
  }
  for (const Case& c : cases) store::SeedLeaderboardEntry(c.board, StoreFolder::kUser, c.online, {});
  store::SeedLeaderboardEntry("Higher", 3003, 9000, {});
  boards.Load();
  for (const Case& c : cases) {
    boards.ClearFailed(c.board);
    sLeaderboardEntry entry = boards.GetEntry(c.board);
    // Loaded without the upload bit (flag 0): only a check uploads them.
    EXPECT_EQ(entry.flags, 0u) << c.board;
    boards.MarkForCheck(c.board);
  }
  boards.Sync();
  StoreFolder::Pump(2);
  boards.Sync();
  for (const Case& c : cases) {
    const sLeaderboardEntry entry = boards.GetEntry(c.board);
    EXPECT_EQ(entry.bestScore, c.bestAfter) << c.board;
    EXPECT_EQ((entry.flags & kUpload) != 0, c.uploadAfter) << c.board;
    EXPECT_EQ(entry.flags & (kCheck | kBusy | kSynced), kSynced) << c.board;
    EXPECT_EQ(entry.rank, std::string(c.board) == "Higher" ? 2 : 1) << c.board;
    EXPECT_EQ(entry.total, std::string(c.board) == "Higher" ? 2 : 1) << c.board;
  }
  // A synced entry is not checked again until marked.
  Frame(4);
  int32_t score = 0;
  int32_t details[2] = {};
  ASSERT_TRUE(Online("Lower", &score, details));
  EXPECT_EQ(score, 600);
  EXPECT_EQ(boards.GetEntry("Equal").flags & (kCheck | kBusy), 0u);
}

TEST_F(LeaderboardStore, AFailureWaitsForClearFailed) {
  store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::IoFailure);
  ASSERT_TRUE(boards.SetBestScore("Board", 10));
  Frame(2);
  EXPECT_EQ(Flags("Board") & (kFailed | kBusy | kUpload), kFailed | kUpload);
  EXPECT_EQ(boards.GetState("Board", kUpload), 2);
  Frame(3);
  EXPECT_EQ(store::PendingAnswerCount(), 0) << "a failed entry is not retried";
  EXPECT_EQ(Flags("Board") & kFailed, kFailed);
  boards.ClearFailed("Board");
  EXPECT_EQ(boards.GetState("Board", kUpload), 1);
  Frame(3);
  EXPECT_EQ(Flags("Board") & (kFailed | kUpload | kSynced), kSynced);
  EXPECT_EQ(boards.GetState("Board", kUpload), 0);
  // A board that the store cannot find fails the same way.
  store::FailNextCall(store::StoreCall::FindLeaderboard, store::StoreFault::NotFound);
  boards.MarkForCheck("Other");
  Frame(2);
  EXPECT_EQ(boards.GetState("Other", kCheck), 2);
}

TEST_F(LeaderboardStore, APendingFailedUploadIsWrittenAndUploadedAfterARestart) {
  store::FailNextCall(store::StoreCall::UploadLeaderboardScore, store::StoreFault::IoFailure);
  boards.SetBestScore("Failed", 77);
  boards.SetBestScore("Zero", 0);
  boards.SetBestScore("Negative", -5);
  Frame(3);
  ASSERT_EQ(Flags("Failed") & (kFailed | kUpload), kFailed | kUpload);
  boards.Sync();  // idle: saves
  const std::string text = ReadScrambled("leaderboards.xml");
  EXPECT_NE(text.find("<entry id=\"Failed\" score=\"77\" flag=\"4\"/>"), std::string::npos) << text;
  EXPECT_EQ(text.find("Zero"), std::string::npos) << "scores of 0 or less are not written";
  EXPECT_EQ(text.find("Negative"), std::string::npos);

  cLeaderboardStore restarted;
  restarted.Load();
  EXPECT_EQ(restarted.GetEntry("Failed").flags, kUpload) << "flag 4 loads as upload pending, not failed";
  EXPECT_EQ(restarted.GetBestScore("Zero"), 0);
  for (int i = 0; i < 3; ++i) {
    restarted.Sync();
    StoreFolder::Pump();
  }
  EXPECT_EQ(restarted.GetEntry("Failed").flags & (kUpload | kSynced), kSynced);
  int32_t score = 0;
  int32_t details[2] = {};
  ASSERT_TRUE(Online("Failed", &score, details));
  EXPECT_EQ(score, 77);
}

TEST_F(LeaderboardStore, BestScoresOnlyRise) {
  EXPECT_TRUE(boards.SetBestScore("Board", 50));
  boards.MarkForCheck("Board");  // upload pending: no check
  const uint32_t flags = Flags("Board");
  EXPECT_EQ(flags, kUpload);
  EXPECT_FALSE(boards.SetBestScore("Board", 50));
  EXPECT_FALSE(boards.SetBestScore("Board", 49));
  EXPECT_EQ(Flags("Board"), flags);
  EXPECT_EQ(boards.GetBestScore("Board"), 50);
  EXPECT_TRUE(boards.SetBestScore("Board", 51));
  EXPECT_EQ(boards.GetBestScore("Absent"), 0);
  EXPECT_EQ(boards.GetEntry("Absent").bestScore, 0);
}

TEST_F(LeaderboardStore, GetStateAddsAnEmptyEntryThatIsNeverSaved) {
  EXPECT_EQ(boards.GetState("Absent", 0xFF), 0);
  boards.SetBestScore("Kept", 3);
  boards.Save();
  const std::string text = ReadScrambled("leaderboards.xml");
  EXPECT_NE(text.find("Kept"), std::string::npos);
  EXPECT_EQ(text.find("Absent"), std::string::npos);
}

TEST_F(LeaderboardStore, AFailedSaveWaitsForAFurtherChangeThatWritesEverything) {
  boards.SetBestScore("Board", 9);
  BreakSaveFolder();
  boards.Save();
  MendSaveFolder();
  EXPECT_FALSE(SaveFileExists("leaderboards.xml"));
  boards.Save();
  EXPECT_FALSE(SaveFileExists("leaderboards.xml")) << "no retry without a change";
  boards.SetBestScore("Other", 4);
  boards.Save();
  const std::string text = ReadScrambled("leaderboards.xml");
  EXPECT_NE(text.find("Board"), std::string::npos) << "the earlier change goes with the next one";
  EXPECT_NE(text.find("Other"), std::string::npos);
}

TEST_F(LeaderboardStore, LoadSkipsIncompleteEntriesAndClearsBusy) {
  // A file in the game's layout, scrambled as the game writes it.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<anything>\n<leaderboards>\n"
      "<entry id=\"Ok\" score=\"12\" flag=\"148\"/>\n<entry score=\"5\" flag=\"0\"/>\n"
      "<entry id=\"NoFlag\" score=\"5\"/>\n<entry id=\"Bad\" score=\"x\" flag=\"0\"/>\n"
      "<entry id=\"Ok\" score=\"13\" flag=\"0\"/>\n</leaderboards>\n<leaderboards><entry id=\"Second\" "
      "score=\"-4\" flag=\"8\"/></leaderboards>\n</anything>\n";
  ASSERT_TRUE(WriteFileReplacing("@leaderboards.xml", FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE, text.data(),
                                 static_cast<uint32_t>(text.size())));
  boards.Load();
  EXPECT_EQ(boards.GetBestScore("Ok"), 13) << "a later entry of the same name wins";
  EXPECT_EQ(boards.GetBestScore("NoFlag"), 0);
  EXPECT_EQ(boards.GetBestScore("Bad"), 0);
  EXPECT_EQ(boards.GetEntry("Second").flags, kCheck);
  EXPECT_EQ(boards.GetBestScore("Second"), -4);
  // A damaged file leaves the store empty.
  const std::string cut = text.substr(0, 60);
  ASSERT_TRUE(WriteFileReplacing("@leaderboards.xml", FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE, cut.data(),
                                 static_cast<uint32_t>(cut.size())));
  boards.Load();
  EXPECT_EQ(boards.GetBestScore("Ok"), 0);
}

TEST_F(LeaderboardStore, LoadedBusyBitIsCleared) {
  const std::string text = "<root><leaderboards><entry id=\"B\" score=\"7\" flag=\"20\"/></leaderboards></root>";
  ASSERT_TRUE(WriteFileReplacing("@leaderboards.xml", FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE, text.data(),
                                 static_cast<uint32_t>(text.size())));
  boards.Load();
  EXPECT_EQ(boards.GetEntry("B").flags, kUpload);
  Frame(3);
  EXPECT_EQ(boards.GetEntry("B").flags & (kUpload | kSynced), kSynced);
}

// The local boards belong to their kernel: the next kernel starts with none
// of them, and an upload still in flight when the kernel goes is answered
// into nothing.
TEST_F(LeaderboardStore, TheKernelsBoardsGoWithTheKernel) {
  cLeaderboardStore* first = GetLocalLeaderboards();
  ASSERT_TRUE(first->SetBestScore("KernelBoard", 500));
  first->Sync();
  ASSERT_NE(first->GetEntry("KernelBoard").flags & kBusy, 0u) << "the upload is in flight";
  delete GetKernel();
  StoreFolder::Pump(2);
  EXPECT_EQ(GetLocalLeaderboards()->GetBestScore("KernelBoard"), 0) << "the first kernel's board reached the next";
  EXPECT_EQ(GetLocalLeaderboards()->GetEntry("KernelBoard").flags, 0u);
}

}  // namespace
