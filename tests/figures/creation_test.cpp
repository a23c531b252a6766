// Figures made on the script's request, their routes to target lamps, the
// grid's cache, and the commands that kill, halve and find figures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "figures/pathfinder.h"
#include "figures_test_support.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "kernel/random.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/event_base.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

// An object manager holding the table's own model with two lamp meshes, a
// save folder of its own, and the manager over the fake table's playfield
// (-25 to 25 across, -50 to 50 down).
class Creation : public FiguresFixture {
 protected:
  Creation() {
    kernel->m_manObject = new cManObject();
    cObjectEntry* own = kernel->m_manObject->Create("fake", 0);
    cMesh* previous = nullptr;
    int32_t index = 0;
    for (const auto& [name, x, z] : {std::tuple{"lamp1", -10.0f, 30.0f}, std::tuple{"lamp2", 10.0f, 40.0f}}) {
      auto* mesh = new cMesh(own, index++);
      mesh->Name = name;
      sBoundingBox box;
      box.Set({x - 1, 0, z - 1}, {x + 1, 1, z + 1});
      mesh->SetLocalBoundingBox(box);
      if (previous == nullptr) {
        own->SetFirstMesh(mesh);
      } else {
        previous->Next = mesh;
      }
      previous = mesh;
    }
    own->RebuildMeshIndex();
    char pattern[] = "/tmp/zqv_figures_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made != nullptr ? made : "";
    previousSaveFolder = GetSaveFolder();
    GetSaveFolder() = folder + "/";
    Fresh();
  }
  ~Creation() override {
    manager.reset();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    GetSaveFolder() = previousSaveFolder;
    cFileMan_MemData::UnregisterAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A new manager with the table prepared, as its first "generateAll" leaves it.
  void Fresh() {
    MakeManager();
    manager->PrepareTable();
  }
  // A figure in use and alive, at a position.
  cSoldier& Living(const VECTOR3& position) {
    manager->figures.push_back(std::make_unique<cSoldier>(manager.get()));
    cSoldier& figure = *manager->figures.back();
    figure.used = 1;
    figure.alive = 1;
    figure.position = position;
    return figure;
  }
  std::string GenerateAll() {
    testing::internal::CaptureStdout();
    manager->GenerateAll();
    return testing::internal::GetCapturedStdout();
  }

  std::string folder;
  std::string previousSaveFolder;
};

TEST_F(Creation, TheRequestCountsTheLivingFigures) {
  Living({0, 0, 0});
  Living({5, 0, 5});
  Var("requestSoldier")->SetInt(3);
  EXPECT_EQ(GenerateAll(), "generateAllRequest  rq:3  cc:2   E:100\nsoldiers.size 3 \n");
  EXPECT_EQ(manager->requestCount, 1);
  EXPECT_EQ(manager->bodyPools.pendingBodies, 1);
  Var("requestSoldier")->SetInt(2);
  manager->figures.back()->used = 1;
  manager->figures.back()->lifeEnergy = 0.0f;  // a dead one does not count
  EXPECT_EQ(GenerateAll(), "generateAllRequest  rq:2  cc:2   E:100\n");
  EXPECT_EQ(manager->figures.size(), 3u);
}

TEST_F(Creation, OneFigureOfABatchMayBeBig) {
  manager->standardModels = {0};
  manager->bossModels = {1};
  manager->enemyObjects = {"small", "big"};
  manager->gunModels = {1};
  Var("requestSoldier")->SetInt(3);
  GenerateAll();
  EXPECT_TRUE(std::none_of(manager->figures.begin(), manager->figures.end(), [](auto& f) { return f->boss != 0; }));
  manager->figures.clear();
  Var("bigSoldier")->SetInt(1);
  GenerateAll();
  ASSERT_EQ(manager->figures.size(), 3u);
  int32_t big = 0;
  for (const auto& figure : manager->figures) {
    EXPECT_EQ(figure->state.act_state.name, "start");
    EXPECT_EQ(figure->used, 1) << "its current state applied";
    if (figure->boss == 0) {
      EXPECT_GE(figure->maxEnergy, 100.0f);
      EXPECT_LT(figure->maxEnergy, 120.0f);
      EXPECT_GE(figure->scale, 0.7f);
      EXPECT_LT(figure->scale, 0.75f);
      EXPECT_EQ(figure->modelIndex, 0);
      EXPECT_EQ(figure->fireType, 0);
      continue;
    }
    ++big;
    EXPECT_GE(figure->maxEnergy, 500.0f);
    EXPECT_EQ(figure->lifeEnergy, figure->maxEnergy);
    EXPECT_EQ(figure->scale, 0.9f);
    EXPECT_EQ(figure->modelIndex, 1);
    EXPECT_EQ(figure->fireType, 1);
  }
  EXPECT_EQ(big, 1);
  EXPECT_EQ(Var("bigSoldier")->GetInt(), 0);
  // No model of the big kind: the figure keeps -1.
  manager->bossModels.clear();
  Var("bigSoldier")->SetInt(1);
  const int32_t index = manager->CreateFigure(100, true);
  EXPECT_EQ(manager->figures[static_cast<size_t>(index)]->modelIndex, -1);
}

TEST_F(Creation, TheStageSetsTheWalkingSpeed) {
  struct Case {
    int32_t stage;
    float speed;
  } cases[] = {{0, 0.3f}, {1, 0.4f}, {2, 0.5f}, {11, 1.4f}, {20, 1.4f}};
  for (const Case& c : cases) {
    Var("soldierStage")->SetInt(c.stage);
    const int32_t index = manager->CreateFigure(100, false);
    EXPECT_NEAR(manager->figures[static_cast<size_t>(index)]->walkSpeed, c.speed, 1e-6f) << c.stage;
  }
}

TEST_F(Creation, ControlNamesCountOnAcrossManagers) {
  const int32_t a = manager->CreateFigure(100, false);
  const int32_t b = manager->CreateFigure(100, false);
  const std::string first = manager->figures[static_cast<size_t>(a)]->controlName;
  const int32_t n = std::stoi(first.substr(std::string("soldierControl").size()));
  EXPECT_EQ(manager->figures[static_cast<size_t>(a)]->controlNameB, "soldierControlB" + std::to_string(n + 1));
  EXPECT_EQ(manager->figures[static_cast<size_t>(b)]->controlName, "soldierControl" + std::to_string(n + 2));
  EXPECT_EQ(manager->figures[static_cast<size_t>(b)]->controlNameB, "soldierControlB" + std::to_string(n + 3));
  // A new table's manager goes on counting.
  Fresh();
  const int32_t c = manager->CreateFigure(100, false);
  EXPECT_EQ(manager->figures[static_cast<size_t>(c)]->controlName, "soldierControl" + std::to_string(n + 4));
}

TEST_F(Creation, TheFirstRoutePlanBuildsAndSavesTheGridOrLoadsIt) {
  manager->targetLamps = {"lamp1", "lamp2"};
  const int32_t index = manager->CreateFigure(100, false);
  ASSERT_TRUE(manager->PlanRoute(index, nullptr));
  EXPECT_EQ(std::filesystem::file_size(folder + "/fake_astar2.ast"), 40008u);
  EXPECT_FALSE(manager->pathFinder->loaded) << "built, not read";
  EXPECT_EQ(manager->playfieldHeight, 2.0f);
  EXPECT_EQ(manager->figureDrawScale, 0.3f);
  // The next plan reads the saved grid.
  ASSERT_TRUE(manager->PlanRoute(index, nullptr));
  EXPECT_TRUE(manager->pathFinder->loaded);

  // A shipped grid is read instead of building one.
  Fresh();
  manager->targetLamps = {"lamp1"};
  std::vector<uint8_t> grid(8 + 8 * 5000, 0);
  grid[0] = 50;
  grid[4] = 100;
  for (size_t cell = 0; cell < 5000; ++cell) grid[8 + cell * 8 + 4] = 2;
  cFileMan_MemData::RegisterCopy("script/common/astar/fake_astar2.ast", grid);
  std::filesystem::remove(folder + "/fake_astar2.ast");
  const int32_t other = manager->CreateFigure(100, false);
  ASSERT_TRUE(manager->PlanRoute(other, nullptr));
  EXPECT_TRUE(manager->pathFinder->loaded);
  EXPECT_FALSE(std::filesystem::exists(folder + "/fake_astar2.ast"));
}

TEST_F(Creation, RoutesLeadToALitLampNoOtherFigureTook) {
  // Start cells are random: the sequence a fresh process starts from,
  // whatever an earlier test drew.
  SetRandomSeed(0);
  manager->targetLamps = {"lamp1", "lamp2"};
  table.lamps[2] = 1;
  const int32_t index = manager->CreateFigure(100, false);
  ASSERT_TRUE(manager->PlanRoute(index, nullptr));
  cSoldier& figure = *manager->figures[static_cast<size_t>(index)];
  EXPECT_EQ(figure.currentTarget, 1);
  EXPECT_EQ(figure.previousTarget, -1);
  EXPECT_EQ(figure.targetName, "lamp2");
  ASSERT_GE(figure.route.points.size(), 5u);
  const VECTOR3 start = figure.route.points.front();
  // A random start cell in rows 54 to 97 (the bottom half of the grid
  // counted from its last row), columns 3 to 46.
  EXPECT_GE(start.z, 4.0f);
  EXPECT_LE(start.z, 47.0f);
  EXPECT_GE(start.x, -22.0f);
  EXPECT_LE(start.x, 21.0f);
  const VECTOR3 end = figure.route.points.back();
  EXPECT_NEAR(end.x, 10.0f, 1.5f);
  EXPECT_NEAR(end.z, 40.0f, 1.5f);
  // The lit lamp is taken: a second figure prefers it less than another lit one.
  table.lamps[1] = 1;
  const int32_t second = manager->CreateFigure(100, false);
  ASSERT_TRUE(manager->PlanRoute(second, nullptr));
  EXPECT_EQ(manager->figures[static_cast<size_t>(second)]->targetName, "lamp1");
  // A figure with a target walks on from where it stands.
  figure.position = figure.GetRoutePoint(0.5f);
  ASSERT_TRUE(manager->PlanRoute(index, nullptr));
  EXPECT_EQ(figure.previousTarget, 1);
  EXPECT_EQ(figure.route.points.front().x, figure.position.x);
}

TEST_F(Creation, NoTargetMeansNoRouteAndGenerateOutsideTheListDoesNothing) {
  const int32_t index = manager->CreateFigure(100, false);
  cSoldier& figure = *manager->figures[static_cast<size_t>(index)];
  EXPECT_FALSE(manager->PlanRoute(index, nullptr));
  EXPECT_TRUE(figure.route.points.empty());
  EXPECT_EQ(figure.currentTarget, -1);
  manager->Generate(7, "lamp1");
  manager->Generate(-1, "lamp1");
  // A named target: the route ends at that mesh and the figure starts at
  // its beginning.
  figure.needGenerate = 1;
  figure.splinePhase = 0.5f;
  manager->targetLamps = {"lamp1"};
  manager->Generate(index, "lamp1");
  EXPECT_EQ(figure.needGenerate, 0);
  EXPECT_EQ(figure.splinePhase, 0.0f);
  EXPECT_EQ(figure.routeTimer, 1.0f);
  EXPECT_EQ(figure.routeTimerExpired, 0);
  ASSERT_FALSE(figure.route.points.empty());
  EXPECT_NEAR(figure.route.points.back().x, -10.0f, 1.5f);
  EXPECT_EQ(figure.position.x, figure.route.points.front().x);
  EXPECT_EQ(figure.targetName, "lamp1");
}

TEST_F(Creation, KillAllQueuesAShortWaitThenDeath) {
  Living({0, 0, 0});
  Living({1, 0, 1}).state.history.push_back(sStateEntry{"walk", 0, 1, 0, 0});
  manager->KillAll();
  for (const auto& figure : manager->figures) {
    EXPECT_EQ(figure->lifeEnergy, 0.0f);
    EXPECT_TRUE(figure->state.history.empty());
    ASSERT_EQ(figure->state.pending.size(), 2u);
    EXPECT_EQ(figure->state.pending[0].name, "idleTimer");
    EXPECT_GE(figure->state.pending[0].timer, 0.5f);
    EXPECT_LT(figure->state.pending[0].timer, 2.5f);
    EXPECT_EQ(figure->state.pending[1].name, "died");
    EXPECT_EQ(figure->state.pending[1].timer, 1.0f);
    EXPECT_EQ(figure->state.changed, 1);
  }
}

TEST_F(Creation, HalfLifeHalvesEveryFigureAndScattersBlasts) {
  Living({0, 0, 0}).lifeEnergy = 10.0f;
  manager->HalfLife();
  EXPECT_EQ(manager->figures[0]->lifeEnergy, 5.0f);
  EXPECT_FALSE(manager->halfLifePoints.empty());
  EXPECT_LE(manager->halfLifePoints.size(), 132u);
  for (const auto& point : manager->halfLifePoints) {
    EXPECT_GE(point[0], -25.0f);
    EXPECT_LE(point[0], 27.0f);
    EXPECT_GE(point[2], 0.0f);
    EXPECT_LT(point[2], 4.0f);
  }
  manager->HalfLife();
  EXPECT_LE(manager->halfLifePoints.size(), 132u) << "refilled, not added to";
}

TEST_F(Creation, TheNearestFigureSkipsMarkedOnesInBothPasses) {
  cSoldier& near = Living({1, 0, 0});
  cSoldier& fighter = Living({5, 0, 0});
  cSoldier& far = Living({9, 0, 0});
  fighter.fighting = 1;
  far.fighting = 1;
  int32_t index = -2;
  VECTOR3 found = manager->FindNearestFigure({0, 0, 0}, &index);
  EXPECT_EQ(index, 1) << "fighting figures first";
  EXPECT_EQ(found.x, 5.0f);
  fighter.towerTargeted = 1;
  manager->FindNearestFigure({0, 0, 0}, &index);
  EXPECT_EQ(index, 2);
  far.towerTargeted = 1;
  manager->FindNearestFigure({0, 0, 0}, &index);
  EXPECT_EQ(index, 0) << "then any living figure";
  near.towerTargeted = 1;
  found = manager->FindNearestFigure({0, 0, 0}, &index);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(found.x, 0.0f);
}

TEST_F(Creation, ATableChangeClearsTheFiguresAndThePathFinder) {
  Living({0, 0, 0});
  ASSERT_NE(manager->pathFinder, nullptr);
  table.id = "giant_forge";
  EXPECT_TRUE(manager->PrepareTable());
  EXPECT_TRUE(manager->figures.empty());
  EXPECT_EQ(manager->preparedTableId, "giant_forge");
  EXPECT_EQ(manager->figureDrawScale, 1.0f);
  manager->ClearFigures();
  EXPECT_EQ(manager->pathFinder, nullptr);
}

TEST_F(Creation, RulesThreadCommandsRaceTheMainThreadsReadsSafely) {
  cFileMan_MemData::RegisterCopy(
      "script/fake/fake_soldier.xml",
      "<soldier><figure_enemies><figure_enemy path=\"object/none/\" file=\"ghost\"/></figure_enemies>"
      "<lightning path=\"object/none/\" file=\"bolt\"><texture path=\"t/\" file=\"b1\"/></lightning>"
      "<particle><color value=\"#FF000080\"/></particle></soldier>");
  cFileMan_MemData::RegisterCopy("t_events.xml", "<events></events>");
  XMLEventBase script(kernel, "t");
  script.setSoldierManager(manager.get());
  manager->LoadConfig();
  Var("requestSoldier")->SetInt(4);
  std::atomic<bool> done{false};
  std::thread rules([&] {
    tinyxml2::XMLDocument document;
    document.Parse(
        "<do type=\"soldier\"><target name=\"lamp1\"/><generateAll/><generate name=\"lamp2\" idx=\"0\"/>"
        "<halfLife/><resetSoldiers/><generateAll/><init/></do>");
    for (int i = 0; i < 5; ++i) script.doSoldier(document.RootElement());
    done = true;
  });
  size_t seen = 0;
  while (!done) {
    manager->LoadConfig();
    cXScopedLock guard(manager->lock);
    int32_t index = -1;
    manager->FindNearestFigure({0, 0, 0}, &index);
    seen += manager->enemyObjects.size() + manager->figures.size() + manager->particleColors.size();
  }
  rules.join();
  EXPECT_EQ(manager->enemyObjects, std::vector<std::string>{"ghost"});
  EXPECT_EQ(manager->particleColors.size(), 1u);
  (void)seen;
}

}  // namespace
