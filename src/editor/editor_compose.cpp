// The playfield artwork composition: a placed object's polygon list drawn by
// layer, flat on its playfield, in the scene, texture and pick passes; the
// border and welded meshes no composition uses any more are released.
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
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

// Scale, then the turn about y, then the move (row vectors).
MATRIX4 EntryMatrix(const sPolyEntry& entry, const VECTOR3& size, bool welded) {
  MATRIX4 m;
  MatrixTranslation(&m, entry.position.x, entry.position.y, entry.position.z);
  if (welded) return m;
  const float c = std::cos(entry.rotate);
  const float s = std::sin(entry.rotate);
  const float sx = size.x * entry.scale;
  const float sy = size.y * entry.scale;
  const float sz = size.z * entry.scale;
  const MATRIX4 turn{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
  const MATRIX4 scale{{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1}};
  return scale * turn * m;
}

}  // namespace

uint32_t cEditor::polyPickColor(int32_t polyID) {
  const auto id = static_cast<uint32_t>(polyID);
  return 0xFF000000u | ((((id >> 13) & 0xFEu) + 1) << 16) | ((((id >> 6) & 0xFEu) + 1) << 8) | (2 * (id & 0x7Fu) + 1);
}

void cEditor::drawPolygons(int32_t pass, const char* plainShader, const char* texturedShader, const char* placeId,
                           int32_t forTexture, bool gradientsOnly) {
  sPlacedObject* object = placeId != nullptr ? findPlaced(placeId) : nullptr;
  if (object == nullptr || currentPolys == nullptr) return;
  qvector<sPolyEntry>& polys = *currentPolys;
  std::stable_sort(polys.begin(), polys.end(),
                   [](const sPolyEntry& a, const sPolyEntry& b) { return a.layer < b.layer; });

  if (cObjectEntry* blueprint = findObject("blueprint")) {
    if (pass == 1 && blueprint->GetFirstMesh() != nullptr) {
      sMeshRenderState::Write(blueprint->GetFirstMesh()->RenderState->Visible, 0);
    }
  }

  cObjectEntry* model = nullptr;
  MATRIX4 placement;
  const VECTOR4 rect = getPlayfieldRect(placeId, &model, &placement);
  if (model == nullptr) return;
  float box[6];
  getPlayfieldBounds(model, box);
  const float top = box[4];
  const bool isTable = object->groupID == kTableGroup;
  const float centreX = isTable ? (box[0] + box[3]) / 2.0f : 0.0f;
  const float centreZ = isTable ? (box[2] + box[5]) / 2.0f : 0.0f;
  const float rectValue[4] = {rect.x, rect.y, rect.z, rect.w};

  cObjectEntry* outline = nullptr;
  if (forTexture != 0 && !isTable) {
    std::string outlineName;
    buildCoverStroke(outlineName, model);
    outline = findObject(outlineName);
  }

  uint32_t stamp = 0;
  for (int i = 0; i < 4; ++i) stamp = stamp * 256 + static_cast<uint32_t>(NextRandom() % 255);

  const bool namedPlain = plainShader != nullptr;
  for (sPolyEntry& entry : polys) {
    VECTOR3 size{10, 10, 10};
    int32_t autoMapping = 0;
    bool drawFill = true;
    bool welded = false;
    bool textured = false;
    std::string fillName;
    std::string borderName;
    const int32_t kind = entry.isArtwork;
    switch (kind) {
      case kKindShape:
      case kKindWood: {
        const bool wood = kind == kKindWood;
        autoMapping = wood ? 1 : 0;
        if (entry.linkGroup == 0) {
          textured =
              buildShapeMesh(static_cast<uint32_t>(entry.name), fillName, borderName, entry.color, entry.scale, wood);
        } else {
          bool built = false;
          textured = buildWeldedMesh(entry, built, fillName, borderName, wood);
          if (linkedMeshCache == 0 && built && m_manObject != nullptr) {
            m_manObject->ClearUpByName(fillName);
            m_manObject->ClearUpByName(borderName);
            textured = buildWeldedMesh(entry, built, fillName, borderName, wood);
          }
          welded = built;
          drawFill = built;
        }
        break;
      }
      case kKindPicture: {
        entry.hasBorder = 0;
        VECTOR3 unused{};
        textured = buildPlayfieldItem(entry.name, fillName, unused);
        break;
      }
      case kKindText: textured = buildTextItem(entry.name, fillName, borderName, entry.color, size); break;
      case kKindPattern:
        entry.hasBorder = 0;
        textured = buildPatternItem(entry.name, fillName, size, false);
        break;
      case kKindGradient:
        entry.hasBorder = 0;
        textured = buildGradient(entry.name, fillName);
        size = size.Scale(10.0f);
        break;
      default: break;
    }

    const char* shaderInUse = nullptr;
    if (textured) {
      shaderInUse = texturedShader != nullptr ? texturedShader : "linetx";
      if (m_manShader != nullptr) {
        m_manShader->SetOverride(texturedShader != nullptr ? m_manShader->Lookup(texturedShader) : nullptr);
      }
    } else {
      shaderInUse = namedPlain ? plainShader : "linecol";
      if (m_manShader != nullptr) m_manShader->SetOverride(namedPlain ? m_manShader->Lookup(plainShader) : nullptr);
    }

    cObjectEntry* fill = fillName.empty() ? nullptr : findObject(fillName);
    cObjectEntry* border = borderName.empty() ? nullptr : findObject(borderName);
    if (fill == nullptr) continue;
    if (!borderName.empty()) meshGenerations[borderName] = stamp;
    if (welded) meshGenerations[fillName] = stamp;
    if ((forTexture == 0 && kind == kKindGradient) || (gradientsOnly && kind != kKindGradient)) continue;

    if (cMesh* first = fill->GetFirstMesh()) sMeshRenderState::Write(first->RenderState->Culling, 0);
    size = size.Scale(0.1f);
    MATRIX4 local = EntryMatrix(entry, size, welded);

    int32_t flipX = entry.mirroredX & 1;
    int32_t flipZ = entry.mirroredY & 1;
    // Text on a mirrored object is mirrored back, so that it reads.
    if (kind == kKindText) {
      flipX ^= object->mirroredX & 1;
      flipZ ^= object->mirroredZ & 1;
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
      for (int32_t row = 0; row < 3; ++row) local.m[4 * row + column] = -local.m[4 * row + column];
      if (cMesh* first = fill->GetFirstMesh()) sMeshRenderState::Write(first->RenderState->Culling, 0);
    }
    local = local * placement;

    if (!namedPlain && autoMapping == 1 && m_manShader != nullptr) {
      m_manShader->SetOverride(m_manShader->Lookup("linetx"));
      shaderInUse = "linetx";
    }

    if (Contains(shaderInUse, "line")) {
      setColorVariable("linecol", "lineColor5", entry.color);
      setColorVariable("linetx", "lineColor5", entry.color);
      SetVector(m_manShader, "linetx", "playfieldbboxminmax", rectValue);
      SetInt(m_manShader, "linetx", "autoMapping", autoMapping);
      SetVector3(m_manShader, "linetx", "baseshift", {(box[0] + box[3]) / 2.0f, top, (box[2] + box[5]) / 2.0f});
    }
    if (Contains(shaderInUse, "ed_playfield")) {
      if (namedPlain) {
        setColorVariable(plainShader, "lineColor5", entry.color);
        SetVector(m_manShader, plainShader, "playfieldbboxminmax", rectValue);
      }
      // The textured shader lays its pictures over the same rectangle.
      if (texturedShader != nullptr) SetVector(m_manShader, texturedShader, "playfieldbboxminmax", rectValue);
      SetInt(m_manShader, "ed_playfield_tx", "autoMapping", autoMapping);
    }
    currentPickId = polyPickColor(entry.polyID);
    if (Contains(shaderInUse, "ed_color_indx")) setColorUniform(shaderInUse, currentPickId);

    local.m[13] = top + 0.01f;
    if (forTexture != 0) {
      local.m[12] -= centreX;
      local.m[14] -= centreZ;
    }
    fill->SetMatrix(local);
    if (drawFill) fill->Render();
    if (!namedPlain && autoMapping == 1 && m_manShader != nullptr) m_manShader->SetOverride(nullptr);

    const bool drawBorder = (entry.hasBorder & 1) != 0 && border != nullptr;
    if (drawBorder) {
      setColorVariable("linecol", "lineColor5", kBorderColor);
      setColorVariable("ed_playfield", "lineColor5", kBorderColor);
      SetInt(m_manShader, "ed_playfield_tx", "autoMapping", 0);
      border->SetMatrix(local);
      border->Render();
    }

    const bool selected = entry.polyID == selectedPoly ||
                          std::find(selectedPolys.begin(), selectedPolys.end(), entry.polyID) != selectedPolys.end();
    if (pass == 1 && forTexture == 0 && selected) {
      beginContourMask(true);
      fill->Render();
      if (border != nullptr) border->Render();
      beginContourLines();
      fill->Render();
      if (border != nullptr) border->Render();
      endContour();
    }

    if (linkedMeshRebuild != 0 && entry.linkGroup != 0 && m_manObject != nullptr) {
      m_manObject->ClearUpByName(fillName);
      m_manObject->ClearUpByName(borderName);
    }
  }

  if (outline != nullptr) {
    if (Contains(plainShader, "ed_playfield") && m_manShader != nullptr) {
      m_manShader->SetOverride(m_manShader->Lookup(plainShader));
      setColorVariable(plainShader, "lineColor5", kOutlineColor);
      SetVector(m_manShader, plainShader, "playfieldbboxminmax", rectValue);
    }
    MATRIX4 m = placement;
    m.m[13] = top + 0.01f;
    outline->SetMatrix(m);
    outline->Render();
  }

  for (auto it = meshGenerations.begin(); it != meshGenerations.end();) {
    if (it->second == stamp) {
      ++it;
      continue;
    }
    if (m_manObject != nullptr) m_manObject->ClearUpByName(it->first);
    it = meshGenerations.erase(it);
  }
  linkedMeshRebuild = 0;
}

}  // namespace zqv
