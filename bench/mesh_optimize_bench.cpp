// cMesh::Optimize (weld, then the index buffer's cache, overdraw and fetch
// passes) on an unwelded 100,352-triangle terrain grid, beside meshoptimizer's
// own pipeline on the same input (meshopt_generateVertexRemap, the remaps,
// then meshopt_optimizeVertexCache, meshopt_optimizeOverdraw and
// meshopt_optimizeVertexFetch). Runs interleave; the medians, their ratio,
// the vertex counts and the simulated cache misses (cIndexBuffer's 24-entry
// FIFO) of both results are printed.
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/mesh.h"

using namespace zqv;

namespace {

constexpr int kQuads = 224;  // per side: 2 x 224 x 224 = 100,352 triangles
constexpr int kRuns = 7;

// The grid's triangles in row order, every corner its own vertex (what
// cMesh::Unweld makes of a welded grid).
std::vector<GFXVertexBuffer> UnweldedGrid() {
  auto at = [](int x, int z) {
    GFXVertexBuffer v{};
    v.x = static_cast<float>(x);
    v.z = static_cast<float>(z);
    v.y = 0.3f * std::sin(0.2f * v.x) * std::cos(0.15f * v.z);
    v.ny = 1;
    v.r = v.g = v.b = v.a = 1;
    v.u = v.x / kQuads;
    v.v = v.z / kQuads;
    return v;
  };
  std::vector<GFXVertexBuffer> out;
  for (int z = 0; z < kQuads; ++z) {
    for (int x = 0; x < kQuads; ++x) {
      for (const auto& c :
           {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
        out.push_back(at(x + c.first, z + c.second));
      }
    }
  }
  return out;
}

std::unique_ptr<cMesh> MeshOf(const std::vector<GFXVertexBuffer>& vertices) {
  const int32_t n = static_cast<int32_t>(vertices.size());
  auto* vb = new cVertexBuffer(GetKernel(), n, 2);
  auto* ib = new cIndexBuffer(GetKernel(), n, 2);
  GFXVertexBuffer* v = vb->LockElements(BUFFER_LOCK_WRITE);
  std::copy(vertices.begin(), vertices.end(), v);
  vb->Unlock();
  unsigned int* i = ib->LockElements(BUFFER_LOCK_WRITE);
  for (int32_t k = 0; k < n; ++k) i[k] = static_cast<unsigned int>(k);
  ib->Unlock();
  auto mesh = std::make_unique<cMesh>(nullptr, 0);
  mesh->SetBuffers(new cDrawBuffer(GetKernel(), vb, ib));
  return mesh;
}

struct Result {
  double seconds;
  size_t vertices;
  int32_t misses;
};

int32_t Misses(const std::vector<unsigned int>& indices) {
  cIndexBuffer buffer(nullptr, static_cast<int32_t>(indices.size()), 0x8);
  unsigned int* i = buffer.LockElements(BUFFER_LOCK_WRITE);
  std::copy(indices.begin(), indices.end(), i);
  buffer.Unlock();
  return buffer.CountCacheMisses();
}

Result RunOurs(const std::vector<GFXVertexBuffer>& input) {
  auto mesh = MeshOf(input);
  const auto start = std::chrono::steady_clock::now();
  mesh->Optimize(0.001f);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, static_cast<size_t>(mesh->VertexCount), mesh->GetIndexBuffer()->CountCacheMisses()};
}

Result RunMeshopt(const std::vector<GFXVertexBuffer>& input) {
  std::vector<unsigned int> indices(input.size());
  for (size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<unsigned int>(k);
  const auto start = std::chrono::steady_clock::now();
  std::vector<unsigned int> remap(input.size());
  const size_t unique = meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(), input.data(),
                                                    input.size(), sizeof(GFXVertexBuffer));
  std::vector<unsigned int> out(indices.size());
  meshopt_remapIndexBuffer(out.data(), indices.data(), indices.size(), remap.data());
  std::vector<GFXVertexBuffer> vertices(unique);
  meshopt_remapVertexBuffer(vertices.data(), input.data(), input.size(), sizeof(GFXVertexBuffer), remap.data());
  meshopt_optimizeVertexCache(out.data(), out.data(), out.size(), unique);
  meshopt_optimizeOverdraw(out.data(), out.data(), out.size(), &vertices[0].x, unique, sizeof(GFXVertexBuffer), 1.05f);
  meshopt_optimizeVertexFetch(vertices.data(), out.data(), out.size(), vertices.data(), unique,
                              sizeof(GFXVertexBuffer));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, unique, Misses(out)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::vector<GFXVertexBuffer> input = UnweldedGrid();
  std::vector<double> ours, theirs;
  Result a{}, b{};
  for (int run = 0; run < kRuns; ++run) {
    a = RunOurs(input);
    b = RunMeshopt(input);
    ours.push_back(a.seconds);
    theirs.push_back(b.seconds);
  }
  const double oursMs = 1000.0 * Median(ours), theirsMs = 1000.0 * Median(theirs);
  std::printf("triangles %zu\n", input.size() / 3);
  std::printf("cMesh::Optimize   %8.2f ms  vertices %6zu  cache misses %6d\n", oursMs, a.vertices, a.misses);
  std::printf("meshoptimizer     %8.2f ms  vertices %6zu  cache misses %6d\n", theirsMs, b.vertices, b.misses);
  std::printf("time ratio %.2f, cache-miss ratio %.2f\n", oursMs / theirsMs,
              static_cast<double>(a.misses) / static_cast<double>(b.misses));
  return 0;
}
