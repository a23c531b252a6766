// Planes and the view frustum used for culling.
//
// A plane is a VECTOR4 (a, b, c, d); a point p is on its positive side when
// a p.x + b p.y + c p.z + d > 0.
#pragma once

#include "math/matrix.h"

namespace zqv {

// Inside means on the positive side of all six planes.
struct XFrustum {
  enum { kLeft, kRight, kTop, kBottom, kNear, kFar, kPlaneCount };
  VECTOR4 planes[kPlaneCount];
};

// The plane through point with the given normal, carried through m: the
// normal as a direction (w = 0, not re-normalised, not the inverse
// transpose) and the point as a position (w = 1).
VECTOR4* XPlaneTransform(VECTOR4* out, const VECTOR3& point, const VECTOR3& normal, const MATRIX4& m);

// The six planes of a view-projection (or any clip) matrix, each scaled to a
// unit normal.
void XFrustumFromMatrix(XFrustum* frustum, const MATRIX4& m);

// False as soon as the sphere lies wholly on the outer side of one plane; a
// radius of 0 rejects points lying exactly on a plane.
inline bool XFrustumTestSphere(const XFrustum& frustum, float x, float y, float z, float radius) {
  for (const VECTOR4& p : frustum.planes) {
    if (p.x * x + p.y * y + p.z * z + p.w <= -radius) {
      return false;
    }
  }
  return true;
}

}  // namespace zqv
