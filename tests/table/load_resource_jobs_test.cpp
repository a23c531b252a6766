// The load's resource jobs without a GPU: named and plain textures, the
// room's textures, ball skins and the ball's light layer, the shader
// callbacks, the display without an animation file, and the loader's GPU
// phases and coin.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dmd/dmd.h"
#include "draw2d/draw2d_test_support.h"
#include "gfx/render_target.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_gl.h"
#include "load_test_support.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "support/log_capture.h"
#include "table/table_display.h"
#include "table_test_support.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class ResourceJobs : public TableFixture {
 protected:
  ResourceJobs() { kernel->m_manShader = new cManShader(); }
  ~ResourceJobs() override {
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
  }
  static void AddImage(const std::string& path) {
    cFileMan_MemData::RegisterCopy(path + ".tga", test2d::MakeTGA(4, 4));
  }
  // A shader of that name with one uniform of that type (none when empty),
  // used so that it stays.
  static void AddShader(const std::string& name, const std::string& type = "", const std::string& uniform = "") {
    const std::string declared = type.empty() ? "" : "<" + type + " name=\"" + uniform + "\"/>";
    const std::string used = type.empty() ? "" : " + vec4(float(" + uniform + "))";
    AddFile("shader/" + name + ".cxsh", "<shader><uniforms>" + declared +
                                            "</uniforms><vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
                                            "<pixel>gl_FragColor = vec4(0.0)" +
                                            used + ";</pixel></shader>");
  }
  cTexture* Texture(const std::string& name) { return kernel->m_manTexture->Search(name); }
  static int32_t IntOf(cShader* shader, const char* name) {
    int32_t value = -99;
    if (cShaderVariable* variable = shader->findVariable(name)) variable->getInt(&value, 0);
    return value;
  }

  RecordingPool pool;
};

TEST_F(ResourceJobs, NamedTexturesAreKeptWithAReferenceAndAMissingOneAsNull) {
  AddImage("tex/a");
  AddImage("tex/b");
  table->loadNamedTexture("tex/", "a", "alpha");
  table->loadNamedTexture("tex/", "gone", "missing");
  table->loadTextureElement("tex/", "b");
  ASSERT_NE(Texture("alpha"), nullptr);
  EXPECT_EQ(table->content.textures, (std::vector<cTexture*>{Texture("alpha"), nullptr}));
  EXPECT_EQ(Texture("alpha")->GetRefCount(), 1);
  ASSERT_NE(Texture("b"), nullptr) << "loaded and kept by the manager";
  EXPECT_EQ(Texture("b")->GetRefCount(), 0);
  table->unload();
  EXPECT_EQ(Texture("alpha")->GetRefCount(), 0) << "the unload gives the reference back";
}

TEST_F(ResourceJobs, TheRoomTexturesComeFromTheirFoldersAndTheFloorNormalRepeats) {
  const std::vector<std::string> room = {"object/common/shared/color",
                                         "object/common/shared/rubber_white2",
                                         "object/common/shared/metal_chrome_bar",
                                         "object/common/backgroud/couches/couch01",
                                         "object/common/backgroud/fabric/fabric01",
                                         "object/common/backgroud/floors/floor01",
                                         "object/common/backgroud/floors/floor01_normal",
                                         "object/common/backgroud/pictures/picture01",
                                         "object/common/backgroud/rug/rug01",
                                         "object/common/backgroud/walls/wall01",
                                         "object/common/backgroud/comode/comode01",
                                         "object/common/backgroud/pillows/pillow01",
                                         "object/common/backgroud/env/sky_island",
                                         "object/common/box/box_metal_ss",
                                         "object/common/fem2"};
  for (const std::string& path : room) AddImage(path);
  cTexture* normal = kernel->m_manTexture->Get("object/common/backgroud/floors/", "floor01_normal", 0, 1, false);
  ASSERT_NE(normal, nullptr);
  normal->SetWrap(1);
  table->preloadRoomTextures();
  for (const std::string& path : room) EXPECT_NE(Texture(path.substr(path.rfind('/') + 1)), nullptr) << path;
  ASSERT_NE(normal->GetTextureGL(), nullptr);
  EXPECT_EQ(normal->GetTextureGL()->GetWrap(), 0);
}

TEST_F(ResourceJobs, SkinNamesComeInGroupsOfSix) {
  const struct {
    int32_t number;
    const char* name;
    int32_t materialClass;
    bool known;
  } cases[] = {{0, "b_vas01", 0, true},   {7, "b_gum02", 1, true},   {12, "b_vas01", 2, true},
               {23, "b_wood06", 3, true}, {29, "b_logo06", 0, true}, {30, "unknown01", -1, false}};
  for (const auto& c : cases) {
    std::string name;
    int32_t materialClass = 9;
    EXPECT_EQ(cRivovidTable::getBallSkinName(c.number, &name, &materialClass), c.known) << c.number;
    EXPECT_EQ(name, c.name) << c.number;
    EXPECT_EQ(materialClass, c.materialClass) << c.number;
  }
}

TEST_F(ResourceJobs, ThePreloadAsksForThirtySkinsAndFindsTheRepeatedOnesLoaded) {
  std::set<std::string> names;
  std::string name;
  int32_t materialClass = 0;
  for (int32_t n = 0; cRivovidTable::getBallSkinName(n, &name, &materialClass); ++n) names.insert(name);
  ASSERT_EQ(names.size(), 24u);
  for (const std::string& skin : names) AddImage("texture/ball/" + skin);
  LogCapture log(LOG_INFO);
  table->preloadBallSkins();  // on the main thread the steps run at once
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "Already loaded [b_vas0"), 6u) << text;
  EXPECT_EQ(LogCapture::Count(text, "Already loaded ["), 6u) << text;
  for (const std::string& skin : names) EXPECT_NE(Texture(skin), nullptr) << skin;
}

TEST_F(ResourceJobs, APrismLampTableGivesTheBallItsLightLayerAndAnotherTableTakesItAway) {
  const char* shaders[] = {"ball_dynamics", "ball_disco_dynamics", "ball_glass_2_dynamics", "ball_glass_dynamics",
                           "ball_glass_led_dynamics"};
  for (const char* name : shaders) AddShader(name, "int", "LightLayer");
  for (const char* name : shaders) ASSERT_NE(kernel->m_manShader->GetShader("shader/", name, 1), nullptr) << name;
  cObjectEntry* ball = kernel->m_manObject->Create("ball", 0);
  cMesh* bare = new cMesh(ball, 0);  // no texture at all
  cMesh* other = new cMesh(ball, 1);
  bare->Next = other;
  ball->SetFirstMesh(bare);
  table->content.ballModel = ball;
  cTexture* glow = kernel->m_manRenderTarget->Search("cube_ball_reflection")->GetColorTexture();
  ASSERT_NE(glow, nullptr);

  table->settings.prismLamps = 1;
  table->setupBallMaterials();
  EXPECT_EQ(bare->GetTexture(4), glow);
  EXPECT_EQ(other->GetTexture(4), glow);
  for (const char* name : shaders) EXPECT_EQ(IntOf(kernel->m_manShader->Search(name), "LightLayer"), 1) << name;

  table->settings.prismLamps = 0;
  table->setupBallMaterials();
  for (const char* name : shaders) EXPECT_EQ(IntOf(kernel->m_manShader->Search(name), "LightLayer"), 0) << name;
  table->content.ballModel = nullptr;
}

TEST_F(ResourceJobs, TheTablesShadersCallBackToTheLatestLiveTable) {
  AddShader("lightmap", "float", "cabinetScale");
  AddShader("plain");
  table->attachShader("lightmap");
  table->attachShader("lightmap");  // twice: the same result
  table->attachShader("plain");
  table->attachShader("missing");
  cShader* lightmap = kernel->m_manShader->Search("lightmap");
  ASSERT_NE(lightmap, nullptr);
  ASSERT_NE(lightmap->findVariable("cabinetScale"), nullptr);
  float scale = -1.0f;
  lightmap->findVariable("cabinetScale")->getFloat(&scale, 0);
  EXPECT_EQ(scale, 0.0f);
  EXPECT_EQ(lightmap->getCallback(), table.get());
  EXPECT_EQ(kernel->m_manShader->Search("plain")->getCallback(), table.get()) << "no cabinetScale, still called back";

  {
    cRivovidTable second(kernel);
    second.attachShader("lightmap");
    EXPECT_EQ(lightmap->getCallback(), &second);
  }
  // A table that is gone calls no shader's draw back; the other stays.
  EXPECT_EQ(lightmap->getCallback(), nullptr);
  EXPECT_EQ(kernel->m_manShader->Search("plain")->getCallback(), table.get());
  table.reset();
  EXPECT_EQ(kernel->m_manShader->Search("plain")->getCallback(), nullptr);
}

TEST_F(ResourceJobs, WithoutAnAnimationFileTheDisplayHasNoneAndTheListedPhysicsOnlyLogs) {
  LogCapture log(LOG_INFO);
  table->createDisplay("script/nothing/");
  auto* display = dynamic_cast<cTableDisplay*>(table->dmd);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetDisplay()->GetDisplayMode(), DMD_MODE_NONE);
  MakeWorld();
  table->recreatePhysicsObjects({"nowhere"});
  EXPECT_NE(log.Take().find("Search failed [nowhere]"), std::string::npos);
}

TEST_F(ResourceJobs, ThePhasesRunInOrderAndTheCoinWaitsForTheSoundStep) {
  AddFile("script/t_startup.xml", "<startup/>");
  AddImage("tex/a");
  AddImage("tex/b");
  kernel->m_manTexture->Get("tex/", "a", 0, 1, false);
  kernel->m_manTexture->Get("tex/", "b", 0, 1, false);
  AddShader("plain");
  kernel->m_manShader->GetShader("shader/", "plain", 1);
  std::vector<char> phases;
  int32_t coins = 0;
  sTableLoadJobs jobs;
  jobs.uploadTexture = [&](cTexture*) { phases.push_back('T'); };
  jobs.uploadShader = [&](cShader*) { phases.push_back('S'); };
  jobs.uploadBuffers = [&] { phases.push_back('B'); };
  jobs.playCoin = [&](cRivovidTable*) { ++coins; };
  cTableLoader loader(table.get(), jobs, &pool);
  RunLoadOnWorker([&] { loader.load("t"); });

  const auto textures = std::count(phases.begin(), phases.end(), 'T');
  EXPECT_GE(textures, 2);
  EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end(),
                             [](char a, char b) { return std::string("TSB").find(a) < std::string("TSB").find(b); }));
  EXPECT_EQ(loader.uploadWaits,
            (std::vector<int32_t>{static_cast<int32_t>(textures), static_cast<int32_t>(textures) + 1,
                                  static_cast<int32_t>(textures) + 2}));
  EXPECT_EQ(coins, 0) << "queued for the sound step";
  XThreadTask::RunQueue(XThreadTask::SoundQueue());
  EXPECT_EQ(coins, 1);
}

}  // namespace
