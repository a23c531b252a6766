// Two small value records of the mesh code: the axis-aligned box every mesh
// keeps twice (local and world) with its cached centre and size, and the
// error quadric of the mesh simplifier.
#pragma once

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

// There is no empty flag: a reset box has its minimum above its maximum.
struct sBoundingBox {
  bool Recompute = true;  // Center and Size are stale
  VECTOR3 Min{0, 0, 0};
  VECTOR3 Max{0, 0, 0};
  VECTOR3 Center{0, 0, 0};  // (Min + Max) / 2 once recomputed
  VECTOR3 Size{0, 0, 0};    // Max - Min once recomputed

  sBoundingBox() { Reset(); }

  // Minimum 3.40282347e38 and maximum 1.17549435e-38 on every axis (a tiny
  // positive value, not the most negative float); centre and size zeroed.
  void Reset();
  void Set(VECTOR3 minimum, VECTOR3 maximum);
  // The corners; the cache too when the source's is valid.
  void Copy(const sBoundingBox& source);
  // The axis-aligned box around the eight corners transformed by m; the
  // cache counts as stale.
  void Transform(const MATRIX4& m);

  // The cached values, recomputed first when stale.
  const VECTOR3& GetCenter();
  const VECTOR3& GetSize();

 private:
  void Refresh();
};

// The upper triangle of a symmetric 4x4 matrix, row by row: m00, m01, m02,
// m03, m11, m12, m13, m22, m23, m33. A plane a x + b y + c z + d = 0 adds
// a², ab, ac, ad, b², bc, bd, c², cd, d².
struct QuadricMatrix {
  double m[10];

  explicit QuadricMatrix(double value = 0.0) {
    for (double& element : m) element = value;
  }
  double& operator[](int i) { return m[i]; }
  double operator[](int i) const { return m[i]; }
};

}  // namespace zqv
