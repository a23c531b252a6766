// What the table editor draws and reads back: the object and playfield
// views, the index pass of the pick ids, the edited textures, the mask of
// the playfield view and the stencil outlines.
#include <cmath>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "editor/editor.h"
#include "editor/editor_stencil.h"
#include "editor/internal/contour.h"
#include "editor/internal/render.h"
#include "gfx/gl_calls.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "model/object_entry.h"

namespace zqv {

bool cEditorContour::setColorUniform(cEditor& s, const char* shaderName, uint32_t color) {
  return setColorVariable(s, shaderName, "colorUniform", color);
}

bool cEditorContour::setColorVariable(cEditor& s, const char* shaderName, const char* uniform, uint32_t color) {
  cShader* shader = s.m_manShader != nullptr ? s.m_manShader->Lookup(shaderName) : nullptr;
  cShaderVariable* variable = shader != nullptr ? shader->findVariable(uniform) : nullptr;
  if (variable == nullptr) return false;
  const float value[4] = {
      static_cast<float>((color >> 16) & 255) * 0.00390625f, static_cast<float>((color >> 8) & 255) * 0.00390625f,
      static_cast<float>(color & 255) * 0.00390625f, static_cast<float>((color >> 24) & 255) * 0.00390625f};
  return variable->setFloat4(value, 1);
}

void cEditorRender::drawPlacedObject(const sPlacedObject& object) {
  auto found = s_.groups.find(object.groupID);
  if (found == s_.groups.end()) return;
  MATRIX4 placement;
  s_.placementMatrix(&placement, object, false);
  s_.modelParts_.drawGroupParts(&found->second, placement, object.placeID);
}

// ---- stencil outlines ----------------------------------------------------------------

uint32_t cEditorContour::contourColor(const cEditor& s, bool pulse) {
  if (!pulse) return 0xFFFF0000u;
  const auto v = static_cast<int32_t>((std::sin(s.runningTime * 3.1415927f / 0.7f) * 0.5f + 0.5f) * 255.0f);
  return static_cast<uint32_t>((v - 256) * 256);
}

void cEditorRender::beginContourMask(bool pulse) {
  contourActive = 1;
  const uint32_t color = cEditorContour::contourColor(s_, pulse);
  cEditorContour::setColorUniform(s_, "ed_contour", color & 0xFFFFFF00u);
  if (s_.m_manShader != nullptr) s_.m_manShader->SetOverrideByName("ed_color_indx");
  if (s_.m_d3d == nullptr) return;
  s_.m_d3d->SetRenderState(CXD3D_RS_STENCILMASK, 0xFF);
  s_.m_d3d->Clear(4, 0, 0, 0, 0);
  s_.m_d3d->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
  editor_stencil::Set(s_.m_d3d, editor_stencil::kAlways);
  s_.m_d3d->SetRenderState(CXD3D_RS_COLORWRITE, 0);
}

void cEditorRender::beginContourLines() {
  if (s_.m_manShader != nullptr) s_.m_manShader->SetOverrideByName("ed_contour");
  if (s_.m_d3d == nullptr) return;
  editor_stencil::Set(s_.m_d3d, editor_stencil::kNotEqual);
  s_.m_d3d->SetRenderState(CXD3D_RS_COLORWRITE, 1);
  s_.m_d3d->SetRenderState(CXD3D_RS_LINESMOOTH, 1);
  s_.m_d3d->GL().LineWidth(6.0f);
  s_.m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 1);
}

void cEditorContour::endContour(cEditor& s) {
  if (s.m_manShader != nullptr) s.m_manShader->SetOverride(nullptr);
  if (s.m_d3d != nullptr) {
    s.m_d3d->SetRenderState(CXD3D_RS_WIREFRAME, 0);
    editor_stencil::Set(s.m_d3d, editor_stencil::kNever);
    s.m_d3d->SetRenderState(CXD3D_RS_STENCILENABLE, 0);
    s.m_d3d->FlushRenderStates();
  }
  s.render_.contourActive = 0;
}

void cEditorRender::drawPlacedContour(sPlacedObject* object) {
  if (object == nullptr) return;
  beginContourMask(false);
  drawPlacedObject(*object);
  beginContourLines();
  drawPlacedObject(*object);
  cEditorContour::endContour(s_);
}

// ---- the views -------------------------------------------------------------------------

void cEditorRender::renderScene() {
  frameFlag = 0;
  auto drawIf = [this](auto&& keep) {
    for (sPlacedObject& object : s_.placed) {
      if (keep(object)) drawPlacedObject(object);
    }
  };
  const auto all = [](const sPlacedObject&) { return true; };
  if (!s_.polyMode) {
    drawIf(all);
    for (sPlacedObject* object : s_.selection) {
      if (object == nullptr) continue;
      beginContourMask(false);
      drawPlacedObject(*object);
      beginContourLines();
      drawPlacedObject(*object);
      cEditorContour::endContour(s_);
    }
    if (s_.selectedObject != nullptr && s_.selection.empty()) drawPlacedContour(s_.selectedObject);

    if (s_.m_d3d == nullptr || s_.m_manRenderTarget == nullptr) return;
    // One occlusion target for the whole process, made on first use.
    cRenderTarget* ssao = s_.m_manRenderTarget->Lookup("ssao");
    if (ssao == nullptr) ssao = s_.m_manRenderTarget->Add("ssao", 1024, 1024, 6);
    if (ssao == nullptr) return;
    s_.m_d3d->SetRenderTarget(ssao);
    s_.m_d3d->Clear(3, 0.5f, 0.5f, 0.5f, 0.0f);
    drawIf(all);
    s_.m_d3d->RestoreOriginalRenderTarget();
    if (s_.m_manSprite == nullptr) return;
    cShader* shader = s_.m_manShader != nullptr ? s_.m_manShader->Lookup("ssao") : nullptr;
    if (shader == nullptr && s_.m_manShader != nullptr) shader = s_.m_manShader->GetShader("shader/", "ssao", 1);
    s_.m_manSprite->RaiseLayer();
    if (cSprite* quad = s_.m_manSprite->AddFullscreenQuad(ssao->GetColorTexture(), 0, shader)) {
      quad->SetShader(shader);
      quad->SetBlendMode(6);
    }
    s_.m_manSprite->Render(true, false);
    s_.m_manSprite->LowerLayer();
    return;
  }

  const auto isTable = [](const sPlacedObject& object) { return object.groupID == cEditor::kTableGroup; };
  drawIf(isTable);
  if (s_.selectedObject != nullptr && isTable(*s_.selectedObject)) {
    s_.drawPolygons(1, nullptr, nullptr, s_.selectedObject->placeID.c_str(), 0, false);
  }
  drawIf([&](const sPlacedObject& object) { return !isTable(object); });
  if (s_.selectedObject != nullptr && !isTable(*s_.selectedObject)) {
    s_.drawPolygons(1, nullptr, nullptr, s_.selectedObject->placeID.c_str(), 0, false);
  }
  renderMaskPass();
  if (s_.m_manSprite != nullptr && s_.m_manTexture != nullptr) {
    cTexture* mask = s_.m_manTexture->Lookup("rtg_mask_tx");
    cShader* standard = s_.m_manShader != nullptr ? s_.m_manShader->Lookup("standard") : nullptr;
    // A layer of its own: drawn with the menu's sprites it would darken the
    // controls outside the object as well.
    s_.m_manSprite->RaiseLayer();
    if (cSprite* quad = s_.m_manSprite->AddQuad(0, 0, 1, 1, 0xFFFFFFFFu, mask, 0, standard)) {
      quad->SetBlendMode(1);
      quad->SetTexture(0, mask);
    }
    s_.m_manSprite->Render(true, false);
    s_.m_manSprite->LowerLayer();
  }
  if (s_.selectedObject != nullptr) s_.placementMatrix(&currentPlacement, *s_.selectedObject, false);
}

void cEditorRender::renderIndexPass() {
  s_.indexPass = 1;
  s_.currentPickId = 1;
  s_.highestPickId = 0;
  cRenderTarget* target = s_.m_manRenderTarget != nullptr ? s_.m_manRenderTarget->Lookup("rtg_indx") : nullptr;
  if (target != nullptr && s_.m_d3d != nullptr) {
    if (s_.m_manShader != nullptr) s_.m_manShader->SetOverrideByName("ed_color_indx");
    s_.m_d3d->SetRenderTarget(target);
    s_.m_d3d->Clear(3, 1, 1, 1, 1);
    for (sPlacedObject& object : s_.placed) drawPlacedObject(object);
    if (s_.m_manShader != nullptr) s_.m_manShader->SetOverride(nullptr);
    s_.m_d3d->RestoreOriginalRenderTarget();
  }
  s_.indexPass = 0;
}

void cEditorRender::drawEditedTexture(const char* placeId, bool gradientsOnly) {
  if (placeId == nullptr || std::string(placeId) == cEditor::kTableGroup) return;
  const std::string name = s_.playfieldTarget(placeId);
  if (name.empty() || s_.m_d3d == nullptr || s_.m_manRenderTarget == nullptr) return;
  cRenderTarget* target = s_.m_manRenderTarget->Lookup(name);
  if (target == nullptr) return;
  if (s_.m_manShader != nullptr) s_.m_manShader->SetOverrideByName("ed_playfield");
  s_.m_d3d->SetRenderTarget(target);
  float r = 1, g = 1, b = 1;
  if (const sPlacedObject* object = s_.findPlaced(placeId)) {
    r = static_cast<float>((object->colorBGRD >> 16) & 255) / 255.0f;
    g = static_cast<float>((object->colorBGRD >> 8) & 255) / 255.0f;
    b = static_cast<float>(object->colorBGRD & 255) / 255.0f;
  }
  s_.m_d3d->Clear(3, r, g, b, 1.0f);
  s_.drawPolygons(0, "ed_playfield", "ed_playfield_tx", placeId, 1, gradientsOnly);
  if (s_.m_manShader != nullptr) s_.m_manShader->SetOverride(nullptr);
  s_.m_d3d->RestoreOriginalRenderTarget();
}

void cEditorRender::renderMaskPass() {
  if (s_.selectedObject == nullptr) return;
  if (s_.m_manShader != nullptr) s_.m_manShader->SetOverrideByName("ed_color_indx");
  cRenderTarget* mask = s_.m_manRenderTarget != nullptr ? s_.m_manRenderTarget->Lookup("rtg_mask") : nullptr;
  if (mask != nullptr && s_.m_d3d != nullptr) {
    s_.m_d3d->SetRenderTarget(mask);
    s_.m_d3d->Clear(3, 0, 0, 0, 0.7f);
    cEditorContour::setColorUniform(s_, "ed_color_indx", 0);
    drawPlacedObject(*s_.selectedObject);
  }
  if (s_.m_manShader != nullptr) s_.m_manShader->SetOverride(nullptr);
  if (mask != nullptr && s_.m_d3d != nullptr) s_.m_d3d->RestoreOriginalRenderTarget();
}

VECTOR4 cEditorRender::getPlayfieldRect(const std::string& placeId, cObjectEntry** model, MATRIX4* placement) {
  if (model != nullptr) *model = nullptr;
  sPlacedObject* object = s_.findPlaced(placeId);
  if (object == nullptr) return VECTOR4(0, 0, 0, 0);
  sLibraryGroup* group = s_.groupOfPlaced(*object);
  if (group == nullptr) return VECTOR4(0, 0, 0, 0);
  sLibraryEntry* entry = nullptr;
  if (!group->entries.empty()) {
    entry = &group->getEntry(placeId);
  } else if (!group->bases.empty()) {
    entry = &group->bases.front();
  }
  if (entry == nullptr) return VECTOR4(0, 0, 0, 0);
  cObjectEntry* found = s_.getEntryModel(*entry);
  if (model != nullptr) *model = found;
  float box[6];
  s_.getPlayfieldBounds(found, box);
  const float width = box[3] - box[0];
  const float depth = box[5] - box[2];
  if (placement != nullptr) s_.placementMatrix(placement, *object, false);
  return VECTOR4(object->position.x - width / 2.0f, object->position.z - depth / 2.0f, width, depth);
}

}  // namespace zqv
