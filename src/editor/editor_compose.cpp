// The playfield artwork composition: a placed object's polygon list drawn by
// layer, flat on its playfield, in the scene, texture and pick passes; the
// border and welded meshes no composition uses any more are released.
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/internal/compose.h"
#include "editor/internal/contour.h"
#include "editor/poly_placement.h"
#include "gfx/index_buffer.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/random.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

// The polygon kinds.
constexpr int32_t kKindShape = 0;
constexpr int32_t kKindPicture = 1;
constexpr int32_t kKindText = 2;
constexpr int32_t kKindPattern = 3;
constexpr int32_t kKindGradient = 4;
constexpr int32_t kKindWood = 5;

// Black for borders, and the dim black of the playfield outline.
constexpr uint32_t kBorderColor = 0xFF000000u;
constexpr uint32_t kOutlineColor = 0x6C000000u;

bool Contains(const char* text, const char* part) {
  return text != nullptr && std::string(text).find(part) != std::string::npos;
}

cShaderVariable* FindUniform(cManShader* shaders, const char* shaderName, const char* uniform) {
  cShader* shader = shaders != nullptr ? shaders->Lookup(shaderName) : nullptr;
  return shader != nullptr ? shader->findVariable(uniform) : nullptr;
}

void SetVector(cManShader* shaders, const char* shaderName, const char* uniform, const float* value) {
  if (cShaderVariable* variable = FindUniform(shaders, shaderName, uniform)) variable->setFloat4(value, 1);
}

void SetInt(cManShader* shaders, const char* shaderName, const char* uniform, int32_t value) {
  if (cShaderVariable* variable = FindUniform(shaders, shaderName, uniform)) variable->setInt(value);
}

void SetVector3(cManShader* shaders, const char* shaderName, const char* uniform, const VECTOR3& value) {
  if (cShaderVariable* variable = FindUniform(shaders, shaderName, uniform)) variable->setFloat3(value);
}

}  // namespace

uint32_t cEditorCompose::polyPickColor(int32_t polyID) {
  const auto id = static_cast<uint32_t>(polyID);
  return 0xFF000000u | ((((id >> 13) & 0xFEu) + 1) << 16) | ((((id >> 6) & 0xFEu) + 1) << 8) | (2 * (id & 0x7Fu) + 1);
}

// One drawPolygons call's settings and what every entry shares.
struct sComposePass {
  int32_t pass = 0;
  const char* plainShader = nullptr;
  const char* texturedShader = nullptr;
  int32_t forTexture = 0;
  bool gradientsOnly = false;
  bool namedPlain = false;
  sPlacedObject* object = nullptr;
  MATRIX4 placement;
  float box[6] = {};
  float top = 0.0f;
  float centreX = 0.0f;
  float centreZ = 0.0f;
  float rectValue[4] = {};
  cObjectEntry* outline = nullptr;
  uint32_t stamp = 0;
};

// One entry's meshes and how they are drawn.
struct sComposeEntry {
  VECTOR3 size{10, 10, 10};
  int32_t autoMapping = 0;
  bool drawFill = true;
  bool welded = false;
  bool textured = false;
  std::string fillName;
  std::string borderName;
  const char* shaderInUse = nullptr;
  cObjectEntry* fill = nullptr;
  cObjectEntry* border = nullptr;
  MATRIX4 local;
};

void cEditor::drawPolygons(int32_t pass, const char* plainShader, const char* texturedShader, const char* placeId,
                           int32_t forTexture, bool gradientsOnly) {
  sComposePass compose;
  compose.object = placeId != nullptr ? findPlaced(placeId) : nullptr;
  if (compose.object == nullptr || currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *currentPolys;
  std::stable_sort(polys.begin(), polys.end(),
                   [](const sPolyEntry& a, const sPolyEntry& b) { return a.layer < b.layer; });
  compose.pass = pass;
  compose.plainShader = plainShader;
  compose.texturedShader = texturedShader;
  compose.forTexture = forTexture;
  compose.gradientsOnly = gradientsOnly;
  if (!cEditorCompose::prepareComposePass(*this, compose, placeId)) return;
  for (sPolyEntry& entry : polys) cEditorCompose::composeEntry(*this, compose, entry);
  if (compose.outline != nullptr) cEditorCompose::drawComposeOutline(*this, compose);
  cEditorCompose::releaseUnusedMeshes(*this, compose.stamp);
  linkedMeshRebuild = 0;
}

bool cEditorCompose::prepareComposePass(cEditor& s, sComposePass& compose, const char* placeId) {
  if (cObjectEntry* blueprint = s.findObject("blueprint")) {
    if (compose.pass == 1 && blueprint->GetFirstMesh() != nullptr) {
      sMeshRenderState::Write(blueprint->GetFirstMesh()->RenderState->Visible, 0);
    }
  }

  cObjectEntry* model = nullptr;
  const VECTOR4 rect = s.render_.getPlayfieldRect(placeId, &model, &compose.placement);
  if (model == nullptr) return false;
  float* box = compose.box;
  cEditor::getPlayfieldBounds(model, box);
  compose.top = box[4];
  const bool isTable = compose.object->groupID == cEditor::kTableGroup;
  compose.centreX = isTable ? (box[0] + box[3]) / 2.0f : 0.0f;
  compose.centreZ = isTable ? (box[2] + box[5]) / 2.0f : 0.0f;
  compose.rectValue[0] = rect.x;
  compose.rectValue[1] = rect.y;
  compose.rectValue[2] = rect.z;
  compose.rectValue[3] = rect.w;

  if (compose.forTexture != 0 && !isTable) {
    std::string outlineName;
    s.buildCoverStroke(outlineName, model);
    compose.outline = s.findObject(outlineName);
  }

  uint32_t stamp = 0;
  for (int i = 0; i < 4; ++i) stamp = stamp * 256 + static_cast<uint32_t>(NextRandom() % 255);
  compose.stamp = stamp;
  compose.namedPlain = compose.plainShader != nullptr;
  return true;
}

void cEditorCompose::composeEntry(cEditor& s, const sComposePass& compose, sPolyEntry& entry) {
  sComposeEntry draw;
  const int32_t kind = entry.isArtwork;
  buildEntryMeshes(s, entry, draw);
  chooseEntryShader(s, compose, draw);

  draw.fill = draw.fillName.empty() ? nullptr : s.findObject(draw.fillName);
  draw.border = draw.borderName.empty() ? nullptr : s.findObject(draw.borderName);
  if (draw.fill == nullptr) return;
  if (!draw.borderName.empty()) s.meshGenerations[draw.borderName] = compose.stamp;
  if (draw.welded) s.meshGenerations[draw.fillName] = compose.stamp;
  if ((compose.forTexture == 0 && kind == kKindGradient) || (compose.gradientsOnly && kind != kKindGradient)) return;

  placeEntry(compose, entry, draw);
  setEntryUniforms(s, compose, entry, draw);
  renderEntry(s, compose, entry, draw);

  if (s.linkedMeshRebuild != 0 && entry.linkGroup != 0 && s.m_manObject != nullptr) {
    s.m_manObject->ClearUpByName(draw.fillName);
    s.m_manObject->ClearUpByName(draw.borderName);
  }
}

void cEditorCompose::buildEntryMeshes(cEditor& s, sPolyEntry& entry, sComposeEntry& draw) {
  const int32_t kind = entry.isArtwork;
  switch (kind) {
    case kKindShape:
    case kKindWood: buildEntryShape(s, entry, draw); break;
    case kKindPicture: {
      entry.hasBorder = 0;
      VECTOR3 unused{};
      draw.textured = s.buildPlayfieldItem(entry.name, draw.fillName, unused);
      break;
    }
    case kKindText:
      draw.textured = s.buildTextItem(entry.name, draw.fillName, draw.borderName, entry.color, draw.size);
      break;
    case kKindPattern:
      entry.hasBorder = 0;
      draw.textured = s.buildPatternItem(entry.name, draw.fillName, draw.size, false);
      break;
    case kKindGradient:
      entry.hasBorder = 0;
      draw.textured = s.buildGradient(entry.name, draw.fillName);
      draw.size = draw.size.Scale(10.0f);
      break;
    default: break;
  }
}

void cEditorCompose::buildEntryShape(cEditor& s, sPolyEntry& entry, sComposeEntry& draw) {
  const bool wood = entry.isArtwork == kKindWood;
  draw.autoMapping = wood ? 1 : 0;
  if (entry.linkGroup == 0) {
    draw.textured = s.buildShapeMesh(static_cast<uint32_t>(entry.name), draw.fillName, draw.borderName, entry.color,
                                     entry.scale, wood);
    return;
  }
  bool built = false;
  draw.textured = s.buildWeldedMesh(entry, built, draw.fillName, draw.borderName, wood);
  if (s.linkedMeshCache == 0 && built && s.m_manObject != nullptr) {
    s.m_manObject->ClearUpByName(draw.fillName);
    s.m_manObject->ClearUpByName(draw.borderName);
    draw.textured = s.buildWeldedMesh(entry, built, draw.fillName, draw.borderName, wood);
  }
  draw.welded = built;
  draw.drawFill = built;
}

void cEditorCompose::chooseEntryShader(cEditor& s, const sComposePass& compose, sComposeEntry& draw) {
  const char* texturedShader = compose.texturedShader;
  if (draw.textured) {
    draw.shaderInUse = texturedShader != nullptr ? texturedShader : "linetx";
    if (s.m_manShader != nullptr) {
      s.m_manShader->SetOverride(texturedShader != nullptr ? s.m_manShader->Lookup(texturedShader) : nullptr);
    }
  } else {
    draw.shaderInUse = compose.namedPlain ? compose.plainShader : "linecol";
    if (s.m_manShader != nullptr) {
      s.m_manShader->SetOverride(compose.namedPlain ? s.m_manShader->Lookup(compose.plainShader) : nullptr);
    }
  }
}

void cEditorCompose::placeEntry(const sComposePass& compose, sPolyEntry& entry, sComposeEntry& draw) {
  const int32_t kind = entry.isArtwork;
  cObjectEntry* fill = draw.fill;
  if (cMesh* first = fill->GetFirstMesh()) sMeshRenderState::Write(first->RenderState->Culling, 0);
  draw.size = draw.size.Scale(0.1f);
  const VECTOR3& size = draw.size;
  draw.local = PolyPlacement(entry.position, entry.rotate, entry.scale, size, draw.welded);

  int32_t flipX = entry.mirroredX & 1;
  int32_t flipZ = entry.mirroredY & 1;
  // Text on a mirrored object is mirrored back, so that it reads.
  if (kind == kKindText) {
    flipX ^= compose.object->mirroredX & 1;
    flipZ ^= compose.object->mirroredZ & 1;
  }

  float bounds[6];
  ObjectVertexBounds(fill, nullptr, bounds);
  const float factor[3] = {size.x * entry.scale, size.y * entry.scale, size.z * entry.scale};
  for (int a = 0; a < 3; ++a) {
    entry.bounds[a] = bounds[a] * factor[a];
    entry.bounds[a + 3] = bounds[a + 3] * factor[a];
  }

  for (int32_t column : {0, 2}) {
    if ((column == 0 ? flipX : flipZ) == 0) continue;
    for (int32_t row = 0; row < 3; ++row) draw.local.m[4 * row + column] = -draw.local.m[4 * row + column];
    if (cMesh* first = fill->GetFirstMesh()) sMeshRenderState::Write(first->RenderState->Culling, 0);
  }
  draw.local = draw.local * compose.placement;
}

void cEditorCompose::setEntryUniforms(cEditor& s, const sComposePass& compose, const sPolyEntry& entry,
                                      sComposeEntry& draw) {
  const char* plainShader = compose.plainShader;
  const char* texturedShader = compose.texturedShader;
  const float* box = compose.box;
  if (!compose.namedPlain && draw.autoMapping == 1 && s.m_manShader != nullptr) {
    s.m_manShader->SetOverride(s.m_manShader->Lookup("linetx"));
    draw.shaderInUse = "linetx";
  }

  if (Contains(draw.shaderInUse, "line")) {
    cEditorContour::setColorVariable(s, "linecol", "lineColor5", entry.color);
    cEditorContour::setColorVariable(s, "linetx", "lineColor5", entry.color);
    SetVector(s.m_manShader, "linetx", "playfieldbboxminmax", compose.rectValue);
    SetInt(s.m_manShader, "linetx", "autoMapping", draw.autoMapping);
    SetVector3(s.m_manShader, "linetx", "baseshift", {(box[0] + box[3]) / 2.0f, compose.top, (box[2] + box[5]) / 2.0f});
  }
  if (Contains(draw.shaderInUse, "ed_playfield")) {
    if (compose.namedPlain) {
      cEditorContour::setColorVariable(s, plainShader, "lineColor5", entry.color);
      SetVector(s.m_manShader, plainShader, "playfieldbboxminmax", compose.rectValue);
    }
    // The textured shader lays its pictures over the same rectangle.
    if (texturedShader != nullptr) SetVector(s.m_manShader, texturedShader, "playfieldbboxminmax", compose.rectValue);
    SetInt(s.m_manShader, "ed_playfield_tx", "autoMapping", draw.autoMapping);
  }
  s.currentPickId = cEditorCompose::polyPickColor(entry.polyID);
  if (Contains(draw.shaderInUse, "ed_color_indx"))
    cEditorContour::setColorUniform(s, draw.shaderInUse, s.currentPickId);
}

void cEditorCompose::renderEntry(cEditor& s, const sComposePass& compose, const sPolyEntry& entry,
                                 sComposeEntry& draw) {
  cObjectEntry* fill = draw.fill;
  cObjectEntry* border = draw.border;
  MATRIX4& local = draw.local;
  local.m[13] = compose.top + 0.01f;
  if (compose.forTexture != 0) {
    local.m[12] -= compose.centreX;
    local.m[14] -= compose.centreZ;
  }
  fill->SetMatrix(local);
  if (draw.drawFill) fill->Render();
  if (!compose.namedPlain && draw.autoMapping == 1 && s.m_manShader != nullptr) s.m_manShader->SetOverride(nullptr);

  const bool drawBorder = (entry.hasBorder & 1) != 0 && border != nullptr;
  if (drawBorder) {
    cEditorContour::setColorVariable(s, "linecol", "lineColor5", kBorderColor);
    cEditorContour::setColorVariable(s, "ed_playfield", "lineColor5", kBorderColor);
    SetInt(s.m_manShader, "ed_playfield_tx", "autoMapping", 0);
    border->SetMatrix(local);
    border->Render();
  }

  const bool selected = entry.polyID == s.selectedPoly || std::find(s.selectedPolys.begin(), s.selectedPolys.end(),
                                                                    entry.polyID) != s.selectedPolys.end();
  if (compose.pass == 1 && compose.forTexture == 0 && selected) {
    s.render_.beginContourMask(true);
    fill->Render();
    if (border != nullptr) border->Render();
    s.render_.beginContourLines();
    fill->Render();
    if (border != nullptr) border->Render();
    cEditorContour::endContour(s);
  }
}

void cEditorCompose::drawComposeOutline(cEditor& s, const sComposePass& compose) {
  const char* plainShader = compose.plainShader;
  if (Contains(plainShader, "ed_playfield") && s.m_manShader != nullptr) {
    s.m_manShader->SetOverride(s.m_manShader->Lookup(plainShader));
    cEditorContour::setColorVariable(s, plainShader, "lineColor5", kOutlineColor);
    SetVector(s.m_manShader, plainShader, "playfieldbboxminmax", compose.rectValue);
  }
  MATRIX4 m = compose.placement;
  m.m[13] = compose.top + 0.01f;
  compose.outline->SetMatrix(m);
  compose.outline->Render();
}

void cEditorCompose::releaseUnusedMeshes(cEditor& s, uint32_t stamp) {
  for (auto it = s.meshGenerations.begin(); it != s.meshGenerations.end();) {
    if (it->second == stamp) {
      ++it;
      continue;
    }
    if (s.m_manObject != nullptr) s.m_manObject->ClearUpByName(it->first);
    it = s.meshGenerations.erase(it);
  }
}

}  // namespace zqv
