// One polygon group drawn: live into the table's draw list, into a group
// texture or the cover mask, or into the pick texture. Every draw carries
// its own draw key, under which its shader values wait until it is drawn.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/group_draw.h"
#include "editor/poly_placement.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr int32_t kKindText = 2;
constexpr int32_t kKindPattern = 3;
constexpr int32_t kKindPicture = 1;
constexpr int32_t kKindWood = 5;
const VECTOR4 kBlack{0.0f, 0.0f, 0.0f, 0.99609375f};
// Fewer elements than a buffer can be resized to.
constexpr int32_t kBorderBatchLimit = 65000;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void WriteWord(cMesh* mesh, RenderWord sMeshRenderState::*word, int32_t value) {
  if (mesh != nullptr && mesh->RenderState != nullptr) sMeshRenderState::Write(mesh->RenderState->*word, value);
}

}  // namespace

// A border ribbon is a plain triangle list: a square's 156 vertices are 36
// distinct ones, each written several times. The batch draws the same
// triangles in the same order over each distinct vertex once, so there is
// less to place, upload and shade and the picture stays the same. Kept by
// mesh and checked against a copy of the mesh's data at every use, so a
// rebuilt border (or a new mesh at a freed address) is worked out again.
struct sBorderShape {
  std::vector<GFXVertexBuffer> sourceVertices;
  std::vector<uint32_t> sourceIndices;
  std::vector<GFXVertexBuffer> vertices;  // distinct, in order of first use
  std::vector<uint32_t> indices;          // into vertices
  uint32_t checkedAt = 0;                 // the flush that last compared it
  uint64_t revision = 0;                  // new whenever worked out (never reused)
};

// What a batch buffer was last filled from: while its borders, their data
// and their places stay the same, the buffer is kept and not sent again.
struct sBatchFill {
  const cMesh* mesh = nullptr;
  std::vector<uint64_t> revisions;
  std::vector<MATRIX4> places;
};

struct sBorderShapes {
  std::unordered_map<const cMesh*, sBorderShape> byMesh;
  std::vector<const sBorderShape*> items;             // scratch: the batch's shapes
  sBorderShape unreadable;                            // no vertices, no triangles
  std::unordered_map<std::string, sBatchFill> fills;  // by batch object name
  uint32_t clock = 0;
  uint64_t revisions = 0;

  // The mesh's shape, worked out again when its data changed.
  const sBorderShape& Get(cMesh* mesh) {
    cVertexBuffer* vertexBuffer = mesh->GetVertexBuffer();
    cIndexBuffer* indexBuffer = mesh->GetIndexBuffer();
    const int32_t v = vertexBuffer != nullptr ? vertexBuffer->GetActiveCount() : 0;
    const int32_t i = indexBuffer != nullptr ? indexBuffer->GetActiveCount() : 0;
    auto found = byMesh.find(mesh);
    if (found != byMesh.end() && found->second.checkedAt == clock) return found->second;
    cLockedElements<const GFXVertexBuffer> from(v > 0 ? vertexBuffer : nullptr, BUFFER_LOCK_READ);
    cLockedElements<const uint32_t> fromIndices(i > 0 ? indexBuffer : nullptr, BUFFER_LOCK_READ);
    if (v <= 0 || i <= 0 || !from || !fromIndices) {
      if (found != byMesh.end()) byMesh.erase(found);
      return unreadable;
    }
    const auto vertexCount = static_cast<size_t>(v);
    const auto indexCount = static_cast<size_t>(i);
    const GFXVertexBuffer* vertexData = &from[0];
    const uint32_t* indexData = &fromIndices[0];
    if (found == byMesh.end()) found = byMesh.emplace(mesh, sBorderShape{}).first;
    sBorderShape& shape = found->second;
    shape.checkedAt = clock;
    if (shape.sourceVertices.size() == vertexCount && shape.sourceIndices.size() == indexCount &&
        std::memcmp(shape.sourceVertices.data(), vertexData, vertexCount * sizeof(GFXVertexBuffer)) == 0 &&
        std::memcmp(shape.sourceIndices.data(), indexData, indexCount * sizeof(uint32_t)) == 0) {
      return shape;
    }
    shape.revision = ++revisions;
    shape.sourceVertices.assign(vertexData, vertexData + vertexCount);
    shape.sourceIndices.assign(indexData, indexData + indexCount);
    // Equal records (byte for byte) become one vertex.
    std::vector<uint32_t> order(vertexCount);
    for (size_t k = 0; k < vertexCount; ++k) order[k] = static_cast<uint32_t>(k);
    auto compare = [&](uint32_t a, uint32_t b) {
      return std::memcmp(&vertexData[a], &vertexData[b], sizeof(GFXVertexBuffer));
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const int c = compare(a, b);
      return c != 0 ? c < 0 : a < b;
    });
    std::vector<uint32_t> first(vertexCount);
    for (size_t k = 0; k < vertexCount; ++k) {
      first[order[k]] = k > 0 && compare(order[k - 1], order[k]) == 0 ? first[order[k - 1]] : order[k];
    }
    std::vector<uint32_t> remap(vertexCount);
    shape.vertices.clear();
    for (size_t k = 0; k < vertexCount; ++k) {
      if (first[k] == k) {
        remap[k] = static_cast<uint32_t>(shape.vertices.size());
        shape.vertices.push_back(vertexData[k]);
      } else {
        remap[k] = remap[first[k]];
      }
    }
    // An index past the border's vertices names its first vertex.
    shape.indices.resize(indexCount);
    for (size_t k = 0; k < indexCount; ++k) {
      shape.indices[k] = remap[indexData[k] < vertexCount ? indexData[k] : 0u];
    }
    return shape;
  }

  // Shapes of meshes no flush has used for a while go.
  void Sweep() {
    if (++clock % 256 != 0) return;
    for (auto it = byMesh.begin(); it != byMesh.end();) {
      it = clock - it->second.checkedAt > 256 ? byMesh.erase(it) : std::next(it);
    }
  }
};

VECTOR4 ColorToFloats(uint32_t color) {
  return {static_cast<float>((color >> 16) & 255) / 256.0f, static_cast<float>((color >> 8) & 255) / 256.0f,
          static_cast<float>(color & 255) / 256.0f, static_cast<float>((color >> 24) & 255) / 256.0f};
}

uint32_t PolyPickColor(int32_t polyID) {
  const auto id = static_cast<uint32_t>(polyID);
  return 0xFF000000u + (((id >> 14) & 0x7Fu) * 2 + 1) * 0x10000u + (((id >> 7) & 0x7Fu) * 2 + 1) * 0x100u +
         (id & 0x7Fu) * 2 + 1;
}

sBoundingBox cEditor2::meshBounds(cMesh* mesh) {
  if (mesh != nullptr) return mesh->GetBoundingBox(false);
  sBoundingBox box;
  box.Set({1e16f, 1e16f, 1e16f}, {-1e16f, -1e16f, -1e16f});
  return box;
}

// One drawGroup call's settings, and the scratch its polygons share.
struct sGroupPass {
  const char* plainShader = nullptr;
  const char* texturedShader = nullptr;
  const std::string* key = nullptr;
  int32_t live = 0;
  int32_t texturePass = 0;
  int32_t rainbowOnly = 0;
  bool playfieldGroup = false;
  bool editingPlayfield = false;
  bool pickPass = false;
  bool flipped = false;
  bool batchBorders = false;
  int32_t depthFunction = 0;
  VECTOR4 rect;
  float baseHeight = 0.0f;
  cObjectEntry* outline = nullptr;
  cTexture* mask = nullptr;
  cTexture* mask2 = nullptr;
  qvector<sArtworkPoly>* polys = nullptr;
  int32_t batchLayer = 0;
  std::string batchShader;
};

// One polygon's shapes and how they are drawn.
struct sPolyDraw {
  std::string fillName;
  std::string borderName;
  bool textured = false;
  bool drawIt = true;
  bool linkedFirst = false;
  int32_t autoMapping = 0;
  VECTOR3 size{10, 10, 10};
  std::string shader;
  cObjectEntry* fill = nullptr;
  cObjectEntry* border = nullptr;
  cMesh* fillMesh = nullptr;
  MATRIX4 m;
  uint32_t pick = 0;
};

void cEditor2::drawGroup(int32_t live, const char* plainShader, const char* texturedShader, const std::string& key,
                         int32_t texturePass, int32_t rainbowOnly) {
  m_groupDraw->drawGroup(*this, live, plainShader, texturedShader, key, texturePass, rainbowOnly);
}

void cArtworkGroupDraw::drawGroup(cEditor2& ed, int32_t live, const char* plainShader, const char* texturedShader,
                                  const std::string& key, int32_t texturePass, int32_t rainbowOnly) {
  sGroupPass pass;
  pass.live = live;
  pass.plainShader = plainShader;
  pass.texturedShader = texturedShader;
  pass.key = &key;
  pass.texturePass = texturePass;
  pass.rainbowOnly = rainbowOnly;
  pass.playfieldGroup = key == "0";
  pass.editingPlayfield = ed.currentGroupKey == "0";
  pass.pickPass = plainShader != nullptr && Contains(plainShader, "ed_color_indx");
  auto found = ed.polyGroups.find(key);
  if (found == ed.polyGroups.end()) return;
  pass.polys = &found->second.polys;
  std::stable_sort(pass.polys->begin(), pass.polys->end(),
                   [](const sArtworkPoly& a, const sArtworkPoly& b) { return a.layer < b.layer; });
  prepareGroupPass(ed, pass);
  for (sArtworkPoly& poly : *pass.polys) drawGroupPoly(ed, pass, poly);
  flushGroupBorders(ed, pass);
  if (pass.playfieldGroup) {
    if (!pass.pickPass) ed.drawDecal(texturedShader);
  } else if (pass.outline != nullptr && pass.outline->GetFirstMesh() != nullptr) {
    drawGroupOutline(ed, pass);
  }
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
}

void cArtworkGroupDraw::prepareGroupPass(cEditor2& ed, sGroupPass& pass) {
  pass.rect = ed.playfieldRect("0");
  cMesh* cover = ed.coverMesh(*pass.key);
  pass.baseHeight = cEditor2::meshBounds(cover).Max.y;
  if (!pass.playfieldGroup) {
    std::string outlineName;
    ed.buildCoverStroke(outlineName, cover);
    if (!outlineName.empty()) pass.outline = ed.findObject(outlineName);
    // A cover without rims (a flat one) has an empty outline: its height
    // stands.
    cMesh* rim = pass.outline != nullptr ? pass.outline->GetFirstMesh() : nullptr;
    if (rim != nullptr && rim->GetVertexBuffer() != nullptr && rim->GetVertexBuffer()->GetElementCount() > 0) {
      pass.baseHeight = cEditor2::meshBounds(rim).Max.y;
    }
  }

  pass.mask = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask_tx") : nullptr;
  pass.mask2 = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask2_tx") : nullptr;
  pass.depthFunction = ed.m_coverPasses->depthFunction();
  pass.flipped =
      ed.m_d3d != nullptr && ed.m_d3d->GetRenderTarget() != nullptr && ed.m_d3d->GetRenderTarget()->IsFlipped();

  // The live pass draws each layer's borders as one draw: they share their
  // shader values, and borders of one layer all go below its fills anyway.
  pass.batchBorders = batchLiveBorders != 0 && pass.live == 1 && pass.texturePass == 0 && !pass.pickPass;
  borderBatch.clear();
}

void cArtworkGroupDraw::overrideShader(cEditor2& ed, const std::string& name) {
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(ed.m_manShader->Lookup(name));
}

void cArtworkGroupDraw::flushGroupBorders(cEditor2& ed, sGroupPass& pass) {
  if (!borderBatch.empty())
    flushBorderBatch(ed, *pass.key, pass.batchLayer, pass.batchShader, pass.depthFunction, pass.rect);
  borderBatch.clear();
}

void cArtworkGroupDraw::drawGroupPoly(cEditor2& ed, sGroupPass& pass, sArtworkPoly& poly) {
  sPolyDraw draw;
  const int32_t kind = poly.kind;
  if (pass.texturePass == 0 && kind == sArtworkPoly::kRainbow) return;
  if (pass.rainbowOnly != 0 && kind != sArtworkPoly::kRainbow) return;
  buildPolyShapes(ed, pass, poly, draw);
  if (!findPolyObjects(ed, pass, draw)) return;
  placePolyFill(poly, draw);
  setPolyFillUniforms(ed, pass, poly, draw);
  renderPolyFill(ed, pass, poly, draw);
  const std::string borderShader = polyBorderShader(ed, pass, draw);
  drawPolyBorder(ed, pass, poly, draw, borderShader);

  const bool selected = poly.polyID == ed.selectedPoly || std::find(ed.selectedPolys.begin(), ed.selectedPolys.end(),
                                                                    poly.polyID) != ed.selectedPolys.end();
  if (pass.texturePass == 0 && pass.live == 1 && selected) {
    ed.m_coverPasses->contours().push_back({draw.fill, (poly.hasBorder & 1) != 0 ? draw.border : nullptr, draw.m});
  }
}

void cArtworkGroupDraw::buildPolyShapes(cEditor2& ed, sGroupPass& pass, sArtworkPoly& poly, sPolyDraw& draw) {
  const int32_t kind = poly.kind;
  switch (kind) {
    case 0:
    case kKindWood: buildPolyOutlineShapes(ed, pass, poly, draw); break;
    case kKindPicture:
      poly.hasBorder = 0;
      draw.textured = ed.buildArtwork(static_cast<uint32_t>(poly.name), draw.fillName, draw.size);
      draw.size = {13, 13, 13};
      break;
    case kKindText:
      draw.textured =
          ed.buildText(static_cast<uint32_t>(poly.name), draw.fillName, draw.borderName, poly.color, draw.size);
      break;
    case kKindPattern:
      poly.hasBorder = 0;
      draw.textured = ed.buildPattern(static_cast<uint32_t>(poly.name), draw.fillName, poly.color, draw.size, false);
      break;
    case sArtworkPoly::kRainbow:
      poly.hasBorder = 0;
      draw.textured = ed.buildRainbow(static_cast<uint32_t>(poly.name), draw.fillName);
      draw.size.x *= 35.0f;
      draw.size.z *= 70.0f;
      break;
    default: break;
  }
}

void cArtworkGroupDraw::buildPolyOutlineShapes(cEditor2& ed, sGroupPass& pass, sArtworkPoly& poly, sPolyDraw& draw) {
  const bool wood = poly.kind == kKindWood;
  if (wood) draw.autoMapping = 1;
  const qvector<sArtworkPoly>& polys = *pass.polys;
  if (poly.linkGroup == 0) {
    draw.textured =
        ed.buildShape(static_cast<uint32_t>(poly.name), draw.fillName, draw.borderName, poly.color, poly.scale, wood);
  } else if (ed.keepLinkMeshes == 0) {
    ed.buildLinkGroup(poly, draw.drawIt, draw.linkedFirst, draw.fillName, draw.borderName, wood, polys, false);
    if (ed.m_manObject != nullptr) {
      if (!draw.fillName.empty()) ed.m_manObject->ClearUpByName(draw.fillName);
      if (!draw.borderName.empty()) ed.m_manObject->ClearUpByName(draw.borderName);
    }
    draw.textured =
        ed.buildLinkGroup(poly, draw.drawIt, draw.linkedFirst, draw.fillName, draw.borderName, wood, polys, true);
  } else {
    draw.textured =
        ed.buildLinkGroup(poly, draw.drawIt, draw.linkedFirst, draw.fillName, draw.borderName, wood, polys, false);
  }
}

bool cArtworkGroupDraw::findPolyObjects(cEditor2& ed, const sGroupPass& pass, sPolyDraw& draw) {
  draw.shader = draw.textured ? (pass.texturedShader != nullptr ? pass.texturedShader : "linetx")
                              : (pass.plainShader != nullptr ? pass.plainShader : "linecol");
  draw.fill = draw.fillName.empty() ? nullptr : ed.findObject(draw.fillName);
  draw.border = draw.borderName.empty() ? nullptr : ed.findObject(draw.borderName);
  if (draw.fill == nullptr || draw.fill->GetFirstMesh() == nullptr) return false;
  if (!draw.borderName.empty()) ed.meshStamps[draw.borderName] = ed.meshGeneration;
  if (draw.linkedFirst) ed.meshStamps[draw.fillName] = ed.meshGeneration;
  draw.fillMesh = draw.fill->GetFirstMesh();
  return true;
}

void cArtworkGroupDraw::placePolyFill(sArtworkPoly& poly, sPolyDraw& draw) {
  WriteWord(draw.fillMesh, &sMeshRenderState::Culling, 0);
  WriteWord(draw.fillMesh, &sMeshRenderState::DepthTest, 0);

  draw.size = draw.size.Scale(0.1f);
  draw.m = PolyPlacement(poly.position, poly.rotate, poly.scale, draw.size, draw.linkedFirst);
  for (int32_t column : {0, 2}) {
    if (((column == 0 ? poly.mirroredX : poly.mirroredY) & 1) == 0) continue;
    for (int32_t row = 0; row < 3; ++row) draw.m.m[4 * row + column] = -draw.m.m[4 * row + column];
    WriteWord(draw.fillMesh, &sMeshRenderState::Culling, 0);
  }
  ObjectVertexBounds(draw.fill, &draw.m, poly.bounds);
}

void cArtworkGroupDraw::setPolyFillUniforms(cEditor2& ed, const sGroupPass& pass, const sArtworkPoly& poly,
                                            sPolyDraw& draw) {
  std::string& shader = draw.shader;
  if (pass.plainShader == nullptr && draw.autoMapping == 1) shader = "linetx";
  const float maskValue = (pass.playfieldGroup || pass.editingPlayfield) ? 0.0f : 0.3f;
  if (Contains(shader, "line")) {
    if (pass.playfieldGroup) shader = Contains(shader, "linetx") ? "linetx3d" : "linecol3d";
    const char* name = shader.c_str();
    ed.setDrawUniformFloat4(ed.drawOrder, name, "lineColor5", ColorToFloats(poly.color));
    ed.setDrawUniformFloat4(ed.drawOrder, name, "playfieldbboxminmax", pass.rect);
    ed.setDrawUniformInt(ed.drawOrder, name, "autoMapping", draw.autoMapping);
    ed.setDrawUniformFloat(ed.drawOrder, name, "maskvalue", maskValue);
    ed.setDrawUniformInt(ed.drawOrder, name, "isFlip", pass.flipped ? 1 : 0);
  }
  overrideShader(ed, shader);
  if (Contains(shader, "ed_playfield")) {
    ed.setDrawUniformFloat4(ed.drawOrder, shader.c_str(), "lineColor5", ColorToFloats(poly.color));
    ed.setDrawUniformFloat4(ed.drawOrder, shader.c_str(), "playfieldbboxminmax", pass.rect);
    ed.setDrawUniformInt(ed.drawOrder, "ed_playfield_tx", "autoMapping", draw.autoMapping);
  }
  draw.pick = PolyPickColor(poly.polyID);
  ed.currentPickId = draw.pick;
  if (pass.pickPass) {
    ed.setDrawUniformFloat4(ed.drawOrder, "ed_color_indx", "colorUniform", ColorToFloats(draw.pick));
    ed.setDrawUniformFloat4(ed.drawOrder, "ed_color_indx_tx", "colorUniform", ColorToFloats(draw.pick));
  }
}

void cArtworkGroupDraw::renderPolyFill(cEditor2& ed, const sGroupPass& pass, const sArtworkPoly& poly,
                                       sPolyDraw& draw) {
  cMesh* fillMesh = draw.fillMesh;
  draw.m.m[13] = pass.baseHeight + 0.04f;
  WriteWord(fillMesh, &sMeshRenderState::DepthFunc, pass.depthFunction);
  WriteWord(fillMesh, &sMeshRenderState::ZOrder, poly.layer * 2 + 1);
  if (pass.texturePass == 0) {
    fillMesh->SetTexture(2, pass.mask2);
    fillMesh->SetTexture(1, pass.mask);
    if (!draw.textured) fillMesh->SetTexture(0, pass.mask);
  }
  draw.fill->SetMatrix(draw.m);
  WriteWord(fillMesh, &sMeshRenderState::Alpha, pass.pickPass && !draw.textured ? 0 : 1);
  WriteWord(fillMesh, &sMeshRenderState::Textured, 1);
  WriteWord(fillMesh, &sMeshRenderState::MeshIndex, ed.drawOrder);
  if (draw.drawIt) draw.fill->Render();
  fillMesh->SetTexture(2, nullptr);
  fillMesh->SetTexture(1, nullptr);
  ++ed.drawOrder;
}

std::string cArtworkGroupDraw::polyBorderShader(cEditor2& ed, const sGroupPass& pass, const sPolyDraw& draw) {
  const std::string& shader = draw.shader;
  const char* plainShader = pass.plainShader;
  std::string borderShader = shader;
  if (pass.texturePass != 0) {
    borderShader = plainShader != nullptr ? plainShader : shader;
  } else {
    if (draw.autoMapping == 0) {
      borderShader = pass.playfieldGroup ? "linecol3d" : "linecol";
    } else {
      borderShader = plainShader != nullptr ? plainShader : "linecol";
      if (pass.playfieldGroup) borderShader = Contains(borderShader, "linetx") ? "linetx3d" : "linecol3d";
    }
    if (plainShader != nullptr && !Contains(plainShader, "line")) borderShader = shader;
    if (borderShader != shader) overrideShader(ed, borderShader);
  }
  return borderShader;
}

bool cArtworkGroupDraw::borderBatchable(const sGroupPass& pass, const cMesh* borderMesh) const {
  return pass.batchBorders && borderMesh != nullptr && borderMesh->RenderState != nullptr &&
         borderMesh->Next == nullptr && borderMesh->GetVertexBuffer() != nullptr &&
         borderMesh->GetIndexBuffer() != nullptr &&
         borderMesh->GetVertexBuffer()->GetActiveCount() < kBorderBatchLimit &&
         borderMesh->GetIndexBuffer()->GetActiveCount() < kBorderBatchLimit &&
         sMeshRenderState::Read(borderMesh->RenderState->TransformMode) <= 1;
}

void cArtworkGroupDraw::drawPolyBorder(cEditor2& ed, sGroupPass& pass, const sArtworkPoly& poly, const sPolyDraw& draw,
                                       const std::string& borderShader) {
  cMesh* borderMesh = draw.border != nullptr ? draw.border->GetFirstMesh() : nullptr;
  const bool batched = borderBatchable(pass, borderMesh);
  if ((poly.hasBorder & 1) != 0 && batched) {
    queueBatchedBorder(ed, pass, poly, draw, borderShader);
  } else if ((poly.hasBorder & 1) != 0 && borderMesh != nullptr) {
    renderPolyBorder(ed, pass, poly, draw, borderShader);
  }
}

void cArtworkGroupDraw::queueBatchedBorder(cEditor2& ed, sGroupPass& pass, const sArtworkPoly& poly,
                                           const sPolyDraw& draw, const std::string& borderShader) {
  cMesh* borderMesh = draw.border->GetFirstMesh();
  if (!borderBatch.empty() && (poly.layer != pass.batchLayer || borderShader != pass.batchShader)) {
    flushGroupBorders(ed, pass);
  }
  pass.batchLayer = poly.layer;
  pass.batchShader = borderShader;
  // As a draw composes them: the local matrix (transform mode 1), the
  // mesh's own, then the object's.
  MATRIX4 place = borderMesh->RenderState->ModelMatrix * draw.m;
  if (sMeshRenderState::Read(borderMesh->RenderState->TransformMode) == 1) place = borderMesh->LocalMatrix * place;
  borderBatch.push_back({borderMesh, place});
  draw.border->SetMatrix(draw.m);
}

void cArtworkGroupDraw::renderPolyBorder(cEditor2& ed, const sGroupPass& pass, const sArtworkPoly& poly,
                                         const sPolyDraw& draw, const std::string& borderShader) {
  cMesh* borderMesh = draw.border->GetFirstMesh();
  if (!pass.pickPass) {
    const char* name = borderShader.c_str();
    ed.setDrawUniformFloat4(ed.drawOrder, name, "lineColor5", kBlack);
    ed.setDrawUniformFloat4(ed.drawOrder, name, "playfieldbboxminmax", pass.rect);
    ed.setDrawUniformFloat(ed.drawOrder, name, "maskvalue", 0.0f);
    ed.setDrawUniformInt(ed.drawOrder, name, "autoMapping", 0);
    ed.setDrawUniformInt(ed.drawOrder, "ed_playfield_tx", "autoMapping", 0);
    ed.setDrawUniformFloat4(ed.drawOrder, "ed_playfield_tx", "lineColor5", kBlack);
    ed.setDrawUniformFloat4(ed.drawOrder, "ed_playfield", "lineColor5", kBlack);
  } else {
    ed.setDrawUniformFloat4(ed.drawOrder, "ed_color_indx", "colorUniform", ColorToFloats(draw.pick));
    ed.setDrawUniformFloat4(ed.drawOrder, "ed_color_indx_tx", "colorUniform", ColorToFloats(draw.pick));
  }
  WriteWord(borderMesh, &sMeshRenderState::DepthFunc, pass.depthFunction);
  WriteWord(borderMesh, &sMeshRenderState::ZOrder, poly.layer * 2);
  borderMesh->SetTexture(2, pass.mask2);
  borderMesh->SetTexture(1, pass.mask);
  borderMesh->SetTexture(0, pass.mask);
  draw.border->SetMatrix(draw.m);
  WriteWord(borderMesh, &sMeshRenderState::Alpha, pass.pickPass ? 0 : 1);
  WriteWord(borderMesh, &sMeshRenderState::Textured, 1);
  WriteWord(borderMesh, &sMeshRenderState::MeshIndex, ed.drawOrder);
  draw.border->Render();
  borderMesh->SetTexture(1, nullptr);
  borderMesh->SetTexture(2, nullptr);
  ++ed.drawOrder;
}

void cArtworkGroupDraw::drawGroupOutline(cEditor2& ed, const sGroupPass& pass) {
  cObjectEntry* outline = pass.outline;
  const std::string shader = pass.plainShader != nullptr ? pass.plainShader : "linecol";
  overrideShader(ed, shader);
  if (Contains(shader, "ed_playfield")) {
    ed.setDrawUniformFloat4(ed.drawOrder, shader.c_str(), "lineColor5", VECTOR4{0.0f, 0.0f, 0.0f, 0.421875f});
    ed.setDrawUniformFloat4(ed.drawOrder, shader.c_str(), "playfieldbboxminmax", pass.rect);
    ed.setDrawUniformFloat(ed.drawOrder, shader.c_str(), "maskvalue", 1.0f);
    ed.setDrawUniformInt(ed.drawOrder, "ed_playfield_tx", "autoMapping", 0);
  }
  if (Contains(shader, "line")) {
    ed.setDrawUniformFloat4(ed.drawOrder, shader.c_str(), "lineColor5", kBlack);
    ed.setDrawUniformFloat4(ed.drawOrder, shader.c_str(), "playfieldbboxminmax", pass.rect);
    ed.setDrawUniformInt(ed.drawOrder, shader.c_str(), "autoMapping", 0);
    ed.setDrawUniformFloat(ed.drawOrder, shader.c_str(), "maskvalue", 1.0f);
  }
  MATRIX4 m;
  MatrixIdentity(&m);
  m.m[13] = 0.04f;
  outline->SetMatrix(m);
  cMesh* outlineMesh = outline->GetFirstMesh();
  if (pass.texturePass == 0) {
    outlineMesh->SetTexture(2, pass.mask2);
    outlineMesh->SetTexture(1, pass.mask);
  }
  WriteWord(outlineMesh, &sMeshRenderState::ZOrder, 1000);
  WriteWord(outlineMesh, &sMeshRenderState::Alpha, pass.pickPass ? 0 : 1);
  WriteWord(outlineMesh, &sMeshRenderState::Textured, 0);
  WriteWord(outlineMesh, &sMeshRenderState::MeshIndex, ed.drawOrder);
  outline->Render();
  outlineMesh->SetTexture(2, nullptr);
  outlineMesh->SetTexture(1, nullptr);
  ++ed.drawOrder;
}

void cArtworkGroupDraw::flushBorderBatch(cEditor2& ed, const std::string& group, int32_t layer,
                                         const std::string& shader, int32_t depthFunction, const VECTOR4& rect) {
  cTexture* mask = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask_tx") : nullptr;
  cTexture* mask2 = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask2_tx") : nullptr;
  if (!borderShapes) borderShapes = std::make_shared<sBorderShapes>();
  sBorderShapes& shapes = *borderShapes;
  shapes.Sweep();
  shapes.items.clear();
  for (const sBorderBatchItem& item : borderBatch) shapes.items.push_back(&shapes.Get(item.mesh));
  size_t first = 0;
  for (int32_t chunk = 0; first < borderBatch.size(); ++chunk) {
    // The run of borders one buffer takes.
    size_t last = first;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    for (; last < borderBatch.size(); ++last) {
      const auto v = static_cast<int32_t>(shapes.items[last]->vertices.size());
      const auto i = static_cast<int32_t>(shapes.items[last]->indices.size());
      if (last > first && (vertexCount + v >= kBorderBatchLimit || indexCount + i >= kBorderBatchLimit)) break;
      vertexCount += v;
      indexCount += i;
    }
    const std::string name =
        "artworkBorders_" + group + "_" + std::to_string(layer) + "_" + shader + "_" + std::to_string(chunk);
    const bool made = ed.findObject(name) == nullptr;
    if (made) ed.createLineMesh(0, 0, name);
    cObjectEntry* batch = ed.findObject(name);
    cMesh* batchMesh = batch != nullptr ? batch->GetFirstMesh() : nullptr;
    if (batchMesh == nullptr || batchMesh->GetVertexBuffer() == nullptr || batchMesh->GetIndexBuffer() == nullptr ||
        !batchMesh->GetVertexBuffer()->Resize(vertexCount) || !batchMesh->GetIndexBuffer()->Resize(indexCount) ||
        !fillBorderChunk(shapes, shapes.fills[name], batchMesh, made, first, last)) {
      first = last;
      continue;
    }
    setBorderChunkStates(ed, batchMesh, first, last, layer, depthFunction, mask, mask2);
    renderBorderChunk(ed, batch, batchMesh, shader, rect);
    first = last;
  }
}

bool cArtworkGroupDraw::fillBorderChunk(sBorderShapes& shapes, sBatchFill& filled, cMesh* batchMesh, bool made,
                                        size_t first, size_t last) {
  bool same = !made && filled.mesh == batchMesh && filled.revisions.size() == last - first;
  for (size_t k = first; same && k < last; ++k) {
    same = filled.revisions[k - first] == shapes.items[k]->revision &&
           std::memcmp(&filled.places[k - first], &borderBatch[k].place, sizeof(MATRIX4)) == 0;
  }
  if (same) return true;
  filled.mesh = nullptr;
  cLockedElements<GFXVertexBuffer> toVertices(batchMesh->GetVertexBuffer(), BUFFER_LOCK_WRITE);
  cLockedElements<uint32_t> toIndices(batchMesh->GetIndexBuffer(), BUFFER_LOCK_WRITE);
  if (!toVertices || !toIndices) return false;
  int32_t baseVertex = 0;
  int32_t baseIndex = 0;
  VECTOR3 low{1e16f, 1e16f, 1e16f};
  VECTOR3 high{-1e16f, -1e16f, -1e16f};
  for (size_t k = first; k < last; ++k) {
    const sBorderShape& shape = *shapes.items[k];
    const auto v = static_cast<int32_t>(shape.vertices.size());
    const auto i = static_cast<int32_t>(shape.indices.size());
    // Placed where the border's own draw would have put them.
    const MATRIX4& p = borderBatch[k].place;
    for (int32_t j = 0; j < v; ++j) {
      GFXVertexBuffer& out = toVertices[static_cast<size_t>(baseVertex + j)];
      out = shape.vertices[static_cast<size_t>(j)];
      const float x = out.x, y = out.y, z = out.z;
      out.x = x * p.m[0] + y * p.m[4] + z * p.m[8] + p.m[12];
      out.y = x * p.m[1] + y * p.m[5] + z * p.m[9] + p.m[13];
      out.z = x * p.m[2] + y * p.m[6] + z * p.m[10] + p.m[14];
      low = {std::min(low.x, out.x), std::min(low.y, out.y), std::min(low.z, out.z)};
      high = {std::max(high.x, out.x), std::max(high.y, out.y), std::max(high.z, out.z)};
    }
    for (int32_t j = 0; j < i; ++j) {
      toIndices[static_cast<size_t>(baseIndex + j)] =
          static_cast<uint32_t>(baseVertex) + shape.indices[static_cast<size_t>(j)];
    }
    baseVertex += v;
    baseIndex += i;
  }
  // The box of every vertex written: the same pass, no second walk.
  sBoundingBox box;
  if (low.x <= high.x) {
    box.Set(low, high);
  } else {
    box.Set({0, 0, 0}, {0, 0, 0});
  }
  batchMesh->SetLocalBoundingBox(box);
  filled.mesh = batchMesh;
  filled.revisions.clear();
  filled.places.clear();
  for (size_t k = first; k < last; ++k) {
    filled.revisions.push_back(shapes.items[k]->revision);
    filled.places.push_back(borderBatch[k].place);
  }
  return true;
}

void cArtworkGroupDraw::setBorderChunkStates(cEditor2& ed, cMesh* batchMesh, size_t first, size_t last, int32_t layer,
                                             int32_t depthFunction, cTexture* mask, cTexture* mask2) {
  // The first border's states, then what the border draws set.
  sMeshRenderState& state = *batchMesh->RenderState;
  state.Copy(*borderBatch[first].mesh->RenderState);
  MatrixIdentity(&state.ModelMatrix);
  sMeshRenderState::Write(state.DepthFunc, depthFunction);
  sMeshRenderState::Write(state.ZOrder, layer * 2);
  sMeshRenderState::Write(state.Alpha, 1);
  sMeshRenderState::Write(state.Textured, 1);
  sMeshRenderState::Write(state.MeshIndex, ed.drawOrder);
  batchMesh->SetTexture(2, mask2);
  batchMesh->SetTexture(1, mask);
  batchMesh->SetTexture(0, mask);
  // The borders keep the states their own draws left, for the outlines.
  for (size_t k = first; k < last; ++k) {
    cMesh* mesh = borderBatch[k].mesh;
    WriteWord(mesh, &sMeshRenderState::DepthFunc, depthFunction);
    WriteWord(mesh, &sMeshRenderState::ZOrder, layer * 2);
    WriteWord(mesh, &sMeshRenderState::Alpha, 1);
    WriteWord(mesh, &sMeshRenderState::Textured, 1);
    WriteWord(mesh, &sMeshRenderState::MeshIndex, ed.drawOrder);
    mesh->SetTexture(0, mask);
  }
}

void cArtworkGroupDraw::renderBorderChunk(cEditor2& ed, cObjectEntry* batch, cMesh* batchMesh,
                                          const std::string& shader, const VECTOR4& rect) {
  const char* shaderName = shader.c_str();
  ed.setDrawUniformFloat4(ed.drawOrder, shaderName, "lineColor5", kBlack);
  ed.setDrawUniformFloat4(ed.drawOrder, shaderName, "playfieldbboxminmax", rect);
  ed.setDrawUniformFloat(ed.drawOrder, shaderName, "maskvalue", 0.0f);
  ed.setDrawUniformInt(ed.drawOrder, shaderName, "autoMapping", 0);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(ed.m_manShader->Lookup(shader));
  MATRIX4 identity;
  MatrixIdentity(&identity);
  batch->SetMatrix(identity);
  batch->Render();
  batchMesh->SetTexture(1, nullptr);
  batchMesh->SetTexture(2, nullptr);
  ++ed.drawOrder;
}

}  // namespace zqv
