// The input's touch slots: the touches queued by the window, the working
// slots the update moves on, the published ones readers see, and their
// mapping to the screen (scale, offset, the camera's rotation and aspect
// mode). Every call takes the input's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/controll.h"
#include "kernel/locks.h"

namespace zqv {

class cXKernel;

// Maps a normalised position (a movement with vector) through the screen's
// rotation in degrees and the camera's 2D aspect mode.
sInputPair TransformInputPoint(cXKernel* kernel, sInputPair position, float degrees, int32_t aspectMode, bool vector);

class cInputTouches {
 public:
  cInputTouches(cXCriticalSection& lock, cXKernel* kernel);

  // Queued input, drained by the next update.
  void QueueTouchBegan(float x, float y);
  void QueueTouchMoved(float x, float y, float previousX, float previousY);
  void QueueTouchEnded(float x, float y);

  // The working slots.
  int32_t FindTouchAt(float x, float y);
  int32_t FindFreeTouch();
  void SetTouch(int32_t slot, float x, float y);
  void ReleaseTouch(int32_t slot);
  void TouchBegin(float x, float y);
  void TouchMove(float x, float y, float previousX, float previousY);
  int32_t TouchEnd(float x, float y);
  void SetTouchScale(float width, float height);
  void SetTouchOffset(float x, float y);

  // The published slots.
  int32_t GetTouchState(int32_t slot);
  bool GetTouchPosition(int32_t slot, float* x, float* y);
  int32_t FindTouchInRect(float left, float top, float right, float bottom);
  int32_t FindTouchInRectPos(float left, float top, float right, float bottom, sInputPair* position);
  void SetInputDisabled(int32_t value);
  void BlockTouches();

  // The update's steps: the queues into the working slots, then the working
  // slots published and moved on.
  void DrainTouchQueues();
  void PublishTouches();
  // Every slot free, no block, no screen rotation.
  void Reset();
  void SetScreenTransform(float rotation, int32_t aspectMode);

 private:
  struct sTouchMove {
    float x, y, previousX, previousY;
  };

  cXCriticalSection& m_lock;
  cXKernel* m_kernel;
  std::vector<sInputPair> m_touchBegan;
  std::vector<sTouchMove> m_touchMoved;
  std::vector<sInputPair> m_touchEnded;
  sInputPair m_touchOffset;
  sInputPair m_touchScale{1.0f, 1.0f};
  int32_t m_inputDisabled = 0;
  int32_t m_touchPublished[kInputTouches];
  sInputPair m_touchPublishedPos[kInputTouches];
  int32_t m_touchWorking[kInputTouches];
  sInputPair m_touchWorkingPos[kInputTouches];
  uint8_t m_touchBlock = 0;
  // Screen transform copied from the camera.
  float m_screenRotation = 0.0f;
  int32_t m_aspectMode = 0;
};

}  // namespace zqv
