// A colour fade of a screen: time runs from 0 to 1 while the current colour
// moves from the start to the end colour. Every operation takes the lock, so
// a worker may wait on a fade the main thread advances.
#pragma once

#include "kernel/locks.h"

namespace zqv {

class cScreenFade {
 public:
  void SetFrom(float r, float g, float b, float a);
  void SetTo(float r, float g, float b, float a);
  // Time 0, current colour the start colour.
  void Reset();
  void Start();
  // Moves the time on by step (1 is the whole fade); at 1 the fade stops.
  void Advance(float step);
  bool IsRunning();
  // Stopped with its time at 1: the fade has run to its end.
  bool HasFinished();
  float GetTime();
  void GetColour(float out[4]);

 private:
  cXCriticalSection m_lock;
  float m_time = 0.0f;
  bool m_running = false;
  float m_from[4] = {};
  float m_to[4] = {};
  float m_current[4] = {};
};

// The fade's current colour as a full-screen quad (nothing below an alpha
// of 2/255).
void DrawSelectHighlight(cScreenFade& fade);

}  // namespace zqv
