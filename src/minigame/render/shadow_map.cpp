#include "minigame/render/shadow_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/polygon_offset.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

namespace zqv {

namespace {

// Linear filters, clamped to a white border; a depth texture also compares.
void setUpTexture(cTexture* texture, bool depth) {
  if (texture == nullptr || texture->GetTextureGL() == nullptr) return;
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  texture->GetTextureGL()->SetBorderSampling(white, depth, true);
}

VECTOR3 lightDirection(const VECTOR3& p, const VECTOR3& t) {
  VECTOR3 d{p.x - t.x, p.y - t.y, p.z - t.z};
  const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
  if (squared <= 1e-30f) return d;
  const float length = std::sqrt(squared);
  return {d.x / length, d.y / length, d.z / length};
}

void setLightVariables(cShader* shader, const VECTOR3& p, const VECTOR3& t) {
  if (cShaderVariable* direction = shader->findVariable("shadowLightDir")) direction->setFloat3(lightDirection(p, t));
  if (cShaderVariable* light = shader->findVariable("shadowLight")) light->setFloat3(p);
}

}  // namespace

cShadowMap::cShadowMap(int32_t w, int32_t h, const char* name, int32_t kind_)
    : kind(kind_), width(static_cast<float>(w)), height(static_cast<float>(h)) {
  cXKernel* kernel = GetKernel();
  camera = kernel->m_manCamera;
  device = kernel->m_d3d;
  MatrixIdentity(&textureMatrix);
  savedCamera = std::make_unique<cCameraState>();
  const std::string targetName = name != nullptr ? name : "shadowMap";
  const uint32_t type = kind == 0 ? TYPE_RT_COLOR_TEXTURE : TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE;
  if (kernel->m_manRenderTarget != nullptr) target = kernel->m_manRenderTarget->Add(targetName, w, h, type);
  if (target == nullptr) {
    XLog(LOG_WARNING, "cShadowMap", "no render target [%s]: the map draws and binds nothing", targetName.c_str());
    return;
  }
  // Switching between the screen and the map must not flip the projection.
  target->SetFlipped(false);
  setUpTexture(target->GetColorTexture(), false);
  setUpTexture(target->GetDepthTexture(), true);
}

cShadowMap::~cShadowMap() { release(); }

void cShadowMap::release() {
  if (target != nullptr) {
    cManRenderTarget* targets = GetKernel()->m_manRenderTarget;
    if (targets != nullptr) targets->ClearUp(target);
    target = nullptr;
  }
  savedCamera.reset();
  std::vector<sShadowBox>().swap(bounds);
}

void cShadowMap::setLight(float px, float py, float pz, float tx, float ty, float tz) {
  lightPosition = {px, py, pz};
  lightTarget = {tx, ty, tz};
}

namespace {

// Degenerate inputs give the identity, so no NaN reaches a uniform.
float* identityInto(float* result) {
  MATRIX4 identity;
  MatrixIdentity(&identity);
  std::memcpy(result, identity.m, sizeof(identity.m));
  return result;
}

// A light on its target, or one looking along the up vector, has no basis.
bool lightHasBasis(const VECTOR3& eye, const VECTOR3& target, const VECTOR3& up) {
  const VECTOR3 d{target.x - eye.x, target.y - eye.y, target.z - eye.z};
  const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
  if (squared <= 1e-30f) return false;
  const VECTOR3 side{d.y * up.z - d.z * up.y, d.z * up.x - d.x * up.z, d.x * up.y - d.y * up.x};
  return side.x * side.x + side.y * side.y + side.z * side.z > 1e-12f * squared;
}

MATRIX4 cameraMatrix(int32_t type) {
  MATRIX4 m;
  MatrixIdentity(&m);
  if (cManCamera* camera = GetKernel()->m_manCamera) camera->GetMatrix(m.m, type);
  return m;
}

// Spreads the boxes' x and y over [-1, 1] (clamped there) unless an extent
// vanishes.
void refitToBoxes(MATRIX4& m, const std::vector<sShadowBox>& boxes) {
  if (boxes.empty()) return;
  sShadowBox fitted;
  for (const sShadowBox& box : boxes)
    for (int32_t i = 0; i < 8; ++i) fitted.merge(shadowTransformPoint(box.corner(i), m));
  const float x1 = std::max(fitted.min[0], -1.0f), x2 = std::min(fitted.max[0], 1.0f);
  const float y1 = std::max(fitted.min[1], -1.0f), y2 = std::min(fitted.max[1], 1.0f);
  const float sx = x2 - x1, sy = y2 - y1;
  if (shadowZeroExponent(sx) || shadowZeroExponent(sy)) return;
  MATRIX4 refit;
  MatrixIdentity(&refit);
  refit.m[0] = 2.0f / sx;
  refit.m[5] = 2.0f / sy;
  refit.m[12] = -(x1 + x2) / sx;
  refit.m[13] = -(y1 + y2) / sy;
  m = m * refit;
}

// Any non-finite element gives the identity instead.
float* finiteInto(float* result, const MATRIX4& product) {
  for (float e : product.m)
    if (!std::isfinite(e)) return identityInto(result);
  std::memcpy(result, product.m, sizeof(product.m));
  return result;
}

// The unit vector from one point towards another.
VECTOR3 unitFrom(const VECTOR3& from, const VECTOR3& to) {
  return shadowNormalize(VECTOR3{to.x - from.x, to.y - from.y, to.z - from.z});
}

// A direction under the upper 3 x 3 of m.
VECTOR3 rotated(const VECTOR3& d, const MATRIX4& m) {
  const float* v = m.m;
  return {d.x * v[0] + d.y * v[4] + d.z * v[8], d.x * v[1] + d.y * v[5] + d.z * v[9],
          d.x * v[2] + d.y * v[6] + d.z * v[10]};
}

// Widens [zn, zf] to the boxes' depths.
void mergeDepths(const std::vector<sShadowBox>& boxes, float& zn, float& zf) {
  for (const sShadowBox& box : boxes) {
    zn = std::min(zn, box.min[2]);
    zf = std::max(zf, box.max[2]);
  }
}

VECTOR3 boxCentre(const sShadowBox& box) {
  return {(box.min[0] + box.max[0]) * 0.5f, (box.min[1] + box.max[1]) * 0.5f, (box.min[2] + box.max[2]) * 0.5f};
}

// The frame around a view-space light direction: left in the xy plane, up
// across both.
void lightFrame(const VECTOR3& lv, VECTOR3& left, VECTOR3& up) {
  left = shadowNormalize(VECTOR3{-lv.y, lv.x, 0.0f});
  up = {lv.y * left.z - lv.z * left.y, lv.z * left.x - lv.x * left.z, lv.x * left.y - lv.y * left.x};
}

// The matrix whose upper 3 x 3 has the columns a, b and c.
MATRIX4 columnsMatrix(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
  MATRIX4 m;
  MatrixIdentity(&m);
  const float rows[3][3] = {{a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m.m[r * 4 + k] = rows[r][k];
  return m;
}

}  // namespace

float* shadowSetupFittedOrtho(float* result, const cShadowMap& map) {
  const std::vector<sShadowBox> boxes = map.getBounds();
  if (boxes.empty()) return identityInto(result);
  const MATRIX4 view = cameraMatrix(cManCamera::MATRIX_VIEW);
  // 1. Towards the light, in view space (the upper 3 x 3 of V).
  const VECTOR3 dv = rotated(unitFrom(map.lightTarget, map.lightPosition), view);
  // 2.-4. From twice the distance at which the light ray leaves the bound.
  sShadowBox a, b;
  sShadowBox::fromBoxes(a, boxes);
  b = a;
  const VECTOR3 c = boxCentre(a);
  float t = 0.0f;
  sShadowBox::rayExit(b, &t, c, dv);
  const VECTOR3 eye{c.x + 2 * t * dv.x, c.y + 2 * t * dv.y, c.z + 2 * t * dv.z};
  const VECTOR3 up = std::fabs(dv.y) > 0.99f ? VECTOR3{0, 0, 1} : VECTOR3{0, 1, 0};
  if (!lightHasBasis(eye, c, up)) return identityInto(result);
  // 5.-7.
  MATRIX4 lightView, ortho;
  XMatrixLookAt(&lightView, eye, c, up);
  sShadowBox::transform(a, a, lightView);
  sShadowBox::transform(b, b, lightView);
  XMatrixOrthoOffCenter(&ortho, a.min[0], a.max[0], a.min[1], a.max[1], b.min[2], a.max[2]);
  const MATRIX4 product = view * lightView * ortho;
  std::memcpy(result, product.m, sizeof(product.m));
  return result;
}

float shadowSlideBack(float& zn, float& zf) {
  if (zf / (zf - zn) > 1.5f) return 0.0f;
  const float slide = (zf - zn) * 1.5f - zf + 0.0001f;
  zf += slide;
  zn += slide;
  return slide;
}

float* shadowSetupPerspective(float* result, const cShadowMap& map) {
  const std::vector<sShadowBox> boxes = map.getBounds();
  if (boxes.empty()) return identityInto(result);
  const MATRIX4 view = cameraMatrix(cManCamera::MATRIX_VIEW);
  const VECTOR3 light = unitFrom(map.lightPosition, map.lightTarget);
  // 1.-2. The depth range, the camera slid back while it is too deep.
  float zn = 1e32f, zf = 0.0f;
  mergeDepths(boxes, zn, zf);
  zf = std::min(zf, 300.0f);
  zn = std::max(zn, 1.0f);
  const float slide = shadowSlideBack(zn, zf);
  MATRIX4 slid;
  MatrixTranslation(&slid, 0.0f, 0.0f, slide);
  // 3.-5.
  const sShadowCone cone(boxes, slid, VECTOR3{0, 0, 0}, VECTOR3{0, 0, 1});
  MATRIX4 camera;
  XMatrixPerspectiveSize(&camera, 2 * zn * std::tan(cone.horizontalHalfAngle),
                         2 * zn * std::tan(cone.verticalHalfAngle), zn, zf);
  const MATRIX4 viewProjection = view * slid * camera;
  const MATRIX4 toClip = slid * camera;
  const VECTOR3 lv = rotated(light, view);
  const float* p = camera.m;
  float l4[4];
  for (int k = 0; k < 4; ++k) l4[k] = lv.x * p[k] + lv.y * p[4 + k] + lv.z * p[8 + k];
  MATRIX4 lightView, lightProjection;
  if (std::fabs(static_cast<double>(l4[3])) <= 0.001) {
    // 6. A direction there: an orthographic view of the unit cube.
    const VECTOR3 d = shadowNormalize(VECTOR3{l4[0], l4[1], l4[2]});
    sShadowBox cube;
    cube.merge({-1, -1, 0});
    cube.merge({1, 1, 1});
    const VECTOR3 c{0, 0, 0.5f};
    float t = 0.0f;
    sShadowBox::rayExit(cube, &t, c, d);
    const VECTOR3 eye{c.x - 2 * t * d.x, c.y - 2 * t * d.y, c.z - 2 * t * d.z};
    const VECTOR3 up = std::fabs(d.y) > 0.99f ? VECTOR3{0, 0, 1} : VECTOR3{0, 1, 0};
    if (!lightHasBasis(eye, c, up)) return identityInto(result);
    XMatrixLookAt(&lightView, eye, c, up);
    sShadowBox::transform(cube, cube, lightView);
    XMatrixOrthoOffCenter(&lightProjection, cube.min[0], cube.max[0], cube.min[1], cube.max[1], cube.min[2],
                          cube.max[2]);
  } else {
    // 7. A point there: a perspective view from it, behind the eye or ahead.
    const VECTOR3 point{l4[0] / l4[3], l4[1] / l4[3], l4[2] / l4[3]};
    const sShadowCone around(boxes, toClip, point);
    lightView = around.lookAt;
    if (l4[3] < 0.0f) {
      const float n = std::max(0.3f * around.nearDepth, 0.001f);
      XMatrixPerspectiveSize(&lightProjection, 2 * n * std::tan(around.horizontalHalfAngle),
                             2 * n * std::tan(around.verticalHalfAngle), n, -n);
    } else {
      XMatrixPerspective(&lightProjection, -2 * around.verticalHalfAngle,
                         -(around.horizontalHalfAngle / around.verticalHalfAngle),
                         std::max(0.6f * around.nearDepth, 0.001f), around.farDepth);
      lightProjection.m[10] = -lightProjection.m[10];
      lightProjection.m[14] = -lightProjection.m[14];
    }
  }
  return finiteInto(result, viewProjection * lightView * lightProjection);
}

namespace {

// The boxes back in the world: their bound and the eight corners each spans.
void worldCorners(const std::vector<sShadowBox>& boxes, const MATRIX4& inverse, sShadowBox& world,
                  std::vector<VECTOR3>& points) {
  for (float& v : world.min) v = 1e16f;
  for (float& v : world.max) v = -1e16f;
  for (const sShadowBox& box : boxes) {
    const VECTOR3 a = shadowTransformPoint({box.min[0], box.min[1], box.min[2]}, inverse);
    const VECTOR3 b = shadowTransformPoint({box.max[0], box.max[1], box.max[2]}, inverse);
    world.merge(a);
    world.merge(b);
    for (int32_t i = 0; i < 8; ++i)
      points.push_back({(i & 1) != 0 ? b.x : a.x, (i & 2) != 0 ? b.y : a.y, (i & 4) != 0 ? b.z : a.z});
  }
}

// The view under a 60-degree camera slid back over the points' depths.
MATRIX4 slidCamera60(const std::vector<VECTOR3>& points, const MATRIX4& view, float aspect) {
  float zmin = 1e32f, zmax = 0.0f;
  for (const VECTOR3& p : points) {
    const float z = shadowTransformPoint(p, view).z;
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  }
  const auto slide = static_cast<float>((static_cast<double>(zmax) - zmin) * 1.6 - zmax + 0.0001);
  MATRIX4 slid, camera;
  MatrixTranslation(&slid, 0.0f, 0.0f, slide);
  XMatrixPerspective(&camera, 1.0471976f, aspect, zmin + slide, zmax + slide);
  return view * slid * camera;
}

// The light direction through m, divided by the w it gets.
VECTOR3 lightIn(const VECTOR3& light, const MATRIX4& m, float* w) {
  float l4[4];
  for (int k = 0; k < 4; ++k) l4[k] = light.x * m.m[k] + light.y * m.m[4 + k] + light.z * m.m[8 + k];
  *w = l4[3];
  return VECTOR3{l4[0] / l4[3], l4[1] / l4[3], l4[2] / l4[3]};
}

// A perspective around the points seen through m; ahead of the camera its
// near and far planes swap.
MATRIX4 perspectiveAround(const std::vector<VECTOR3>& points, const MATRIX4& m, bool ahead) {
  float maxX = 0.0f, maxY = 0.0f, nearZ = 1e32f, farZ = 0.0f;
  for (const VECTOR3& p : points) {
    const VECTOR3 q = shadowTransformPoint(p, m);
    maxX = std::max(maxX, std::fabs(q.x / q.z));
    maxY = std::max(maxY, std::fabs(q.y / q.z));
    nearZ = std::min(nearZ, q.z);
    farZ = std::max(farZ, q.z);
  }
  const float fovX = 2.0f * std::atan(maxX), fovY = 2.0f * std::atan(maxY);
  farZ *= 1.2f;
  nearZ /= 1.2f;
  MATRIX4 projection;
  if (ahead) {
    XMatrixPerspective(&projection, fovY, fovX / fovY, farZ, nearZ);
  } else {
    XMatrixPerspective(&projection, fovY, fovX / fovY, std::max(nearZ, 0.001f), farZ);
  }
  return projection;
}

}  // namespace

float* shadowSetupPerspective60(float* result, const cShadowMap& map) {
  const std::vector<sShadowBox> boxes = map.getBounds();
  if (boxes.empty() || !(map.height > 0.0f)) return identityInto(result);
  const MATRIX4 view = cameraMatrix(cManCamera::MATRIX_VIEW);
  const VECTOR3 light = unitFrom(map.lightPosition, map.lightTarget);
  const float aspect = map.width / map.height;
  MATRIX4 inverse;
  if (!MatrixInverse(&inverse, view)) return identityInto(result);
  sShadowBox world;
  std::vector<VECTOR3> points;
  worldCorners(boxes, inverse, world, points);
  MATRIX4 m2 = slidCamera60(points, view, aspect);
  // The light in that space; ahead of the camera x is mirrored.
  float w = 0.0f;
  VECTOR3 lp = lightIn(light, m2, &w);
  const bool ahead = w > 0.0f;
  if (ahead) {
    m2.m[0] = -m2.m[0];
    m2.m[4] = -m2.m[4];
    m2.m[8] = -m2.m[8];
    lp = lightIn(light, m2, &w);
  }
  // From the light's point at the bound's centre.
  const VECTOR3 cp = shadowTransformPoint(boxCentre(world), m2);
  const VECTOR3 dir = unitFrom(lp, cp);
  const VECTOR3 up = std::fabs(static_cast<double>(dir.z)) > 0.99 ? VECTOR3{0, 1, 0} : VECTOR3{0, 0, 1};
  if (!lightHasBasis(lp, cp, up)) return identityInto(result);
  MATRIX4 lightView;
  XMatrixLookAt(&lightView, lp, cp, up);
  const MATRIX4 lightProjection = perspectiveAround(points, m2 * lightView, ahead);
  return finiteInto(result, m2 * lightView * lightProjection);
}

float* shadowSetupLightSpace(float* result, const cShadowMap& map) {
  const std::vector<sShadowBox> boxes = map.getBounds();
  if (boxes.empty()) return identityInto(result);
  const MATRIX4 view = cameraMatrix(cManCamera::MATRIX_VIEW);
  const MATRIX4 projection = cameraMatrix(cManCamera::MATRIX_PROJECTION);
  const VECTOR3 light = unitFrom(map.lightPosition, map.lightTarget);
  // 1.-2.
  float zn = 1e32f, zf = 0.0f;
  mergeDepths(boxes, zn, zf);
  zn = std::max(zn, 1.0f);
  zf = std::min(zf, 300.0f);
  const VECTOR3 lv = rotated(light, view);
  const float cosG = lv.z;
  if (std::fabs(cosG) >= 0.999f) return shadowSetupFittedOrtho(result, map);
  // 3.-5. The view frustum and the boxes in light space.
  std::vector<VECTOR3> points;
  const sShadowFrustum frustum(projection);
  points.assign(std::begin(frustum.corners), std::end(frustum.corners));
  for (const sShadowBox& box : boxes)
    for (int32_t i = 0; i < 8; ++i) points.push_back(box.corner(i));
  VECTOR3 left, up;
  lightFrame(lv, left, up);
  const MATRIX4 lightSpace = columnsMatrix(left, lv, up);
  sShadowBox bound;
  for (VECTOR3& p : points) {
    p = shadowTransformPoint(p, lightSpace);
    bound.merge(p);
  }
  const float cx = (bound.min[0] + bound.max[0]) * 0.5f, cy = (bound.min[1] + bound.max[1]) * 0.5f;
  // 6.-7. The projection centre behind the bound.
  const float sinG = std::sqrt(1.0f - cosG * cosG);
  const float n = std::sqrt(zf * zn) + zn;
  float centreDistance = (std::sqrt(300.0f) + 1.0f + n) / (2.0f * sinG);
  centreDistance = centreDistance + 0.1f;
  centreDistance = centreDistance - 0.1f;
  centreDistance = centreDistance + 0.1f;
  const float zc = bound.min[2] - centreDistance;
  float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;
  for (const VECTOR3& p : points) {
    maxX = std::max(maxX, std::fabs((p.x - cx) / (p.z - zc)));
    maxY = std::max(maxY, std::fabs((p.y - cy) / (p.z - zc)));
    maxZ = std::max(maxZ, p.z - zc);
  }
  // 8.-10.
  MATRIX4 centre, warp, ortho;
  MatrixTranslation(&centre, -cx, -cy, -zc);
  XMatrixPerspectiveSize(&warp, 2 * centreDistance * maxX, 2 * centreDistance * maxY, centreDistance, maxZ);
  MATRIX4 swap;
  MatrixIdentity(&swap);
  swap.m[5] = 0.0f;
  swap.m[6] = 1.0f;
  swap.m[9] = 1.0f;
  swap.m[10] = 0.0f;
  swap.m[13] = -0.5f;
  XMatrixOrtho(&ortho, 2.0f, 1.0f, 0.5f, 2.5f);
  MATRIX4 m = lightSpace * centre * warp * swap * ortho;
  // 11.
  refitToBoxes(m, boxes);
  return finiteInto(result, view * m);
}

float shadowTrapezoidFocus(float lambda) {
  const float delta = 0.52f * lambda;
  const float numerator = delta * lambda * 0.39999998f;
  const float denominator = lambda * 1.6f - 2.0f * delta;
  return numerator / denominator;
}

float shadowTrapezoidDepthShift(float& zmin, float& zmax) {
  if (zmin > 0.0f) return 0.0f;
  const float shift = 1.0f - zmin;
  zmax = zmax - zmin + 1.0f;
  zmin = 1.0f;
  return shift;
}

namespace {

// The view frustum's corners, near ones first, as the trapezoid warp takes
// them through light space, and the depth range it fits.
struct TrapezoidCorners {
  VECTOR3 j[8];
  sShadowBox fb;  // their bound in light space
  MATRIX4 lightSpace;
  float zmin = 0.0f;
  float zmax = 0.0f;
};

void frustumNearThenFar(VECTOR3 (&j)[8], const MATRIX4& projection) {
  const sShadowFrustum frustum(projection);
  for (int32_t i = 0; i < 4; ++i) {
    j[i] = frustum.corners[2 * i];
    j[4 + i] = frustum.corners[2 * i + 1];
  }
}

// Light space, z along the light.
MATRIX4 trapezoidLightSpace(const VECTOR3& lv) {
  VECTOR3 left, up;
  lightFrame(lv, left, up);
  return columnsMatrix(left, up, VECTOR3{-lv.x, -lv.y, -lv.z});
}

// The corners into light space and the depth range over them and the
// boxes, moved in front of the light when needed.
void fitTrapezoidDepth(TrapezoidCorners& t, const std::vector<sShadowBox>& boxes) {
  sShadowBox cb;
  for (VECTOR3& p : t.j) {
    p = shadowTransformPoint(p, t.lightSpace);
    t.fb.merge(p);
  }
  for (const sShadowBox& box : boxes)
    for (int32_t i = 0; i < 8; ++i) cb.merge(shadowTransformPoint(box.corner(i), t.lightSpace));
  t.zmin = std::min(t.fb.min[2], cb.min[2]);
  t.zmax = std::max(t.fb.max[2], cb.max[2]);
  const float shift = shadowTrapezoidDepthShift(t.zmin, t.zmax);
  if (shift == 0.0f) return;
  MATRIX4 forward;
  MatrixTranslation(&forward, 0.0f, 0.0f, shift);
  t.lightSpace = t.lightSpace * forward;
  t.fb = sShadowBox();
  for (VECTOR3& p : t.j) {
    p = shadowTransformPoint(p, forward);
    t.fb.merge(p);
  }
}

// The trapezoid's axis, from its centre towards the near edge, onto +x: m
// takes the turn and k the turned corners' bound. False when the near and
// far centres coincide.
bool turnAxisOntoX(VECTOR3 (&j)[8], MATRIX4& m, sShadowBox& k) {
  float nc[2] = {0, 0}, fc[2] = {0, 0};
  for (int32_t i = 0; i < 4; ++i) {
    nc[0] += j[i].x * 0.25f;
    nc[1] += j[i].y * 0.25f;
    fc[0] += j[4 + i].x * 0.25f;
    fc[1] += j[4 + i].y * 0.25f;
  }
  const float c[2] = {(nc[0] + fc[0]) * 0.5f, (nc[1] + fc[1]) * 0.5f};
  const float ux = nc[0] - c[0], uy = nc[1] - c[1];
  const float axisLength = std::sqrt(ux * ux + uy * uy);
  if (!(axisLength > 0.0f)) return false;
  const VECTOR3 u{ux / axisLength, uy / axisLength, 0.0f};
  MATRIX4 centre, turn;
  MatrixTranslation(&centre, -c[0], -c[1], 0.0f);
  turn = MATRIX4{{u.x, -u.y, 0, 0, u.y, u.x, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  m = centre * turn;
  for (VECTOR3& p : j) {
    p = shadowTransformPoint(p, m);
    k.merge(p);
  }
  return true;
}

// Scales the bound's x and y half-extents to 1; sx and sy are the factors.
void scaleToUnit(MATRIX4& m, sShadowBox& k, float& sx, float& sy) {
  sx = 1.0f / std::max(std::fabs(k.min[0]), std::fabs(k.max[0]));
  sy = 1.0f / std::max(std::fabs(k.min[1]), std::fabs(k.max[1]));
  MATRIX4 scale;
  MatrixScaling(&scale, sx, sy, 1.0f);
  m = m * scale;
  k.min[0] *= sx;
  k.max[0] *= sx;
  k.min[1] *= sy;
  k.max[1] *= sy;
}

// The smallest and largest slopes of the scaled corners seen from (xc, 0).
void slopesFrom(const VECTOR3 (&j)[8], float sx, float sy, float xc, float& smallest, float& largest) {
  smallest = 1e32f;
  largest = -1e32f;
  for (const VECTOR3& p : j) {
    const float num = sy * p.y, den = sx * p.x - xc;
    if (shadowZeroExponent(num) || shadowZeroExponent(den)) continue;
    const float slope = num / den;
    smallest = std::min(smallest, slope);
    largest = std::max(largest, slope);
  }
}

// Distance from the centre xc along x with y sheared symmetric, then the
// projection along x over [eta, eta + lambda] and x from 0..1 to -1..1.
void projectFromFocus(MATRIX4& m, float xc, float smallest, float largest, float eta, float lambda,
                      const sShadowBox& fb, const sShadowBox& k) {
  MATRIX4 flip{{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, xc, 0, 0, 1}};
  MATRIX4 shear;
  MatrixIdentity(&shear);
  shear.m[1] = (std::fabs(smallest) + largest) * 0.5f - largest;
  const float half = shear.m[1] + largest;
  m = m * flip * shear;
  const float n = eta, f = eta + lambda;
  const float range = (eta + lambda) - eta;
  MATRIX4 project{};
  project.m[0] = f / range;
  project.m[12] = -(f * n) / range;
  project.m[3] = 1.0f;
  project.m[5] = 1.0f / half;
  project.m[10] = 1.0f / (((fb.max[2] - fb.min[2]) / (k.max[1] - k.min[1])) * half);
  const MATRIX4 widen{{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1}};
  m = m * project * widen;
}

}  // namespace

float* shadowSetupTrapezoid(float* result, const cShadowMap& map) {
  const std::vector<sShadowBox> boxes = map.getBounds();
  const MATRIX4 view = cameraMatrix(cManCamera::MATRIX_VIEW);
  const MATRIX4 projection = cameraMatrix(cManCamera::MATRIX_PROJECTION);
  // Towards the light; along the view the warp has nothing to gain.
  const VECTOR3 lv = rotated(unitFrom(map.lightTarget, map.lightPosition), view);
  if (std::fabs(lv.z) >= 0.999f) return shadowSetupFittedOrtho(result, map);
  TrapezoidCorners t;
  frustumNearThenFar(t.j, projection);
  t.lightSpace = trapezoidLightSpace(lv);
  fitTrapezoidDepth(t, boxes);
  MATRIX4 ortho;
  XMatrixOrthoOffCenter(&ortho, t.fb.min[0], t.fb.max[0], t.fb.min[1], t.fb.max[1], t.zmin, t.zmax);
  for (VECTOR3& p : t.j) p = shadowTransformPoint(p, ortho);
  MATRIX4 m;
  sShadowBox k;
  if (!turnAxisOntoX(t.j, m, k)) return identityInto(result);
  float sx = 0.0f, sy = 0.0f;
  scaleToUnit(m, k, sx, sy);
  // The focus sets the projection centre beyond the near edge.
  const float lambda = k.max[0] - k.min[0];
  const float eta = shadowTrapezoidFocus(lambda);
  const float xc = eta + k.max[0];
  float smallest = 0.0f, largest = 0.0f;
  slopesFrom(t.j, sx, sy, xc, smallest, largest);
  projectFromFocus(m, xc, smallest, largest, eta, lambda, t.fb, k);
  m = ortho * m;
  m = t.lightSpace * m;
  refitToBoxes(m, boxes);
  return finiteInto(result, view * m);
}

namespace {

// Unit length unless (nearly) zero, which stays as it is.
VECTOR3 unitOrSame(const VECTOR3& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (squared <= 1e-30f) return v;
  const float length = std::sqrt(squared);
  return {v.x / length, v.y / length, v.z / length};
}

VECTOR4 transform4(const VECTOR3& p, const MATRIX4& m) {
  const float* e = m.m;
  return {p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12], p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
          p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14], p.x * e[3] + p.y * e[7] + p.z * e[11] + e[15]};
}

VECTOR3 flat(const VECTOR3& p, const MATRIX4& m) {
  VECTOR3 q;
  TransformPoint(&q, p, m);
  return {q.x, q.y, 0.0f};
}

}  // namespace

void shadowCameraTrapezoidPoints(VECTOR3 points[8], const VECTOR3& eye, const VECTOR3& forward, const VECTOR3& right,
                                 const VECTOR3& up, float zmin, float zmax, float aspect) {
  const float k = std::tan(aspect * 0.5235988f);
  const float signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  const float distances[2] = {zmax, zmin};
  for (int32_t d = 0; d < 2; ++d) {
    const float along = distances[d], side = k * along, rise = k * along / aspect;
    for (int32_t i = 0; i < 4; ++i) {
      const float r = signs[i][0] * side, u = signs[i][1] * rise;
      points[d * 4 + i] = {eye.x + forward.x * along + right.x * r + up.x * u,
                           eye.y + forward.y * along + right.y * r + up.y * u,
                           eye.z + forward.z * along + right.z * r + up.z * u};
    }
  }
}

void shadowTrapezoidFarEdge(VECTOR3* hMin, VECTOR3* hMax, const VECTOR3& edge, const VECTOR3& perp, const VECTOR3& apex,
                            const VECTOR3 far[4]) {
  *hMin = *hMax = {0, 0, 0};
  float smallest = 1e16f, largest = -1e16f;
  const VECTOR3 along{edge.x + 3 * perp.x, edge.y + 3 * perp.y, 0.0f};
  for (int32_t i = 0; i < 4; ++i) {
    VECTOR3 hit;
    if (!shadowRayLine2D(&hit, edge, along, apex, far[i])) continue;
    const float offset = perp.x * (hit.x - edge.x) + perp.y * (hit.y - edge.y);
    if (offset > largest) {
      largest = offset;
      *hMax = hit;
    }
    if (offset < smallest) {
      smallest = offset;
      *hMin = hit;
    }
  }
}

namespace {

// The camera's view in the light's view plane: its eight points, the eye,
// the view direction (unit unless it vanishes) and the direction across.
struct PlaneView {
  VECTOR3 points[8];
  VECTOR3 eye;
  VECTOR3 dir;
  VECTOR3 perp;
};

PlaneView viewInLightPlane(const VECTOR3& eye, const VECTOR3 frame[3], float zmin, float zmax, float aspect,
                           const MATRIX4& lightView) {
  PlaneView v;
  shadowCameraTrapezoidPoints(v.points, eye, frame[0], frame[1], frame[2], zmin, zmax, aspect);
  for (VECTOR3& p : v.points) p = flat(p, lightView);
  v.eye = flat(eye, lightView);
  v.dir = rotated(frame[0], lightView);
  v.dir.z = 0.0f;
  if (v.dir.x * v.dir.x + v.dir.y * v.dir.y > 1e-30f) {
    const float length = std::sqrt(v.dir.x * v.dir.x + v.dir.y * v.dir.y);
    v.dir = {v.dir.x / length, v.dir.y / length, 0.0f};
  }
  v.perp = {v.dir.y, -v.dir.x, 0.0f};
  return v;
}

// The trapezoid around that view: the apex q behind it, the far edge's
// ends seen from q and the near edge's through them.
struct PlaneTrapezoid {
  VECTOR3 q;
  VECTOR3 hMin, hMax;
  VECTOR3 nMin{0, 0, 0}, nMax{0, 0, 0};
};

// behind: how far the apex lies behind the view's nearest point.
PlaneTrapezoid trapezoidAround(const PlaneView& v, double behind) {
  PlaneTrapezoid t;
  float smin = 1e32f, smax = -1e32f;
  for (const VECTOR3& p : v.points) {
    const float s = (p.x - v.eye.x) * v.dir.x + (p.y - v.eye.y) * v.dir.y;
    smin = std::min(smin, s);
    smax = std::max(smax, s);
  }
  const VECTOR3 bMin{v.eye.x + smin * v.dir.x, v.eye.y + smin * v.dir.y, 0.0f};
  const VECTOR3 bMax{v.eye.x + smax * v.dir.x, v.eye.y + smax * v.dir.y, 0.0f};
  const auto back = static_cast<float>(static_cast<double>(smin) - behind);
  t.q = {v.eye.x + back * v.dir.x, v.eye.y + back * v.dir.y, 0.0f};
  shadowTrapezoidFarEdge(&t.hMin, &t.hMax, bMax, v.perp, t.q, v.points);
  const VECTOR3 nearAlong{bMin.x + 3 * v.perp.x, bMin.y + 3 * v.perp.y, 0.0f};
  VECTOR3 hit;
  if (shadowRayLine2D(&hit, bMin, nearAlong, t.q, t.hMin)) t.nMin = hit;
  if (shadowRayLine2D(&hit, bMin, nearAlong, t.q, t.hMax)) t.nMax = hit;
  return t;
}

// The trapezoid onto the square, with the ortho's depth terms; false when
// it has no near edge.
bool trapezoidOntoSquare(MATRIX4& res, const PlaneTrapezoid& t, const MATRIX4& ortho) {
  const VECTOR3 mid{(t.nMin.x + t.nMax.x) * 0.5f, (t.nMin.y + t.nMax.y) * 0.5f, (t.nMin.z + t.nMax.z) * 0.5f};
  MATRIX4 step;
  MatrixTranslation(&res, -mid.x, -mid.y, 0.0f);
  const VECTOR3 edge{t.nMax.x - t.nMin.x, t.nMax.y - t.nMin.y, t.nMax.z - t.nMin.z};
  const float edgeLength = std::sqrt(edge.x * edge.x + edge.y * edge.y + edge.z * edge.z);
  if (!(edgeLength > 0.0f)) return false;
  const VECTOR3 ue{edge.x / edgeLength, edge.y / edgeLength, edge.z / edgeLength};
  res = res * MATRIX4{{ue.x, ue.y, 0, 0, ue.y, -ue.x, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  VECTOR3 p;
  TransformPoint(&p, t.q, res);
  res = res * *MatrixTranslation(&step, -p.x, -p.y, 0.0f);
  TransformPoint(&p, mid, res);
  MatrixIdentity(&step);
  step.m[4] = -p.x / p.y;
  res = res * step;
  TransformPoint(&p, t.nMax, res);
  res = res * *MatrixScaling(&step, static_cast<float>(1.0 / p.x), static_cast<float>(1.0 / p.y), 1.0f);
  res = res * MATRIX4{{1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}};
  const VECTOR4 b = transform4(t.nMax, res);
  VECTOR4 h = transform4(t.hMin, res);
  res = res * *MatrixTranslation(&step, 0.0f, -(b.y / b.w + h.y / h.w) * 0.5f, 0.0f);
  h = transform4(t.hMin, res);
  res = res * *MatrixScaling(&step, -h.w / h.x, -h.w / h.y, 1.0f);
  for (int32_t i : {2, 6, 8, 9, 11, 14}) res.m[i] = ortho.m[i];
  res.m[10] = ortho.m[10] / res.m[15];
  return true;
}

}  // namespace

float* shadowSetupCameraTrapezoid(float* result, const cShadowMap& map) {
  const std::vector<sShadowBox> boxes = map.getBounds();
  cManCamera* camera = GetKernel()->m_manCamera;
  if (boxes.empty() || camera == nullptr || !(map.height > 0.0f)) return identityInto(result);
  if (!lightHasBasis(map.lightPosition, map.lightTarget, VECTOR3{0, 1, 0})) return identityInto(result);
  // The camera's own frame: forward, right and up.
  const VECTOR3 eye = camera->GetEye(), target = camera->GetTarget();
  const VECTOR3 light =
      unitOrSame(VECTOR3{map.lightTarget.x - map.lightPosition.x, map.lightTarget.y - map.lightPosition.y,
                         map.lightTarget.z - map.lightPosition.z});
  const float aspect = map.width / map.height;
  const VECTOR3 d = unitOrSame(VECTOR3{target.x - eye.x, target.y - eye.y, target.z - eye.z});
  const VECTOR3 r = unitOrSame(VECTOR3{-d.z, 0.0f, d.x});
  const VECTOR3 u = unitOrSame(VECTOR3{r.y * d.z - r.z * d.y, r.z * d.x - r.x * d.z, r.x * d.y - r.y * d.x});
  const VECTOR3 frame[3] = {d, r, u};
  float zmin = 1e16f, zmax = -1e16f;
  mergeDepths(boxes, zmin, zmax);
  MATRIX4 lightView, ortho;
  XMatrixLookAt(&lightView, map.lightPosition, map.lightTarget, VECTOR3{0, 1, 0});
  XMatrixOrtho(&ortho, 10.0f, 10.0f, zmin, zmax);
  const float depth = zmax - zmin;
  const PlaneView view = viewInLightPlane(eye, frame, zmin, zmax, aspect, lightView);
  const double facing = std::fabs(d.x * light.x + d.y * light.y + d.z * light.z);
  const PlaneTrapezoid trapezoid = trapezoidAround(view, facing * depth + 2.0);
  MATRIX4 res;
  if (!trapezoidOntoSquare(res, trapezoid, ortho)) return identityInto(result);
  return finiteInto(result, lightView * res);
}

float* shadowSetupFixedOrtho(float* result, const cShadowMap& map) {
  if (!lightHasBasis(map.lightPosition, map.lightTarget, VECTOR3{0, 1, 0})) return identityInto(result);
  MATRIX4 view, projection;
  XMatrixLookAt(&view, map.lightPosition, map.lightTarget, VECTOR3{0, 1, 0});
  XMatrixOrtho(&projection, map.orthoSize, map.orthoSize, map.nearZ, map.farZ);
  const MATRIX4 product = view * projection;
  std::memcpy(result, product.m, sizeof(product.m));
  return result;
}

float* cShadowMap::computeMatrix(float* result) {
  if (mode == 0) shadowSetupFittedOrtho(result, *this);
  if (mode == 1) shadowSetupPerspective(result, *this);
  if (mode == 2) shadowSetupLightSpace(result, *this);
  if (mode == 3) shadowSetupTrapezoid(result, *this);
  if (mode == 4) shadowSetupFixedOrtho(result, *this);
  if (mode == 5) shadowSetupPerspective60(result, *this);
  if (mode == 6) shadowSetupCameraTrapezoid(result, *this);
  MATRIX4 lightMatrix;
  std::memcpy(lightMatrix.m, result, sizeof(lightMatrix.m));
  textureMatrix = lightMatrix * shadowTextureBias();
  return result;
}

void cShadowMap::applyUniforms(cShader* shader) const {
  if (shader == nullptr) return;
  if (cShaderVariable* mvp = shader->findVariable("shadowMVP")) mvp->setMatrix(&textureMatrix, 1);
  setLightVariables(shader, lightPosition, lightTarget);
}

void cShadowMap::applyLightUniforms(cShader* shader, float px, float py, float pz, float tx, float ty, float tz) {
  if (shader == nullptr) return;
  setLightVariables(shader, VECTOR3{px, py, pz}, VECTOR3{tx, ty, tz});
}

cTexture* cShadowMap::getTexture() const { return kind == 1 ? getDepthTexture() : getColorTexture(); }
cTexture* cShadowMap::getColorTexture() const { return target != nullptr ? target->GetColorTexture() : nullptr; }
cTexture* cShadowMap::getDepthTexture() const { return target != nullptr ? target->GetDepthTexture() : nullptr; }

void cShadowMap::bindToObject(cObjectEntry* object, int32_t slot) const {
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) bindToMesh(mesh, slot);
}

void cShadowMap::bindToMesh(cMesh* mesh, int32_t slot) const {
  if (mesh != nullptr) mesh->SetTexture(static_cast<uint32_t>(slot), getTexture());
}

void cShadowMap::drawDebugQuad() const {
  cManSprite* sprites = GetKernel()->m_manSprite;
  if (sprites == nullptr || getColorTexture() == nullptr) return;
  sprites->AddQuad(0.8f, 0.8f, 1.0f, 1.0f, 0xFFFFFFFFu, getColorTexture(), 0, nullptr);
}

void cShadowMap::beginPass() {
  if (target == nullptr || camera == nullptr || device == nullptr || savedCamera == nullptr) return;
  camera->GetState(savedCamera.get());
  camera->Push(2, 1);
  camera->SetAutoPerspective(0);
  MATRIX4 identity;
  MatrixIdentity(&identity);
  float lightMatrix[16];
  std::memcpy(lightMatrix, identity.m, sizeof(lightMatrix));
  computeMatrix(lightMatrix);
  camera->SetMatrix(cManCamera::MATRIX_VIEW, identity.m);
  camera->SetMatrix(cManCamera::MATRIX_PROJECTION, lightMatrix);
  previousTarget = dynamic_cast<cRenderTarget*>(device->GetRenderTarget());
  device->SetRenderTarget(target);
  device->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
}

void cShadowMap::endPass(int32_t restore) {
  if (target == nullptr || camera == nullptr || device == nullptr || savedCamera == nullptr) return;
  if (restore == 1) device->SetRenderTarget(previousTarget);
  DisablePolygonOffsetFill(*device);
  camera->Pop();
  camera->SetState(*savedCamera);
  camera->SetAutoPerspective(1);
}

void cShadowMap::collectObjectBounds(cObjectEntry* object) {
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) collectMeshBounds(mesh);
}

void cShadowMap::collectMeshBounds(cMesh* mesh) {
  if (mesh == nullptr || camera == nullptr) return;
  if (sMeshRenderState::Read(mesh->RenderState->Visible) == 0) return;
  MATRIX4 clip;
  camera->GetMatrix(clip.m, cManCamera::MATRIX_WORLDVIEWPROJECTION);
  const sShadowFrustum frustum(clip);

  const sBoundingBox local = mesh->GetBoundingBox(false);
  constexpr float kEpsilon = 1.1920929e-7f;
  if (std::fabs(local.Max.x - local.Min.x) < kEpsilon && std::fabs(local.Max.y - local.Min.y) < kEpsilon &&
      std::fabs(local.Max.z - local.Min.z) < kEpsilon)
    return;
  sShadowBox box;
  box.merge(local.Min);
  box.merge(local.Max);

  MATRIX4 world;
  mesh->ComposeMatrix(sMeshRenderState::Read(mesh->RenderState->TransformMode), &world, nullptr, nullptr);
  if (mesh->GetParent() != nullptr) {
    MATRIX4 placement;
    mesh->GetParent()->GetMatrix(&placement);
    world = world * placement;
  }
  sShadowBox::transform(box, box, world);

  MATRIX4 view;
  camera->GetMatrix(view.m, cManCamera::MATRIX_VIEW);
  switch (frustum.classifyBox(box)) {
    case 0: return;
    case 1: {
      sShadowBox seen;
      sShadowBox::transform(seen, box, view);
      bounds.push_back(seen);
      return;
    }
    default: subdivideBounds(frustum, box, 3, view);
  }
}

void cShadowMap::subdivideBounds(const sShadowFrustum& frustum, const sShadowBox& box, int32_t depth,
                                 const MATRIX4& view) {
  const int32_t remaining = depth - 1;
  const int32_t state = frustum.classifyBox(box);
  const auto append = [&] {
    sShadowBox seen;
    sShadowBox::transform(seen, box, view);
    bounds.push_back(seen);
  };
  if (state == 0) return;
  if (remaining <= 0 || state == 1) {
    append();
    return;
  }
  float half[3];
  for (int i = 0; i < 3; ++i) half[i] = (box.max[i] - box.min[i]) * 0.5f;
  // Small enough to keep whole.
  if (std::max({half[0], half[1], half[2]}) <= 5.0f) {
    append();
    return;
  }
  for (int z = 0; z < 2; ++z) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        const int index[3] = {x, y, z};
        sShadowBox octant;
        for (int i = 0; i < 3; ++i) {
          octant.min[i] = static_cast<float>(static_cast<double>(box.min[i]) +
                                             (static_cast<double>(box.max[i]) - box.min[i]) * index[i] * 0.5);
          octant.max[i] = octant.min[i] + half[i];
        }
        subdivideBounds(frustum, octant, remaining, view);
      }
    }
  }
}

}  // namespace zqv
