// The local scoreboard component; the scores themselves come with the
// online code.
#pragma once

#include <cstdint>

namespace zqv {

class cxScoreBoard {
 public:
  // A name buffer: 19 bytes and the ending zero.
  static constexpr int32_t kNameBytes = 20;

  cxScoreBoard() = default;
  ~cxScoreBoard() = default;
  cxScoreBoard(const cxScoreBoard&) = delete;
  cxScoreBoard& operator=(const cxScoreBoard&) = delete;

  // Set-up after construction and clean-up before deletion.
  void Init() { m_ready = true; }
  void Shutdown() { m_ready = false; }
  bool IsReady() const { return m_ready; }

  // The index of the entry the last submission matched; -1 when none (the
  // list is empty until the boards land).
  int32_t GetHighlight() const { return m_highlight; }
  // Entry index's name (into at least 20 bytes; may be null) and score.
  // An entry past the end reads as an empty name and 0; false.
  bool GetEntry(int32_t index, char* name, int64_t* score) const;
  // The same read under the name the display and the table script use.
  bool GetMedalName(int32_t index, char* name, int64_t* score) const { return GetEntry(index, name, score); }

 private:
  bool m_ready = false;
  int32_t m_highlight = -1;
};

}  // namespace zqv
