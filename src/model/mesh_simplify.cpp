#include "model/mesh_simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zqv {

namespace {

// Passes of one run, and of a lossless run.
constexpr int32_t kMaxPasses = 100;
constexpr int32_t kMaxLosslessPasses = 9999;
// Edges cheaper than this are free to remove (2^-52).
constexpr double kLosslessThreshold = 2.220446049250313e-16;
// Two edges of a moved triangle closer to parallel than this fold it.
constexpr double kParallelLimit = 0.999;
// A moved triangle whose normal turns further than this from its start
// (cosine) counts as folded.
constexpr double kFoldLimit = 0.2;
// read_obj reads lines of at most this many characters.
constexpr int kLineLength = 1000;

SimplifyVec3 operator+(const SimplifyVec3& a, const SimplifyVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SimplifyVec3 operator-(const SimplifyVec3& a, const SimplifyVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SimplifyVec3 operator*(const SimplifyVec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
SimplifyVec3 operator/(const SimplifyVec3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
bool IsFinite(const SimplifyVec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The unit vector; false (and out untouched) for a vector of no length,
// which has no direction to give.
bool Unit(const SimplifyVec3& a, SimplifyVec3* out) {
  const double length = a.Length();
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  *out = a / length;
  return true;
}

QuadricMatrix PlaneQuadric(double a, double b, double c, double d) {
  QuadricMatrix q;
  q[0] = a * a, q[1] = a * b, q[2] = a * c, q[3] = a * d;
  q[4] = b * b, q[5] = b * c, q[6] = b * d;
  q[7] = c * c, q[8] = c * d;
  q[9] = d * d;
  return q;
}

void AddQuadric(QuadricMatrix& to, const QuadricMatrix& q) {
  for (int i = 0; i < 10; ++i) to[i] += q[i];
}

// The determinant of the 3 x 3 matrix whose elements are these quadric
// coefficients, row by row.
double Det(const QuadricMatrix& q, int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32, int a33) {
  return q[a11] * q[a22] * q[a33] + q[a13] * q[a21] * q[a32] + q[a12] * q[a23] * q[a31] - q[a13] * q[a22] * q[a31] -
         q[a11] * q[a23] * q[a32] - q[a12] * q[a21] * q[a33];
}

// The least error of the merged quadric of the edge: at the point where
// its gradient vanishes, or, when there is none to solve for (singular, or
// both ends on the boundary), at the better of the ends and the midpoint.
// preferFirst decides the ties of the second case.
double BestPosition(const std::vector<SimplifyVertex>& vertices, int32_t i0, int32_t i1, bool preferFirst,
                    SimplifyVec3* position) {
  const SimplifyVertex& v0 = vertices[i0];
  const SimplifyVertex& v1 = vertices[i1];
  QuadricMatrix q = v0.quadric;
  AddQuadric(q, v1.quadric);
  const double det = Det(q, 0, 1, 2, 1, 4, 5, 2, 5, 7);
  if (det != 0.0 && (v0.locked & v1.locked) == 0) {
    const SimplifyVec3 p{-Det(q, 1, 2, 3, 4, 5, 6, 5, 7, 8) / det, Det(q, 0, 2, 3, 1, 5, 6, 2, 7, 8) / det,
                         -Det(q, 0, 1, 3, 1, 4, 6, 2, 5, 8) / det};
    // A nearly singular quadric can put the solution out of range; the
    // lists must never see infinities.
    if (IsFinite(p)) {
      *position = p;
      return quadric_error(q, p.x, p.y, p.z);
    }
  }
  const SimplifyVec3 p0 = v0.position;
  const SimplifyVec3 p1 = v1.position;
  const SimplifyVec3 mid = (p0 + p1) / 2.0;
  const double e1 = quadric_error(q, p0.x, p0.y, p0.z);
  const double e2 = quadric_error(q, p1.x, p1.y, p1.z);
  const double e3 = quadric_error(q, mid.x, mid.y, mid.z);
  const double error = std::min(e1, std::min(e2, e3));
  if (preferFirst) {
    *position = e1 == error ? p0 : e2 == error ? p1 : mid;
  } else {
    *position = e3 == error ? mid : e2 == error ? p1 : p0;
  }
  return error;
}

void ComputeEdgeErrors(const std::vector<SimplifyVertex>& vertices, SimplifyTriangle& t) {
  SimplifyVec3 unused;
  for (int j = 0; j < 3; ++j) t.err[j] = BestPosition(vertices, t.v[j], t.v[(j + 1) % 3], false, &unused);
  t.err[3] = std::min(t.err[0], std::min(t.err[1], t.err[2]));
}

// One pass over the triangles: each not yet touched in this pass collapses
// at most one edge cheaper than threshold. Stops early once the live count
// reaches target (none: -1 with a target never reached).
void CollapsePass(double threshold, int32_t count, int32_t target, bool placeAttributes, int32_t& deleted,
                  std::vector<int32_t>& flags0, std::vector<int32_t>& flags1) {
  SimplifyLists& lists = GetSimplifyLists();
  for (size_t ti = 0; ti < lists.triangles.size(); ++ti) {
    SimplifyTriangle& t = lists.triangles[ti];
    if (t.err[3] > threshold || t.deleted != 0 || t.dirty != 0) continue;
    for (int j = 0; j < 3; ++j) {
      if (!(t.err[j] < threshold)) continue;
      const int32_t i0 = t.v[j];
      const int32_t i1 = t.v[(j + 1) % 3];
      const int32_t i2 = t.v[(j + 2) % 3];
      SimplifyVertex& v0 = lists.vertices[i0];
      SimplifyVertex& v1 = lists.vertices[i1];
      if (v0.locked != 0 || v1.locked != 0) continue;

      SimplifyVec3 p;
      SimplifyVec3 a = v0.attributeA;
      SimplifyVec3 b = v0.attributeB;
      if (placeAttributes) {
        edge_target(i0, i1, i2, &p, &a, &b);
      } else {
        BestPosition(lists.vertices, i0, i1, false, &p);
      }
      flags0.resize(static_cast<size_t>(v0.tcount));
      flags1.resize(static_cast<size_t>(v1.tcount));
      if (collapse_flips(p, i1, v0, flags0) || collapse_flips(p, i0, v1, flags1)) continue;

      v0.position = p;
      v0.attributeA = a;
      v0.attributeB = b;
      AddQuadric(v0.quadric, v1.quadric);
      const auto start = static_cast<int32_t>(lists.refs.size());
      relink_triangles(i0, v0, flags0, deleted);
      relink_triangles(i0, v1, flags1, deleted);
      const int32_t n = static_cast<int32_t>(lists.refs.size()) - start;
      if (n <= v0.tcount) {
        // Fits the old slice: the list grows only by what no longer fits.
        std::copy(lists.refs.begin() + start, lists.refs.begin() + start + n, lists.refs.begin() + v0.tstart);
      } else {
        v0.tstart = start;
      }
      v0.tcount = n;
      break;
    }
    if (count - deleted <= target) break;
  }
}

void ClearDirty() {
  for (SimplifyTriangle& t : GetSimplifyLists().triangles) t.dirty = 0;
}

void ClearDeleted() {
  for (SimplifyTriangle& t : GetSimplifyLists().triangles) t.deleted = 0;
}

}  // namespace

SimplifyLists& GetSimplifyLists() {
  // Each thread's own: two world builds may simplify on two workers at once.
  static thread_local SimplifyLists lists;
  return lists;
}

SimplifyVertex MakeSimplifyVertex(const SimplifyVec3& p) {
  SimplifyVertex v{};
  v.position = p;
  v.quadric = QuadricMatrix(0.0);
  return v;
}

SimplifyTriangle MakeSimplifyTriangle(int32_t a, int32_t b, int32_t c) {
  SimplifyTriangle t{};
  t.v[0] = a;
  t.v[1] = b;
  t.v[2] = c;
  return t;
}

void clear_simplify_lists() {
  SimplifyLists& lists = GetSimplifyLists();
  lists.vertices.clear();
  lists.triangles.clear();
  lists.refs.clear();
}

double quadric_error(const QuadricMatrix& q, double x, double y, double z) {
  return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y + 2 * q[5] * y * z +
         2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
}

double edge_error(int32_t i0, int32_t i1, SimplifyVec3* position) {
  return BestPosition(GetSimplifyLists().vertices, i0, i1, false, position);
}

double edge_target(int32_t i0, int32_t i1, int32_t i2, SimplifyVec3* position, SimplifyVec3* attributeA,
                   SimplifyVec3* attributeB) {
  const SimplifyLists& lists = GetSimplifyLists();
  const double error = BestPosition(lists.vertices, i0, i1, true, position);
  const SimplifyVertex& v0 = lists.vertices[i0];
  const SimplifyVertex& v1 = lists.vertices[i1];
  const SimplifyVertex& v2 = lists.vertices[i2];
  *attributeA = apply_attribute_frame(
      *position, attribute_frame(v0.position, v1.position, v2.position, v0.attributeA, v1.attributeA, v2.attributeA));
  *attributeB = apply_attribute_frame(
      *position, attribute_frame(v0.position, v1.position, v2.position, v0.attributeB, v1.attributeB, v2.attributeB));
  return error;
}

AttributeFrame attribute_frame(const SimplifyVec3& p0, const SimplifyVec3& p1, const SimplifyVec3& p2,
                               const SimplifyVec3& a0, const SimplifyVec3& a1, const SimplifyVec3& a2) {
  AttributeFrame frame{};
  frame.origin = p0;
  frame.offset = a0;
  const SimplifyVec3 e1 = p1 - p0;
  const SimplifyVec3 e2 = p2 - p0;
  SimplifyVec3 n{0, 0, 0};
  const double du1 = a1.x - a0.x, du2 = a2.x - a0.x;
  const double dv1 = a1.z - a0.z, dv2 = a2.z - a0.z;
  const double r = 1.0 / (du1 * dv2 - dv1 * du2);
  // A triangle without area or a mapping that does not span the plane has
  // no gradient: the frame stays constant, so the attribute stays a0's.
  if (!Unit(e1.Cross(e2), &n) || !std::isfinite(r)) return frame;
  SimplifyVec3 T = (e1 * dv2 - e2 * dv1) * r;
  T = T - n * T.Dot(n);
  const SimplifyVec3 B = (e2 * du1 - e1 * du2) * r;
  SimplifyVec3 unitB;
  if (!Unit(T, &T) || !Unit(B, &unitB)) return frame;
  T = T - unitB * (T.Dot(B) / B.Length());
  if (!Unit(T, &T)) return frame;
  const SimplifyVec3 row0 = T / T.Dot(T);
  const SimplifyVec3 row2 = B / B.Dot(B);
  if (!IsFinite(row0) || !IsFinite(row2)) return frame;
  frame.row[0] = row0;
  frame.row[2] = row2;
  return frame;
}

SimplifyVec3 apply_attribute_frame(const SimplifyVec3& p, const AttributeFrame& frame) {
  const SimplifyVec3 d = p - frame.origin;
  return frame.offset + SimplifyVec3{frame.row[0].Dot(d), frame.row[1].Dot(d), frame.row[2].Dot(d)};
}

bool collapse_flips(const SimplifyVec3& p, int32_t other, const SimplifyVertex& vertex, std::vector<int32_t>& flags) {
  const SimplifyLists& lists = GetSimplifyLists();
  for (int32_t k = 0; k < vertex.tcount; ++k) {
    const SimplifyRef& ref = lists.refs[vertex.tstart + k];
    const SimplifyTriangle& t = lists.triangles[ref.triangle];
    if (t.deleted != 0) continue;
    const int32_t id1 = t.v[(ref.corner + 1) % 3];
    const int32_t id2 = t.v[(ref.corner + 2) % 3];
    if (id1 == other || id2 == other) {
      flags[k] = 1;
      continue;
    }
    // A direction of no length cannot be judged: the collapse is refused.
    SimplifyVec3 d1, d2, n;
    if (!Unit(lists.vertices[id1].position - p, &d1) || !Unit(lists.vertices[id2].position - p, &d2)) return true;
    if (std::fabs(d1.Dot(d2)) > kParallelLimit) return true;
    flags[k] = 0;
    if (!Unit(d1.Cross(d2), &n)) return true;
    if (n.Dot(t.normal) < kFoldLimit) return true;
  }
  return false;
}

void relink_triangles(int32_t i0, const SimplifyVertex& vertex, const std::vector<int32_t>& flags,
                      int32_t& deletedCount) {
  SimplifyLists& lists = GetSimplifyLists();
  for (int32_t k = 0; k < vertex.tcount; ++k) {
    const SimplifyRef ref = lists.refs[vertex.tstart + k];
    SimplifyTriangle& t = lists.triangles[ref.triangle];
    if (t.deleted != 0) continue;
    if (flags[k] != 0) {
      t.deleted = 1;
      ++deletedCount;
      continue;
    }
    t.v[ref.corner] = i0;
    t.dirty = 1;
    ComputeEdgeErrors(lists.vertices, t);
    lists.refs.push_back(ref);
  }
}

void refresh_mesh(int32_t iteration) {
  SimplifyLists& lists = GetSimplifyLists();
  std::vector<SimplifyVertex>& vertices = lists.vertices;
  std::vector<SimplifyTriangle>& triangles = lists.triangles;

  if (iteration > 0) {
    std::erase_if(triangles, [](const SimplifyTriangle& t) { return t.deleted != 0; });
  }

  if (iteration == 0) {
    for (SimplifyVertex& v : vertices) v.quadric = QuadricMatrix(0.0);
    for (SimplifyTriangle& t : triangles) {
      const SimplifyVec3 p0 = vertices[t.v[0]].position;
      SimplifyVec3 n{0, 0, 0};
      // A triangle without area has no plane: a zero normal, and nothing
      // added to its corners.
      if (Unit((vertices[t.v[1]].position - p0).Cross(vertices[t.v[2]].position - p0), &n)) {
        const QuadricMatrix plane = PlaneQuadric(n.x, n.y, n.z, -n.Dot(p0));
        for (int j = 0; j < 3; ++j) AddQuadric(vertices[t.v[j]].quadric, plane);
      }
      t.normal = n;
    }
    for (SimplifyTriangle& t : triangles) ComputeEdgeErrors(vertices, t);
  }

  // Counted and placed in a compact array: the vertex records are large, and
  // this runs every pass, so each record is visited once.
  std::vector<int32_t> cursor(vertices.size(), 0);
  for (const SimplifyTriangle& t : triangles) {
    for (int j = 0; j < 3; ++j) ++cursor[t.v[j]];
  }
  int32_t slot = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].tstart = slot;
    vertices[i].tcount = cursor[i];
    cursor[i] = slot;
    slot += vertices[i].tcount;
  }
  lists.refs.resize(triangles.size() * 3);
  for (size_t i = 0; i < triangles.size(); ++i) {
    for (int j = 0; j < 3; ++j) lists.refs[cursor[triangles[i].v[j]]++] = {static_cast<int32_t>(i), j};
  }

  if (iteration == 0) {
    // An edge used by one triangle only lies on the open boundary: a
    // neighbour met exactly once around a vertex is a boundary vertex.
    std::vector<int32_t> counts;
    std::vector<int32_t> ids;
    for (const SimplifyVertex& v : vertices) {
      counts.clear();
      ids.clear();
      for (int32_t k = 0; k < v.tcount; ++k) {
        const SimplifyTriangle& t = triangles[lists.refs[v.tstart + k].triangle];
        for (int j = 0; j < 3; ++j) {
          const int32_t id = t.v[j];
          size_t at = 0;
          while (at < ids.size() && ids[at] != id) ++at;
          if (at == ids.size()) {
            ids.push_back(id);
            counts.push_back(1);
          } else {
            ++counts[at];
          }
        }
      }
      for (size_t at = 0; at < ids.size(); ++at) {
        if (counts[at] == 1) vertices[ids[at]].locked = 1;
      }
    }
  }
}

void pack_mesh() {
  SimplifyLists& lists = GetSimplifyLists();
  std::vector<SimplifyVertex>& vertices = lists.vertices;
  std::vector<SimplifyTriangle>& triangles = lists.triangles;
  for (SimplifyVertex& v : vertices) v.tcount = 0;

  size_t live = 0;
  for (const SimplifyTriangle& t : triangles) {
    if (t.deleted != 0) continue;
    triangles[live++] = t;
    for (int j = 0; j < 3; ++j) vertices[t.v[j]].tcount = 1;
  }
  triangles.resize(live);

  int32_t used = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (vertices[i].tcount == 0) continue;
    vertices[i].tstart = used;
    SimplifyVertex& to = vertices[used];
    const SimplifyVertex& from = vertices[i];
    to.position = from.position;
    to.normal = from.normal;
    to.attributeA = from.attributeA;
    to.attributeB = from.attributeB;
    to.color = from.color;
    // The flag goes with its vertex, so a packed list can be run again.
    to.locked = from.locked;
    ++used;
  }
  // The old numbers are read through tstart, so the list is cut only after.
  for (SimplifyTriangle& t : triangles) {
    for (int j = 0; j < 3; ++j) t.v[j] = vertices[t.v[j]].tstart;
  }
  vertices.resize(static_cast<size_t>(used));
}

void scale_positions(double s) {
  if (s == 0.0 || s == 1.0) return;
  for (SimplifyVertex& v : GetSimplifyLists().vertices) v.position = v.position * s;
}

double normalise_positions() {
  const std::vector<SimplifyVertex>& vertices = GetSimplifyLists().vertices;
  if (vertices.empty()) return 1.0;
  SimplifyVec3 lo = vertices.front().position;
  SimplifyVec3 hi = lo;
  for (const SimplifyVertex& v : vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  const double extent = std::max(std::max(hi.x - lo.x, hi.y - lo.y), hi.z - lo.z);
  if (extent == 0.0 || extent == 1.0) return 1.0;
  scale_positions(1.0 / extent);
  return extent;
}

void reduce_triangles(int32_t targetCount, double aggressiveness, bool normalise) {
  SimplifyLists& lists = GetSimplifyLists();
  lists.refs.clear();
  const double extent = normalise ? normalise_positions() : 1.0;

  ClearDeleted();
  int32_t deleted = 0;
  const auto count = static_cast<int32_t>(lists.triangles.size());
  int32_t previous = -1;
  std::vector<int32_t> flags0;
  std::vector<int32_t> flags1;
  for (int32_t iteration = 0; iteration < kMaxPasses && count - deleted > targetCount && previous != deleted;
       ++iteration) {
    previous = deleted;
    refresh_mesh(iteration);
    ClearDirty();
    const double threshold = 1e-9 * std::pow(static_cast<double>(iteration + 3), aggressiveness);
    CollapsePass(threshold, count, targetCount, true, deleted, flags0, flags1);
  }
  pack_mesh();
  scale_positions(extent);
}

void reduce_triangles_lossless() {
  GetSimplifyLists().refs.clear();
  ClearDeleted();
  std::vector<int32_t> flags0;
  std::vector<int32_t> flags1;
  for (int32_t iteration = 0; iteration < kMaxLosslessPasses; ++iteration) {
    refresh_mesh(iteration);
    ClearDirty();
    int32_t deleted = 0;
    // No target: a count that can never be reached.
    CollapsePass(kLosslessThreshold, 0, -1, false, deleted, flags0, flags1);
    if (deleted == 0) break;
  }
  pack_mesh();
}

void read_obj(const char* path) {
  SimplifyLists& lists = GetSimplifyLists();
  lists.vertices.clear();
  lists.triangles.clear();
  if (path == nullptr || path[0] == '\0') return;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::printf("File %s not found!\n", path);
    return;
  }
  char line[kLineLength];
  while (std::fgets(line, kLineLength, file) != nullptr) {
    if (line[0] == 'v' && line[1] == ' ') {
      SimplifyVec3 p;
      if (std::sscanf(line, "v %lf %lf %lf", &p.x, &p.y, &p.z) == 3) lists.vertices.push_back(MakeSimplifyVertex(p));
      continue;
    }
    if (line[0] != 'f') continue;
    int v[3];
    int dropped[6];
    const bool read =
        std::sscanf(line, "f %d %d %d", &v[0], &v[1], &v[2]) == 3 ||
        std::sscanf(line, "f %d// %d// %d//", &v[0], &v[1], &v[2]) == 3 ||
        std::sscanf(line, "f %d//%d %d//%d %d//%d", &v[0], &dropped[0], &v[1], &dropped[1], &v[2], &dropped[2]) == 6 ||
        std::sscanf(line, "f %d/%d/%d %d/%d/%d %d/%d/%d", &v[0], &dropped[0], &dropped[1], &v[1], &dropped[2],
                    &dropped[3], &v[2], &dropped[4], &dropped[5]) == 9;
    if (!read) {
      std::printf("unrecognized sequence\n");
      std::printf("%s\n", line);
      continue;
    }
    // Numbers count from 1 and may only name vertices read so far; a face
    // naming any other would leave the lists inconsistent, so it is dropped.
    const auto known = static_cast<int64_t>(lists.vertices.size());
    if (std::all_of(std::begin(v), std::end(v), [&](int n) { return n >= 1 && n <= known; })) {
      lists.triangles.push_back(MakeSimplifyTriangle(v[0] - 1, v[1] - 1, v[2] - 1));
    }
  }
  std::fclose(file);
}

int32_t write_obj(const char* path) {
  std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
  if (file == nullptr) {
    // Reported to the caller; a file that cannot be written is no reason to
    // end the process.
    std::printf("write_obj: can't write data file \"%s\".\n", path != nullptr ? path : "");
    return -1;
  }
  const SimplifyLists& lists = GetSimplifyLists();
  for (const SimplifyVertex& v : lists.vertices) {
    std::fprintf(file, "v %g %g %g\n", v.position.x, v.position.y, v.position.z);
  }
  for (const SimplifyTriangle& t : lists.triangles) {
    if (t.deleted != 0) continue;
    std::fprintf(file, "f %d %d %d\n", t.v[0] + 1, t.v[1] + 1, t.v[2] + 1);
  }
  const bool failed = std::ferror(file) != 0;
  const int status = std::fclose(file);
  return failed ? -1 : status;
}

double clamp_value(double x, double hi, double lo) { return std::min(hi, std::max(x, lo)); }

double lerp_value(double a, double b, double t) { return (1 - t) * a + t * b; }

double inverse_lerp_value(double a, double b, double x) { return a == b ? 0.0 : (x - a) / (b - a); }

}  // namespace zqv
