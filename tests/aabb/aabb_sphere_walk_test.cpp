// The sphere query walks the folded (four children a node) tree and tests
// triangles in SIMD lanes (three edges, or four triangles, side by side). Both
// must answer exactly as the plain computation does: every triangle of the
// tree whose box passes the sphere's box test, then the exact distance test,
// in float arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "aabb/colliders.h"
#include "aabb/primitives.h"
#include "aabb/tree.h"
#include "math/matrix.h"
#include "math/simd.h"
#include "math/vector_ops.h"

using namespace zqv;

namespace {
// Named, so that its helpers keep apart from other test files' built together.
namespace sphere_walk {

using namespace zqv::aabb;

struct Soup {
  std::vector<VECTOR3> vertices;
  std::vector<uint32_t> indices;
  MeshInterface mi;
  Model model;

  void Add(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  bool Build() {
    mi = MeshInterface();
    mi.SetNbTriangles(static_cast<uint32_t>(indices.size() / 3));
    mi.SetNbVertices(static_cast<uint32_t>(vertices.size()));
    if (!indices.empty()) {
      mi.SetPointers(indices.data(), vertices.data());
      mi.SetStrides(12, 12);
    }
    return model.Build(mi);
  }
  // In the tree: indices in range and finite corners.
  bool InTree(uint32_t t) const {
    for (int k = 0; k < 3; ++k) {
      const uint32_t i = indices[3 * t + k];
      if (i >= vertices.size()) return false;
      const VECTOR3& p = vertices[i];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
  }
  void Corners(uint32_t t, VECTOR3 v[3]) const {
    for (int k = 0; k < 3; ++k) v[k] = vertices[indices[3 * t + k]];
  }
};

// ---------------------------------------------------------------- plain float reference

float MaxAbs(const VECTOR3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

// The point-triangle distance written out plainly, one edge after another.
float PlainPointTriangleDist2(const VECTOR3& p, const VECTOR3 v[3]) { return detail::PointTriangleDist2Plain(p, v); }

// The sphere query's tests on one triangle, with the collider's own margin
// for the box test (the centre is in the model's space: no placement).
struct PlainSphere {
  VECTOR3 c;
  float r2, prune2;

  PlainSphere(const Model& m, const Sphere& s) : c(s.center), r2(s.radius * s.radius) {
    const float slack = 4e-6f * (1 + m.GetScale() + MaxAbs(s.center) + s.radius);
    prune2 = (s.radius + slack) * (s.radius + slack);
  }
  bool Box(const VECTOR3 v[3]) const {
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const float a = (&v[0].x)[k], b = (&v[1].x)[k], cc = (&v[2].x)[k];
      const float lo = std::min(a, std::min(b, cc)), hi = std::max(a, std::max(b, cc));
      const float x = (&c.x)[k];
      const float e = x < lo ? lo - x : (x > hi ? x - hi : 0.0f);
      d2 += e * e;
    }
    return d2 <= prune2;
  }
  bool Exact(const VECTOR3 v[3]) const { return PlainPointTriangleDist2(c, v) <= r2; }
};

// Every triangle of the tree, ascending.
std::vector<uint32_t> BruteForce(const Soup& s, const Sphere& sphere, bool exact) {
  const PlainSphere plain(s.model, sphere);
  std::vector<uint32_t> out;
  for (uint32_t t = 0; t < s.indices.size() / 3; ++t) {
    if (!s.InTree(t)) continue;
    VECTOR3 v[3];
    s.Corners(t, v);
    if (plain.Box(v) && (!exact || plain.Exact(v))) out.push_back(t);
  }
  return out;
}

// The first touched triangle in the binary tree's left-to-right order.
std::vector<uint32_t> FirstInBinaryOrder(const Soup& s, const Sphere& sphere) {
  const PlainSphere plain(s.model, sphere);
  const AABBNode* nodes = s.model.GetNodes();
  std::vector<uint32_t> out;
  if (s.model.GetNbTriangles() == 0) return out;
  const std::function<bool(uint32_t, int)> walk = [&](uint32_t node, int side) {
    const AABBNode& n = nodes[node];
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const float x = (&plain.c.x)[k];
      const float e = x < n.min[side][k] ? n.min[side][k] - x : (x > n.max[side][k] ? x - n.max[side][k] : 0.0f);
      d2 += e * e;
    }
    if (!(d2 <= plain.prune2)) return false;
    const uint32_t c = n.child[side];
    if ((c & kLeafBit) == 0) return walk(c, 0) || walk(c, 1);
    VECTOR3 v[3];
    s.Corners(c & ~kLeafBit, v);
    if (!plain.Exact(v)) return false;
    out.push_back(c & ~kLeafBit);
    return true;
  };
  walk(0, 0);
  return out;
}

// ---------------------------------------------------------------- meshes

using Rng = std::mt19937;
float U(Rng& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

void RandomSoup(Soup* s, Rng& rng, int count, float spread, float size, VECTOR3 offset) {
  for (int i = 0; i < count; ++i) {
    const VECTOR3 c{offset.x + U(rng, -spread, spread), offset.y + U(rng, -spread, spread),
                    offset.z + U(rng, -spread, spread)};
    VECTOR3 v[3];
    for (VECTOR3& p : v) p = {c.x + U(rng, -size, size), c.y + U(rng, -size, size), c.z + U(rng, -size, size)};
    switch (i % 9) {
      case 0: v[1] = v[0]; break;               // a segment
      case 1: v[1] = v[0], v[2] = v[0]; break;  // a point
      case 2: v[2] = {0.5f * (v[0].x + v[1].x), 0.5f * (v[0].y + v[1].y), 0.5f * (v[0].z + v[1].z)}; break;
      case 3: v[0].y = v[1].y = v[2].y = c.y; break;  // flat along an axis
      default: break;
    }
    s->Add(v[0], v[1], v[2]);
    if (i % 13 == 0) s->Add(v[0], v[1], v[2]);  // the same triangle twice
  }
}

void Terrain(Soup* s, int nx, int nz, float cx, float cz) {
  const auto h = [](float x, float z) { return 0.185f * std::sin(0.19f * x) * std::cos(0.135f * z); };
  for (int i = 0; i <= nx; ++i) {
    for (int j = 0; j <= nz; ++j) {
      const float x = cx * static_cast<float>(i), z = cz * static_cast<float>(j);
      s->vertices.push_back({x, h(x, z), z});
    }
  }
  const auto v = [&](int i, int j) { return static_cast<uint32_t>(i * (nz + 1) + j); };
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < nz; ++j) {
      s->indices.insert(s->indices.end(),
                        {v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i + 1, j)});
    }
  }
}

// Triangles spaced ever wider apart: each split cuts off one, so the tree is
// as deep as the triangles are many.
void Chain(Soup* s, int count) {
  float x = 1;
  for (int i = 0; i < count; ++i, x *= 1.5f) s->Add({x, 0, 0}, {x, 1, 0}, {x, 0, 1});
}

// The triangles a built soup's tree holds, ascending.
std::vector<uint32_t> InTreeIds(const Soup& s) {
  std::vector<uint32_t> ids;
  for (uint32_t t = 0; t < s.indices.size() / 3; ++t) {
    if (s.InTree(t)) ids.push_back(t);
  }
  return ids;
}

// One collider per mode the comparisons cover.
struct SphereModes {
  SphereCollider plain, boxes, first, coherent;
  SphereModes() {
    boxes.SetPrimitiveTests(false);
    first.SetFirstContact(true);
    coherent.SetTemporalCoherence(true);
  }
};

Sphere RandomSphere(Rng& rng, const Soup& s, const std::vector<uint32_t>& in_tree) {
  VECTOR3 lo, hi;
  s.model.GetBounds(&lo, &hi);
  const float span = std::max(hi.x - lo.x, std::max(hi.y - lo.y, hi.z - lo.z));
  Sphere sphere;
  const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
  if (kind < 3 && !in_tree.empty()) {
    // Near a triangle's corner, often exactly on it.
    VECTOR3 v[3];
    s.Corners(in_tree[std::uniform_int_distribution<size_t>(0, in_tree.size() - 1)(rng)], v);
    const float jitter = kind == 0 ? 0.0f : 0.05f * span;
    sphere.center = {v[kind % 3].x + U(rng, -jitter, jitter), v[kind % 3].y + U(rng, -jitter, jitter),
                     v[kind % 3].z + U(rng, -jitter, jitter)};
  } else {
    sphere.center = {U(rng, lo.x - 0.2f * span, hi.x + 0.2f * span), U(rng, lo.y - 0.2f * span, hi.y + 0.2f * span),
                     U(rng, lo.z - 0.2f * span, hi.z + 0.2f * span)};
  }
  switch (std::uniform_int_distribution<int>(0, 19)(rng)) {
    case 0: sphere.radius = 0; break;
    case 1: sphere.radius = 1e30f; break;  // its square overflows
    case 2: sphere.radius = INFINITY; break;
    default: sphere.radius = span * std::pow(10.0f, U(rng, -4, 0)); break;
  }
  return sphere;
}

// ---------------------------------------------------------------- tests

TEST(AabbSphereWalk, MatchesBruteForceOverManyMeshesAndSpheres) {
  Rng rng(2024);
  std::vector<std::function<void(Soup*)>> makers;
  for (const int count : {1, 2, 3, 4, 5, 7, 9, 17, 64, 250, 1500}) {
    makers.push_back([&rng, count](Soup* s) { RandomSoup(s, rng, count, 10, 2, {0, 0, 0}); });
  }
  makers.push_back([&rng](Soup* s) { RandomSoup(s, rng, 300, 5, 0.5f, {3e4f, -2e4f, 1e4f}); });  // far out
  makers.push_back([&rng](Soup* s) { RandomSoup(s, rng, 300, 0.01f, 0.002f, {0, 0, 0}); });      // tiny
  makers.push_back([](Soup* s) { Terrain(s, 40, 40, 74.0f / 40, 148.0f / 40); });
  makers.push_back([](Soup* s) { Terrain(s, 13, 29, 0.3f, 0.6f); });
  makers.push_back([](Soup* s) { Chain(s, 150); });
  makers.push_back([](Soup* s) { Terrain(s, 96, 96, 74.0f / 96, 148.0f / 96); });
  makers.push_back([&rng](Soup* s) {
    // Two clusters with nothing between them.
    RandomSoup(s, rng, 400, 3, 0.5f, {0, 0, 0});
    RandomSoup(s, rng, 400, 3, 0.5f, {60, 20, 0});
  });
  makers.push_back([&rng](Soup* s) {
    // Left-out triangles among good ones.
    RandomSoup(s, rng, 200, 4, 1, {0, 0, 0});
    for (size_t t = 0; t < s->indices.size() / 3; t += 7) s->indices[3 * t + 1] = 1u << 30;
    for (size_t i = 5; i < s->vertices.size(); i += 11) s->vertices[i].y = NAN;
  });

  SphereModes modes;  // shared across meshes of every depth
  SphereCollider &plain = modes.plain, &boxes = modes.boxes, &first = modes.first, &coherent = modes.coherent;
  SphereCache cache;
  size_t touched = 0, queries = 0;
  for (size_t m = 0; m < makers.size(); ++m) {
    Soup s;
    makers[m](&s);
    ASSERT_TRUE(s.Build()) << m;
    const std::vector<uint32_t> in_tree = InTreeIds(s);
    ASSERT_EQ(s.model.GetNbTriangles(), in_tree.size()) << m;
    SphereCache coherent_cache;
    for (int i = 0; i < 400; ++i) {
      const Sphere sphere = RandomSphere(rng, s, in_tree);
      const std::vector<uint32_t> expect = BruteForce(s, sphere, true);
      ASSERT_TRUE(plain.Collide(cache, sphere, s.model));
      ASSERT_EQ(cache.touched, expect) << "mesh " << m << " sphere " << i << " radius " << sphere.radius;
      EXPECT_EQ(plain.GetContactStatus(), !expect.empty());
      touched += expect.size();
      ++queries;

      boxes.Collide(cache, sphere, s.model);
      ASSERT_EQ(cache.touched, BruteForce(s, sphere, false)) << "mesh " << m << " sphere " << i;

      first.Collide(cache, sphere, s.model);
      ASSERT_EQ(cache.touched, FirstInBinaryOrder(s, sphere)) << "mesh " << m << " sphere " << i;

      coherent.Collide(coherent_cache, sphere, s.model);
      ASSERT_EQ(coherent_cache.touched, expect) << "mesh " << m << " sphere " << i;
    }
  }
  // The spheres do reach the triangles, several at a time.
  EXPECT_GT(touched, 3 * queries);
}

// A rigid placement (row vectors, translation in the last row): none, a
// translation, or a rotation from a random unit quaternion and a translation.
MATRIX4 RandomWorld(Rng& rng, int kind) {
  MATRIX4 m{};
  m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
  if (kind == 0) return m;
  m.m[12] = U(rng, -50, 50), m.m[13] = U(rng, -50, 50), m.m[14] = U(rng, -50, 50);
  if (kind == 1) return m;
  float q[4], len = 0;
  for (float& c : q) c = U(rng, -1, 1), len += c * c;
  for (float& c : q) c /= std::sqrt(len);
  const float w = q[0], x = q[1], y = q[2], z = q[3];
  const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                         {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                         {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = r[i][j];
  }
  return m;
}

// A model-space point placed in the world, and back the way the collider
// takes it (the dot products with the rotation's rows, after the translation).
VECTOR3 ToWorld(const MATRIX4& m, const VECTOR3& p) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}
VECTOR3 ToModel(const MATRIX4& m, const VECTOR3& p) {
  const VECTOR3 d{p.x - m.m[12], p.y - m.m[13], p.z - m.m[14]};
  return {d.x * m.m[0] + d.y * m.m[1] + d.z * m.m[2], d.x * m.m[4] + d.y * m.m[5] + d.z * m.m[6],
          d.x * m.m[8] + d.y * m.m[9] + d.z * m.m[10]};
}

// A vertical rectangle as two triangles, and a closed box of twelve.
void Wall(Soup* s) {
  s->Add({0, -4, 0}, {0, 8, 0}, {0, 8, 148});
  s->Add({0, -4, 0}, {0, 8, 148}, {0, -4, 148});
}
void BoxMesh(Soup* s) {
  const auto p = [](int i) { return VECTOR3{i & 1 ? 5.5f : -5.5f, i & 2 ? 1.0f : -1.0f, i & 4 ? 0.6f : -0.6f}; };
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    s->Add(p(f[0]), p(f[1]), p(f[2]));
    s->Add(p(f[0]), p(f[2]), p(f[3]));
  }
}

TEST(AabbSphereWalk, SmallModelsAndPlacedModelsMatchBruteForce) {
  Rng rng(31);
  std::vector<std::function<void(Soup*)>> makers;
  for (const int count : {1, 2, 3, 4, 5, 8, 11, 12, 13, 14, 15, 16, 17, 30}) {
    makers.push_back([&rng, count](Soup* s) { RandomSoup(s, rng, count, 3, 2, {0, 0, 0}); });
  }
  makers.push_back(Wall);
  makers.push_back(BoxMesh);
  makers.push_back([&rng](Soup* s) {
    // Left-out triangles among a few good ones.
    RandomSoup(s, rng, 14, 2, 1, {0, 0, 0});
    s->indices[3 * 2 + 1] = 1u << 30;
    s->vertices[10].z = INFINITY;
  });
  makers.push_back([](Soup* s) { Terrain(s, 30, 30, 74.0f / 30, 148.0f / 30); });

  SphereModes modes;  // shared across meshes of every depth
  SphereCollider &plain = modes.plain, &boxes = modes.boxes, &first = modes.first, &coherent = modes.coherent;
  SphereCache cache;
  size_t touched = 0, queries = 0, flat_models = 0;
  for (size_t m = 0; m < makers.size(); ++m) {
    Soup s;
    makers[m](&s);
    ASSERT_TRUE(s.Build()) << m;
    const std::vector<uint32_t> in_tree = InTreeIds(s);
    // Small models keep every triangle of the tree in flat quads, ascending,
    // four a quad but the last, with each triangle's box.
    const Model& model = s.model;
    if (in_tree.size() <= kFlatMaxTriangles) {
      ++flat_models;
      ASSERT_EQ(model.GetNbFlatQuads(), (in_tree.size() + 3) / 4) << m;
      std::vector<uint32_t> ids;
      for (uint32_t q = 0; q < model.GetNbFlatQuads(); ++q) {
        const AABBFlatQuad& f = model.GetFlatQuads()[q];
        ASSERT_EQ(f.count, q + 1 < model.GetNbFlatQuads() ? 4u : in_tree.size() - 4 * q) << m;
        for (uint32_t i = 0; i < f.count; ++i) {
          ids.push_back(f.id[i]);
          VECTOR3 v[3];
          s.Corners(f.id[i], v);
          for (int k = 0; k < 3; ++k) {
            const float a = (&v[0].x)[k], b = (&v[1].x)[k], c = (&v[2].x)[k];
            EXPECT_EQ(f.min[k][i], std::min(a, std::min(b, c)));
            EXPECT_EQ(f.max[k][i], std::max(a, std::max(b, c)));
          }
        }
      }
      EXPECT_EQ(ids, in_tree) << m;
    } else {
      EXPECT_EQ(model.GetNbFlatQuads(), 0u) << m;
    }
    // Every model keeps the corners of the tree's triangles as rows, with
    // the triangle's normal down the fourth lanes.
    ASSERT_NE(model.GetCornerRows(), nullptr) << m;
    for (const uint32_t t : in_tree) {
      VECTOR3 v[3];
      s.Corners(t, v);
      const VECTOR3 e0 = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
      const VECTOR3 e2 = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
      const float n[3] = {e0.y * e2.z - e0.z * e2.y, e0.z * e2.x - e0.x * e2.z, e0.x * e2.y - e0.y * e2.x};
      for (int k = 0; k < 3; ++k) {
        const float* row = model.GetCornerRows()[t].corner[k];
        EXPECT_TRUE(row[0] == v[k].x && row[1] == v[k].y && row[2] == v[k].z &&
                    std::memcmp(&row[3], &n[k], sizeof(float)) == 0)
            << m << " " << t;
      }
    }

    SphereCache coherent_cache;
    for (int i = 0; i < 300; ++i) {
      const MATRIX4 world = RandomWorld(rng, i % 3);
      const MATRIX4* placed = i % 6 == 0 ? nullptr : &world;
      Sphere sphere = RandomSphere(rng, s, in_tree);
      Sphere local = sphere;
      if (placed != nullptr) {
        sphere.center = ToWorld(world, local.center);
        local.center = ToModel(world, sphere.center);
      }
      const std::vector<uint32_t> expect = BruteForce(s, local, true);
      ASSERT_TRUE(plain.Collide(cache, sphere, model, placed));
      ASSERT_EQ(cache.touched, expect) << "mesh " << m << " sphere " << i << " radius " << sphere.radius;
      EXPECT_EQ(plain.GetContactStatus(), !expect.empty());
      // The same sphere handed over in the model's space.
      ASSERT_TRUE(plain.CollideLocal(cache, local, model));
      ASSERT_EQ(cache.touched, expect) << "mesh " << m << " local sphere " << i;
      EXPECT_EQ(plain.GetContactStatus(), !expect.empty());
      touched += expect.size();
      ++queries;

      boxes.Collide(cache, sphere, model, placed);
      ASSERT_EQ(cache.touched, BruteForce(s, local, false)) << "mesh " << m << " sphere " << i;

      first.Collide(cache, sphere, model, placed);
      ASSERT_EQ(cache.touched, FirstInBinaryOrder(s, local)) << "mesh " << m << " sphere " << i;

      coherent.Collide(coherent_cache, sphere, model, placed);
      ASSERT_EQ(coherent_cache.touched, expect) << "mesh " << m << " sphere " << i;
    }
  }
  // Models on both sides of the flat quads' limit.
  EXPECT_GT(flat_models, 10u);
  EXPECT_LT(flat_models, makers.size() - 3);
  EXPECT_GT(touched, 2 * queries);
}

// Random triangles, and thin, flat, tiny and huge ones, around a point.
void RandomTriangle(Rng& rng, int kind, VECTOR3 v[3], VECTOR3* p) {
  for (int k = 0; k < 3; ++k) v[k] = {U(rng, -2, 2), U(rng, -2, 2), U(rng, -2, 2)};
  float scale = 1;
  switch (kind) {
    case 0: v[1] = v[0]; break;
    case 1: v[1] = v[0], v[2] = v[0]; break;
    case 2: v[2] = {0.5f * (v[0].x + v[1].x), 0.5f * (v[0].y + v[1].y), 0.5f * (v[0].z + v[1].z)}; break;
    case 3: v[kind % 3] = *p; break;
    case 4: v[0].y = v[1].y = v[2].y = p->y; break;
    case 5: scale = 1e30f; break;  // overflows to infinities and NaNs
    case 6: scale = 1e-30f; break;
    default: break;
  }
  for (int k = 0; k < 3; ++k) v[k] = {v[k].x * scale, v[k].y * scale, v[k].z * scale};
  if (kind == 6) {
    for (int k = 0; k < 3; ++k) v[k] = {p->x + v[k].x, p->y + v[k].y, p->z + v[k].z};
  }
}

void ExpectSameBits(float plain, float fast, int i) {
  if (std::isnan(plain)) {
    ASSERT_TRUE(std::isnan(fast)) << i;
  } else {
    ASSERT_EQ(std::memcmp(&plain, &fast, sizeof plain), 0) << i << ": " << plain << " " << fast;
  }
}

TEST(AabbSphereWalk, FastDistancesAreThePlainOnesToTheBit) {
  Rng rng(77);
  int inside = 0;
  for (int i = 0; i < 100000; ++i) {
    VECTOR3 p{U(rng, -2, 2), U(rng, -2, 2), U(rng, -2, 2)};
    VECTOR3 v[4][3];
    for (int j = 0; j < 4; ++j) {
      RandomTriangle(rng, (i + j) % 10, v[j], &p);
      VECTOR3 n;
      inside += detail::TriangleNormal(v[j], &n) && detail::ProjectsInside(p, v[j], n);
    }
    // Edges side by side, one triangle.
    ExpectSameBits(PlainPointTriangleDist2(p, v[0]), detail::PointTriangleDist2(p, v[0]), i);
    // Four triangles side by side.
    float four[4];
    detail::PointTriangleDist2x4(p, v, four);
    for (int j = 0; j < 4; ++j) {
      ExpectSameBits(PlainPointTriangleDist2(p, v[j]), four[j], i);
    }
    // One triangle from terms worked out beforehand and kept as a model keeps them.
    for (int j = 0; j < 4; ++j) {
      const auto row = [](const VECTOR3& c) { return simd::setr(c.x, c.y, c.z, 0.0f); };
      alignas(16) float rows[detail::kTriangleTermRows][4];
      detail::StoreTriangleRowTerms(detail::MakeTriangleRowTerms(row(v[j][0]), row(v[j][1]), row(v[j][2])), rows);
      ExpectSameBits(PlainPointTriangleDist2(p, v[j]), detail::PointTriangleDist2Rows(p, rows), i);
    }
    // Four from corners and normals, as a model's corner rows give them.
    simd::f4 ax[3], ay[3], az[3], nk[3];
    for (int k = 0; k < 3; ++k) {
      float x[4], y[4], z[4], c[4];
      for (int j = 0; j < 4; ++j) {
        const VECTOR3 n = vec::cross(vec::sub(v[j][1], v[j][0]), vec::sub(v[j][2], v[j][0]));
        x[j] = v[j][k].x;
        y[j] = v[j][k].y;
        z[j] = v[j][k].z;
        c[j] = vec::component(n, k);
      }
      ax[k] = simd::loadu(x);
      ay[k] = simd::loadu(y);
      az[k] = simd::loadu(z);
      nk[k] = simd::loadu(c);
    }
    simd::storeu(four, detail::PointTriangleDist2x4(p, ax, ay, az, nk[0], nk[1], nk[2]));
    for (int j = 0; j < 4; ++j) {
      ExpectSameBits(PlainPointTriangleDist2(p, v[j]), four[j], i);
    }
  }
  EXPECT_GT(inside, 40000);  // both ways through the test are taken
}

// The quick rejection never turns away a triangle the exact test keeps: points
// placed around the sphere's reach of an edge (in and off the plane, by
// amounts down to the rounding), on triangles of every shape, far from the
// origin too, and degenerate ones.
TEST(AabbSphereWalk, QuickRejectionNeverDropsATouch) {
  Rng rng(91);
  int rejected = 0, near = 0;
  for (int i = 0; i < 200000; ++i) {
    VECTOR3 p{U(rng, -2, 2), U(rng, -2, 2), U(rng, -2, 2)};
    VECTOR3 v[3];
    const int kind = i % 12;
    RandomTriangle(rng, kind < 10 ? kind : 9, v, &p);
    if (kind == 10) {
      v[2] = {v[0].x + 1e-4f * (v[1].x - v[0].x) + 1e-5f, v[0].y + 1e-4f * (v[1].y - v[0].y), v[0].z};  // thin
    }
    const float shift = (i / 12) % 3 == 0 ? 0.0f : U(rng, -300, 300);
    for (VECTOR3& c : v) c.x += shift, c.z -= shift;
    const float r = (i / 36) % 4 == 0 ? 0.0f : U(rng, 0, 3);
    // Beside edge k, at the sphere's reach (give or take a little) from it.
    const int k = i % 3;
    const VECTOR3 a = v[k], b = v[k == 2 ? 0 : k + 1];
    VECTOR3 n;
    detail::TriangleNormal(v, &n);
    const VECTOR3 u = vec::sub(b, a);
    VECTOR3 out = vec::cross(u, n);  // away from the triangle
    const float ol = std::sqrt(vec::dot(out, out)), nl = std::sqrt(vec::dot(n, n));
    if (ol > 0 && nl > 0 && std::isfinite(ol) && i % 5 != 0) {
      const float s = U(rng, -0.2f, 1.2f), lift = U(rng, -1, 1) * r;
      const float across = std::sqrt(std::max(0.0f, r * r - lift * lift));
      const float off = std::pow(10.0f, U(rng, -9, -1)) * (i % 2 ? 1.0f : -1.0f);
      p = vec::add(vec::add(a, vec::scale(u, s)), vec::scale(out, (across + off) / ol));
      p = vec::add(p, vec::scale(n, lift / nl));
      ++near;
    } else {
      p = {p.x + shift, p.y, p.z - shift};
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    alignas(16) float rows[detail::kTriangleOutRows][4];
    detail::MakeTriangleOutRows(v, rows);
    float scale = 0;
    for (const VECTOR3& c : v) scale = std::max({scale, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    const float pmax = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // As the sphere query takes it: none where the sums could overflow.
    const float slack = 4e-6f * (1 + scale + pmax + r);
    const float margin = slack < 1e12f ? 2.5f * slack : INFINITY;
    if (detail::TriangleSurelyFarther(simd::set1(p.x), simd::set1(p.y), simd::set1(p.z), rows, r, margin)) {
      ++rejected;
      ASSERT_FALSE(PlainPointTriangleDist2(p, v) <= r * r) << i;
      ASSERT_FALSE(detail::PointTriangleDist2(p, v) <= r * r) << i;
    }
  }
  EXPECT_GT(rejected, 20000);  // the rejection is taken, near the reach too
  EXPECT_GT(near, 100000);
}

// Leaves whose boxes meet lo..hi (inclusive), and the leaves below a quad node.
std::vector<uint32_t> LeavesMeeting(const Model& m, const float lo[3], const float hi[3]) {
  std::vector<uint32_t> out;
  const AABBQuadNode* q = m.GetQuadNodes();
  for (uint32_t i = 0; i < m.GetNbQuadNodes(); ++i) {
    for (uint32_t j = 0; j < q[i].count; ++j) {
      if ((q[i].child[j] & kLeafBit) == 0) continue;
      bool meets = true;
      for (int k = 0; k < 3; ++k) meets = meets && q[i].min[k][j] <= hi[k] && lo[k] <= q[i].max[k][j];
      if (meets) out.push_back(q[i].child[j] & ~kLeafBit);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<uint32_t> LeavesBelow(const Model& m, uint32_t node) {
  std::vector<uint32_t> out, todo{node};
  const AABBQuadNode* q = m.GetQuadNodes();
  while (!todo.empty()) {
    const AABBQuadNode& n = q[todo.back()];
    todo.pop_back();
    for (uint32_t j = 0; j < n.count; ++j) {
      if (n.child[j] & kLeafBit) {
        out.push_back(n.child[j] & ~kLeafBit);
      } else {
        todo.push_back(n.child[j]);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AabbSphereWalk, EntryNodeIsOverEveryLeafMeetingTheBox) {
  Rng rng(5);
  std::vector<std::function<void(Soup*)>> makers;
  makers.push_back([](Soup* s) { Terrain(s, 64, 64, 74.0f / 64, 148.0f / 64); });
  makers.push_back([&rng](Soup* s) { RandomSoup(s, rng, 2000, 10, 1, {0, 0, 0}); });
  makers.push_back([&rng](Soup* s) { RandomSoup(s, rng, 600, 0.01f, 0.002f, {3e4f, -2e4f, 1e4f}); });
  makers.push_back([](Soup* s) { Chain(s, 150); });
  for (size_t m = 0; m < makers.size(); ++m) {
    Soup s;
    makers[m](&s);
    ASSERT_TRUE(s.Build());
    const Model& model = s.model;
    ASSERT_GT(model.GetNbEntryGrids(), 0u) << m;
    VECTOR3 blo, bhi;
    model.GetBounds(&blo, &bhi);
    const float span[3] = {bhi.x - blo.x, bhi.y - blo.y, bhi.z - blo.z};
    int below_root = 0;
    for (int i = 0; i < 3000; ++i) {
      float lo[3], hi[3];
      const float size = std::pow(10.0f, U(rng, -4, 0));
      for (int k = 0; k < 3; ++k) {
        const float a = (&blo.x)[k] + U(rng, -0.2f, 1.2f) * span[k];
        const float b = a + U(rng, 0, size) * std::max(span[k], 1e-3f);
        lo[k] = a;
        hi[k] = i % 7 == 0 ? a : b;  // flat boxes too
      }
      const std::vector<uint32_t> meeting = LeavesMeeting(model, lo, hi);
      const uint32_t entry = model.GetEntryNode(lo, hi);
      if (entry == kNoEntry) {
        ASSERT_TRUE(meeting.empty()) << m << " " << i;
        continue;
      }
      ASSERT_LT(entry, model.GetNbQuadNodes());
      below_root += entry != 0;
      const std::vector<uint32_t> below = LeavesBelow(model, entry);
      ASSERT_TRUE(std::includes(below.begin(), below.end(), meeting.begin(), meeting.end())) << m << " " << i;
    }
    // The grids do cut walks short.
    EXPECT_GT(below_root, 300) << m;
  }
  // Boxes no grid can place start at the root.
  Soup t;
  Terrain(&t, 64, 64, 1, 1);
  ASSERT_TRUE(t.Build());
  const float wide_lo[3] = {0, 0, 0}, wide_hi[3] = {64, 1, 64};
  EXPECT_EQ(t.model.GetEntryNode(wide_lo, wide_hi), 0u);
  const float inf_lo[3] = {-INFINITY, 0, 0}, inf_hi[3] = {INFINITY, 0, 0};
  EXPECT_EQ(t.model.GetEntryNode(inf_lo, inf_hi), 0u);
  const float nan_lo[3] = {NAN, 0, 0}, nan_hi[3] = {NAN, 0, 0};
  EXPECT_EQ(t.model.GetEntryNode(nan_lo, nan_hi), 0u);
  // A small tree has no grid.
  Soup few;
  Terrain(&few, 2, 2, 1, 1);
  ASSERT_TRUE(few.Build());
  EXPECT_EQ(few.model.GetNbEntryGrids(), 0u);
}

TEST(AabbSphereWalk, FoldedTreeHoldsEveryTriangleOnceInBoxesAroundIt) {
  for (const int n : {1, 2, 3, 5, 100, 1000}) {
    Soup s;
    Rng rng(n);
    RandomSoup(&s, rng, n, 10, 1, {0, 0, 0});
    ASSERT_TRUE(s.Build());
    const Model& m = s.model;
    const AABBQuadNode* q = m.GetQuadNodes();
    ASSERT_GT(m.GetNbQuadNodes(), 0u);
    std::vector<int> seen(s.indices.size() / 3, 0);
    uint32_t depth = 0;
    struct Item {
      uint32_t node, depth;
    };
    std::vector<Item> todo{{0, 1}};
    while (!todo.empty()) {
      const Item it = todo.back();
      todo.pop_back();
      depth = std::max(depth, it.depth);
      const AABBQuadNode& node = q[it.node];
      ASSERT_GE(node.count, 1u);
      ASSERT_LE(node.count, 4u);
      for (uint32_t i = 0; i < node.count; ++i) {
        const uint32_t c = node.child[i];
        if (c & kLeafBit) {
          // A leaf's box is its triangle's box.
          const uint32_t id = c & ~kLeafBit;
          ++seen[id];
          VECTOR3 v[3];
          s.Corners(id, v);
          for (int k = 0; k < 3; ++k) {
            const float a = (&v[0].x)[k], b = (&v[1].x)[k], d = (&v[2].x)[k];
            EXPECT_EQ(node.min[k][i], std::min(a, std::min(b, d)));
            EXPECT_EQ(node.max[k][i], std::max(a, std::max(b, d)));
          }
          continue;
        }
        ASSERT_GT(c, it.node);
        ASSERT_LT(c, m.GetNbQuadNodes());
        // A node's box holds every box of its children.
        const AABBQuadNode& below = q[c];
        for (uint32_t j = 0; j < below.count; ++j) {
          for (int k = 0; k < 3; ++k) {
            EXPECT_LE(node.min[k][i], below.min[k][j]);
            EXPECT_GE(node.max[k][i], below.max[k][j]);
          }
        }
        todo.push_back({c, it.depth + 1});
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size())) << n;
    EXPECT_EQ(depth, m.GetQuadDepth()) << n;
    EXPECT_LE(m.GetQuadDepth(), m.GetDepth()) << n;
    VECTOR3 lo, hi;
    ASSERT_TRUE(m.GetBounds(&lo, &hi));
    EXPECT_EQ(m.GetScale(), std::max(MaxAbs(lo), MaxAbs(hi))) << n;
  }
  // A balanced tree folds two levels a node and fills its last nodes.
  Soup grid;
  Terrain(&grid, 32, 32, 1, 1);
  ASSERT_TRUE(grid.Build());
  EXPECT_EQ(grid.model.GetNbQuadNodes(), 1u + 2 + 8 + 32 + 128 + 512);  // 2048 triangles, 4 to a last node
  EXPECT_EQ(grid.model.GetQuadDepth(), 6u);
  Soup empty;
  ASSERT_TRUE(empty.Build());
  EXPECT_EQ(empty.model.GetNbQuadNodes(), 0u);
  EXPECT_EQ(empty.model.GetScale(), 0.0f);
}

}  // namespace sphere_walk
}  // namespace
