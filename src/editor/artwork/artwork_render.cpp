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

std::string cEditor2::groupCover(const std::string& key) const {
  auto found = polyGroups.find(key);
  if (found == polyGroups.end() || found->second.name.empty()) return key;
  return found->second.name;
}

std::string cEditor2::groupTarget(const std::string& text) {
  if (text.empty()) return {};
  const std::string name = "rtg_playfield_nodel_" + text;
  if (std::find(groupTargets.begin(), groupTargets.end(), name) != groupTargets.end()) return name;
  int32_t width = 2048;
  int32_t height = 4096;
  if (cMesh* mesh = coverMesh(text)) {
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
  if (m_manTexture == nullptr || m_manRenderTarget == nullptr) return {};
  cTexture* texture = m_manTexture->Lookup(name + "_tx");
  if (texture == nullptr) texture = m_manTexture->Create(name + "_tx", 1, width, height, 1);
  cRenderTarget* target = m_manRenderTarget->Create(name, texture, nullptr, nullptr, nullptr);
  int32_t samples = m_d3d != nullptr ? m_d3d->GetRenderState(CXD3D_RS_MAXSAMPLES) : 0;
  std::printf("MAXMSAA : %d \n", samples);
  samples = std::min(samples, 8);
  std::printf("MAXMSAA : %d \n", samples);
  if (samples > 1 && target != nullptr) target->SetMultisample(samples);
  createdTargets.push_back(name);
  groupTargets.push_back(name);
  return name;
}

// ---- group textures -------------------------------------------------------------------

void cEditor2::renderGroupTextures() {
  renderGroups(0);
  renderCubeBall();
}

void cEditor2::renderRainbowTextures() { renderGroups(1); }

void cEditor2::renderGroups(int32_t rainbowOnly) {
  clearedTargets.clear();
  for (const auto& [key, group] : polyGroups) {
    if (key == "000") continue;
    if (key == "0") {
      renderPlayfieldGroup(key, groupCover(key), rainbowOnly);
    } else {
      renderCoverGroup(key, groupCover(key), rainbowOnly);
    }
  }
}

void cEditor2::renderPlayfieldGroup(const std::string& key, const std::string& cover, int32_t rainbowOnly) {
  if (key == "rivovid") return;
  const std::string name = groupTarget(cover);
  if (name.empty() || m_d3d == nullptr || m_manRenderTarget == nullptr || m_manObject == nullptr) return;
  cRenderTarget* target = m_manRenderTarget->Lookup(name);
  if (target == nullptr) return;
  {
    cViewportOff viewport(m_d3d);
    if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_playfield");
    m_d3d->SetRenderTarget(target);
    m_d3d->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f);
    textureList.m_sortType = 0;
    textureList.m_culling = false;
    iMeshDrawList* before = m_manObject->GetDrawQueryList();
    m_manObject->SetDrawQueryList(&textureList);
    drawGroup(0, "ed_playfield", "ed_playfield_tx", key, 1, rainbowOnly);
    drawDecal("ed_playfield_tx");
    drawLampMarks("ed_playfield");
    drawLampGlow();
    m_manObject->SetDrawQueryList(before);
    textureList.Render(true);
    if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
    m_d3d->RestorePreviousRenderTarget();
  }
}

void cEditor2::renderCoverGroup(const std::string& key, const std::string& cover, int32_t rainbowOnly) {
  if (key == "rivovid" || m_d3d == nullptr || m_manRenderTarget == nullptr) return;
  const VECTOR4 rect = playfieldRect("0");
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_playfield_tx");
  setDrawUniformFloat4(drawOrder, "ed_playfield_tx", "playfieldbboxminmax", rect);
  setDrawUniformFloat4(drawOrder, "ed_cover_tx", "playfieldbboxminmax", rect);
  if (cRenderTarget* coverMask = m_manRenderTarget->Lookup("rtg_covermask")) {
    cViewportOff viewport(m_d3d);
    m_d3d->SetRenderTarget(coverMask);
    m_d3d->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
    drawGroup(0, "ed_playfield", "ed_playfield_tx", "1", 1, rainbowOnly);
    if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
    m_d3d->RestorePreviousRenderTarget();
  }
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  setDrawUniformFloat4(drawOrder, "ed_playfield_tx", "playfieldbboxminmax", rect);
  setDrawUniformFloat4(drawOrder, "ed_cover_tx", "playfieldbboxminmax", rect);

  const std::string name = groupTarget(cover);
  cRenderTarget* target = name.empty() ? nullptr : m_manRenderTarget->Lookup(name);
  if (target == nullptr) return;
  cViewportOff viewport(m_d3d);
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_cover_tx");
  m_d3d->SetRenderTarget(target);
  if (std::find(clearedTargets.begin(), clearedTargets.end(), name) == clearedTargets.end()) {
    clearedTargets.push_back(name);
    m_d3d->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f);
  }
  drawCoverMeshMasked(key);
  if (rainbowOnly == 0) {
    for (const auto& [other, group] : polyGroups) {
      if (other == "000" || other == "0" || other == key) continue;
      if (groupCover(other) == cover) drawCoverMeshMasked(other);
    }
  }
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  m_d3d->RestorePreviousRenderTarget();
}

void cEditor2::renderCubeBall() {
  if (m_manSprite == nullptr || m_d3d == nullptr || m_manRenderTarget == nullptr || m_manTexture == nullptr) return;
  m_manSprite->Render(true, false);
  cRenderTarget* target = m_manRenderTarget->Lookup("rtg_cubeball_nodel");
  if (target == nullptr) return;
  cShader* standard = m_manShader != nullptr ? m_manShader->Lookup("standard") : nullptr;
  if (m_manShader != nullptr) m_manShader->SetOverride(standard);
  cViewportOff viewport(m_d3d);
  m_d3d->SetRenderTarget(target);
  m_d3d->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
  cTexture* ball = m_manTexture->Lookup("cube_ball_artwork");
  if (ball == nullptr) ball = LoadTexture("object/artwork/", "cube_ball_artwork");
  cTexture* playfield = m_manTexture->Lookup("rtg_playfield_nodel_0_tx");
  if (cSprite* quad = m_manSprite->AddQuad(0, 0, 1, 1, 0xFFFFFFFFu, ball, 0, standard)) {
    quad->SetBlendMode(0);
    quad->SetTexture(0, ball);
  }
  if (cSprite* quad = m_manSprite->AddQuad(0, 0.5f, 1, 1, 0xFFFFFFFFu, playfield, 0, standard)) {
    quad->SetBlendMode(0);
    quad->SetTexture(0, playfield);
  }
  m_manSprite->Render(true, false);
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  m_d3d->RestorePreviousRenderTarget();
}

// ---- pick and visibility passes --------------------------------------------------------

void cEditor2::renderPickPass() {
  currentPickId = 1;
  if (m_d3d == nullptr || m_manRenderTarget == nullptr) return;
  cRenderTarget* target = m_manRenderTarget->Lookup("rtg_indx");
  if (target == nullptr) return;
  cViewportOff viewport(m_d3d);
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_color_indx");
  m_d3d->SetRenderTarget(target);
  m_d3d->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
  drawGroup(0, "ed_color_indx", "ed_color_indx_tx", currentGroupKey, 0, 0);
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_color_indx");
  currentPickId = 0xff0d1b2du;
  setDrawUniformFloat4(-1, "ed_color_indx", "colorUniform", ColorToFloats(currentPickId));
  drawLampMarks(nullptr);
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  m_d3d->RestorePreviousRenderTarget();
}

void cEditor2::renderMaskPass(int32_t flat) {
  const char* shader = flat != 0 ? "ed_mask_indx" : "ed_mask_indx3d";
  if (m_manShader != nullptr) m_manShader->SetOverrideByName(shader);
  cViewportOff viewport(m_d3d);
  if (m_d3d != nullptr && m_d3d->GetRenderTarget() != nullptr && m_manRenderTarget != nullptr) {
    if (cRenderTarget* target = m_manRenderTarget->Lookup(flat != 0 ? "rtg_mask2" : "rtg_mask")) {
      m_d3d->SetRenderTarget(target);
    }
  }
  const VECTOR4 maskColor = flat != 0 ? VECTOR4{kFull, kFull, kFull, kFull} : VECTOR4{0, 0, 0, kFull};
  const VECTOR4 clearColor = flat != 0 ? VECTOR4{0, 0, 0, 1} : VECTOR4{1, 1, 1, 1};
  const VECTOR4 rect = playfieldRect("0");
  for (const char* name : {"ed_mask_indx", "ed_mask_indx3d"}) {
    setDrawUniformFloat4(-1, name, "playfieldbboxminmax", rect);
    setDrawUniformFloat4(-1, name, "colorUniform", maskColor);
  }
  if (m_d3d != nullptr) m_d3d->Clear(3, clearColor.x, clearColor.y, clearColor.z, clearColor.w);
  for (const auto& [key, group] : polyGroups) {
    if (key != "000" && key != "0") drawCoverMeshMasked(key);
  }
  if (flat == 0) {
    setDrawUniformFloat4(-1, "ed_mask_indx3d", "colorUniform", VECTOR4{kFull, kFull, kFull, kFull});
    drawCoverMesh("0");
    setDrawUniformFloat4(-1, "ed_mask_indx3d", "colorUniform", VECTOR4{0, 0, 0, kFull});
  }
  for (const auto& [key, group] : polyGroups) {
    if (key != "000" && key != "0") drawCoverMesh(key);
  }
  cObjectEntry* model = flat == 0 && m_manObject != nullptr ? m_manObject->Search(tableId) : nullptr;
  if (model != nullptr) {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->RenderState == nullptr || mesh->GetName() == "playfield") continue;
      const int32_t type = mesh->l_pPhySettings.Device;
      if (std::find(std::begin(kMaskSkippedTypes), std::end(kMaskSkippedTypes), type) != std::end(kMaskSkippedTypes)) {
        continue;
      }
      sMeshRenderState state(*mesh->RenderState);
      sMeshRenderState::Write(state.DepthFunc, contourMode != 0 ? cEditor2::kDepthAlways : cEditor2::kDepthLessEqual);
      sMeshRenderState::Write(state.Alpha, 0);
      sMeshRenderState::Write(state.Culling, 0);
      sMeshRenderState::Write(state.MeshIndex, drawOrder);
      sMeshRenderState::Write(state.Optimized, 0);
      mesh->RenderWith(&state);
      state.Clear();
    }
    if (hostTable != nullptr) {
      hostTable->renderBatch(0);
      hostTable->renderVelocity();
    }
    drawLampMarks(nullptr);
  }
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
}

// ---- cover draws ---------------------------------------------------------------------------

void cEditor2::drawCoverMesh(const std::string& text) {
  cMesh* mesh = coverMesh(text);
  if (mesh == nullptr || mesh->RenderState == nullptr) return;
  sMeshRenderState::Write(mesh->RenderState->MeshIndex, drawOrder);
  sMeshRenderState state(*mesh->RenderState);
  sMeshRenderState::Write(state.DepthFunc, contourMode != 0 ? cEditor2::kDepthAlways : cEditor2::kDepthLessEqual);
  sMeshRenderState::Write(state.Optimized, 0);
  mesh->RenderWith(&state);
  state.Clear();
}

void cEditor2::drawCoverMeshMasked(const std::string& text) {
  cMesh* mesh = coverMesh(text);
  if (mesh == nullptr || mesh->RenderState == nullptr) return;
  MATRIX4 matrix = mesh->RenderState->ModelMatrix;
  sMeshRenderState::Write(mesh->RenderState->MeshIndex, drawOrder);
  cTexture* coverMask = m_manTexture != nullptr ? m_manTexture->Lookup("rtg_covermask_tx") : nullptr;
  mesh->SetTexture(4, contourMode == 0 ? coverMask : nullptr);
  sMeshRenderState state(*mesh->RenderState);
  sMeshRenderState::Write(state.Textured, contourMode == 0 ? 1 : 0);
  sMeshRenderState::Write(state.DepthFunc, contourMode != 0 ? cEditor2::kDepthAlways : cEditor2::kDepthLessEqual);
  sMeshRenderState::Write(state.Optimized, 0);
  sMeshRenderState::Write(state.Alpha, 0);
  mesh->RenderWith(&state);
  state.Clear();
  mesh->SetTexture(4, nullptr);
  mesh->RenderState->ModelMatrix = matrix;
  ++drawOrder;
}

void cEditor2::drawCoverMeshes() {
  for (const auto& [key, group] : polyGroups) {
    if (key == "000") continue;
    if (currentGroupKey == "0") {
      if (key == "0") drawCoverMeshMasked(key);
    } else if (currentGroupKey == "1") {
      if (key != "0") drawCoverMeshMasked(key);
    }
  }
}

void cEditor2::drawDecal(const char* shaderName) {
  cObjectEntry* model = m_manObject != nullptr ? m_manObject->Search(tableId) : nullptr;
  cMesh* decal = model != nullptr ? model->FindMesh("decal_*", nullptr) : nullptr;
  if (decal == nullptr || decal->RenderState == nullptr) return;
  const VECTOR4 rect = playfieldRect("0");
  ++drawOrder;
  sMeshRenderState::Write(decal->RenderState->ZOrder, 999);
  if (shaderName != nullptr) {
    if (m_manShader != nullptr) m_manShader->SetOverrideByName(shaderName);
    setDrawUniformFloat4(drawOrder, shaderName, "lineColor5", VECTOR4{kFull, kFull, kFull, kFull});
    setDrawUniformFloat4(drawOrder, shaderName, "playfieldbboxminmax", rect);
    setDrawUniformFloat(drawOrder, shaderName, "maskvalue", 0.0f);
    if (std::strstr(shaderName, "ed_playfield") != nullptr) setDrawUniformInt(drawOrder, shaderName, "autoMapping", 0);
  }
  decal->SetTexture(2, m_manTexture != nullptr ? m_manTexture->Lookup("rtg_mask2_tx") : nullptr);
  sMeshRenderState state(*decal->RenderState);
  sMeshRenderState::Write(state.Optimized, 0);
  sMeshRenderState::Write(state.Alpha, 1);
  sMeshRenderState::Write(state.MeshIndex, drawOrder);
  decal->RenderWith(&state);
  state.Clear();
  decal->SetTexture(2, nullptr);
  ++drawOrder;
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
}

void cEditor2::drawLampGlow() {
  const VECTOR4 rect = playfieldRect("0");
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_playfield2_tx");
  setDrawUniformFloat4(-1, "ed_playfield2_tx", "lineColor5", ColorToFloats(lampGlowColor));
  setDrawUniformFloat4(-1, "ed_playfield2_tx", "playfieldbboxminmax", rect);
  setDrawUniformInt(-1, "ed_playfield2_tx", "autoMapping", 0);
  if (m_manObject != nullptr && m_manObject->Search(tableId) != nullptr) drawGlow();
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  ++drawOrder;
}

void cEditor2::drawGlow() {
  if (m_manObject == nullptr) return;
  if (cObjectEntry* glow = m_manObject->Lookup("glow")) {
    for (cMesh* mesh = glow->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->RenderState == nullptr) continue;
      sMeshRenderState::Write(mesh->RenderState->Visible, 0);
      sMeshRenderState::Write(mesh->RenderState->Opacity, 0);
    }
  }
  cObjectEntry* model = m_manObject->Search(tableId);
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->RenderState == nullptr || mesh->l_pPhySettings.Device != kPlainLamp) continue;
    sMeshRenderState state(*mesh->RenderState);
    sMeshRenderState::Write(state.Visible, 1);
    sMeshRenderState::Write(state.Alpha, 1);
    sMeshRenderState::Write(state.Optimized, 0);
    sMeshRenderState::Write(state.Opacity, 255);
    sMeshRenderState::Write(state.MeshIndex, drawOrder);
    sMeshRenderState::Write(state.ZOrder, 902);
    sMeshRenderState::Write(state.DepthTest, 0);
    mesh->RenderWith(&state);
    state.Clear();
  }
}

void cEditor2::drawMasked(const sContourEntry& entry) {
  cTexture* mask = m_manTexture != nullptr ? m_manTexture->Lookup("rtg_mask_tx") : nullptr;
  cTexture* mask2 = m_manTexture != nullptr ? m_manTexture->Lookup("rtg_mask2_tx") : nullptr;
  for (cObjectEntry* object : {entry.fill, entry.border}) {
    if (object == nullptr) continue;
    object->SetMatrix(entry.matrix);
    cMesh* mesh = object->GetFirstMesh();
    if (mesh == nullptr || mesh->RenderState == nullptr) continue;
    sMeshRenderState::Write(mesh->RenderState->DepthFunc,
                            contourMode != 0 ? cEditor2::kDepthAlways : cEditor2::kDepthLessEqual);
    mesh->SetTexture(1, mask);
    mesh->SetTexture(2, mask2);
    object->Render();
    mesh->SetTexture(1, nullptr);
    mesh->SetTexture(2, nullptr);
  }
}

// ---- outlines ----------------------------------------------------------------------------

uint32_t cEditor2::outlineColor(int32_t pulse) const {
  if (pulse == 0) return 0xFFFF0000u;
  const auto v = static_cast<uint32_t>((std::sin(elapsed * 3.1415927f / 0.7f) * 0.5f + 0.5f) * 255.0f);
  return 0xFFFF0000u | (v << 8);
}

void cEditor2::beginCoverMask(int32_t pulse) {
  contourMode = 1;
  setDrawUniformFloat4(-1, "ed_contour", "colorUniform", ColorToFloats(outlineColor(pulse)));
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_contour");
  setDrawUniformInt(-1, "ed_contour", "coverrender", currentGroupKey == "0" ? 0 : 1);
  setDrawUniformFloat4(-1, "ed_contour", "playfieldbboxminmax", playfieldRect("0"));
  setDrawUniformFloat(-1, "ed_contour", "maskvalue", currentGroupKey == "0" ? 0.0f : 1.0f);
  const bool flipped = m_d3d != nullptr && m_d3d->GetRenderTarget() != nullptr && m_d3d->GetRenderTarget()->IsFlipped();
  setDrawUniformInt(-1, "ed_contour", "isFlip", flipped ? 1 : 0);
  if (m_d3d == nullptr) return;
  m_d3d->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
  m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 0);
  m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 0);
  editor_stencil::Set(m_d3d, editor_stencil::kAlways);
  m_d3d->SetRenderState(CXD3D_RS_COLORWRITE, 0);
  m_d3d->SetRenderState(CXD3D_RS_STENCILMASK, 0xFF);
  m_d3d->Clear(4, 0, 0, 0, 0);
}

void cEditor2::beginCoverContour() {
  contourMode = 2;
  if (m_manShader != nullptr) m_manShader->SetOverrideByName("ed_contour");
  setDrawUniformFloat4(-1, "ed_contour", "playfieldbboxminmax", playfieldRect("0"));
  if (m_d3d == nullptr) return;
  editor_stencil::Set(m_d3d, editor_stencil::kNotEqual);
  m_d3d->GL().LineWidth(3.0f);
  m_d3d->SetRenderState(CXD3D_RS_COLORWRITE, 1);
  m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 1);
  m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 1);
}

void cEditor2::endCoverPasses() {
  if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
  if (m_d3d != nullptr) {
    m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 0);
    m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 0);
    m_d3d->SetRenderState(CXD3D_RS_STENCILENABLE, 0);
    m_d3d->GL().LineWidth(1.0f);
    editor_stencil::Set(m_d3d, editor_stencil::kNever);
    m_d3d->SetRenderState(CXD3D_RS_STENCILMASK, 0);
    m_d3d->FlushRenderStates();
  }
  contourMode = 0;
}

void cEditor2::drawContours() {
  if (lampBorderMode == 0) {
    for (const sContourEntry& entry : contourList) {
      beginCoverMask(1);
      drawMasked(entry);
      beginCoverContour();
      drawMasked(entry);
      endCoverPasses();
    }
  } else {
    beginCoverMask(1);
    drawLampMarks(nullptr);
    beginCoverContour();
    drawLampMarks(nullptr);
    endCoverPasses();
  }
  contourList.clear();
  if (currentGroupKey != "000" && currentGroupKey != "0") {
    beginCoverMask(1);
    drawCoverMeshes();
    beginCoverContour();
    drawCoverMeshes();
    endCoverPasses();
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

void cEditor2::linkCoverLayers() {
  // By ascending key number, so "earlier" is the same on every run.
  std::vector<std::pair<long long, std::string>> keys;
  for (auto& [key, group] : polyGroups) {
    group.name = key;
    if (key != "000") keys.emplace_back(std::strtoll(key.c_str(), nullptr, 10), key);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<std::string, cTexture*>> covers;
  for (const auto& [number, key] : keys) {
    cMesh* mesh = coverMesh(key);
    cTexture* texture = mesh != nullptr ? mesh->GetTexture(0) : nullptr;
    if (key == "0") continue;
    for (const auto& [earlier, shown] : covers) {
      if (shown == texture) {
        polyGroups[key].name = earlier;
        break;
      }
    }
    covers.emplace_back(key, texture);
  }
}

void cEditor2::rememberPlayfieldTexture() {
  if (!playfieldTexture.empty()) return;
  cMesh* mesh = coverMesh("0");
  if (mesh == nullptr) return;
  cTexture* texture = mesh->GetTexture(0);
  playfieldTexture = texture != nullptr ? texture->GetName() : std::string("...");
}

void cEditor2::applyArtworkTargets() {
  rememberPlayfieldTexture();
  if (m_manObject == nullptr || m_manTexture == nullptr) return;
  cObjectEntry* model = m_manObject->Search(tableId);
  for (const auto& [key, group] : polyGroups) {
    if (key == "000" || model == nullptr) continue;
    const std::string cover = coverName(key);
    if (StartsWith(cover, ".")) continue;
    cMesh* mesh = model->GetMesh(cover);
    cTexture* texture = m_manTexture->Lookup("rtg_playfield_nodel_" + groupCover(key) + "_tx");
    if (mesh == nullptr || texture == nullptr) continue;
    mesh->SetTexture(0, texture);
    // A cover the table draws merged into a batch shows the batch's copy.
    if (hostTable == nullptr) continue;
    for (cObjectOptimization* batcher : hostTable->batchers) {
      cMesh* copy = batcher != nullptr ? batcher->findMesh(mesh) : nullptr;
      if (copy != nullptr && copy != mesh) copy->SetTexture(0, texture);
    }
  }
  cTexture* ball = m_manTexture->Lookup("rtg_cubeball_nodel_tx");
  if (ball == nullptr) return;
  if (cObjectEntry* ballModel = m_manObject->Lookup("ball")) {
    if (cMesh* mesh = ballModel->GetFirstMesh()) mesh->SetTexture(0, ball);
  }
}

}  // namespace zqv
