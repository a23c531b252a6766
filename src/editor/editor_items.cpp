// The playfield items around an object's edited texture: its playfield
// targets, the picture, text and pattern items, the cover outline and its
// stroke, and the pointer's point on a horizontal plane.
#include <cmath>
#include <cstdio>

#include "editor/editor.h"
#include "editor/editor_numbers.h"
#include "editor/editor_print.h"
#include "editor/poly_shape.h"
#include "gfx/camera_manager.h"
#include "gfx/index_buffer.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

bool IsPlayfieldMesh(const cMesh* mesh) {
  return mesh->Name.find("playfield") != std::string::npos || mesh->Name.find("matcover") != std::string::npos;
}

// Within 0.0001 in x and z.
bool SamePlace(const VECTOR3& a, const VECTOR3& b) {
  return std::fabs(a.x - b.x) <= 0.0001f && std::fabs(a.z - b.z) <= 0.0001f;
}

}  // namespace

void cEditor::createPlayfieldTargets() {
  for (sPlacedObject& object : placed) {
    sLibraryGroup* group = groupOfPlaced(object);
    if (group == nullptr) continue;
    sLibraryEntry* entry = nullptr;
    if (!group->entries.empty()) {
      entry = &group->getEntry(object.placeID);
    } else if (!group->bases.empty()) {
      entry = &group->bases.front();
    }
    if (entry != nullptr && needsEditedTexture(entry)) playfieldTarget(object.placeID);
  }
}

// Item numbers reach the editors' lookups unsigned: a negative one names no item.
static uint32_t ItemIndex(int32_t number) { return number < 0 ? UINT32_MAX : static_cast<uint32_t>(number); }

cTexture* editorBaseTools::itemTexture(const std::string& file, const std::string& folder) {
  if (m_manTexture == nullptr || file.empty()) return nullptr;
  cTexture* texture = m_manTexture->Lookup(file);
  return texture != nullptr ? texture : m_manTexture->Get(folder, file, 0, 1, false);
}

bool editorBaseTools::buildPlayfieldItem(int32_t number, std::string& fillName, VECTOR3& size) {
  std::string file;
  std::string folder;
  itemFile("playfield", ItemIndex(number), file, folder);
  if (file.empty()) return false;
  const std::string tag = nameToken(file);
  fillName = "simpleQuad" + tag;
  const float side = tag.find("1024") != std::string::npos ? 5.0f : tag.find("512") != std::string::npos ? 9.0f : 14.0f;
  size = {side, side, side};
  cTexture* texture = itemTexture(file, folder);
  if (cMesh* mesh = firstMeshOf(fillName)) mesh->SetTexture(0, texture);
  return true;
}

bool editorBaseTools::buildTextItem(int32_t number, std::string& fillName, std::string& strokeName, uint32_t color,
                                    VECTOR3& size, float textSize) {
  std::string file;
  std::string folder;
  itemFile("text", ItemIndex(number), file, folder);
  fillName = "polytext" + std::to_string(number);
  strokeName = fillName + "_stroke_" + std::to_string(TruncToInt(size.x));
  size = {textSize, textSize, textSize};
  const std::vector<std::string> names{file};
  sPolyMeshRequest request = PolyMeshRequest(names, fillName, strokeName, color, textSize, folder);
  request.strokeWidth = 150.0f;
  request.textFlag = 1;
  buildPolyMesh(request);
  return false;
}

bool editorBaseTools::buildPatternItem(int32_t number, std::string& fillName, VECTOR3& size, bool fit) {
  std::string file;
  std::string folder;
  itemFile("pattern", ItemIndex(number), file, folder);
  fillName = "simpleQuad64x64";
  size = {25.0f, 25.0f, 25.0f};
  cTexture* texture = itemTexture(file, folder);
  if (texture == nullptr) {
    fillName.clear();
    return true;
  }
  const auto w = static_cast<float>(texture->GetWidth());
  const auto h = static_cast<float>(texture->GetHeight());
  size = {w / 10.0f, h / 10.0f, h / 10.0f};
  if (fit && w > 0 && h > 0) {
    size = w > h ? VECTOR3{28.0f, 28.0f * h / w, 28.0f * h / w} : VECTOR3{28.0f * w / h, 28.0f, 28.0f};
  }
  if (cMesh* mesh = firstMeshOf(fillName)) mesh->SetTexture(0, texture);
  return true;
}

sPolyContour cEditor::getCoverPoly(cObjectEntry* object) {
  sPolyContour polygon;
  if (object == nullptr) return polygon;
  std::vector<VECTOR3> segments;  // start, end, start, end, ...
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (!IsPlayfieldMesh(mesh)) continue;
    cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
    cLockedElements<uint32_t> indices(mesh->GetIndexBuffer(), BUFFER_LOCK_READ);
    if (!vertices || !indices) continue;
    const auto vertexCount = static_cast<uint32_t>(std::max(0, mesh->GetVertexBuffer()->GetElementCount()));
    const auto indexCount = static_cast<uint32_t>(std::max(0, mesh->GetIndexBuffer()->GetElementCount()));
    // Triangles naming a vertex the buffer lacks are passed over.
    const auto valid = [&](uint32_t k) {
      return indices[k] < vertexCount && indices[k + 1] < vertexCount && indices[k + 2] < vertexCount;
    };
    float top = 0.0f;
    for (uint32_t k = 0; k + 2 < indexCount; k += 3) {
      if (!valid(k)) continue;
      const GFXVertexBuffer& first = vertices[indices[k]];
      if (std::fabs(first.ny) > 0.99f) {
        top = first.y;
        break;
      }
    }
    for (uint32_t k = 0; k + 2 < indexCount; k += 3) {
      if (!valid(k) || !(std::fabs(vertices[indices[k]].ny) < 0.7f)) continue;
      for (uint32_t edge = 0; edge < 3; ++edge) {
        const GFXVertexBuffer& a = vertices[indices[k + edge]];
        const GFXVertexBuffer& b = vertices[indices[k + (edge + 1) % 3]];
        if (std::fabs(a.y - top) <= 0.01f && std::fabs(b.y - top) <= 0.01f) {
          segments.push_back({a.x, a.y, a.z});
          segments.push_back({b.x, b.y, b.z});
        }
      }
    }
  }
  if (segments.empty()) return polygon;

  const size_t count = segments.size() / 2;
  std::vector<bool> chained(count, false);
  std::vector<VECTOR3> chain{segments[0], segments[1]};
  chained[0] = true;
  for (bool found = true; found;) {
    found = false;
    for (size_t s = 0; s < count; ++s) {
      if (chained[s]) continue;
      const VECTOR3& start = segments[2 * s];
      const VECTOR3& end = segments[2 * s + 1];
      if (SamePlace(start, chain.back())) {
        chain.push_back(start);
        chain.push_back(end);
      } else if (SamePlace(end, chain.back())) {
        chain.push_back(end);
        chain.push_back(start);
      } else {
        continue;
      }
      chained[s] = true;
      found = true;
      break;
    }
  }
  EditorPrint("getCoverPoly..%lu %lu \n", static_cast<unsigned long>(segments.size()),
              static_cast<unsigned long>(chain.size()));
  for (size_t i = 0; i < chain.size(); i += 2) polygon.points.push_back({chain[i].x, chain[i].z, 0.0f});
  return polygon;
}

void cEditor::buildCoverStroke(std::string& name, cObjectEntry* cover) {
  if (cover == nullptr) return;
  name = cover->GetName() + "_stroke_";
  if (findObject(name) != nullptr) return;
  cPolyShape shape;
  shape.contours.push_back(getCoverPoly(cover));
  qvector<VECTOR3> points;
  shape.strokeContourOpposite(0, points, 0.5f, true);
  VECTOR3 low{1e16f, 1e16f, 1e16f};
  VECTOR3 high{-1e16f, -1e16f, -1e16f};
  for (const VECTOR3& p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  const VECTOR3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  for (VECTOR3& p : points) p = p.Sub(centre);
  fillStrokeMesh(points, name, 1.0f);
  setMeshCulling(name.c_str(), 0);
  setMeshTextured(name.c_str(), 0);
}

VECTOR3 editorBaseTools::screenToPlane(float planeY, float screenX, float screenY) {
  if (m_manCamera == nullptr) return {0, 0, 0};
  m_manCamera->Push(cManCamera::PUSH_COPY, 1);
  float view[16];
  float projection[16];
  m_manCamera->GetMatrix(view, cManCamera::MATRIX_VIEW_INVERSE);
  m_manCamera->GetMatrix(projection, cManCamera::MATRIX_PROJECTION);
  const float dx = (2.0f * screenX - 1.0f) / projection[0];
  const float dy = (1.0f - 2.0f * screenY) / projection[5];
  VECTOR3 d{dx * view[0] + dy * view[4] + view[8], dx * view[1] + dy * view[5] + view[9],
            dx * view[2] + dy * view[6] + view[10]};
  d = d.Normalized();
  const VECTOR3 c{view[12], view[13], view[14]};
  const float t = (planeY - c.y) / d.y;
  m_manCamera->Pop();
  return c.Add(d.Scale(t));
}

}  // namespace zqv
