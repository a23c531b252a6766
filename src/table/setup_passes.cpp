// The off-screen passes that run before each frame's scene: the lit lamps
// seen from above for the prism-lamp balls, the cube map around the ball,
// the weather windows, and the mirror images of the floor, playfield,
// glass, backglass and side walls. Each pass gives back the render target,
// camera level and sprite layer it changed.
#include "table/setup_passes.h"

#include <algorithm>
#include <cmath>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "table/dressing_helpers.h"
#include "table/internal/setup_passes.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

constexpr float kHalfPi = 1.57079632679f;
// Where the options page's preview ball rests, and the cube map's lift.
constexpr double kPreviewLift = 1.7;
constexpr float kPreviewZ = -35.0f;
constexpr float kCubeMapLift = 0.2f;
constexpr int32_t kBigLamp = 21;
constexpr int32_t kPlainLamp = 19;

cXKernel* SetupKernel(const cRivovidTable& table) { return table.kernel != nullptr ? table.kernel : GetKernel(); }

VECTOR3 ByMatrix(const VECTOR3& point, const MATRIX4& m) {
  VECTOR3 out;
  TransformPoint(&out, point, m);
  return out;
}

// A fraction of the extent; a zero extent gives 0.
float Fraction(float value, float low, float high) { return high != low ? (value - low) / (high - low) : 0.0f; }

uint32_t PackColour(int32_t r, int32_t g, int32_t b, int32_t a) {
  return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         (static_cast<uint32_t>(b & 0xFF) << 16) | (static_cast<uint32_t>(a & 0xFF) << 24);
}

// The first texture coordinate of the mesh's first vertex; (0, 0) while
// someone writes the buffer.
void FirstTexCoord(cMesh* mesh, float* s, float* t) {
  *s = *t = 0.0f;
  cVertexBuffer* buffer = mesh->GetVertexBuffer();
  if (buffer == nullptr || mesh->VertexCount <= 0) return;
  const int32_t mode = buffer->GetLockMode();
  if (mode != BUFFER_UNLOCKED && mode != BUFFER_LOCK_READ) return;
  cLockedElements<GFXVertexBuffer> vertices(buffer, BUFFER_LOCK_READ);
  if (!vertices) return;
  const GFXVertexBuffer& first = vertices[static_cast<size_t>(mesh->FirstVertex)];
  *s = first.u;
  *t = first.v;
}

// A chain task that is empty until its scene draw is given.
std::function<void()> TaskOrNothing(const std::function<void()>& task) {
  return [&task] {
    if (task) task();
  };
}

void RunChain(iTableEffectChain* chain, const std::function<void()>& task) {
  if (chain != nullptr) chain->Render(TaskOrNothing(task));
}

void SetReflectionFlags(cXKernel* kernel, int32_t value) {
  if (kernel->m_variableTable != nullptr) kernel->m_variableTable->Get("isReflectionRender")->SetInt(value);
  for (const char* name : {"snow_glass", "rain_glass"}) {
    dressing::SetUniformInt(dressing::SearchShader(kernel, name), "isReflection", value);
  }
}

void RenderBatcherIn(const cRivovidTable& table, int32_t index) {
  if (cObjectOptimization* batcher = table.content.batchers[static_cast<size_t>(index)]) batcher->render();
}

}  // namespace

cScopedSetupTimer::cScopedSetupTimer(cXKernel* kernel, const char* name)
    : m_timer(kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetTimer(name) : nullptr) {
  if (m_timer != nullptr) m_timer->Start();
}

cScopedSetupTimer::~cScopedSetupTimer() {
  if (m_timer != nullptr) m_timer->Stop();
}

cCaptureInto::cCaptureInto(cXKernel* kernel, iMeshDrawList* list)
    : m_objects(kernel != nullptr ? kernel->m_manObject : nullptr) {
  if (m_objects == nullptr) return;
  m_before = m_objects->GetDrawQueryList();
  m_objects->SetDrawQueryList(list);
}

cCaptureInto::~cCaptureInto() {
  if (m_objects != nullptr) m_objects->SetDrawQueryList(m_before);
}

sSetupPassState::sSetupPassState() = default;
sSetupPassState::~sSetupPassState() = default;

cDrawQueryList* sSetupPassState::SceneDrawList() {
  if (!sceneList) sceneList = std::make_unique<cDrawQueryList>(nullptr);
  return sceneList.get();
}

cDrawQueryList* sSetupPassState::WallDrawList() {
  if (!wallList) wallList = std::make_unique<cDrawQueryList>(nullptr);
  return wallList.get();
}

std::vector<sBallLightQuad> BallLightQuads(const cRivovidTable& table) {
  std::vector<sBallLightQuad> quads;
  XMLEventLamps* lamps = table.script != nullptr ? table.script->getLamps() : nullptr;
  if (lamps == nullptr) return quads;
  const VECTOR3 low = ByMatrix(table.measures.playfieldBoxMin, table.tableMatrix);
  const VECTOR3 high = ByMatrix(table.measures.playfieldBoxMax, table.tableMatrix);
  for (int32_t index = 0; index < lamps->getCount(); ++index) {
    sLampEntry* lamp = lamps->getLamp(index);
    if (lamp == nullptr) continue;
    for (cMesh* mesh : lamp->meshes) {
      if (mesh == nullptr) continue;
      const int32_t device = mesh->l_pPhySettings.Device;
      if (device != kBigLamp && device != kPlainLamp) continue;
      const float opacity = static_cast<float>(sMeshRenderState::Read(mesh->RenderState->Opacity)) / 255.0f;
      const int32_t a = static_cast<int32_t>(std::clamp(opacity * opacity, 0.0f, 1.0f) * 255.0f * 0.6f);
      if (a <= 0) continue;

      VECTOR3 p = mesh->GetBasePosition();
      if (cObjectEntry* parent = mesh->GetParent()) p = ByMatrix(p, *parent->GetMatrixPtr());
      p = ByMatrix(p, table.tableMatrix);
      sBallLightQuad quad;
      quad.device = device;
      quad.u = Fraction(p.x, low.x, high.x);
      quad.v = 1.0f - Fraction(p.z, low.z, high.z);
      if (device == kBigLamp) {
        const int32_t warm = a * 240 / 255;
        quad.colour = PackColour(warm, warm, a * 138 / 255, a * 22 / 255);
      } else {
        float s = 0.0f, t = 0.0f;
        FirstTexCoord(mesh, &s, &t);
        quad.scale = 0.4f;
        quad.colour = PackColour(static_cast<int32_t>(s * 255.0f), static_cast<int32_t>(t * 255.0f), a, a);
      }
      quads.push_back(quad);
    }
  }
  return quads;
}

double FlipperMidX() {
  cObjectEntry* flipper = dressing::FindObject(GetKernel(), "flipper");
  if (flipper == nullptr) return 0.0;
  double sum = 0.0;
  for (const char* name : {"kar01", "kar02"}) {
    if (cMesh* mesh = flipper->GetMesh(name)) sum += static_cast<double>(mesh->GetBasePosition().x);
  }
  return sum / 2.0;
}

VECTOR3 CubeMapCentre(const cRivovidTable& table) {
  VECTOR3 centre{0.0f, 108.7f, 0.0f};
  // The stored position: the physics thread moves the body while this draws.
  if (!table.balls.empty() && table.balls[0] != nullptr) centre = table.balls[0]->getStoredPosition();
  if (table.settings.ingameOptionsPage == 1) {
    centre = {static_cast<float>(FlipperMidX()), static_cast<float>(table.measures.playfieldHeight + kPreviewLift),
              kPreviewZ};
  }
  return {centre.x + kCubeMapLift, centre.y + kCubeMapLift, centre.z + kCubeMapLift};
}

bool DrawnInCubeMap(const cRivovidTable& table, const cObjectEntry* object) {
  if (object == nullptr || object == table.content.ballModel || object == table.content.ballShadowModel ||
      object == table.content.ballGlowModel) {
    return false;
  }
  return object != table.content.reflectionModel || table.settings.reflectionMode == 2;
}

void cTableSetupPasses::renderBallLightMap() {
  if (table.settings.prismLamps != 1) return;
  cXKernel* k = SetupKernel(table);
  cXD3D* device = k->m_d3d;
  cRenderTarget* target =
      k->m_manRenderTarget != nullptr ? k->m_manRenderTarget->Search("cube_ball_reflection") : nullptr;
  if (device == nullptr || target == nullptr) return;
  device->SetRenderTarget(target);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);

  if (cManSprite* sprites = k->m_manSprite) {
    sprites->RaiseLayer();
    cTexture* fire = dressing::FindOrLoadTexture(k, "fire_light", "texture/");
    cTexture* palette = dressing::FindOrLoadTexture(k, "color", "texture/");
    cShader* paletteShader = dressing::SearchShader(k, "ball_cubetex");
    for (const sBallLightQuad& quad : BallLightQuads(table)) {
      const bool big = quad.device == kBigLamp;
      cTexture* texture = big ? fire : palette;
      if (texture == nullptr) continue;
      cSprite* sprite = sprites->AddTextureQuad(quad.u, quad.v, ALIGN_HCENTER | ALIGN_VCENTER, quad.scale, quad.colour,
                                                texture, 0, big ? nullptr : paletteShader);
      if (sprite != nullptr) sprite->SetBlendMode(2);
    }
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  device->RestorePreviousRenderTarget();
}

void cTableSetupPasses::renderBallCubeMap() {
  cXKernel* k = SetupKernel(table);
  cScopedSetupTimer timer(k, "cubemap");
  if (table.settings.dynamicReflection != 1) return;
  cRenderTarget* target = k->m_manRenderTarget != nullptr ? k->m_manRenderTarget->Search("render") : nullptr;
  cXD3D* device = k->m_d3d;
  cManCamera* camera = k->m_manCamera;
  if (target == nullptr || device == nullptr || camera == nullptr) return;

  target->SetCubeFace(0);
  iRenderTarget* previous = device->GetRenderTarget();
  device->SetRenderTarget(target);
  const bool pushed = camera->Push(cManCamera::PUSH_3D, 0) != 0;
  MATRIX4 projection;
  XMatrixPerspective(&projection, kHalfPi, 1.0f, camera->GetNear(), camera->GetFar());
  camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);

  const VECTOR3 centre = CubeMapCentre(table);
  cDrawQueryList* list = table.setupPasses.SceneDrawList();
  list->Clear();
  const bool culling = list->m_culling;
  list->m_culling = true;
  const VECTOR3 eye = camera->GetViewPosition();

  static const VECTOR3 kLook[6][2] = {{{-1, 0, 0}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}},
                                      {{0, -1, 0}, {0, 0, -1}}, {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}};
  for (int32_t face = 0; face < 6; ++face) {
    target->SetCubeFace(face);
    device->RebindRenderTarget();
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
    MATRIX4 view;
    XMatrixLookAt(&view, centre, centre.Add(kLook[face][0]), kLook[face][1]);
    camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
    camera->SetEye(centre);
    {
      cCaptureInto capture(k, list);
      RenderBatcherIn(table, 0);
      RenderBatcherIn(table, 1);
      for (cObjectEntry* object : table.content.batchObjects) {
        if (DrawnInCubeMap(table, object)) object->Render();
      }
    }
    list->Render(true);
  }

  list->m_culling = culling;
  if (pushed) camera->Pop();
  if (previous != nullptr) {
    device->SetRenderTarget(previous);
  } else {
    device->RestoreOriginalRenderTarget();
  }
  camera->SetEye(eye);
}

void cTableSetupPasses::renderRain() {
  cScopedSetupTimer timer(SetupKernel(table), "rain");
  if (table.settings.rainMode <= 0) return;
  RunChain(table.effectChains[dressing::kWindowChain], table.settings.rainMode == 1
                                                           ? table.setupPasses.sceneDrawTasks.rainWindow
                                                           : table.setupPasses.sceneDrawTasks.snowWindow);
  RunChain(table.effectChains[dressing::kWindowChain2], table.setupPasses.sceneDrawTasks.secondWindow);
  RunChain(table.effectChains[dressing::kRainChain], nullptr);
}

void cTableSetupPasses::renderReflections() {
  cXKernel* k = SetupKernel(table);
  cScopedSetupTimer timer(k, "reflection");
  SetReflectionFlags(k, 1);
  if (table.settings.backgroundReflection == 1 && table.settings.backgroundMode != 0) {
    RunChain(table.effectChains[dressing::kFloorChain], table.setupPasses.sceneDrawTasks.floorReflection);
  }
  if (table.settings.reflectionMode == 3)
    RunChain(table.effectChains[dressing::kPlayfieldChain], table.setupPasses.sceneDrawTasks.playfieldReflection);
  RunChain(table.effectChains[dressing::kGlassChain], table.setupPasses.sceneDrawTasks.glassReflection);
  const bool backglass = k->m_variableTable != nullptr && k->m_variableTable->Get("backglass_enabled")->GetInt() == 1;
  if (backglass)
    RunChain(table.effectChains[dressing::kBackglassChain], table.setupPasses.sceneDrawTasks.backglassReflection);
  renderSidewallReflections();
  SetReflectionFlags(k, 0);
}

void cTableSetupPasses::renderSidewallReflections() {
  if (table.content.sidewallModel == nullptr || table.settings.sidewallReflection <= 0) return;
  cXKernel* k = SetupKernel(table);
  cDrawQueryList* list = table.setupPasses.WallDrawList();

  // The room as the wall mirrors show it.
  list->Clear();
  {
    cCaptureInto capture(k, list);
    table.renderLayer(1);
  }

  sSetupPassState& state = table.setupPasses;
  state.wall = (state.wall + 1) % 3;
  const int32_t wall = state.wall;
  sSetupPassState::sWallReflection& record = table.setupPasses.wallReflection[static_cast<size_t>(wall)];
  if (k->m_manCamera != nullptr) record.cameraPos[0] = k->m_manCamera->GetViewPosition();

  static const char* const kWallMeshes[3] = {"left_wall", "right_wall", "back_wall"};
  static const VECTOR3 kWallNormals[3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
  cMesh* mesh = table.content.sidewallModel->GetMesh(kWallMeshes[wall]);
  if (mesh != nullptr) {
    sBoundingBox box = mesh->GetBoundingBox(true);
    if (box.Min.x <= box.Max.x && box.Min.y <= box.Max.y && box.Min.z <= box.Max.z) {
      state.wallCentre[static_cast<size_t>(wall)] = box.GetCenter();
      state.wallSize[static_cast<size_t>(wall)] = box.GetSize();
    }
  }
  record.tableOffset = {table.tableMatrix.m[12], table.tableMatrix.m[13], table.tableMatrix.m[14]};
  iTableEffectChain* chain = table.effectChains[static_cast<size_t>(dressing::kLeftWallChain + wall)];
  if (mesh != nullptr && chain != nullptr) {
    const VECTOR3 centre = state.wallCentre[static_cast<size_t>(wall)];
    const VECTOR3 size = state.wallSize[static_cast<size_t>(wall)];
    const VECTOR3 normal = kWallNormals[wall];
    chain->Render([&] {
      if (table.setupPasses.sceneDrawTasks.wallMirror)
        table.setupPasses.sceneDrawTasks.wallMirror(mesh, centre, size, normal);
    });
  }

  if (iTableEffectChain* depth = table.effectChains[dressing::kWallDepthChain]) {
    list->Clear();
    {
      cCaptureInto capture(k, list);
      if (table.soldierManager != nullptr) table.soldierManager->RenderReflection();
      RenderBatcherIn(table, 2);
      for (cObjectEntry* object : table.content.batchObjects) {
        if (object == nullptr || object->GetMeshBone() == nullptr) continue;
        if (object == table.content.ballModel || object == table.content.ballShadowModel ||
            object == table.content.ballGlowModel || object == table.content.sidewallModel ||
            object == table.content.reflectionModel || object == table.content.glassModel) {
          continue;
        }
        object->Render();
      }
      table.renderBalls(false);
    }
    RunChain(depth, table.setupPasses.sceneDrawTasks.wallDepth);
  }
  list->Clear();
}

void cRivovidTable::renderBallCubeMap() { m_setupPasses->renderBallCubeMap(); }
void cRivovidTable::renderRain() { m_setupPasses->renderRain(); }
void cRivovidTable::renderReflections() { m_setupPasses->renderReflections(); }
void cRivovidTable::renderSidewallReflections() { m_setupPasses->renderSidewallReflections(); }

}  // namespace zqv
