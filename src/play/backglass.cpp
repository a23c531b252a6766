// The cabinet head drawn into a second window (a backglass monitor): the
// box model's backglass meshes, the score display model, the table's own
// cabinet objects and, for some variants, the table's display in a border.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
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

float c_pinballtable::DeluxeBorderY(float viewHeight) {
  const float row = viewHeight * 0.775f;
  return (row - std::fmod(row, 64.0f)) / viewHeight;
}

c_pinballtable::sBackglassView c_pinballtable::ComputeBackglassView(const std::string& variant, const VECTOR3* boxMin,
                                                                    const VECTOR3* boxMax, float viewWidth,
                                                                    float viewHeight, bool fill, bool overlay) {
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

void c_pinballtable::DrawSecondaryDisplay(cSyncLoop& loop) {
  (void)loop;
  if (window == nullptr || device == nullptr) return;
  cWindow* second = window->GetWindow(1);
  if (second == nullptr) return;
  GLFWwindow* handle = second->GetHandle();
  if (handle == nullptr || glfwWindowShouldClose(handle)) {
    // Closed by hand: the other windows may iconify again when they lose
    // the focus, and the window object goes.
    for (size_t i = 0; i < window->GetWindowCount(); ++i) {
      cWindow* each = window->GetWindow(i);
      if (each != nullptr && each->GetHandle() != nullptr) {
        glfwSetWindowAttrib(each->GetHandle(), GLFW_AUTO_ICONIFY, GLFW_TRUE);
      }
    }
    second->Close();
    return;
  }
  window->SelectWindow(1);
  if (device->BeginScene() != 0) {
    device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 0.0f);
    const float rotation = camera != nullptr ? camera->GetRotation() : 0.0f;
    if (camera != nullptr) {
      camera->SetRotation(0.0f);
      camera->RefreshRotation();
    }
    RenderBackglass();
    if (camera != nullptr) {
      camera->SetRotation(rotation);
      camera->RefreshRotation();
    }
    device->EndScene();
  }
  window->SelectWindow(0);
}

void c_pinballtable::RenderBackglass() {
  if (device == nullptr || camera == nullptr || sprites == nullptr || objects == nullptr) return;
  const std::string variant = table != nullptr ? table->getTableVariant() : std::string();
  const bool deluxe = variant == "deluxe";
  cObjectEntry* glass = objects->Search("backglass");
  cObjectEntry* box = objects->Search("box");
  objects->Search("dmd");  // looked up with the others; drawn by its own step
  cMesh* extentMesh = box != nullptr ? box->GetMesh(deluxe ? "backbox" : "backglass") : nullptr;
  // Without the mesh that gives the extent the view has no height: nothing
  // is drawn.
  if (extentMesh == nullptr) return;

  sprites->RaiseLayer();
  camera->Push(2, 1);
  sBoundingBox bounds = extentMesh->GetBoundingBox(true);
  VECTOR3 boxMin = bounds.Min;
  VECTOR3 boxMax = bounds.Max;
  if (!IsValidBox(bounds)) boxMin = boxMax = extentMesh->GetCenter();
  const float width = static_cast<float>(device->GetViewWidth());
  const float height = static_cast<float>(device->GetViewHeight());
  const bool fill = variables != nullptr && variables->Get("secondaryDisplayFill")->GetInt() != 0;
  const bool overlay = variables != nullptr && variables->Get("secondaryDisplayType")->GetInt() == 1;
  sBackglassView view = ComputeBackglassView(variant, &boxMin, &boxMax, width, height, fill, overlay);
  if (!IsValidBox(bounds)) {
    view.extentMin = view.extentMax = VECTOR3{0.0f, 0.0f, 0.0f};
  }

  cDMD* display = GetTableDmd();
  if (overlay && display != nullptr && width > 0.0f && height > 0.0f) {
    AddDisplayOverlay(*display, variant, width, height);
  }
  const MATRIX4 world = AimBackglassCamera(view);

  const int32_t cabinetScale = table != nullptr ? table->getInfo(TABLE_INFO_CABINET_PERSPECTIVE) : 0;
  if (table != nullptr) table->onAction(TABLE_ACTION_CABINET_PERSPECTIVE, 0);
  if (glass != nullptr) {
    DrawBackglassCabinetObjects(world);
    DrawBackglassDmdObject(world);
    DrawBackglassBox(world);
  } else {
    DrawBackglassBox(world);
    DrawBackglassDmdObject(world);
  }
  sprites->Render(true, false);
  if (table != nullptr) table->onAction(TABLE_ACTION_CABINET_PERSPECTIVE, cabinetScale);
  camera->Pop();
  sprites->LowerLayer();
  DrawSelectHighlight(fade);
}

// The display's picture over the backglass in its variant's border.
void c_pinballtable::AddDisplayOverlay(cDMD& display, const std::string& variant, float width, float height) {
  cShader* shader = display.GetDisplayMode() == DMD_MODE_LCD ? display.GetDMDLCDShader() : display.GetDMDShader();
  cTexture* dots = display.GetDotTexture();
  cTexture* picture = display.GetDisplayTexture();
  if (variant == "remake" || variant == "zombie") {
    cTexture* border = textures != nullptr ? textures->Search("dmd_remake_border") : nullptr;
    sprites->AddTextureQuad(0.5f, 0.85f, kCentred, kOverlayScale, kWhite, border, 0, nullptr);
    if (cSprite* sprite = sprites->AddTextureQuad(0.5f, 0.85f, kCentred, kOverlayScale, kWhite, dots, 0, shader)) {
      sprite->SetTexture(1, picture);
    }
  } else if (variant == "deluxe") {
    const sScreenRect rect = sprites->CalcTextureRect(0.5f, 0.775f, kCentred, kOverlayScale, dots);
    // The picture keeps its height and its top lies on a multiple of 64
    // pixels, as the border's opening does.
    const float top = std::floor(height * rect.top + 0.5f);
    const float top64 = top - std::fmod(top, 64.0f);
    const float left = std::floor(width * rect.left + 0.5f) / width;
    const float right = std::ceil(width * rect.right + 0.5f) / width;
    const float bottom = (std::ceil(height * rect.bottom + 0.5f) - top + top64) / height;
    cTexture* border = textures != nullptr ? textures->Search("lcd_deluxe_border") : nullptr;
    sprites->AddTextureQuad(0.5f, DeluxeBorderY(height), kCentred, kOverlayScale, kWhite, border, 0, nullptr);
    if (cSprite* sprite = sprites->AddQuad(left, top64 / height, right, bottom, kWhite, dots, 0, shader)) {
      sprite->SetTexture(1, picture);
    }
  }
}

// The backglass view's camera; the world matrix is the identity.
MATRIX4 c_pinballtable::AimBackglassCamera(const sBackglassView& view) {
  MATRIX4 lookAt;
  XMatrixLookAt(&lookAt, view.eye, view.target, VECTOR3{0.0f, 1.0f, 0.0f});
  camera->SetMatrix(cManCamera::MATRIX_VIEW, lookAt.m);
  MATRIX4 projection;
  const float degrees = (view.extentMax.y - view.extentMin.y) / kReferenceExtentHeight * view.fieldOfView;
  XMatrixPerspective(&projection, degrees * kDegToRad, view.aspect, 1.0f, 100.0f);
  camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  MATRIX4 world;
  MatrixIdentity(&world);
  camera->SetMatrix(cManCamera::MATRIX_WORLD, world.m);
  return world;
}

void c_pinballtable::DrawBackglassBox(const MATRIX4& world) {
  const bool deluxe = table != nullptr && table->getTableVariant() == "deluxe";
  DrawObject(objects != nullptr ? objects->Search("box") : nullptr, world, false, &IsBoxMeshDrawn, deluxe, nullptr);
}

void c_pinballtable::DrawBackglassGlass(const MATRIX4& world) {
  cShader* shader = shaders != nullptr ? shaders->Search("reflection_lightmap_glass2_3d") : nullptr;
  DrawObject(objects != nullptr ? objects->Search("backglass") : nullptr, world, false, nullptr, false, shader);
}

void c_pinballtable::DrawBackglassDmdObject(const MATRIX4& world) {
  DrawObject(objects != nullptr ? objects->Search("dmd") : nullptr, world, false, nullptr, false, nullptr);
}

void c_pinballtable::DrawBackglassCabinetObjects(const MATRIX4& world) {
  if (table == nullptr || objects == nullptr) return;
  for (const std::string& name : table->cabinetObjectNames) {
    DrawObject(objects->Search(name), world, true, nullptr, false, nullptr);
  }
}

}  // namespace zqv
