// The camera component: world, view and projection matrix stacks with a
// screen rotation and a vertical flip per level, and the camera that places
// an eye and a target each frame and writes the view matrix of the current
// level. Used on the main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cXKernel;
class cXD3D;

// The whole placement state; render passes copy it out and back in around
// their own placement.
struct cCameraState {
  static constexpr int32_t kPathPoints = 100;

  int32_t mode;
  int32_t flags;  // bit 0: smoothing
  float zoomGoal;
  float zoom;
  VECTOR3 eye;     // before zoom
  VECTOR3 target;  // the look-at point
  QUATERNION orientation;
  VECTOR3 eyeInput;     // the subject of modes 0, 1, 3, 5 and 6
  VECTOR3 targetInput;  // mode 0
  VECTOR3 pathEye[kPathPoints];
  VECTOR3 pathTarget[kPathPoints];
  float pathTime;
  float pathDuration;
  int32_t pathCount;
  int32_t pathLoop;
  float heading;        // degrees, mode 5
  float chaseDistance;  // mode 5
  float pitch;          // degrees, modes 3 and 6
  float yaw;            // degrees, modes 3 and 6
  float swayPhase;
  float swayPeriod;
  VECTOR3 offset;  // modes 4 and 5 and the lateral shift
  int32_t lateralShift;
  float followSpeed;
  float followGrowth;
  std::vector<VECTOR3> trackPositions;
  std::vector<QUATERNION> trackRotations;
  std::vector<int32_t> trackPositionTimes;  // in track-clock units
  std::vector<int32_t> trackRotationTimes;
  float trackClock;

  cCameraState() { Reset(); }
  void Reset();
};

class cManCamera {
 public:
  static constexpr int32_t kStackSize = 100;
  static constexpr int32_t kMaxLevel = 32;

  enum { PUSH_2D = 0, PUSH_3D = 1, PUSH_COPY = 2 };
  enum {
    MATRIX_WORLD = 0,
    MATRIX_VIEW = 1,
    MATRIX_PROJECTION = 2,
    MATRIX_WORLDVIEW = 3,
    MATRIX_WORLDVIEWPROJECTION = 4,
    MATRIX_WORLD_INVERSE = 5,
    MATRIX_VIEW_INVERSE = 6,
    MATRIX_VIEWPROJECTION_INVERSE = 7,
    MATRIX_VIEWPROJECTION = 8,
    MATRIX_PROJECTION_INVERSE = 9,
    MATRIX_VIEW_UNROTATED = 10,
  };
  enum {
    MODE_FREE = 0,
    MODE_TOPDOWN = 1,
    MODE_PATH = 2,
    MODE_LOOKFROM = 3,
    MODE_OFFSET = 4,
    MODE_CHASE = 5,
    MODE_ORBIT = 6,
    MODE_TRACK = 7,
  };

  explicit cManCamera(cXKernel* kernel);
  ~cManCamera();
  cManCamera(const cManCamera&) = delete;
  cManCamera& operator=(const cManCamera&) = delete;

  // --- matrix stacks ---
  void ResetMatrices();
  int32_t Push(int32_t kind, int32_t inherit);
  int32_t Pop();
  void SetMatrix(int32_t type, const float* matrix);
  void GetMatrix(float* out, int32_t type) const;
  const MATRIX4& World() const { return m_world[Level()]; }
  const MATRIX4& View() const { return m_view[Level()]; }
  const MATRIX4& Projection() const { return m_projection[Level()]; }
  void SetRotation(float degrees);
  float GetRotation() const;
  void RefreshRotation();
  // The working (sin, cos) of the current level (level 0 below 0).
  void GetLevelRotation(float* sine, float* cosine) const;
  void FlipY(bool flip);
  bool IsFlipped() const;
  void UpdatePerspective();
  void SetFov(float degrees) { m_fov = degrees; }
  float GetFov() const { return m_fov; }
  void SetNearFar(float zNear, float zFar) {
    m_near = zNear;
    m_far = zFar;
  }
  float GetNear() const { return m_near; }
  float GetFar() const { return m_far; }
  void SetAutoPerspective(int32_t on) { m_autoPerspective = on; }
  int32_t GetAutoPerspective() const { return m_autoPerspective; }
  void SetUp(const VECTOR3& up) { m_up = up; }
  const VECTOR3& GetUp() const { return m_up; }
  float GetViewScale() const;
  void UploadMatrices(int32_t type);
  void UploadProjection();
  int32_t GetLevel() const { return m_level; }
  int32_t GetPushKind(int32_t level) const;

  // 0 by the screen's aspect, 1 stretched, 2 square; shapes 2D levels.
  int32_t m_aspect2D = 0;

  // --- placement ---
  void SetMode(int32_t mode) { m_state.mode = mode; }
  int32_t GetMode() const { return m_state.mode; }
  void SetFlags(int32_t flags) { m_state.flags = flags; }
  void SetZoom(float zoom) { m_state.zoomGoal = zoom; }
  float GetZoom() const { return m_state.zoomGoal; }
  float GetCurrentZoom() const { return m_state.zoom; }
  void SetEyeInput(const VECTOR3& v) { m_state.eyeInput = v; }
  void SetTargetInput(const VECTOR3& v) { m_state.targetInput = v; }
  void SetEye(const VECTOR3& v) { m_state.eye = v; }
  void SetTarget(const VECTOR3& v) { m_state.target = v; }
  VECTOR3 GetEye() const;
  VECTOR3 GetViewPosition() const { return GetEye(); }
  VECTOR3 GetEyeUnzoomed() const { return m_state.eye; }
  VECTOR3 GetTarget() const { return m_state.target; }
  VECTOR3 GetLookAt() const { return m_state.target; }
  QUATERNION GetOrientation() const { return m_state.orientation; }
  void SetPathEye(int32_t index, const VECTOR3& v);
  void SetPathTarget(int32_t index, const VECTOR3& v);
  void SetPathDuration(float seconds) {
    m_state.pathTime = 0.0f;
    m_state.pathDuration = seconds;
  }
  void SetPathCount(int32_t count);
  void SetPathLoop(int32_t loop) { m_state.pathLoop = loop; }
  void SetPitch(float degrees) { m_state.pitch = degrees; }
  void SetYaw(float degrees) { m_state.yaw = degrees; }
  void SetHeading(float degrees) { m_state.heading = degrees; }
  void SetChaseDistance(float distance);
  void SetOffset(float x, float y, float z);
  void SetLateralShift(int32_t on) { m_state.lateralShift = on; }
  void SetSway(float phase, float period) {
    m_state.swayPhase = phase;
    m_state.swayPeriod = period;
  }
  void SetFollowSpeed(float growth, float speed) {
    m_state.followGrowth = growth;
    m_state.followSpeed = speed;
  }
  void ClearTrack();
  void AddTrackPosition(int32_t time, const VECTOR3& position);
  void AddTrackRotation(int32_t time, const QUATERNION& rotation);
  void Update(float dt);
  void Snap();
  void RebuildMatrices();
  void GetState(cCameraState* out) const { *out = m_state; }
  void SetState(const cCameraState& state) { m_state = state; }
  const cCameraState& State() const { return m_state; }

 private:
  int32_t Level() const { return m_level < 0 ? 0 : m_level; }
  cXD3D* Device() const;
  // Device width, height, view width and view height, 1 where unknown.
  void Sizes(float* width, float* height, float* viewWidth, float* viewHeight) const;
  void Placement(VECTOR3* eye, VECTOR3* target);
  void PathBlend(VECTOR3* eye, VECTOR3* target);
  // False when the track has no key; else the blended eye and orientation.
  bool SampleTrack(VECTOR3* eye, QUATERNION* orientation) const;

  cXKernel* m_kernel = nullptr;
  MATRIX4 m_world[kStackSize];
  MATRIX4 m_view[kStackSize];
  MATRIX4 m_projection[kStackSize];
  float m_rotation[kStackSize][2];        // working (sin, cos)
  float m_sourceRotation[kStackSize][2];  // what SetRotation writes
  float m_angle[kStackSize];
  MATRIX4 m_projection2D, m_world2D, m_view2D;
  MATRIX4 m_projection3D, m_world3D, m_view3D;
  uint8_t m_flipped[kStackSize];
  float m_near = 5.0f;
  float m_far = 1000.0f;
  float m_fov = 80.0f;
  int32_t m_level = -1;
  int32_t m_pushKind[kStackSize];
  int32_t m_autoPerspective = 1;
  VECTOR3 m_up = {0.0f, 1.0f, 0.0f};
  cCameraState m_state;
};

}  // namespace zqv
