// The world's scenery and roads: the stage file's readers, the chunk
// lengths, object placement on a projector's ground, the 30-unit batches,
// the road texture names and the road shaders' deformation offsets.
#include <tinyxml2.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "gfx/texture.h"
#include "kernel/random.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/world/internal/terrain_meshes.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/road_surface.h"
#include "minigame/world/stage_file.h"
#include "model/dat_object.h"
#include "model/object_optimization.h"
#include "world_test_support.h"

namespace zqv::worldtest {
namespace {

std::unique_ptr<tinyxml2::XMLDocument> Parse(const char* text) {
  auto doc = std::make_unique<tinyxml2::XMLDocument>();
  doc->Parse(text);
  return doc;
}

TEST(StageFile, ChunksGroupsAndObjectSectionsReadWithTheirDefaults) {
  StageScenery none;
  readStageScenery(*Parse("<stage/>"), 100, none);
  std::set<int32_t> lengths;
  for (int32_t draw = 0; draw < 200; ++draw) lengths.insert(stageChunkLength(none, 0, 10000, draw));
  EXPECT_EQ(*lengths.begin(), 50) << "no chunk element: 50 + draw mod -20";
  EXPECT_EQ(*lengths.rbegin(), 69);

  StageScenery stage;
  readStageScenery(*Parse("<stage><chunk min=\"40\" max=\"41\" group=\"2\"/>"
                          "<blocklist>\n tree 01\n\n\tbush</blocklist><other/>"
                          "<groups><group min=\"1\" max=\"4\" always=\"true\" fit=\"4\" collGroup=\"0\">"
                          "  grass 01 \n\t\n rock\t02\n</group><g size=\"2.5\" distance=\"1\"/></groups></stage>"),
                   50, stage);
  EXPECT_EQ(stage.chunkGroups, 2);
  EXPECT_EQ(stageChunkLength(stage, 590, 600, 7), 30) << "x 590 and a chunk of 40 over 600 columns";
  EXPECT_EQ(stageChunkLength(stage, 600, 600, 0), 40);
  StageScenery fixed;
  fixed.chunkMin = fixed.chunkMax = 25;
  EXPECT_EQ(stageChunkLength(fixed, 0, 600, 9), 25) << "max equal to min: chunks of min";
  fixed.chunkMin = fixed.chunkMax = -5;
  EXPECT_EQ(stageChunkLength(fixed, 0, 600, 9), 1) << "a chunk never stands still";
  EXPECT_EQ(stage.blockList, (std::vector<std::string>{"tree01", "bush"}));
  ASSERT_EQ(stage.groups.size(), 2u);
  const StageGroup& grass = stage.groups[0];
  EXPECT_EQ(grass.names, (std::vector<std::string>{"grass01", "rock02"}));
  EXPECT_TRUE(grass.always);
  EXPECT_EQ(grass.fit, 4);
  EXPECT_EQ(grass.collGroup, 0);
  EXPECT_EQ(grass.distance, 1.0f) << "distance + quality x 2 / 100";
  const StageGroup& plain = stage.groups[1];
  EXPECT_TRUE(plain.names.empty());
  EXPECT_EQ(plain.collGroup, -1);
  EXPECT_FLOAT_EQ(plain.normaly, 0.9f);
  EXPECT_FLOAT_EQ(plain.distance, 2.0f);
  EXPECT_FALSE(plain.always);

  const auto entries = readStageObjects(
      *Parse("<stage><objects><o path=\"a/\" name=\"tree\" num=\"3\"/><o name=\"nopath\"/><o path=\"b/\" name=\"big\" "
             "num=\"100000\"/></objects><objects><o path=\"c/\" name=\"rock\"/></objects></stage>"));
  ASSERT_EQ(entries.size(), 2u) << "no path, or a count past 99: skipped";
  EXPECT_EQ(entries[0].name, "tree");
  EXPECT_EQ(entries[0].count, 3);
  EXPECT_EQ(entries[1].folder, "c/");
  EXPECT_EQ(entries[1].count, 0);
}

// Vertex at (column x spacing, height, row): the projector's grid.
void PlaceGroundVertex(GFXVertexBuffer* v, float, float, const VECTOR3& p, const VECTOR3& s) {
  v->x = p.x * s.x;
  v->y = p.y * s.y;
  v->z = p.z * s.z;
}

struct Scenery : WorldFixture {
  // A projector over columns x 38 rows with heights from the column.
  void Ground(int32_t columns, float (*height)(int32_t column)) {
    heights.assign(static_cast<size_t>(columns) * 38, 0.0f);
    for (int32_t r = 0; r < 38; ++r)
      for (int32_t c = 0; c < columns; ++c) heights[static_cast<size_t>(r * columns + c)] = height(c);
    auto* shadow = new cRayShadow(1);
    shadow->spacing = {0.5f, 1.0f, 1.0f};
    shadow->build(heights.data(), static_cast<float>(columns), 38.0f, 30, PlaceGroundVertex);
    renderer->rayShadows[0].push_back(shadow);
    renderer->terrainMeshes().terrainColumns = static_cast<float>(columns);
    renderer->terrainMeshes().chunkWidth = 30;
  }
  cRayShadow& Projector() { return *renderer->rayShadows[0][0]; }
  void Model(const char* name, float width = 2.0f) {
    reader.Add("m/", name, {{"mesh", -width / 2, width / 2, 0}});
    Objects()->Load("m/", name, name, 0, 0);
  }
  void TearDown() override {
    for (cRayShadow* shadow : renderer->rayShadows[0]) delete shadow;
    renderer->rayShadows[0].clear();
    WorldFixture::TearDown();
  }
  std::vector<float> heights;
};

float Flat(int32_t) { return 0.0f; }
float Step(int32_t c) { return c < 40 ? 0.0f : 2.0f; }
float Slope(int32_t c) { return 0.1f * static_cast<float>(c); }

TEST_F(Scenery, ObjectsFitTheGroundByTheirKind) {
  Ground(120, Flat);
  Model("bush", 2.0f);
  EXPECT_EQ(renderer->placeSceneryObject("missing", 21, 0, 5, 0, 0, 0, 1, 1, 1, 6), 0);
  EXPECT_EQ(renderer->placeSceneryObject("bush", 25, 0, 5, 0, 0, 0, 1, 1, 1, 6), 1) << "flat ground";
  EXPECT_EQ(renderer->placeSceneryObject("bush", 25, 0, -9, 0, 0, 0, 1, 1, 1, 0), 0) << "off the grid";
  ASSERT_EQ(Projector().getCasters().size(), 1u);
  EXPECT_EQ(Projector().getCasters()[0]->matrix.m[12], 25.0f);

  for (cRayShadow* shadow : renderer->rayShadows[0]) delete shadow;
  renderer->rayShadows[0].clear();
  Ground(120, Step);
  EXPECT_EQ(renderer->placeSceneryObject("bush", 20.0f, 0, 5, 0, 0, 0, 1, 1, 1, 6), 0) << "a corner over the step";
  EXPECT_EQ(renderer->placeSceneryObject("bush", 40, 0, 5, 0, 0, 0, 1, 1, 1, 6), 1);
  EXPECT_FLOAT_EQ(Projector().getCasters()[0]->matrix.m[13], 2.0f) << "fit 6 sits on the ground";

  for (cRayShadow* shadow : renderer->rayShadows[0]) delete shadow;
  renderer->rayShadows[0].clear();
  Ground(120, Slope);  // y = 0.2 x
  ASSERT_EQ(renderer->placeSceneryObject("bush", 20, 3, 5, 0, 0, 0, 1, 1, 1, 0), 1);
  ASSERT_EQ(renderer->placeSceneryObject("bush", 20, 3, 5, 0, 0, 0, 1, 1, 1, 2), 1);
  const MATRIX4& tilted = Projector().getCasters()[0]->matrix;
  const float length = std::sqrt(1.0f + 0.04f);
  EXPECT_NEAR(tilted.m[4], -0.2f / length, 1e-3f) << "fit 0: up is the ground's normal";
  EXPECT_NEAR(tilted.m[5], 1.0f / length, 1e-3f);
  EXPECT_EQ(tilted.m[13], 3.0f) << "the given height";
  const MATRIX4& upright = Projector().getCasters()[1]->matrix;
  EXPECT_EQ(upright.m[4], 0.0f);
  EXPECT_EQ(upright.m[5], 1.0f);
}

// The turn about y of a placed item, in degrees.
float TurnOf(const RayShadowCaster& item) {
  return std::round(std::atan2(-item.matrix.m[2], item.matrix.m[0]) / 0.017453292f);
}

TEST_F(Scenery, GroupsTurnThinAndKeepTheirDistance) {
  Ground(120, Flat);
  for (const char* name : {"grass02", "bush", "rock"}) Model(name, 0.4f);
  SetRandomSeed(7);
  const struct {
    const char* name;
    int32_t fit;
    float low;
    float high;
  } cases[] = {{"grass02", 4, -5, 4}, {"bush", 4, -95, -86}, {"rock", 2, 0, 0}};
  for (const auto& c : cases) {
    StageGroup group;
    group.names = {c.name};
    const size_t before = Projector().getCasters().size();
    renderer->placeGroup(group, group.names, 10, 0, 100, 2, 20, 10, 1, 1, 1, c.fit, 1.0f, nullptr, 0.9f);
    ASSERT_GT(Projector().getCasters().size(), before) << c.name;
    for (size_t k = before; k < Projector().getCasters().size(); ++k) {
      const float turn = TurnOf(*Projector().getCasters()[k]);
      EXPECT_GE(turn, c.low) << c.name;
      EXPECT_LE(turn, c.high) << c.name;
    }
  }

  // Quality 50 with fresh counters: take, skip, take, skip...
  modeSettings().worldDetailPercent = 50;
  renderer->values.sceneryAttempts = 0;
  renderer->values.sceneryPlaced = 0;
  const size_t before = Projector().getCasters().size();
  StageGroup group;
  group.names = {"bush"};
  renderer->placeGroup(group, group.names, 20, 0, 100, 2, 40, 10, 1, 1, 1, 2, 0.5f, nullptr, 0.9f);
  const int32_t attempts = renderer->values.sceneryAttempts;
  ASSERT_GT(attempts, 3);
  EXPECT_EQ(renderer->values.sceneryPlaced, (attempts + 1) / 2);
  EXPECT_EQ(Projector().getCasters().size() - before, static_cast<size_t>((attempts + 1) / 2));
}

TEST_F(Scenery, StageBuildKeepsCollisionGroupsFromTheStartAndExit) {
  Ground(120, Flat);
  Model("stone", 0.4f);
  renderer->stageItemNames[0] = "fixture_stage";
  files.Add("object/minigame/stages/fixture_stage.xml",
            "<stage><chunk min=\"60\" max=\"61\"/><blocklist>fence</blocklist><groups>"
            "<group min=\"30\" max=\"30\" always=\"1\" collGroup=\"0\" fit=\"2\" distance=\"3\" minz=\"0\" "
            "maxz=\"20\">stone</group></groups></stage>");
  renderer->buildStageObjects();
  EXPECT_EQ(Projector().blockList.count("fence"), 1u);
  const auto& items = Projector().getCasters();
  ASSERT_GT(items.size(), 5u);
  const float distance = 3.0f + 2.0f;  // raised by the quality
  const VECTOR3 seeds[4] = {{25, 0, 15}, {25, 0, 0}, {0, 0, 25}, {0, 0, 10}};
  for (const auto& item : items) {
    const VECTOR3 p{item->matrix.m[12], item->matrix.m[13], item->matrix.m[14]};
    for (const VECTOR3& seed : seeds) {
      const float d = std::sqrt((p.x - seed.x) * (p.x - seed.x) + (p.y - seed.y) * (p.y - seed.y) +
                                (p.z - seed.z) * (p.z - seed.z));
      EXPECT_GE(d, distance) << p.x << " " << p.z;
    }
  }
}

TEST_F(Scenery, BatchesSplitAtDepthEightAndThirtyUnits) {
  Ground(120, Flat);
  Model("leaf", 1.0f);  // centre x 0
  cMesh* mesh = Objects()->Lookup("leaf")->GetFirstMesh();
  renderer->terrainMeshes().terrainEnd = 60;
  auto at = [&](float x, float z) {
    MATRIX4 m;
    MatrixTranslation(&m, x, 0, z);
    Projector().addCaster(mesh, m);
  };
  at(5, 2);      // near, batch 1
  at(30, 7.9f);  // near, batch 1 (upper bound inclusive)
  at(35, 2);     // near, batch 2
  at(35, 8);     // far, batch 2
  at(65, 2);     // past the end: none
  renderer->batchScenery();
  ASSERT_EQ(renderer->nearBatches[0].size(), 2u);
  EXPECT_EQ(renderer->nearBatches[0].front()->members.size(), 2u);
  EXPECT_EQ(renderer->nearBatches[0].front()->batchNumber, 1);
  EXPECT_EQ(renderer->nearBatches[0].back()->members.size(), 1u);
  ASSERT_EQ(renderer->layerBatches[0][0].size(), 1u) << "the empty far batch 1 is deleted";
  EXPECT_EQ(renderer->layerBatches[0][0].front()->batchNumber, 2);
  EXPECT_TRUE(renderer->layerBatches[0][1].empty());
  renderer->releaseAllSlots();
}

TEST_F(Scenery, RoadMeshesWithoutShadowsLoseTheirShadowSlots) {
  Ground(60, Flat);
  cTexture shadow;
  cTexture extra;
  cObjectEntry* road = Projector().object;
  ASSERT_NE(road, nullptr);
  int32_t meshes = 0;
  for (cMesh* mesh = road->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next, ++meshes) {
    mesh->SetTexture(1, &shadow);
    mesh->SetTexture(2, &extra);
  }
  ASSERT_GT(meshes, 1);
  renderer->applyRoadSurface();  // no front end: no shadow map
  for (cMesh* mesh = road->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    EXPECT_EQ(mesh->RenderState->Textures[1], nullptr);
    EXPECT_EQ(mesh->RenderState->Textures[2], nullptr);
  }
}

TEST(RoadSurface, TexturesByEnvironmentAndDetail) {
  const struct {
    int32_t environment, quality, tier;
    const char* name;
  } cases[] = {{3, 100, 0, "ut014"},   {0, 100, 0, "ut011"}, {5, 49, 0, "ut016low"},
               {2, 50, 2, "ut013low"}, {9, 100, 0, "ut011"}, {1, 50, 1, "ut012"}};
  for (const auto& c : cases) EXPECT_EQ(roadTextureName(c.environment, c.quality, c.tier), c.name) << c.environment;
}

TEST(RoadSurface, DeformationOffsetsStartAtTheSampleUnderTheMesh) {
  std::vector<float> deformation(30);
  for (size_t i = 0; i < deformation.size(); ++i) deformation[i] = static_cast<float>(i);
  float table[32];
  std::fill(std::begin(table), std::end(table), -7.0f);
  fillRoadOffsets(deformation, 10.3f, table, 32);
  EXPECT_EQ(table[0], 20.0f) << "x 10.3 reads sample 20";
  EXPECT_EQ(table[9], 29.0f);
  EXPECT_EQ(table[10], 0.0f) << "past the end";
  fillRoadOffsets(deformation, -1.0f, table, 32);
  EXPECT_EQ(table[0], 0.0f) << "before the start";
  EXPECT_EQ(table[2], 0.0f);
  EXPECT_EQ(table[3], 1.0f);
  std::fill(std::begin(table), std::end(table), -7.0f);
  fillRoadOffsets({}, 3.0f, table, 32);
  EXPECT_EQ(table[0], -7.0f) << "no deformation yet: the table keeps its values";
}

}  // namespace
}  // namespace zqv::worldtest

namespace zqv::worldtest {
namespace {

// The generated world content, read through the engine's own readers.
struct GeneratedWorld : Scenery {
  void SetUp() override {
    Scenery::SetUp();
    SetModelReader(GetDATModelReader());
  }
  // Registers a generated file (or, failing that, a committed one) under its
  // content name.
  bool Use(const std::string& name) {
    std::ifstream in(std::string(ZQV_GENERATED_CONTENT) + "/" + name, std::ios::binary);
    if (!in) in.open(std::string(ZQV_SOURCE_CONTENT) + "/" + name, std::ios::binary);
    if (!in) return false;
    files.Add(name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    return true;
  }
  bool UseModel(const std::string& base) { return Use(base + ".dat") && Use(base + ".mat"); }
};

TEST_F(GeneratedWorld, StagesBackdropsAndRoadsAreThereAndReadable) {
  const std::string items = "object/minigame/stages/items/";
  for (const char* family : {"grass", "rock", "tree"}) {
    for (int32_t k = 1; k <= 3; ++k) ASSERT_TRUE(UseModel(items + family + "0" + std::to_string(k))) << family << k;
  }
  for (const char* stage : {"items_medium_ios1", "items_medium_ios2", "items_medium_ios6", "items_medium_ios_g3"}) {
    ASSERT_TRUE(Use(std::string("object/minigame/stages/") + stage + ".xml")) << stage;
  }
  // The stage's families load, and its scenery covers a flat ground.
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(
      doc.LoadFile((std::string(ZQV_GENERATED_CONTENT) + "/object/minigame/stages/items_medium_ios2.xml").c_str()),
      tinyxml2::XML_SUCCESS);
  const auto families = readStageObjects(doc);
  ASSERT_EQ(families.size(), 3u);
  for (const StageObjectEntry& entry : families) {
    renderer->loadObjectFamily(entry.folder.c_str(), entry.name.c_str(), entry.count, 1);
  }
  for (const char* name : {"grass01", "rock03", "tree02"}) EXPECT_NE(Objects()->Lookup(name), nullptr) << name;
  Ground(240, Flat);
  renderer->stageItemNames[0] = "items_medium_ios2";
  renderer->buildStageObjects();
  EXPECT_GT(Projector().getCasters().size(), 20u);

  // env2: its sky and its three canyon layers, and a marker never drawn.
  ASSERT_TRUE(UseModel("object/minigame/env2/env2/env2"));
  cObjectEntry* env2 = Objects()->Load("object/minigame/env2/env2/", "env2", "env2", 0, 0);
  ASSERT_NE(env2, nullptr);
  std::set<std::string> names;
  for (cMesh* mesh = env2->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) names.insert(mesh->Name);
  for (const char* name : {"sky", "canyon01", "canyon02", "canyon03", "alpha_water1", "pos_marker"}) {
    EXPECT_EQ(names.count(name), 1u) << name;
  }
  for (int32_t env = 1; env <= 6; ++env) {
    const std::string base = "object/minigame/env2/env" + std::to_string(env) + "/env" + std::to_string(env);
    EXPECT_TRUE(UseModel(base)) << base;
  }
  const char* roads[6] = {"forest_1forest", "forest_2forest2", "forest_3desert",
                          "forest_4snow",   "forest_5mount",   "forest_6mount2"};
  for (int32_t k = 0; k < 6; ++k) {
    const std::string base =
        std::string("object/minigame/stages/roads/") + roads[k] + "/3/ut01" + std::to_string(k + 1);
    EXPECT_TRUE(Use(base + ".tga")) << base;
    EXPECT_TRUE(Use(base + "low.tga")) << base;
  }
  for (const char* base :
       {"object/minigame/env/modes/akna", "object/minigame/env/items/coin", "object/minigame/env/flag/flag03",
        "object/minigame/env/plane/siraly", "object/minigame/env/chest/chest"}) {
    EXPECT_TRUE(UseModel(base)) << base;
  }
}

TEST_F(GeneratedWorld, DemoCarAndFlyObjectsCarryTheMeshesTheirEffectsLookFor) {
  const auto meshNames = [&](const std::string& folder, const std::string& name) {
    std::set<std::string> names;
    if (!UseModel(folder + name)) return names;
    cObjectEntry* model = Objects()->Load(folder, name, name, 0, 0);
    for (cMesh* mesh = model != nullptr ? model->GetFirstMesh() : nullptr; mesh != nullptr; mesh = mesh->Next) {
      names.insert(mesh->Name);
    }
    return names;
  };
  const std::set<std::string> car = meshNames("object/minigame2/car/car04/", "car04");
  for (const char* name : {"kipuf01", "kerek_jobbelso01", "kerek_jobbhatso01", "kerek_balelso01", "kerek_balhatso01"}) {
    EXPECT_EQ(car.count(name), 1u) << name;
  }
  const std::string fly = "object/minigame/env/plane/";
  for (const char* plane : {"repcsi5", "repcsi4", "repcsi1"}) EXPECT_EQ(meshNames(fly, plane).count("prop"), 1u);
  for (const char* bird : {"sas", "sas2", "siraly"}) {
    const std::set<std::string> names = meshNames(fly, bird);
    EXPECT_EQ(names.count("_wing1") + names.count("_wing2"), 2u) << bird;
  }
  // The propeller turns about its own centre at the nose.
  cMesh* prop = Objects()->Lookup("repcsi5")->GetMesh("prop");
  ASSERT_NE(prop, nullptr);
  MATRIX4 local;
  prop->GetLocalMatrix(&local);
  EXPECT_GT(local.m[12], 0.0f);
}

}  // namespace
}  // namespace zqv::worldtest
