// Meshes over buffers made from plain vertex and index lists, and small
// vertex and matrix helpers for the model tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/mesh.h"

namespace model_test {

using namespace zqv;

inline GFXVertexBuffer Vertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1, float u = 0,
                              float v = 0) {
  GFXVertexBuffer out{};
  out.x = x;
  out.y = y;
  out.z = z;
  out.nx = nx;
  out.ny = ny;
  out.nz = nz;
  out.u = u;
  out.v = v;
  out.r = out.g = out.b = out.a = 1.0f;
  return out;
}

// A mesh without parent over new buffers holding the lists.
inline std::unique_ptr<cMesh> MakeMesh(const std::vector<GFXVertexBuffer>& vertices,
                                       const std::vector<unsigned int>& indices) {
  auto mesh = std::make_unique<cMesh>(nullptr, 0);
  auto* vb = new cVertexBuffer(GetKernel(), static_cast<int32_t>(vertices.size()), 2);
  auto* ib = new cIndexBuffer(GetKernel(), static_cast<int32_t>(indices.size()), 2);
  if (!vertices.empty()) {
    GFXVertexBuffer* v = vb->LockElements(BUFFER_LOCK_WRITE);
    for (size_t i = 0; i < vertices.size(); ++i) v[i] = vertices[i];
    vb->Unlock();
  }
  if (!indices.empty()) {
    unsigned int* i = ib->LockElements(BUFFER_LOCK_WRITE);
    for (size_t k = 0; k < indices.size(); ++k) i[k] = indices[k];
    ib->Unlock();
  }
  mesh->SetBuffers(new cDrawBuffer(GetKernel(), vb, ib));
  return mesh;
}

inline std::vector<GFXVertexBuffer> Vertices(cMesh& mesh) {
  cVertexBuffer* vb = mesh.GetVertexBuffer();
  if (vb == nullptr || vb->GetActiveCount() == 0) return {};
  const GFXVertexBuffer* v = vb->LockElements(BUFFER_LOCK_READ);
  EXPECT_NE(v, nullptr);
  if (v == nullptr) return {};
  std::vector<GFXVertexBuffer> out(v, v + vb->GetActiveCount());
  vb->Unlock();
  return out;
}

inline std::vector<unsigned int> Indices(cMesh& mesh) {
  cIndexBuffer* ib = mesh.GetIndexBuffer();
  if (ib == nullptr || ib->GetActiveCount() == 0) return {};
  const unsigned int* i = ib->LockElements(BUFFER_LOCK_READ);
  EXPECT_NE(i, nullptr);
  if (i == nullptr) return {};
  std::vector<unsigned int> out(i, i + ib->GetActiveCount());
  ib->Unlock();
  return out;
}

inline MATRIX4 Identity() {
  MATRIX4 m;
  MatrixIdentity(&m);
  return m;
}

inline MATRIX4 Translation(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

inline MATRIX4 Scaling(float x, float y, float z) {
  MATRIX4 m;
  MatrixScaling(&m, x, y, z);
  return m;
}

inline MATRIX4 RotationZ(float angle) {
  MATRIX4 m;
  MatrixRotationZ(&m, angle);
  return m;
}

inline void ExpectMatrixNear(const MATRIX4& actual, const MATRIX4& expected, float tolerance, const char* what) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << ", element " << i;
  }
}

inline void ExpectVectorNear(const VECTOR3& actual, const VECTOR3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

}  // namespace model_test
