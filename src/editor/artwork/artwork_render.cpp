// How the artwork becomes pixels: the per-draw shader values, the group
// textures (kept "_nodel", so the table keeps them after the editor), the
// cover mask, the cube-ball composite, the pick and visibility passes, the
// stencil outlines of the selection, and the editor camera.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/draw_records.h"
#include "editor/artwork/internal/group_textures.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "editor/artwork/internal/resources.h"
#include "editor/editor_stencil.h"
#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/random.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/render_state.h"
#include "table/table.h"

namespace zqv {

namespace {

constexpr float kFull = 0.99609375f;
// Object types of table meshes the 3D mask leaves out: sensors, invisible
// parts, plain lamps and glow lamps.
constexpr int32_t kMaskSkippedTypes[] = {6, 11, 19, 20};

// Render state 28 switched off for a pass and put back after it.
class cViewportOff {
 public:
  explicit cViewportOff(cXD3D* device) : m_device(device) {
    if (m_device == nullptr) return;
    m_was = m_device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT);
    m_device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  }
  ~cViewportOff() {
    if (m_device != nullptr && m_was != 0) m_device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  }
  cViewportOff(const cViewportOff&) = delete;
  cViewportOff& operator=(const cViewportOff&) = delete;

 private:
  cXD3D* m_device;
  int32_t m_was = 0;
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// ---- per-draw shader values ---------------------------------------------------------

void cEditor2::setShaderUniforms(cShader* shader) {
  if (shader == nullptr || m_manObject == nullptr) return;
  // The block being drawn: a queued draw's own copy, or the mesh's.
  cMesh* mesh = m_manObject->GetCurrentMesh();
  if (mesh == nullptr) return;
  const sMeshRenderState* state = mesh->ActiveRenderState != nullptr ? mesh->ActiveRenderState : mesh->RenderState;
  if (state == nullptr) return;
  applyDrawUniforms(sMeshRenderState::Read(state->MeshIndex), shader->getBaseName());
}

void cEditor2::resetDrawRecords() {
  drawOrder = 1;
  m_drawRecords->clear();
}

// ---- covers, rectangles, targets --------------------------------------------------------

cMesh* cEditor2::coverMesh(const std::string& text) {
  if (m_manObject == nullptr) return nullptr;
  cObjectEntry* model = m_manObject->Search(tableId);
  if (model == nullptr) return nullptr;
  const std::string name = coverName(text);
  if (StartsWith(name, ".")) return nullptr;
  return model->GetMesh(name);
}

VECTOR4 cEditor2::playfieldRect(const std::string& text) {
  cMesh* mesh = coverMesh(text);
  if (mesh == nullptr) return {0, 0, 0, 0};
  const sBoundingBox box = meshBounds(mesh);
  const float x = box.Min.x;
  const float z = box.Min.z;
  const float width = box.Max.x - box.Min.x;
  const float depth = box.Max.z - box.Min.z;
  float uMin = 1e16f, vMin = 1e16f, uMax = -1e16f, vMax = -1e16f;
  {
    cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
    if (vertices) {
      const int32_t count = mesh->GetVertexBuffer()->GetElementCount();
      for (int32_t k = 0; k < count; ++k) {
        const GFXVertexBuffer& v = vertices[static_cast<size_t>(k)];
        uMin = std::min(uMin, v.u);
        uMax = std::max(uMax, v.u);
        vMin = std::min(vMin, v.v);
        vMax = std::max(vMax, v.v);
      }
    }
  }
  // Coordinates that span nothing would divide by zero: the box stands.
  if (!(uMax - uMin > 0.0f) || !(vMax - vMin > 0.0f)) return {x, z, width, depth};
  const float tMin = 1.0f - vMax;
  const float tMax = 1.0f - vMin;
  const float x0 = x + (0.0f - uMin) * width / (uMax - uMin);
  const float x1 = x + (1.0f - uMin) * width / (uMax - uMin);
  const float z0 = z + (0.0f - tMin) * depth / (tMax - tMin);
  const float z1 = z + (1.0f - tMin) * depth / (tMax - tMin);
  return {x0, z0, x1 - x0, z1 - z0};
}

std::string cArtworkGroupTextures::groupCover(const cEditor2& ed, const std::string& key) {
  auto found = ed.polyGroups.find(key);
  if (found == ed.polyGroups.end() || found->second.name.empty()) return key;
  return found->second.name;
}

std::string cArtworkGroupTextures::groupTarget(cEditor2& ed, const std::string& text) {
  if (text.empty()) return {};
  const std::string name = "rtg_playfield_nodel_" + text;
  if (std::find(groupTargets.begin(), groupTargets.end(), name) != groupTargets.end()) return name;
  int32_t width = 2048;
  int32_t height = 4096;
  if (cMesh* mesh = ed.coverMesh(text)) {
    if (cTexture* texture = mesh->GetTexture(0)) {
      width = texture->GetWidth();
      height = texture->GetHeight();
    }
  }
  auto fit = [](int32_t d) {
    int32_t p =
        d > 0 ? static_cast<int32_t>(std::pow(2.0, std::floor(std::log(static_cast<double>(d)) / std::log(2.0)))) : 0;
    if (p <= 64) p = 64;
    if (p >= 2048) p = 2048;
    return p;
  };
  width = fit(width);
  height = fit(height);
  std::printf("RTG %s size : %d %d \n", name.c_str(), width, height);
  if (ed.m_manTexture == nullptr || ed.m_manRenderTarget == nullptr) return {};
  cTexture* texture = ed.m_manTexture->Lookup(name + "_tx");
  if (texture == nullptr) texture = ed.m_manTexture->Create(name + "_tx", 1, width, height, 1);
  cRenderTarget* target = ed.m_manRenderTarget->Create(name, texture, nullptr, nullptr, nullptr);
  int32_t samples = ed.m_d3d != nullptr ? ed.m_d3d->GetRenderState(CXD3D_RS_MAXSAMPLES) : 0;
  std::printf("MAXMSAA : %d \n", samples);
  samples = std::min(samples, 8);
  std::printf("MAXMSAA : %d \n", samples);
  if (samples > 1 && target != nullptr) target->SetMultisample(samples);
  ed.m_resources->keepTarget(name);
  groupTargets.push_back(name);
  return name;
}

cArtworkGroupTextures::cArtworkGroupTextures() : textureList(nullptr) {}
cArtworkGroupTextures::~cArtworkGroupTextures() = default;

// ---- group textures -------------------------------------------------------------------

void cArtworkGroupTextures::renderGroupTextures(cEditor2& ed) {
  renderGroups(ed, 0);
  renderCubeBall(ed);
}

void cArtworkGroupTextures::renderRainbowTextures(cEditor2& ed) { renderGroups(ed, 1); }

void cArtworkGroupTextures::renderGroups(cEditor2& ed, int32_t rainbowOnly) {
  clearedTargets.clear();
  for (const auto& [key, group] : ed.polyGroups) {
    if (key == "000") continue;
    if (key == "0") {
      renderPlayfieldGroup(ed, key, groupCover(ed, key), rainbowOnly);
    } else {
      renderCoverGroup(ed, key, groupCover(ed, key), rainbowOnly);
    }
  }
}

void cArtworkGroupTextures::renderPlayfieldGroup(cEditor2& ed, const std::string& key, const std::string& cover,
                                                 int32_t rainbowOnly) {
  if (key == "rivovid") return;
  const std::string name = groupTarget(ed, cover);
  if (name.empty() || ed.m_d3d == nullptr || ed.m_manRenderTarget == nullptr || ed.m_manObject == nullptr) return;
  cRenderTarget* target = ed.m_manRenderTarget->Lookup(name);
  if (target == nullptr) return;
  {
    cViewportOff viewport(ed.m_d3d);
    if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_playfield");
    ed.m_d3d->SetRenderTarget(target);
    ed.m_d3d->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f);
    textureList.m_sortType = 0;
    textureList.m_culling = false;
    iMeshDrawList* before = ed.m_manObject->GetDrawQueryList();
    ed.m_manObject->SetDrawQueryList(&textureList);
    ed.drawGroup(0, "ed_playfield", "ed_playfield_tx", key, 1, rainbowOnly);
    ed.drawDecal("ed_playfield_tx");
    ed.drawLampMarks("ed_playfield");
    ed.drawLampGlow();
    ed.m_manObject->SetDrawQueryList(before);
    textureList.Render(true);
    if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
    ed.m_d3d->RestorePreviousRenderTarget();
  }
}

void cArtworkGroupTextures::renderCoverGroup(cEditor2& ed, const std::string& key, const std::string& cover,
                                             int32_t rainbowOnly) {
  if (key == "rivovid" || ed.m_d3d == nullptr || ed.m_manRenderTarget == nullptr) return;
  const VECTOR4 rect = ed.playfieldRect("0");
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_playfield_tx");
  ed.setDrawUniformFloat4(ed.drawOrder, "ed_playfield_tx", "playfieldbboxminmax", rect);
  ed.setDrawUniformFloat4(ed.drawOrder, "ed_cover_tx", "playfieldbboxminmax", rect);
  if (cRenderTarget* coverMask = ed.m_manRenderTarget->Lookup("rtg_covermask")) {
    cViewportOff viewport(ed.m_d3d);
    ed.m_d3d->SetRenderTarget(coverMask);
    ed.m_d3d->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
    ed.drawGroup(0, "ed_playfield", "ed_playfield_tx", "1", 1, rainbowOnly);
    if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
    ed.m_d3d->RestorePreviousRenderTarget();
  }
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  ed.setDrawUniformFloat4(ed.drawOrder, "ed_playfield_tx", "playfieldbboxminmax", rect);
  ed.setDrawUniformFloat4(ed.drawOrder, "ed_cover_tx", "playfieldbboxminmax", rect);

  const std::string name = groupTarget(ed, cover);
  cRenderTarget* target = name.empty() ? nullptr : ed.m_manRenderTarget->Lookup(name);
  if (target == nullptr) return;
  cViewportOff viewport(ed.m_d3d);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_cover_tx");
  ed.m_d3d->SetRenderTarget(target);
  if (std::find(clearedTargets.begin(), clearedTargets.end(), name) == clearedTargets.end()) {
    clearedTargets.push_back(name);
    ed.m_d3d->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f);
  }
  ed.drawCoverMeshMasked(key);
  if (rainbowOnly == 0) {
    for (const auto& [other, group] : ed.polyGroups) {
      if (other == "000" || other == "0" || other == key) continue;
      if (groupCover(ed, other) == cover) ed.drawCoverMeshMasked(other);
    }
  }
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  ed.m_d3d->RestorePreviousRenderTarget();
}

void cArtworkGroupTextures::renderCubeBall(cEditor2& ed) {
  if (ed.m_manSprite == nullptr || ed.m_d3d == nullptr || ed.m_manRenderTarget == nullptr || ed.m_manTexture == nullptr)
    return;
  ed.m_manSprite->Render(true, false);
  cRenderTarget* target = ed.m_manRenderTarget->Lookup("rtg_cubeball_nodel");
  if (target == nullptr) return;
  cShader* standard = ed.m_manShader != nullptr ? ed.m_manShader->Lookup("standard") : nullptr;
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(standard);
  cViewportOff viewport(ed.m_d3d);
  ed.m_d3d->SetRenderTarget(target);
  ed.m_d3d->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
  cTexture* ball = ed.m_manTexture->Lookup("cube_ball_artwork");
  if (ball == nullptr) ball = ed.LoadTexture("object/artwork/", "cube_ball_artwork");
  cTexture* playfield = ed.m_manTexture->Lookup("rtg_playfield_nodel_0_tx");
  if (cSprite* quad = ed.m_manSprite->AddQuad(0, 0, 1, 1, 0xFFFFFFFFu, ball, 0, standard)) {
    quad->SetBlendMode(0);
    quad->SetTexture(0, ball);
  }
  if (cSprite* quad = ed.m_manSprite->AddQuad(0, 0.5f, 1, 1, 0xFFFFFFFFu, playfield, 0, standard)) {
    quad->SetBlendMode(0);
    quad->SetTexture(0, playfield);
  }
  ed.m_manSprite->Render(true, false);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  ed.m_d3d->RestorePreviousRenderTarget();
}

// ---- pick and visibility passes --------------------------------------------------------

void cArtworkGroupTextures::renderPickPass(cEditor2& ed) {
  ed.currentPickId = 1;
  if (ed.m_d3d == nullptr || ed.m_manRenderTarget == nullptr) return;
  cRenderTarget* target = ed.m_manRenderTarget->Lookup("rtg_indx");
  if (target == nullptr) return;
  cViewportOff viewport(ed.m_d3d);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_color_indx");
  ed.m_d3d->SetRenderTarget(target);
  ed.m_d3d->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
  ed.drawGroup(0, "ed_color_indx", "ed_color_indx_tx", ed.currentGroupKey, 0, 0);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_color_indx");
  ed.currentPickId = 0xff0d1b2du;
  ed.setDrawUniformFloat4(-1, "ed_color_indx", "colorUniform", ColorToFloats(ed.currentPickId));
  ed.drawLampMarks(nullptr);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  ed.m_d3d->RestorePreviousRenderTarget();
}

void cArtworkGroupTextures::renderMaskPass(cEditor2& ed, int32_t flat) {
  const char* shader = flat != 0 ? "ed_mask_indx" : "ed_mask_indx3d";
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName(shader);
  cViewportOff viewport(ed.m_d3d);
  if (ed.m_d3d != nullptr && ed.m_d3d->GetRenderTarget() != nullptr && ed.m_manRenderTarget != nullptr) {
    if (cRenderTarget* target = ed.m_manRenderTarget->Lookup(flat != 0 ? "rtg_mask2" : "rtg_mask")) {
      ed.m_d3d->SetRenderTarget(target);
    }
  }
  const VECTOR4 maskColor = flat != 0 ? VECTOR4{kFull, kFull, kFull, kFull} : VECTOR4{0, 0, 0, kFull};
  const VECTOR4 clearColor = flat != 0 ? VECTOR4{0, 0, 0, 1} : VECTOR4{1, 1, 1, 1};
  const VECTOR4 rect = ed.playfieldRect("0");
  for (const char* name : {"ed_mask_indx", "ed_mask_indx3d"}) {
    ed.setDrawUniformFloat4(-1, name, "playfieldbboxminmax", rect);
    ed.setDrawUniformFloat4(-1, name, "colorUniform", maskColor);
  }
  if (ed.m_d3d != nullptr) ed.m_d3d->Clear(3, clearColor.x, clearColor.y, clearColor.z, clearColor.w);
  for (const auto& [key, group] : ed.polyGroups) {
    if (key != "000" && key != "0") ed.drawCoverMeshMasked(key);
  }
  if (flat == 0) {
    ed.setDrawUniformFloat4(-1, "ed_mask_indx3d", "colorUniform", VECTOR4{kFull, kFull, kFull, kFull});
    ed.drawCoverMesh("0");
    ed.setDrawUniformFloat4(-1, "ed_mask_indx3d", "colorUniform", VECTOR4{0, 0, 0, kFull});
  }
  for (const auto& [key, group] : ed.polyGroups) {
    if (key != "000" && key != "0") ed.drawCoverMesh(key);
  }
  cObjectEntry* model = flat == 0 && ed.m_manObject != nullptr ? ed.m_manObject->Search(ed.tableId) : nullptr;
  if (model != nullptr) {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->RenderState == nullptr || mesh->GetName() == "playfield") continue;
      const int32_t type = mesh->l_pPhySettings.Device;
      if (std::find(std::begin(kMaskSkippedTypes), std::end(kMaskSkippedTypes), type) != std::end(kMaskSkippedTypes)) {
        continue;
      }
      sMeshRenderState state(*mesh->RenderState);
      sMeshRenderState::Write(state.DepthFunc, ed.m_coverPasses->depthFunction());
      sMeshRenderState::Write(state.Alpha, 0);
      sMeshRenderState::Write(state.Culling, 0);
      sMeshRenderState::Write(state.MeshIndex, ed.drawOrder);
      sMeshRenderState::Write(state.Optimized, 0);
      mesh->RenderWith(&state);
      state.Clear();
    }
    if (ed.hostTable != nullptr) {
      ed.hostTable->renderBatch(0);
      ed.hostTable->renderVelocity();
    }
    ed.drawLampMarks(nullptr);
  }
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  if (ed.m_d3d != nullptr) ed.m_d3d->RestoreOriginalRenderTarget();
}

cArtworkCoverPasses::cArtworkCoverPasses() = default;
cArtworkCoverPasses::~cArtworkCoverPasses() = default;

// ---- cover draws ---------------------------------------------------------------------------

void cArtworkCoverPasses::drawCoverMesh(cEditor2& ed, const std::string& text) {
  cMesh* mesh = ed.coverMesh(text);
  if (mesh == nullptr || mesh->RenderState == nullptr) return;
  sMeshRenderState::Write(mesh->RenderState->MeshIndex, ed.drawOrder);
  sMeshRenderState state(*mesh->RenderState);
  sMeshRenderState::Write(state.DepthFunc, depthFunction());
  sMeshRenderState::Write(state.Optimized, 0);
  mesh->RenderWith(&state);
  state.Clear();
}

void cArtworkCoverPasses::drawCoverMeshMasked(cEditor2& ed, const std::string& text) {
  cMesh* mesh = ed.coverMesh(text);
  if (mesh == nullptr || mesh->RenderState == nullptr) return;
  MATRIX4 matrix = mesh->RenderState->ModelMatrix;
  sMeshRenderState::Write(mesh->RenderState->MeshIndex, ed.drawOrder);
  cTexture* coverMask = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_covermask_tx") : nullptr;
  mesh->SetTexture(4, contourMode == 0 ? coverMask : nullptr);
  sMeshRenderState state(*mesh->RenderState);
  sMeshRenderState::Write(state.Textured, contourMode == 0 ? 1 : 0);
  sMeshRenderState::Write(state.DepthFunc, depthFunction());
  sMeshRenderState::Write(state.Optimized, 0);
  sMeshRenderState::Write(state.Alpha, 0);
  mesh->RenderWith(&state);
  state.Clear();
  mesh->SetTexture(4, nullptr);
  mesh->RenderState->ModelMatrix = matrix;
  ++ed.drawOrder;
}

void cArtworkCoverPasses::drawCoverMeshes(cEditor2& ed) {
  for (const auto& [key, group] : ed.polyGroups) {
    if (key == "000") continue;
    if (ed.currentGroupKey == "0") {
      if (key == "0") drawCoverMeshMasked(ed, key);
    } else if (ed.currentGroupKey == "1") {
      if (key != "0") drawCoverMeshMasked(ed, key);
    }
  }
}

void cArtworkCoverPasses::drawDecal(cEditor2& ed, const char* shaderName) {
  cObjectEntry* model = ed.m_manObject != nullptr ? ed.m_manObject->Search(ed.tableId) : nullptr;
  cMesh* decal = model != nullptr ? model->FindMesh("decal_*", nullptr) : nullptr;
  if (decal == nullptr || decal->RenderState == nullptr) return;
  const VECTOR4 rect = ed.playfieldRect("0");
  ++ed.drawOrder;
  sMeshRenderState::Write(decal->RenderState->ZOrder, 999);
  if (shaderName != nullptr) {
    if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName(shaderName);
    ed.setDrawUniformFloat4(ed.drawOrder, shaderName, "lineColor5", VECTOR4{kFull, kFull, kFull, kFull});
    ed.setDrawUniformFloat4(ed.drawOrder, shaderName, "playfieldbboxminmax", rect);
    ed.setDrawUniformFloat(ed.drawOrder, shaderName, "maskvalue", 0.0f);
    if (std::strstr(shaderName, "ed_playfield") != nullptr)
      ed.setDrawUniformInt(ed.drawOrder, shaderName, "autoMapping", 0);
  }
  decal->SetTexture(2, ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask2_tx") : nullptr);
  sMeshRenderState state(*decal->RenderState);
  sMeshRenderState::Write(state.Optimized, 0);
  sMeshRenderState::Write(state.Alpha, 1);
  sMeshRenderState::Write(state.MeshIndex, ed.drawOrder);
  decal->RenderWith(&state);
  state.Clear();
  decal->SetTexture(2, nullptr);
  ++ed.drawOrder;
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
}

void cArtworkCoverPasses::drawLampGlow(cEditor2& ed) {
  const VECTOR4 rect = ed.playfieldRect("0");
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_playfield2_tx");
  ed.setDrawUniformFloat4(-1, "ed_playfield2_tx", "lineColor5", ColorToFloats(ed.lampMarks().lampGlowColor));
  ed.setDrawUniformFloat4(-1, "ed_playfield2_tx", "playfieldbboxminmax", rect);
  ed.setDrawUniformInt(-1, "ed_playfield2_tx", "autoMapping", 0);
  if (ed.m_manObject != nullptr && ed.m_manObject->Search(ed.tableId) != nullptr) drawGlow(ed);
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  ++ed.drawOrder;
}

void cArtworkCoverPasses::drawGlow(cEditor2& ed) {
  if (ed.m_manObject == nullptr) return;
  if (cObjectEntry* glow = ed.m_manObject->Lookup("glow")) {
    for (cMesh* mesh = glow->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->RenderState == nullptr) continue;
      sMeshRenderState::Write(mesh->RenderState->Visible, 0);
      sMeshRenderState::Write(mesh->RenderState->Opacity, 0);
    }
  }
  cObjectEntry* model = ed.m_manObject->Search(ed.tableId);
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->RenderState == nullptr || mesh->l_pPhySettings.Device != cEditor2::kPlainLamp) continue;
    sMeshRenderState state(*mesh->RenderState);
    sMeshRenderState::Write(state.Visible, 1);
    sMeshRenderState::Write(state.Alpha, 1);
    sMeshRenderState::Write(state.Optimized, 0);
    sMeshRenderState::Write(state.Opacity, 255);
    sMeshRenderState::Write(state.MeshIndex, ed.drawOrder);
    sMeshRenderState::Write(state.ZOrder, 902);
    sMeshRenderState::Write(state.DepthTest, 0);
    mesh->RenderWith(&state);
    state.Clear();
  }
}

void cArtworkCoverPasses::drawMasked(cEditor2& ed, const sContourEntry& entry) {
  cTexture* mask = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask_tx") : nullptr;
  cTexture* mask2 = ed.m_manTexture != nullptr ? ed.m_manTexture->Lookup("rtg_mask2_tx") : nullptr;
  for (cObjectEntry* object : {entry.fill, entry.border}) {
    if (object == nullptr) continue;
    object->SetMatrix(entry.matrix);
    cMesh* mesh = object->GetFirstMesh();
    if (mesh == nullptr || mesh->RenderState == nullptr) continue;
    sMeshRenderState::Write(mesh->RenderState->DepthFunc, depthFunction());
    mesh->SetTexture(1, mask);
    mesh->SetTexture(2, mask2);
    object->Render();
    mesh->SetTexture(1, nullptr);
    mesh->SetTexture(2, nullptr);
  }
}

// ---- outlines ----------------------------------------------------------------------------

uint32_t cArtworkCoverPasses::outlineColor(const cEditor2& ed, int32_t pulse) const {
  if (pulse == 0) return 0xFFFF0000u;
  const auto v = static_cast<uint32_t>((std::sin(ed.elapsed * 3.1415927f / 0.7f) * 0.5f + 0.5f) * 255.0f);
  return 0xFFFF0000u | (v << 8);
}

void cArtworkCoverPasses::beginCoverMask(cEditor2& ed, int32_t pulse) {
  contourMode = 1;
  ed.setDrawUniformFloat4(-1, "ed_contour", "colorUniform", ColorToFloats(outlineColor(ed, pulse)));
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_contour");
  ed.setDrawUniformInt(-1, "ed_contour", "coverrender", ed.currentGroupKey == "0" ? 0 : 1);
  ed.setDrawUniformFloat4(-1, "ed_contour", "playfieldbboxminmax", ed.playfieldRect("0"));
  ed.setDrawUniformFloat(-1, "ed_contour", "maskvalue", ed.currentGroupKey == "0" ? 0.0f : 1.0f);
  const bool flipped =
      ed.m_d3d != nullptr && ed.m_d3d->GetRenderTarget() != nullptr && ed.m_d3d->GetRenderTarget()->IsFlipped();
  ed.setDrawUniformInt(-1, "ed_contour", "isFlip", flipped ? 1 : 0);
  if (ed.m_d3d == nullptr) return;
  ed.m_d3d->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
  ed.m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 0);
  ed.m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 0);
  editor_stencil::Set(ed.m_d3d, editor_stencil::kAlways);
  ed.m_d3d->SetRenderState(CXD3D_RS_COLORWRITE, 0);
  ed.m_d3d->SetRenderState(CXD3D_RS_STENCILMASK, 0xFF);
  ed.m_d3d->Clear(4, 0, 0, 0, 0);
}

void cArtworkCoverPasses::beginCoverContour(cEditor2& ed) {
  contourMode = 2;
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverrideByName("ed_contour");
  ed.setDrawUniformFloat4(-1, "ed_contour", "playfieldbboxminmax", ed.playfieldRect("0"));
  if (ed.m_d3d == nullptr) return;
  editor_stencil::Set(ed.m_d3d, editor_stencil::kNotEqual);
  ed.m_d3d->GL().LineWidth(3.0f);
  ed.m_d3d->SetRenderState(CXD3D_RS_COLORWRITE, 1);
  ed.m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 1);
  ed.m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 1);
}

void cArtworkCoverPasses::endCoverPasses(cEditor2& ed) {
  if (ed.m_manShader != nullptr) ed.m_manShader->SetOverride(nullptr);
  if (ed.m_d3d != nullptr) {
    ed.m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 0);
    ed.m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 0);
    ed.m_d3d->SetRenderState(CXD3D_RS_STENCILENABLE, 0);
    ed.m_d3d->GL().LineWidth(1.0f);
    editor_stencil::Set(ed.m_d3d, editor_stencil::kNever);
    ed.m_d3d->SetRenderState(CXD3D_RS_STENCILMASK, 0);
    ed.m_d3d->FlushRenderStates();
  }
  contourMode = 0;
}

void cArtworkCoverPasses::drawContours(cEditor2& ed) {
  if (ed.lampMarks().lampBorderMode == 0) {
    for (const sContourEntry& entry : contourList) {
      beginCoverMask(ed, 1);
      drawMasked(ed, entry);
      beginCoverContour(ed);
      drawMasked(ed, entry);
      endCoverPasses(ed);
    }
  } else {
    beginCoverMask(ed, 1);
    ed.drawLampMarks(nullptr);
    beginCoverContour(ed);
    ed.drawLampMarks(nullptr);
    endCoverPasses(ed);
  }
  contourList.clear();
  if (ed.currentGroupKey != "000" && ed.currentGroupKey != "0") {
    beginCoverMask(ed, 1);
    drawCoverMeshes(ed);
    beginCoverContour(ed);
    drawCoverMeshes(ed);
    endCoverPasses(ed);
  }
}

// ---- camera and the table's textures --------------------------------------------------------

void cEditor2::applyCamera() {
  if (m_manCamera == nullptr) return;
  if (view3d == 1) {
    m_manCamera->SetMode(3);
    m_manCamera->SetNearFar(10.0f, 1000.0f);
    m_manCamera->SetFov(fov3d);
    m_manCamera->SetUp({0.0f, 1.0f, 0.0f});
  } else {
    m_manCamera->SetMode(0);
    m_manCamera->SetNearFar(1000.0f, 2000.0f);
    m_manCamera->SetFov(scale2d);
    m_manCamera->SetUp({0.0f, 0.0f, 1.0f});
  }
}

void cArtworkGroupTextures::linkCoverLayers(cEditor2& ed) {
  // By ascending key number, so "earlier" is the same on every run.
  std::vector<std::pair<long long, std::string>> keys;
  for (auto& [key, group] : ed.polyGroups) {
    group.name = key;
    if (key != "000") keys.emplace_back(std::strtoll(key.c_str(), nullptr, 10), key);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<std::string, cTexture*>> covers;
  for (const auto& [number, key] : keys) {
    cMesh* mesh = ed.coverMesh(key);
    cTexture* texture = mesh != nullptr ? mesh->GetTexture(0) : nullptr;
    if (key == "0") continue;
    for (const auto& [earlier, shown] : covers) {
      if (shown == texture) {
        ed.polyGroups[key].name = earlier;
        break;
      }
    }
    covers.emplace_back(key, texture);
  }
}

void cArtworkGroupTextures::rememberPlayfieldTexture(cEditor2& ed) {
  if (!playfieldTexture.empty()) return;
  cMesh* mesh = ed.coverMesh("0");
  if (mesh == nullptr) return;
  cTexture* texture = mesh->GetTexture(0);
  playfieldTexture = texture != nullptr ? texture->GetName() : std::string("...");
}

void cArtworkGroupTextures::applyArtworkTargets(cEditor2& ed) {
  rememberPlayfieldTexture(ed);
  if (ed.m_manObject == nullptr || ed.m_manTexture == nullptr) return;
  cObjectEntry* model = ed.m_manObject->Search(ed.tableId);
  for (const auto& [key, group] : ed.polyGroups) {
    if (key == "000" || model == nullptr) continue;
    const std::string cover = ed.coverName(key);
    if (StartsWith(cover, ".")) continue;
    cMesh* mesh = model->GetMesh(cover);
    cTexture* texture = ed.m_manTexture->Lookup("rtg_playfield_nodel_" + groupCover(ed, key) + "_tx");
    if (mesh == nullptr || texture == nullptr) continue;
    mesh->SetTexture(0, texture);
    // A cover the table draws merged into a batch shows the batch's copy.
    if (ed.hostTable == nullptr) continue;
    for (cObjectOptimization* batcher : ed.hostTable->content.batchers) {
      cMesh* copy = batcher != nullptr ? batcher->findMesh(mesh) : nullptr;
      if (copy != nullptr && copy != mesh) copy->SetTexture(0, texture);
    }
  }
  cTexture* ball = ed.m_manTexture->Lookup("rtg_cubeball_nodel_tx");
  if (ball == nullptr) return;
  if (cObjectEntry* ballModel = ed.m_manObject->Lookup("ball")) {
    if (cMesh* mesh = ballModel->GetFirstMesh()) mesh->SetTexture(0, ball);
  }
}

// ---- the editor's forwards

void cEditor2::drawCoverMesh(const std::string& text) { m_coverPasses->drawCoverMesh(*this, text); }

void cEditor2::drawCoverMeshMasked(const std::string& text) { m_coverPasses->drawCoverMeshMasked(*this, text); }

void cEditor2::drawCoverMeshes() { m_coverPasses->drawCoverMeshes(*this); }

void cEditor2::drawDecal(const char* shaderName) { m_coverPasses->drawDecal(*this, shaderName); }

void cEditor2::drawLampGlow() { m_coverPasses->drawLampGlow(*this); }

void cEditor2::drawGlow() { m_coverPasses->drawGlow(*this); }

void cEditor2::drawMasked(const sContourEntry& entry) { m_coverPasses->drawMasked(*this, entry); }

void cEditor2::beginCoverMask(int32_t pulse) { m_coverPasses->beginCoverMask(*this, pulse); }

void cEditor2::beginCoverContour() { m_coverPasses->beginCoverContour(*this); }

void cEditor2::endCoverPasses() { m_coverPasses->endCoverPasses(*this); }

void cEditor2::drawContours() { m_coverPasses->drawContours(*this); }

// ---- the editor's forwards

std::string cEditor2::groupTarget(const std::string& text) { return m_groupTextures->groupTarget(*this, text); }

void cEditor2::renderGroupTextures() { m_groupTextures->renderGroupTextures(*this); }

void cEditor2::renderRainbowTextures() { m_groupTextures->renderRainbowTextures(*this); }

void cEditor2::renderPlayfieldGroup(const std::string& key, const std::string& cover, int32_t rainbowOnly) {
  m_groupTextures->renderPlayfieldGroup(*this, key, cover, rainbowOnly);
}

void cEditor2::renderCoverGroup(const std::string& key, const std::string& cover, int32_t rainbowOnly) {
  m_groupTextures->renderCoverGroup(*this, key, cover, rainbowOnly);
}

void cEditor2::renderCubeBall() { m_groupTextures->renderCubeBall(*this); }

void cEditor2::renderPickPass() { m_groupTextures->renderPickPass(*this); }

void cEditor2::renderMaskPass(int32_t flat) { m_groupTextures->renderMaskPass(*this, flat); }

void cEditor2::linkCoverLayers() { m_groupTextures->linkCoverLayers(*this); }

void cEditor2::rememberPlayfieldTexture() { m_groupTextures->rememberPlayfieldTexture(*this); }

void cEditor2::applyArtworkTargets() { m_groupTextures->applyArtworkTargets(*this); }

}  // namespace zqv
