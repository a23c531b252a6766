// The table loader: the start-up description's elements, the job plan and
// its waits, and the batch each mesh ends in.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "load_test_support.h"
#include "model/mesh.h"
#include "model/object_optimization.h"
#include "table_test_support.h"
#include "tablephy/physics_registry.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {
std::string Text(const VECTOR3& v) {
  return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}
}  // namespace

namespace {

// Records what the loader gives the table lamp renderer.
class LoadLightmap : public RecordingLightmap {
 public:
  using RecordingLightmap::RecordingLightmap;
  void SetPlayfieldMapping(const VECTOR4& r, const VECTOR3& minimum, const VECTOR3& maximum, int32_t s) override {
    rect = r;
    boxMin = minimum;
    boxMax = maximum;
    side = s;
  }
  int32_t GetPlayfieldSide() const override { return side; }
  void AddMesh(cMesh* mesh) override { receivers.push_back(mesh); }
  void AddLamps(cObjectEntry* object) override { lampObjects.push_back(object); }

  VECTOR4 rect{0, 0, 0, 0};
  VECTOR3 boxMin{0, 0, 0};
  VECTOR3 boxMax{0, 0, 0};
  int32_t side = -1;
  std::vector<cMesh*> receivers;
  std::vector<cObjectEntry*> lampObjects;
};

struct sMeshSpec {
  const char* name;
  int32_t device;
  int32_t physics;
};

class TableLoad : public TableFixture {
 protected:
  // The description's root from the text of its children.
  const tinyxml2::XMLElement* Root(const std::string& children) {
    document = std::make_unique<tinyxml2::XMLDocument>();
    document->Parse(("<startup>" + children + "</startup>").c_str());
    return document->RootElement();
  }

  // A registered object whose meshes carry no buffers.
  cObjectEntry* MakeObject(const std::string& name, const std::vector<sMeshSpec>& meshes) {
    cObjectEntry* entry = kernel->m_manObject->Create(name, 0);
    cMesh* previous = nullptr;
    int32_t index = 0;
    for (const sMeshSpec& spec : meshes) {
      auto* mesh = new cMesh(entry, index++);
      mesh->Name = spec.name;
      mesh->l_pPhySettings.Device = spec.device;
      mesh->l_pPhySettings.Physics = spec.physics;
      if (previous == nullptr) {
        entry->SetFirstMesh(mesh);
      } else {
        previous->Next = mesh;
      }
      previous = mesh;
    }
    entry->RebuildMeshIndex();
    return entry;
  }

  static int32_t BatchId(cObjectEntry* object, const char* mesh) {
    return sMeshRenderState::Read(object->GetMesh(mesh)->RenderState->Optimized);
  }
  static bool Holds(cObjectOptimization* batcher, cMesh* mesh) {
    return std::any_of(batcher->members.begin(), batcher->members.end(),
                       [mesh](const auto& member) { return member->mesh == mesh; });
  }

  RecordingPool pool;
  std::unique_ptr<tinyxml2::XMLDocument> document;
};

TEST_F(TableLoad, StartUpElementsEachReadTheirWay) {
  struct sCase {
    const char* what;
    std::string children;
    std::function<void(cTableLoader&, cRivovidTable&, RecordingPool&)> check;
  };
  const std::vector<sCase> cases = {
      {"setPath: prefix names the files and the lightmap, a later lightmap wins",
       "<setPath prefix=\"pre\"/><setPath lightmap=\"lm\"/><setPath script=\"script/x/\"/>",
       [](cTableLoader& loader, cRivovidTable& table, RecordingPool&) {
         EXPECT_EQ(table.filePrefix, "pre");
         EXPECT_EQ(loader.lightmapName, "lm");
         EXPECT_EQ(loader.scriptFolder, "script/x/");
       }},
      {"setPath: prefix alone is the lightmap name too", "<setPath prefix=\"pre\"/>",
       [](cTableLoader& loader, cRivovidTable& table, RecordingPool&) {
         EXPECT_EQ(table.filePrefix, "pre");
         EXPECT_EQ(loader.lightmapName, "pre");
       }},
      {"a texture file named twice loads once, a shared one never",
       "<texture path=\"a/\" file=\"t\"/><texture path=\"b/\" file=\"t\"/><texture path=\"c/\" file=\"color\"/>",
       [](cTableLoader& loader, cRivovidTable&, RecordingPool& jobs) {
         ASSERT_EQ(jobs.posts.size(), 1u);
         EXPECT_EQ(jobs.posts[0].name, "a/t");
         EXPECT_EQ(loader.lastTextureJob, "a/t");
         EXPECT_EQ(std::count(loader.textureNames.begin(), loader.textureNames.end(), "t"), 1);
       }},
      {"an atlas named twice loads once; qx_shared is already there",
       "<atlasmap path=\"a/\" file=\"x\"/><atlasmap path=\"b/\" file=\"x\"/><atlasmap path=\"c/\" file=\"qx_shared\"/>",
       [](cTableLoader&, cRivovidTable&, RecordingPool& jobs) { EXPECT_EQ(jobs.posts.size(), 1u); }},
      {"loadobject needs id, path and file",
       "<loadobject id=\"a\" path=\"object/a/\"/><loadobject id=\"b\" file=\"b\"/>"
       "<loadobject id=\"c\" path=\"object/c/\" file=\"c\" calculateNormal=\"true\"/>",
       [](cTableLoader&, cRivovidTable&, RecordingPool& jobs) {
         ASSERT_EQ(jobs.posts.size(), 1u);
         EXPECT_EQ(jobs.posts[0].name, "object");
       }},
      {"gamemod: missions in order, a later one of the type replaces them",
       "<gamemod type=\"2\"><mission id=\"5\"/><mission id=\"7\"/><mission id=\"9\"/></gamemod>"
       "<gamemod type=\"3\"><mission id=\"1\"/></gamemod>",
       [](cTableLoader&, cRivovidTable& table, RecordingPool&) {
         EXPECT_EQ(table.content.gameModeMissions[2], (std::vector<int32_t>{5, 7, 9}));
         EXPECT_EQ(table.content.gameModeMissions[3], (std::vector<int32_t>{1}));
       }},
      {"gamemod of the same type again replaces the list",
       "<gamemod type=\"2\"><mission id=\"5\"/><mission id=\"7\"/><mission id=\"9\"/></gamemod>"
       "<gamemod type=\"2\"><mission id=\"4\"/></gamemod>",
       [](cTableLoader&, cRivovidTable& table, RecordingPool&) {
         EXPECT_EQ(table.content.gameModeMissions[2], (std::vector<int32_t>{4}));
       }},
      {"addNudgeZone: the side's direction times the force's size",
       "<addNudgeZone x=\"1\" y=\"2\" z=\"3\" side=\"left\" force=\"-3\"/><addNudgeZone side=\"up\" force=\"2\"/>"
       "<addNudgeZone side=\"sideways\" force=\"5\"/>",
       [](cTableLoader&, cRivovidTable& table, RecordingPool&) {
         ASSERT_EQ(table.content.nudgeZones.size(), 3u);
         EXPECT_EQ(Text(table.content.nudgeZones[0].position), Text(VECTOR3{1, 2, 3}));
         EXPECT_EQ(Text(table.content.nudgeZones[0].force), Text(VECTOR3{-30, 0, -30}));
         EXPECT_EQ(Text(table.content.nudgeZones[1].force), Text(VECTOR3{0, 0, 20}));
         EXPECT_EQ(Text(table.content.nudgeZones[2].force), Text(VECTOR3{0, 0, 0}));
       }},
      {"addtarget, addflipper, createphysics, used, glass, cabinet, reflection, lampType",
       "<addtarget id=\"demo\" obj=\"target?\"/><addflipper id=\"flipper\"/><createphysics id=\"demo\"/>"
       "<used texture=\"u\"/><glass texture=\"g\"/><cabinet obj=\"c\"/><reflection obj=\"demo\" mesh=\"\"/>"
       "<reflection obj=\"demo\"/><lampType type=\"prism\"/>",
       [](cTableLoader& loader, cRivovidTable& table, RecordingPool&) {
         ASSERT_EQ(table.content.targets.size(), 1u);
         EXPECT_EQ(table.content.targets[0].id, "demo");
         EXPECT_EQ(table.content.targets[0].pattern, "target?");
         EXPECT_EQ(loader.flipperIds, (std::vector<std::string>{"flipper"}));
         EXPECT_EQ(loader.physicsIds, (std::vector<std::string>{"demo"}));
         EXPECT_EQ(table.content.usedTextureNames, (std::vector<std::string>{"u"}));
         EXPECT_EQ(table.content.glassTextureNames, (std::vector<std::string>{"g"}));
         EXPECT_EQ(table.content.cabinetObjectNames, (std::vector<std::string>{"c"}));
         ASSERT_EQ(table.content.reflectionPairs.size(), 1u) << "a reflection needs both attributes";
         EXPECT_EQ(table.content.reflectionPairs[0].second, "");
         EXPECT_EQ(table.settings.prismLamps, 1);
       }},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    table = std::make_unique<cRivovidTable>(kernel);
    RecordingPool jobs;
    cTableLoader loader(table.get(), sTableLoadJobs{}, &jobs);
    loader.lightmapName = "demo";
    const tinyxml2::XMLElement* root = Root(c.children);
    loader.readPass1(root);
    loader.readPass2(root);
    c.check(loader, *table, jobs);
  }
}

TEST_F(TableLoad, PassThreeBallsAndLightmaps) {
  auto* renderer = new LoadLightmap(log, "table");
  table->lampLightmaps[0] = renderer;
  table->ballCount = 4;
  cTableLoader loader(table.get(), sTableLoadJobs{}, &pool);
  loader.readPass3(Root("<lightmap force=\"0.25\" id=\"table\" obj=\"demo\"/>"));
  EXPECT_EQ(table->lightmapForce, 0.25f);
  EXPECT_EQ(table->ballCount, 4) << "no phyBall keeps the count";
  EXPECT_TRUE(renderer->receivers.empty()) << "a lightmap with force sets only the force";

  cObjectEntry* demo = MakeObject("demo", {{"playfield", 0, 0}, {"lamp01", 19, 5}});
  loader.readPass3(
      Root("<phyBall counter=\"3\"/><phyBall counter=\"x\"/>"
           "<lightmapPlayfield x=\"0.1\" y=\"0.2\" z=\"0.9\" w=\"0.8\" side=\"left\"/>"
           "<lightmap id=\"table\" obj=\"demo\"/><lightmap id=\"other\" obj=\"demo\"/>"));
  EXPECT_EQ(table->ballCount, 3) << "an unreadable counter changes nothing";
  EXPECT_EQ(renderer->rect.x, 0.1f);
  EXPECT_EQ(renderer->rect.w, 0.8f);
  EXPECT_EQ(Text(renderer->boxMax), Text(VECTOR3{1, 1, 1}));
  EXPECT_EQ(renderer->side, 2);
  EXPECT_EQ(renderer->lampObjects, (std::vector<cObjectEntry*>{demo}));
  EXPECT_EQ(renderer->receivers.size(), 2u) << "every mesh of the object, once: an unknown id is skipped";
}

TEST_F(TableLoad, ReplaceWithoutAKnownSourceChangesNothing) {
  cObjectEntry* demo = MakeObject("demo", {{"wall", 0, 0}});
  table->content.objects.push_back(demo);
  cTableLoader loader(table.get(), sTableLoadJobs{}, &pool);
  loader.readPass3(Root("<replace from=\"missing\" to=\"also_missing\"/><replace from=\"x\"/>"));
  EXPECT_EQ(demo->GetMesh("wall")->GetTexture(0), nullptr);
}

TEST_F(TableLoad, ThePlanKeepsItsOrderAndWaits) {
  AddFile("script/t_startup.xml",
          "<startup><loadobject id=\"first\" path=\"object/a/\" file=\"a\"/>"
          "<texture path=\"texture/\" file=\"one\"/>"
          "<loadobject id=\"second\" path=\"object/a/\" file=\"b\"/>"
          "<loadobject id=\"third\" path=\"object/a/\" file=\"c\"/>"
          "<texture path=\"texture/\" file=\"two\"/>"
          "<loadobject id=\"fourth\" path=\"object/a/\" file=\"d\"/></startup>");
  std::vector<std::string> order;
  sTableLoadJobs jobs;
  jobs.loadScript = [&](cRivovidTable*, const std::string& folder, MeshNamePairs&) {
    order.push_back("script " + folder);
  };
  jobs.loadDisplay = [&](cRivovidTable*, const std::string&) { order.push_back("display"); };
  jobs.loadObject = [&](const sObjectLoadJob& job) {
    EXPECT_NE(job.lock, nullptr);
    order.push_back("object " + job.id);
  };
  jobs.createPhysics = [&](cRivovidTable*, const std::vector<std::string>& ids) {
    order.push_back("physics " + ids.back());
  };
  jobs.finishRenderSetup = [&](cRivovidTable*) {
    EXPECT_TRUE(XThreadTask::IsMainThread());
    order.push_back("finish");
  };
  // Empty managers: the uploads are the buffers' task alone.
  cManTexture* textures = kernel->m_manTexture;
  auto empty = std::make_unique<cManTexture>();
  kernel->m_manTexture = empty.get();

  cTableLoader loader(table.get(), jobs, &pool);
  RunLoadOnWorker([&] { loader.load("t"); });
  kernel->m_manTexture = textures;

  EXPECT_EQ(loader.uploadWaits, (std::vector<int32_t>{0, 0, 1}));
  const auto display = pool.Named("dmd");
  ASSERT_EQ(display.size(), 1u);
  EXPECT_EQ(display[0].after, "xmlevent");
  const auto script = std::find(order.begin(), order.end(), "script script/t/");
  const auto shown = std::find(order.begin(), order.end(), "display");
  ASSERT_NE(script, order.end());
  EXPECT_LT(script, shown) << "the display runs after the script, though the pool takes the newest job first";

  const auto objects = pool.Named("object");
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0].after, "") << "an object before any texture waits for none";
  EXPECT_EQ(objects[1].after, "texture/one");
  EXPECT_EQ(objects[2].after, "texture/one");
  EXPECT_EQ(objects[3].after, "texture/two");
  ASSERT_EQ(pool.Named("texture/one").size(), 1u);

  // Everything of pass 2 has run before the physics, and the physics before the end.
  const auto physics = std::find(order.begin(), order.end(), "physics metal");
  ASSERT_NE(physics, order.end());
  for (const char* object : {"object first", "object second", "object third", "object fourth"}) {
    const auto at = std::find(order.begin(), order.end(), object);
    ASSERT_NE(at, order.end()) << object;
    EXPECT_LT(at, physics) << object;
  }
  EXPECT_EQ(order.back(), "finish");
  EXPECT_EQ(pool.Named("").size() >= 24u + 50u, true) << "one job per shader name";
  EXPECT_EQ(GetNamedSignal(kScreenToBlackSignal)->Get(), "") << "the hand-over ends empty";
  EXPECT_EQ(table->tableId, "t");
}

TEST_F(TableLoad, SameIdAgainOnlyResetsTheBalls) {
  table->tableId = "t";
  int32_t reads = 0;
  sTableLoadJobs jobs;
  jobs.setupPhysics = [&](cRivovidTable*) { ++reads; };
  cTableLoader loader(table.get(), jobs, &pool);
  EXPECT_EQ(loader.load("t"), 1);
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(pool.posts.empty());
  EXPECT_EQ(Int("launchBall"), -1);
}

TEST_F(TableLoad, BatchIdsByNameShapeAndPhysics) {
  cObjectEntry* ball = MakeObject("ball", {{"ball", 26, 5}});
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipDynamicsOpti" : "batching");
    table = std::make_unique<cRivovidTable>(kernel);
    cObjectEntry* demo = MakeObject(skip ? "demo_b" : "demo", {{"playfield", 0, 0},
                                                               {"playfield_glass", 0, 0},
                                                               {"lamp01", 19, 5},
                                                               {"bulb", 32, 5},
                                                               {"flipper", 4, 1},
                                                               {"spinner", 0, 0},
                                                               {"wall", 0, 0},
                                                               {"rail", 0, 0}});
    cObjectEntry* parts = MakeObject(skip ? "parts_b" : "parts", {{"post", 0, 0}, {"floor", 0, 0}, {"gate", 0, 4}});
    table->content.batchObjects = {demo, parts, ball};
    table->content.reflectionPairs = {{skip ? "demo_b" : "demo", "wall"}};
    cTableLoader loader(table.get(), sTableLoadJobs{}, &pool);
    loader.lightmapName = skip ? "demo_b" : "demo";
    loader.scriptPairs = {{skip ? "dem*_b" : "dem?", "spinner"}};
    loader.skipDynamicsOpti = skip;
    loader.batchMeshes();

    const int32_t lamp = skip ? 0 : 1;
    const int32_t moving = skip ? 0 : 3;
    struct sRow {
      cObjectEntry* object;
      const char* mesh;
      int32_t id;
    };
    for (const sRow& row : std::vector<sRow>{{demo, "playfield", 0},
                                             {demo, "playfield_glass", 0},
                                             {demo, "lamp01", lamp},
                                             {demo, "bulb", lamp},
                                             {demo, "flipper", moving},
                                             {demo, "spinner", moving},
                                             {demo, "wall", 2},
                                             {demo, "rail", 2},
                                             {parts, "post", 5},
                                             {parts, "floor", 0},
                                             {parts, "gate", 5},
                                             {ball, "ball", 0}}) {
      EXPECT_EQ(BatchId(row.object, row.mesh), row.id) << row.mesh;
    }
    EXPECT_TRUE(Holds(table->content.batchers[3], demo->GetMesh("wall"))) << "a reflected mesh goes through batcher 4";
    EXPECT_FALSE(Holds(table->content.batchers[3], demo->GetMesh("rail")));
    EXPECT_TRUE(Holds(table->content.batchers[5], parts->GetMesh("post")))
        << "other static meshes go through batcher 6";
    EXPECT_TRUE(Holds(table->content.batchers[4], parts->GetMesh("post")));
    EXPECT_TRUE(Holds(table->content.batchers[1], demo->GetMesh("wall")));
    EXPECT_FALSE(Holds(table->content.batchers[1], ball->GetMesh("ball"))) << "the ball is never batched";
    table.reset();
  }
}

TEST_F(TableLoad, AssemblyMakesABallPerSlotWithTargetsAndZones) {
  MakeWorld();
  auto* renderer = new LoadLightmap(log, "table");
  renderer->side = 3;
  table->lampLightmaps[0] = renderer;
  table->ballCount = 3;
  table->content.nudgeZones = {{VECTOR3{1, 0, 2}, VECTOR3{-10, 0, -10}}};
  table->content.targets = {{"demo", "target?"}};
  cObjectEntry* demo = MakeObject("demo", {{"target1", 33, 0}, {"target2", 33, 0}, {"targets", 33, 0}});
  table->content.objects.push_back(demo);
  int32_t fires = 0;
  sTableLoadJobs jobs;
  jobs.createFireBallEffect = [&](cRivovidTable* t, int32_t slot) {
    EXPECT_TRUE(XThreadTask::IsMainThread());
    t->ballFireEffects[static_cast<size_t>(slot)] = new RecordingFireEffect(log);
    ++fires;
  };
  cTableLoader loader(table.get(), jobs, &pool);
  loader.lightmapName = "demo";
  RunLoadOnWorker([&] {
    loader.assembleFirst();
    loader.assembleSecond();
  });
  ASSERT_EQ(table->balls.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(table->balls[i]->getName(), "ball" + std::to_string(i));
  EXPECT_EQ(fires, 3);
  EXPECT_EQ(table->content.tableModel, demo);
  const auto& helpers = table->world->getRegistry()->getBallHelpers();
  ASSERT_EQ(helpers.size(), 3u);
  for (const auto& helper : helpers) {
    EXPECT_TRUE(helper->getTargets().empty()) << "meshes without physics objects are no targets";
    ASSERT_EQ(helper->getZones().size(), 1u);
    EXPECT_EQ(Text(helper->getZones()[0].force), Text(VECTOR3{-10, 0, -10}));
  }
  EXPECT_EQ(table->measures.playfieldHeight, 0.0f) << "no playfield mesh: no measure";
  EXPECT_EQ(renderer->side, 3) << "and the mapping stays";
  EXPECT_EQ(Int("ball_usage[2]"), 1);
  EXPECT_EQ(table->content.tableShaderNames.size(), 50u);
  EXPECT_EQ(table->settings.cabinetModeChanged, 1);
}

}  // namespace
