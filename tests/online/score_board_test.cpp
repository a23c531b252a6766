#include "online/score_board.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "online/online_fixture.h"
#include "online/video_ads.h"
#include "platform/platform.h"
#include "support/recording_screen.h"

using namespace zqv;

namespace {

struct Entry {
  std::string name;
  int64_t score;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const cxScoreBoard& board) {
  std::vector<Entry> entries;
  char name[cxScoreBoard::kNameBytes];
  int64_t score = 0;
  for (int32_t i = 0; board.GetEntry(i, name, &score); ++i) entries.push_back({name, score});
  return entries;
}

class ScoreBoard : public OnlineTest {
 protected:
  // A board set up as its users do: mode, boards, reset.
  static void Make(cxScoreBoard& board, int32_t mode, int32_t boards, int32_t entries) {
    board.Init();
    board.SetMode(mode);
    board.CreateBoards(boards, entries);
    board.ResetBoards();
  }
  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(baseFolder + cxScoreBoard::kFileName, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(baseFolder + cxScoreBoard::kFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// Ranked boards: what enters, where, and what drops out.
TEST_F(ScoreBoard, RankedBoardsPlaceScoresByTheirOrder) {
  struct Case {
    const char* what;
    int32_t order;
    std::vector<int64_t> held;  // filled in before, best first
    int64_t score;
    bool enters;
    std::vector<int64_t> after;
    int32_t rank;
  };
  const Case cases[] = {
      {"empty board, 0 enters first", 0, {}, 0, true, {0, -1, -1, -1, -1}, 0},
      {"an equal score goes before", 0, {0}, 0, true, {0, 0, -1, -1, -1}, 0},
      {"negative scores never enter an empty board", 0, {}, -5, false, {-1, -1, -1, -1, -1}, -1},
      {"lower is better: 25 at 2, 30 drops", 1, {10, 20, 30}, 25, true, {10, 20, 25}, 2},
      {"lower is better: 30 does not enter", 1, {10, 20, 30}, 30, false, {10, 20, 30}, -1},
      {"higher is better, full board", 0, {30, 20, 10}, 20, true, {30, 20, 20}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cxScoreBoard board;
    Make(board, SCOREBOARD_RANKED, 1, c.held.empty() || c.held.size() == 1 ? 5 : static_cast<int32_t>(c.held.size()));
    board.SetBoardOrder(c.order);
    for (size_t i = 0; i < c.held.size(); ++i) board.SetEntry(static_cast<int32_t>(i), "held", c.held[i]);
    EXPECT_EQ(board.requestSubmit_(c.score), c.enters);
    if (c.enters) {
      board.Submit("new", c.score);
      int32_t lastBoard = -9;
      int32_t rank = -9;
      board.GetLastSubmit(&lastBoard, &rank);
      EXPECT_EQ(lastBoard, 0);
      EXPECT_EQ(rank, c.rank);
      EXPECT_EQ(board.GetHighlight(), c.rank);
    }
    std::vector<int64_t> scores;
    for (const Entry& entry : Entries(board)) scores.push_back(entry.score);
    EXPECT_EQ(scores, c.after);
  }
}

TEST_F(ScoreBoard, MedalBoardsMeasureAgainstTheLimits) {
  cxScoreBoard board;
  Make(board, SCOREBOARD_MEDAL, 3, 99);
  EXPECT_EQ(board.GetEntriesPerBoard(), 4);
  struct Case {
    int64_t score;
    int32_t medal;
    bool admitted;
  };
  const Case cases[] = {{39999, 3, true},   {40000, 3, true}, {40001, 2, true}, {120000, 1, false},
                        {120001, 0, false}, {0, 0, true},     {-7, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(board.GetMedalForScore(c.score), c.medal);
    EXPECT_EQ(board.requestSubmit_(c.score), c.admitted);
  }
  EXPECT_EQ(Entries(board),
            (std::vector<Entry>{{"EMPTY", -1}, {"GOLD", 40000}, {"SILVER", 80000}, {"BRONZE", 120000}}));
  char name[cxScoreBoard::kNameBytes];
  int64_t score = 0;
  EXPECT_FALSE(board.GetEntry(4, name, &score));
  EXPECT_FALSE(board.GetEntry(-1, name, &score));
  EXPECT_EQ(board.GetMedal(), 0) << "no best yet";
  board.Submit("amy", 70000);
  EXPECT_EQ(board.GetMedal(), 2);
  board.Submit("bo", 90000);  // not better: kept, but the rank is 0
  EXPECT_EQ(Entries(board)[0], (Entry{"amy", 70000}));
  board.SetEntry(2, "ignored", 60000);  // a limit moves; only entry 0 takes a name
  EXPECT_EQ(Entries(board)[2], (Entry{"SILVER", 60000}));
  EXPECT_EQ(board.GetMedal(), 1);
}

TEST_F(ScoreBoard, SingleBestKeepsTheLowest) {
  cxScoreBoard board;
  Make(board, SCOREBOARD_SINGLE, 1, 5);
  EXPECT_EQ(Entries(board), (std::vector<Entry>{{"EMPTY", -1}}));
  EXPECT_FALSE(board.requestSubmit_(0)) << "the test is score < entry 0, and an empty entry is -1";
  board.Submit("ann", 500);
  board.Submit("bob", 700);
  board.Submit("cy", 400);
  EXPECT_EQ(Entries(board), (std::vector<Entry>{{"cy", 400}}));
  EXPECT_TRUE(board.requestSubmit_(300));
  EXPECT_EQ(board.GetMedal(), 0);
  board.SubmitScore(1);  // the minigames' time-trial call keeps nothing
  EXPECT_EQ(Entries(board), (std::vector<Entry>{{"cy", 400}}));
}

TEST_F(ScoreBoard, OtherModesAnswerTrueAndFillNothing) {
  cxScoreBoard board;
  Make(board, SCOREBOARD_NONE, 2, 5);
  char name[cxScoreBoard::kNameBytes] = "keep";
  int64_t score = 42;
  EXPECT_TRUE(board.GetEntry(0, name, &score));
  EXPECT_STREQ(name, "keep");
  EXPECT_EQ(score, 42);
  EXPECT_FALSE(board.requestSubmit_(10));
  EXPECT_TRUE(board.ResetAndLoad());
}

TEST_F(ScoreBoard, BeforeTheFirstResetEntriesAreEmptyAndNameless) {
  cxScoreBoard board;
  board.Init();
  board.SetMode(SCOREBOARD_RANKED);
  board.CreateBoards(1, 2);
  EXPECT_EQ(Entries(board), (std::vector<Entry>{{"", -1}, {"", -1}}));
}

TEST_F(ScoreBoard, LongNamesAreCutOnACharacterBoundary) {
  cxScoreBoard board;
  Make(board, SCOREBOARD_RANKED, 1, 3);
  const std::string name = "abcdefghijklmnopqr\xC3\xA9\xC3\xA9";  // 18 + 4 bytes
  board.Submit(name.c_str(), 10);
  EXPECT_EQ(Entries(board)[0].name, "abcdefghijklmnopqr") << "19 bytes would split the first two-byte character";
  EXPECT_EQ(board.GetHighlight(), 0) << "the cut name still matches";
  board.SetBoardName(std::string(150, 'x').c_str());
  EXPECT_EQ(board.GetBoardName().size(), 99u);
}

// "scoreboard.sav" packed by Python's struct module:
//   struct.pack('<iii', 1, 2, 3) + b''.join(struct.pack('<20sq', n, s) for n, s in
//   [(b"ann", 300), (b"bob", 200), (b"EMPTY", -1), (b"cy", 50), (b"dee", 40), (b"EMPTY", -1)])
//   + struct.pack('<ii', 1, 0)
const char* const kReferenceFile =
    "010000000200000003000000616e6e00000000000000000000000000000000002c01000000000000626f62000000000000000000000000"
    "0000000000c800000000000000454d505459000000000000000000000000000000ffffffffffffffff637900000000000000000000000000"
    "0000000000320000000000000064656500000000000000000000000000000000002800000000000000454d50545900000000000000000000"
    "0000000000ffffffffffffffff0100000000000000";

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST_F(ScoreBoard, TheFileMatchesAnIndependentPacking) {
  const std::vector<uint8_t> reference = FromHex(kReferenceFile);
  ASSERT_EQ(reference.size(), 188u);
  WriteFile(reference);
  cxScoreBoard board;
  Make(board, SCOREBOARD_RANKED, 2, 3);
  ASSERT_TRUE(board.ResetAndLoad());
  EXPECT_EQ(Entries(board), (std::vector<Entry>{{"ann", 300}, {"bob", 200}, {"EMPTY", -1}}));
  board.SetCurrentBoard(1);
  EXPECT_EQ(Entries(board), (std::vector<Entry>{{"cy", 50}, {"dee", 40}, {"EMPTY", -1}}));
  int32_t lastBoard = 0;
  int32_t lastRank = 0;
  board.GetLastSubmit(&lastBoard, &lastRank);
  EXPECT_EQ(lastBoard, 1);
  EXPECT_EQ(lastRank, 0);
  std::filesystem::remove(baseFolder + cxScoreBoard::kFileName);
  board.Save();
  EXPECT_EQ(FileBytes(), reference);
}

TEST_F(ScoreBoard, LoadRefusesOtherLayoutsAndClampsTheLastSubmission) {
  cxScoreBoard writer;
  Make(writer, SCOREBOARD_RANKED, 2, 3);
  writer.SetCurrentBoard(1);
  writer.Submit("zed", 77);
  const std::vector<uint8_t> twoBoards = FileBytes();
  ASSERT_EQ(twoBoards.size(), 12u + 2 * 3 * 28 + 8);

  struct Case {
    const char* what;
    int32_t mode, boards, entries;
    bool loads;
  };
  const Case cases[] = {
      {"more boards in the file than the component has", SCOREBOARD_RANKED, 1, 3, false},
      {"another entry count", SCOREBOARD_RANKED, 2, 4, false},
      {"another mode", SCOREBOARD_SINGLE, 2, 3, false},
      {"fewer boards in the file: only those filled", SCOREBOARD_RANKED, 3, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(twoBoards);
    cxScoreBoard board;
    Make(board, c.mode, c.boards, c.entries);
    board.SetCurrentBoard(1);
    const std::vector<Entry> before = Entries(board);
    EXPECT_EQ(board.Load(), c.loads);
    if (c.loads) {
      EXPECT_EQ(Entries(board)[0], (Entry{"zed", 77}));
      board.SetCurrentBoard(2);
      EXPECT_EQ(Entries(board)[0], (Entry{"EMPTY", -1}));
    } else {
      EXPECT_EQ(Entries(board), before);
    }
  }

  // A cut file changes nothing, however far it gets.
  for (size_t cut : {size_t{5}, size_t{12}, size_t{40}, twoBoards.size() - 1}) {
    SCOPED_TRACE(cut);
    WriteFile(std::vector<uint8_t>(twoBoards.begin(), twoBoards.begin() + static_cast<std::ptrdiff_t>(cut)));
    cxScoreBoard board;
    Make(board, SCOREBOARD_RANKED, 2, 3);
    board.SetCurrentBoard(1);
    EXPECT_FALSE(board.Load());
    EXPECT_EQ(Entries(board)[0], (Entry{"EMPTY", -1}));
  }

  // Last board 7 and last rank 9 for a component of 3 boards of 3 entries.
  std::vector<uint8_t> far = twoBoards;
  far[far.size() - 8] = 7;
  far[far.size() - 4] = 9;
  WriteFile(far);
  cxScoreBoard board;
  Make(board, SCOREBOARD_RANKED, 3, 3);
  ASSERT_TRUE(board.Load());
  int32_t lastBoard = 0;
  int32_t lastRank = 0;
  board.GetLastSubmit(&lastBoard, &lastRank);
  EXPECT_EQ(lastBoard, 2);
  EXPECT_EQ(lastRank, 2);
  // A name that fills its 20 bytes is read as ending in a zero byte.
  std::vector<uint8_t> full = twoBoards;
  for (size_t i = 12; i < 32; ++i) full[i] = 'n';
  WriteFile(full);
  ASSERT_TRUE(board.Load());
  board.SetCurrentBoard(0);
  EXPECT_EQ(Entries(board)[0].name, std::string(19, 'n'));
}

TEST_F(ScoreBoard, MedalBoardsStoreOnlyTheBest) {
  cxScoreBoard board;
  Make(board, SCOREBOARD_MEDAL, 2, 0);
  board.SetCurrentBoard(1);
  board.SetEntry(1, nullptr, 1000);  // a moved limit is not stored
  board.Submit("amy", 500);
  EXPECT_EQ(FileBytes().size(), 12u + 2 * 1 * 28 + 8);
  cxScoreBoard reread;
  Make(reread, SCOREBOARD_MEDAL, 2, 0);
  ASSERT_TRUE(reread.Load());
  reread.SetCurrentBoard(1);
  EXPECT_EQ(Entries(reread),
            (std::vector<Entry>{{"amy", 500}, {"GOLD", 40000}, {"SILVER", 80000}, {"BRONZE", 120000}}));
}

TEST_F(ScoreBoard, AnUnwritableFileKeepsTheSubmissionInMemory) {
  cxScoreBoard board;
  Make(board, SCOREBOARD_RANKED, 1, 2);
  GetBaseFolder() = store.root + "/missing/";
  board.Submit("ann", 5);
  GetBaseFolder() = baseFolder;
  EXPECT_FALSE(std::filesystem::exists(baseFolder + cxScoreBoard::kFileName));
  EXPECT_EQ(Entries(board)[0], (Entry{"ann", 5}));
}

// The name request offers the last name used and the current screen alone
// submits the reply.
TEST_F(ScoreBoard, TheNameReplyIsSubmittedByTheCurrentScreenOnly) {
  cXKernel* kernel = GetKernel();
  std::vector<std::string> log;
  struct Screen : RecordingScreen {
    using RecordingScreen::RecordingScreen;
    int OnMessage(const char* text) override {
      HandleScoreBoardReply(this, text);
      return RecordingScreen::OnMessage(text);
    }
  };
  kernel->m_eventControl = new cXEventControl(kernel);
  auto* first = new Screen("first", &log);
  kernel->m_eventControl->AddEntry(first);
  kernel->m_eventControl->AddEntry(new Screen("second", &log));
  kernel->m_eventControl->SetNextEntry(first);
  kernel->m_eventControl->Update();
  kernel->m_eventControl->Update();
  ASSERT_EQ(kernel->m_eventControl->GetCurrentEntry(), first);
  cxScoreBoard board;
  Make(board, SCOREBOARD_RANKED, 2, 3);
  kernel->m_scoreBoard = &board;
  board.SetCurrentBoard(1);
  ASSERT_TRUE(board.requestSubmit_(300));
  EXPECT_EQ(Entries(board)[0], (Entry{"tolvin", 300})) << "once, though both screens heard it";
  EXPECT_EQ(Entries(board)[1], (Entry{"EMPTY", -1}));
  EXPECT_EQ(board.GetHighlight(), 0);
  board.SetCurrentBoard(0);
  ASSERT_TRUE(board.requestSubmit_(100));
  EXPECT_EQ(Entries(board)[0], (Entry{"tolvin", 100}));
  cxScoreBoard reread;
  Make(reread, SCOREBOARD_RANKED, 2, 3);
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(Entries(reread)[0], (Entry{"tolvin", 100})) << "the file holds it";
  kernel->m_scoreBoard = nullptr;
  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
}

// The rewarded video: the reward is broadcast on the main thread two
// seconds after the request, after the message box.
TEST_F(ScoreBoard, TheVideoRewardArrivesAfterTwoSecondsAndTheBox) {
  GetMainThread();
  cXKernel* kernel = GetKernel();
  std::vector<std::string> log;
  kernel->m_eventControl = new cXEventControl(kernel);
  kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &log));
  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Ok);
  testing::internal::CaptureStderr();
  cUnityADS ads;
  const auto start = std::chrono::steady_clock::now();
  ads.ShowVideo();
  ads.ShowVideo();
  ads.Update();
  std::vector<double> arrivals;
  while (arrivals.size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    XThreadTask::RunQueued(true);
    const size_t before = log.size();
    for (size_t i = arrivals.size(); i < log.size(); ++i) {
      if (log[i] == "menu.msg:VIDEO REWARD") {
        arrivals.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    }
    if (log.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string boxes = testing::internal::GetCapturedStderr();
  platform::ClearMessageBoxAnswer();
  ASSERT_EQ(arrivals.size(), 2u);
  for (double at : arrivals) EXPECT_GE(at, 2.0);
  EXPECT_EQ(log, (std::vector<std::string>{"menu.msg:VIDEO REWARD", "menu.msg:VIDEO REWARD"}));
  size_t shown = 0;
  for (size_t at = boxes.find("showVideo"); at != std::string::npos; at = boxes.find("showVideo", at + 1)) ++shown;
  EXPECT_EQ(shown, 2u) << boxes;
  EXPECT_NE(boxes.find("cUnityADS"), std::string::npos);
  delete kernel->m_eventControl;
  kernel->m_eventControl = nullptr;
}

}  // namespace
