// The rims of the table's covers and the outline drawn around a cover.
#include <cmath>
#include <vector>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/cover_stroke.h"
#include "editor/artwork/internal/resources.h"
#include "editor/editor_print.h"
#include "editor/poly_shape.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "math/matrix.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

bool SamePoint(const VECTOR3& a, const VECTOR3& b) {
  return std::fabs(a.x - b.x) <= 0.0001f && std::fabs(a.y - b.y) <= 0.0001f && std::fabs(a.z - b.z) <= 0.0001f;
}

bool SamePlace(const VECTOR3& a, const VECTOR3& b) {
  return std::fabs(a.x - b.x) <= 0.0001f && std::fabs(a.z - b.z) <= 0.0001f;
}

}  // namespace

qvector<qvector<VECTOR3>> CoverLoops(const GFXVertexBuffer* vertices, size_t vertexCount, const uint32_t* indices,
                                     size_t indexCount) {
  qvector<qvector<VECTOR3>> loops;
  if (vertices == nullptr || indices == nullptr) return loops;
  auto valid = [&](size_t k) {
    return indices[k] < vertexCount && indices[k + 1] < vertexCount && indices[k + 2] < vertexCount;
  };
  auto position = [&](uint32_t v) { return VECTOR3{vertices[v].x, vertices[v].y, vertices[v].z}; };

  // Vertices of an upward face, then shared with their twins at the same
  // place (the wall's copies of the top's corners).
  std::vector<int32_t> flags(vertexCount, 0);
  for (size_t k = 0; k + 2 < indexCount; k += 3) {
    if (!valid(k)) continue;
    const bool up =
        vertices[indices[k]].ny > 0.99f || vertices[indices[k + 1]].ny > 0.99f || vertices[indices[k + 2]].ny > 0.99f;
    if (up) flags[indices[k]] = flags[indices[k + 1]] = flags[indices[k + 2]] = 1;
  }
  for (size_t j = 0; j < vertexCount; ++j) {
    for (size_t k = j + 1; k < vertexCount; ++k) {
      if (!SamePoint(position(static_cast<uint32_t>(j)), position(static_cast<uint32_t>(k)))) continue;
      flags[j] = flags[k] = flags[j] + flags[k];
    }
  }

  std::vector<VECTOR3> segments;  // start, end, start, end, ...
  for (size_t k = 0; k + 2 < indexCount; k += 3) {
    if (!valid(k) || !(std::fabs(vertices[indices[k]].ny) < 0.7f)) continue;
    for (size_t edge = 0; edge < 3; ++edge) {
      const uint32_t a = indices[k + edge];
      const uint32_t b = indices[k + (edge + 1) % 3];
      if (flags[a] == 0 || flags[b] == 0) continue;
      segments.push_back(position(a));
      segments.push_back(position(b));
    }
  }
  if (segments.empty()) return loops;

  const size_t count = segments.size() / 2;
  std::vector<bool> taken(count, false);
  std::vector<std::vector<VECTOR3>> chains;
  for (;;) {
    size_t start = count;
    for (size_t s = 0; s < count && start == count; ++s) {
      if (!taken[s]) start = s;
    }
    if (start == count) break;
    taken[start] = true;
    std::vector<VECTOR3> chain{segments[2 * start], segments[2 * start + 1]};
    for (bool found = true; found;) {
      found = false;
      for (size_t s = 0; s < count; ++s) {
        if (taken[s]) continue;
        const VECTOR3& from = segments[2 * s];
        const VECTOR3& to = segments[2 * s + 1];
        if (SamePlace(from, chain.back())) {
          chain.push_back(from);
          chain.push_back(to);
        } else if (SamePlace(to, chain.back())) {
          chain.push_back(to);
          chain.push_back(from);
        } else {
          continue;
        }
        taken[s] = true;
        found = true;
        break;
      }
    }
    chains.push_back(std::move(chain));
  }
  EditorPrint("getCoverPoly..%lu %lu \n", static_cast<unsigned long>(segments.size()),
              static_cast<unsigned long>(chains.size()));
  for (const std::vector<VECTOR3>& chain : chains) {
    qvector<VECTOR3> loop;
    for (size_t i = 0; i < chain.size(); i += 2) loop.push_back({chain[i].x, chain[i].z, chain[i].y});
    loops.push_back(std::move(loop));
  }
  return loops;
}

qvector<qvector<VECTOR3>> cArtworkCoverStroke::getCoverPoly(cMesh* mesh) {
  if (mesh == nullptr || mesh->GetVertexBuffer() == nullptr || mesh->GetIndexBuffer() == nullptr) return {};
  cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
  cLockedElements<uint32_t> indices(mesh->GetIndexBuffer(), BUFFER_LOCK_READ);
  if (!vertices || !indices) return {};
  const auto vertexCount = static_cast<size_t>(std::max(0, mesh->GetVertexBuffer()->GetElementCount()));
  const auto indexCount = static_cast<size_t>(std::max(0, mesh->GetIndexBuffer()->GetElementCount()));
  return CoverLoops(vertices.Get(), vertexCount, indices.Get(), indexCount);
}

void cArtworkCoverStroke::buildCoverStroke(cEditor2& ed, std::string& name, cMesh* mesh) {
  if (mesh == nullptr) return;
  name = mesh->GetName() + "_stroke_";
  if (ed.findObject(name) != nullptr) return;
  ed.m_resources->keepModel(name);

  qvector<qvector<VECTOR3>> loops = getCoverPoly(mesh);
  float lowest = 1000000.0f;
  float highest = -1000000.0f;
  cPolyShape shape;
  for (qvector<VECTOR3>& loop : loops) {
    sPolyContour contour;
    for (VECTOR3& point : loop) {
      lowest = std::min(lowest, point.z);
      highest = std::max(highest, point.z);
      contour.points.push_back({point.x, point.y, 0.0f});
    }
    shape.contours.push_back(std::move(contour));
  }
  qvector<VECTOR3> ribbon;
  for (size_t c = 0; c < shape.contours.size(); ++c) {
    shape.strokeContourOpposite(static_cast<int32_t>(c), ribbon, 0.5f, false);
  }
  MATRIX4 local;
  mesh->GetLocalMatrix(&local);
  const float* m = local.m;
  for (VECTOR3& point : ribbon) {
    const VECTOR3 p{point.x, lowest, point.y};
    const VECTOR3 world{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                        p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    // fillStrokeMesh reads (x, z, height).
    point = {world.x, world.z, world.y};
  }
  ed.fillStrokeMesh(ribbon, name, 1.0f);
  ed.setMeshCulling(name.c_str(), 0);
  ed.setMeshTextured(name.c_str(), 0);
  if (cMesh* built = ed.firstMeshOf(name)) built->ComputeBoundingBox();
}

// ---- the editor's forwards

qvector<qvector<VECTOR3>> cEditor2::getCoverPoly(cMesh* mesh) { return cArtworkCoverStroke::getCoverPoly(mesh); }

void cEditor2::buildCoverStroke(std::string& name, cMesh* mesh) {
  cArtworkCoverStroke::buildCoverStroke(*this, name, mesh);
}

}  // namespace zqv
