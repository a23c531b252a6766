// The AABB tree's queries against brute force over every triangle, computed in
// double precision by independent means. Random shapes may land within a hair
// of a triangle, so a difference is allowed only where the reference itself
// flips when the shape grows or shrinks by kEps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "aabb/colliders.h"
#include "aabb/tree.h"
#include "math/matrix.h"
#include "support/mesh_reference.h"

using namespace zqv;

// Counts the test program's allocations, to show that queries stop
// allocating once their lists have grown.
namespace {
std::atomic<size_t> g_allocations{0};
}  // namespace

__attribute__((noinline)) void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) {
    return p;
  }
  throw std::bad_alloc();
}
// All kept out of line: inlined, the compiler would see malloc() and free()
// meet new and delete.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
#include "support/other_new_forms.h"

namespace {

using namespace zqv::aabb;

// ---------------------------------------------------------------- meshes

// Vertices and triangles with strides other than 12, as a game's arrays have.
struct Vertex {
  float x, y, z;
  float u, v;
};
struct Tri {
  uint32_t i[3];
  uint32_t material;
};

struct TestMesh {
  std::vector<Vertex> vertices;
  std::vector<Tri> triangles;
  MeshInterface mi;
  Model model;

  void Build() {
    mi = MeshInterface();
    mi.SetNbTriangles(static_cast<uint32_t>(triangles.size()));
    mi.SetNbVertices(static_cast<uint32_t>(vertices.size()));
    if (!triangles.empty()) {
      EXPECT_TRUE(mi.SetPointers(triangles.data(), vertices.data()));
      EXPECT_TRUE(mi.SetStrides(sizeof(Tri), sizeof(Vertex)));
    }
    ASSERT_TRUE(model.Build(mi));
  }
  void Add(VECTOR3 a, VECTOR3 b, VECTOR3 c) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    for (const VECTOR3& p : {a, b, c}) {
      vertices.push_back({p.x, p.y, p.z, 0, 0});
    }
    triangles.push_back({{base, base + 1, base + 2}, 7});
  }
  VECTOR3 V(uint32_t t, int k) const {
    const Vertex& p = vertices[triangles[t].i[k]];
    return {p.x, p.y, p.z};
  }
};

// n x n cells of the given size centred on the origin, two triangles a cell.
template <class Height>
void MakeGrid(TestMesh* m, int n, float cell, Height height) {
  const float half = 0.5f * n * cell;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const float x = -half + j * cell, z = -half + i * cell;
      m->vertices.push_back({x, height(x, z), z, 0, 0});
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const uint32_t q = static_cast<uint32_t>(i * (n + 1) + j);
      const uint32_t w = static_cast<uint32_t>(n + 1);
      m->triangles.push_back({{q + 1, q, q + w}, 0});
      m->triangles.push_back({{q + w + 1, q + 1, q + w}, 0});
    }
  }
  m->Build();
}

float Terrain(float x, float z) { return 0.185f * std::sin(0.19f * x) * std::cos(0.135f * z); }

// ---------------------------------------------------------------- placement

MATRIX4 RandomPlacement(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1, 1);
  float q[4];
  float len = 0;
  do {
    for (float& c : q) c = u(rng);
    len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  } while (len < 0.1f);
  for (float& c : q) c /= len;
  MATRIX4 m;
  XMatrixFromQuaternion(&m, q[0], q[1], q[2], q[3], 3 * u(rng), 3 * u(rng), 3 * u(rng), true);
  return m;
}

VECTOR3 Place(const VECTOR3& p, const MATRIX4* m) {
  if (m == nullptr) return p;
  VECTOR3 out;
  TransformPoint(&out, p, *m);
  return out;
}

// ---------------------------------------------------------------- reference (double)

using namespace mesh_ref;

void WorldTri(const TestMesh& m, uint32_t t, const MATRIX4* world, D3 out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = ToD(Place(m.V(t, k), world));
}

// Checks got against the reference: every triangle the shrunk shape touches
// is in, every one in is touched by the grown shape; ascending and unique.
template <class Touches>  // touches(triangle, grow) in world space
void ExpectSameTriangles(const TestMesh& m, const std::vector<uint32_t>& got, Touches touches, const char* what) {
  ASSERT_TRUE(std::is_sorted(got.begin(), got.end())) << what;
  ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << what;
  for (uint32_t t = 0; t < m.triangles.size(); ++t) {
    const bool in = std::binary_search(got.begin(), got.end(), t);
    if (in) {
      EXPECT_TRUE(touches(t, kEps)) << what << ": triangle " << t << " reported but apart";
    } else {
      EXPECT_FALSE(touches(t, -kEps)) << what << ": triangle " << t << " touched but missed";
    }
  }
}

struct Shapes {
  std::mt19937 rng{1234};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  VECTOR3 Near(float spread, float y_lo, float y_hi) {
    return {Uniform(-spread, spread), Uniform(y_lo, y_hi), Uniform(-spread, spread)};
  }
  VECTOR3 Unit() {
    VECTOR3 v;
    do {
      v = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    } while (v.Length() < 0.1f || v.Length() > 1);
    return v.Normalized();
  }
  OBB Box(const VECTOR3& centre) {
    const VECTOR3 a = Unit();
    VECTOR3 b = Unit();
    const VECTOR3 c = VECTOR3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}.Normalized();
    b = VECTOR3{c.y * a.z - c.z * a.y, c.z * a.x - c.x * a.z, c.x * a.y - c.y * a.x};
    return {centre, {Uniform(0.05f, 1.5f), Uniform(0.05f, 1.5f), Uniform(0.05f, 1.5f)}, {a, b, c}};
  }
};

class AabbQueries : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 0) {
      MakeGrid(&mesh_, 16, 0.5f, [](float, float) { return 0.0f; });
    } else {
      MakeGrid(&mesh_, 24, 0.6f, Terrain);
    }
  }
  TestMesh mesh_;
};

INSTANTIATE_TEST_SUITE_P(GridAndTerrain, AabbQueries, ::testing::Values(0, 1));

// ---------------------------------------------------------------- volume queries

TEST_P(AabbQueries, SpheresTouchWhatBruteForceTouches) {
  Shapes s;
  SphereCollider collider;
  SphereCache cache;
  std::mt19937 placement_rng(99);
  size_t touched = 0;
  for (int i = 0; i < 400; ++i) {
    const MATRIX4 placement = RandomPlacement(placement_rng);
    const MATRIX4* world = i % 2 ? &placement : nullptr;
    const Sphere local{s.Near(4, -0.6f, 0.6f), s.Uniform(0.01f, 1.2f)};
    const Sphere sphere{Place(local.center, world), local.radius};
    ASSERT_TRUE(collider.Collide(cache, sphere, mesh_.model, world));
    EXPECT_EQ(collider.GetContactStatus(), !cache.touched.empty());
    touched += cache.touched.size();
    ExpectSameTriangles(
        mesh_, cache.touched,
        [&](uint32_t t, double grow) {
          D3 tri[3];
          WorldTri(mesh_, t, world, tri);
          return PointTri(ToD(sphere.center), tri) <= sphere.radius + grow;
        },
        "sphere");
  }
  EXPECT_GT(touched, 400u);  // the shapes do reach the surface
}

TEST_P(AabbQueries, BoxesTouchWhatBruteForceTouches) {
  Shapes s;
  OBBCollider collider;
  OBBCache cache;
  std::mt19937 placement_rng(98);
  size_t touched = 0;
  for (int i = 0; i < 400; ++i) {
    const MATRIX4 placement = RandomPlacement(placement_rng);
    const MATRIX4* world = i % 2 ? &placement : nullptr;
    OBB box = s.Box(s.Near(4, -0.8f, 0.8f));
    box.center = Place(box.center, world);
    ASSERT_TRUE(collider.Collide(cache, box, mesh_.model, world));
    touched += cache.touched.size();
    ExpectSameTriangles(
        mesh_, cache.touched,
        [&](uint32_t t, double grow) {
          D3 tri[3], local[3];
          WorldTri(mesh_, t, world, tri);
          for (int k = 0; k < 3; ++k) {
            const D3 d = tri[k] - ToD(box.center);
            local[k] = {Dot(d, ToD(box.axis[0])), Dot(d, ToD(box.axis[1])), Dot(d, ToD(box.axis[2]))};
          }
          return BoxTriRef(local, {box.extents.x + grow, box.extents.y + grow, box.extents.z + grow});
        },
        "box");
  }
  EXPECT_GT(touched, 400u);
}

TEST_P(AabbQueries, CapsulesTouchWhatBruteForceTouches) {
  Shapes s;
  LSSCollider collider;
  LSSCache cache;
  std::mt19937 placement_rng(97);
  size_t touched = 0;
  for (int i = 0; i < 400; ++i) {
    const MATRIX4 placement = RandomPlacement(placement_rng);
    const MATRIX4* world = i % 2 ? &placement : nullptr;
    const VECTOR3 a = s.Near(4, -0.8f, 0.8f);
    // Every fifth capsule is a sphere (both ends together).
    const VECTOR3 b = i % 5 == 0 ? a : a.Add(s.Unit().Scale(s.Uniform(0.1f, 3)));
    const LSS capsule{Place(a, world), Place(b, world), s.Uniform(0.01f, 0.8f)};
    ASSERT_TRUE(collider.Collide(cache, capsule, mesh_.model, world));
    touched += cache.touched.size();
    ExpectSameTriangles(
        mesh_, cache.touched,
        [&](uint32_t t, double grow) {
          D3 tri[3];
          WorldTri(mesh_, t, world, tri);
          return SegTri(ToD(capsule.p0), ToD(capsule.p1), tri) <= capsule.radius + grow;
        },
        "capsule");
  }
  EXPECT_GT(touched, 400u);
}

// Temporal coherence only saves work: a moving shape touches the same
// triangles with it as without it. First contact reports one touched triangle.
TEST_P(AabbQueries, CoherenceAndFirstContactAgreeWithPlainQueries) {
  SphereCollider plain_s, coherent_s, first_s;
  OBBCollider plain_b, coherent_b;
  LSSCollider plain_l, coherent_l;
  coherent_s.SetTemporalCoherence(true);
  coherent_b.SetTemporalCoherence(true);
  coherent_l.SetTemporalCoherence(true);
  first_s.SetFirstContact(true);
  first_s.SetTemporalCoherence(true);
  SphereCache ps, cs, fs;
  OBBCache pb, cb;
  LSSCache pl, cl;
  Shapes s;
  const OBB shape = s.Box({0, 0, 0});
  int reused = 0;
  for (int i = 0; i < 300; ++i) {
    const float step = 0.013f * i;
    const VECTOR3 c{-3 + step, 0.3f * std::sin(step * 3), -2 + 0.5f * step};
    const Sphere sphere{c, 0.45f};
    plain_s.Collide(ps, sphere, mesh_.model);
    const bool kept = cs.fat_valid;
    coherent_s.Collide(cs, sphere, mesh_.model);
    reused += kept && cs.center.x != c.x;
    EXPECT_EQ(ps.touched, cs.touched) << i;
    first_s.Collide(fs, sphere, mesh_.model);
    ASSERT_EQ(fs.touched.size(), ps.touched.empty() ? 0u : 1u) << i;
    if (!fs.touched.empty()) {
      EXPECT_TRUE(std::binary_search(ps.touched.begin(), ps.touched.end(), fs.touched[0]));
    }

    OBB box = shape;
    box.center = c;
    plain_b.Collide(pb, box, mesh_.model);
    coherent_b.Collide(cb, box, mesh_.model);
    EXPECT_EQ(pb.touched, cb.touched) << i;

    const LSS capsule{c, c.Add({0.4f, 0.1f, 0.2f}), 0.3f};
    plain_l.Collide(pl, capsule, mesh_.model);
    coherent_l.Collide(cl, capsule, mesh_.model);
    EXPECT_EQ(pl.touched, cl.touched) << i;
  }
  EXPECT_GT(reused, 100);  // the fat sphere was reused, not rebuilt every time
}

// Without primitive tests a query reports the triangles whose boxes it meets.
TEST_P(AabbQueries, WithoutPrimitiveTestsBoxesAnswer) {
  Shapes s;
  SphereCollider collider;
  collider.SetPrimitiveTests(false);
  SphereCollider exact;
  SphereCache cache, exact_cache;
  for (int i = 0; i < 200; ++i) {
    const Sphere sphere{s.Near(4, -0.6f, 0.6f), s.Uniform(0.01f, 1.0f)};
    collider.Collide(cache, sphere, mesh_.model);
    exact.Collide(exact_cache, sphere, mesh_.model);
    EXPECT_TRUE(std::includes(cache.touched.begin(), cache.touched.end(), exact_cache.touched.begin(),
                              exact_cache.touched.end()));
    ExpectSameTriangles(
        mesh_, cache.touched,
        [&](uint32_t t, double grow) {
          double d2 = 0;
          for (int k = 0; k < 3; ++k) {
            double lo = 1e300, hi = -1e300;
            for (int v = 0; v < 3; ++v) {
              const double c = (&mesh_.vertices[mesh_.triangles[t].i[v]].x)[k];
              lo = std::min(lo, c), hi = std::max(hi, c);
            }
            const double p = (&sphere.center.x)[k];
            const double e = p < lo ? lo - p : p > hi ? p - hi : 0;
            d2 += e * e;
          }
          return std::sqrt(d2) <= sphere.radius + grow;
        },
        "sphere against boxes");
  }
}

// ---------------------------------------------------------------- rays

TEST_P(AabbQueries, RaysHitWhatBruteForceHits) {
  Shapes s;
  RayCollider closest, all;
  CollisionFaces closest_faces, all_faces;
  closest.SetDestination(&closest_faces);
  all.SetDestination(&all_faces);
  all.SetClosestHit(false);
  std::mt19937 placement_rng(96);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    const MATRIX4 placement = RandomPlacement(placement_rng);
    const MATRIX4* world = i % 2 ? &placement : nullptr;
    const VECTOR3 o = s.Near(5, -2, 2);
    VECTOR3 d = s.Unit();
    if (i % 3 == 0) d = VECTOR3{d.x * 0.2f, d.y > 0 ? -1.0f : 1.0f, d.z * 0.2f}.Normalized();
    const float length = s.Uniform(0.5f, 12);
    const Ray ray{Place(o, world), Place(d, world).Sub(Place({0, 0, 0}, world))};
    closest.SetMaxDist(length);
    all.SetMaxDist(length);
    ASSERT_TRUE(closest.Collide(ray, mesh_.model, world));
    ASSERT_TRUE(all.Collide(ray, mesh_.model, world));

    // Reference: every triangle's hit by the plane and inside test, in double.
    // Borderline: a hit within kEps of an edge, of either end of the ray, or
    // a ray grazing the plane.
    struct Hit {
      double t;
      uint32_t id;
    };
    std::vector<Hit> ref;
    std::vector<uint32_t> borderline;
    const D3 O = ToD(ray.origin), D = ToD(ray.direction) * (1 / Len(ToD(ray.direction)));
    for (uint32_t t = 0; t < mesh_.triangles.size(); ++t) {
      D3 tri[3];
      WorldTri(mesh_, t, world, tri);
      const D3 n = Cross(tri[1] - tri[0], tri[2] - tri[0]);
      const double dn = Dot(D, n);
      if (std::fabs(dn) < 1e-6 * Len(n)) {
        borderline.push_back(t);
        continue;
      }
      const double th = Dot(tri[0] - O, n) / dn;
      const D3 p = O + D * th;
      const bool inside = PointTri(p, tri) < 1e-12;
      double edge = 1e300;
      for (int k = 0; k < 3; ++k) edge = std::min(edge, SegSeg(p, p, tri[k], tri[(k + 1) % 3]));
      if (edge < kEps || std::fabs(th) < kEps || std::fabs(th - length) < kEps) borderline.push_back(t);
      if (inside && th >= 0 && th <= length) ref.push_back({th, t});
    }
    auto is_borderline = [&](uint32_t t) {
      return std::find(borderline.begin(), borderline.end(), t) != borderline.end();
    };
    for (const CollisionFace& f : all_faces) {
      const bool found = std::any_of(ref.begin(), ref.end(), [&](const Hit& h) { return h.id == f.face_id; });
      EXPECT_TRUE(found || is_borderline(f.face_id)) << "ray " << i << " face " << f.face_id;
    }
    for (const Hit& h : ref) {
      const bool found =
          std::any_of(all_faces.begin(), all_faces.end(), [&](const CollisionFace& f) { return f.face_id == h.id; });
      EXPECT_TRUE(found || is_borderline(h.id)) << "ray " << i << " missed face " << h.id;
      for (const CollisionFace& f : all_faces) {
        if (f.face_id == h.id) {
          EXPECT_NEAR(f.distance, h.t, 1e-3);
        }
      }
    }
    for (size_t k = 1; k < all_faces.size(); ++k) {
      EXPECT_LE(all_faces[k - 1].distance, all_faces[k].distance);
    }
    ASSERT_EQ(closest_faces.size(), all_faces.empty() ? 0u : 1u);
    EXPECT_EQ(closest.GetContactStatus(), !all_faces.empty());
    if (!all_faces.empty()) {
      EXPECT_EQ(closest_faces[0].face_id, all_faces[0].face_id);
      EXPECT_EQ(closest_faces[0].distance, all_faces[0].distance);
      ++hits;
    }
  }
  EXPECT_GT(hits, 60);
}

// ---------------------------------------------------------------- tree against tree

TEST_P(AabbQueries, TreesOverlapWherePairsOfTrianglesDo) {
  TestMesh other;
  MakeGrid(&other, 6, 0.5f, [](float x, float z) { return 0.3f * std::sin(2 * x + z); });
  AABBTreeCollider collider;
  BVTCache cache;
  cache.model0 = &mesh_.model;
  cache.model1 = &other.model;
  std::mt19937 rng(5);
  size_t total = 0;
  for (int i = 0; i < 40; ++i) {
    const MATRIX4 p0 = RandomPlacement(rng);
    MATRIX4 p1 = RandomPlacement(rng);
    // Bring the second mesh near the first's surface.
    const MATRIX4* w0 = i % 4 == 0 ? nullptr : &p0;
    const VECTOR3 near = Place(
        {std::uniform_real_distribution<float>(-2, 2)(rng), 0, std::uniform_real_distribution<float>(-2, 2)(rng)}, w0);
    p1.m[12] = near.x, p1.m[13] = near.y, p1.m[14] = near.z;
    ASSERT_TRUE(collider.Collide(cache, w0, &p1));
    const Pair* pairs = collider.GetPairs();
    const uint32_t count = collider.GetNbPairs();
    total += count;
    EXPECT_EQ(collider.GetContactStatus(), count > 0);
    for (uint32_t k = 1; k < count; ++k) {
      ASSERT_TRUE(pairs[k - 1].id0 < pairs[k].id0 ||
                  (pairs[k - 1].id0 == pairs[k].id0 && pairs[k - 1].id1 < pairs[k].id1));
    }
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (uint32_t k = 0; k < count; ++k) got.emplace_back(pairs[k].id0, pairs[k].id1);
    // First contact stops at one of these pairs and remembers it.
    AABBTreeCollider first;
    first.SetFirstContact(true);
    BVTCache first_cache = cache;
    ASSERT_TRUE(first.Collide(first_cache, w0, &p1));
    ASSERT_EQ(first.GetNbPairs(), count ? 1u : 0u);
    if (count) {
      const Pair p = first.GetPairs()[0];
      EXPECT_TRUE(std::binary_search(got.begin(), got.end(), std::make_pair(p.id0, p.id1)));
      EXPECT_EQ(first_cache.id0, p.id0);
      EXPECT_EQ(first_cache.id1, p.id1);
    }
    for (uint32_t a = 0; a < mesh_.triangles.size(); ++a) {
      D3 ta[3];
      WorldTri(mesh_, a, w0, ta);
      for (uint32_t b = 0; b < other.triangles.size(); ++b) {
        D3 tb[3];
        WorldTri(other, b, &p1, tb);
        const bool in = std::binary_search(got.begin(), got.end(), std::make_pair(a, b));
        // Far apart by their bounding spheres: no need for the full distance.
        const D3 ca = (ta[0] + ta[1] + ta[2]) * (1.0 / 3), cb = (tb[0] + tb[1] + tb[2]) * (1.0 / 3);
        double ra = 0, rb = 0;
        for (int k = 0; k < 3; ++k) ra = std::max(ra, Len(ta[k] - ca)), rb = std::max(rb, Len(tb[k] - cb));
        const double d = Len(ca - cb) > ra + rb + 1 ? 1.0 : TriTri(ta, tb);
        if (in) {
          EXPECT_LE(d, kEps) << "pair " << a << ", " << b << " reported but apart";
        } else if (d == 0) {
          // Missing is fine only when triangles shrunk by kEps come apart.
          D3 sa[3], sb[3];
          Shrink(ta, sa);
          Shrink(tb, sb);
          EXPECT_GT(TriTri(sa, sb), 0) << "pair " << a << ", " << b << " overlaps but missed";
        }
      }
    }
  }
  EXPECT_GT(total, 40u);
}

// ---------------------------------------------------------------- placement

// A mesh placed by a matrix answers like a copy of its vertices moved there.
TEST(AabbPlacement, PlacedMeshAnswersLikeMovedVertices) {
  TestMesh local, moved;
  MakeGrid(&local, 20, 0.5f, Terrain);
  std::mt19937 rng(11);
  const MATRIX4 placement = RandomPlacement(rng);
  moved.vertices = local.vertices;
  moved.triangles = local.triangles;
  for (Vertex& v : moved.vertices) {
    VECTOR3 p;
    TransformPoint(&p, {v.x, v.y, v.z}, placement);
    v.x = p.x, v.y = p.y, v.z = p.z;
  }
  moved.Build();
  Shapes s;
  SphereCollider sc;
  SphereCache a, b;
  RayCollider rc;
  CollisionFaces fa, fb;
  int same = 0;
  for (int i = 0; i < 300; ++i) {
    const Sphere sphere{Place(s.Near(4, -0.5f, 0.5f), &placement), s.Uniform(0.05f, 0.8f)};
    sc.Collide(a, sphere, local.model, &placement);
    sc.Collide(b, sphere, moved.model, nullptr);
    same += a.touched == b.touched;
    const Ray ray{Place(s.Near(4, 1, 2), &placement), Place({0, -1, 0}, &placement).Sub(Place({0, 0, 0}, &placement))};
    rc.SetDestination(&fa);
    rc.Collide(ray, local.model, &placement);
    rc.SetDestination(&fb);
    rc.Collide(ray, moved.model, nullptr);
    ASSERT_EQ(fa.size(), fb.size());
    if (!fa.empty()) {
      EXPECT_NEAR(fa[0].distance, fb[0].distance, 1e-4);
      EXPECT_NEAR(fa[0].u, fb[0].u, 1e-3);
      EXPECT_NEAR(fa[0].v, fb[0].v, 1e-3);
    }
  }
  EXPECT_GE(same, 298);  // only a shape within rounding of a triangle may differ
}

// ---------------------------------------------------------------- ray table

struct RayCase {
  const char* name;
  VECTOR3 origin, direction;
  float length;
  bool closest, culling;
  std::vector<uint32_t> faces;  // expected, in order
  float distance;               // of the first
};

TEST(AabbRays, Table) {
  // 0: horizontal triangle at y = 0, front side up; 1 and 2: stacked copies
  // at y = -1 (front down) and y = -2; 3: a neighbour of 0 sharing its edge
  // x + z = 2; 4 and 5: the same triangle twice at y = 5.
  TestMesh m;
  m.Add({0, 0, 0}, {0, 0, 2}, {2, 0, 0});
  m.Add({0, -1, 0}, {2, -1, 0}, {0, -1, 2});
  m.Add({0, -2, 0}, {0, -2, 2}, {2, -2, 0});
  m.Add({2, 0, 2}, {2, 0, 0}, {0, 0, 2});
  m.Add({10, 5, 10}, {10, 5, 12}, {12, 5, 10});
  m.Add({10, 5, 10}, {10, 5, 12}, {12, 5, 10});
  m.Build();
  const std::vector<RayCase> cases = {
      {"down onto the face at 4", {0.5f, 4, 0.5f}, {0, -1, 0}, 10, true, false, {0}, 4},
      {"too short", {0.5f, 4, 0.5f}, {0, -1, 0}, 3, true, false, {}, 0},
      {"exactly long enough", {0.5f, 4, 0.5f}, {0, -1, 0}, 4, true, false, {0}, 4},
      {"non-unit direction keeps true distances", {0.5f, 4, 0.5f}, {0, -8, 0}, 10, true, false, {0}, 4},
      {"from below hits the back side", {0.5f, -0.5f, 0.5f}, {0, 1, 0}, 10, true, false, {0}, 0.5f},
      {"culling skips the back side", {0.5f, -0.5f, 0.5f}, {0, 1, 0}, 10, true, true, {}, 0},
      {"culling keeps the front side", {0.5f, 4, 0.5f}, {0, -1, 0}, 10, true, true, {0}, 4},
      {"stacked: nearest only", {0.5f, 4, 0.5f}, {0, -1, 0}, 10, true, false, {0}, 4},
      {"stacked: all, nearest first", {0.5f, 4, 0.5f}, {0, -1, 0}, 10, false, false, {0, 1, 2}, 4},
      {"stacked from below", {0.5f, -3, 0.5f}, {0, 1, 0}, 10, false, false, {2, 1, 0}, 1},
      {"shared edge: lower index", {1, 3, 1}, {0, -1, 0}, 10, true, false, {0}, 3},
      {"shared edge: both", {1, 3, 1}, {0, -1, 0}, 1e30f, false, false, {0, 3, 1, 2}, 3},
      {"twin faces: lower index", {11, 6, 10.5f}, {0, -1, 0}, 10, true, false, {4}, 1},
      {"twin faces: both, by index", {11, 6, 10.5f}, {0, -1, 0}, 10, false, false, {4, 5}, 1},
      {"origin on the face", {0.5f, 0, 0.5f}, {0, -1, 0}, 0.5f, true, false, {0}, 0},
      {"pointing away", {0.5f, 4, 0.5f}, {0, 1, 0}, 10, true, false, {}, 0},
      {"in the face's plane", {-1, 0, 0.5f}, {1, 0, 0}, 10, true, false, {}, 0},
      {"through a corner", {0, 1, 0}, {0, -1, 0}, 10, true, false, {0}, 1},
      {"just outside an edge", {1.0001f, 1, 1.0001f}, {0, -1, 0}, 1.5f, true, false, {3}, 1},
      {"zero direction", {0.5f, 4, 0.5f}, {0, 0, 0}, 10, true, false, {}, 0},
  };
  RayCollider rc;
  CollisionFaces faces;
  rc.SetDestination(&faces);
  for (const RayCase& c : cases) {
    rc.SetMaxDist(c.length);
    rc.SetClosestHit(c.closest);
    rc.SetCulling(c.culling);
    ASSERT_TRUE(rc.Collide({c.origin, c.direction}, m.model)) << c.name;
    std::vector<uint32_t> ids;
    for (const CollisionFace& f : faces) ids.push_back(f.face_id);
    EXPECT_EQ(ids, c.faces) << c.name;
    EXPECT_EQ(rc.GetContactStatus(), !c.faces.empty()) << c.name;
    if (!faces.empty()) {
      EXPECT_FLOAT_EQ(faces[0].distance, c.distance) << c.name;
    }
    for (const CollisionFace& f : faces) {
      // The barycentric coordinates name the hit point.
      const VECTOR3 p0 = m.V(f.face_id, 0), p1 = m.V(f.face_id, 1), p2 = m.V(f.face_id, 2);
      const VECTOR3 hit = p0.Add(p1.Sub(p0).Scale(f.u)).Add(p2.Sub(p0).Scale(f.v));
      const VECTOR3 expect = c.origin.Add(c.direction.Normalized().Scale(f.distance));
      EXPECT_NEAR(hit.x, expect.x, 1e-5) << c.name;
      EXPECT_NEAR(hit.y, expect.y, 1e-5) << c.name;
      EXPECT_NEAR(hit.z, expect.z, 1e-5) << c.name;
    }
  }
  // The barycentric values themselves: (0.5, 0.5) on face 0 is u along
  // p0 -> p1 (z) and v along p0 -> p2 (x).
  rc.SetClosestHit(true);
  rc.SetCulling(false);
  rc.SetMaxDist(10);
  rc.Collide({{0.5f, 4, 0.25f}, {0, -1, 0}}, m.model);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_FLOAT_EQ(faces[0].u, 0.125f);
  EXPECT_FLOAT_EQ(faces[0].v, 0.25f);
}

TEST(AabbRays, FirstContactAndItsCache) {
  TestMesh m;
  MakeGrid(&m, 8, 1, [](float, float) { return 0.0f; });
  RayCollider rc;
  CollisionFaces faces;
  rc.SetDestination(&faces);
  rc.SetTemporalCoherence(true);
  EXPECT_NE(rc.ValidateSettings(), nullptr);  // coherence needs first contact
  EXPECT_FALSE(rc.Collide({{0.5f, 1, 0.5f}, {0, -1, 0}}, m.model));
  rc.SetFirstContact(true);
  EXPECT_EQ(rc.ValidateSettings(), nullptr);
  uint32_t cache = 12345678;  // out of range: ignored
  ASSERT_TRUE(rc.Collide({{0.3f, 1, 0.2f}, {0, -1, 0}}, m.model, nullptr, &cache));
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(cache, faces[0].face_id);
  const uint32_t first = cache;
  ASSERT_TRUE(rc.Collide({{0.35f, 1, 0.2f}, {0, -1, 0}}, m.model, nullptr, &cache));
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].face_id, first);
  ASSERT_TRUE(rc.Collide({{3.5f, 1, 3.2f}, {0, -1, 0}}, m.model, nullptr, &cache));
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NE(faces[0].face_id, first);
}

// ---------------------------------------------------------------- boundaries

TEST(AabbBoundaries, ExactTouchingCounts) {
  // One triangle in y = 0 with corners (0,0,0), (0,0,2), (2,0,0).
  TestMesh m;
  m.Add({0, 0, 0}, {0, 0, 2}, {2, 0, 0});
  m.Build();
  struct Case {
    const char* name;
    VECTOR3 centre;
    float radius;
    bool touches;
  };
  const Case spheres[] = {
      {"face", {0.5f, 0.25f, 0.5f}, 0.25f, true},
      {"face, a hair away", {0.5f, 0.25f, 0.5f}, 0.2499f, false},
      {"below the face", {0.5f, -0.75f, 0.5f}, 0.75f, true},
      {"edge", {-0.5f, 0, 1}, 0.5f, true},
      {"corner", {-3, 4, 0}, 5, true},
      {"corner, a hair away", {-3, 4, 0}, 4.999f, false},
      {"zero radius on the face", {0.5f, 0, 0.5f}, 0, true},
      {"negative radius", {0.5f, 0, 0.5f}, -1, false},
      {"not a number", {NAN, 0, 0.5f}, 1, false},
      {"infinite radius", {0.5f, 9, 0.5f}, INFINITY, true},
  };
  SphereCollider sc;
  SphereCache sphere_cache;
  LSSCollider lc;
  LSSCache lss_cache;
  for (const Case& c : spheres) {
    ASSERT_TRUE(sc.Collide(sphere_cache, {c.centre, c.radius}, m.model));
    EXPECT_EQ(sc.GetContactStatus(), c.touches) << c.name;
    // A capsule with both ends at the centre is the same sphere.
    ASSERT_TRUE(lc.Collide(lss_cache, {c.centre, c.centre, c.radius}, m.model));
    EXPECT_EQ(lc.GetContactStatus(), c.touches) << c.name;
  }
  // A capsule lying along x at height 0.5 with radius 0.5 rests on the face.
  lc.Collide(lss_cache, {{-1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0.5f}, m.model);
  EXPECT_TRUE(lc.GetContactStatus());
  lc.Collide(lss_cache, {{-1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0.499f}, m.model);
  EXPECT_FALSE(lc.GetContactStatus());
  // A segment piercing the face touches with radius 0.
  lc.Collide(lss_cache, {{0.5f, -1, 0.5f}, {0.5f, 1, 0.5f}, 0}, m.model);
  EXPECT_TRUE(lc.GetContactStatus());

  // Boxes: resting on the face, touching the edge x + z = 2 with a face, and
  // turned 45 degrees so that an edge touches the corner (2, 0, 0).
  OBBCollider bc;
  OBBCache box_cache;
  const VECTOR3 I[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bc.Collide(box_cache, {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {I[0], I[1], I[2]}}, m.model);
  EXPECT_TRUE(bc.GetContactStatus());
  bc.Collide(box_cache, {{0.5f, 0.5f, 0.5f}, {0.5f, 0.4999f, 0.5f}, {I[0], I[1], I[2]}}, m.model);
  EXPECT_FALSE(bc.GetContactStatus());
  bc.Collide(box_cache, {{3, 0, 0}, {1, 1, 1}, {I[0], I[1], I[2]}}, m.model);
  EXPECT_TRUE(bc.GetContactStatus());
  bc.Collide(box_cache, {{3.0001f, 0, 0}, {1, 1, 1}, {I[0], I[1], I[2]}}, m.model);
  EXPECT_FALSE(bc.GetContactStatus());

  // Two triangles sharing only an edge, or only a corner, overlap.
  TestMesh edge, corner, apart;
  edge.Add({0, 0, 0}, {2, 0, 0}, {0, 5, 0});
  edge.Build();
  corner.Add({2, 0, 0}, {3, 1, 0}, {3, 0, 1});
  corner.Build();
  apart.Add({2.001f, 0, 0}, {3, 1, 0}, {3, 0, 1});
  apart.Build();
  AABBTreeCollider tc;
  BVTCache cache;
  cache.model0 = &m.model;
  for (auto [other, expect] : {std::pair{&edge, true}, std::pair{&corner, true}, std::pair{&apart, false}}) {
    cache.model1 = &other->model;
    ASSERT_TRUE(tc.Collide(cache));
    EXPECT_EQ(tc.GetNbPairs(), expect ? 1u : 0u);
  }
}

TEST(AabbBoundaries, DegenerateTrianglesAreSegmentsAndPoints) {
  TestMesh m;
  m.Add({0, 0, 0}, {2, 0, 0}, {1, 0, 0});   // a segment along x
  m.Add({5, 0, 0}, {5, 0, 0}, {5, 0, 0});   // a point
  m.Add({9, 0, 0}, {9, 0, 0}, {10, 0, 0});  // a segment with a doubled corner
  m.Build();
  SphereCollider sc;
  SphereCache cache;
  sc.Collide(cache, {{1, 1, 0}, 1}, m.model);
  EXPECT_EQ(cache.touched, std::vector<uint32_t>{0});
  sc.Collide(cache, {{1, 1, 0}, 0.999f}, m.model);
  EXPECT_TRUE(cache.touched.empty());
  sc.Collide(cache, {{5, 0, 2}, 2}, m.model);
  EXPECT_EQ(cache.touched, std::vector<uint32_t>{1});
  sc.Collide(cache, {{9.5f, 0, 0.5f}, 0.5f}, m.model);
  EXPECT_EQ(cache.touched, std::vector<uint32_t>{2});
  OBBCollider bc;
  OBBCache box_cache;
  bc.Collide(box_cache, {{5, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, m.model);
  EXPECT_EQ(box_cache.touched, std::vector<uint32_t>{1});
  // Rays never hit a triangle without an area.
  RayCollider rc;
  CollisionFaces faces;
  rc.SetDestination(&faces);
  rc.Collide({{1, 1, 0}, {0, -1, 0}}, m.model);
  EXPECT_TRUE(faces.empty());
}

TEST(AabbBoundaries, EmptyBrokenAndSingleMeshes) {
  TestMesh empty;
  empty.Build();
  EXPECT_TRUE(empty.model.IsBuilt());
  EXPECT_EQ(empty.model.GetNbTriangles(), 0u);
  VECTOR3 lo, hi;
  EXPECT_FALSE(empty.model.GetBounds(&lo, &hi));
  SphereCollider sc;
  SphereCache cache;
  EXPECT_TRUE(sc.Collide(cache, {{0, 0, 0}, 100}, empty.model));
  EXPECT_FALSE(sc.GetContactStatus());
  RayCollider rc;
  EXPECT_TRUE(rc.Collide({{0, 1, 0}, {0, -1, 0}}, empty.model));
  EXPECT_FALSE(rc.GetContactStatus());

  // A model never built refuses every query.
  Model unbuilt;
  EXPECT_FALSE(sc.Collide(cache, {{0, 0, 0}, 1}, unbuilt));
  EXPECT_FALSE(rc.Collide({{0, 1, 0}, {0, -1, 0}}, unbuilt));
  AABBTreeCollider tc;
  BVTCache pair_cache;
  EXPECT_FALSE(tc.Collide(pair_cache));

  // The interface refuses null pointers and short strides, keeping what it had.
  MeshInterface mi;
  const float v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint32_t t[3] = {0, 1, 2};
  EXPECT_FALSE(mi.SetPointers(nullptr, v));
  EXPECT_FALSE(mi.SetPointers(t, nullptr));
  EXPECT_TRUE(mi.SetPointers(t, v));
  EXPECT_FALSE(mi.SetStrides(0, 12));
  EXPECT_FALSE(mi.SetStrides(12, 8));
  mi.SetNbTriangles(1);
  mi.SetNbVertices(3);
  EXPECT_FALSE(mi.IsValid());  // no strides yet
  Model model;
  EXPECT_FALSE(model.Build(mi));
  EXPECT_FALSE(model.IsBuilt());
  EXPECT_TRUE(mi.SetStrides(12, 12));
  ASSERT_TRUE(model.Build(mi));
  EXPECT_EQ(model.GetNbTriangles(), 1u);
  ASSERT_TRUE(model.GetBounds(&lo, &hi));
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(hi.z, 1);
  sc.Collide(cache, {{0.2f, 0.1f, 0.2f}, 0.1f}, model);
  EXPECT_EQ(cache.touched, std::vector<uint32_t>{0});
  CollisionFaces faces;
  rc.SetDestination(&faces);
  rc.Collide({{0.2f, 1, 0.2f}, {0, -1, 0}}, model);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_FLOAT_EQ(faces[0].distance, 1);

  // Triangles naming a vertex past the end, or a non-finite one, stay out of
  // the tree: nothing reads past the vertex array.
  TestMesh broken;
  broken.Add({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  broken.Add({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  broken.Add({0, 0, 0}, {NAN, 0, 0}, {0, 0, 1});
  broken.Add({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  broken.triangles[1].i[2] = 1000000;
  broken.Build();
  EXPECT_EQ(broken.model.GetNbTriangles(), 2u);
  sc.Collide(cache, {{0.2f, 0, 0.2f}, 0.5f}, broken.model);
  EXPECT_EQ(cache.touched, (std::vector<uint32_t>{0, 3}));
}

TEST(AabbTree, QueriesStopAllocatingOnceTheirListsHaveGrown) {
  TestMesh a, b;
  MakeGrid(&a, 24, 0.5f, Terrain);
  MakeGrid(&b, 6, 0.5f, [](float x, float z) { return 0.2f * std::sin(x - z); });
  SphereCollider sc;
  SphereCache scache;
  OBBCollider oc;
  OBBCache ocache;
  LSSCollider lc;
  LSSCache lcache;
  RayCollider rc, all;
  CollisionFaces faces, all_faces;
  rc.SetDestination(&faces);
  all.SetDestination(&all_faces);
  all.SetClosestHit(false);
  AABBTreeCollider tc;
  BVTCache tcache;
  tcache.model0 = &a.model;
  tcache.model1 = &b.model;
  sc.SetTemporalCoherence(true);
  auto run = [&] {
    for (int i = 0; i < 50; ++i) {
      const VECTOR3 c{-4 + 0.16f * i, 0.1f, -3 + 0.1f * i};
      sc.Collide(scache, {c, 0.8f}, a.model);
      oc.Collide(ocache, {c, {0.6f, 0.3f, 0.5f}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, a.model);
      lc.Collide(lcache, {c, c.Add({1, 0.2f, 0}), 0.4f}, a.model);
      rc.Collide({c.Add({0, 2, 0}), {0.1f, -1, 0}}, a.model);
      all.Collide({c.Add({-3, 0.01f, 0}), {1, 0, 0.1f}}, a.model);
      MATRIX4 place;
      MatrixTranslation(&place, c.x, 0, c.z);
      tc.Collide(tcache, nullptr, &place);
    }
  };
  run();
  const size_t before = g_allocations.load();
  run();
  EXPECT_EQ(g_allocations.load(), before);
  EXPECT_FALSE(scache.touched.empty());
  EXPECT_GT(tc.GetNbPairs(), 0u);
}

TEST(AabbTree, FlatNodesOneTrianglePerLeaf) {
  TestMesh m;
  MakeGrid(&m, 32, 1, Terrain);
  const Model& model = m.model;
  ASSERT_EQ(model.GetNbTriangles(), 2048u);
  EXPECT_EQ(model.GetNbNodes(), 2048u);  // the header and n - 1 inner nodes
  EXPECT_LE(model.GetDepth(), 30u);
  // Every triangle is a leaf exactly once, inside every box above it.
  std::vector<int> seen(2048, 0);
  struct Item {
    uint32_t node;
    float lo[3], hi[3];
  };
  std::vector<Item> todo;
  const AABBNode* n = model.GetNodes();
  todo.push_back({0, {-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}});
  while (!todo.empty()) {
    const Item it = todo.back();
    todo.pop_back();
    for (int s = 0; s < (it.node == 0 ? 1 : 2); ++s) {
      const AABBNode& node = n[it.node];
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(node.min[s][k], it.lo[k]);
        ASSERT_LE(node.max[s][k], it.hi[k]);
      }
      const uint32_t c = node.child[s];
      if (c & kLeafBit) {
        const uint32_t id = c & ~kLeafBit;
        ++seen[id];
        for (int v = 0; v < 3; ++v) {
          for (int k = 0; k < 3; ++k) {
            const float x = (&m.vertices[m.triangles[id].i[v]].x)[k];
            EXPECT_GE(x, node.min[s][k]);
            EXPECT_LE(x, node.max[s][k]);
          }
        }
      } else {
        ASSERT_GT(c, it.node);  // depth-first: children after parents
        Item next{c, {}, {}};
        std::memcpy(next.lo, node.min[s], sizeof next.lo);
        std::memcpy(next.hi, node.max[s], sizeof next.hi);
        todo.push_back(next);
      }
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 2048);
  // Building again gives the same tree.
  Model again;
  ASSERT_TRUE(again.Build(m.mi));
  ASSERT_EQ(again.GetNbNodes(), model.GetNbNodes());
  EXPECT_EQ(std::memcmp(again.GetNodes(), model.GetNodes(), model.GetNbNodes() * sizeof(AABBNode)), 0);
  EXPECT_NE(again.GetBuildId(), model.GetBuildId());
}

}  // namespace
