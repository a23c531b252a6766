// The mirror and weather scenes the set-up passes hand their chains: the
// mirror camera against GLM, what each callback draws and in which order
// (recorded by the draw list), the state each gives back, the side walls'
// camera records over three frames, the glass's stencil reference, and the
// rain and snow spawned into the window.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "../gfx/recording_gl.h"
#include "draw_test_support.h"
#include "dressing_test_support.h"
#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/vr_device.h"
#include "kernel/random.h"
#include "table/mirror_camera.h"
#include "table/setup_passes.h"
#include "table/table_draw_vars.h"

namespace mirror_cases {

using namespace zqv;
using namespace zqv::tabletest;

glm::mat4 G(const MATRIX4& m) { return glm::make_mat4(m.m); }
MATRIX4 FromG(const glm::mat4& g) {
  MATRIX4 m;
  std::memcpy(m.m, glm::value_ptr(g), sizeof m.m);
  return m;
}
// A camera at eye looking at target, as the engine's row-vector view.
MATRIX4 LookAt(glm::vec3 eye, glm::vec3 target) { return FromG(glm::lookAtLH(eye, target, glm::vec3(0, 1, 0))); }
glm::vec3 Reflect(glm::vec3 q, glm::vec3 p, glm::vec3 n) {
  n = glm::normalize(n);
  return q - 2.0f * glm::dot(q - p, n) * n;
}

TEST(MirrorCamera, MirrorsBeforeTheViewAndClipsAtTheMirror) {
  MATRIX4 projection;
  XMatrixPerspective(&projection, 1.0f, 1.25f, 1.0f, 2000.0f);
  struct sCase {
    const char* name;
    glm::vec3 eye, target, point, normal;
  };
  const sCase cases[] = {
      {"glass", {0, 180, -90}, {0, 108, 0}, {0, 115, 0}, {0.1f, 1, 0.05f}},
      {"floor", {0, 180, -90}, {0, 108, 0}, {0, 0.2f, 0}, {0, 1, 0}},
      {"left wall", {0, 180, -90}, {0, 108, 0}, {-300, 150, 0}, {1, 0, 0}},
      {"back wall", {20, 160, -60}, {0, 108, 0}, {0, 150, 400}, {0, 0, -1}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MATRIX4 view = LookAt(c.eye, c.target);
    MATRIX4 mirror;
    XMatrixReflect(&mirror, {c.point.x, c.point.y, c.point.z}, {c.normal.x, c.normal.y, c.normal.z});
    const sMirrorEye eye = MirrorEyeMatrices(view, projection, mirror, {c.point.x, c.point.y, c.point.z},
                                             {c.normal.x, c.normal.y, c.normal.z}, true, false);
    for (glm::vec3 q : {glm::vec3(3, 120, 5), glm::vec3(-40, 60, 90)}) {
      const glm::vec4 mirrored = G(eye.mirroredView) * glm::vec4(q, 1);
      const glm::vec4 expected = G(view) * glm::vec4(Reflect(q, c.point, c.normal), 1);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(mirrored[i], expected[i], 1e-2f) << i;
    }
    // The near plane lies on the mirror: what stands in front of it (the
    // camera's side) is kept, what stands behind it is clipped.
    auto depth = [&](glm::vec3 q) {
      const glm::vec4 clip = G(eye.mirroredProjection) * G(eye.mirroredView) * glm::vec4(q, 1);
      return clip.z / clip.w;
    };
    const glm::vec3 n = glm::normalize(c.normal);
    const glm::vec3 side = glm::cross(n, glm::vec3(0.3f, 0.2f, 0.9f));
    const glm::vec3 onPlane = c.point + 2.0f * side;
    EXPECT_NEAR(depth(onPlane), -1.0f, 1e-3f);
    EXPECT_GT(depth(onPlane + 5.0f * n), -1.0f);
    EXPECT_LT(depth(onPlane - 5.0f * n), -1.0f);
    // The floor keeps its projection on the desktop.
    const sMirrorEye kept = MirrorEyeMatrices(view, projection, mirror, {0, 0, 0}, {0, 1, 0}, true, true);
    ExpectMatrixNear(kept.mirroredProjection, projection, 0.0f, "kept projection");
  }
}

TEST(MirrorCamera, PlayfieldMirrorAndSkyTilt) {
  const float h = 108.0f;
  const glm::vec4 q = G(PlayfieldMirror(h)) * glm::vec4(3, 100, -7, 1);
  EXPECT_FLOAT_EQ(q.x, 3.0f);
  EXPECT_FLOAT_EQ(q.y, 2 * h - 100);
  EXPECT_FLOAT_EQ(q.z, -7.0f);
  EXPECT_FLOAT_EQ(q.w, 1.0f);

  const MATRIX4 view = LookAt({0, 180, -90}, {0, 108, 0});
  const float angle = -0.10471975803375244f;
  const glm::mat4 expected = G(view) * glm::rotate(glm::mat4(1), angle, glm::vec3(1, 0, 0)) *
                             glm::scale(glm::mat4(1), glm::vec3(1, -1, 1)) *
                             glm::translate(glm::mat4(1), glm::vec3(0, -260, 10));
  ExpectMatrixNear(SkyTilt() * view, FromG(expected), 1e-4f, "sky");
}

// A chain that draws the scene it is given straight away.
class DrawingChain : public iTableEffectChain {
 public:
  void ClearTextureBindings() override {}
  void Release() override {}
  void Render(const std::function<void()>& draw) override {
    if (draw) draw();
  }
};

class WeatherWorld : public iTableParticleWorld {
 public:
  WeatherWorld() { world.Init(500); }
  void Destroy() override {}
  cParticleWorld* GetParticleWorld() override { return &world; }
  cParticleWorld world;
};

class MirrorCallbacks : public DressingFixture {
 protected:
  MirrorCallbacks() {
    kernel->m_manCamera = new cManCamera(kernel);
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_d3d->SetGLCalls(&gl);
    kernel->m_manObject->SetDrawQueryList(&list);
    kernel->m_manCamera->Push(cManCamera::PUSH_3D, 1);  // the scene's level
    MATRIX4 projection;
    XMatrixPerspective(&projection, 1.0f, 1.25f, 1.0f, 2000.0f);
    kernel->m_manCamera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
    SetView(LookAt({0, 180, -90}, {0, 108, 0}));
  }
  ~MirrorCallbacks() override {
    kernel->m_manObject->SetDrawQueryList(nullptr);
    table.reset();
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
  }
  void SetView(const MATRIX4& view) { kernel->m_manCamera->SetMatrix(cManCamera::MATRIX_VIEW, view.m); }
  MATRIX4 Camera(int32_t type) {
    MATRIX4 m;
    kernel->m_manCamera->GetMatrix(m.m, type);
    return m;
  }
  // Runs a callback and checks it gives back culling and the camera level.
  std::vector<std::string> Drawn(const std::function<void()>& callback) {
    list.draws.clear();
    const int32_t level = kernel->m_manCamera->GetLevel();
    kernel->m_d3d->QueueRenderState(CXD3D_RS_CULLOVERRIDE, 0);
    callback();
    EXPECT_EQ(kernel->m_d3d->GetRenderState(CXD3D_RS_CULLOVERRIDE), 0) << "culling given back";
    EXPECT_EQ(kernel->m_manCamera->GetLevel(), level) << "camera level given back";
    return list.Names();
  }
  int32_t Clears() {
    int32_t n = 0;
    for (const std::string& call : gl.Take()) n += call.rfind("Clear 0x", 0) == 0 ? 1 : 0;
    return n;
  }

  RecordingGL gl;
  RecordingDrawList list;
};

TEST_F(MirrorCallbacks, PlayfieldMirrorDrawsTheTableButItsPlayfieldThenTheFlippers) {
  table->measures.playfieldHeight = 108;
  table->content.tableModel = MakeObject("demo", {});
  for (const char* name : {"rail", "playfield", "post", "playfield_stage_1"}) {
    AddBoxMesh(table->content.tableModel, name, 0, 5, {-1, 100, -1}, {1, 110, 1});
  }
  table->content.mainModel = MakeObject("flipper", {});
  AddBoxMesh(table->content.mainModel, "kar01", 0, 5, {-1, 108, -1}, {1, 109, 1});
  for (cObjectEntry* model : {table->content.tableModel, table->content.mainModel}) {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      SetWord(mesh, &sMeshRenderState::Visible, 1);
    }
  }
  const MATRIX4 view = Camera(cManCamera::MATRIX_VIEW);
  EXPECT_EQ(Drawn([&] { table->drawPlayfieldReflection(); }), (std::vector<std::string>{"rail", "post", "kar01"}));
  ExpectMatrixNear(Camera(cManCamera::MATRIX_VIEW), view, 0.0f, "the view given back");
}

TEST_F(MirrorCallbacks, GlassImageIsMaskedOnlyWithTheRoomAndTheGlassMesh) {
  cObjectEntry* glass = MakeObject("glass", {});
  AddBoxMesh(glass, "uveg", 0, 5, {-20, 115, -40}, {20, 116, 40});
  table->content.glassModel = glass;
  table->content.dmdModel = MakeObject("dmd", {});
  AddBoxMesh(table->content.dmdModel, "dmd_screen", 0, 5, {-5, 150, 40}, {5, 160, 41});
  cObjectEntry* box = MakeObject("box", {});
  for (const char* name : {"side", "backglass", "backbox"}) AddBoxMesh(box, name, 0, 5, {-1, 1, -1}, {1, 2, 1});
  SetWord(box->GetMesh("backbox"), &sMeshRenderState::Optimized, 4);  // drawn though batched
  for (cObjectEntry* model : {glass, table->content.dmdModel, box}) {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      SetWord(mesh, &sMeshRenderState::Visible, 1);
    }
  }
  table->settings.backgroundMode = 0;
  const std::vector<std::string> image{"dmd_screen", "backbox", "backglass"};

  struct sCase {
    int32_t cabinet, background;
    bool masked;
  };
  for (const sCase& c : {sCase{0, 1, true}, sCase{1, 1, false}, sCase{0, 0, false}, sCase{0, 2, false}}) {
    Var("cabinet_mode")->SetInt(c.cabinet);
    Var("options_background")->SetInt(c.background);
    gl.Take();
    std::vector<std::string> expected = image;
    if (c.masked) expected.insert(expected.begin(), "uveg");
    EXPECT_EQ(Drawn([&] { table->drawGlassReflection(); }), expected) << c.cabinet << c.background;
    EXPECT_EQ(Int("isReflectionRender"), 0);
    EXPECT_EQ(kernel->m_d3d->GetRenderState(CXD3D_RS_STENCILENABLE), 0) << "stencil test off";
  }

  // The reference runs 1 to 254 and starts again at 1.
  Var("cabinet_mode")->SetInt(0);
  Var("options_background")->SetInt(1);
  table->setupPasses.glassStencilRef = 0;
  for (int32_t expected = 1; expected <= 256; ++expected) {
    table->drawGlassReflection();
    ASSERT_EQ(table->setupPasses.glassStencilRef, expected <= 254 ? expected : expected - 254);
  }

  // A glass object without "uveg": no clear, no mask.
  glass->GetMesh("uveg")->Name = "other";
  glass->RebuildMeshIndex();
  gl.Take();
  const int32_t reference = table->setupPasses.glassStencilRef;
  table->drawGlassReflection();
  EXPECT_EQ(Clears(), 0);
  EXPECT_EQ(table->setupPasses.glassStencilRef, reference);
}

TEST_F(MirrorCallbacks, GlassPlaneComesFromTheFirstTriangle) {
  cObjectEntry* glass = MakeObject("glass", {});
  cMesh* mesh = AddBoxMesh(glass, "uveg", 0, 5, {-20, 115, -40}, {20, 117, 40});
  VECTOR3 point, normal;
  GlassMirrorPlane(glass, &point, &normal);
  EXPECT_FLOAT_EQ(point.y, 116.0f);
  // The box's first triangle (0, 2, 3) lies in the face z = -40.
  EXPECT_FLOAT_EQ(std::fabs(normal.z), 1.0f);
  EXPECT_FLOAT_EQ(normal.x, 0.0f);

  // Three vertices on one point: the zero cross product is kept as it is.
  {
    cLockedElements<uint32_t> t(mesh->GetIndexBuffer(), BUFFER_LOCK_WRITE);
    t[0] = t[1] = t[2] = 5;
  }
  GlassMirrorPlane(glass, &point, &normal);
  EXPECT_FALSE(HasMirrorNormal(normal));
  GlassMirrorPlane(nullptr, &point, &normal);
  EXPECT_FALSE(HasMirrorNormal(normal));
}

TEST_F(MirrorCallbacks, WallsAreRefreshedInTurnWithTheCameraTheyWereDrawnWith) {
  for (int32_t slot : {7, 8, 9}) table->effectChains[static_cast<size_t>(slot)] = new DrawingChain;
  table->content.sidewallModel = MakeObject("sidewall", {});
  AddBoxMesh(table->content.sidewallModel, "left_wall", 0, 5, {-300, 100, -500}, {-299, 400, 500});
  AddBoxMesh(table->content.sidewallModel, "right_wall", 0, 5, {299, 100, -500}, {300, 400, 500});
  AddBoxMesh(table->content.sidewallModel, "back_wall", 0, 5, {-300, 100, 499}, {300, 400, 500});
  table->settings.sidewallReflection = 1;
  const MATRIX4 projection = Camera(cManCamera::MATRIX_PROJECTION);
  const MATRIX4 identity = sMeshRenderState().ModelMatrix;
  for (const auto& record : table->setupPasses.wallReflection)
    ExpectMatrixNear(record.view[0], identity, 0, "before any frame");

  const int32_t walls[3] = {1, 2, 0};  // right, back, left from a fresh process
  const VECTOR3 normals[3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
  MATRIX4 views[3];
  for (int frame = 0; frame < 3; ++frame) {
    views[frame] = LookAt({10.0f * static_cast<float>(frame), 180, -90}, {0, 108, 0});
    SetView(views[frame]);
    const int32_t level = kernel->m_manCamera->GetLevel();
    table->renderSidewallReflections();
    EXPECT_EQ(kernel->m_manCamera->GetLevel(), level);
    const int32_t wall = walls[frame];
    const auto& record = table->setupPasses.wallReflection[static_cast<size_t>(wall)];
    ExpectMatrixNear(record.view[0], views[frame], 0, "the view of the frame that drew it");
    ExpectMatrixNear(record.projection[0], projection, 0, "projection");
    VECTOR3 centre =
        table->content.sidewallModel->GetMesh(wall == 0   ? "left_wall"
                                              : wall == 1 ? "right_wall"
                                                          : "back_wall")
            ->GetBoundingBox(true)
            .GetCenter();
    MATRIX4 mirror;
    XMatrixReflect(&mirror, centre, normals[wall]);
    sMirrorEye eye = MirrorEyeMatrices(views[frame], projection, mirror, centre, normals[wall], true, false);
    ExpectMatrixNear(record.refView[0], eye.mirroredView, 0, "mirrored view");
    for (int i : {1, 5, 9}) eye.mirroredProjection.m[i] = -eye.mirroredProjection.m[i];
    ExpectMatrixNear(record.refProjection[0], eye.mirroredProjection, 0, "oblique, unflipped");
    EXPECT_EQ(record.cameraPos[1].x, 0.0f);
  }
  // Older walls keep the view of their own frame.
  ExpectMatrixNear(table->setupPasses.wallReflection[1].view[0], views[0], 0, "right wall, frame 0");

  // The wall mirror itself writes no eye position on the desktop.
  table->setupPasses.wallReflection[2].cameraPos[0] = {0, 0, 0};
  table->setupPasses.wall = 2;
  table->drawWallReflection({0, 150, 500}, {0, 0, -1});
  EXPECT_EQ(table->setupPasses.wallReflection[2].cameraPos[0].x, 0.0f);
  EXPECT_EQ(table->setupPasses.wallReflection[2].cameraPos[0].y, 0.0f);
  EXPECT_EQ(table->setupPasses.wallReflection[2].cameraPos[0].z, 0.0f);
}

// The generator's next value as the weather takes it.
int32_t NextOf(uint32_t* seed) {
  *seed = *seed * 214013u + 2531011u;
  return static_cast<int32_t>((*seed >> 16) & 0x7FFF) % 32767;
}

TEST_F(MirrorCallbacks, RainAndSnowSpawnBurstsBelowTheirCaps) {
  auto* rain = new WeatherWorld;
  auto* snow = new WeatherWorld;
  table->particleWorlds[0] = rain;
  table->particleWorlds[1] = snow;
  table->effectChains[5] = new DrawingChain;

  // The first drop and flake against the formulas.
  SetRandomSeed(77);
  uint32_t seed = 77;
  const sParticleDesc drop = WeatherParticle(false);
  const float x = static_cast<float>(NextOf(&seed)) * 1200.0f / 32767.0f - 600.0f;
  const float y = static_cast<float>(NextOf(&seed)) * 300.0f / 32767.0f + 400.0f;
  const float z = static_cast<float>(NextOf(&seed)) * 500.0f / 32767.0f - 250.0f + 600.0f;
  const float vy = static_cast<float>(NextOf(&seed)) * 250.0f / 32767.0f - 1050.0f;
  EXPECT_EQ(drop.position.x, x);
  EXPECT_EQ(drop.position.y, y);
  EXPECT_EQ(drop.position.z, z);
  EXPECT_EQ(drop.velocity.y, vy);
  EXPECT_EQ(drop.life, static_cast<float>(static_cast<double>(y) * 1.2 / -static_cast<double>(vy)));
  EXPECT_EQ(drop.size, 15.1f);
  EXPECT_EQ(drop.growth, 0.0f);
  EXPECT_EQ(drop.colour, 0xFF886644u);
  EXPECT_EQ(drop.rotation, 0.0f);
  const sParticleDesc flake = WeatherParticle(true);
  for (int i = 0; i < 3; ++i) NextOf(&seed);
  const float fall = static_cast<float>(NextOf(&seed)) * 50.0f / 32767.0f - 150.0f;
  EXPECT_EQ(flake.velocity.y, fall);
  EXPECT_EQ(flake.rotation, static_cast<float>(NextOf(&seed) * 6.2831854820251465 / 32767.0));
  EXPECT_EQ(flake.spin, static_cast<float>((2.0 * NextOf(&seed) / 32767.0 - 1.0) * 0.03));
  EXPECT_EQ(flake.size, 11.1f);
  EXPECT_EQ(flake.colour, 0xFFFFFFFFu);
  EXPECT_GE(flake.velocity.y, -150.0f);
  EXPECT_LE(flake.velocity.y, -100.0f);

  auto live = [](cParticleWorld& world) {
    int32_t n = 0;
    for (int32_t slot = 0; slot < world.GetSlotCount(); ++slot) n += world.IsFree(slot) ? 0 : 1;
    return n;
  };
  sParticleDesc lasting;
  lasting.life = 1000.0f;
  for (int32_t i = 0; i < 159; ++i) rain->world.Spawn(lasting);
  // The particles draw with their own shader: no override while they move.
  AddShader("standard");
  cShader* overrideSeen = reinterpret_cast<cShader*>(1);
  // The fixture's clock is not a frame clock: the particles stand still.
  rain->world.m_update = [&](const sParticleDesc&, sParticleDesc&, float) {
    overrideSeen = kernel->m_manShader->GetOverride();
  };
  snow->world.m_update = [](const sParticleDesc&, sParticleDesc&, float) {};
  table->settings.rainMode = 1;
  table->renderRain();
  EXPECT_EQ(live(rain->world), 169);
  EXPECT_EQ(overrideSeen, nullptr);
  rain->world.Clear();
  for (int32_t i = 0; i < 160; ++i) rain->world.Spawn(lasting);
  table->renderRain();
  EXPECT_EQ(live(rain->world), 160) << "at the cap nothing is added";

  // Modes 2 and above snow; 0 and below nothing.
  for (int32_t mode : {2, 3, 0, -1}) {
    snow->world.Clear();
    rain->world.Clear();
    table->settings.rainMode = mode;
    table->renderRain();
    EXPECT_EQ(live(snow->world), mode >= 2 ? 10 : 0) << mode;
    EXPECT_EQ(live(rain->world), 0) << mode;
  }
}

}  // namespace mirror_cases

namespace mirror_cases {

TEST_F(MirrorCallbacks, InVrBothEyesAreMirroredFromTheirLiveMatricesAndTheOverridesEnd) {
  kernel->m_d3d->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  kernel->m_d3d->CreateVRDevice();
  auto* vr = dynamic_cast<cNullVRDevice*>(kernel->m_d3d->GetVRDevice());
  ASSERT_NE(vr, nullptr) << "without a registered factory the device has no runtime";
  MATRIX4 projection;
  XMatrixPerspective(&projection, 1.2f, 1.0f, 1.0f, 2000.0f);
  const MATRIX4 eyes[2] = {LookAt({-3, 180, -90}, {0, 108, 0}), LookAt({3, 180, -90}, {0, 108, 0})};
  for (int32_t e = 0; e < 2; ++e) vr->SetLiveEye(e, eyes[e], projection);
  // A mirror left over from elsewhere is not the start of this one.
  vr->SetEyeOverride(projection, projection);
  vr->SetProjectionOverride(eyes[0], eyes[1]);

  const MATRIX4 desktopView = Camera(cManCamera::MATRIX_VIEW);
  table->setupPasses.wall = 0;
  const VECTOR3 point{-300, 150, 0}, normal{1, 0, 0};
  table->drawWallReflection(point, normal);
  MATRIX4 mirror;
  XMatrixReflect(&mirror, point, normal);
  for (int32_t e = 0; e < 2; ++e) {
    const auto& record = table->setupPasses.wallReflection[0];
    const sMirrorEye expected = MirrorEyeMatrices(eyes[e], projection, mirror, point, normal, false, false);
    ExpectMatrixNear(record.view[e], eyes[e], 0, "live eye");
    ExpectMatrixNear(record.refView[e], expected.mirroredView, 0, "mirrored eye");
    ExpectMatrixNear(record.refProjection[e], expected.mirroredProjection, 0, "oblique, not flipped");
    EXPECT_NEAR(record.cameraPos[e].x, e == 0 ? -3.0f : 3.0f, 1e-3f);
    EXPECT_NEAR(record.cameraPos[e].y, 180.0f, 1e-3f);
  }
  EXPECT_FALSE(vr->eyeOverrideActive);
  EXPECT_FALSE(vr->projectionOverrideActive);
  ExpectMatrixNear(Camera(cManCamera::MATRIX_VIEW), desktopView, 0, "the desktop camera is not the VR eyes'");
}

}  // namespace mirror_cases
