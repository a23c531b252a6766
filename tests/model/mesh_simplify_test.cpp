// The mesh simplifier over its process-wide lists: the error and placement
// helpers, locks and the boundary, when a run ends, the lossless variant,
// closed and open surfaces reduced to a tenth, degenerate input, and the
// OBJ reader and writer.
#include "model/mesh_simplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fs/fs_test_support.h"

using namespace zqv;

namespace {

SimplifyLists& Lists() { return GetSimplifyLists(); }

struct SimplifyTest : testing::Test {
  void SetUp() override { clear_simplify_lists(); }
  void TearDown() override { clear_simplify_lists(); }
};

void AddVertex(double x, double y, double z) { Lists().vertices.push_back(MakeSimplifyVertex({x, y, z})); }
void AddTriangle(int32_t a, int32_t b, int32_t c) { Lists().triangles.push_back(MakeSimplifyTriangle(a, b, c)); }

// n x n vertices over [0, n - 1]^2 at height(x, y), two triangles a cell,
// wound counter-clockwise seen from +z. Attribute A is (x, 0, y).
template <class Height>
void AddGrid(int n, Height height) {
  const auto base = static_cast<int32_t>(Lists().vertices.size());
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      AddVertex(x, y, height(x, y));
      Lists().vertices.back().attributeA = {static_cast<double>(x), 0, static_cast<double>(y)};
    }
  }
  for (int y = 0; y + 1 < n; ++y) {
    for (int x = 0; x + 1 < n; ++x) {
      const int32_t a = base + y * n + x;
      AddTriangle(a, a + 1, a + n + 1);
      AddTriangle(a, a + n + 1, a + n);
    }
  }
}

void AddFlatGrid(int n) {
  AddGrid(n, [](int, int) { return 0.0; });
}

// A unit icosahedron split `levels` times, every vertex pushed onto the
// sphere, welded, wound outward.
void AddSphere(int levels) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  const double corners[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  auto push = [](double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    AddVertex(x / l, y / l, z / l);
    return static_cast<int32_t>(Lists().vertices.size() - 1);
  };
  for (const auto& c : corners) push(c[0], c[1], c[2]);
  std::vector<std::array<int32_t, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                               {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                               {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                               {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<int32_t, int32_t>, int32_t> middles;
    auto middle = [&](int32_t a, int32_t b) {
      const auto key = std::minmax(a, b);
      auto found = middles.find(key);
      if (found != middles.end()) return found->second;
      const SimplifyVec3 p = Lists().vertices[a].position;
      const SimplifyVec3 q = Lists().vertices[b].position;
      const int32_t m = push(p.x + q.x, p.y + q.y, p.z + q.z);
      middles[key] = m;
      return m;
    };
    std::vector<std::array<int32_t, 3>> split;
    for (const auto& f : faces) {
      const int32_t a = middle(f[0], f[1]), b = middle(f[1], f[2]), c = middle(f[2], f[0]);
      split.insert(split.end(), {{f[0], a, c}, {f[1], b, a}, {f[2], c, b}, {a, b, c}});
    }
    faces = split;
  }
  for (const auto& f : faces) AddTriangle(f[0], f[1], f[2]);
}

SimplifyVec3 At(int32_t triangle, int corner) {
  return Lists().vertices[Lists().triangles[triangle].v[corner]].position;
}

SimplifyVec3 Sub(SimplifyVec3 a, SimplifyVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SimplifyVec3 CrossOf(SimplifyVec3 a, SimplifyVec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double DotOf(SimplifyVec3 a, SimplifyVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Twice the signed area along +z of every live triangle, summed.
double FlatArea() {
  double area = 0;
  for (size_t t = 0; t < Lists().triangles.size(); ++t) {
    area += CrossOf(Sub(At(t, 1), At(t, 0)), Sub(At(t, 2), At(t, 0))).z;
  }
  return area / 2;
}

bool HasVertexAt(SimplifyVec3 p, double tolerance) {
  for (const SimplifyVertex& v : Lists().vertices) {
    if (std::fabs(v.position.x - p.x) <= tolerance && std::fabs(v.position.y - p.y) <= tolerance &&
        std::fabs(v.position.z - p.z) <= tolerance) {
      return true;
    }
  }
  return false;
}

void ExpectAllFinite() {
  for (const SimplifyVertex& v : Lists().vertices) {
    for (double value :
         {v.position.x, v.position.y, v.position.z, v.attributeA.x, v.attributeA.z, v.attributeB.x, v.attributeB.z}) {
      ASSERT_TRUE(std::isfinite(value));
    }
  }
  for (const SimplifyTriangle& t : Lists().triangles) {
    for (double value : {t.err[0], t.err[1], t.err[2], t.err[3], t.normal.x, t.normal.y, t.normal.z}) {
      ASSERT_TRUE(std::isfinite(value));
    }
  }
}

TEST(SimplifyHelpers, NumbersAndTheQuadricError) {
  EXPECT_EQ(clamp_value(5, 3, 1), 3);
  EXPECT_EQ(clamp_value(-5, 3, 1), 1);
  EXPECT_EQ(clamp_value(2, 3, 1), 2);
  EXPECT_EQ(lerp_value(2, 6, 0.25), 3);
  EXPECT_EQ(inverse_lerp_value(2, 6, 3), 0.25);
  EXPECT_EQ(inverse_lerp_value(4, 4, 9), 0) << "equal ends";

  // The plane x + 2y + 2z - 3 = 0 (unnormalised): the error is the squared
  // plane value.
  QuadricMatrix q(0.0);
  const double plane[4] = {1, 2, 2, -3};
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i; j < 4; ++j) q[k++] = plane[i] * plane[j];
  }
  EXPECT_DOUBLE_EQ(quadric_error(q, 1, 1, 1), 4.0);
  EXPECT_DOUBLE_EQ(quadric_error(q, 1, 0, 1), 0.0);
}

TEST(SimplifyHelpers, AttributeFrameReproducesALinearMapping) {
  // u = 0.5 + x, v = 0.5 + y over a triangle in z = 0; the middle
  // component stays the first corner's.
  const AttributeFrame frame =
      attribute_frame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 7, 0.5}, {1.5, 8, 0.5}, {0.5, 9, 1.5});
  const SimplifyVec3 a = apply_attribute_frame({0.25, 0.5, 0}, frame);
  EXPECT_DOUBLE_EQ(a.x, 0.75);
  EXPECT_DOUBLE_EQ(a.y, 7);
  EXPECT_DOUBLE_EQ(a.z, 1.0);

  // No area, or a mapping that collapses the triangle: the first corner's
  // attribute everywhere, never a NaN.
  const AttributeFrame flat = attribute_frame({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  const AttributeFrame same = attribute_frame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3});
  for (const AttributeFrame* f : {&flat, &same}) {
    const SimplifyVec3 b = apply_attribute_frame({5, 6, 7}, *f);
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 2);
    EXPECT_EQ(b.z, 3);
  }
}

TEST_F(SimplifyTest, EdgeTargetPlacesAtTheQuadricMinimumAndMapsTheAttributes) {
  AddVertex(0, 0, 0);
  AddVertex(1, 0, 0);
  AddVertex(0, 1, 0);
  // The planes x = 0.25, y = 0.5 and z = 0 meet at (0.25, 0.5, 0).
  QuadricMatrix& q = Lists().vertices[0].quadric;
  q[0] = 1, q[3] = -0.25, q[4] = 1, q[6] = -0.5, q[7] = 1, q[9] = 0.0625 + 0.25;
  Lists().vertices[0].attributeA = {0.5, 7, 0.5};
  Lists().vertices[1].attributeA = {1.5, 8, 0.5};
  Lists().vertices[2].attributeA = {0.5, 9, 1.5};
  Lists().vertices[0].attributeB = {0, 0, 0};
  Lists().vertices[1].attributeB = {0, 0, 0};
  Lists().vertices[2].attributeB = {0, 0, 0};

  SimplifyVec3 p, a, b;
  EXPECT_NEAR(edge_target(0, 1, 2, &p, &a, &b), 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(p.x, 0.25);
  EXPECT_DOUBLE_EQ(p.y, 0.5);
  EXPECT_DOUBLE_EQ(p.z, 0.0);
  EXPECT_DOUBLE_EQ(a.x, 0.75);
  EXPECT_DOUBLE_EQ(a.y, 7);
  EXPECT_DOUBLE_EQ(a.z, 1.0);
  EXPECT_EQ(b.x, 0) << "a mapping of equal attributes stays";

  // Both ends on the boundary: nothing is solved, the ends and the midpoint
  // compete. The first end and the midpoint tie (0.3125 each; the second
  // end costs 0.8125): the error takes the midpoint, the target the end.
  Lists().vertices[0].locked = Lists().vertices[1].locked = 1;
  EXPECT_EQ(edge_error(0, 1, &p), 0.3125);
  EXPECT_EQ(p.x, 0.5);
  EXPECT_EQ(edge_target(0, 1, 2, &p, &a, &b), 0.3125);
  EXPECT_EQ(p.x, 0.0);
}

TEST_F(SimplifyTest, InAFlatRegionTheTargetKeepsTheFirstVertexAndTheErrorTheMidpoint) {
  AddFlatGrid(4);
  refresh_mesh(0);
  // Vertices 5 and 6 are the interior of a 4 x 4 grid.
  ASSERT_EQ(Lists().vertices[5].locked, 0);
  ASSERT_EQ(Lists().vertices[6].locked, 0);
  ASSERT_EQ(Lists().vertices[0].locked, 1) << "the boundary is locked in the first pass";
  SimplifyVec3 p, a, b;
  EXPECT_EQ(edge_target(5, 6, 10, &p, &a, &b), 0.0);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 1);
  EXPECT_EQ(edge_error(5, 6, &p), 0.0);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, 1);
}

TEST_F(SimplifyTest, ALoneTriangleComesBackUnchanged) {
  AddVertex(0, 0, 0);
  AddVertex(3, 0, 0);
  AddVertex(0, 2, 1);
  AddTriangle(0, 1, 2);
  reduce_triangles(0, 7, true);
  ASSERT_EQ(Lists().triangles.size(), 1u);
  ASSERT_EQ(Lists().vertices.size(), 3u);
  const int32_t* v = Lists().triangles[0].v;
  EXPECT_EQ((std::vector<int32_t>{v[0], v[1], v[2]}), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(HasVertexAt({3, 0, 0}, 1e-12));
  EXPECT_TRUE(HasVertexAt({0, 2, 1}, 1e-12));
  for (const SimplifyVertex& vertex : Lists().vertices) EXPECT_EQ(vertex.locked, 1) << "every corner on the boundary";
}

TEST_F(SimplifyTest, TargetAboveTheCountOnlyPacks) {
  AddVertex(100, 100, 100);  // used by no triangle, numbered first
  AddFlatGrid(3);
  const size_t triangles = Lists().triangles.size();
  reduce_triangles(static_cast<int32_t>(triangles), 7, true);
  EXPECT_EQ(Lists().triangles.size(), triangles);
  EXPECT_EQ(Lists().vertices.size(), 9u) << "the unused vertex is dropped";
  EXPECT_EQ(Lists().triangles[0].v[0], 0) << "corners renumbered";
  EXPECT_NEAR(Lists().vertices[8].position.x, 2.0, 1e-12) << "scaled for the run and back";
}

TEST(SimplifyNormalise, ExtentZeroOrOneIsNotScaled) {
  struct Case {
    std::vector<SimplifyVec3> points;
    double extent;
    double firstX;  // after the call
  };
  const Case cases[] = {
      {{{0.5, 0, 0}, {1.5, 0.25, 0}}, 1.0, 0.5}, {{{0.3, 0.3, 0.3}}, 1.0, 0.3}, {{{1, 0, 0}, {1, 4, -2}}, 4.0, 0.25}};
  for (const Case& c : cases) {
    clear_simplify_lists();
    for (const SimplifyVec3& p : c.points) GetSimplifyLists().vertices.push_back(MakeSimplifyVertex(p));
    EXPECT_EQ(normalise_positions(), c.extent);
    EXPECT_EQ(GetSimplifyLists().vertices[0].position.x, c.firstX);
  }
  scale_positions(0);
  EXPECT_EQ(GetSimplifyLists().vertices[0].position.x, 0.25) << "0 does not scale";
  clear_simplify_lists();
}

TEST_F(SimplifyTest, ALockedVertexKeepsItsPosition) {
  AddGrid(12, [](int x, int y) { return 0.05 * std::sin(0.7 * x) * std::cos(0.5 * y); });
  const int32_t pinned = 5 * 12 + 6;
  const SimplifyVec3 where = Lists().vertices[pinned].position;
  Lists().vertices[pinned].locked = 1;
  reduce_triangles(30, 7, true);
  EXPECT_LT(Lists().triangles.size(), 242u / 2);
  EXPECT_TRUE(HasVertexAt(where, 1e-12)) << "the pinned vertex did not move";
}

TEST_F(SimplifyTest, APassThatDeletesNothingEndsTheRun) {
  // A bumpy grid whose cheapest collapse costs e: pass 0's threshold
  // (1e-9 x 3^a) stays below it and pass 1's (1e-9 x 4^a) above it.
  auto fill = [] {
    clear_simplify_lists();
    AddGrid(6, [](int x, int y) { return 0.05 * ((x * 5 + y * y * 3 + x * y) % 7); });
  };
  fill();
  refresh_mesh(0);
  double cheapest = 1e300;
  for (const SimplifyTriangle& t : Lists().triangles) {
    for (int j = 0; j < 3; ++j) {
      if (Lists().vertices[t.v[j]].locked == 0 && Lists().vertices[t.v[(j + 1) % 3]].locked == 0) {
        cheapest = std::min(cheapest, t.err[j]);
      }
    }
  }
  ASSERT_GT(cheapest, 1e-6);
  const double a = std::log(cheapest / 1e-9) / std::log(3.5);
  const size_t count = Lists().triangles.size();

  fill();
  reduce_triangles(0, a + 3, false);  // pass 0 already reaches the edge
  ASSERT_LT(Lists().triangles.size(), count) << "the edge can be collapsed";

  fill();
  reduce_triangles(0, a, false);
  EXPECT_EQ(Lists().triangles.size(), count) << "pass 1 would have collapsed it";
}

TEST_F(SimplifyTest, LosslessOnAFlatGridKeepsBoundaryPlaneAndArea) {
  const int n = 8;
  AddFlatGrid(n);
  const size_t count = Lists().triangles.size();
  const double area = FlatArea();
  std::vector<SimplifyVec3> boundary;
  for (const SimplifyVertex& v : Lists().vertices) {
    const SimplifyVec3 p = v.position;
    if (p.x == 0 || p.y == 0 || p.x == n - 1 || p.y == n - 1) boundary.push_back(p);
  }

  reduce_triangles_lossless();
  EXPECT_LT(Lists().triangles.size(), count);
  for (const SimplifyVec3& p : boundary) EXPECT_TRUE(HasVertexAt(p, 0)) << p.x << ", " << p.y;
  for (const SimplifyVertex& v : Lists().vertices) EXPECT_EQ(v.position.z, 0.0);
  EXPECT_NEAR(FlatArea(), area, 1e-9);
  for (size_t t = 0; t < Lists().triangles.size(); ++t) {
    EXPECT_GT(CrossOf(Sub(At(t, 1), At(t, 0)), Sub(At(t, 2), At(t, 0))).z, 0) << "triangle " << t << " folded";
  }
}

TEST_F(SimplifyTest, AClosedSphereReachesATenthWithoutFolds) {
  // Fine enough that the first pass finds edges under its threshold: a
  // run whose first pass deletes nothing ends there.
  AddSphere(5);
  const size_t count = Lists().triangles.size();
  ASSERT_EQ(count, 20480u);
  const auto target = static_cast<int32_t>(count / 10);
  reduce_triangles(target, 7, true);
  EXPECT_LE(Lists().triangles.size(), static_cast<size_t>(target));
  EXPECT_GT(Lists().triangles.size(), static_cast<size_t>(target) - 4);
  ExpectAllFinite();
  for (size_t t = 0; t < Lists().triangles.size(); ++t) {
    const SimplifyVec3 a = At(t, 0), b = At(t, 1), c = At(t, 2);
    const SimplifyVec3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    EXPECT_GT(DotOf(CrossOf(Sub(b, a), Sub(c, a)), centre), 0) << "triangle " << t << " faces inward";
  }
  for (const SimplifyVertex& v : Lists().vertices) {
    const double r = std::sqrt(DotOf(v.position, v.position));
    EXPECT_NEAR(r, 1.0, 0.1) << "stays near the surface";
  }
}

TEST_F(SimplifyTest, ATerrainKeepsItsBoundaryWhereItWas) {
  const int n = 40;
  AddGrid(n, [](int x, int y) { return 3.0 * std::sin(0.2 * x) + 2.0 * std::cos(0.15 * y) + 0.01 * x * y; });
  std::vector<SimplifyVec3> boundary;
  for (const SimplifyVertex& v : Lists().vertices) {
    const SimplifyVec3 p = v.position;
    if (p.x == 0 || p.y == 0 || p.x == n - 1 || p.y == n - 1) boundary.push_back(p);
  }
  const size_t count = Lists().triangles.size();
  reduce_triangles(static_cast<int32_t>(count / 10), 7, true);
  EXPECT_LE(Lists().triangles.size(), count / 10);
  ExpectAllFinite();
  for (const SimplifyVec3& p : boundary) EXPECT_TRUE(HasVertexAt(p, 1e-12)) << p.x << ", " << p.y;
  for (size_t t = 0; t < Lists().triangles.size(); ++t) {
    EXPECT_GT(CrossOf(Sub(At(t, 1), At(t, 0)), Sub(At(t, 2), At(t, 0))).z, 0) << "triangle " << t << " folded";
  }
}

TEST_F(SimplifyTest, DegenerateTrianglesLeaveNoNaN) {
  AddGrid(10, [](int x, int y) { return 0.2 * std::sin(0.9 * x + 0.4 * y); });
  // A sliver with no area in the middle of the mesh, and equal attributes
  // on a patch so some mappings collapse.
  const auto n = static_cast<int32_t>(Lists().vertices.size());
  AddVertex(4.5, 4.5, 0);
  AddTriangle(44, n, 44);
  for (int32_t i = 30; i < 50; ++i) Lists().vertices[i].attributeA = {0.5, 0, 0.5};
  reduce_triangles(20, 7, true);
  ExpectAllFinite();
  EXPECT_LT(Lists().triangles.size(), 163u);

  clear_simplify_lists();
  AddVertex(0, 0, 0);
  AddVertex(1, 0, 0);
  AddVertex(0, 1, 0);
  AddVertex(0, 0, 0);
  AddTriangle(0, 1, 2);
  AddTriangle(0, 2, 3);  // no area
  refresh_mesh(0);
  EXPECT_EQ(Lists().triangles[1].normal.x + Lists().triangles[1].normal.y + Lists().triangles[1].normal.z, 0);
  // Moving vertex 1 onto vertex 2's place leaves one edge of no length.
  std::vector<int32_t> flags(static_cast<size_t>(Lists().vertices[1].tcount));
  EXPECT_TRUE(collapse_flips({0, 1, 0}, 3, Lists().vertices[1], flags));
  EXPECT_FALSE(collapse_flips({0.5, 0.1, 0}, 3, Lists().vertices[1], flags)) << "a real move is judged";
  ExpectAllFinite();
}

// ---- OBJ text --------------------------------------------------------------

std::vector<std::vector<int32_t>> Faces() {
  std::vector<std::vector<int32_t>> out;
  for (const SimplifyTriangle& t : Lists().triangles) out.push_back({t.v[0], t.v[1], t.v[2]});
  return out;
}

TEST_F(SimplifyTest, ReadObjTakesTheFourFaceFormsAndDropsTheRest) {
  fstest::TempHome home;
  const std::string path = home.Save("in.obj");
  fstest::WriteDiskFile(path,
                        "# comment\n"
                        "v 0 0 0\n"
                        "vt 0.5 0.5\n"
                        "vn 0 0 1\n"
                        "v 1 0 0\n"
                        "v 0 1 0\n"
                        "v 1 1 0.5\n"
                        "f 1 2 3 4\n"
                        "f 1// 2// 3//\n"
                        "f 2//1 4//1 3//1\n"
                        "f 1/1/1 2/1/1 4/1/1\n"
                        "f a b c\n"
                        "f 1 2 9\n"
                        "f 0 1 2\n"
                        "f 4 3 2\n");
  Lists().vertices.push_back(MakeSimplifyVertex({9, 9, 9}));  // replaced
  testing::internal::CaptureStdout();
  read_obj(path.c_str());
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_EQ(Lists().vertices.size(), 4u);
  EXPECT_EQ(Lists().vertices[3].position.z, 0.5);
  EXPECT_EQ(Lists().vertices[3].quadric[9], 0.0);
  EXPECT_EQ(Faces(), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {0, 1, 2}, {1, 3, 2}, {0, 1, 3}, {3, 2, 1}}))
      << "a quadrilateral gives its first triangle; numbers out of range drop the face";
  EXPECT_EQ(printed, "unrecognized sequence\nf a b c\n\n");

  testing::internal::CaptureStdout();
  read_obj(home.Save("none.obj").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File " + home.Save("none.obj") + " not found!\n");
  EXPECT_TRUE(Lists().vertices.empty());
  read_obj("");
  read_obj(nullptr);
}

TEST_F(SimplifyTest, WriteObjThenReadObjGivesTheSameLists) {
  AddVertex(0.125, -3.5, 1234.5678);
  AddVertex(1.0 / 3.0, 2e-7, -0.0001);
  AddVertex(7, 8, 9);
  AddVertex(1, 1, 1);
  AddTriangle(0, 1, 2);
  AddTriangle(1, 2, 3);
  AddTriangle(2, 1, 0);
  Lists().triangles[1].deleted = 1;  // not written
  const std::vector<SimplifyVertex> written = Lists().vertices;

  fstest::TempHome home;
  const std::string path = home.Save("out.obj");
  EXPECT_EQ(write_obj(path.c_str()), 0);
  read_obj(path.c_str());
  ASSERT_EQ(Lists().vertices.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const SimplifyVec3 a = written[i].position, b = Lists().vertices[i].position;
    for (auto [x, y] : {std::pair{a.x, b.x}, std::pair{a.y, b.y}, std::pair{a.z, b.z}}) {
      EXPECT_NEAR(y, x, std::fabs(x) * 5e-6) << "vertex " << i;
    }
  }
  EXPECT_EQ(Faces(), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {2, 1, 0}}));
}

TEST_F(SimplifyTest, WriteObjIntoAMissingFolderFailsAndTheProcessLives) {
  AddVertex(0, 0, 0);
  fstest::TempHome home;
  const std::string path = home.Save("missing/out.obj");
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_obj(path.c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "write_obj: can't write data file \"" + path + "\".\n");
  EXPECT_EQ(Lists().vertices.size(), 1u) << "the lists are untouched";
}

}  // namespace
