// Welding judged from outside: whatever Optimize merges and reorders, every
// triangle of the input is drawn by the output with corners equal to the
// input's within the weld limits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mesh_fixture.h"

using namespace zqv;
using namespace model_test;

namespace {

constexpr float kWeld = 0.001f;
constexpr float kTexel = 1.1920929e-7f;

using Triangle = std::array<GFXVertexBuffer, 3>;

std::vector<Triangle> TrianglesOf(cMesh& mesh) {
  const auto v = Vertices(mesh);
  const auto i = Indices(mesh);
  std::vector<Triangle> out;
  for (size_t t = 0; t + 2 < i.size(); t += 3) out.push_back({v[i[t]], v[i[t + 1]], v[i[t + 2]]});
  return out;
}

bool SameCorner(const GFXVertexBuffer& in, const GFXVertexBuffer& out) {
  const float dx = in.x - out.x, dy = in.y - out.y, dz = in.z - out.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < kWeld && std::fabs(in.u - out.u) < kTexel &&
         std::fabs(in.v - out.v) < kTexel && std::fabs(in.u2 - out.u2) < kTexel && std::fabs(in.v2 - out.v2) < kTexel;
}

// Every input triangle is matched by its own output triangle, corners in
// the same turn (any starting corner).
void ExpectSameTriangles(const std::vector<Triangle>& input, const std::vector<Triangle>& output) {
  ASSERT_EQ(output.size(), input.size());
  std::vector<bool> used(output.size(), false);
  for (size_t t = 0; t < input.size(); ++t) {
    bool found = false;
    for (size_t o = 0; o < output.size() && !found; ++o) {
      if (used[o]) continue;
      for (int turn = 0; turn < 3 && !found; ++turn) {
        if (SameCorner(input[t][0], output[o][turn]) && SameCorner(input[t][1], output[o][(turn + 1) % 3]) &&
            SameCorner(input[t][2], output[o][(turn + 2) % 3])) {
          used[o] = found = true;
        }
      }
    }
    EXPECT_TRUE(found) << "input triangle " << t << " is missing";
  }
}

std::unique_ptr<cMesh> Unwelded(const std::vector<Triangle>& triangles) {
  std::vector<GFXVertexBuffer> vertices;
  std::vector<unsigned int> indices;
  for (const Triangle& t : triangles) {
    for (const GFXVertexBuffer& v : t) {
      indices.push_back(static_cast<unsigned int>(vertices.size()));
      vertices.push_back(v);
    }
  }
  return MakeMesh(vertices, indices);
}

GFXVertexBuffer SpherePoint(int ring, int segment, int rings, int segments) {
  const float theta = static_cast<float>(M_PI) * ring / rings;
  const float phi = 2.0f * static_cast<float>(M_PI) * segment / segments;
  const float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
  GFXVertexBuffer v =
      Vertex(x, y, z, x, y, z, static_cast<float>(segment) / segments, static_cast<float>(ring) / rings);
  v.u2 = v.u;
  v.v2 = v.v;
  return v;
}

TEST(MeshWeld, SphereKeepsEveryTriangle) {
  const int rings = 16, segments = 24;
  std::vector<Triangle> input;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const GFXVertexBuffer a = SpherePoint(r, s, rings, segments), b = SpherePoint(r, s + 1, rings, segments);
      const GFXVertexBuffer c = SpherePoint(r + 1, s, rings, segments), d = SpherePoint(r + 1, s + 1, rings, segments);
      if (r > 0) input.push_back({a, b, d});
      if (r < rings - 1) input.push_back({a, d, c});
    }
  }
  auto mesh = Unwelded(input);
  mesh->Optimize(kWeld);
  EXPECT_LT(mesh->VertexCount, static_cast<int32_t>(input.size() * 3) / 2) << "most corners welded";
  ExpectSameTriangles(input, TrianglesOf(*mesh));
}

TEST(MeshWeld, RandomMeshKeepsEveryTriangle) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // A pool of vertices and twins of them that weld (moved by less than the
  // weld distance, normal turned by about 2 degrees) or do not (moved too
  // far, normal turned by 20 degrees, other first or second texture
  // coordinates).
  std::vector<GFXVertexBuffer> pool;
  for (int k = 0; k < 60; ++k) {
    VECTOR3 n = VECTOR3{unit(random), unit(random), unit(random)}.Normalized();
    GFXVertexBuffer v = Vertex(unit(random), unit(random), unit(random), n.x, n.y, n.z, unit(random), unit(random));
    pool.push_back(v);
    GFXVertexBuffer near = v;
    near.x += 0.0004f;
    near.nx += 0.03f;
    pool.push_back(near);
    GFXVertexBuffer far = v;
    switch (k % 4) {
      case 0: far.y += 0.002f; break;
      case 1: far.nz += 0.4f; break;
      case 2: far.u += 1e-6f; break;
      default: far.v2 += 1e-6f; break;
    }
    pool.push_back(far);
  }
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  std::vector<Triangle> input;
  for (int t = 0; t < 400; ++t) input.push_back({pool[pick(random)], pool[pick(random)], pool[pick(random)]});
  auto mesh = Unwelded(input);
  mesh->Optimize(kWeld);
  EXPECT_LT(mesh->VertexCount, 1200) << "some corners welded";
  ExpectSameTriangles(input, TrianglesOf(*mesh));
}

}  // namespace
