// The play screen's backglass (internal/backglass.h).
#define GLFW_INCLUDE_NONE
#include "play/internal/backglass.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <memory>
#include <string>

#include "dmd/dmd.h"
#include "draw2d/screen_fade.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/sync_loop.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "play/pinball_table.h"
#include "table/table.h"

namespace zqv {

namespace {

constexpr float kReferenceExtentHeight = 69.7475739f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr uint32_t kCentred = 0x30;
constexpr float kOverlayScale = 1.5f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Draws each mesh with a copy of its render state that carries the given
// world matrix (a skinned object keeps its own when keepSkinned is set).
void DrawObject(cObjectEntry* object, const MATRIX4& world, bool keepSkinned,
                bool (*accept)(const std::string& name, bool deluxe), bool deluxe, cShader* shader) {
  if (object == nullptr) return;
  const bool ownMatrix = keepSkinned && object->GetMeshBone() != nullptr;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->RenderState == nullptr) continue;
    if (accept != nullptr && !accept(mesh->GetName(), deluxe)) continue;
    sMeshRenderState copy(*mesh->RenderState);
    if (!ownMatrix) copy.ModelMatrix = world;
    if (shader != nullptr) copy.SetShader(shader);
    mesh->RenderWith(&copy);
    copy.Clear();
  }
}

bool IsBoxMeshDrawn(const std::string& name, bool deluxe) {
  if (name.find("biglamp") != std::string::npos) return false;
  return name.find("dmd") != std::string::npos || name.find("backglass") != std::string::npos ||
         (deluxe && name.find("backbox") != std::string::npos);
}

bool IsValidBox(const sBoundingBox& box) {
  return box.Min.x <= box.Max.x && box.Min.y <= box.Max.y && box.Min.z <= box.Max.z;
}

}  // namespace

float cBackglass::DeluxeBorderY(float viewHeight) {
  const float row = viewHeight * 0.775f;
  return (row - std::fmod(row, 64.0f)) / viewHeight;
}

cBackglass::sBackglassView cBackglass::ComputeBackglassView(const std::string& variant, const VECTOR3* boxMin,
                                                            const VECTOR3* boxMax, float viewWidth, float viewHeight,
                                                            bool fill, bool overlay) {
  sBackglassView view;
  view.target = VECTOR3{0.0f, 110.0f, -30.0f};
  if (boxMin != nullptr && boxMax != nullptr) {
    view.extentMin = *boxMin;
    view.extentMax = *boxMax;
    view.target =
        VECTOR3{(boxMin->x + boxMax->x) / 2.0f, (boxMin->y + boxMax->y) / 2.0f, (boxMin->z + boxMax->z) / 2.0f};
  }
  const bool deluxe = variant == "deluxe";
  view.eye = VECTOR3{view.target.x, view.target.y, view.target.z - 50.0f};
  view.aspect = viewHeight > 0.0f ? viewWidth / viewHeight : 1.0f;
  view.fieldOfView = deluxe ? 85.0f : 70.0f;
  const float extentHeight = view.extentMax.y - view.extentMin.y;
  if (fill && extentHeight != 0.0f) view.aspect = (view.extentMax.x - view.extentMin.x) / extentHeight;
  if (!overlay) return view;
  if (variant == "remake" || variant == "zombie") {
    view.fieldOfView *= 0.7430033f;
    if (fill) view.aspect *= 1.4360204f;
    view.eye.y += 10.500004f;
    view.target.y += 10.500004f;
  } else if (deluxe) {
    view.fieldOfView *= 0.67f;
    if (fill) view.aspect *= 1.38f;
    view.eye.x -= 0.27f;
    view.target.x -= 0.27f;
    view.eye.y += 8.88f;
    view.target.y += 8.88f;
  }
  return view;
}

void c_pinballtable::DrawSecondaryDisplay(cSyncLoop& /*loop*/) { cBackglass::DrawSecondWindow(*this); }

void c_pinballtable::RenderBackglass() { cBackglass::Render(*this); }

void cBackglass::DrawSecondWindow(c_pinballtable& s) {
  if (s.window == nullptr || s.device == nullptr) return;
  cWindow* second = s.window->GetWindow(1);
  if (second == nullptr) return;
  GLFWwindow* handle = second->GetHandle();
  if (handle == nullptr || glfwWindowShouldClose(handle)) {
    // Closed by hand: the other windows may iconify again when they lose
    // the focus, and the window object goes.
    for (size_t i = 0; i < s.window->GetWindowCount(); ++i) {
      cWindow* each = s.window->GetWindow(i);
      if (each != nullptr && each->GetHandle() != nullptr) {
        glfwSetWindowAttrib(each->GetHandle(), GLFW_AUTO_ICONIFY, GLFW_TRUE);
      }
    }
    second->Close();
    return;
  }
  s.window->SelectWindow(1);
  if (s.device->BeginScene() != 0) {
    s.device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 0.0f);
    const float rotation = s.camera != nullptr ? s.camera->GetRotation() : 0.0f;
    if (s.camera != nullptr) {
      s.camera->SetRotation(0.0f);
      s.camera->RefreshRotation();
    }
    Render(s);
    if (s.camera != nullptr) {
      s.camera->SetRotation(rotation);
      s.camera->RefreshRotation();
    }
    s.device->EndScene();
  }
  s.window->SelectWindow(0);
}

void cBackglass::Render(c_pinballtable& s) {
  if (s.device == nullptr || s.camera == nullptr || s.sprites == nullptr || s.objects == nullptr) return;
  const std::string variant = s.table != nullptr ? s.table->getTableVariant() : std::string();
  const bool deluxe = variant == "deluxe";
  cObjectEntry* glass = s.objects->Search("backglass");
  cObjectEntry* box = s.objects->Search("box");
  s.objects->Search("dmd");  // looked up with the others; drawn by its own step
  cMesh* extentMesh = box != nullptr ? box->GetMesh(deluxe ? "backbox" : "backglass") : nullptr;
  // Without the mesh that gives the extent the view has no height: nothing
  // is drawn.
  if (extentMesh == nullptr) return;

  s.sprites->RaiseLayer();
  s.camera->Push(2, 1);
  sBoundingBox bounds = extentMesh->GetBoundingBox(true);
  VECTOR3 boxMin = bounds.Min;
  VECTOR3 boxMax = bounds.Max;
  if (!IsValidBox(bounds)) boxMin = boxMax = extentMesh->GetCenter();
  const float width = static_cast<float>(s.device->GetViewWidth());
  const float height = static_cast<float>(s.device->GetViewHeight());
  const bool fill = s.variables != nullptr && s.variables->Get("secondaryDisplayFill")->GetInt() != 0;
  const bool overlay = s.variables != nullptr && s.variables->Get("secondaryDisplayType")->GetInt() == 1;
  sBackglassView view = ComputeBackglassView(variant, &boxMin, &boxMax, width, height, fill, overlay);
  if (!IsValidBox(bounds)) {
    view.extentMin = view.extentMax = VECTOR3{0.0f, 0.0f, 0.0f};
  }

  cDMD* display = s.GetTableDmd();
  if (overlay && display != nullptr && width > 0.0f && height > 0.0f) {
    AddDisplayOverlay(s, *display, variant, width, height);
  }
  const MATRIX4 world = AimCamera(s, view);

  const int32_t cabinetScale = s.table != nullptr ? s.table->getInfo(TABLE_INFO_CABINET_PERSPECTIVE) : 0;
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_CABINET_PERSPECTIVE, 0);
  if (glass != nullptr) {
    DrawCabinetObjects(s, world);
    DrawDmdObject(s, world);
    DrawBox(s, world);
  } else {
    DrawBox(s, world);
    DrawDmdObject(s, world);
  }
  s.sprites->Render(true, false);
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_CABINET_PERSPECTIVE, cabinetScale);
  s.camera->Pop();
  s.sprites->LowerLayer();
  DrawSelectHighlight(s.fade);
}

// The display's picture over the backglass in its variant's border.
void cBackglass::AddDisplayOverlay(c_pinballtable& s, cDMD& display, const std::string& variant, float width,
                                   float height) {
  cShader* shader = display.GetDisplayMode() == DMD_MODE_LCD ? display.GetDMDLCDShader() : display.GetDMDShader();
  cTexture* dots = display.GetDotTexture();
  cTexture* picture = display.GetDisplayTexture();
  if (variant == "remake" || variant == "zombie") {
    cTexture* border = s.textures != nullptr ? s.textures->Search("dmd_remake_border") : nullptr;
    s.sprites->AddTextureQuad(0.5f, 0.85f, kCentred, kOverlayScale, kWhite, border, 0, nullptr);
    if (cSprite* sprite = s.sprites->AddTextureQuad(0.5f, 0.85f, kCentred, kOverlayScale, kWhite, dots, 0, shader)) {
      sprite->SetTexture(1, picture);
    }
  } else if (variant == "deluxe") {
    const sScreenRect rect = s.sprites->CalcTextureRect(0.5f, 0.775f, kCentred, kOverlayScale, dots);
    // The picture keeps its height and its top lies on a multiple of 64
    // pixels, as the border's opening does.
    const float top = std::floor(height * rect.top + 0.5f);
    const float top64 = top - std::fmod(top, 64.0f);
    const float left = std::floor(width * rect.left + 0.5f) / width;
    const float right = std::ceil(width * rect.right + 0.5f) / width;
    const float bottom = (std::ceil(height * rect.bottom + 0.5f) - top + top64) / height;
    cTexture* border = s.textures != nullptr ? s.textures->Search("lcd_deluxe_border") : nullptr;
    s.sprites->AddTextureQuad(0.5f, DeluxeBorderY(height), kCentred, kOverlayScale, kWhite, border, 0, nullptr);
    if (cSprite* sprite = s.sprites->AddQuad(left, top64 / height, right, bottom, kWhite, dots, 0, shader)) {
      sprite->SetTexture(1, picture);
    }
  }
}

// The backglass view's camera; the world matrix is the identity.
MATRIX4 cBackglass::AimCamera(c_pinballtable& s, const sBackglassView& view) {
  MATRIX4 lookAt;
  XMatrixLookAt(&lookAt, view.eye, view.target, VECTOR3{0.0f, 1.0f, 0.0f});
  s.camera->SetMatrix(cManCamera::MATRIX_VIEW, lookAt.m);
  MATRIX4 projection;
  const float degrees = (view.extentMax.y - view.extentMin.y) / kReferenceExtentHeight * view.fieldOfView;
  XMatrixPerspective(&projection, degrees * kDegToRad, view.aspect, 1.0f, 100.0f);
  s.camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  MATRIX4 world;
  MatrixIdentity(&world);
  s.camera->SetMatrix(cManCamera::MATRIX_WORLD, world.m);
  return world;
}

void cBackglass::DrawBox(c_pinballtable& s, const MATRIX4& world) {
  const bool deluxe = s.table != nullptr && s.table->getTableVariant() == "deluxe";
  DrawObject(s.objects != nullptr ? s.objects->Search("box") : nullptr, world, false, &IsBoxMeshDrawn, deluxe, nullptr);
}

void cBackglass::DrawGlass(c_pinballtable& s, const MATRIX4& world) {
  cShader* shader = s.shaders != nullptr ? s.shaders->Search("reflection_lightmap_glass2_3d") : nullptr;
  DrawObject(s.objects != nullptr ? s.objects->Search("backglass") : nullptr, world, false, nullptr, false, shader);
}

void cBackglass::DrawDmdObject(c_pinballtable& s, const MATRIX4& world) {
  DrawObject(s.objects != nullptr ? s.objects->Search("dmd") : nullptr, world, false, nullptr, false, nullptr);
}

void cBackglass::DrawCabinetObjects(c_pinballtable& s, const MATRIX4& world) {
  if (s.table == nullptr || s.objects == nullptr) return;
  for (const std::string& name : s.table->content.cabinetObjectNames) {
    DrawObject(s.objects->Search(name), world, true, nullptr, false, nullptr);
  }
}

cBackglass::cBackglass() = default;
cBackglass::~cBackglass() = default;

bool cBackglass::StepSyncLoop(cSyncLoop& loop, float elapsed) {
  loop.accumulator += elapsed;
  if (loop.accumulator < loop.tickLength) return false;
  if (loop.ticksPerSecond > 0) loop.tickCounter %= loop.ticksPerSecond;
  if (loop.tick) loop.tick(loop);
  loop.accumulator = std::fmod(loop.accumulator, loop.tickLength);
  ++loop.tickCounter;
  return true;
}

void cBackglass::Step(c_pinballtable& s) {
  if (s.window->GetWindowCount() < 2) {
    s.SendTo("menu", "secondaryDisplay");
    return;
  }
  if (syncLoop == nullptr) {
    syncLoop = std::make_unique<cSyncLoop>(15, 1.0f / 15.0f, [&s](cSyncLoop& loop) { s.DrawSecondaryDisplay(loop); });
  }
  const bool deluxe = s.table != nullptr && s.table->getTableVariant() == "deluxe";
  syncLoop->ticksPerSecond = deluxe ? 30 : 15;
  syncLoop->tickLength = deluxe ? 1.0f / 30.0f : 1.0f / 15.0f;
  StepSyncLoop(*syncLoop, s.clock->GetElapsedTime());
}

}  // namespace zqv
