// The input component's motion sensors (cInputMotion) and its forwards to them.
#include <cmath>

#include "kernel/controll.h"
#include "kernel/internal/input_motion.h"
#include "math/matrix.h"

namespace zqv {

int32_t cInputMotion::SetAcceleration(float x, float y, float z) {
  cXScopedLock guard(m_lock);
  const VECTOR3 input{x, y, z};
  if (m_motionSmoothing) {
    m_acceleration = m_acceleration.Add(input.Sub(m_acceleration).Scale(0.5f));
  } else {
    m_acceleration = input;
  }
  m_magnitudes[m_magnitudeSlot] = input.Length();
  m_directions[m_directionSlot] = input.Normalized();
  m_magnitudeSlot = (m_magnitudeSlot + 1) % kMotionHistory;
  m_directionSlot = (m_directionSlot + 1) % kMotionHistory;
  return 1;
}

int32_t cInputMotion::GetAcceleration(VECTOR3* out) {
  cXScopedLock guard(m_lock);
  if (out != nullptr) *out = {m_acceleration.x, m_acceleration.z, m_acceleration.y};
  return 1;
}

int32_t cInputMotion::SetMotionVector(float x, float y, float z) {
  cXScopedLock guard(m_lock);
  const VECTOR3 input{x, y, z};
  m_motionVector = m_motionSmoothing ? m_motionVector.Add(input.Sub(m_motionVector).Scale(0.5f)) : input;
  return 1;
}

int32_t cInputMotion::GetMotionVector(VECTOR3* out) {
  cXScopedLock guard(m_lock);
  if (out != nullptr) *out = {m_motionVector.x, m_motionVector.z, m_motionVector.y};
  return 1;
}

int32_t cInputMotion::SetRotation(const MATRIX4& rotation, const VECTOR3& vector) {
  cXScopedLock guard(m_lock);
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column) m_rotation[row * 3 + column] = rotation.m[row * 4 + column];
  }
  m_rotationVector = vector;
  return 1;
}

int32_t cInputMotion::GetRotation(MATRIX4* rotation, VECTOR3* vector) {
  cXScopedLock guard(m_lock);
  if (rotation != nullptr) {
    for (int32_t row = 0; row < 3; ++row) {
      for (int32_t column = 0; column < 3; ++column) rotation->m[row * 4 + column] = m_rotation[row * 3 + column];
    }
  }
  if (vector != nullptr) *vector = m_rotationVector;
  return 1;
}

int32_t cInputMotion::SetAngle(float degrees) {
  cXScopedLock guard(m_lock);
  const float radians = degrees * 0.017453292f;
  m_angleSin = static_cast<float>(std::sin(static_cast<double>(radians)));
  m_angleCos = static_cast<float>(std::cos(static_cast<double>(radians)));
  return 1;
}

int32_t cInputMotion::GetAngle(float* sine, float* cosine) {
  cXScopedLock guard(m_lock);
  if (sine != nullptr) *sine = m_angleSin;
  if (cosine != nullptr) *cosine = m_angleCos;
  return 1;
}

int32_t cInputMotion::GetMotionState(int32_t* out) {
  cXScopedLock guard(m_lock);
  if (out != nullptr) *out = m_motionState;
  return 1;
}

void cInputMotion::SetMotionSmoothing(bool on) {
  cXScopedLock guard(m_lock);
  m_motionSmoothing = on;
}

// The three measures walk the rings in storage order, so one pair joins the
// newest sample with the oldest.
float cInputMotion::GetAccelerationChange() {
  cXScopedLock guard(m_lock);
  float sum = 0.0f;
  for (int32_t k = 0; k + 1 < kMotionHistory; ++k) sum += std::fabs(m_magnitudes[k + 1] - m_magnitudes[k]);
  return sum / 11.0f;
}

float cInputMotion::GetDirectionChange() {
  cXScopedLock guard(m_lock);
  float sum = 0.0f;
  for (int32_t k = 1; k < kMotionHistory; ++k) {
    const VECTOR3& a = m_directions[k - 1];
    const VECTOR3& b = m_directions[k];
    sum += 1.0f - std::fabs(a.x * b.x + a.y * b.y + a.z * b.z);
  }
  return sum / 11.0f;
}

float cInputMotion::GetRotationAmount() {
  cXScopedLock guard(m_lock);
  VECTOR3 mean{0.0f, 0.0f, 0.0f};
  for (int32_t k = 1; k < kMotionHistory; ++k) {
    const VECTOR3& a = m_directions[k - 1];
    const VECTOR3& b = m_directions[k];
    mean = mean.Add({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
  }
  return mean.Scale(1.0f / 11.0f).Length();
}

void cInputMotion::ResetAcceleration() {
  cXScopedLock guard(m_lock);
  m_acceleration = {0.0f, 0.0f, 1.0f};
}

void cInputMotion::StepHeading() {
  cXScopedLock guard(m_lock);
  m_headingSin += (m_headingTargetSin - m_headingSin) * 0.2f;
  m_headingCos += (m_headingTargetCos - m_headingCos) * 0.2f;
  m_heading = std::atan2(m_headingSin, m_headingCos) * 57.295776f;
}

// The input forwards its motion calls.
int32_t cXControll::SetAcceleration(float x, float y, float z) { return m_motion->SetAcceleration(x, y, z); }
int32_t cXControll::GetAcceleration(VECTOR3* out) { return m_motion->GetAcceleration(out); }
int32_t cXControll::SetMotionVector(float x, float y, float z) { return m_motion->SetMotionVector(x, y, z); }
int32_t cXControll::GetMotionVector(VECTOR3* out) { return m_motion->GetMotionVector(out); }
int32_t cXControll::SetRotation(const MATRIX4& rotation, const VECTOR3& vector) {
  return m_motion->SetRotation(rotation, vector);
}
int32_t cXControll::GetRotation(MATRIX4* rotation, VECTOR3* vector) { return m_motion->GetRotation(rotation, vector); }
int32_t cXControll::SetAngle(float degrees) { return m_motion->SetAngle(degrees); }
int32_t cXControll::GetAngle(float* sine, float* cosine) { return m_motion->GetAngle(sine, cosine); }
int32_t cXControll::GetMotionState(int32_t* out) { return m_motion->GetMotionState(out); }
void cXControll::SetMotionSmoothing(bool on) { m_motion->SetMotionSmoothing(on); }
float cXControll::GetAccelerationChange() { return m_motion->GetAccelerationChange(); }
float cXControll::GetDirectionChange() { return m_motion->GetDirectionChange(); }
float cXControll::GetRotationAmount() { return m_motion->GetRotationAmount(); }

}  // namespace zqv
