// The turn counters of a spinner (mesh shape codes 17 and 23): full and
// half turns about its first joint's axis (else its spin axis), summed from
// the angular velocity at each substep.
#pragma once

#include <cstdint>

namespace zqv {

class BPhysis_Object;

class cSpinnerTurns {
 public:
  // Adds the angle the object turned in this substep.
  void count(BPhysis_Object& object);

  int32_t getFullTurns() const { return m_fullTurns; }
  void setFullTurns(int32_t count) { m_fullTurns = count; }
  int32_t getHalfTurns() const { return m_halfTurns; }
  void setHalfTurns(int32_t count) { m_halfTurns = count; }

 private:
  float m_fullTurnSum = 0, m_fullTurnReference = 0;
  int32_t m_fullTurns = 0;
  float m_halfTurnSum = 0, m_halfTurnReference = 0;
  int32_t m_halfTurns = 0;
};

}  // namespace zqv
