// The parts of a placed object: its group's bases, the entry its option
// chooses and the groups its entries reference, each a shared model placed,
// given its materials and drawn.
#include <algorithm>
#include <cmath>

#include "draw2d/atlas_gen.h"
#include "editor/editor.h"
#include "editor/editor_print.h"
#include "editor/internal/contour.h"
#include "editor/internal/model_parts.h"
#include "editor/mesh_walk.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "math/matrix_values.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void EmptyBox(float box[6]) {
  box[0] = box[1] = box[2] = 1e16f;
  box[3] = box[4] = box[5] = -1e16f;
}

void MergeBox(float box[6], const float other[6]) {
  for (int i = 0; i < 3; ++i) {
    box[i] = std::min(box[i], other[i]);
    box[i + 3] = std::max(box[i + 3], other[i + 3]);
  }
}

VECTOR3 Transform(const MATRIX4& m, const VECTOR3& p) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// The three axis rows made unit length, the translation row zeroed.
MATRIX4 RotationOnly(const MATRIX4& m) {
  MATRIX4 out = m;
  for (int row = 0; row < 3; ++row) {
    float* r = &out.m[4 * row];
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (length > 1e-30f) {
      r[0] /= length;
      r[1] /= length;
      r[2] /= length;
    }
  }
  out.m[12] = out.m[13] = out.m[14] = 0.0f;
  return out;
}

// An atlas side from a part's extent: no negative, infinite or absurd size
// reaches the packer's integer cast.
float AtlasSide(double value, int32_t border) {
  const double limit = cAtlasMapGen::kMaxSide - 2.0 * border;
  if (!(value > 0.0)) return 0.0f;
  return static_cast<float>(std::min(value, limit));
}

}  // namespace

// ---- group routines -----------------------------------------------------------

void cEditorModelParts::loadGroupParts(sLibraryGroup* group, const MATRIX4& placement, sLibraryEntry* entry,
                                       int32_t fileIndex, const char* pattern) {
  if (group == nullptr) return;
  if (drawBases != 0) {
    for (sLibraryEntry& base : group->bases) loadPart(group, &base, placement, nullptr, fileIndex);
  }
  loadPart(group, entry, placement, pattern, fileIndex);
}

void cEditorModelParts::updateGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId) {
  if (group == nullptr) return;
  if (drawBases != 0) {
    for (sLibraryEntry& base : group->bases) updatePart(group, &base, placement, placeId);
  }
  if (group->hasEntryFor(placeId)) updatePart(group, &group->getEntry(placeId), placement, placeId);
}

void cEditorModelParts::drawGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId) {
  if (group == nullptr) return;
  for (sLibraryEntry& base : group->bases) drawPart(group, &base, placement, placeId);
  if (group->hasEntryFor(placeId)) drawPart(group, &group->getEntry(placeId), placement, placeId);
}

// ---- models and matrices --------------------------------------------------------

cObjectEntry* cEditorModelParts::getEntryModel(const sLibraryEntry& entry) {
  if (s_.m_manObject == nullptr || entry.file.empty()) return nullptr;
  if (cObjectEntry* loaded = s_.m_manObject->Lookup(entry.file)) return loaded;
  cObjectEntry* model = s_.m_manObject->Load("object/editor/" + entry.path + "/", entry.file, "", 0, 0);
  if (model == nullptr) return nullptr;
  cShader* standard = s_.m_manShader != nullptr ? s_.m_manShader->Lookup("standard") : nullptr;
  cShader* lightmap = s_.m_manShader != nullptr ? s_.m_manShader->Lookup("lightmap") : nullptr;
  cTexture* bakedLight = s_.m_manTexture != nullptr ? s_.m_manTexture->Lookup("rtg_ligmap_tx") : nullptr;
  ForEachMesh(model, [&](cMesh* mesh) {
    if (Contains(mesh->Name, "norender")) sMeshRenderState::Write(mesh->RenderState->Visible, 0);
    if (standard != nullptr && lightmap != nullptr && mesh->GetShader() == standard) mesh->SetShader(lightmap);
    mesh->SetTexture(1, bakedLight);
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
  });
  return model;
}

MATRIX4* cEditorModelParts::partMatrix(MATRIX4* out, const cObjectEntry* model, const MATRIX4& placement) {
  const VECTOR3 low = model->GetBoundsMin();
  const VECTOR3 high = model->GetBoundsMax();
  MATRIX4 centre;
  MatrixTranslation(&centre, -(low.x + high.x) / 2.0f, -0.0f, -(low.z + high.z) / 2.0f);
  *out = centre * placement;
  return out;
}

MATRIX4* cEditorModelParts::partDrawMatrix(MATRIX4* out, const cObjectEntry* model, const MATRIX4& placement,
                                           const MATRIX4* parent) {
  if (parent == nullptr) return partMatrix(out, model, placement);
  MATRIX4 centred;
  partMatrix(&centred, model, placement);
  MATRIX4 base = IdentityMatrix();
  if (cMesh* first = model->GetFirstMesh()) first->GetBaseMatrix(&base);
  MATRIX4 inverse = IdentityMatrix();
  MatrixInverse(&inverse, base);
  *out = inverse * RotationOnly(*parent) * RotationOnly(inverse) * base * centred;
  return out;
}

void cEditorModelParts::getReferenceMeshBounds(const cObjectEntry* object, VECTOR3* minimum, VECTOR3* maximum) {
  *minimum = {1e16f, 1e16f, 1e16f};
  *maximum = {-1e16f, -1e16f, -1e16f};
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name != "reference") continue;
    VECTOR3 low, high;
    mesh->GetLocalMinMax(&low, &high);
    *minimum = {std::min(minimum->x, low.x), std::min(minimum->y, low.y), std::min(minimum->z, low.z)};
    *maximum = {std::max(maximum->x, high.x), std::max(maximum->y, high.y), std::max(maximum->z, high.z)};
  }
}

void cEditorModelParts::getPartBounds(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement,
                                      float box[6]) {
  EmptyBox(box);
  cObjectEntry* model = entry != nullptr ? getEntryModel(*entry) : nullptr;
  if (model == nullptr || m_partDepth >= kMaxPartDepth) return;
  ++m_partDepth;
  MATRIX4 m = IdentityMatrix();
  if (entry->isStatic == 0) partMatrix(&m, model, placement);
  VECTOR3 low, high;
  getReferenceMeshBounds(model, &low, &high);
  const VECTOR3 a = Transform(m, low);
  const VECTOR3 b = Transform(m, high);
  box[0] = a.x;
  box[1] = a.y;
  box[2] = a.z;
  box[3] = b.x;
  box[4] = b.y;
  box[5] = b.z;
  model->SetMatrix(m);
  (void)group;
  for (const auto& reference : entry->references) {
    float attached[6];
    getAttachedBounds(model, reference, attached);
    MergeBox(box, attached);
  }
  --m_partDepth;
}

void cEditorModelParts::getAttachedBounds(cObjectEntry* parent, const std::pair<std::string, std::string>& attached,
                                          float box[6]) {
  EmptyBox(box);
  referenceParent = nullptr;
  auto found = s_.groups.find(attached.first);
  if (parent == nullptr || found == s_.groups.end()) return;
  sLibraryGroup& group = found->second;
  MATRIX4 parentMatrix;
  parent->GetMatrix(&parentMatrix);
  ForEachMatch(parent, attached.second, [&](cMesh* mesh) {
    MATRIX4 composed;
    mesh->ComposeMatrix(sMeshRenderState::Read(mesh->RenderState->TransformMode), &composed, &parentMatrix, nullptr);
    float merged[6];
    EmptyBox(merged);
    float part[6];
    for (sLibraryEntry& base : group.bases) {
      getPartBounds(&group, &base, composed, part);
      MergeBox(merged, part);
    }
    getPartBounds(&group, &group.entries[0], composed, part);
    MergeBox(merged, part);
    MergeBox(box, merged);
  });
}

// ---- materials --------------------------------------------------------------------

void cEditorModelParts::applyMaterial(cObjectEntry* object, const std::string& pattern, const std::string& setName,
                                      const std::string& material, int32_t fileIndex, const std::string& placeId) {
  if (object == nullptr) return;
  cTexture* texture = nullptr;
  if (!setName.empty()) {
    sTextureSet& set = s_.textures[setName];
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= set.files.size()) {
      if (s_.diagnosticsCountdown > 0) EditorPrint("textureID: %s not found  \n", setName.c_str());
      return;
    }
    if (pattern == "*playfield*" || pattern == "*matcover*") {
      texture = s_.m_manTexture != nullptr ? s_.m_manTexture->Lookup("rtg_playfield_" + placeId + "_tx") : nullptr;
    } else {
      const std::string& file = set.files[fileIndex];
      if (s_.m_manTexture != nullptr) {
        texture = s_.m_manTexture->Lookup(file);
        if (texture == nullptr) texture = s_.m_manTexture->Get("object/editor/" + set.path + "/", file, 0, 1, false);
      }
      if (texture == nullptr) {
        if (s_.diagnosticsCountdown > 0) EditorPrint("ManTexture: %s not found  \n", file.c_str());
        return;
      }
    }
  }

  cShader* shader = nullptr;
  cTexture* cube = nullptr;
  if (!material.empty()) {
    std::string shaderName = material;
    bool reflective = true;
    if (material == "metal") {
      shaderName = "reflection";
    } else if (material == "cover") {
      shaderName = "reflection_plastic";
    } else if (material == "glass" || material == "lamp") {
      shaderName = "reflection_glass";
    } else {
      reflective = false;
    }
    if (s_.m_manShader != nullptr) {
      shader = s_.m_manShader->Lookup(shaderName);
      if (shader == nullptr) shader = s_.m_manShader->GetShader("shader/editor/", shaderName, 1);
    }
    if (reflective && s_.m_manTexture != nullptr) {
      cube = s_.m_manTexture->Lookup("cubes3");
      if (cube == nullptr) cube = s_.m_manTexture->Get("texture/cube/", "cubes3", 0, 1, true);
    }
  }

  const int32_t alpha = !s_.polyMode && material == "cover" ? 1 : 0;
  ForEachMatch(object, pattern, [&](cMesh* mesh) {
    mesh->SetTexture(0, texture);
    if (cube != nullptr) mesh->SetTexture(2, cube);
    if (shader != nullptr) mesh->SetShader(shader);
    sMeshRenderState::Write(mesh->RenderState->Alpha, alpha);
  });
}

void cEditorModelParts::setLightmapOffset(float x, float y, float z, float w) {
  if (s_.m_manShader == nullptr) return;
  const float value[4] = {x, y, z, w};
  auto set = [&](const std::string& name) {
    cShader* shader = s_.m_manShader->Lookup(name);
    if (shader == nullptr) return;
    if (cShaderVariable* variable = shader->findVariable("txcoordOffs")) variable->setFloat4(value, 1);
  };
  if (!s_.callbackText.empty() && s_.refreshing != 0) set(s_.callbackText);
  set("lightmap");
  set("lightmap_test");
}

// ---- the part routines -------------------------------------------------------------

namespace {

// The materials of an entry's mesh overrides, with the file index the
// place id's option chose for each texture slot.
void ApplyEntryMaterials(cEditorModelParts& parts, cObjectEntry* model, sLibraryGroup* group, sLibraryEntry* entry,
                         const std::string& placeId) {
  for (const auto& [meshId, mesh] : entry->meshes) {
    const int32_t fileIndex = group->optionFor(placeId).textureMap[mesh.texture];
    parts.applyMaterial(model, meshId, mesh.texture, mesh.shader, fileIndex, placeId);
  }
}

// The attachment points of the entry's references: every mesh of the model
// matching a reference's position pattern, with its draw matrix composed
// from the model's matrix, and the referenced group (missing: skipped).
template <class Visit>
void ForEachAttachment(std::unordered_map<std::string, sLibraryGroup>& groups, cObjectEntry* model,
                       const sLibraryEntry& entry, Visit&& visit) {
  for (const auto& [groupName, pattern] : entry.references) {
    MATRIX4 modelMatrix;
    model->GetMatrix(&modelMatrix);
    auto found = groups.find(groupName);
    if (found == groups.end()) continue;
    ForEachMatch(model, pattern, [&](cMesh* mesh) {
      MATRIX4 composed;
      mesh->ComposeMatrix(sMeshRenderState::Read(mesh->RenderState->TransformMode), &composed, &modelMatrix, nullptr);
      visit(found->second, composed, mesh);
    });
  }
}

bool StaticOnTable(cEditor& editor, const sLibraryEntry* entry, const std::string& placeId) {
  if (entry->isStatic == 0) return false;
  const sPlacedObject* object = editor.findPlaced(placeId);
  return object != nullptr && object->position.x < kParkedX;
}

}  // namespace

int32_t cEditorModelParts::drawPart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement,
                                    const std::string& placeId) {
  if (group == nullptr || entry == nullptr) return 0;
  cObjectEntry* model = getEntryModel(*entry);
  if (model == nullptr) return 0;
  if (m_partDepth >= kMaxPartDepth) return 0;
  ++m_partDepth;

  const std::string key = entry->file + placeId;
  if (s_.lightmapAtlas != nullptr) {
    if (s_.atlasRects.find(key) == s_.atlasRects.end()) {
      float box[6];
      getPartBounds(group, entry, placement, box);
      const double dx = static_cast<double>(box[3]) - box[0];
      const double dy = static_cast<double>(box[4]) - box[1];
      const double dz = static_cast<double>(box[5]) - box[2];
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double s = (d > 0.0 ? std::max(1.0, 15.0 / d) : 1.0) * 0.5 + 0.5;
      const int32_t border = s_.lightmapAtlas->GetBorder();
      s_.lightmapAtlas->AddRect(key, AtlasSide(2.0 * s * dx, border), AtlasSide(2.0 * s * dz, border));
      s_.lightmapAtlas->Pack(false);
    }
    const std::array<float, 4> rect = s_.lightmapAtlas->GetUVRect(key, nullptr);
    const VECTOR4 region(rect[0], rect[1], rect[2], rect[3]);
    s_.atlasRects[key] = region;
    setLightmapOffset(region.x, region.y, region.z, region.w);
  }

  if (s_.refreshing != 0) {
    s_.pickNames.push_back(model->GetName());
  } else {
    ApplyEntryMaterials(*this, model, group, entry, placeId);
  }

  MATRIX4 m;
  partDrawMatrix(&m, model, placement, referenceParent);
  if (StaticOnTable(s_, entry, placeId)) MatrixIdentity(&m);

  ForEachMesh(model, [&](cMesh* mesh) {
    sMeshRenderState& state = *mesh->RenderState;
    sMeshRenderState::Write(state.DepthFunc, s_.render_.contourActive != 0 ? 7 : 3);
    if (s_.indexPass != 0) {
      sMeshRenderState::Write(state.Alpha, 0);
      sMeshRenderState::Write(state.Blend, 0);
    }
    if (Contains(mesh->Name, "reference")) sMeshRenderState::Write(state.Visible, 0);
  });

  const int32_t pickId = s_.pickIdOf(placeId);
  s_.currentPickId = static_cast<uint32_t>(pickId);
  s_.highestPickId = std::max(s_.highestPickId, pickId);
  if (s_.refreshing == 0) cEditorContour::setColorUniform(s_, "ed_color_indx", static_cast<uint32_t>(pickId));
  model->SetMatrix(m);
  model->Render();

  ForEachMesh(model, [&](cMesh* mesh) {
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
    sMeshRenderState::Write(mesh->RenderState->DepthFunc, 3);
  });

  ForEachAttachment(s_.groups, model, *entry, [&](sLibraryGroup& attached, const MATRIX4& composed, cMesh* mesh) {
    MATRIX4 base;
    mesh->GetBaseMatrix(&base);
    referenceParent = &base;
    drawGroupParts(&attached, composed, placeId);
    referenceParent = nullptr;
  });
  --m_partDepth;
  return 1;
}

void cEditorModelParts::updatePart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement,
                                   const std::string& placeId) {
  if (group == nullptr || entry == nullptr) return;
  cObjectEntry* model = getEntryModel(*entry);
  if (model == nullptr || m_partDepth >= kMaxPartDepth) return;
  ++m_partDepth;
  ApplyEntryMaterials(*this, model, group, entry, placeId);
  ForEachMesh(model, [](cMesh* mesh) {
    if (Contains(mesh->Name, "reference")) sMeshRenderState::Write(mesh->RenderState->Visible, 0);
  });
  MATRIX4 m;
  partMatrix(&m, model, placement);
  if (StaticOnTable(s_, entry, placeId)) m = placement;
  if (drawCurrentGroupOnly == 0 || group == s_.currentGroup) {
    model->SetMatrix(m);
    model->Render();
  }
  if (drawReferences != 0) {
    ForEachAttachment(s_.groups, model, *entry, [&](sLibraryGroup& attached, const MATRIX4& composed, cMesh*) {
      updateGroupParts(&attached, composed, placeId);
    });
  }
  --m_partDepth;
}

void cEditorModelParts::loadPart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement,
                                 const char* pattern, int32_t fileIndex) {
  if (group == nullptr || entry == nullptr) return;
  cObjectEntry* model = getEntryModel(*entry);
  if (model == nullptr || m_partDepth >= kMaxPartDepth) return;
  ++m_partDepth;
  for (const auto& [meshId, mesh] : entry->meshes) {
    applyMaterial(model, meshId, mesh.texture, mesh.shader, fileIndex, std::string());
  }
  ForEachMesh(model, [](cMesh* mesh) {
    if (mesh->Name == "reference") sMeshRenderState::Write(mesh->RenderState->Visible, 0);
  });
  MATRIX4 m;
  partMatrix(&m, model, placement);
  if (entry->isStatic != 0) m = placement;
  if (pattern != nullptr) {
    ForEachMesh(model, [](cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->Visible, 0); });
    ForEachMatch(model, pattern, [](cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->Visible, 1); });
    model->SetMatrix(m);
    model->Render();
    ForEachMesh(model, [](cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->Visible, 1); });
    --m_partDepth;
    return;
  }
  model->SetMatrix(m);
  model->Render();
  if (drawReferences != 0) {
    ForEachAttachment(s_.groups, model, *entry, [&](sLibraryGroup& attached, const MATRIX4& composed, cMesh*) {
      loadGroupParts(&attached, composed, &attached.entries[0], fileIndex, nullptr);
    });
  }
  --m_partDepth;
}

}  // namespace zqv
