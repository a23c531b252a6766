#include "online/score_board.h"

#include <algorithm>
#include <cstring>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/platform_helpers.h"
#include "platform/utf8.h"

namespace zqv {

using platform::CutUtf8;

namespace {

constexpr int64_t kMedalLimits[3] = {40000, 80000, 120000};  // gold, silver, bronze
constexpr const char* kMedalNames[3] = {"GOLD", "SILVER", "BRONZE"};
constexpr uint32_t kReadFlags = FILEMAN_DISK | FILEMAN_BINARY | FILEMAN_READ;    // 0x52
constexpr uint32_t kWriteFlags = FILEMAN_DISK | FILEMAN_BINARY | FILEMAN_WRITE;  // 0x54
constexpr size_t kHeaderBytes = 12;
constexpr size_t kRecordBytes = cxScoreBoard::kNameBytes + 8;
constexpr size_t kTrailerBytes = 8;

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void PutInt64(std::vector<uint8_t>& out, int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

int32_t GetInt32(const uint8_t* in) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

int64_t GetInt64(const uint8_t* in) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<int64_t>(bits);
}

void CopyName(const std::string& from, char* to) {
  if (to == nullptr) return;
  const size_t length = std::min(from.size(), static_cast<size_t>(cxScoreBoard::kNameBytes - 1));
  std::memcpy(to, from.data(), length);
  to[length] = '\0';
}

// Reads exactly size bytes; false when the file holds fewer.
bool ReadExactly(cFileMan& file, uint8_t* into, size_t size) {
  return size == 0 || file.Read(into, static_cast<uint32_t>(size)) == static_cast<int32_t>(size);
}

}  // namespace

void cxScoreBoard::Init() {
  m_ready = true;
  m_highlight = -1;
  m_pendingScore = 0;
  m_mode = SCOREBOARD_NONE;
  m_boardCount = 0;
  m_entriesPerBoard = 0;
  m_currentBoard = 0;
  m_lastBoard = -1;
  m_lastRank = -1;
  m_boards.clear();
}

void cxScoreBoard::Shutdown() {
  m_boards.clear();
  m_ready = false;
}

void cxScoreBoard::CreateBoards(int32_t boards, int32_t entries) {
  m_boards.clear();
  m_boardCount = std::max(boards, 0);
  m_entriesPerBoard = 0;
  if (m_boardCount == 0 || m_mode == SCOREBOARD_NONE) return;
  switch (m_mode) {
    case SCOREBOARD_RANKED: m_entriesPerBoard = std::max(entries, 0); break;
    case SCOREBOARD_MEDAL: m_entriesPerBoard = 4; break;
    case SCOREBOARD_SINGLE: m_entriesPerBoard = 1; break;
    default: m_entriesPerBoard = 0; break;
  }
  // Before the first reset every entry is empty: no name, score -1.
  m_boards.resize(static_cast<size_t>(m_boardCount));
  for (sBoard& board : m_boards) {
    board.scores.assign(static_cast<size_t>(m_entriesPerBoard), kEmptyScore);
    board.names.assign(static_cast<size_t>(m_entriesPerBoard), std::string());
  }
}

void cxScoreBoard::SetCurrentBoard(int32_t index) {
  if (!m_boards.empty() && index >= 0 && index < m_boardCount) m_currentBoard = index;
}

void cxScoreBoard::SetBoardName(const char* name) {
  if (!ValidBoard(m_currentBoard)) return;
  m_boards[static_cast<size_t>(m_currentBoard)].name =
      CutUtf8(name != nullptr ? name : "", static_cast<size_t>(kBoardNameBytes - 1));
}

std::string cxScoreBoard::GetBoardName() const {
  return ValidBoard(m_currentBoard) ? m_boards[static_cast<size_t>(m_currentBoard)].name : std::string();
}

void cxScoreBoard::SetBoardOrder(int32_t order) {
  if (ValidBoard(m_currentBoard)) m_boards[static_cast<size_t>(m_currentBoard)].order = order;
}

void cxScoreBoard::ResetBoards() {
  for (sBoard& board : m_boards) {
    const size_t emptied = m_mode == SCOREBOARD_RANKED ? board.scores.size() : std::min<size_t>(1, board.scores.size());
    if (m_mode == SCOREBOARD_RANKED || m_mode == SCOREBOARD_MEDAL || m_mode == SCOREBOARD_SINGLE) {
      for (size_t i = 0; i < emptied; ++i) {
        board.scores[i] = kEmptyScore;
        board.names[i] = kEmptyName;
      }
    }
    if (m_mode == SCOREBOARD_MEDAL) {
      for (size_t i = 0; i < 3 && i + 1 < board.scores.size(); ++i) board.scores[i + 1] = kMedalLimits[i];
    }
  }
  m_lastBoard = -1;
  m_lastRank = -1;
}

bool cxScoreBoard::ResetAndLoad() {
  if (m_mode == SCOREBOARD_NONE) return true;
  ResetBoards();
  return Load();
}

int32_t cxScoreBoard::StoredEntries() const { return m_mode == SCOREBOARD_MEDAL ? 1 : m_entriesPerBoard; }

bool cxScoreBoard::Load() {
  cFileMan file(kFileName, kReadFlags);
  if (!file.IsOpen()) return false;
  uint8_t header[kHeaderBytes];
  if (!ReadExactly(file, header, kHeaderBytes)) return false;
  const int32_t mode = GetInt32(header);
  const int32_t boards = GetInt32(header + 4);
  const int32_t stored = GetInt32(header + 8);
  // A file made for another mode or layout changes nothing; its counts are
  // bounded by this component's own, so nothing is sized from the file.
  if (mode != m_mode || boards < 0 || boards > m_boardCount || stored != StoredEntries() ||
      boards > static_cast<int32_t>(m_boards.size())) {
    XLog(LOG_WARNING, "cxScoreBoard", "%s is for another layout, not loaded", kFileName);
    return false;
  }
  const size_t records = static_cast<size_t>(boards) * static_cast<size_t>(stored);
  std::vector<uint8_t> block(records * kRecordBytes + kTrailerBytes);
  if (!ReadExactly(file, block.data(), block.size())) {
    XLog(LOG_WARNING, "cxScoreBoard", "%s is cut short, not loaded", kFileName);
    return false;
  }
  const uint8_t* at = block.data();
  for (int32_t b = 0; b < boards; ++b) {
    sBoard& board = m_boards[static_cast<size_t>(b)];
    for (int32_t e = 0; e < stored; ++e, at += kRecordBytes) {
      const size_t index = static_cast<size_t>(e);
      if (index >= board.scores.size()) continue;
      const char* name = reinterpret_cast<const char*>(at);
      // The buffer's last byte ends the name whatever the file holds there.
      board.names[index].assign(name, strnlen(name, static_cast<size_t>(kNameBytes - 1)));
      board.scores[index] = GetInt64(at + kNameBytes);
    }
  }
  m_lastBoard = std::clamp(GetInt32(at), -1, m_boardCount - 1);
  m_lastRank = std::clamp(GetInt32(at + 4), -1, m_entriesPerBoard - 1);
  return true;
}

void cxScoreBoard::Save() {
  std::vector<uint8_t> out;
  const int32_t stored = StoredEntries();
  PutInt32(out, m_mode);
  PutInt32(out, m_boardCount);
  PutInt32(out, stored);
  for (int32_t b = 0; b < m_boardCount; ++b) {
    for (int32_t e = 0; e < stored; ++e) {
      char name[kNameBytes] = {};
      int64_t score = kEmptyScore;
      if (ValidBoard(b) && static_cast<size_t>(e) < m_boards[static_cast<size_t>(b)].scores.size()) {
        CopyName(m_boards[static_cast<size_t>(b)].names[static_cast<size_t>(e)], name);
        score = m_boards[static_cast<size_t>(b)].scores[static_cast<size_t>(e)];
      }
      out.insert(out.end(), name, name + kNameBytes);
      PutInt64(out, score);
    }
  }
  PutInt32(out, m_lastBoard);
  PutInt32(out, m_lastRank);
  // Not written: the submission stays in memory only.
  if (!WriteFileReplacing(kFileName, kWriteFlags, out.data(), static_cast<uint32_t>(out.size()))) {
    XLog(LOG_WARNING, "cxScoreBoard", "%s not written", kFileName);
  }
}

bool cxScoreBoard::requestSubmit_(int64_t score) {
  if (!ValidBoard(m_currentBoard)) return false;
  const sBoard& board = m_boards[static_cast<size_t>(m_currentBoard)];
  if (board.scores.empty()) return false;
  bool enters = false;
  switch (m_mode) {
    case SCOREBOARD_RANKED: {
      const int64_t last = board.scores.back();
      enters = board.order == 0 ? score > last : (score < last || last < 0);
      break;
    }
    case SCOREBOARD_MEDAL:
      enters = board.scores.size() >= 4 && score < board.scores[3] && (board.scores[0] < 0 || score < board.scores[0]);
      break;
    case SCOREBOARD_SINGLE: enters = score < board.scores[0]; break;
    default: return false;
  }
  if (!enters) return false;
  char name[30] = {};
  if (m_lastBoard != -1 && m_lastRank != -1) {
    const int32_t current = m_currentBoard;
    if (ValidBoard(m_lastBoard)) m_currentBoard = m_lastBoard;
    int64_t ignored = 0;
    GetEntry(m_lastRank, name, &ignored);
    m_currentBoard = current;
  }
  m_pendingScore = score;
  RequestTextInput("Please enter your name", "nickname", name, 3, "Done", kReplyPrefix);
  return true;
}

void cxScoreBoard::SubmitPending(const char* name) { Submit(name, m_pendingScore); }

void cxScoreBoard::Submit(const char* name, int64_t score) {
  const int32_t b = m_currentBoard;
  const std::string given = CutUtf8(name != nullptr ? name : "", static_cast<size_t>(kNameBytes - 1));
  int32_t rank = -1;
  if (ValidBoard(b) && !m_boards[static_cast<size_t>(b)].scores.empty()) {
    sBoard& board = m_boards[static_cast<size_t>(b)];
    switch (m_mode) {
      case SCOREBOARD_RANKED: {
        const size_t count = board.scores.size();
        for (size_t j = 0; j < count; ++j) {
          const int64_t held = board.scores[j];
          if (held < 0 || (board.order == 0 ? held <= score : held >= score)) {
            // An equal score goes before those that hold it; the last drops.
            for (size_t k = count - 1; k > j; --k) {
              board.scores[k] = board.scores[k - 1];
              board.names[k] = board.names[k - 1];
            }
            board.scores[j] = score;
            board.names[j] = given;
            rank = static_cast<int32_t>(j);
            break;
          }
        }
        break;
      }
      case SCOREBOARD_MEDAL:
      case SCOREBOARD_SINGLE:
        if (board.scores[0] < 0 || score < board.scores[0]) {
          board.scores[0] = score;
          if (name != nullptr) board.names[0] = given;
        }
        rank = 0;
        break;
      default: break;
    }
  }
  m_lastBoard = b;
  m_lastRank = rank;
  Save();
  if (!ValidBoard(b)) return;
  const sBoard& board = m_boards[static_cast<size_t>(b)];
  for (size_t i = 0; i < board.scores.size(); ++i) {
    if (board.scores[i] == score && board.names[i] == given) {
      m_highlight = static_cast<int32_t>(i);
      break;
    }
  }
}

void cxScoreBoard::SubmitScore(int64_t) {}

bool HandleScoreBoardReply(const iBaseEventEntry* screen, const char* text) {
  const size_t prefix = std::strlen(cxScoreBoard::kReplyPrefix);
  if (text == nullptr || std::strncmp(text, cxScoreBoard::kReplyPrefix, prefix) != 0) return false;
  cXKernel* kernel = GetKernel();
  cXEventControl* screens = kernel->m_eventControl;
  if (kernel->m_scoreBoard != nullptr && screens != nullptr && screens->GetCurrentEntry() == screen) {
    kernel->m_scoreBoard->SubmitPending(text + prefix);
  }
  return true;
}

bool cxScoreBoard::GetEntry(int32_t index, char* name, int64_t* score) const {
  if (m_mode != SCOREBOARD_RANKED && m_mode != SCOREBOARD_MEDAL && m_mode != SCOREBOARD_SINGLE) return true;
  if (!ValidBoard(m_currentBoard)) return false;
  const sBoard& board = m_boards[static_cast<size_t>(m_currentBoard)];
  if (index < 0 || static_cast<size_t>(index) >= board.scores.size()) return false;
  const size_t i = static_cast<size_t>(index);
  CopyName(m_mode == SCOREBOARD_MEDAL && i > 0 ? std::string(kMedalNames[i - 1]) : board.names[i], name);
  if (score != nullptr) *score = board.scores[i];
  return true;
}

void cxScoreBoard::SetEntry(int32_t index, const char* name, int64_t score) {
  if (!ValidBoard(m_currentBoard)) return;
  sBoard& board = m_boards[static_cast<size_t>(m_currentBoard)];
  if (index < 0 || static_cast<size_t>(index) >= board.scores.size()) return;
  const size_t i = static_cast<size_t>(index);
  if (m_mode == SCOREBOARD_MEDAL) {
    if (i == 0 && name != nullptr) board.names[0] = CutUtf8(name, static_cast<size_t>(kNameBytes - 1));
    board.scores[i] = score;
  } else if (m_mode == SCOREBOARD_RANKED && name != nullptr) {
    board.names[i] = CutUtf8(name, static_cast<size_t>(kNameBytes - 1));
    board.scores[i] = score;
  }
}

void cxScoreBoard::GetLastSubmit(int32_t* board, int32_t* rank) const {
  if (board != nullptr) *board = m_lastBoard;
  if (rank != nullptr) *rank = m_lastRank;
}

int32_t cxScoreBoard::MedalOf(int64_t value) const {
  if (m_mode != SCOREBOARD_MEDAL || !ValidBoard(m_currentBoard)) return 0;
  const sBoard& board = m_boards[static_cast<size_t>(m_currentBoard)];
  if (value <= 0 || board.scores.size() < 4) return 0;
  if (value <= board.scores[1]) return 3;
  if (value <= board.scores[2]) return 2;
  if (value <= board.scores[3]) return 1;
  return 0;
}

int32_t cxScoreBoard::GetMedal() const {
  if (m_mode != SCOREBOARD_MEDAL || !ValidBoard(m_currentBoard)) return 0;
  return MedalOf(m_boards[static_cast<size_t>(m_currentBoard)].scores[0]);
}

int32_t cxScoreBoard::GetMedalForScore(int64_t score) const { return MedalOf(score); }

}  // namespace zqv
