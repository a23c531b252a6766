#include "platform/vr_device.h"

namespace zqv::platform::vr {

namespace {

class cNoRuntime : public cXBaseVR {
 public:
  const char* GetRuntimeName() const override { return "none"; }
  bool IsReady() const override { return false; }
  void BeginFrame(int32_t) override {}
  void Submit() override {}
  void Recenter() override {}
};

// The point the view maps to the origin: -(t R^-1), R the upper 3 x 3 and
// t the translation row.
VECTOR3 EyeOf(const MATRIX4& view) {
  MATRIX4 inverse;
  if (!MatrixInverse(&inverse, view)) return {0.0f, 0.0f, 0.0f};
  return {inverse.m[12], inverse.m[13], inverse.m[14]};
}

}  // namespace

void cXBaseVR::SetEyeOverride(const MATRIX4& left, const MATRIX4& right) {
  m_eyeOverride[0] = left;
  m_eyeOverride[1] = right;
  m_eyeOverridePosition[0] = EyeOf(left);
  m_eyeOverridePosition[1] = EyeOf(right);
  eyeOverrideActive = 1;
}

void cXBaseVR::SetLiveEye(int32_t eye, const MATRIX4& view, const MATRIX4& projection) {
  m_eye[Eye(eye)] = view;
  m_device[Eye(eye)] = projection;
  m_eyePosition[Eye(eye)] = EyeOf(view);
}

std::unique_ptr<cXBaseVR> CreateDevice() { return std::make_unique<cNoRuntime>(); }

}  // namespace zqv::platform::vr
