// The local scoreboard: high-score boards on this machine in one of three
// ranking modes (ranked lists, medal boards, single bests), the player's
// name asked for a score that enters, the last submission highlighted, all
// kept in "scoreboard.sav". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class iBaseEventEntry;

enum ScoreBoardMode : int32_t {
  SCOREBOARD_NONE = 0,
  SCOREBOARD_RANKED = 1,  // entries ordered per board, higher or lower better
  SCOREBOARD_MEDAL = 2,   // lower is better: the best, then the gold, silver, bronze limits
  SCOREBOARD_SINGLE = 3,  // one best, lower is better
};

class cxScoreBoard {
 public:
  // A name buffer: 19 bytes and the ending zero.
  static constexpr int32_t kNameBytes = 20;
  // A board name buffer: 99 bytes and the ending zero.
  static constexpr int32_t kBoardNameBytes = 100;
  static constexpr int64_t kEmptyScore = -1;
  static constexpr const char* kEmptyName = "EMPTY";
  static constexpr const char* kFileName = "scoreboard.sav";
  static constexpr const char* kReplyPrefix = "cxScoreBoard::requestSubmit_";

  cxScoreBoard() = default;
  ~cxScoreBoard() = default;
  cxScoreBoard(const cxScoreBoard&) = delete;
  cxScoreBoard& operator=(const cxScoreBoard&) = delete;

  void Init();
  void Shutdown();
  bool IsReady() const { return m_ready; }

  void SetMode(int32_t mode) { m_mode = mode; }
  int32_t GetMode() const { return m_mode; }
  // Allocates the boards (scores empty, names and board names empty).
  void CreateBoards(int32_t boards, int32_t entries);
  int32_t GetBoardCount() const { return m_boardCount; }
  int32_t GetEntriesPerBoard() const { return m_entriesPerBoard; }
  void SetCurrentBoard(int32_t index);
  int32_t GetCurrentBoard() const { return m_currentBoard; }
  void SetBoardName(const char* name);
  std::string GetBoardName() const;
  // Ranked boards: 0 higher is better, other values lower is better.
  void SetBoardOrder(int32_t order);
  void ResetBoards();
  bool ResetAndLoad();
  bool Load();
  void Save();

  // True when the score enters the current board; the name is then asked
  // for, with the last name used as its default.
  bool requestSubmit_(int64_t score);
  void SubmitPending(const char* name);
  void Submit(const char* name, int64_t score);
  // The minigames' time-trial submission: nothing is kept.
  void SubmitScore(int64_t score);

  // Entry index's name (into at least kNameBytes; may be null) and score.
  bool GetEntry(int32_t index, char* name, int64_t* score) const;
  void SetEntry(int32_t index, const char* name, int64_t score);
  void GetLastSubmit(int32_t* board, int32_t* rank) const;
  // The index of the entry the last submission matched; -1 when none.
  int32_t GetHighlight() const { return m_highlight; }
  int32_t GetMedal() const;
  int32_t GetMedalForScore(int64_t score) const;

 private:
  struct sBoard {
    std::vector<int64_t> scores;
    std::vector<std::string> names;  // each at most kNameBytes - 1 bytes
    std::string name;                // at most kBoardNameBytes - 1 bytes
    int32_t order = 0;
  };

  bool ValidBoard(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_boards.size()); }
  // Entries stored per board in the file: 1 for medal boards.
  int32_t StoredEntries() const;
  int32_t MedalOf(int64_t value) const;

  bool m_ready = false;
  std::vector<sBoard> m_boards;
  int32_t m_highlight = -1;
  int64_t m_pendingScore = 0;
  int32_t m_mode = SCOREBOARD_NONE;
  int32_t m_boardCount = 0;
  int32_t m_entriesPerBoard = 0;
  int32_t m_currentBoard = 0;
  int32_t m_lastBoard = -1;
  int32_t m_lastRank = -1;
};

// A screen's handling of the name reply ("cxScoreBoard::requestSubmit_" +
// name): broadcast to every active screen, it is submitted only by the
// current one, so once. True when the text was such a reply.
bool HandleScoreBoardReply(const iBaseEventEntry* screen, const char* text);

}  // namespace zqv
