// reduce_triangles beside meshoptimizer's meshopt_simplify on one closed,
// bumpy 500,000-triangle torus, both to a tenth of its triangles. Runs
// interleave; the medians, their ratio, the triangle counts and each
// result's largest distance from the original surface (over the result's
// vertices, triangle centres and edge midpoints) are printed.
//
// Our time covers filling the lists, the run and reading the packed lists
// back: what a caller pays. meshopt_simplify gets no error limit, so it too
// runs to the target.
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../tests/support/mesh_reference.h"
#include "model/mesh_simplify.h"

using namespace zqv;

namespace {

constexpr int kRings = 500;  // around the tube and around the axis: 2 x 500 x 500 triangles
constexpr int kRuns = 3;
constexpr double kPi = 3.14159265358979323846;

using mesh_ref::ClosestOnTriangle;
using mesh_ref::Dot;
using P3 = mesh_ref::D3;

struct Mesh {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<unsigned int> indices;

  P3 At(unsigned int i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }
  size_t VertexCount() const { return positions.size() / 3; }
};

Mesh Torus() {
  Mesh mesh;
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kRings; ++j) {
      const double u = 2 * kPi * i / kRings, v = 2 * kPi * j / kRings;
      const double r = 0.35 + 0.03 * std::sin(12 * u) * std::sin(9 * v);
      mesh.positions.push_back(static_cast<float>((1 + r * std::cos(v)) * std::cos(u)));
      mesh.positions.push_back(static_cast<float>((1 + r * std::cos(v)) * std::sin(u)));
      mesh.positions.push_back(static_cast<float>(r * std::sin(v)));
    }
  }
  auto at = [](int i, int j) { return static_cast<unsigned int>((i % kRings) * kRings + j % kRings); };
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kRings; ++j) {
      mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

// The original triangles in a uniform grid of cells, for nearest-surface
// queries.
class SurfaceGrid {
 public:
  explicit SurfaceGrid(const Mesh& mesh) : m_mesh(mesh) {
    m_lo = m_hi = mesh.At(0);
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
      const P3 p = mesh.At(static_cast<unsigned int>(i));
      m_lo = {std::min(m_lo.x, p.x), std::min(m_lo.y, p.y), std::min(m_lo.z, p.z)};
      m_hi = {std::max(m_hi.x, p.x), std::max(m_hi.y, p.y), std::max(m_hi.z, p.z)};
    }
    for (int a = 0; a < 3; ++a) m_n[a] = std::max(1, static_cast<int>(Axis(m_hi - m_lo, a) / kCell) + 1);
    m_cells.resize(static_cast<size_t>(m_n[0]) * m_n[1] * m_n[2]);
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
      const P3 a = mesh.At(mesh.indices[3 * t]), b = mesh.At(mesh.indices[3 * t + 1]),
               c = mesh.At(mesh.indices[3 * t + 2]);
      int lo[3], hi[3];
      for (int k = 0; k < 3; ++k) {
        lo[k] = Cell(std::min({Axis(a, k), Axis(b, k), Axis(c, k)}), k);
        hi[k] = Cell(std::max({Axis(a, k), Axis(b, k), Axis(c, k)}), k);
      }
      for (int x = lo[0]; x <= hi[0]; ++x) {
        for (int y = lo[1]; y <= hi[1]; ++y) {
          for (int z = lo[2]; z <= hi[2]; ++z) m_cells[Index(x, y, z)].push_back(static_cast<unsigned int>(t));
        }
      }
    }
  }

  double Distance(P3 p) const {
    int c[3];
    for (int k = 0; k < 3; ++k) c[k] = Cell(Axis(p, k), k);
    double best = 1e300;
    for (int ring = 1;; ++ring) {
      for (int x = std::max(0, c[0] - ring); x <= std::min(m_n[0] - 1, c[0] + ring); ++x) {
        for (int y = std::max(0, c[1] - ring); y <= std::min(m_n[1] - 1, c[1] + ring); ++y) {
          for (int z = std::max(0, c[2] - ring); z <= std::min(m_n[2] - 1, c[2] + ring); ++z) {
            for (unsigned int t : m_cells[Index(x, y, z)]) {
              const P3 q = ClosestOnTriangle(p, m_mesh.At(m_mesh.indices[3 * t]), m_mesh.At(m_mesh.indices[3 * t + 1]),
                                             m_mesh.At(m_mesh.indices[3 * t + 2]));
              best = std::min(best, Dot(q - p, q - p));
            }
          }
        }
      }
      // Every point within ring cells of the query's cell has been seen.
      if (std::sqrt(best) <= ring * kCell) return std::sqrt(best);
    }
  }

 private:
  static constexpr double kCell = 0.03;
  static double Axis(P3 p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }
  int Cell(double v, int a) const { return std::clamp(static_cast<int>((v - Axis(m_lo, a)) / kCell), 0, m_n[a] - 1); }
  size_t Index(int x, int y, int z) const { return (static_cast<size_t>(z) * m_n[1] + y) * m_n[0] + x; }

  const Mesh& m_mesh;
  P3 m_lo{}, m_hi{};
  int m_n[3] = {1, 1, 1};
  std::vector<std::vector<unsigned int>> m_cells;
};

struct Result {
  double seconds = 0;
  std::vector<P3> vertices;
  std::vector<unsigned int> indices;
};

Result RunOurs(const Mesh& mesh, size_t targetTriangles) {
  Result result;
  const auto start = std::chrono::steady_clock::now();
  clear_simplify_lists();
  SimplifyLists& lists = GetSimplifyLists();
  lists.vertices.reserve(mesh.VertexCount());
  for (size_t i = 0; i < mesh.VertexCount(); ++i) {
    const P3 p = mesh.At(static_cast<unsigned int>(i));
    lists.vertices.push_back(MakeSimplifyVertex({p.x, p.y, p.z}));
  }
  lists.triangles.reserve(mesh.indices.size() / 3);
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    lists.triangles.push_back(MakeSimplifyTriangle(static_cast<int32_t>(mesh.indices[t]),
                                                   static_cast<int32_t>(mesh.indices[t + 1]),
                                                   static_cast<int32_t>(mesh.indices[t + 2])));
  }
  reduce_triangles(static_cast<int32_t>(targetTriangles), 7, true);
  for (const SimplifyVertex& v : lists.vertices) result.vertices.push_back({v.position.x, v.position.y, v.position.z});
  for (const SimplifyTriangle& t : lists.triangles) {
    result.indices.insert(result.indices.end(), {static_cast<unsigned int>(t.v[0]), static_cast<unsigned int>(t.v[1]),
                                                 static_cast<unsigned int>(t.v[2])});
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  clear_simplify_lists();
  return result;
}

Result RunMeshopt(const Mesh& mesh, size_t targetTriangles) {
  Result result;
  const auto start = std::chrono::steady_clock::now();
  result.indices.resize(mesh.indices.size());
  const size_t count =
      meshopt_simplify(result.indices.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.data(),
                       mesh.VertexCount(), 3 * sizeof(float), 3 * targetTriangles, 1.0f, 0, nullptr);
  result.indices.resize(count);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (size_t i = 0; i < mesh.VertexCount(); ++i) result.vertices.push_back(mesh.At(static_cast<unsigned int>(i)));
  return result;
}

// The largest distance from the original surface over the result's
// vertices, triangle centres and edge midpoints.
double LargestDistance(const SurfaceGrid& surface, const Result& result) {
  double largest = 0;
  std::vector<char> seen(result.vertices.size(), 0);
  for (size_t t = 0; t < result.indices.size(); t += 3) {
    const P3 a = result.vertices[result.indices[t]], b = result.vertices[result.indices[t + 1]],
             c = result.vertices[result.indices[t + 2]];
    for (int k = 0; k < 3; ++k) {
      const unsigned int i = result.indices[t + k];
      if (!seen[i]) largest = std::max(largest, surface.Distance(result.vertices[i]));
      seen[i] = 1;
    }
    for (const P3& p : {(a + b + c) * (1.0 / 3), (a + b) * 0.5, (b + c) * 0.5, (c + a) * 0.5}) {
      largest = std::max(largest, surface.Distance(p));
    }
  }
  return largest;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const Mesh mesh = Torus();
  const size_t triangles = mesh.indices.size() / 3;
  const size_t target = triangles / 10;
  std::vector<double> ours, theirs;
  Result a, b;
  for (int run = 0; run < kRuns; ++run) {
    a = RunOurs(mesh, target);
    b = RunMeshopt(mesh, target);
    ours.push_back(a.seconds);
    theirs.push_back(b.seconds);
  }
  const SurfaceGrid surface(mesh);
  const double oursMs = 1000.0 * Median(ours), theirsMs = 1000.0 * Median(theirs);
  std::printf("triangles %zu, target %zu\n", triangles, target);
  std::printf("reduce_triangles  %8.1f ms  triangles %7zu  largest distance %.5f\n", oursMs, a.indices.size() / 3,
              LargestDistance(surface, a));
  std::printf("meshopt_simplify  %8.1f ms  triangles %7zu  largest distance %.5f\n", theirsMs, b.indices.size() / 3,
              LargestDistance(surface, b));
  std::printf("time ratio %.2f\n", oursMs / theirsMs);
  return 0;
}
