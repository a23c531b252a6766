// The figures configuration: colour texts, the file's lists and the objects
// it loads (the generator's models from the built package), and the
// explosions' looks, time step and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "effects/particle_world.h"
#include "figures/figures_config.h"
#include "figures_test_support.h"
#include "fs/mem_file.h"
#include "gfx/texture_manager.h"
#include "model/animation_control.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/model_reader.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "support/package_mount.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

TEST(FiguresConfig, ColourTextsBecomePackedColours) {
  EXPECT_EQ(ParseColor("#FF000080"), 0x800000FFu);
  EXPECT_EQ(ParseColor("#00FF00"), 0xFF00FF00u);
  EXPECT_EQ(ParseColor("#102030"), 0xFF302010u);
  EXPECT_EQ(ParseColor("00FF00"), 0u);
  EXPECT_EQ(ParseColor("#FFF"), 0u);
  EXPECT_EQ(ParseColor(""), 0u);
  EXPECT_EQ(ParseColor("#1Z0000"), 0xFF000001u) << "a pair stops at its first non-digit";
  EXPECT_EQ(ParseColor("#ZZ0000"), 0xFF000000u);
}

// The kernel's object, texture and atlas managers, the package's models,
// and a manager over the fake table whose loads go to the object manager.
class Config : public FiguresFixture {
 protected:
  Config() : package(ZQV_CONTENT_PACKAGE) {
    SetModelReader(GetDATModelReader());
    kernel->m_manTexture = new cManTexture();
    kernel->m_manObject = new cManObject();
    kernel->m_manAtlasMap = new cManAtlasMap();
    table.loader = [this](const std::string& path, const std::string& file) -> cObjectEntry* {
      if (file == "empty" || file == "cube_static") {
        cObjectEntry* entry = kernel->m_manObject->Create(file, 0);
        if (file == "cube_static" && entry->GetFirstMesh() == nullptr) {
          auto* mesh = new cMesh(entry, 0);
          mesh->Name = "cube";
          entry->SetFirstMesh(mesh);
          entry->RebuildMeshIndex();
        }
        return entry;
      }
      return kernel->m_manObject->Load(path, file, file, 0, 0);
    };
  }
  ~Config() override {
    manager.reset();
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    cFileMan_MemData::UnregisterAll();
  }

  void WriteConfig(const std::string& id, const std::string& body) {
    cFileMan_MemData::RegisterCopy("script/" + id + "/" + id + "_soldier.xml", "<soldier>" + body + "</soldier>");
  }
  cObjectEntry* Object(const std::string& name) { return kernel->m_manObject->Lookup(name); }

  testsupport::PackageMount package;
};

const char* kFullConfig =
    "<figure_enemies normalScale=\"0.8\">"
    "  <figure_enemy path=\"object/test/\" file=\"arm\"/>"
    "  <figure_enemy path=\"object/test/\" file=\"primitives\" type=\"gun|boss|other\"/>"
    "  <other path=\"object/test/\" file=\"panel\"/>"
    "</figure_enemies>"
    "<figure_towers>"
    "  <figure_tower path=\"object/test/\" file=\"arm\" linkPosition=\"demo|post\"/>"
    "  <figure_tower path=\"object/test/\" file=\"no_such_tower\"/>"
    "</figure_towers>"
    "<freeze path=\"object/test/\" file=\"cube\"/>"
    "<rocket path=\"object/test/\" file=\"panel\" explosion=\"False\"/>"
    "<shadow path=\"object/test/\" file=\"empty\"/>"
    "<lightning path=\"object/test/\" file=\"panel\">"
    "  <texture path=\"texture/\" file=\"bolt1\"/><texture path=\"texture/\" file=\"bolt2\"/>"
    "</lightning>"
    "<HUDs><hud path=\"texture/\" file=\"ammo_icon\"/></HUDs>"
    "<particle><texture path=\"texture/\" file=\"spark\"/><color value=\"#FF000080\"/>"
    "<color value=\"#00FF00\"/><size value=\"2.5\"/></particle>"
    "<unknown/>";

TEST_F(Config, TheFileFillsTheListsAndLoadsItsObjects) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  WriteConfig("fake", kFullConfig);
  cFileMan_MemData::RegisterCopy(
      "script/test/cube_object.xml",
      "<object><mesh name=\"cube\"><phyprop property=\"mass\" value=\"7\"/></mesh></object>");
  cSoldierManager& figures = MakeManager();
  figures.LoadConfig();

  EXPECT_EQ(figures.enemyObjects, (std::vector<std::string>{"arm", "primitives"}));
  EXPECT_EQ(figures.standardModels, std::vector<int32_t>{0}) << "no type: standard and boss";
  EXPECT_EQ(figures.bossModels, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(figures.gunModels, std::vector<int32_t>{1});
  EXPECT_FLOAT_EQ(figures.normalScale, 0.8f);
  EXPECT_FLOAT_EQ(figures.bossScale, 0.9f);
  EXPECT_EQ(figures.freezeObjects, std::vector<std::string>{"cube"});
  EXPECT_EQ(figures.lightningTextures, (std::vector<std::string>{"bolt1", "bolt2"}));
  EXPECT_EQ(manager->particleColors, (std::vector<uint32_t>{0x800000FFu, 0xFF00FF00u}));
  EXPECT_FLOAT_EQ(manager->particleSize, 2.5f);
  EXPECT_EQ(manager->particleTexture, "spark");
  EXPECT_EQ(Var("enable_explosion")->GetInt(), 1) << "only the exact text false turns explosions off";

  // The freeze gives two objects, both set up from the settings of "cube".
  EXPECT_NE(std::find(table.calls.begin(), table.calls.end(), "load object/test/ cube cube"), table.calls.end());
  EXPECT_NE(std::find(table.calls.begin(), table.calls.end(), "load object/test/ cube_static cube_static"),
            table.calls.end());
  EXPECT_FLOAT_EQ(Object("cube")->GetMesh("cube")->l_pPhySettings.Mass, 7.0f);
  EXPECT_FLOAT_EQ(Object("cube_static")->GetMesh("cube")->l_pPhySettings.Mass, 7.0f);
  EXPECT_NE(std::find(table.calls.begin(), table.calls.end(), "detach arm"), table.calls.end());
  EXPECT_NE(std::find(table.calls.begin(), table.calls.end(), "lightmap 0"), table.calls.end());

  // Centres of the objects' boxes; an object without meshes at the origin.
  ASSERT_EQ(figures.objectCenters.count("arm"), 1u);
  EXPECT_NEAR(figures.objectCenters["arm"].y, 1.0f, 0.05f);
  ASSERT_EQ(figures.objectCenters.count("empty"), 1u);
  EXPECT_EQ(figures.objectCenters["empty"].x, 0.0f);
  EXPECT_EQ(figures.objectCenters["empty"].y, 0.0f);
  EXPECT_EQ(figures.objectCenters.count("no_such_tower"), 0u);

  // The towers: their records, numbered controls and staggered idles.
  ASSERT_EQ(figures.towers.size(), 2u);
  const TowerRecord& left = figures.towers[0];
  EXPECT_EQ(left.objectName, "arm");
  EXPECT_EQ(left.linkPosition, "demo|post");
  EXPECT_EQ(left.state.act_state.name, "start");
  EXPECT_GE(left.state.act_state.timer, 3.0f);
  EXPECT_LT(left.state.act_state.timer, 7.0f);
  EXPECT_EQ(left.idleCount, 0);
  EXPECT_EQ(figures.towers[1].idleCount, 2);
  const int32_t first = std::stoi(left.controlName.substr(std::string("extSoldierControl").size()));
  EXPECT_EQ(left.controlName, "extSoldierControl" + std::to_string(first));
  EXPECT_EQ(figures.towers[1].controlName, "extSoldierControl" + std::to_string(first + 1));
  EXPECT_TRUE(left.lookAnimations.empty()) << "the arm has only \"bend\"";

  // The explosions were prepared.
  EXPECT_EQ(manager->explosionSteps.explosionKinds[0].size(), 10u);
  ASSERT_NE(manager->explosionEffects, nullptr);
  EXPECT_EQ(manager->explosionEffects->GetSlotCount(), 400);
}

TEST_F(Config, ASecondReadGivesTheSameListsAndAMissingFileEmptiesThem) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  WriteConfig("fake", kFullConfig);
  cSoldierManager& figures = MakeManager();
  figures.LoadConfig();
  figures.LoadConfig();
  EXPECT_EQ(figures.enemyObjects.size(), 2u);
  EXPECT_EQ(figures.gunModels, std::vector<int32_t>{1});
  EXPECT_EQ(figures.lightningTextures.size(), 2u);
  EXPECT_EQ(manager->particleColors.size(), 2u);
  EXPECT_EQ(figures.towers.size(), 2u);

  table.id = "other";
  figures.LoadConfig();
  EXPECT_TRUE(figures.enemyObjects.empty());
  EXPECT_TRUE(figures.standardModels.empty());
  EXPECT_TRUE(figures.bossModels.empty());
  EXPECT_TRUE(figures.gunModels.empty());
  EXPECT_TRUE(figures.freezeObjects.empty());
  EXPECT_TRUE(figures.towers.empty());
  EXPECT_TRUE(figures.lightningTextures.empty());
  EXPECT_TRUE(manager->particleColors.empty());
  EXPECT_EQ(figures.objectCenters.count("arm"), 1u) << "the centres stay";
}

TEST_F(Config, ExplosionsAreOnOnlyWithoutTheExactTextFalse) {
  WriteConfig("fake", "<rocket path=\"object/test/\" file=\"panel\" explosion=\"false\"/>");
  cSoldierManager& figures = MakeManager();
  figures.LoadConfig();
  EXPECT_EQ(Var("enable_explosion")->GetInt(), 0);
  WriteConfig("fake", "<rocket path=\"object/test/\" file=\"panel\"/>");
  figures.LoadConfig();
  EXPECT_EQ(Var("enable_explosion")->GetInt(), 1);
}

TEST_F(Config, FigureAndTowerAnimationsStartOnTheirOwnControls) {
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  WriteConfig("fake", kFullConfig);
  cSoldierManager& figures = MakeManager();
  figures.LoadConfig();
  figures.figures.push_back(std::make_unique<cSoldier>(&figures));
  cSoldier& figure = *figures.figures.back();
  figure.controlName = "soldierControlT1";
  figure.controlNameB = "soldierControlBT1";
  cMeshBone* bone = Object("arm")->GetMeshBone();
  ASSERT_NE(bone, nullptr);
  figures.PlayFigureAnimation(0, "en", true, 0);
  EXPECT_EQ(figure.endAnim, 1);
  cAnimationControl* control = bone->findOrCreateAnimationControl("soldierControlT1");
  EXPECT_EQ(control->getAnimationName(), "bend");
  EXPECT_EQ(control->loop, 1);
  EXPECT_EQ(control->isFinished(), 0);
  // The second animation plays on the ice model's second control.
  figures.freezeObjects = {"arm"};
  figures.PlayFigureAnimationB(0, "bend", false, 0);
  EXPECT_EQ(bone->findOrCreateAnimationControl("soldierControlBT1")->getAnimationName(), "bend");
  figures.freezeObjects = {"cube"};

  figures.PlayTowerAnimation(0, "bend", false);
  EXPECT_EQ(bone->findOrCreateAnimationControl(figures.towers[0].controlName)->getAnimationName(), "bend");
  // A missing model or no matching name: nothing, not even a new control.
  figures.PlayTowerAnimation(1, "bend", false);
  figures.CollectTowerLookAnimations(1);
  EXPECT_TRUE(figures.towers[1].lookAnimations.empty());
  figure.endAnim = 0;
  figures.PlayFigureAnimation(0, "walk", true, 0);
  EXPECT_EQ(control->getAnimationName(), "bend");
  // A model index with no object reads the configuration again and stops.
  const size_t loadsBefore = table.calls.size();
  figures.PlayFigureAnimation(0, "bend", false, 7);
  EXPECT_GT(table.calls.size(), loadsBefore);
  figures.PlayFigureAnimation(5, "bend", false, 0);  // no such figure
}

// --- explosions ---

class Explosions : public Config {
 protected:
  Explosions() {
    MakeManager();
    // Every look of kind 0 as a 16-frame atlas of 32-pixel frames.
    for (const char* prefix : {"exp01", "exp10", "exp2", "exp3", "exp4", "exp5", "exp6", "exp7", "exp8", "exp9"}) {
      std::string items;
      for (int frame = 0; frame < 16; ++frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s_%04d", prefix, frame);
        items += std::string("<item name=\"") + name + "\" x=\"" + std::to_string(frame * 32) +
                 "\" y=\"0\" width=\"32\" height=\"32\"/>";
      }
      const std::string atlas = std::string(prefix) + "_atlas";
      cFileMan_MemData::RegisterCopy("object/common/explosion/" + atlas + ".xml",
                                     "<atlas version=\"1\"><items>" + items + "</items></atlas>");
      kernel->m_manAtlasMap->Load("object/common/explosion/", atlas, 0);
    }
    exp = kernel->m_manObject->Create("exp", 0);
    auto* mesh = new cMesh(exp, 0);
    mesh->Name = "exp";
    exp->SetFirstMesh(mesh);
    exp->RebuildMeshIndex();
    manager->explosionSteps.explosions.clear();
    manager->explosionSteps.InitExplosions();
  }
  ~Explosions() override { manager->explosionSteps.explosions.clear(); }

  // The frame item the "exp" mesh shows.
  const sAtlasItem* Shown() const { return exp->GetFirstMesh()->RenderState->AtlasItems[0]; }
  const sAtlasItem* Frame(const ExplosionRecord& record, int frame) const {
    const ExplosionVariant& variant =
        manager->explosionSteps.explosionKinds[0][static_cast<size_t>(record.serial) % 10];
    char name[32];
    std::snprintf(name, sizeof(name), variant.frameFormat.c_str(), frame);
    return kernel->m_manAtlasMap->FindItem(name);
  }

  cObjectEntry* exp = nullptr;
};

TEST_F(Explosions, KindZeroHasTenLooksAddedOnce) {
  manager->explosionSteps.InitExplosions();
  ASSERT_EQ(manager->explosionSteps.explosionKinds[0].size(), 10u);
  EXPECT_EQ(manager->explosionSteps.explosionKinds[0][0].atlasName, "exp01_atlas");
  EXPECT_EQ(manager->explosionSteps.explosionKinds[0][1].frameFormat, "exp10_%04d");
  EXPECT_EQ(manager->explosionSteps.explosionKinds[0][9].atlasName, "exp9_atlas");
  for (size_t kind = 1; kind < 8; ++kind) EXPECT_TRUE(manager->explosionSteps.explosionKinds[kind].empty());
}

TEST_F(Explosions, ExplosionsInARowTakeTheNextLook) {
  manager->explosionSteps.AddExplosion({1, 2, 3}, 0, 0, 0.7f);
  manager->explosionSteps.AddExplosion({1, 2, 3}, 0, 1, 0.7f);
  ASSERT_EQ(manager->explosionSteps.explosions.size(), 2u);
  const ExplosionRecord& a = manager->explosionSteps.explosions[0];
  const ExplosionRecord& b = manager->explosionSteps.explosions[1];
  EXPECT_EQ(b.serial, a.serial + 1);
  EXPECT_EQ(b.serial % 10, (a.serial + 1) % 10);
  EXPECT_EQ(a.frameCount, 100);
  EXPECT_FLOAT_EQ(a.scale, 0.7f / 20.0f);
  EXPECT_EQ(manager->explosionSteps.explosionSerial, b.serial + 1);
}

TEST_F(Explosions, OtherKindsNeverRun) {
  manager->explosionSteps.AddExplosion({0, 0, 0}, 3, 0, 1.0f);
  manager->explosionSteps.AddExplosion({0, 0, 0}, 7, 0, 1.0f);
  for (int i = 0; i < 200; ++i) manager->explosionSteps.UpdateExplosions(0.1f);
  manager->explosionSteps.RenderExplosions({0, 0, 0});
  for (const ExplosionRecord& record : manager->explosionSteps.explosions) {
    EXPECT_EQ(record.time, 0.0f);
    EXPECT_EQ(record.frameCount, 100) << "never drawn";
  }
  EXPECT_EQ(Shown(), nullptr);
}

TEST_F(Explosions, SixteenFramesPlayAtTwentyASecondThenEnd) {
  manager->explosionSteps.AddExplosion({1, 2, 3}, 0, 1, 20.0f);
  ExplosionRecord& record = manager->explosionSteps.explosions[0];
  for (int frame = 0; frame < 16; ++frame) {
    manager->explosionSteps.RenderExplosions({10, 0, 0});
    EXPECT_EQ(record.frameCount, 16);
    EXPECT_EQ(Shown(), Frame(record, frame)) << frame;
    manager->explosionSteps.UpdateExplosions(0.05f);
  }
  // Placed at the position plus the offset, turned by half a turn less a
  // quarter (rotation 1), sized 4 x 32 / 300 x scale.
  MATRIX4 placed{};
  exp->GetMatrix(&placed);
  EXPECT_FLOAT_EQ(placed.m[12], 11.0f);
  EXPECT_FLOAT_EQ(placed.m[13], 2.0f);
  EXPECT_NEAR(placed.m[5], 4.0f * 32.0f / 300.0f, 1e-5f);
  EXPECT_NEAR(placed.m[2], -4.0f * 32.0f / 300.0f, 1e-5f) << "-sin(pi / 2) x sx";

  record.time = 16.0f;
  manager->explosionSteps.RenderExplosions({0, 0, 0});
  EXPECT_EQ(Shown(), Frame(record, 0)) << "exactly 16 shows the first frame again";
  manager->explosionSteps.UpdateExplosions(0.0f);
  EXPECT_EQ(record.time, 16.0f);
  manager->explosionSteps.UpdateExplosions(0.01f);
  EXPECT_EQ(record.time, -1.0f);
  // A finished one is neither advanced nor drawn.
  manager->explosionSteps.UpdateExplosions(1.0f);
  EXPECT_EQ(record.time, -1.0f);
}

TEST_F(Explosions, WithoutAnAtlasOrModelNothingIsDrawnAndTheTimeRunsOn) {
  kernel->m_manObject->ClearUp(exp);
  kernel->m_manObject->GC();
  manager->explosionSteps.AddExplosion({0, 0, 0}, 0, 0, 1.0f);
  manager->explosionSteps.RenderExplosions({0, 0, 0});
  EXPECT_EQ(manager->explosionSteps.explosions[0].frameCount, 100);
  for (int i = 0; i < 100; ++i) manager->explosionSteps.UpdateExplosions(0.05f);
  EXPECT_NEAR(manager->explosionSteps.explosions[0].time, 100.0f, 1e-3f) << "ends after 5 seconds";
  manager->explosionSteps.UpdateExplosions(0.05f);
  EXPECT_EQ(manager->explosionSteps.explosions[0].time, -1.0f);
}

}  // namespace
