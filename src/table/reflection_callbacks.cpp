// The mirror images the reflection pass hands its chains: the cover glass
// (masked to the glass mesh by the stencil), the backglass, the room floor,
// the three room walls, the playfield, and the sky of the weather window.
// Each draws into the chain's first image, which the chain has bound.
#include <cmath>

#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "gfx/vr_device.h"
#include "kernel/kernel.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "table/internal/mirror_scenes.h"
#include "table/mirror_camera.h"
#include "table/setup_passes.h"
#include "table/table.h"
#include "table/table_draw_vars.h"
#include "table/table_links.h"

namespace zqv {

namespace {

constexpr uint32_t kClearColourDepth = 3;
constexpr uint32_t kClearDepth = 2;
constexpr float kFloorLift = 0.20000000298023224f;
constexpr float kBackglassPlaneZ = 100.0f;

cXKernel* MirrorKernel(const cRivovidTable& table) { return table.kernel != nullptr ? table.kernel : GetKernel(); }

void ClearMirrorTarget(cXKernel* k, uint32_t flags) {
  if (k->m_d3d != nullptr) k->m_d3d->Clear(flags, 0, 0, 0, 0);
}

void SetReflectionRender(cXKernel* k, int32_t value) {
  if (k->m_variableTable != nullptr) k->m_variableTable->Get("isReflectionRender")->SetInt(value);
}

void DrawMirrorBatch(const cRivovidTable& table, int32_t index) {
  if (cObjectOptimization* batcher = table.content.batchers[static_cast<size_t>(index)]) batcher->render();
}

cObjectEntry* SearchMirrorObject(const char* name) {
  cManObject* objects = tabledraw::Objects();
  return objects != nullptr ? objects->Search(name) : nullptr;
}

VECTOR3 MeshWorldCentre(cMesh* mesh) {
  sBoundingBox box = mesh->GetBoundingBox(true);
  return box.GetCenter();
}

}  // namespace

void GlassMirrorPlane(cObjectEntry* glass, VECTOR3* point, VECTOR3* normal) {
  *point = {0, 0, 0};
  *normal = {0, 0, 0};
  cMesh* mesh = glass != nullptr ? glass->GetFirstMesh() : nullptr;
  if (mesh == nullptr) return;
  *point = MeshWorldCentre(mesh);
  cVertexBuffer* vertices = mesh->GetVertexBuffer();
  cIndexBuffer* indices = mesh->GetIndexBuffer();
  if (vertices == nullptr || indices == nullptr) return;
  cLockedElements<GFXVertexBuffer> v(vertices, BUFFER_LOCK_READ);
  cLockedElements<uint32_t> t(indices, BUFFER_LOCK_READ);
  if (!v || !t || indices->GetElementCount() < 3) return;
  VECTOR3 p[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t index = t[static_cast<size_t>(i)];
    if (index >= static_cast<uint32_t>(vertices->GetElementCount())) return;
    p[i] = {v[index].x, v[index].y, v[index].z};
  }
  const VECTOR3 a = p[1].Sub(p[0]);
  const VECTOR3 b = p[2].Sub(p[0]);
  const VECTOR3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
  *normal = static_cast<double>(squared) > kLengthGuard ? n.Scale(1.0f / std::sqrt(squared)) : n;
}

namespace {

// Stencil 1 under the glass mesh's pixels with the next reference, colour
// untouched; then only those pixels pass.
void MaskGlass(cXKernel* k, cMesh* glass, int32_t& reference) {
  cXD3D* d = k->m_d3d;
  if (d == nullptr) return;
  d->SetRenderState(CXD3D_RS_STENCILENABLE, 1);
  d->SetRenderState(CXD3D_RS_STENCILMASK, 255);
  d->Clear(kClearDepth, 0, 0, 0, 0);
  reference = (reference + 1) % 255;
  if (reference == 0) reference = 1;
  auto stencil = [&](int32_t function) {
    d->SetRenderState(CXD3D_RS_STENCILFAIL, 0);
    d->SetRenderState(CXD3D_RS_STENCILZFAIL, 0);
    d->SetRenderState(CXD3D_RS_STENCILPASS, 2);
    d->SetRenderState(CXD3D_RS_STENCILFUNC, function);
    d->SetRenderState(CXD3D_RS_STENCILREF, reference);
    d->SetRenderState(CXD3D_RS_STENCILOP, 1);
  };
  stencil(7);  // always
  d->UnsetRenderState(CXD3D_RS_COLORWRITE, 0);

  sMeshRenderState state(*glass->RenderState);
  for (RenderWord sMeshRenderState::*word :
       {&sMeshRenderState::Alpha, &sMeshRenderState::Blend, &sMeshRenderState::Optimized, &sMeshRenderState::ZWrite}) {
    sMeshRenderState::Write(state.*word, 0);
  }
  if (cManShader* shaders = k->m_manShader) {
    state.SetShader(shaders->Search("red"));
    if (state.Shader == nullptr) state.SetShader(shaders->GetShader("shader/posteffect/", "red", 1));
  }
  glass->RenderWith(&state);
  state.Clear();

  stencil(2);  // equal
  d->SetRenderState(CXD3D_RS_COLORWRITE, 1);
  d->UnsetRenderState(CXD3D_RS_STENCILMASK, 0);
}

void StencilOff(cXKernel* k) {
  if (k->m_d3d != nullptr) k->m_d3d->UnsetRenderState(CXD3D_RS_STENCILENABLE, 0);
}

// Draws between hiding and showing again the meshes of a batch's merged
// object that show the texture.
void SetTextureShown(cRivovidTable& table, cXKernel* k, const char* texture, int32_t batch, int32_t visible) {
  cTexture* found = k->m_manTexture != nullptr ? k->m_manTexture->Search(texture) : nullptr;
  table.setOptimizedTextureVisible(found, batch, visible);
}

}  // namespace

void cTableMirrorScenes::installSceneDrawTasks() {
  table.setupPasses.sceneDrawTasks.glassReflection = [this] { drawGlassReflection(); };
  table.setupPasses.sceneDrawTasks.backglassReflection = [this] { drawBackglassReflection(); };
  table.setupPasses.sceneDrawTasks.floorReflection = [this] { drawFloorReflection(); };
  table.setupPasses.sceneDrawTasks.playfieldReflection = [this] { drawPlayfieldReflection(); };
  table.setupPasses.sceneDrawTasks.wallMirror = [this](cMesh*, const VECTOR3& centre, const VECTOR3&,
                                                       const VECTOR3& normal) { drawWallReflection(centre, normal); };
  table.setupPasses.sceneDrawTasks.wallDepth = [this] { drawSidewallReflections(); };
  table.setupPasses.sceneDrawTasks.rainWindow = [this] { table.drawRain(); };
  table.setupPasses.sceneDrawTasks.snowWindow = [this] { DrawWeatherWindow(table, true); };
  table.setupPasses.sceneDrawTasks.secondWindow = [this] { drawSky(); };
}

void cTableMirrorScenes::drawGlassReflection() {
  cXKernel* k = MirrorKernel(table);
  const bool masked = tabledraw::ReadInt("cabinet_mode", 0) == 0 && tabledraw::ReadInt("options_background", 0) == 1;
  if (!masked) {
    ClearMirrorTarget(k, kClearColourDepth);
  } else if (cObjectEntry* glass = SearchMirrorObject("glass"); glass == nullptr) {
    ClearMirrorTarget(k, kClearColourDepth);
  } else if (cMesh* uveg = glass->GetMesh("uveg")) {
    MaskGlass(k, uveg, table.setupPasses.glassStencilRef);
  }
  SetReflectionRender(k, 1);

  VECTOR3 point, normal;
  GlassMirrorPlane(table.content.glassModel, &point, &normal);
  if (HasMirrorNormal(normal)) {
    cMirrorScope mirror(k, cMirrorScope::Reflection(point, normal), point, normal, eMirrorProjection::kOblique);
    if (table.settings.backgroundMode != 0) {
      DrawMirrorBatch(table, 4);
      DrawMirrorBatch(table, 6);
    }
    if (table.content.dmdModel != nullptr) table.content.dmdModel->Render();
    if (cObjectEntry* box = SearchMirrorObject("box")) {
      DrawUnbatched(box->GetMesh("backbox"));
      DrawUnbatched(box->GetMesh("backglass"));
    }
  }
  StencilOff(k);
  SetReflectionRender(k, 0);
}

void cTableMirrorScenes::drawBackglassReflection() {
  cXKernel* k = MirrorKernel(table);
  ClearMirrorTarget(k, kClearColourDepth);
  const VECTOR3 point{0, 0, kBackglassPlaneZ};
  const VECTOR3 normal{0, 0, -1};
  {
    cMirrorScope mirror(k, cMirrorScope::Reflection(point, normal), point, normal, eMirrorProjection::kOblique);

    DrawMirrorBatch(table, 2);
    if (table.content.batchers[1] != nullptr) {
      SetTextureShown(table, k, "backglass", 1, 0);
      SetTextureShown(table, k, "box", 1, 0);
      DrawMirrorBatch(table, 1);
      SetTextureShown(table, k, "backglass", 1, 1);
      SetTextureShown(table, k, "box", 1, 1);
    }
    if (table.content.tableModel != nullptr) {
      for (cMesh* mesh = table.content.tableModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->Render();
    }
    if (table.settings.backgroundMode != 0) {
      if (table.content.batchers[4] != nullptr) {
        static const char* const kHidden[3] = {"window", "billiard_metal", "3dback"};
        for (const char* name : kHidden) table.setOptimizedMeshVisible(name, 4, 0);
        SetTextureShown(table, k, "windowposediffuse", 4, 0);
        DrawMirrorBatch(table, 4);
        for (const char* name : kHidden) table.setOptimizedMeshVisible(name, 4, 1);
        SetTextureShown(table, k, "windowposediffuse", 4, 1);
      }
      if (table.content.envModel != nullptr) {
        for (cMesh* mesh = table.content.envModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->Render();
      }
      DrawMirrorBatch(table, 6);
    }
  }
  StencilOff(k);
  if (k->m_d3d != nullptr) k->m_d3d->FlushRenderStates();
}

void cTableMirrorScenes::drawFloorReflection() {
  cXKernel* k = MirrorKernel(table);
  ClearMirrorTarget(k, kClearColourDepth);
  cObjectEntry* env = SearchMirrorObject("env");
  cMesh* floor = env != nullptr ? env->GetMesh("floor") : nullptr;
  // A room without a floor has no floor mirror.
  if (env != nullptr && floor == nullptr) return;
  VECTOR3 point{0, 0, 0};
  if (floor != nullptr) point = MeshWorldCentre(floor);
  point.y += kFloorLift;
  const VECTOR3 normal{0, 1, 0};

  cMirrorScope mirror(k, cMirrorScope::Reflection(point, normal), point, normal, eMirrorProjection::kKeep);
  DrawMirrorBatch(table, 5);
  DrawMirrorBatch(table, 6);
  table.drawEnvPart("sky", 0);
  if (table.content.boxModel != nullptr) {
    for (cMesh* mesh = table.content.boxModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) DrawUnbatched(mesh);
  }
}

void cTableMirrorScenes::drawSidewallReflections() {
  cXKernel* k = MirrorKernel(table);
  ClearMirrorTarget(k, kClearColourDepth);
  SetReflectionRender(k, 1);
  static const char* const kWalls[3] = {"left_wall", "right_wall", "back_wall"};
  static const VECTOR3 kNormals[3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
  for (int32_t wall = 0; wall < 3; ++wall) {
    cMesh* mesh = table.content.sidewallModel != nullptr ? table.content.sidewallModel->GetMesh(kWalls[wall]) : nullptr;
    // A wall that is not there has no mirror.
    if (mesh == nullptr) continue;
    const VECTOR3 point = MeshWorldCentre(mesh);
    // The walls share the image: no clear between them.
    cMirrorScope mirror(k, cMirrorScope::Reflection(point, kNormals[wall]), point, kNormals[wall],
                        eMirrorProjection::kOblique);
    table.setupPasses.WallDrawList()->Render(false);
  }
  StencilOff(k);
  if (iVRDevice* vr = MirrorVRLayer(k)) vr->eyeOverrideActive = vr->projectionOverrideActive = 0;
  SetReflectionRender(k, 0);
}

void cTableMirrorScenes::drawSky() {
  cXKernel* k = MirrorKernel(table);
  ClearMirrorTarget(k, kClearColourDepth);
  cMirrorCulling culling(k);
  cMirrorCameraLevel level(k);
  const MATRIX4 tilt = SkyTilt();
  if (iVRDevice* vr = MirrorVRLayer(k)) {
    vr->eyeOverrideActive = 0;
    vr->SetEyeOverride(tilt * vr->GetEyeMatrix(0), tilt * vr->GetEyeMatrix(1));
  } else if (cManCamera* camera = k->m_manCamera) {
    MATRIX4 view;
    camera->GetMatrix(view.m, cManCamera::MATRIX_VIEW);
    const MATRIX4 tilted = tilt * view;
    camera->SetMatrix(cManCamera::MATRIX_VIEW, tilted.m);
  }
  cManShader* shaders = k->m_manShader;
  if (shaders != nullptr) shaders->SetOverrideByName("standard");
  table.drawEnvPart("sky", 0);
  if (shaders != nullptr) shaders->SetOverride(nullptr);
}

void cTableMirrorScenes::drawPlayfieldReflection() {
  cXKernel* k = MirrorKernel(table);
  ClearMirrorTarget(k, kClearColourDepth);
  const VECTOR3 point{0, table.measures.playfieldHeight, 0};
  const VECTOR3 normal{0, -1, 0};
  cMirrorScope mirror(k, PlayfieldMirror(table.measures.playfieldHeight), point, normal, eMirrorProjection::kOblique);
  DrawMirrorBatch(table, 3);
  DrawMirrorBatch(table, 2);
  if (table.content.tableModel != nullptr) {
    // The surface itself (and whatever is named after it) is the mirror.
    for (cMesh* mesh = table.content.tableModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (!tabledraw::Contains(mesh->GetName(), "playfield")) mesh->Render();
    }
  }
  if (table.soldierManager != nullptr) table.soldierManager->Render();
  if (table.content.mainModel != nullptr) table.content.mainModel->Render();
  table.renderBalls(true);
}

void cTableMirrorScenes::drawWallReflection(const VECTOR3& point, const VECTOR3& normal) {
  cXKernel* k = MirrorKernel(table);
  const int32_t wall = table.setupPasses.wall;
  sSetupPassState::sWallReflection& record = table.setupPasses.wallReflection[static_cast<size_t>(wall)];
  ClearMirrorTarget(k, kClearColourDepth);
  SetReflectionRender(k, 1);
  {
    cMirrorScope mirror(k, cMirrorScope::Reflection(point, normal), point, normal, eMirrorProjection::kOblique);
    const sMirrorEye* eyes = mirror.eyes;
    if (mirror.applied) {
      iVRDevice* vr = MirrorVRLayer(k);
      const int32_t count = vr != nullptr ? 2 : 1;
      for (int32_t e = 0; e < count; ++e) {
        record.view[e] = eyes[e].view;
        record.projection[e] = eyes[e].projection;
        record.refView[e] = eyes[e].mirroredView;
        record.refProjection[e] = eyes[e].mirroredProjection;
        if (vr != nullptr) {
          record.cameraPos[e] = eyes[e].eyePosition;
        } else {
          // The wall's material projects with the unflipped form.
          for (int i : {1, 5, 9}) record.refProjection[e].m[i] = -record.refProjection[e].m[i];
        }
      }
    }
    table.setupPasses.WallDrawList()->Render(false);
  }
  StencilOff(k);
  SetReflectionRender(k, 0);
}

void cRivovidTable::drawGlassReflection() { m_mirrorScenes->drawGlassReflection(); }
void cRivovidTable::drawPlayfieldReflection() { m_mirrorScenes->drawPlayfieldReflection(); }
void cRivovidTable::drawWallReflection(const VECTOR3& point, const VECTOR3& normal) {
  m_mirrorScenes->drawWallReflection(point, normal);
}

}  // namespace zqv
