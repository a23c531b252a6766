// The front end's car models (loading, hidden helper meshes, track links,
// unloading, statistics, part lists), the tank track path and link
// matrices, and the shader set's load, callback, shadow light and alpha cut.
#include "minigame/world/car_models.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>

#include "../factory_support.h"
#include "../minigame_scope.h"
#include "gfx/index_buffer.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/locks.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/render/shadow_map.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/run_values.h"
#include "minigame/world/minigame_shaders.h"
#include "minigame/world/tank_tracks.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

// Captures what a call prints to standard output.
template <class F>
std::string captureStdout(F&& call) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  call();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

struct CarModels : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    const char* folder = "object/minigame/car/tank01/";
    reader.Add(folder, "tank01", {{"body"}, {"Box048"}, {"Box049"}, {"Box0480"}, {"kerek_bal"}});
    reader.Add(folder, "tankchain", {{"link"}});
    reader.Add(folder, "tankchain2", {{"link"}});
    reader.Add("object/minigame/car/buggy/", "buggy", {{"body"}, {"Box048"}});
    menu.carTable().carFolders = {"minigame"};
    modeSettings().carModelScale = 1.0f;
  }
  int32_t visible(const char* model, const char* mesh) {
    return sMeshRenderState::Read(Objects()->Lookup(model)->GetMesh(mesh)->RenderState->Visible);
  }
  antMenu menu;
};

TEST_F(CarModels, ATankHidesExactlyTwoHelpersAndLoadsBothTracksOnce) {
  const std::string first = captureStdout([&] { menu.loadCar("tank01", 0); });
  EXPECT_NE(first.find("+car:tank01 Loaded\n"), std::string::npos);
  EXPECT_NE(first.find("MESHFILE: tank01 \n"), std::string::npos);
  EXPECT_NE(first.find("   NMESH: 5 \n"), std::string::npos);
  EXPECT_EQ(visible("tank01", "Box048"), 0);
  EXPECT_EQ(visible("tank01", "Box049"), 0);
  EXPECT_NE(visible("tank01", "Box0480"), 0);
  EXPECT_NE(visible("tank01", "body"), 0);
  ASSERT_NE(Objects()->Lookup("tankchain"), nullptr);
  ASSERT_NE(Objects()->Lookup("tankchain2"), nullptr);
  // One quad link (4 vertices, 6 indices) made twenty.
  cMesh* link = Objects()->Lookup("tankchain")->GetFirstMesh();
  EXPECT_EQ(link->GetVertexBuffer()->GetActiveCount(), 80);
  EXPECT_EQ(link->GetIndexBuffer()->GetActiveCount(), 120);

  // A second load prints nothing and changes nothing.
  const size_t loads = reader.loads.size();
  EXPECT_EQ(captureStdout([&] { menu.loadCar("tank01", 0); }), "");
  EXPECT_EQ(reader.loads.size(), loads);
}

TEST_F(CarModels, ACarLoadsNoTracksHidesNothingAndUnloadReleasesBothTracks) {
  menu.loadCar("buggy", 0);
  EXPECT_NE(visible("buggy", "Box048"), 0);
  EXPECT_EQ(Objects()->Lookup("tankchain"), nullptr);
  Objects()->Load("object/minigame/car/tank01/", "tankchain", "", 0, 0);
  Objects()->Load("object/minigame/car/tank01/", "tankchain2", "", 0, 0);
  EXPECT_NE(captureStdout([&] { menu.unloadCar("buggy"); }).find("-car:buggy UNLoaded\n"), std::string::npos);
  Objects()->GC();
  EXPECT_EQ(Objects()->Lookup("buggy"), nullptr);
  EXPECT_EQ(Objects()->Lookup("tankchain"), nullptr);
  EXPECT_EQ(Objects()->Lookup("tankchain2"), nullptr);
}

TEST_F(CarModels, TrackLinksAreTaggedCopiesWithShiftedIndices) {
  std::vector<GFXVertexBuffer> vertices(3);
  std::vector<uint32_t> indices = {0, 1, 2};
  ASSERT_TRUE(buildTrackLinkData(vertices, indices));
  ASSERT_EQ(vertices.size(), 60u);
  ASSERT_EQ(indices.size(), 60u);
  EXPECT_EQ(indices[15], 15u);
  EXPECT_EQ(indices[17], 17u);  // copy 5: the source's plus 15
  EXPECT_FLOAT_EQ(vertices[3 * 5].u2, 5.0f / 256.0f);
  EXPECT_FLOAT_EQ(vertices[3 * 19 + 2].u2, 19.0f / 256.0f);
}

TEST_F(CarModels, StatisticsOfAnEmptyModelAndTheDefaultPartRows) {
  Objects()->Create("empty", 0);
  const std::string text = captureStdout([&] { menu.carModels().logCarMeshStats("empty"); });
  EXPECT_NE(text.find("   NMESH: 0 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("   VERTS 0    INDXS 0 \n"), std::string::npos);
  EXPECT_NE(text.find("   BBOX base:  1.000000e+16   \n"), std::string::npos);
  EXPECT_NE(text.find("   BBOX SIZE: -2.000000e+16 -2.000000e+16 -2.000000e+16   \n"), std::string::npos);
  EXPECT_NE(text.find("CAR COLLISION"), std::string::npos);

  std::vector<CarPartEntry> parts = {{"own", 2, 3}};
  cMenuCarModels::fillDefaultCarParts(parts);
  ASSERT_EQ(parts.size(), 19u);
  EXPECT_EQ(parts[1].name, "engine");
  EXPECT_EQ(parts[1].maxitem, 5);
  EXPECT_EQ(parts[7].name, "nitro");
  EXPECT_EQ(parts[7].maxitem, 9);
  EXPECT_EQ(parts[18].name, "tankt5");
  for (size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].actitem, 0);
}

// Wheels of a tank in a row, 0 at the front: 3 --- 2 --- 1 --- 0.
struct TrackPath : testing::Test {
  void SetUp() override { buildTrackPath(path, wx, wy); }
  float wx[4] = {3, 2, 1, 0};
  float wy[4] = {0, 0, 0, 0};
  std::vector<VECTOR3> path;
};

TEST_F(TrackPath, AtTwoHundredPiEachLinkSitsOnItsPathPoint) {
  const int32_t n = static_cast<int32_t>(path.size());
  ASSERT_GT(n, 60);
  MATRIX4 links[20];
  const VECTOR3 centre{1.5f, 0.1f, 1.5f};
  trackLinkMatrices(links, path, 628.3185482025146f, 2, centre);
  for (int32_t k = 0; k < 20; ++k) {
    const VECTOR3& p = path[static_cast<size_t>(k * n / 20)];
    EXPECT_NEAR(links[k].m[12], p.x - centre.x, 1e-4f) << k;
    EXPECT_NEAR(links[k].m[13], p.y - centre.y, 1e-4f) << k;
    EXPECT_NEAR(links[k].m[14], -1.5f, 1e-4f) << k;
  }
}

TEST_F(TrackPath, LargerAnglesWrapAroundThePathAndIndicesZeroAndOneAreMirrored) {
  const int32_t n = static_cast<int32_t>(path.size());
  MATRIX4 links[20];
  const VECTOR3 centre{0, 0, 1.5f};
  trackLinkMatrices(links, path, 628.3185482025146f + 50.0f, 2, centre);
  for (const MATRIX4& m : links) {
    // Every link lies on a segment of the path: near some point.
    float best = 1e9f;
    for (int32_t j = 0; j < n; ++j) {
      const float dx = m.m[12] - path[static_cast<size_t>(j)].x, dy = m.m[13] - path[static_cast<size_t>(j)].y;
      best = std::min(best, dx * dx + dy * dy);
    }
    EXPECT_LT(best, 0.2f * 0.2f);
  }
  MATRIX4 a[20], b[20], c[20];
  trackLinkMatrices(a, path, 628.3185482025146f, 0, centre);
  trackLinkMatrices(b, path, 628.3185482025146f, 1, centre);
  trackLinkMatrices(c, path, 628.3185482025146f, 2, centre);
  for (int32_t e = 0; e < 12; ++e) {
    // Index 0 flips the link's third row, index 1 its first.
    EXPECT_NEAR(a[3].m[e], e < 4 ? -c[3].m[e] : c[3].m[e], 1e-5f) << e;
    EXPECT_NEAR(b[3].m[e], e >= 8 ? -c[3].m[e] : c[3].m[e], 1e-5f) << e;
  }
}

TEST(TrackPathRuns, WheelsCloserThanAStepAddNoRunPoints) {
  const float wx[4] = {0.05f, 0.04f, 0.02f, 0.0f}, wy[4] = {0, 0, 0, 0};
  std::vector<VECTOR3> path;
  buildTrackPath(path, wx, wy);
  // The lower run is shorter than a step: the arc around wheel 0 follows
  // the arc around wheel 3 at once.
  ASSERT_GT(path.size(), 30u);
  EXPECT_NEAR(path[15].x, 0.05f, 1e-6f);
  EXPECT_NEAR(path[15].y, 0.5f, 1e-6f);
}

struct TankTracks : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    scene.world = world.get();
  }
  void TearDown() override {
    world->releaseManagers();
    WorldFixture::TearDown();
  }
  ecs::Entity* tank(int32_t wheelsPerSet) {
    ecs::Entity* e = world->entities->createEntity().get();
    DualWheels* wheels = e->addComponent<DualWheels>();
    float x = 3;
    for (WheelSet& set : wheels->sets) {
      set.count = wheelsPerSet;
      for (int32_t i = 0; i < wheelsPerSet; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, 0.5f);
        def.angle = 628.3185482025146f;
        set.bodies[i] = physics.CreateBody(&def);
        x -= 1;
      }
    }
    WorldObjectDesc record;
    record.entity = e;
    renderer->vehicles.push_back(record);
    return e;
  }
  b2World physics{b2Vec2(0, 0)};
  Scene scene;
  testsupport::MinigameScope scope{&scene};
  util::smartPtr<ecs::World> world{new ecs::World()};
};

TEST_F(TankTracks, FourWheelsGiveTheCentreAndFillTheBlockThreeWheelsDrawAtTheOrigin) {
  tank(2);
  const VECTOR3 c = renderer->updateTankChain(0);
  EXPECT_FLOAT_EQ(c.x, 1.5f);
  EXPECT_FLOAT_EQ(c.y, 0.5f);
  EXPECT_FLOAT_EQ(c.z, 1.5f);
  const auto* block = reinterpret_cast<const MATRIX4*>(renderer->trackMatrices.data());
  EXPECT_NE(block[0].m[14], 0.0f);
  EXPECT_EQ(block[20].m[14], 0.0f);  // only twenty links

  // Three wheels, or a dead entity: the centre is the origin; the model is
  // still drawn, at (0, 0.1, 1.02) and (0, 0.1, 3.06).
  renderer->vehicles.clear();
  ecs::Entity* three = tank(2);
  three->getComponent<DualWheels>()->sets[1].count = 1;
  const VECTOR3 none = renderer->updateTankChain(0);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  three->getComponent<DualWheels>()->sets[1].count = 2;
  reader.Add("object/", "tankchain", {{"link"}});
  cObjectEntry* track = Objects()->Load("object/", "tankchain", "", 0, 0);
  three->destroy();
  struct ZList : iMeshDrawList {
    void AddMesh(cMesh* mesh) override {
      z.push_back(mesh->GetMatrixPtr()->m[14]);
      y.push_back(mesh->GetMatrixPtr()->m[13]);
    }
    std::vector<float> z, y;
  } list;
  Objects()->SetDrawQueryList(&list);
  renderer->placeTankChain(0);
  Objects()->SetDrawQueryList(nullptr);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(list.z.size(), 2u);
  EXPECT_FLOAT_EQ(list.z[0], 1.02f);
  EXPECT_FLOAT_EQ(list.z[1], 3.06f);
  EXPECT_FLOAT_EQ(list.y[0], 0.1f);
}

// The shader set with a shader manager whose descriptions are plain
// memory files (nothing is compiled without a context).
struct ShaderSet : WorldFixture {
  void SetUp() override {
    WorldFixture::SetUp();
    kernel->m_manShader = new cManShader();
    for (const char* name : kMinigameShaders) {
      files.Add(std::string("shader/minigame/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/minigame/") + name + ".cxsh"));
    }
  }
  void TearDown() override {
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    WorldFixture::TearDown();
  }
  cShader* shader(const char* name) { return kernel->m_manShader->Lookup(name); }
  float floatOf(const char* shaderName, const char* variable) {
    float out = -999.0f;
    if (cShaderVariable* v = shader(shaderName)->findVariable(variable)) v->getFloat(&out, 0);
    return out;
  }
};

TEST_F(ShaderSet, LoadsOnceAttachesTheCallbackAndDetachesWhenTheFrontEndGoes) {
  {
    antMenu menu;
    menu.loadShaders(0);
    for (const char* name : kMinigameShaders) EXPECT_NE(shader(name), nullptr) << name;
    EXPECT_EQ(shader("shadowmap")->getCallback(), &menu);
    EXPECT_EQ(shader("alphacut6")->getCallback(), &menu);
    EXPECT_EQ(shader("metal")->getCallback(), nullptr);
    shader("metal")->setCallback(&menu);  // a second load, either flag, changes nothing
    menu.loadShaders(1);
    menu.loadShaders(0);
    EXPECT_EQ(shader("metal")->getCallback(), &menu);
    shader("metal")->setCallback(nullptr);
    EXPECT_EQ(menu.runValues().shaderSetupPending, 0);
  }
  kernel->m_manShader->GC();
  EXPECT_EQ(kernel->m_manShader->Lookup("shadowmap"), nullptr);  // released
  cShader* kept = kernel->m_manShader->Lookup("alphacut1");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->getCallback(), nullptr);
}

TEST_F(ShaderSet, WithoutAShadowMapEveryCarMovesTheLightOfTheNineLitShaders) {
  antMenu menu;
  menu.loadShaders(0);
  menu.carName = "buggy";
  reader.Add("object/", "buggy", {{"body"}});
  Objects()
      ->Load("object/", "buggy", "", 0, 0)
      ->GetFirstMesh()
      ->SetMatrix(MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}});
  menu.gfxQuality = 0;
  menu.updateShadowLight(3, "ignored");
  for (const char* name : {"shadowmap2", "shadowmap", "diffuse", "metal", "light_texshine", "light_texshinewhl",
                           "light_texshinewhl2", "light_texshinewhl_3", "light_texshine_terep"}) {
    cShaderVariable* light = shader(name)->findVariable("shadowLight");
    ASSERT_NE(light, nullptr) << name;
    float p[3] = {0, 0, 0};
    light->getFloat3(p, 0);
    EXPECT_NEAR(p[0], 10 + 1.0060431f, 1e-5f) << name;
    EXPECT_NEAR(p[1], 20 + 2.4865270f, 1e-5f) << name;
    EXPECT_NEAR(p[2], 30 - 4.8015690f, 1e-5f) << name;
  }
  const VECTOR3 at = shadowLightPosition({0, 0, 0});
  EXPECT_FLOAT_EQ(at.x, 1.0060431f);
  EXPECT_FLOAT_EQ(at.y, 2.4865270f);
  EXPECT_FLOAT_EQ(at.z, -4.8015690f);
}

TEST_F(ShaderSet, WithAShadowMapOnlyTheFirstCarMovesTheLightAndTheFixedSetUpIsScaled) {
  antMenu menu;
  menu.loadShaders(0);
  menu.carName = "buggy";
  reader.Add("object/", "buggy", {{"body"}});
  Objects()
      ->Load("object/", "buggy", "", 0, 0)
      ->GetFirstMesh()
      ->SetMatrix(MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}});
  cShadowMap map(512, 512, nullptr, 0);
  menu.shaderSet().shadowMaps[0] = &map;
  menu.gfxQuality = 1;
  menu.runValues().shadowsSupported = 1;
  menu.applyShadowMapSettings(0);
  EXPECT_EQ(map.mode, 4);
  EXPECT_FLOAT_EQ(map.lightPosition.y, 5.08f);
  EXPECT_FLOAT_EQ(map.orthoSize, 7.62f);
  EXPECT_FLOAT_EQ(map.farZ, 0.0762f);

  menu.updateShadowLight(1, "buggy");
  EXPECT_FLOAT_EQ(map.lightPosition.y, 5.08f);  // another car leaves it
  menu.updateShadowLight(0, "buggy");
  EXPECT_NEAR(map.lightPosition.x, 10 + 1.0060431f, 1e-5f);
  EXPECT_NEAR(map.lightPosition.z, 30 - 4.8015690f, 1e-5f);
  EXPECT_FLOAT_EQ(map.lightTarget.y, 20.0f);
  menu.shaderSet().shadowMaps[0] = nullptr;
}

TEST_F(ShaderSet, AlphaCutSetsItsClipAndSwitchAndExplosionsTakeTheMeshOpacity) {
  antMenu menu;
  menu.loadShaders(0);
  menu.setAlphaCut("alphacut2", 1.0f, true);
  EXPECT_FLOAT_EQ(floatOf("alphacut2", "alpha_clip"), 1.00390625f);
  int32_t enabled = 0;
  shader("alphacut2")->findVariable("enabled")->getInt(&enabled, 0);
  EXPECT_EQ(enabled, 1);
  menu.setAlphaCut("nosuchshader", 1.0f, false);  // nothing happens

  reader.Add("object/", "boom", {{"m"}});
  cMesh* mesh = Objects()->Load("object/", "boom", "", 0, 0)->GetFirstMesh();
  sMeshRenderState::Write(mesh->RenderState->Opacity, 51);
  Objects()->SetCurrentMesh(mesh);
  menu.setShaderUniforms(shader("explosionmini"));
  Objects()->SetCurrentMesh(nullptr);
  EXPECT_FLOAT_EQ(floatOf("explosionmini", "opaque"), 0.2f);
}

// While a road mesh draws, the callback hands the mesh's start to the
// renderer's road tables: "shadowmap" at its min x, "roaddeform" a unit
// before it.
TEST_F(ShaderSet, RoadMeshesHandTheirStartToTheRenderersRoadTables) {
  factory_support::Level level;
  level.scene->groundsPart().playableGroundIndices = {0};
  level.scene->groundsPart().currentPlayable = 0;
  HeightMap2d* map = level.scene->grounds[0].get()->getComponent<HeightMap2d>();
  map->deformation.assign(map->heights.size(), 0.0f);
  map->deformation[18] = -0.125f;
  map->deformation[19] = -0.25f;
  map->deformation[20] = -0.5f;
  Kocsi3D game("minigame");
  game.state.scene = level.scene.get();
  game.renderer = new jzvrender();
  antMenu& menu = *game.frontEnd;
  menu.loadShaders(0);
  reader.Add("object/", "road", {{"m", 10.3f, 40.0f, 0}});
  Objects()->SetCurrentMesh(Objects()->Load("object/", "road", "", 0, 0)->GetFirstMesh());
  menu.setShaderUniforms(shader("shadowmap"));
  menu.setShaderUniforms(shader("roaddeform"));
  Objects()->SetCurrentMesh(nullptr);
  EXPECT_EQ(game.renderer->shadowmapRoadOffsets[0], -0.5f) << "x 10.3 reads from sample 20";
  EXPECT_EQ(game.renderer->roadDeformOffsets[0], -0.125f) << "x 9.3 reads from sample 18";
  EXPECT_EQ(game.renderer->roadDeformOffsets[1], -0.25f);
  game.state.scene = nullptr;
}

}  // namespace
}  // namespace zqv::worldtest
