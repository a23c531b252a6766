#include "math/frustum.h"

#include <cmath>

namespace zqv {

VECTOR4* XPlaneTransform(VECTOR4* out, const VECTOR3& point, const VECTOR3& normal, const MATRIX4& M) {
  const float* m = M.m;
  const VECTOR3 n{normal.x * m[0] + normal.y * m[4] + normal.z * m[8],
                  normal.x * m[1] + normal.y * m[5] + normal.z * m[9],
                  normal.x * m[2] + normal.y * m[6] + normal.z * m[10]};
  VECTOR3 p;
  TransformPoint(&p, point, M);
  *out = VECTOR4(n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z));
  return out;
}

void XFrustumFromMatrix(XFrustum* frustum, const MATRIX4& M) {
  const float* m = M.m;
  auto column = [m](int j) { return VECTOR4(m[j], m[j + 4], m[j + 8], m[j + 12]); };
  const VECTOR4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
  auto plane = [](const VECTOR4& a, const VECTOR4& b, float sign) {
    VECTOR4 p(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w);
    const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return VECTOR4(p.x / len, p.y / len, p.z / len, p.w / len);
  };
  frustum->planes[XFrustum::kLeft] = plane(c3, c0, 1);
  frustum->planes[XFrustum::kRight] = plane(c3, c0, -1);
  frustum->planes[XFrustum::kTop] = plane(c3, c1, -1);
  frustum->planes[XFrustum::kBottom] = plane(c3, c1, 1);
  frustum->planes[XFrustum::kNear] = plane(c3, c2, 1);
  frustum->planes[XFrustum::kFar] = plane(c3, c2, -1);
}

}  // namespace zqv
