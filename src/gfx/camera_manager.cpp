#include "gfx/camera_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "math/matrix_values.h"

namespace zqv {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
constexpr uint32_t kGLModelView = 0x1700;
constexpr uint32_t kGLProjection = 0x1701;

void NegateY(MATRIX4* m) {
  m->m[1] = -m->m[1];
  m->m[5] = -m->m[5];
  m->m[9] = -m->m[9];
}

VECTOR3 Lerp(const VECTOR3& a, const VECTOR3& b, float f) { return a.Add(b.Sub(a).Scale(f)); }

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The two keys of a track that a clock falls between, and the blend factor.
// The scan stops at the first key later than the clock (key 0 when none is)
// and blends from the key before it.
void FindKeys(const std::vector<int32_t>& times, float clock, size_t* a, size_t* b, float* factor) {
  size_t later = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    if (static_cast<float>(times[i]) > clock) {
      later = i;
      break;
    }
  }
  *b = later;
  *a = later > 0 ? later - 1 : 0;
  const float span = static_cast<float>(times[*b] - times[*a]);
  *factor = (*a != *b && span != 0.0f) ? (clock - static_cast<float>(times[*a])) / span : 0.0f;
}

}  // namespace

void cCameraState::Reset() {
  const VECTOR3 zero = {0.0f, 0.0f, 0.0f};
  mode = 0;
  flags = 0;
  zoomGoal = 1.0f;
  zoom = 1.0f;
  eye = target = eyeInput = targetInput = offset = zero;
  orientation = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int32_t i = 0; i < kPathPoints; ++i) pathEye[i] = pathTarget[i] = zero;
  pathTime = 0.0f;
  pathDuration = 0.0f;
  pathCount = 0;
  pathLoop = 0;
  heading = 0.0f;
  chaseDistance = 1.0f;
  pitch = 0.0f;
  yaw = 0.0f;
  swayPhase = 0.0f;
  swayPeriod = 0.0f;
  lateralShift = 0;
  followSpeed = 1.0f;
  followGrowth = 1.0f;
  trackPositions.clear();
  trackRotations.clear();
  trackPositionTimes.clear();
  trackRotationTimes.clear();
  trackClock = 0.0f;
}

cManCamera::cManCamera(cXKernel* kernel) : m_kernel(kernel) {
  const MATRIX4 identity = IdentityMatrix();
  for (int32_t i = 0; i < kStackSize; ++i) {
    m_world[i] = m_view[i] = m_projection[i] = identity;
    m_rotation[i][0] = m_sourceRotation[i][0] = 0.0f;
    m_rotation[i][1] = m_sourceRotation[i][1] = 1.0f;
    m_angle[i] = 0.0f;
    m_flipped[i] = 0;
    m_pushKind[i] = 0;
  }
  m_projection2D = m_world2D = m_view2D = identity;
  m_projection3D = m_world3D = m_view3D = identity;
  m_state.Reset();
  m_state.mode = 0;
  m_state.flags = 1;
  m_state.zoomGoal = 1.0f;
  m_state.zoom = 1.0f;
  m_state.followSpeed = 50.0f;
  m_state.followGrowth = 10.0f;
  m_state.swayPhase = 0.0f;
  m_state.swayPeriod = 5.0f;
}

cManCamera::~cManCamera() = default;

cXD3D* cManCamera::Device() const { return m_kernel != nullptr ? m_kernel->m_d3d : nullptr; }

void cManCamera::Sizes(float* width, float* height, float* viewWidth, float* viewHeight) const {
  *width = *height = *viewWidth = *viewHeight = 1.0f;
  cXD3D* device = Device();
  if (device == nullptr || device->GetWidth() <= 0 || device->GetHeight() <= 0) return;
  *width = static_cast<float>(device->GetWidth());
  *height = static_cast<float>(device->GetHeight());
  *viewWidth = static_cast<float>(device->GetViewWidth());
  *viewHeight = static_cast<float>(device->GetViewHeight());
}

// --- matrix stacks ---------------------------------------------------------

void cManCamera::ResetMatrices() {
  m_up = {0.0f, 1.0f, 0.0f};
  m_world3D = m_world2D = m_view2D = IdentityMatrix();
  XMatrixLookAt(&m_view3D, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  float width, height, viewWidth, viewHeight;
  Sizes(&width, &height, &viewWidth, &viewHeight);
  XMatrixPerspective(&m_projection3D, m_fov * kDegToRad, viewWidth / width, m_near, m_far);
  Push(PUSH_3D, 1);
  UploadMatrices(3);
  cXD3D* device = Device();
  if (device != nullptr && device->GetApiLevel() == 1) {
    device->GL().MatrixMode(kGLProjection);
    device->GL().LoadMatrixf(Projection().m);
  }
}

int32_t cManCamera::Push(int32_t kind, int32_t inherit) {
  if (m_level >= kMaxLevel) return 0;
  const int32_t level = ++m_level;
  const int32_t parent = level - 1;
  m_pushKind[level] = kind;
  m_flipped[level] = 0;

  auto takeRotation = [this, level, parent](bool fromParent) {
    if (fromParent) {
      m_angle[level] = m_angle[parent];
      std::copy(m_rotation[parent], m_rotation[parent] + 2, m_rotation[level]);
      std::copy(m_sourceRotation[parent], m_sourceRotation[parent] + 2, m_sourceRotation[level]);
    } else {
      m_angle[level] = 0.0f;
      m_rotation[level][0] = m_sourceRotation[level][0] = 0.0f;
      m_rotation[level][1] = m_sourceRotation[level][1] = 1.0f;
    }
  };

  if (kind == PUSH_COPY) {
    if (level == 0) return 1;
    m_angle[level] = 0.0f;
    m_pushKind[level] = m_pushKind[parent];
    m_world[level] = m_world[parent];
    SetMatrix(MATRIX_VIEW, m_view[parent].m);
    m_projection[level] = m_projection[parent];
    m_flipped[level] = m_flipped[parent];
    takeRotation(inherit == 1);
    return 1;
  }
  if (kind != PUSH_2D && kind != PUSH_3D) return 1;

  takeRotation(level > 0 && inherit == 1);
  if (level > 0) m_flipped[level] = m_flipped[parent];
  if (kind == PUSH_3D) {
    m_world[level] = m_world3D;
    SetMatrix(MATRIX_VIEW, m_view3D.m);
    m_projection[level] = m_projection3D;
  } else {
    float width, height, viewWidth, viewHeight;
    Sizes(&width, &height, &viewWidth, &viewHeight);
    const float r = viewWidth / width;
    float w = 2.0f;
    float h = 2.0f;
    if (m_aspect2D == 0) {
      if (height < width) {
        w = 2.0f * r * r;
      } else {
        h = 2.0f * r * r;
      }
    } else if (m_aspect2D == 1) {
      w = 2.0f * r;
      h = 2.0f / r;
    }
    XMatrixOrtho(&m_projection2D, w, h, -0.1f, 10.0f);
    m_world[level] = m_world2D;
    SetMatrix(MATRIX_VIEW, m_view2D.m);
    m_projection[level] = m_projection2D;
  }
  if (m_flipped[level] != 0) NegateY(&m_projection[level]);
  // The pairs keep the inherited rotation; the next refresh recomputes the angle.
  m_angle[level] = 0.0f;
  return 1;
}

int32_t cManCamera::Pop() {
  if (m_level < 1) return 0;
  m_flipped[m_level] = 0;
  --m_level;
  return 1;
}

int32_t cManCamera::GetPushKind(int32_t level) const {
  return level >= 0 && level < kStackSize ? m_pushKind[level] : 0;
}

void cManCamera::SetMatrix(int32_t type, const float* matrix) {
  if (m_level < 0 || matrix == nullptr) return;
  MATRIX4 in;
  std::copy(matrix, matrix + 16, in.m);
  switch (type) {
    case MATRIX_WORLD: m_world[m_level] = in; break;
    case MATRIX_VIEW:
      if (std::fabs(m_angle[m_level]) > 0.01f) {
        MATRIX4 rotation;
        MatrixRotationZ(&rotation, m_angle[m_level] * kDegToRad);
        m_view[m_level] = in * rotation;
      } else {
        m_view[m_level] = in;
      }
      break;
    case MATRIX_PROJECTION:
      if (m_flipped[m_level] != 0) NegateY(&in);
      m_projection[m_level] = in;
      break;
    case MATRIX_VIEW_UNROTATED: m_view[m_level] = in; break;
    default: break;
  }
}

void cManCamera::GetMatrix(float* out, int32_t type) const {
  if (out == nullptr) return;
  const MATRIX4& w = World();
  const MATRIX4& v = View();
  const MATRIX4& p = Projection();
  MATRIX4 result = IdentityMatrix();
  switch (type) {
    case MATRIX_WORLD: result = w; break;
    case MATRIX_VIEW: result = v; break;
    case MATRIX_PROJECTION: result = p; break;
    case MATRIX_WORLDVIEW: result = w * v; break;
    case MATRIX_WORLDVIEWPROJECTION: result = w * v * p; break;
    case MATRIX_WORLD_INVERSE: MatrixInverse(&result, w); break;
    case MATRIX_VIEW_INVERSE: MatrixInverse(&result, v); break;
    case MATRIX_VIEWPROJECTION_INVERSE: MatrixInverse(&result, v * p); break;
    case MATRIX_VIEWPROJECTION: result = v * p; break;
    case MATRIX_PROJECTION_INVERSE: MatrixInverse(&result, p); break;
    default: break;
  }
  std::copy(result.m, result.m + 16, out);
}

void cManCamera::SetRotation(float degrees) {
  if (m_level < 0) return;
  m_sourceRotation[m_level][0] = std::sin(degrees * kDegToRad);
  m_sourceRotation[m_level][1] = std::cos(degrees * kDegToRad);
}

float cManCamera::GetRotation() const { return m_level < 0 ? 0.0f : m_angle[m_level]; }

void cManCamera::RefreshRotation() {
  for (int32_t level = 0; level <= m_level; ++level) {
    m_rotation[level][0] = m_sourceRotation[level][0];
    m_rotation[level][1] = m_sourceRotation[level][1];
    float angle = std::fmod(std::atan2(m_rotation[level][0], m_rotation[level][1]) * kRadToDeg, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    m_angle[level] = angle;
  }
  if (m_autoPerspective != 0) UpdatePerspective();
}

void cManCamera::GetLevelRotation(float* sine, float* cosine) const {
  const int32_t level = Level();
  if (sine != nullptr) *sine = m_rotation[level][0];
  if (cosine != nullptr) *cosine = m_rotation[level][1];
}

void cManCamera::FlipY(bool flip) {
  if (!flip || m_level < 0) return;
  NegateY(&m_projection[m_level]);
  m_flipped[m_level] ^= 1;
  // The front face follows the flipped projection.
  if (cXD3D* device = Device()) {
    if (device->GetRenderState(CXD3D_RS_CULLCCW) != 0) {
      device->QueueRenderState(CXD3D_RS_CULLCCW, 1);
    } else if (device->GetRenderState(CXD3D_RS_CULLCW) != 0) {
      device->QueueRenderState(CXD3D_RS_CULLCW, 1);
    } else {
      device->QueueRenderState(CXD3D_RS_CULLNONE, 1);
    }
  }
}

bool cManCamera::IsFlipped() const { return m_level >= 0 && m_flipped[m_level] != 0; }

void cManCamera::UpdatePerspective() {
  if (m_level < 0) return;
  float width, height, viewWidth, viewHeight;
  Sizes(&width, &height, &viewWidth, &viewHeight);
  const float fov = m_fov * (viewWidth / width) * kDegToRad;
  XMatrixPerspective(&m_projection3D, fov, width / height, m_near, m_far);
  m_projection[m_level] = m_projection3D;
  if (m_flipped[m_level] != 0) NegateY(&m_projection[m_level]);
}

float cManCamera::GetViewScale() const {
  float width, height, viewWidth, viewHeight;
  Sizes(&width, &height, &viewWidth, &viewHeight);
  return viewWidth / width;
}

void cManCamera::UploadMatrices(int32_t type) {
  if (type != 2 && type != 3) {
    std::printf("Unknow type : %d", type);
    std::fflush(stdout);
    return;
  }
  cXD3D* device = Device();
  if (device == nullptr || device->GetApiLevel() != 1) return;
  if (type == 3) {
    const MATRIX4 worldView = World() * View();
    device->GL().MatrixMode(kGLModelView);
    device->GL().LoadMatrixf(worldView.m);
  } else {
    device->GL().MatrixMode(kGLProjection);
    device->GL().LoadMatrixf(Projection().m);
  }
}

void cManCamera::UploadProjection() {
  UploadMatrices(3);
  cXD3D* device = Device();
  if (device != nullptr && device->GetApiLevel() == 1) {
    device->GL().MatrixMode(kGLProjection);
    device->GL().LoadMatrixf(Projection().m);
  }
}

// --- placement -------------------------------------------------------------

VECTOR3 cManCamera::GetEye() const { return m_state.target.Add(m_state.eye.Sub(m_state.target).Scale(m_state.zoom)); }

void cManCamera::SetPathEye(int32_t index, const VECTOR3& v) {
  index = std::max(index, 0);
  if (index < cCameraState::kPathPoints) m_state.pathEye[index] = v;
}

void cManCamera::SetPathTarget(int32_t index, const VECTOR3& v) {
  index = std::max(index, 0);
  if (index < cCameraState::kPathPoints) m_state.pathTarget[index] = v;
}

void cManCamera::SetPathCount(int32_t count) {
  m_state.pathCount = std::min(cCameraState::kPathPoints, std::max(0, count));
}

void cManCamera::SetChaseDistance(float distance) {
  m_state.chaseDistance += (distance - m_state.chaseDistance) * 0.1f;
}

void cManCamera::SetOffset(float x, float y, float z) {
  m_state.offset.x += (x - m_state.offset.x) * 0.3f;
  m_state.offset.y += (y - m_state.offset.y) * 0.3f;
  m_state.offset.z += (z - m_state.offset.z) * 0.3f;
}

void cManCamera::ClearTrack() {
  m_state.trackPositions.clear();
  m_state.trackRotations.clear();
  m_state.trackPositionTimes.clear();
  m_state.trackRotationTimes.clear();
  m_state.trackClock = 0.0f;
}

void cManCamera::AddTrackPosition(int32_t time, const VECTOR3& position) {
  m_state.trackPositionTimes.push_back(time);
  m_state.trackPositions.push_back(position);
}

void cManCamera::AddTrackRotation(int32_t time, const QUATERNION& rotation) {
  m_state.trackRotationTimes.push_back(time);
  m_state.trackRotations.push_back(rotation);
}

void cManCamera::PathBlend(VECTOR3* eye, VECTOR3* target) {
  cCameraState& s = m_state;
  const float d = s.pathDuration;
  const int32_t n = s.pathCount;
  int32_t i = 0;
  int32_t j = 0;
  float f = 0.0f;
  if (d > 0.0f) {
    if (s.pathTime > d) s.pathTime = s.pathLoop != 0 ? 0.0f : d;
    // Fewer than two points leave nothing to blend: the first point stands.
    if (n >= 2) {
      const float seg = d / static_cast<float>(n - 1);
      i = std::min(n - 1, static_cast<int32_t>(s.pathTime / seg));
      j = std::min(n - 1, i + 1);
      f = Clamp01(std::fmod(s.pathTime, seg) / seg);
    }
  } else {
    s.pathTime = d;
  }
  *target = Lerp(s.pathTarget[i], s.pathTarget[j], f);
  *eye = Lerp(s.pathEye[i], s.pathEye[j], f);
}

void cManCamera::Placement(VECTOR3* eye, VECTOR3* target) {
  const cCameraState& s = m_state;
  const VECTOR3& subject = s.eyeInput;
  switch (s.mode) {
    case MODE_FREE:
      *target = s.targetInput;
      *eye = subject;
      break;
    case MODE_TOPDOWN:
      *target = {subject.x, subject.y + 10.0f, subject.z};
      *eye = {subject.x, subject.y + 50.0f, subject.z - 40.0f};
      break;
    case MODE_PATH: PathBlend(eye, target); break;
    case MODE_LOOKFROM: {
      const float yaw = s.yaw * kDegToRad;
      const float pitch = s.pitch * kDegToRad;
      const VECTOR3 d = {std::sin(-yaw) * std::cos(pitch), std::sin(-pitch), -std::cos(yaw) * std::cos(pitch)};
      *target = subject.Add(d.Scale(11.0f));
      *eye = subject.Add(d);
      break;
    }
    case MODE_OFFSET:
      *target = s.target;
      *eye = {target->x - s.offset.x * 40.0f, target->y - s.offset.y * 60.0f, target->z - s.offset.z * 40.0f};
      break;
    case MODE_CHASE: {
      const float h = s.heading * kDegToRad;
      const float distance = s.chaseDistance * 0.5f + 28.0f;
      *target = subject;
      *eye = {subject.x + std::sin(h) * distance + (s.offset.x * std::cos(h) - s.offset.z * std::sin(h)) * 5.0f,
              (subject.y - 80.0f) * 0.4f + distance + subject.y,
              subject.z - std::cos(h) * distance + (s.offset.x * std::sin(h) + s.offset.z * std::cos(h)) * 5.0f};
      break;
    }
    case MODE_ORBIT: {
      const float yaw = s.yaw * kDegToRad;
      const float pitch = s.pitch * kDegToRad;
      const VECTOR3 d = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
      *target = subject.Add(d);
      *eye = subject.Add(d.Scale(11.0f));
      break;
    }
    default:
      *target = s.target;
      *eye = s.eye;
      break;
  }
  if (s.swayPhase > 0.0f) {
    const float p = s.swayPhase;
    const float q = s.swayPeriod;
    const float w = 1.0f - std::fabs(p / (q * 0.5f) - 1.0f);
    const float a = p * 6.2831855f / q;
    eye->x -= std::sin(a) * 5.0f * w;
    eye->z += std::cos(a) * 4.0f * w;
  }
  if (s.lateralShift != 0) eye->x += s.offset.x * 2.0f;
}

bool cManCamera::SampleTrack(VECTOR3* eye, QUATERNION* orientation) const {
  const cCameraState& s = m_state;
  const size_t positions = std::min(s.trackPositionTimes.size(), s.trackPositions.size());
  if (positions == 0) return false;
  size_t a, b;
  float f;
  FindKeys(s.trackPositionTimes, s.trackClock, &a, &b, &f);
  if (b < positions) *eye = Lerp(s.trackPositions[a], s.trackPositions[b], f);

  const size_t rotations = std::min(s.trackRotationTimes.size(), s.trackRotations.size());
  if (rotations > 0) {
    FindKeys(s.trackRotationTimes, s.trackClock, &a, &b, &f);
    if (b < rotations) {
      const QUATERNION& qa = s.trackRotations[a];
      const QUATERNION& qb = s.trackRotations[b];
      QUATERNION q = {qa.x + (qb.x - qa.x) * f, qa.y + (qb.y - qa.y) * f, qa.z + (qb.z - qa.z) * f,
                      qa.w + (qb.w - qa.w) * f};
      const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
      if (static_cast<double>(sq) > kLengthGuard) {
        const float inv = 1.0f / std::sqrt(sq);
        q = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
      }
      *orientation = q;
    }
  }
  return true;
}

void cManCamera::Update(float dt) {
  cXD3D* device = Device();
  if (device != nullptr && device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT) != 0) return;
  cCameraState& s = m_state;
  const bool smooth = (s.flags & 1) != 0;

  if (s.mode == MODE_TRACK) {
    VECTOR3 eye = s.eye;
    QUATERNION orientation = s.orientation;
    SampleTrack(&eye, &orientation);
    if (smooth) {
      const float e = Clamp01(s.followSpeed / 50.0f * dt * 10.0f);
      s.eye = Lerp(s.eye, eye, e);
      XQuaternionNlerp(&s.orientation, s.orientation, orientation, e);
    } else {
      s.eye = eye;
      s.orientation = orientation;
    }
  } else {
    VECTOR3 eye, target;
    Placement(&eye, &target);
    if (smooth) {
      const float e = Clamp01(s.followSpeed / 50.0f * dt * 60.0f);
      s.eye = Lerp(s.eye, eye, e);
      s.target = Lerp(s.target, target, e);
    } else {
      s.eye = eye;
      s.target = target;
    }
  }

  if (smooth) {
    s.zoom += (s.zoomGoal - s.zoom) * (dt * 0.25f * 60.0f);
    s.followSpeed += dt * s.followGrowth;
    if (s.followSpeed > 50.0f) {
      s.followSpeed = 50.0f;
      s.followGrowth = 10.0f;
    }
  } else {
    s.zoom = s.zoomGoal;
  }

  if (s.mode == MODE_PATH) {
    s.pathTime += dt;
  } else if (s.mode == MODE_TRACK) {
    s.trackClock += dt * 160.0f * 25.0f;
    const float last = s.trackPositionTimes.empty() ? 0.0f : static_cast<float>(s.trackPositionTimes.back());
    s.trackClock = last > 0.0f ? std::fmod(s.trackClock, last) : 0.0f;
  }
  RebuildMatrices();
}

void cManCamera::Snap() {
  cCameraState& s = m_state;
  if (s.mode == MODE_TRACK) {
    SampleTrack(&s.eye, &s.orientation);
  } else {
    Placement(&s.eye, &s.target);
    s.zoom = s.zoomGoal;
  }
  RebuildMatrices();
}

void cManCamera::RebuildMatrices() {
  RefreshRotation();
  cCameraState& s = m_state;
  MATRIX4 view;
  if (s.mode == MODE_TRACK) {
    XMatrixFromQuaternion(&view, -s.orientation.x, -s.orientation.y, -s.orientation.z, -s.orientation.w, -s.eye.x,
                          -s.eye.y, -s.eye.z, false);
    s.target = s.eye.Add(VECTOR3{view.m[2], view.m[6], view.m[10]}.Scale(2.0f));
  } else {
    XMatrixLookAt(&view, GetEye(), s.target, m_up);
    QUATERNION q;
    XQuaternionFromMatrix(&q, view);
    s.orientation = {-q.x, -q.y, -q.z, -q.w};
  }
  SetMatrix(MATRIX_VIEW, view.m);
}

}  // namespace zqv
