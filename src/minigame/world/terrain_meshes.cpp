// The terrain of a world slot: the height field its projector is built
// from, and the cutting of the projector's meshes into a near and a far
// part and their reduction, each making new buffers on the worker for the
// main thread to attach.
#include "minigame/world/internal/terrain_meshes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/world/internal/level_build.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/mesh_simplify.h"

namespace zqv {

namespace {

constexpr int32_t kTerrainRows = 38;

uint32_t packColour(const GFXVertexBuffer& v) {
  auto byte = [](float value) { return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu; };
  return byte(v.r) | (byte(v.g) << 8) | (byte(v.b) << 16) | (byte(v.a) << 24);
}

}  // namespace

float* WorldTerrainMeshes::buildTerrainHeightField() {
  const WorldBuildInput& input = r.buildPart->buildInput;
  std::printf("pscene->playableGroundCount()  %d \n", input.groundCount);
  return heightFieldFromProfile(input.heights);
}

float* WorldTerrainMeshes::heightFieldFromProfile(const std::vector<float>& heights) {
  const auto s = static_cast<int32_t>(2.0 * static_cast<double>(r.values.buildRangeStart));
  const auto e = static_cast<int32_t>(2.0 * static_cast<double>(r.values.buildRangeEnd));
  const int32_t columns = e - s;
  terrainColumns = static_cast<float>(columns);
  terrainRows = static_cast<float>(kTerrainRows);
  terrainEnd = static_cast<float>(e);
  terrainRows2 = static_cast<float>(kTerrainRows);
  if (columns <= 0 || heights.empty()) return nullptr;
  const auto last = static_cast<int32_t>(heights.size()) - 1;
  auto* field = new float[static_cast<size_t>(columns) * kTerrainRows];
  for (int32_t c = 0; c < columns; ++c) {
    // Never past the profile's ends.
    int32_t sample = s + c;
    if (sample > last) sample = last;
    if (sample < 0) sample = 0;
    const float h = heights[static_cast<size_t>(sample)];
    for (int32_t row = 0; row < kTerrainRows; ++row) {
      float cell = h;
      if (row < 20) {
        cell = h + 0.5f;
        cell = cell + 0.5f;
      } else if (row < 23) {
        cell = h + 0.5f;
      }
      field[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(c)] = cell;
    }
  }
  return field;
}

cObjectEntry* WorldTerrainMeshes::terrainModel() {
  qvector<cRayShadow*>& list = r.rayShadows[r.currentSlot];
  if (list.empty() || list[0] == nullptr) return nullptr;
  return list[0]->object;
}

cDrawBuffer* WorldTerrainMeshes::cutMesh(cMesh* mesh, float depth, int32_t keepNear) {
  std::vector<GFXVertexBuffer> vertices;
  std::vector<uint32_t> indices;
  copyMeshData(mesh, vertices, indices);
  const auto vertexCount = static_cast<uint32_t>(vertices.size());
  auto near = [&](uint32_t i) { return depth >= vertices[i].z; };
  auto beyond = [&](uint32_t i) { return vertices[i].z >= depth; };
  std::vector<uint32_t> kept;
  std::vector<std::vector<size_t>> uses(vertices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t c[3] = {indices[t], indices[t + 1], indices[t + 2]};
    if (c[0] >= vertexCount || c[1] >= vertexCount || c[2] >= vertexCount) continue;
    const int32_t pairs[6][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {0, 2}, {2, 0}};
    bool straddles = false;
    for (const auto& p : pairs) straddles = straddles || (near(c[p[0]]) && beyond(c[p[1]]));
    const bool allNear = near(c[0]) && near(c[1]) && near(c[2]);
    if (allNear != (keepNear != 0) && !straddles) continue;
    for (uint32_t corner : c) {
      uses[corner].push_back(kept.size());
      kept.push_back(corner);
    }
  }
  // Unused vertices go; every use moves down by the removed before it.
  std::vector<GFXVertexBuffer> newVertices;
  uint32_t removed = 0;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    if (uses[i].empty()) {
      ++removed;
      continue;
    }
    for (size_t at : uses[i]) kept[at] -= removed;
    newVertices.push_back(vertices[i]);
  }
  return makeDrawBuffer(newVertices, kept);
}

void WorldTerrainMeshes::splitTerrainMeshes(float depth, float, int32_t makeCopy, int32_t deferred) {
  cObjectEntry* model = terrainModel();
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    cDrawBuffer* part = cutMesh(mesh, depth, makeCopy != 0 ? 0 : 1);
    if (makeCopy != 0) {
      auto* copy = new cMesh(*mesh);
      copy->ReleaseBuffers();
      copy->SetBuffers(part);
      r.meshLists[r.currentSlot].push_back(copy);
    } else if (deferred != 0) {
      pendingMeshes.push_back({mesh, part});
    } else {
      mesh->ReleaseBuffers();
      mesh->SetBuffers(part);
    }
    if (deferred == 0) {
      mesh->ComputeBoundingBox();
      mesh->UpdateBounds();
    }
  }
}

void WorldTerrainMeshes::splitTerrainMeshesTwice(int32_t deferred) {
  splitTerrainMeshes(7.5f, 0.0f, 1, deferred);
  splitTerrainMeshes(7.5f, 0.0f, 0, deferred);
}

void WorldTerrainMeshes::reduceTerrainMeshes(int32_t deferred) {
  cObjectEntry* model = terrainModel();
  if (model == nullptr) return;
  SimplifyLists& lists = GetSimplifyLists();
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    std::vector<GFXVertexBuffer> vertices;
    std::vector<uint32_t> indices;
    copyMeshData(mesh, vertices, indices);
    lists.vertices.clear();
    lists.triangles.clear();
    for (const GFXVertexBuffer& v : vertices) {
      SimplifyVertex s = MakeSimplifyVertex({v.x, v.y, v.z});
      s.normal = {v.nx, v.ny, v.nz};
      s.attributeA = {v.u, 0.0, v.v};
      s.attributeB = {v.u2, 0.0, v.v2};
      s.color = packColour(v);
      s.locked = v.z >= -1.0f && v.z <= 5.0f ? 1 : 0;
      lists.vertices.push_back(s);
    }
    const auto vertexCount = static_cast<uint32_t>(vertices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount) continue;
      lists.triangles.push_back(MakeSimplifyTriangle(static_cast<int32_t>(indices[t]),
                                                     static_cast<int32_t>(indices[t + 1]),
                                                     static_cast<int32_t>(indices[t + 2])));
    }
    const auto n = static_cast<int32_t>(lists.triangles.size());
    const auto v = static_cast<int32_t>(lists.vertices.size());
    // An empty mesh (a cut can leave one) is skipped; the rest still are
    // reduced.
    if (n == 0 || v == 0) continue;
    const int32_t quality = jzvrender::worldQuality();
    int32_t target = quality * (n / 3) / 100;
    if (target < n / 20) target = n / 20;
    const double aggressiveness = static_cast<double>(quality * 7 / 100 + 7);
    reduce_triangles(target, aggressiveness, true);
    const auto newTriangles = static_cast<int32_t>(lists.triangles.size());
    const auto newVertices = static_cast<int32_t>(lists.vertices.size());
    if (newTriangles >= n) std::printf("nem lett kevesebb a mesh\n");
    std::printf("%d %d %d %d\n", newTriangles, n, newVertices, v);
    if (newTriangles >= n) continue;
    std::vector<GFXVertexBuffer> outVertices(static_cast<size_t>(newVertices));
    for (size_t i = 0; i < outVertices.size(); ++i) {
      const SimplifyVertex& s = lists.vertices[i];
      GFXVertexBuffer& o = outVertices[i];
      std::memset(&o, 0, sizeof(o));
      o.x = static_cast<float>(s.position.x);
      o.y = static_cast<float>(s.position.y);
      o.z = static_cast<float>(s.position.z);
      o.nx = static_cast<float>(s.normal.x);
      o.ny = static_cast<float>(s.normal.y);
      o.nz = static_cast<float>(s.normal.z);
      o.r = static_cast<float>(s.color & 0xFFu) / 255.0f;
      o.g = static_cast<float>((s.color >> 8) & 0xFFu) / 255.0f;
      o.b = static_cast<float>((s.color >> 16) & 0xFFu) / 255.0f;
      o.a = static_cast<float>((s.color >> 24) & 0xFFu) / 255.0f;
      o.u = static_cast<float>(s.attributeA.x);
      o.v = static_cast<float>(s.attributeA.z);
      o.u2 = static_cast<float>(s.attributeB.x);
      o.v2 = static_cast<float>(s.attributeB.z);
    }
    std::vector<uint32_t> outIndices;
    outIndices.reserve(static_cast<size_t>(newTriangles) * 3);
    for (const SimplifyTriangle& t : lists.triangles) {
      for (int32_t corner : t.v) outIndices.push_back(static_cast<uint32_t>(corner));
    }
    cDrawBuffer* reduced = makeDrawBuffer(outVertices, outIndices);
    if (deferred != 0) {
      pendingMeshes2.push_back({mesh, reduced});
    } else {
      mesh->ReleaseBuffers();
      mesh->SetBuffers(reduced);
    }
  }
}

void jzvrender::splitTerrainMeshesTwice(int32_t deferred) { terrainPart->splitTerrainMeshesTwice(deferred); }
void jzvrender::reduceTerrainMeshes(int32_t deferred) { terrainPart->reduceTerrainMeshes(deferred); }

}  // namespace zqv
