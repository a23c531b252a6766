// The demo table loads headless from the package the build makes: this
// thread plays the main thread and the loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "effects/lamp_lightmap.h"
#include "effects/particle_world.h"
#include "gfx/shader_manager.h"
#include "load_test_support.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/model_reader.h"
#include "model/object_entry.h"
#include "sound/sound_source.h"
#include "support/log_capture.h"
#include "support/package_mount.h"
#include "table_test_support.h"
#include "tablephy/physics_registry.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class DemoLoad : public TableFixture {
 protected:
  DemoLoad() : package(ZQV_CONTENT_PACKAGE) { SetModelReader(GetDATModelReader()); }
  ~DemoLoad() override { SetModelReader(nullptr); }

  testsupport::PackageMount package;
};

TEST_F(DemoLoad, TheDemoTableIsAssembled) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  RunLoadOnWorker([&] { table->load("demo"); });

  ASSERT_NE(table->world, nullptr);
  ASSERT_NE(table->script, nullptr);
  EXPECT_EQ(table->script->getPhysics(), table->world) << "the script is linked to the world";
  // Its scores and display pages go to the table's display, its action view to the table camera.
  ASSERT_NE(table->dmd, nullptr);
  EXPECT_EQ(table->script->getDMD(), table->dmd->GetScriptDisplay());
  EXPECT_NE(table->script->getDMD(), nullptr);
  EXPECT_NE(table->script->getTableCamera(), nullptr);
  EXPECT_EQ(table->filePrefix, "demo");

  for (const char* name : {"demo", "flipper", "metal"}) {
    EXPECT_TRUE(std::any_of(table->content.objects.begin(), table->content.objects.end(), [&](cObjectEntry* object) {
      return object->GetName() == name;
    })) << name;
  }
  ASSERT_NE(table->content.tableModel, nullptr);
  EXPECT_EQ(table->content.tableModel->GetName(), "demo");
  ASSERT_NE(table->content.mainModel, nullptr);
  EXPECT_EQ(table->content.mainModel->GetName(), "flipper");

  // The playfield is measured.
  EXPECT_NEAR(table->measures.playfieldBoxMin.x, -19.0f, 1e-3f);
  EXPECT_NEAR(table->measures.playfieldBoxMax.x, 19.0f, 1e-3f);
  EXPECT_NEAR(table->measures.playfieldBoxMin.z, -40.0f, 1e-3f);
  EXPECT_NEAR(table->measures.playfieldBoxMax.z, 40.0f, 1e-3f);
  EXPECT_NEAR(table->measures.playfieldHeight, 108.1f, 1e-3f);

  // One ball whose helper holds both spot targets and the nudge zones (the
  // middle one and one at each side of it).
  ASSERT_EQ(table->balls.size(), 1u);
  EXPECT_EQ(table->balls[0]->getName(), "ball0");
  BPhysis_Registry* registry = table->world->getRegistry();
  ASSERT_EQ(registry->getBallHelpers().size(), 1u);
  const BPhysis_BallHelper& helper = *registry->getBallHelpers()[0];
  EXPECT_EQ(helper.getBall(), table->balls[0]);
  EXPECT_EQ(helper.getTargets().size(), 2u);
  ASSERT_EQ(helper.getZones().size(), 3u);
  for (const auto& zone : helper.getZones()) EXPECT_EQ(zone.force.z, -30.0f);

  // The drain and the rollovers are detectors of the table model.
  cMesh* drain = table->content.tableModel->GetMesh("drain");
  ASSERT_NE(drain, nullptr);
  EXPECT_NE(drain->GetPhysics(), nullptr);
  EXPECT_EQ(table->content.tableModel->GetMesh("ballstart")->GetPhysics(), nullptr);

  // The flipper variant's physics comes from the variant pass that ends the
  // load: its two bats become one left and one right flipper record.
  cMesh* left = table->content.mainModel->GetMesh("kar01");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->l_pPhySettings.Device, 4);
  EXPECT_EQ(left->l_pPhySettings.Max, 50.0f);
  EXPECT_NE(left->GetPhysics(), nullptr);
  EXPECT_EQ(registry->getLeftFlippers().size(), 1u);
  EXPECT_EQ(registry->getRightFlippers().size(), 1u);

  // The assembly makes the lamp-glow pool the prism lamps sparkle into.
  ASSERT_NE(table->particleWorlds[0], nullptr);
  cParticleWorld* glow = table->particleWorlds[0]->GetParticleWorld();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->GetSlotCount(), 500);
  EXPECT_EQ(glow->m_blendMode, 1);

  // The dirt layer lies over the playfield's part of the lamp lightmap.
  ASSERT_NE(table->lampLightmaps[0], nullptr);
  const cLampLightmap* lamps = table->lampLightmaps[0]->GetRenderer();
  ASSERT_NE(lamps, nullptr);
  const VECTOR4 field = table->lampLightmaps[0]->GetPlayfieldRect();
  EXPECT_LT(field.x, field.z);
  EXPECT_LT(field.y, field.w);
  EXPECT_EQ(lamps->m_dirtRect[0], field.x);
  EXPECT_EQ(lamps->m_dirtRect[1], field.y);
  EXPECT_EQ(lamps->m_dirtRect[2], field.z);
  EXPECT_EQ(lamps->m_dirtRect[3], field.w);
}

TEST_F(DemoLoad, TheSameIdAgainPlaysTheCoinAndOnlyResets) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  cManSound* sound = MakeSound();
  RunLoadOnWorker([&] { table->load("demo"); });
  ASSERT_NE(table->world, nullptr);
  XPhysis* world = table->world;
  const auto objects = table->content.objects;
  if (sound != nullptr) {
    AddFile("sound/coin.wav", SilentWav());
    ASSERT_TRUE(sound->LoadSFX("coin", "sound/coin").Get() != nullptr);
  }

  RunLoadOnWorker([&] { table->load("demo"); });
  EXPECT_EQ(table->world, world) << "nothing is reloaded";
  EXPECT_EQ(table->content.objects, objects);
  EXPECT_EQ(Int("ball_usage[0]"), 1);
  if (sound != nullptr) {
    EXPECT_EQ(sound->GetSource(5)->GetEffect().Get(), sound->GetSFX("coin").Get());
  }
}

TEST_F(DemoLoad, TheLoadCompletesWithItsContentAndTheCoinIsHeard) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  sSoundDevice loopback;
  loopback.kind = sSoundDevice::LOOPBACK;
  kernel->m_manSound = new cManSound(loopback);
  cManSound* sound = kernel->m_manSound;
  if (!sound->HasDevice()) GTEST_SKIP() << "no loopback device";
  auto atlases = std::make_unique<cManAtlasMap>();
  auto shaders = std::make_unique<cManShader>();
  kernel->m_manAtlasMap = atlases.get();
  kernel->m_manShader = shaders.get();
  // The models reference the shaders and atlases: they go first.
  struct sDetach {
    std::function<void()> run;
    ~sDetach() { run(); }
  } detach{[this] {
    ReleaseModels();
    EXPECT_EQ(HeldShaders(*kernel->m_manShader), std::vector<std::string>{});
    kernel->m_manAtlasMap = nullptr;
    kernel->m_manShader = nullptr;
  }};
  LogCapture log(LOG_INFO);
  RunLoadOnWorker([&] { table->load("demo"); });
  const std::string text = log.Take();

  // The three GPU phases, in order.
  const size_t texture = text.find("m_signal]TEXTURE");
  const size_t shader = text.find("m_signal]SHADER");
  const size_t vertex = text.find("m_signal]VERTEX");
  ASSERT_NE(texture, std::string::npos) << text;
  EXPECT_LT(texture, shader);
  EXPECT_LT(shader, vertex);
  EXPECT_NE(vertex, std::string::npos);
  // Skins, shared and room textures, the shared atlas and the sounds are all there.
  for (const char* part : {"texture/ball/", "object/common/", "qx_shared", "sound/"}) {
    EXPECT_EQ(text.find(std::string("Load failed [") + part), std::string::npos) << part << "\n" << text;
  }
  EXPECT_NE(kernel->m_manTexture->Search("b_logo06"), nullptr);
  EXPECT_NE(kernel->m_manTexture->Search("floor01_normal"), nullptr);
  EXPECT_NE(kernel->m_manAtlasMap->Search("qx_shared"), nullptr);
  for (const char* name : {"posdeffered", "posdeffered_clear", "posdeffered_skinning"}) {
    EXPECT_NE(shaders->Search(name), nullptr) << name;
  }
  // The table's shader set loads and calls back to the table.
  ASSERT_EQ(table->content.tableShaderNames.size(), 50u);
  for (const std::string& name : table->content.tableShaderNames) {
    cShader* shader = shaders->Search(name);
    ASSERT_NE(shader, nullptr) << name;
    EXPECT_EQ(shader->getCallback(), table.get()) << name;
  }
  EXPECT_EQ(table->content.tableSounds.count("hitball_light"), 1u);
  ASSERT_NE(table->dmd, nullptr);
  for (iTableLampLightmap* renderer : table->lampLightmaps) EXPECT_NE(renderer, nullptr);
  EXPECT_NE(kernel->m_manRenderTarget->Search("ballRender"), nullptr);

  // Silent until the play screen turns the effect sources up again.
  for (int32_t i = 0; i < sound->GetEffectSourceCount(); ++i) EXPECT_EQ(sound->GetSourceVolumeFactor(i), 0.0f) << i;
  for (int32_t i = 0; i < sound->GetEffectSourceCount(); ++i) sound->SetSourceVolume(i, 1.0f);
  sound->Update();  // the voice (at the name volume, 0 here) and the coin
  EXPECT_EQ(sound->GetSource(5)->GetEffect().Get(), sound->GetSFX("coin").Get());
  std::vector<float> mix(2 * 4410);
  ASSERT_TRUE(sound->RenderLoopback(mix.data(), 4410));
  float loudest = 0.0f;
  for (float sample : mix) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_GT(loudest, 0.05f) << "the coin is heard";
  table->unload();  // while the managers it took from are still there
}

}  // namespace
