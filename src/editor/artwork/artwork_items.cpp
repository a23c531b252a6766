// The item lookup and builders, and the lamp marks' meshes and measure.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "gfx/image/image_record.h"
#include "gfx/index_buffer.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "math/matrix.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr float kPi = 3.1415927f;

// True when the texture still holds its level-0 pixels on the CPU.
bool KeepsTexels(cTexture* texture) {
  cTextureGL* gl = texture != nullptr ? texture->GetTextureGL() : nullptr;
  cTexture_Plugin_Base* face = gl != nullptr ? gl->GetFace(gl->GetCurrentFace()) : nullptr;
  return face != nullptr && face->GetPixels(0) != nullptr;
}

GFXVertexBuffer MarkVertex(float x, float z) {
  GFXVertexBuffer vertex{};
  vertex.x = x;
  vertex.z = z;
  vertex.r = vertex.g = vertex.b = vertex.a = 1.0f;
  return vertex;
}

// Untextured, opaque, both sides, drawn with "linecol".
void PrepareMarkMesh(cMesh* mesh, cManShader* shaders) {
  sMeshRenderState& state = *mesh->RenderState;
  sMeshRenderState::Write(state.Textured, 0);
  sMeshRenderState::Write(state.Alpha, 0);
  sMeshRenderState::Write(state.Culling, 0);
  if (shaders != nullptr) mesh->SetShader(shaders->Search("linecol"));
}

}  // namespace

void cEditor2::findItemTexture(const std::string& kind, uint32_t index, std::string& name, std::string& folder) {
  const sPaintSet& set = paints[kind];
  if (index >= set.files.size()) return;
  name = set.files[index];
  folder = itemFolder + set.path + "/";
}

void cEditor2::itemFile(const std::string& kind, uint32_t index, std::string& file, std::string& folder) {
  findItemTexture(kind, index, file, folder);
}

cTexture* cEditor2::itemTexture(const std::string& file, const std::string& folder) {
  if (m_manTexture == nullptr || file.empty()) return nullptr;
  cTexture* texture = m_manTexture->Lookup(file);
  return texture != nullptr ? texture : LoadTexture(folder, file);
}

namespace {
int32_t ItemNumber(uint32_t index) { return index > INT32_MAX ? -1 : static_cast<int32_t>(index); }
}  // namespace

bool cEditor2::buildText(uint32_t index, std::string& fill, std::string& border, uint32_t color, VECTOR3& size) {
  buildTextItem(ItemNumber(index), fill, border, color, size, 15.0f);
  applyShapeWood(fill, true);
  return false;
}

bool cEditor2::buildArtwork(uint32_t index, std::string& fill, VECTOR3& size) {
  return buildPlayfieldItem(ItemNumber(index), fill, size);
}

bool cEditor2::buildPattern(uint32_t index, std::string& fill, uint32_t color, VECTOR3& size, bool fit) {
  (void)color;
  return buildPatternItem(ItemNumber(index), fill, size, fit);
}

void cEditor2::applyShapeWood(const std::string& fillName, bool wood) {
  (void)wood;
  if (m_manTexture != nullptr && m_manTexture->Lookup("wood02") == nullptr) LoadTexture("object/artwork/", "wood02");
  setMeshTexture(fillName.c_str(), 1, "wood02", 0);
}

bool cEditor2::buildShape(uint32_t index, std::string& fill, std::string& border, uint32_t color, float scale,
                          bool wood) {
  std::string file, folder;
  findItemTexture("shape", index, file, folder);
  buildShapeMesh(index, fill, border, color, scale, wood);
  return !file.empty() && wood;
}

bool cEditor2::buildShapeMulti(int32_t polyID, const std::vector<int32_t>& shapes, std::string& fill,
                               std::string& border, uint32_t color, float scale, const qvector<VECTOR3>* positions,
                               const qvector<std::array<float, 4>>* transforms, bool wood, bool rebuild) {
  return buildMultiShapeMesh(static_cast<uint32_t>(polyID), shapes, fill, border, color, scale, positions, transforms,
                             wood, rebuild);
}

bool cEditor2::buildLinkGroup(const sArtworkPoly& poly, bool& built, bool& first, std::string& fill,
                              std::string& border, bool wood, const qvector<sArtworkPoly>& polys, bool rebuild) {
  built = first = false;
  std::vector<int32_t> shapes;
  qvector<VECTOR3> positions;
  qvector<std::array<float, 4>> transforms;
  const sArtworkPoly* leader = CollectLinkGroup(polys, poly.linkGroup, shapes, positions, transforms);
  if (leader != &poly && (leader == nullptr || leader->polyID != poly.polyID)) return false;
  built = first = true;
  return buildShapeMulti(poly.polyID, shapes, fill, border, poly.color, poly.scale, &positions, &transforms, wood,
                         rebuild);
}

bool cEditor2::buildRainbow(uint32_t index, std::string& fill) {
  std::string file, folder;
  findItemTexture("gradient", index, file, folder);
  // The wooden backgrounds share the wood texture's folder.
  if (file.find("wood") != std::string::npos) folder = "object/artwork/";
  fill = "simpleQuad64x64";
  cTexture* texture = itemTexture(file, folder);
  if (cMesh* mesh = firstMeshOf(fill)) mesh->SetTexture(0, texture);
  return true;
}

cArtworkLampMarks::cArtworkLampMarks() = default;
cArtworkLampMarks::~cArtworkLampMarks() = default;

cMesh* cArtworkLampMarks::newMarkMesh(cEditor2& ed, const std::string& name, uint32_t vertexCount,
                                      uint32_t indexCount) {
  if (ed.findObject(name) != nullptr) return nullptr;
  ed.createLineMesh(vertexCount, indexCount, name);
  cMesh* mesh = ed.firstMeshOf(name);
  if (mesh != nullptr) PrepareMarkMesh(mesh, ed.m_manShader);
  return mesh;
}

void cArtworkLampMarks::makeCircleMesh(cEditor2& ed, float radius, int32_t segments) {
  if (segments < 1) return;
  const auto n = static_cast<uint32_t>(segments);
  cMesh* mesh = newMarkMesh(ed, "circleMesh" + std::to_string(segments), n + 2, 3 * n);
  if (mesh == nullptr) return;
  cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_WRITE);
  cLockedElements<uint32_t> indices(mesh->GetIndexBuffer(), BUFFER_LOCK_WRITE);
  if (!vertices || !indices) return;
  vertices[0] = MarkVertex(0.0f, 0.0f);
  for (uint32_t k = 0; k <= n; ++k) {
    const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
    vertices[k + 1] = MarkVertex(radius * std::sin(angle), radius * std::cos(angle));
  }
  for (uint32_t k = 1; k <= n; ++k) {
    indices[3 * (k - 1)] = 0;
    indices[3 * (k - 1) + 1] = k + 1;
    indices[3 * (k - 1) + 2] = k;
  }
}

void cArtworkLampMarks::makeRingMesh(cEditor2& ed, float radius, int32_t segments) {
  if (segments < 1) return;
  const auto n = static_cast<uint32_t>(segments);
  cMesh* mesh = newMarkMesh(ed, "ringMesh" + std::to_string(segments), 2 * n + 2, 6 * n);
  if (mesh == nullptr) return;
  cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_WRITE);
  cLockedElements<uint32_t> indices(mesh->GetIndexBuffer(), BUFFER_LOCK_WRITE);
  if (!vertices || !indices) return;
  for (uint32_t k = 0; k <= n; ++k) {
    const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    vertices[2 * k] = MarkVertex(radius * s, radius * c);
    vertices[2 * k + 1] = MarkVertex(1.06f * radius * s, 1.06f * radius * c);
  }
  for (uint32_t k = 1; k <= n; ++k) {
    const uint32_t m = 2 * k;
    uint32_t* out = &indices[6 * (k - 1)];
    out[0] = m + 1, out[1] = m, out[2] = m - 1;
    out[3] = m, out[4] = m - 2, out[5] = m - 1;
  }
}

void cArtworkLampMarks::drawLampMarks(cEditor2& ed, const char* shaderName) {
  cObjectEntry* ring = ed.findObject("ringMesh24");
  cObjectEntry* disc = ed.findObject("circleMesh24");
  if (shaderName != nullptr && ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName(shaderName);
  bool measured = false;
  if (cObjectEntry* table = ed.findObject(ed.tableId)) {
    int32_t lamp = 0;
    for (cMesh* mesh = table->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->l_pPhySettings.Device != cEditor2::kPlainLamp) continue;
      if (static_cast<size_t>(lamp) >= lampSizes.size()) {
        lampSizes.push_back(measureLamp(mesh));
        measured = true;
      }
      const sLampSize size = lampSizes[lamp];
      ++lamp;
      // The mark: the lamp's placement scaled to the measured disc and moved
      // to its centre.
      const float s = size.x * 0.57f;
      MATRIX4 placement;
      mesh->GetLocalMatrix(&placement);
      for (int k = 0; k < 12; ++k) placement.m[k] *= s;
      placement.m[12] += size.z;
      placement.m[14] += size.w;
      // The per-draw colours ("lineColor5") come with the editor's live drawing.
      auto draw = [&](cObjectEntry* mark, int32_t zOrder) {
        if (mark == nullptr || mark->GetFirstMesh() == nullptr) return;
        mark->SetMatrix(placement);
        sMeshRenderState& state = *mark->GetFirstMesh()->RenderState;
        sMeshRenderState::Write(state.ZOrder, zOrder);
        sMeshRenderState::Write(state.MeshIndex, ed.drawOrder);
        mark->Render();
        ++ed.drawOrder;
      };
      if (lampBorderEna != 0) draw(ring, 900);
      draw(disc, 901);
    }
  }
  if (shaderName != nullptr && ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  lampTexelCopies.clear();
  if (measured) ed.saveLampSizes();
}

cTexture* cArtworkLampMarks::lampTexels(cTexture* texture) {
  if (texture == nullptr || KeepsTexels(texture)) return texture;
  // A loaded image gives its pixels up once it is uploaded: the measure reads
  // a CPU copy of the same file, read once for all lamps that share it.
  auto found = lampTexelCopies.find(texture);
  if (found != lampTexelCopies.end()) return found->second.get();
  std::unique_ptr<cTexture> copy;
  if (texture->GetKind() == TEXTURE_FORMAT_IMAGE && !texture->GetName().empty()) {
    copy = std::make_unique<cTexture>();
    if (copy->LoadFile(texture->GetFolder().c_str(), texture->GetName().c_str(), TEXTURE_MEM_CPU) == 0) copy.reset();
  }
  cTexture* texels = copy.get();
  lampTexelCopies[texture] = std::move(copy);
  return texels;
}

sLampSize cArtworkLampMarks::measureLamp(cMesh* mesh) {
  if (mesh == nullptr) return {};
  cTexture* texture = mesh->GetTexture(0);
  std::vector<VECTOR3> positions;
  std::vector<std::array<float, 2>> uvs;
  uint32_t indices[6] = {};
  size_t indexCount = 0;
  {
    cBaseBuffer* vertexBuffer = mesh->GetVertexBuffer();
    cBaseBuffer* indexBuffer = mesh->GetIndexBuffer();
    if (vertexBuffer == nullptr || indexBuffer == nullptr) return {};
    cLockedElements<GFXVertexBuffer> vertices(vertexBuffer, BUFFER_LOCK_READ);
    cLockedElements<uint32_t> lockedIndices(indexBuffer, BUFFER_LOCK_READ);
    if (!vertices || !lockedIndices) return {};
    indexCount = static_cast<size_t>(std::clamp(indexBuffer->GetElementCount(), 0, 6));
    for (size_t k = 0; k < indexCount; ++k) indices[k] = lockedIndices[k];
    const auto vertexCount = static_cast<size_t>(std::max(vertexBuffer->GetElementCount(), 0));
    for (size_t k = 0; k < vertexCount; ++k) {
      positions.push_back({vertices[k].x, vertices[k].y, vertices[k].z});
      uvs.push_back({vertices[k].u, vertices[k].v});
    }
  }
  sLampQuad quad;
  quad.indices = indices;
  quad.indexCount = indexCount;
  quad.positions = positions.data();
  quad.uvs = reinterpret_cast<const float(*)[2]>(uvs.data());
  quad.vertexCount = positions.size();
  quad.textureWidth = texture != nullptr ? texture->GetWidth() : 0;
  cTexture* texels = lampTexels(texture);
  return MeasureLampQuad(quad, [texels](float u, float v) -> uint32_t {
    return texels != nullptr ? texels->GetPixel(u, v, true) >> 24 : 0;
  });
}

// ---- the editor's forwards

void cEditor2::makeCircleMesh(float radius, int32_t segments) { m_lampMarks->makeCircleMesh(*this, radius, segments); }

void cEditor2::makeRingMesh(float radius, int32_t segments) { m_lampMarks->makeRingMesh(*this, radius, segments); }

void cEditor2::drawLampMarks(const char* shaderName) { m_lampMarks->drawLampMarks(*this, shaderName); }

sLampSize cEditor2::measureLamp(cMesh* mesh) { return m_lampMarks->measureLamp(mesh); }

// ---- the editor's forwards

}  // namespace zqv
