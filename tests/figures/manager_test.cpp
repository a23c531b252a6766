// The figures manager: its defaults, the commands it owns, its reset and
// release, its place in the table's load, and commands racing readers.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "figures/table_view.h"
#include "figures_test_support.h"
#include "fs/mem_file.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "support/load_on_worker.h"
#include "table/load_test_support.h"
#include "table/table_test_support.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

class Manager : public FiguresFixture {
 protected:
  ~Manager() override {
    script.reset();
    cFileMan_MemData::UnregisterAll();
  }

  // The table's script, handed the manager as the table's assembly does.
  XMLEventBase& Script(cSoldierManager& figures) {
    cFileMan_MemData::RegisterCopy("t_events.xml", "<events></events>");
    script = std::make_unique<XMLEventBase>(kernel, "t");
    script->setSoldierManager(&figures);
    return *script;
  }
  // Runs one "do" of type "soldier" with the children given.
  void Soldier(const std::string& children) {
    tinyxml2::XMLDocument document;
    document.Parse(("<do type=\"soldier\">" + children + "</do>").c_str());
    script->doSoldier(document.RootElement());
  }

  std::unique_ptr<XMLEventBase> script;
};

void ExpectDefaultVariables(cVariableTable* variables) {
  EXPECT_EQ(variables->Get("soldierEnergy")->GetInt(), 100);
  EXPECT_EQ(variables->Get("soldierDamage")->GetFloat(), 34.0f);
  EXPECT_EQ(variables->Get("freezeValue")->GetFloat(), 5.0f);
  EXPECT_EQ(variables->Get("rocketDamage")->GetFloat(), 120.0f);
  EXPECT_EQ(variables->Get("bigSoldier")->GetInt(), 0);
  EXPECT_EQ(variables->Get("bigSoldierCC")->GetInt(), 0);
  EXPECT_EQ(variables->Get("lampDamage")->GetFloat(), 2.0f);
  EXPECT_EQ(variables->Get("lightningDamage")->GetFloat(), 150.0f);
  EXPECT_EQ(variables->Get("ballDamage")->GetFloat(), 50.0f);
}

TEST_F(Manager, ConstructionSetsTheDefaultsAndKeepsNothingOfTheManagerBefore) {
  MakeManager();
  manager->fireballOn = true;
  manager->weather.tornadoTime = 3.0f;
  manager->weapons.rockets.emplace_back();
  Var("soldierEnergy")->SetInt(7);
  cSoldierManager& figures = MakeManager();
  EXPECT_EQ(figures.normalScale, 0.7f);
  EXPECT_EQ(figures.bossScale, 0.9f);
  EXPECT_EQ(figures.requestCount, 1);
  EXPECT_FALSE(figures.running);
  EXPECT_FALSE(figures.endModeRaised);
  EXPECT_EQ(figures.pathFinder, nullptr);
  EXPECT_EQ(figures.table, &table);
  EXPECT_FALSE(figures.fireballOn);
  EXPECT_EQ(figures.weather.tornadoTime, 0.0f);
  EXPECT_TRUE(figures.weapons.rockets.empty());
  ExpectDefaultVariables(kernel->m_variableTable);
}

TEST_F(Manager, OwnedCommandsReachTheirLists) {
  cSoldierManager& figures = MakeManager();
  Script(figures);
  Soldier(
      "<start/><target name=\"lamp12\"/><generate name=\"lamp3\" idx=\"0\"/><rocketIdle name=\"r1\"/>"
      "<rocketIdle name=\"r2\"/><fireballON/>");
  EXPECT_TRUE(figures.running);
  EXPECT_EQ(figures.targetLamps, (std::vector<std::string>{"lamp12", "lamp3"}));
  EXPECT_EQ(figures.rocketIdleNames, (std::vector<std::string>{"r1", "r2"}));
  EXPECT_TRUE(manager->fireballOn);
  Soldier("<rocketClear/><resetLamps/><fireballOFF/><stop/>");
  EXPECT_FALSE(figures.running);
  EXPECT_TRUE(figures.targetLamps.empty());
  EXPECT_TRUE(figures.rocketIdleNames.empty());
  EXPECT_FALSE(manager->fireballOn);
}

TEST_F(Manager, InitTwiceEmptiesTheModeAndKeepsTheTowers) {
  XPhysis world;
  cSoldierManager& figures = MakeManager();
  Script(figures);
  TowerRecord tower;
  tower.objectName = "tower_left";
  tower.controlName = "extSoldierControl1";
  tower.bullets = 5;
  tower.shotsReady = 2;
  tower.yaw = 1.0f;
  tower.animationDone = tower.targetInSight = tower.loopAnimation = true;
  figures.towers.push_back(tower);
  figures.targetLamps = {"lamp1"};
  figures.rocketIdleNames = {"r"};
  figures.halfLifePoints.push_back({1, 2, 3});
  manager->weapons.rockets.emplace_back();
  manager->hudDraw.damagePopups.emplace_back();
  manager->weapons.shots.emplace_back();
  manager->explosionSteps.explosions.emplace_back();
  manager->weather.boltTargets.push_back({1, 2, 3});
  manager->fireballOn = true;
  auto* spare = new XPhysis_Ball(&world, "ballSoldier1", 1);
  auto* carried = new XPhysis_Ball(&world, "ballSoldier2", 1);
  manager->bodyPools.spareBodies.push_back(spare);
  manager->bodyPools.pendingBodies = 3;
  figures.figures.push_back(std::make_unique<cSoldier>(&figures));
  figures.figures.back()->body = carried;
  manager->QueueEvent("soldierBorn", "");
  Var("ballDamage")->SetFloat(1.0f);

  Soldier("<init/><init/>");
  EXPECT_TRUE(figures.targetLamps.empty());
  EXPECT_TRUE(figures.rocketIdleNames.empty());
  EXPECT_TRUE(figures.halfLifePoints.empty());
  EXPECT_TRUE(figures.figures.empty());
  EXPECT_TRUE(manager->weapons.rockets.empty());
  EXPECT_TRUE(manager->hudDraw.damagePopups.empty());
  EXPECT_TRUE(manager->weapons.shots.empty());
  EXPECT_TRUE(manager->explosionSteps.explosions.empty());
  EXPECT_TRUE(manager->weather.boltTargets.empty());
  EXPECT_TRUE(manager->events.pendingEventNames.empty());
  EXPECT_TRUE(manager->events.pendingEventArgs.empty());
  EXPECT_TRUE(manager->bodyPools.spareBodies.empty());
  EXPECT_EQ(manager->bodyPools.pendingBodies, 0);
  EXPECT_EQ(manager->bodyPools.retiredBodies, (std::vector<XPhysis_Ball*>{spare, carried}))
      << "the next rules step deletes them";
  EXPECT_FALSE(manager->fireballOn);
  ExpectDefaultVariables(kernel->m_variableTable);
  ASSERT_EQ(figures.towers.size(), 1u);
  const TowerRecord& kept = figures.towers[0];
  EXPECT_EQ(kept.objectName, "tower_left");
  EXPECT_EQ(kept.controlName, "extSoldierControl1");
  EXPECT_EQ(kept.bullets, 0);
  EXPECT_EQ(kept.shotsReady, 0);
  EXPECT_EQ(kept.yaw, 0.0f);
  EXPECT_FALSE(kept.animationDone || kept.targetInSight || kept.loopAnimation);
  manager->bodyPools.DeleteRetiredBodies();
  EXPECT_TRUE(manager->bodyPools.retiredBodies.empty());
}

TEST_F(Manager, ReleaseUnloadsTheModeObjectsAndTexturesOnce) {
  cSoldierManager& figures = MakeManager();
  figures.enemyObjects = {"zombie", "boss"};
  figures.freezeObjects = {"ice"};
  figures.ReleaseResources();
  const std::vector<std::string> objects = {"zombie", "boss", "ice", "rocket", "tornado", "lightning"};
  EXPECT_EQ(table.unloaded, objects);
  ASSERT_EQ(table.released.size(), 18u);
  EXPECT_EQ(table.released.front(), "ammo_icon");
  EXPECT_EQ(table.released[10], "tornado_icon");
  EXPECT_EQ(table.released[11], "lightning_01");
  EXPECT_EQ(table.released.back(), "lightning_07");
  // The destructor after the table's own release call does not repeat it.
  manager.reset();
  EXPECT_EQ(table.unloaded, objects);
  EXPECT_EQ(table.released.size(), 18u);
  // A manager deleted without that call releases in its destructor and
  // deletes its leftover figures' bodies, which are its own.
  XPhysis world;
  cSoldierManager& second = MakeManager();
  second.figures.push_back(std::make_unique<cSoldier>(&second));
  second.figures.back()->body = new XPhysis_Ball(&world, "ballSoldier1", 1);
  manager.reset();
  EXPECT_EQ(table.released.size(), 36u);
}

TEST_F(Manager, UnloadDeletesEveryBodyTheModeHolds) {
  XPhysis world;
  cSoldierManager& figures = MakeManager();
  figures.figures.push_back(std::make_unique<cSoldier>(&figures));
  figures.figures.back()->body = new XPhysis_Ball(&world, "ballSoldier1", 1);
  manager->bodyPools.spareBodies.push_back(new XPhysis_Ball(&world, "ballSoldier2", 1));
  manager->bodyPools.retiredBodies.push_back(new XPhysis_Ball(&world, "ballSoldier3", 1));
  figures.DeleteBodies();
  EXPECT_EQ(figures.figures.back()->body, nullptr);
  EXPECT_TRUE(manager->bodyPools.spareBodies.empty());
  EXPECT_TRUE(manager->bodyPools.retiredBodies.empty());
  EXPECT_EQ(world.findObjectByName("ballSoldier1"), nullptr);
  EXPECT_EQ(world.findObjectByName("ballSoldier3"), nullptr);
}

TEST_F(Manager, CommandsAndEventsFromTheRulesThreadStayApartFromTheMainThread) {
  cSoldierManager& figures = MakeManager();
  Script(figures);
  std::atomic<bool> stop{false};
  std::thread rules([&] {
    for (int i = 0; i < 200; ++i) {
      Soldier("<target name=\"lamp" + std::to_string(i) + "\"/><rocketIdle name=\"r\"/><fireballON/><start/>");
      if (i % 50 == 49) Soldier("<init/>");
      manager->QueueEvent("rules", "");
    }
    stop = true;
  });
  size_t seen = 0;
  while (!stop) {
    {
      cXScopedLock guard(figures.lock);
      seen += figures.targetLamps.size() + figures.rocketIdleNames.size() + (manager->fireballOn ? 1 : 0);
    }
    manager->QueueEvent("main", "");
    (void)figures.running.load();
  }
  rules.join();
  cXScopedLock events(manager->events.eventLock);
  EXPECT_EQ(manager->events.pendingEventNames.size(), manager->events.pendingEventArgs.size());
  (void)seen;
}

// The table's load with the maker the application registers.
class FiguresLoad : public tabletest::TableFixture {
 protected:
  FiguresLoad() { SetFiguresMaker(&MakeSoldierManager); }
  ~FiguresLoad() override { SetFiguresMaker(nullptr); }

  void Assemble() {
    table->tableId = "t";
    sTableLoadJobs jobs;
    jobs.makeFigures = DefaultTableLoadJobs().makeFigures;
    cTableLoader loader(table.get(), jobs, &pool);
    testsupport::RunLoadOnWorker([&] {
      loader.assembleFirst();
      loader.assembleSecond();
    });
  }
  void Start() {
    tinyxml2::XMLDocument document;
    document.Parse("<do type=\"soldier\"><start/></do>");
    table->script->doSoldier(document.RootElement());
  }

  tabletest::RecordingPool pool;
};

TEST_F(FiguresLoad, NoFiguresFileNoManagerAndStartDoesNothing) {
  MakeWorld();
  LoadScript("");
  Assemble();
  EXPECT_EQ(table->soldierManager, nullptr);
  EXPECT_EQ(table->script->getSoldierManager(), nullptr);
  Start();
}

TEST_F(FiguresLoad, AFiguresFileGivesTheTableAndItsScriptOneManager) {
  MakeWorld();
  LoadScript("");
  AddFile("script/t/t_soldier.xml", "<soldier/>");
  Assemble();
  auto* figures = dynamic_cast<cSoldierManager*>(table->soldierManager);
  ASSERT_NE(figures, nullptr);
  EXPECT_EQ(table->script->getSoldierManager(), static_cast<iScriptFigures*>(figures));
  EXPECT_EQ(figures->table->GetTableId(), "t");
  Start();
  EXPECT_TRUE(figures->running);
  // The table's ball reset stops the mode.
  table->soldierManager->Stop();
  EXPECT_FALSE(figures->running);
}

// A renderer that keeps the meshes it is given.
class MeshListLightmap : public tabletest::RecordingLightmap {
 public:
  using RecordingLightmap::RecordingLightmap;
  void AddMesh(cMesh* mesh) override { meshes.push_back(mesh); }
  std::vector<cMesh*> GetMeshes() const override { return meshes; }
  std::vector<cMesh*> meshes;
};

TEST_F(FiguresLoad, TheTablesLightmapTakesAModeObjectsMeshesOnce) {
  auto* renderer = new MeshListLightmap(log, "table");
  table->lampLightmaps[0] = renderer;
  cObjectEntry* object = kernel->m_manObject->Create("zombie", 0);
  auto* first = new cMesh(object, 0);
  auto* second = new cMesh(object, 1);
  first->Next = second;
  object->SetFirstMesh(first);
  object->RebuildMeshIndex();
  cRivovidTableView view(table.get());
  view.AddLampLightmapMeshes(object, 0);
  view.AddLampLightmapMeshes(object, 0);
  EXPECT_EQ(renderer->meshes, (std::vector<cMesh*>{first, second}));
  view.AddLampLightmapMeshes(object, 3);  // no such renderer
  view.AddLampLightmapMeshes(nullptr, 0);
  EXPECT_EQ(renderer->meshes.size(), 2u);
}

}  // namespace
