// The local scoreboard component; the scores themselves come with the
// online code.
#pragma once

namespace zqv {

class cxScoreBoard {
 public:
  cxScoreBoard() = default;
  ~cxScoreBoard() = default;
  cxScoreBoard(const cxScoreBoard&) = delete;
  cxScoreBoard& operator=(const cxScoreBoard&) = delete;

  // Set-up after construction and clean-up before deletion.
  void Init() { m_ready = true; }
  void Shutdown() { m_ready = false; }
  bool IsReady() const { return m_ready; }

 private:
  bool m_ready = false;
};

}  // namespace zqv
