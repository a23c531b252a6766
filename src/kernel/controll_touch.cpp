// The input's touch slots (cInputTouches) and the input's forwards to them.
#include <algorithm>
#include <cmath>

#include "kernel/controll.h"
#include "kernel/internal/input_touches.h"

namespace zqv {

namespace {

const float kTouchTolerance = 1.1920929e-7f;

bool ValidTouchSlot(int32_t slot) { return slot >= 0 && slot < kInputTouches; }

}  // namespace

cInputTouches::cInputTouches(cXCriticalSection& lock, cXKernel* kernel) : m_lock(lock), m_kernel(kernel) { Reset(); }

void cInputTouches::Reset() {
  cXScopedLock guard(m_lock);
  std::fill(std::begin(m_touchPublished), std::end(m_touchPublished), TOUCH_FREE);
  std::fill(std::begin(m_touchWorking), std::end(m_touchWorking), TOUCH_FREE);
  std::fill(std::begin(m_touchPublishedPos), std::end(m_touchPublishedPos), sInputPair());
  std::fill(std::begin(m_touchWorkingPos), std::end(m_touchWorkingPos), sInputPair());
  m_touchBlock = 0;
  m_screenRotation = 0.0f;
  m_aspectMode = 0;
}

void cInputTouches::SetScreenTransform(float rotation, int32_t aspectMode) {
  cXScopedLock guard(m_lock);
  m_screenRotation = rotation;
  m_aspectMode = aspectMode;
}

void cInputTouches::QueueTouchBegan(float x, float y) {
  cXScopedLock guard(m_lock);
  m_touchBegan.push_back({x, y});
}

void cInputTouches::QueueTouchMoved(float x, float y, float previousX, float previousY) {
  cXScopedLock guard(m_lock);
  m_touchMoved.push_back({x, y, previousX, previousY});
}

void cInputTouches::QueueTouchEnded(float x, float y) {
  cXScopedLock guard(m_lock);
  m_touchEnded.push_back({x, y});
}

// --- Working slots ------------------------------------------------------------------

int32_t cInputTouches::FindTouchAt(float x, float y) {
  cXScopedLock guard(m_lock);
  for (int32_t slot = 0; slot < kInputTouches; ++slot) {
    if (m_touchWorking[slot] != TOUCH_FREE && m_touchWorkingPos[slot].x == x && m_touchWorkingPos[slot].y == y) {
      return slot;
    }
  }
  return -1;
}

int32_t cInputTouches::FindFreeTouch() {
  cXScopedLock guard(m_lock);
  // Slots 0 to 2 belong to the mouse buttons, which end any touch there in
  // the same update while they are up.
  for (int32_t slot = kInputMouseButtons; slot < kInputTouches; ++slot) {
    if (m_touchWorking[slot] == TOUCH_FREE) return slot;
  }
  return -1;
}

void cInputTouches::SetTouch(int32_t slot, float x, float y) {
  cXScopedLock guard(m_lock);
  if (slot < 0 || slot >= kInputTouches) return;
  if (m_touchWorking[slot] == TOUCH_FREE) m_touchWorking[slot] = TOUCH_BEGAN;
  m_touchWorkingPos[slot] = {x, y};
}

void cInputTouches::ReleaseTouch(int32_t slot) {
  cXScopedLock guard(m_lock);
  if (slot < 0 || slot >= kInputTouches) return;
  if (m_touchWorking[slot] != TOUCH_FREE && (m_touchWorking[slot] & 4) == 0) m_touchWorking[slot] = TOUCH_ENDED;
}

void cInputTouches::TouchBegin(float x, float y) {
  cXScopedLock guard(m_lock);
  if (FindTouchAt(x, y) >= 0) return;
  const int32_t slot = FindFreeTouch();
  if (slot >= 0) SetTouch(slot, x, y);
}

void cInputTouches::TouchMove(float x, float y, float previousX, float previousY) {
  cXScopedLock guard(m_lock);
  int32_t slot = FindTouchAt(previousX, previousY);
  if (slot < 0) slot = FindTouchAt(x, y);
  if (slot >= 0) SetTouch(slot, x, y);
}

int32_t cInputTouches::TouchEnd(float x, float y) {
  cXScopedLock guard(m_lock);
  const int32_t slot = FindTouchAt(x, y);
  if (slot >= 0 && (m_touchWorking[slot] & 4) == 0) m_touchWorking[slot] = TOUCH_ENDED;
  return slot;
}

void cInputTouches::SetTouchScale(float width, float height) {
  cXScopedLock guard(m_lock);
  m_touchScale = {width, height};
}

void cInputTouches::SetTouchOffset(float x, float y) {
  cXScopedLock guard(m_lock);
  m_touchOffset = {x, y};
}

void cInputTouches::DrainTouchQueues() {
  cXScopedLock guard(m_lock);
  // A tap that begins and ends within one frame keeps its end for the next
  // update, so that it is seen down once.
  std::vector<sInputPair> deferred;
  for (auto it = m_touchEnded.begin(); it != m_touchEnded.end();) {
    const bool began = std::any_of(m_touchBegan.begin(), m_touchBegan.end(), [&](const sInputPair& b) {
      return std::fabs(b.x - it->x) <= kTouchTolerance && std::fabs(b.y - it->y) <= kTouchTolerance;
    });
    if (!began) {
      ++it;
      continue;
    }
    deferred.push_back(*it);
    it = m_touchEnded.erase(it);
  }
  for (const sInputPair& touch : m_touchBegan) TouchBegin(touch.x, touch.y);
  m_touchBegan.clear();
  for (const sTouchMove& move : m_touchMoved) TouchMove(move.x, move.y, move.previousX, move.previousY);
  m_touchMoved.clear();
  for (const sInputPair& touch : m_touchEnded) {
    if (TouchEnd(touch.x, touch.y) >= 0) continue;
    // An end nobody began: start over with no touches.
    std::fill(std::begin(m_touchWorking), std::end(m_touchWorking), TOUCH_FREE);
    std::fill(std::begin(m_touchPublished), std::end(m_touchPublished), TOUCH_FREE);
    deferred.clear();
    break;
  }
  m_touchEnded = std::move(deferred);
}

// The frame's touches become the published ones; the working ones move on.
void cInputTouches::PublishTouches() {
  cXScopedLock guard(m_lock);
  std::copy(std::begin(m_touchWorking), std::end(m_touchWorking), std::begin(m_touchPublished));
  std::copy(std::begin(m_touchWorkingPos), std::end(m_touchWorkingPos), std::begin(m_touchPublishedPos));
  for (int32_t& state : m_touchWorking) {
    if (state == TOUCH_BEGAN) {
      state = TOUCH_HELD;
    } else if ((state & 4) != 0) {
      state = TOUCH_FREE;
      m_touchBlock = 0;
    }
  }
}

// --- Published touches-------------------------------------------------------------------------

int32_t cInputTouches::GetTouchState(int32_t slot) {
  cXScopedLock guard(m_lock);
  if (!ValidTouchSlot(slot) || m_inputDisabled != 0 || m_touchBlock != 0) return TOUCH_FREE;
  return m_touchPublished[slot];
}

bool cInputTouches::GetTouchPosition(int32_t slot, float* x, float* y) {
  cXScopedLock guard(m_lock);
  if ((GetTouchState(slot) & 1) == 0) return false;
  const sInputPair published = m_touchPublishedPos[slot];
  const sInputPair mapped{published.x / m_touchScale.x - m_touchOffset.x,
                          published.y / m_touchScale.y - m_touchOffset.y};
  const sInputPair position = TransformInputPoint(m_kernel, mapped, m_screenRotation, m_aspectMode, false);
  if (x != nullptr) *x = position.x;
  if (y != nullptr) *y = position.y;
  return true;
}

int32_t cInputTouches::FindTouchInRect(float left, float top, float right, float bottom) {
  return FindTouchInRectPos(left, top, right, bottom, nullptr);
}

int32_t cInputTouches::FindTouchInRectPos(float left, float top, float right, float bottom, sInputPair* position) {
  cXScopedLock guard(m_lock);
  // Slots 20 and up are never searched.
  for (int32_t slot = 0; slot < 20; ++slot) {
    if (GetTouchState(slot) == TOUCH_FREE) continue;
    sInputPair at;
    if (!GetTouchPosition(slot, &at.x, &at.y)) continue;
    if (left < at.x && at.x < right && top < at.y && at.y < bottom) {
      if (position != nullptr) *position = at;
      return slot + 1;
    }
  }
  return 0;
}

void cInputTouches::SetInputDisabled(int32_t value) {
  cXScopedLock guard(m_lock);
  m_inputDisabled = value;
}

void cInputTouches::BlockTouches() {
  cXScopedLock guard(m_lock);
  m_touchBlock = 1;
}

// The input forwards its touch calls.
void cXControll::QueueTouchBegan(float x, float y) { m_touches->QueueTouchBegan(x, y); }
void cXControll::QueueTouchMoved(float x, float y, float previousX, float previousY) {
  m_touches->QueueTouchMoved(x, y, previousX, previousY);
}
void cXControll::QueueTouchEnded(float x, float y) { m_touches->QueueTouchEnded(x, y); }
int32_t cXControll::FindTouchAt(float x, float y) { return m_touches->FindTouchAt(x, y); }
int32_t cXControll::FindFreeTouch() { return m_touches->FindFreeTouch(); }
void cXControll::SetTouch(int32_t slot, float x, float y) { m_touches->SetTouch(slot, x, y); }
void cXControll::ReleaseTouch(int32_t slot) { m_touches->ReleaseTouch(slot); }
void cXControll::TouchBegin(float x, float y) { m_touches->TouchBegin(x, y); }
void cXControll::TouchMove(float x, float y, float previousX, float previousY) {
  m_touches->TouchMove(x, y, previousX, previousY);
}
int32_t cXControll::TouchEnd(float x, float y) { return m_touches->TouchEnd(x, y); }
void cXControll::SetTouchScale(float width, float height) { m_touches->SetTouchScale(width, height); }
void cXControll::SetTouchOffset(float x, float y) { m_touches->SetTouchOffset(x, y); }
int32_t cXControll::GetTouchState(int32_t slot) { return m_touches->GetTouchState(slot); }
bool cXControll::GetTouchPosition(int32_t slot, float* x, float* y) { return m_touches->GetTouchPosition(slot, x, y); }
int32_t cXControll::FindTouchInRect(float left, float top, float right, float bottom) {
  return m_touches->FindTouchInRect(left, top, right, bottom);
}
int32_t cXControll::FindTouchInRectPos(float left, float top, float right, float bottom, sInputPair* position) {
  return m_touches->FindTouchInRectPos(left, top, right, bottom, position);
}
void cXControll::SetInputDisabled(int32_t value) { m_touches->SetInputDisabled(value); }
void cXControll::BlockTouches() { m_touches->BlockTouches(); }

}  // namespace zqv
