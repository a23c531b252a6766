// The set-up passes before each frame, without a device: what the ball light
// map queues, where the cube map stands and what it shows, which chains the
// weather and mirror passes run with which flags, the side-wall rotation,
// and the dynamic light handed to recording lamp lightmap renderers.
#include "table/setup_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dressing_test_support.h"
#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "kernel/clock.h"
#include "script/lamps.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"

namespace setup_pass_cases {

using namespace zqv;
using namespace zqv::tabletest;

// Runs the draw it is given after logging its name.
class LoggingChain : public iTableEffectChain {
 public:
  LoggingChain(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void ClearTextureBindings() override {}
  void Release() override {}
  void Render(const std::function<void()>& draw) override {
    m_log.push_back(m_name);
    draw();
  }

 private:
  CallLog& m_log;
  std::string m_name;
};

struct sSphere {
  VECTOR3 position{0, 0, 0};
  VECTOR3 colour{0, 0, 0};
  float size = 0.0f;
};
struct sColourMode {
  int32_t mode = -1;
  VECTOR3 colour{0, 0, 0};
};

// Keeps what the table writes; its light array is set by the test.
class InputRecorder : public LightmapStandIn {
 public:
  InputRecorder(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void SetFlipperInputs(int32_t count, const VECTOR4* p, const VECTOR4* r, const VECTOR4* s) override {
    flipperPos.assign(p, p + count);
    flipperRot.assign(r, r + count);
    flipperSize.assign(s, s + count);
  }
  void SetBallInputs(int32_t count, const VECTOR4* p) override { balls.assign(p, p + count); }
  void SetLightSphere(const std::string& key, const VECTOR3& p, const VECTOR3& c, float size) override {
    spheres[key] = {p, c, size};
  }
  void RemoveLightSphere(const std::string& key) override { spheres.erase(key); }
  void SetRenderFlags(int32_t raytrace, uint8_t ballLight, uint8_t caustics) override {
    flags = {raytrace, ballLight, caustics};
  }
  void SetColourMode(int32_t n, int32_t mode, const VECTOR3& colour) override { colourModes[n] = {mode, colour}; }
  void Render() override { m_log.push_back(m_name + " Render"); }
  int32_t GetLightArray(const VECTOR4** entries) const override {
    *entries = lights.data();
    return static_cast<int32_t>(lights.size());
  }

  std::vector<VECTOR4> flipperPos, flipperRot, flipperSize, balls, lights;
  std::map<std::string, sSphere> spheres;
  std::vector<int32_t> flags;
  std::map<int32_t, sColourMode> colourModes;

 private:
  CallLog& m_log;
  std::string m_name;
};

// A hinge that reads a fixed angle.
class FixedJoint : public BPhysis_Joint {
 public:
  FixedJoint(BPhysis_Object* object, float angle) : BPhysis_Joint(object, 4), m_angle(angle) {}
  float getPosition() override { return m_angle; }
  void createHinge() override {}
  void createBallJoint() override {}
  void createSlider() override {}

 private:
  float m_angle;
};

class SetupPasses : public DressingFixture {
 protected:
  SetupPasses() {
    kernel->m_manCamera = new cManCamera(kernel);
    for (int r = 0; r < 3; ++r) {
      renderers[r] = new InputRecorder(log, std::to_string(r));
      table->lampLightmaps[static_cast<size_t>(r)] = renderers[r];
    }
  }
  ~SetupPasses() override {
    table.reset();
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
  }
  void Chains(std::initializer_list<std::pair<int32_t, const char*>> slots) {
    for (const auto& [slot, name] : slots) table->effectChains[static_cast<size_t>(slot)] = new LoggingChain(log, name);
  }
  CallLog Take() {
    CallLog taken;
    taken.swap(log);
    return taken;
  }
  void SetAnchor(float x, float y, float z) {
    table->tableMatrix.m[12] = x;
    table->tableMatrix.m[13] = y;
    table->tableMatrix.m[14] = z;
  }
  // A shader with the flipper shaders' light uniforms.
  cShader* LightArrayShader(const std::string& name) {
    AddFile("shader/" + name + ".cxsh",
            "<shader><uniforms><vec4 name=\"lightArray\" size=\"40\"/><int name=\"lightArrayNum\"/></uniforms>"
            "<vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
            "<pixel>gl_FragColor = lightArray[0] * float(lightArrayNum);</pixel></shader>");
    return kernel->m_manShader->GetShader("shader/", name, 1);
  }

  InputRecorder* renderers[3] = {};
};

TEST_F(SetupPasses, BallLightMapQueuesTheLitLampsWhereTheyStandOnThePlayfield) {
  XMLEventBase& script = LoadScript("");
  table->measures.playfieldBoxMin = {-10, 100, -20};
  table->measures.playfieldBoxMax = {10, 110, 20};
  SetAnchor(1, 0, 2);  // the box moves with the table, so the places do not
  cObjectEntry* model = MakeObject("lamps", {});
  struct sCase {
    const char* name;
    int32_t device, opacity;
    VECTOR3 at;
    float u, v, scale;
    uint32_t colour;
  };
  const sCase cases[] = {
      {"biglamp_full", 21, 255, {0, 0, 0}, 0.5f, 0.5f, 1.0f, 0x0D529090u},      // (144, 144, 82, 13)
      {"biglamp_half", 21, 128, {-10, 0, -20}, 0.0f, 1.0f, 1.0f, 0x03142323u},  // (35, 35, 20, 3)
      {"lamp_max", 19, 255, {10, 0, 20}, 1.0f, 0.0f, 0.4f, 0x99993F19u},        // uv (0.1, 0.25), a 153
  };
  for (const sCase& c : cases) {
    cMesh* mesh = AddBoxMesh(model, c.name, c.device, 5, {-0.1f, 0, -0.1f}, {0.1f, 0.1f, 0.1f});
    MatrixTranslation(&mesh->BaseMatrix, c.at.x, c.at.y, c.at.z);
    SetWord(mesh, &sMeshRenderState::Opacity, c.opacity);
    script.getLamps()->addMesh(3, mesh);
  }
  {
    GFXVertexBuffer* first = model->GetMesh("lamp_max")->GetVertexBuffer()->LockElements(BUFFER_LOCK_WRITE);
    first->u = 0.1f;
    first->v = 0.25f;
    model->GetMesh("lamp_max")->GetVertexBuffer()->Unlock();
  }
  // A dark lamp and a mesh of another kind queue nothing.
  SetWord(AddBoxMesh(model, "dark", 21, 5, {0, 0, 0}, {1, 1, 1}), &sMeshRenderState::Opacity, 10);
  script.getLamps()->addMesh(4, model->GetMesh("dark"));
  SetWord(AddBoxMesh(model, "glow", 20, 5, {0, 0, 0}, {1, 1, 1}), &sMeshRenderState::Opacity, 255);
  script.getLamps()->addMesh(4, model->GetMesh("glow"));

  const std::vector<sBallLightQuad> quads = BallLightQuads(*table);
  ASSERT_EQ(quads.size(), std::size(cases));
  for (size_t i = 0; i < quads.size(); ++i) {
    EXPECT_EQ(quads[i].device, cases[i].device) << cases[i].name;
    EXPECT_NEAR(quads[i].u, cases[i].u, 1e-5f) << cases[i].name;
    EXPECT_NEAR(quads[i].v, cases[i].v, 1e-5f) << cases[i].name;
    EXPECT_FLOAT_EQ(quads[i].scale, cases[i].scale) << cases[i].name;
    EXPECT_EQ(quads[i].colour, cases[i].colour) << cases[i].name << std::hex << " " << quads[i].colour;
  }
}

TEST_F(SetupPasses, CubeMapStandsAtTheBallOrTheFlippersAndLeavesTheBallOut) {
  cObjectEntry* flipper = MakeObject("flipper", {});
  MatrixTranslation(&AddBoxMesh(flipper, "kar01", 4, 5, {0, 0, 0}, {1, 1, 1})->BaseMatrix, -6.0f, 0, 0);
  MatrixTranslation(&AddBoxMesh(flipper, "kar02", 5, 5, {0, 0, 0}, {1, 1, 1})->BaseMatrix, 3.0f, 0, 0);
  table->measures.playfieldHeight = 108.0f;
  MakeWorld();
  AddBall()->setPosition({1.0f, 109.0f, -20.0f});
  table->waitPhysicsIdle();  // the frame's wait stores where the ball is

  auto near = [](const VECTOR3& a, const VECTOR3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
  };
  const VECTOR3 atBall = CubeMapCentre(*table);
  EXPECT_TRUE(near(atBall, {1.2f, 109.2f, -19.8f})) << atBall.x << " " << atBall.y << " " << atBall.z;
  table->settings.ingameOptionsPage = 1;
  const VECTOR3 atFlippers = CubeMapCentre(*table);
  EXPECT_TRUE(near(atFlippers, {-1.3f, 109.9f, -34.8f})) << atFlippers.x << " " << atFlippers.y << " " << atFlippers.z;

  table->content.ballModel = MakeObject("ball", {});
  table->content.ballShadowModel = MakeObject("ballshadow", {});
  table->content.reflectionModel = MakeObject("reflection", {});
  EXPECT_FALSE(DrawnInCubeMap(*table, table->content.ballModel));
  EXPECT_FALSE(DrawnInCubeMap(*table, table->content.ballShadowModel));
  EXPECT_TRUE(DrawnInCubeMap(*table, flipper));
  for (int32_t mode : {0, 1, 2, 3}) {
    table->settings.reflectionMode = mode;
    EXPECT_EQ(DrawnInCubeMap(*table, table->content.reflectionModel), mode == 2) << mode;
  }
}

TEST_F(SetupPasses, WeatherRunsTheWindowChainsWithTheRainOrSnowView) {
  Chains({{4, "rain"}, {5, "window"}, {6, "window2"}});
  table->setupPasses.sceneDrawTasks.rainWindow = [&] { log.push_back("rain view"); };
  table->setupPasses.sceneDrawTasks.snowWindow = [&] { log.push_back("snow view"); };
  table->setupPasses.sceneDrawTasks.secondWindow = [&] { log.push_back("second view"); };
  table->settings.rainMode = 0;
  table->renderRain();
  EXPECT_TRUE(Take().empty());
  table->settings.rainMode = 1;
  table->renderRain();
  EXPECT_EQ(Take(), (CallLog{"window", "rain view", "window2", "second view", "rain"}));
  table->settings.rainMode = 2;
  table->renderRain();
  EXPECT_EQ(Take(), (CallLog{"window", "snow view", "window2", "second view", "rain"}));
}

TEST_F(SetupPasses, ReflectionsRunTheirChainsByTheSettingsWithTheReflectionFlagsUp) {
  Chains({{0, "playfield"}, {1, "floor"}, {2, "glass"}, {3, "backglass"}});
  cShader* glass = AddShader("rain_glass", {{"int", "isReflection"}});
  auto flags = [&] {
    log.push_back("flags " + std::to_string(Int("isReflectionRender")) +
                  std::to_string(IntUniform(glass, "isReflection")));
  };
  table->setupPasses.sceneDrawTasks.floorReflection = flags;
  table->setupPasses.sceneDrawTasks.playfieldReflection = flags;
  table->setupPasses.sceneDrawTasks.glassReflection = flags;
  table->setupPasses.sceneDrawTasks.backglassReflection = flags;

  struct sCase {
    int32_t background, backgroundMode, reflectionMode, backglassEnabled;
    CallLog expected;
  };
  const sCase cases[] = {
      {1, 1, 3, 1, {"floor", "flags 11", "playfield", "flags 11", "glass", "flags 11", "backglass", "flags 11"}},
      {1, 0, 2, 0, {"glass", "flags 11"}},
      {0, 1, 0, 1, {"glass", "flags 11", "backglass", "flags 11"}},
  };
  for (const sCase& c : cases) {
    table->settings.backgroundReflection = c.background;
    table->settings.backgroundMode = c.backgroundMode;
    table->settings.reflectionMode = c.reflectionMode;
    Var("backglass_enabled")->SetInt(c.backglassEnabled);
    table->renderReflections();
    EXPECT_EQ(Take(), c.expected) << c.background << c.backgroundMode << c.reflectionMode << c.backglassEnabled;
    EXPECT_EQ(Int("isReflectionRender"), 0);
    EXPECT_EQ(IntUniform(glass, "isReflection"), 0);
  }
}

TEST_F(SetupPasses, SideWallsAreMirroredOnePerFrameRightBackLeftWithTheirRecords) {
  Chains({{7, "left"}, {8, "right"}, {9, "back"}, {10, "depth"}});
  table->content.sidewallModel = MakeObject("sidewall", {});
  AddBoxMesh(table->content.sidewallModel, "left_wall", 0, 5, {-30, 100, -50}, {-29, 140, 50});
  AddBoxMesh(table->content.sidewallModel, "right_wall", 0, 5, {29, 100, -50}, {30, 140, 50});
  AddBoxMesh(table->content.sidewallModel, "back_wall", 0, 5, {-30, 100, 49}, {30, 140, 50});
  table->setupPasses.sceneDrawTasks.wallMirror = [&](cMesh* wall, const VECTOR3& centre, const VECTOR3& size,
                                                     const VECTOR3& normal) {
    char text[160];
    std::snprintf(text, sizeof text, "%s at %g %g %g size %g %g %g normal %g %g %g", wall->GetName().c_str(), centre.x,
                  centre.y, centre.z, size.x, size.y, size.z, normal.x, normal.y, normal.z);
    log.push_back(text);
  };
  table->setupPasses.sceneDrawTasks.wallDepth = [&] { log.push_back("depth view"); };

  table->settings.sidewallReflection = 0;
  table->renderSidewallReflections();
  EXPECT_TRUE(Take().empty()) << "mirrors off";

  table->settings.sidewallReflection = 1;
  cDrawQueryList outer(nullptr);  // a capture the passes must give back
  kernel->m_manObject->SetDrawQueryList(&outer);
  const char* walls[3][2] = {{"right", "right_wall at 29.5 120 0 size 1 40 100 normal -1 0 0"},
                             {"back", "back_wall at 0 120 49.5 size 60 40 1 normal 0 0 -1"},
                             {"left", "left_wall at -29.5 120 0 size 1 40 100 normal 1 0 0"}};
  const int32_t records[3] = {1, 2, 0};
  for (int frame = 0; frame < 3; ++frame) {
    kernel->m_manCamera->SetEye({0.0f, 200.0f, static_cast<float>(frame)});
    SetAnchor(0.0f, 0.0f, 0.5f * static_cast<float>(frame));
    table->renderSidewallReflections();
    EXPECT_EQ(Take(), (CallLog{walls[frame][0], walls[frame][1], "depth", "depth view"})) << frame;
    const auto& record = table->setupPasses.wallReflection[static_cast<size_t>(records[frame])];
    EXPECT_FLOAT_EQ(record.cameraPos[0].z, static_cast<float>(frame)) << "the eye of that frame";
    EXPECT_FLOAT_EQ(record.tableOffset.z, 0.5f * static_cast<float>(frame)) << "the anchor of that frame";
  }
  EXPECT_EQ(kernel->m_manObject->GetDrawQueryList(), &outer);
  kernel->m_manObject->SetDrawQueryList(nullptr);
}

TEST_F(SetupPasses, LightmapPassFollowsTheRefreshRateRequestsAndAlternation) {
  cXTimer* timer = kernel->m_clock->GetTimer("generateLightMap");
  const int32_t starts = timer->GetStarts();
  // The first two passes after start-up: renderers 0 and 1, then 0 and 2.
  table->generateLightMap();
  table->generateLightMap();
  EXPECT_EQ(Take(), (CallLog{"0 Render", "1 Render", "0 Render", "2 Render"}));

  table->settings.lightmapRefreshRate = 3;
  for (int i = 0; i < 3; ++i) table->generateLightMap();
  EXPECT_EQ(Take().size(), 2u) << "one pass in three calls";
  EXPECT_EQ(timer->GetStarts() - starts, 5) << "the timer runs on every call";

  // A request runs all three at once, also between refreshes, and is cleared.
  table->settings.lightmapRequest = 1;
  table->generateLightMap();
  EXPECT_EQ(Take(), (CallLog{"0 Render", "1 Render", "2 Render"}));
  EXPECT_EQ(table->settings.lightmapRequest, 0);
}

TEST_F(SetupPasses, FlippersAndBallsAreHandedOverRelativeToTheAnchor) {
  XPhysis& world = MakeWorld();
  cObjectEntry* flippers = MakeObject("flipper", {});
  AddBoxMesh(flippers, "kar01", 4, 1, {-7, 108, -32}, {-1, 109, -30});
  AddBoxMesh(flippers, "kar02", 5, 1, {1, 108, -32}, {7, 109, -30});
  flippers->RecreatePhysics(&world);
  for (cMesh* mesh = flippers->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    mesh->GetPhysics()->addJointFront(new FixedJoint(mesh->GetPhysics(), 0.3f));
  }
  world.storeTransforms();  // the angles as the last step left them
  SetAnchor(1.0f, 2.0f, 3.0f);
  table->ballCount = 3;
  Var("ball_usage[0]")->SetInt(0);
  Var("ball_usage[1]")->SetInt(1);  // parked
  Var("ball_usage[2]")->SetInt(0);
  table->settings.raytraceMode = 5;
  table->settings.ballKind[0] = 1;
  table->generateLightMap();

  const InputRecorder& main = *renderers[0];
  ASSERT_EQ(main.flipperRot.size(), 2u);
  EXPECT_NEAR(main.flipperRot[0].x, std::sin(-0.3f), 1e-6f) << "left angles negated";
  EXPECT_NEAR(main.flipperRot[0].z, std::cos(0.3f), 1e-6f);
  EXPECT_NEAR(main.flipperRot[1].x, std::sin(0.3f), 1e-6f);
  EXPECT_NEAR(main.flipperPos[0].x, -5.0f, 1e-4f);
  EXPECT_NEAR(main.flipperPos[0].y, 106.5f, 1e-4f);
  EXPECT_NEAR(main.flipperPos[0].z, -34.0f, 1e-4f);
  EXPECT_NEAR(main.flipperSize[1].x, 3.0f, 1e-4f);
  EXPECT_NEAR(main.flipperSize[1].y, 0.8f, 1e-4f);
  ASSERT_EQ(main.balls.size(), 2u) << "the parked slot gives no ball";
  EXPECT_NEAR(main.balls[0].x, -1.0f, 1e-6f) << "ball matrices are identity here, less the anchor";
  EXPECT_EQ(main.flags, (std::vector<int32_t>{5, 1, 0}));
  EXPECT_EQ(renderers[1]->flags, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(SetupPasses, LowerLedsOfTheLedBallLightThePlayfieldByTheirSlotsKey) {
  table->content.ballModel = MakeObject("ball", {});
  // led00 0.5 below the centre, led01 at its height, led02 above it.
  AddBoxMesh(table->content.ballModel, "led_ball_led00", 0, 5, {0.05f, -0.55f, 0.15f}, {0.15f, -0.45f, 0.25f});
  AddBoxMesh(table->content.ballModel, "led_ball_led01", 0, 5, {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
  AddBoxMesh(table->content.ballModel, "led_ball_led02", 0, 5, {-0.1f, 0.2f, -0.1f}, {0.1f, 0.4f, 0.1f});
  table->settings.ballKind[3] = 1;
  table->ballCount = 2;
  SetAnchor(1.0f, 2.0f, 3.0f);
  Var("ball_usage[0]")->SetInt(0);
  Var("ball_usage[1]")->SetInt(1);
  InputRecorder& main = *renderers[0];
  main.spheres["ball_usage[0]led_ball_led01"] = {};  // lit on an earlier pass
  main.spheres["ball_usage[1]led_ball_led00"] = {};
  table->generateLightMap();

  ASSERT_EQ(main.spheres.size(), 1u) << "only the lower LED of the ball in play";
  const sSphere& led = main.spheres.at("ball_usage[0]led_ball_led00");
  // k = 0.5: four times the LED's offset across, 2.0 below the centre.
  EXPECT_NEAR(led.position.x, 0.4f - 1.0f, 1e-5f);
  EXPECT_NEAR(led.position.y, -2.0f - 2.0f, 1e-5f);
  EXPECT_NEAR(led.position.z, 0.8f - 3.0f, 1e-5f);
  EXPECT_NEAR(led.size, 0.045f, 1e-6f);
  EXPECT_NEAR(led.colour.x, 127.5f, 1e-3f) << "w = 0.5";
  EXPECT_NEAR(led.colour.z, 0.0f, 1e-6f);
  EXPECT_EQ(main.flags[2], 1) << "caustics with the LED ball";

  // The preview: slot 0's key whatever the ball count, no ball handed over.
  cObjectEntry* flipper = MakeObject("flipper", {});
  AddBoxMesh(flipper, "kar01", 4, 5, {0, 0, 0}, {1, 1, 1});
  table->settings.ingameOptionsPage = 1;
  table->ballCount = 2;
  main.spheres["ball_usage[1]led_ball_led03"] = {};
  table->generateLightMap();
  EXPECT_TRUE(main.balls.empty());
  ASSERT_FALSE(main.spheres.empty());
  for (const auto& [key, sphere] : main.spheres) EXPECT_EQ(key.rfind("ball_usage[0]led_ball_led", 0), 0u) << key;
}

TEST_F(SetupPasses, LedColouringAndTheLightArrayReachTheFlipperShaders) {
  cShader* shaders[2] = {LightArrayShader("kar_dynamics"), LightArrayShader("kar_static")};
  renderers[0]->lights = {{1, 2, 3, 0.5f}, {4, 5, 6, 0.25f}};
  table->settings.ledMode = 3;
  table->settings.ledColor = {255, 128, 0};
  table->generateLightMap();

  for (InputRecorder* renderer : {renderers[0], renderers[1]}) {
    ASSERT_EQ(renderer->colourModes.size(), 56u);
    for (int32_t n = 0; n < 55; ++n) {
      EXPECT_EQ(renderer->colourModes[n].mode, 3) << n;
      EXPECT_NEAR(renderer->colourModes[n].colour.y, 0.50196f, 1e-5f) << n;
    }
    EXPECT_EQ(renderer->colourModes[55].mode, 0);
    EXPECT_FLOAT_EQ(renderer->colourModes[55].colour.x, 0.5f);
  }
  for (cShader* shader : shaders) {
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(IntUniform(shader, "lightArrayNum"), 2);
    float second[4] = {};
    shader->findVariable("lightArray")->getFloat4(second, 1);
    EXPECT_FLOAT_EQ(second[1], 5.0f);
  }
}

}  // namespace setup_pass_cases
