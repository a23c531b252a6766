// Edited polygons into meshes: the polygon mesh builder of the editing base
// and the table editor's builders of shapes, welded shapes and gradients.
#include <cmath>

#include "editor/curve_file.h"
#include "editor/editor.h"
#include "editor/editor_numbers.h"
#include "editor/editor_print.h"
#include "editor/poly_shape.h"
#include "gfx/index_buffer.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

// Curve units to world units.
constexpr float kCurveScale = 0.01f;

// Writes a triangle list of ribbon points as a mesh: each point through the
// placement, yellow, each triangle reversed.
template <class Place>
void FillRibbon(editorBaseTools& tools, const qvector<VECTOR3>& points, const std::string& name, Place&& place) {
  const auto count = static_cast<uint32_t>(std::min<size_t>(points.size(), 0x7FFFFFFF));
  tools.createLineMesh(count, count, name);
  cObjectEntry* object = tools.m_manObject != nullptr ? tools.m_manObject->Lookup(name) : nullptr;
  cMesh* mesh = object != nullptr ? object->GetFirstMesh() : nullptr;
  if (mesh == nullptr) return;
  cLockedElements<GFXVertexBuffer> v(count > 0 ? mesh->GetVertexBuffer() : nullptr, BUFFER_LOCK_WRITE);
  cLockedElements<uint32_t> i(count > 0 ? mesh->GetIndexBuffer() : nullptr, BUFFER_LOCK_WRITE);
  if (!v || !i) return;
  for (uint32_t k = 0; k + 2 < count; k += 3) {
    for (uint32_t corner = 0; corner < 3; ++corner) {
      GFXVertexBuffer& out = v[k + corner];
      out = GFXVertexBuffer{};
      place(points.at(k + corner), out);
      out.r = 1.0f;
      out.g = 1.0f;
      out.b = 0.0f;
      out.a = 1.0f;
    }
    i[k] = k + 2;
    i[k + 1] = k + 1;
    i[k + 2] = k;
  }
}

// The scale's integer part in a mesh name, held within the int range.
std::string ScaleText(float scale) { return std::to_string(TruncToInt(scale)); }

// Turns, scales and moves a curve's contours into the polygon's frame.
void PlaceContours(cPolyShape& shape, const std::array<float, 4>& transform, float offsetX, float offsetZ) {
  const float c = std::cos(transform[0]);
  const float s = std::sin(transform[0]);
  for (sPolyContour& contour : shape.contours) {
    for (VECTOR3& p : contour.points) {
      const float x1 = p.x * c - p.y * s;
      const float y1 = p.x * s + p.y * c;
      p.x = x1 * transform[2] * transform[1] + offsetX;
      p.y = y1 * transform[3] * transform[1] - offsetZ;
    }
  }
}

// Every curve of the request, placed and united into the shape's contours;
// false when a curve cannot be read.
bool UniteCurves(const sPolyMeshRequest& request, cPolyShape& shape) {
  const std::vector<std::string>& names = *request.curveNames;
  VECTOR3 origin{0, 0, 0};
  if (request.positions != nullptr) {
    const VECTOR3& first = (*request.positions)[0];
    origin = {first.x / kCurveScale, 0, first.z / kCurveScale};
  }
  qvector<sPolyContour> accumulated;
  for (size_t j = 0; j < names.size(); ++j) {
    float offsetX = 0;
    float offsetZ = 0;
    if (request.positions != nullptr) {
      const VECTOR3& position = (*request.positions)[static_cast<int32_t>(j)];
      offsetX = position.x / kCurveScale - origin.x;
      offsetZ = position.z / kCurveScale - origin.z;
    }
    if (!LoadCurvePoints(shape.tokens,
                         std::string(request.folder != nullptr ? request.folder : "") + names[j] + ".sv")) {
      return false;
    }
    shape.flattenPath(16);
    shape.recentre();
    if (request.positions != nullptr && request.transforms != nullptr) {
      PlaceContours(shape, (*request.transforms)[static_cast<int32_t>(j)], offsetX, offsetZ);
    }
    if (!accumulated.empty()) {
      qvector<sPolyContour> united;
      cPolyShape::unite(united, accumulated, shape.contours);
      accumulated = std::move(united);
    } else {
      accumulated = shape.contours;
    }
  }
  shape.contours = std::move(accumulated);
  return true;
}

}  // namespace

// ---- the polygon mesh builder ---------------------------------------------------

void editorBaseTools::buildPolyMesh(sPolyMeshRequest request) {
  const bool isText = request.fillName.find("polytext") != std::string::npos;
  if (!request.rebuild && findObject(request.fillName) != nullptr && findObject(request.outlineName) != nullptr) {
    return;
  }
  EditorPrint("%s %s \n", request.fillName.c_str(), request.outlineName.c_str());
  if (request.curveNames == nullptr) return;
  const std::vector<std::string>& names = *request.curveNames;

  cPolyShape shape;
  if (!UniteCurves(request, shape)) return;
  qvector<VECTOR3> vertices;
  std::vector<uint32_t> indices;
  shape.triangulate(vertices, indices);
  if (names.size() > 1) request.widthDivisor = 1.0f;
  const uint32_t color = request.color | 0xFF000000u;

  if (!vertices.empty() && !indices.empty() && findObject(request.fillName) == nullptr) {
    fillPolyMesh(vertices, indices, request.fillName, color, kCurveScale);
    setMeshCulling(request.fillName.c_str(), 0);
  }
  const float width = request.strokeWidth / request.widthDivisor;
  // A scale of 0 (or one that overflows) has no ribbon width.
  if (findObject(request.outlineName) == nullptr && std::isfinite(width)) {
    qvector<VECTOR3> outline;
    qvector<VECTOR3> ribbon;
    for (size_t c = 0; c < shape.contours.size(); ++c) {
      const auto index = static_cast<int32_t>(c);
      if (isText && shape.contours.at(c).kind == 1) {
        shape.strokeContourOpposite(index, ribbon, width, true);
      } else {
        shape.strokeContour(index, ribbon, width);
      }
      outline.insert(outline.end(), ribbon.begin(), ribbon.end());
    }
    if (!outline.empty()) {
      fillOutlineMesh(outline, request.outlineName, kCurveScale);
      setMeshCulling(request.outlineName.c_str(), 0);
      setMeshTextured(request.outlineName.c_str(), 0);
    }
  }
}

void editorBaseTools::fillPolyMesh(const qvector<VECTOR3>& points, const std::vector<uint32_t>& indices,
                                   const std::string& name, uint32_t color, float scale) {
  const auto vertexCount = static_cast<uint32_t>(std::min<size_t>(points.size(), 0x7FFFFFFF));
  const auto indexCount = static_cast<uint32_t>(std::min<size_t>(indices.size(), 0x7FFFFFFF));
  createLineMesh(vertexCount, indexCount, name);
  cMesh* mesh = firstMeshOf(name);
  if (mesh == nullptr) return;
  cLockedElements<GFXVertexBuffer> v(vertexCount > 0 ? mesh->GetVertexBuffer() : nullptr, BUFFER_LOCK_WRITE);
  cLockedElements<uint32_t> i(indexCount > 0 ? mesh->GetIndexBuffer() : nullptr, BUFFER_LOCK_WRITE);
  if (vertexCount >= 2 && v) {
    const float r = static_cast<float>((color >> 16) & 255) / 255.0f;
    const float g = static_cast<float>((color >> 8) & 255) / 255.0f;
    const float b = static_cast<float>(color & 255) / 255.0f;
    const float a = static_cast<float>(color >> 24) / 255.0f;
    for (uint32_t k = 0; k < vertexCount; ++k) {
      const VECTOR3& p = points.at(k);
      GFXVertexBuffer& out = v[k];
      out = GFXVertexBuffer{};
      out.x = p.x * scale;
      out.y = p.z * scale;
      out.z = -p.y * scale;
      out.r = r;
      out.g = g;
      out.b = b;
      out.a = a;
      out.u = p.x * scale / 100.0f + 0.5f;
      out.v = p.y * scale / 100.0f + 0.5f;
    }
  }
  if (indexCount >= 1 && i) {
    // A vertex the indices do not have is never named.
    for (uint32_t k = 0; k + 2 < indexCount; k += 3) {
      const bool inside = indices[k] < vertexCount && indices[k + 1] < vertexCount && indices[k + 2] < vertexCount;
      i[k] = inside ? indices[k + 2] : 0;
      i[k + 1] = inside ? indices[k + 1] : 0;
      i[k + 2] = inside ? indices[k] : 0;
    }
  }
}

void editorBaseTools::fillStrokeMesh(const qvector<VECTOR3>& points, const std::string& name, float scale) {
  FillRibbon(*this, points, name, [scale](const VECTOR3& p, GFXVertexBuffer& out) {
    out.x = p.x * scale;
    out.y = p.z * scale;
    out.z = p.y * scale;
  });
}

void editorBaseTools::fillOutlineMesh(const qvector<VECTOR3>& points, const std::string& name, float scale) {
  FillRibbon(*this, points, name, [scale](const VECTOR3& p, GFXVertexBuffer& out) {
    out.x = p.x * scale;
    out.y = p.z * scale;
    out.z = -p.y * scale;
  });
}

// ---- the table editor's builders --------------------------------------------------

void cEditor::getPaintFile(const std::string& id, int32_t number, std::string& fileName, std::string& folder) {
  sPaintSet& set = paints[id];
  if (number < 0 || static_cast<size_t>(number) >= set.files.size()) return;
  fileName = set.files[static_cast<size_t>(number)];
  folder = "object/editor/" + set.path + "/";
}

std::string editorBaseTools::nameToken(const std::string& text) {
  const size_t first = text.find('_');
  if (first == std::string::npos) return std::string();
  const size_t second = text.find('_', first + 1);
  return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

void cEditor::itemFile(const std::string& kind, uint32_t index, std::string& file, std::string& folder) {
  getPaintFile(kind, index > INT32_MAX ? -1 : static_cast<int32_t>(index), file, folder);
}

// The wood texture on the fill, or no texture at all.
void cEditor::applyShapeWood(const std::string& fillName, bool wood) {
  if (!wood) {
    setMeshTexture(fillName.c_str(), 0, nullptr, 0);
    return;
  }
  if (m_manTexture != nullptr && m_manTexture->Lookup("wood01") == nullptr) {
    m_manTexture->Get("object/editor/textures/wood/", "wood01", 0, 1, false);
  }
  setMeshTexture(fillName.c_str(), 1, "wood01", 0);
}

bool editorBaseTools::buildShapeMesh(uint32_t index, std::string& fillName, std::string& outlineName, uint32_t color,
                                     float scale, bool wood) {
  std::string curve;
  std::string folder;
  itemFile("shape", index, curve, folder);
  fillName = "poly" + std::to_string(index);
  outlineName = fillName + "_stroke_" + ScaleText(scale);
  // A page lists 40 places whatever the set holds: one past its files has
  // no curve to read and no mesh to dress, and says nothing.
  if (curve.empty()) return wood;
  const std::vector<std::string> names{curve};
  buildPolyMesh(PolyMeshRequest(names, fillName, outlineName, color, scale, folder));
  applyShapeWood(fillName, wood);
  return wood;
}

bool editorBaseTools::buildMultiShapeMesh(uint32_t polyID, const std::vector<int32_t>& shapes, std::string& fillName,
                                          std::string& outlineName, uint32_t color, float scale,
                                          const qvector<VECTOR3>* positions,
                                          const qvector<std::array<float, 4>>* transforms, bool wood, bool rebuild) {
  std::vector<std::string> names;
  std::string folder;
  for (int32_t shape : shapes) {
    std::string curve;
    itemFile("shape", shape < 0 ? UINT32_MAX : static_cast<uint32_t>(shape), curve, folder);
    names.push_back(curve);
  }
  if (shapes.empty()) return false;
  fillName = "polymulti" + std::to_string(names.size()) + std::to_string(polyID);
  outlineName = fillName + "_strokemulti_" + ScaleText(scale);
  fillName += wood ? "tx" : "notx";
  sPolyMeshRequest request = PolyMeshRequest(names, fillName, outlineName, color, scale, folder);
  request.positions = positions;
  request.transforms = transforms;
  request.rebuild = rebuild;
  buildPolyMesh(request);
  applyShapeWood(fillName, wood);
  return wood;
}

bool cEditor::buildWeldedMesh(const sPolyEntry& poly, bool& built, std::string& fillName, std::string& outlineName,
                              bool wood) {
  built = false;
  if (currentPolys == nullptr) return false;
  std::vector<int32_t> shapes;
  qvector<VECTOR3> positions;
  qvector<std::array<float, 4>> transforms;
  const sPolyEntry* first = CollectLinkGroup(*currentPolys, poly.linkGroup, shapes, positions, transforms);
  if (first != &poly && (first == nullptr || first->polyID != poly.polyID)) return false;
  built = true;
  return buildMultiShapeMesh(static_cast<uint32_t>(poly.polyID), shapes, fillName, outlineName, poly.color, poly.scale,
                             &positions, &transforms, wood);
}

bool cEditor::buildGradient(int32_t index, std::string& quadName) {
  std::string file;
  std::string folder;
  getPaintFile("gradient", index, file, folder);
  quadName = "simpleQuad64x64";
  cTexture* texture = nullptr;
  if (m_manTexture != nullptr && !file.empty()) {
    texture = m_manTexture->Lookup(file);
    if (texture == nullptr) texture = m_manTexture->Get(folder, file, 0, 1, false);
  }
  if (cMesh* mesh = firstMeshOf(quadName)) mesh->SetTexture(0, texture);
  return true;
}

}  // namespace zqv
