// The input's motion sensors: acceleration with its magnitude and direction
// rings, the motion vector, the rotation, the angle and the eased heading.
// Every call takes the input's lock.
#pragma once

#include <cstdint>

#include "kernel/controll.h"
#include "kernel/locks.h"
#include "math/vector.h"

namespace zqv {

struct MATRIX4;

class cInputMotion {
 public:
  explicit cInputMotion(cXCriticalSection& lock) : m_lock(lock) {}

  // Each returns 1.
  int32_t SetAcceleration(float x, float y, float z);
  int32_t GetAcceleration(VECTOR3* out);
  int32_t SetMotionVector(float x, float y, float z);
  int32_t GetMotionVector(VECTOR3* out);
  int32_t SetRotation(const MATRIX4& rotation, const VECTOR3& vector);
  int32_t GetRotation(MATRIX4* rotation, VECTOR3* vector);
  int32_t SetAngle(float degrees);
  int32_t GetAngle(float* sine, float* cosine);
  int32_t GetMotionState(int32_t* out);
  void SetMotionSmoothing(bool on);
  float GetAccelerationChange();
  float GetDirectionChange();
  float GetRotationAmount();

  // The acceleration back at rest (0, 0, 1), the rings kept.
  void ResetAcceleration();
  // One frame's easing of the heading towards its target.
  void StepHeading();

 private:
  cXCriticalSection& m_lock;
  VECTOR3 m_motionVector{0.0f, 0.0f, 0.0f};
  VECTOR3 m_acceleration{0.0f, 0.0f, 1.0f};
  int32_t m_motionState = 0;
  float m_angleSin = 0.0f;
  float m_angleCos = 1.0f;
  float m_rotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  VECTOR3 m_rotationVector{0.0f, 0.0f, 0.0f};
  int32_t m_magnitudeSlot = 0;
  int32_t m_directionSlot = 0;
  float m_magnitudes[kMotionHistory] = {};
  VECTOR3 m_directions[kMotionHistory] = {};
  bool m_motionSmoothing = true;
  float m_headingTargetSin = 0.0f;
  float m_headingTargetCos = 0.0f;
  float m_headingSin = 0.0f;
  float m_headingCos = 0.0f;
  float m_heading = 0.0f;
};

}  // namespace zqv
