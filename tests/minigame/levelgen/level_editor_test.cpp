#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "kernel/random.h"
#include "levelgen_support.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/view_components.h"
#include "minigame/levelgen/level_generation.h"
#include "minigame/levelgen/shape_library.h"
#include "minigame/systems/height_bitmap.h"

using namespace zqv;
using levelgen_support::Editor;

namespace {

constexpr int32_t kPressed = 3;
constexpr int32_t kHeld = 1;

// A fresh temporary folder made the working folder for the test's life.
struct WorkingFolder {
  WorkingFolder() {
    char pattern[] = "/tmp/zqv_levelgen_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path = made != nullptr ? made : "/tmp";
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~WorkingFolder() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path path;
  std::filesystem::path previous;
};

size_t fixtureCount(const EntityHandle& ground) {
  const RigidBody* rigid = ground.get()->getComponent<RigidBody>();
  size_t n = 0;
  for (const b2Fixture* f = rigid->bodies.front()->GetFixtureList(); f != nullptr; f = f->GetNext()) ++n;
  return n;
}

// Runs of samples that differ from 0.
int runsOfNonZero(const std::vector<float>& samples) {
  int runs = 0;
  bool inside = false;
  for (float v : samples) {
    if (v != 0.0f && !inside) ++runs;
    inside = v != 0.0f;
  }
  return runs;
}

EntityHandle namedEntity(ecs::World* world, const char* name) {
  EntityHandle entity = world->entities->createEntity();
  entity.get()->addComponent<EntityInfo>(name);
  return entity;
}

}  // namespace

TEST(LevelEditorKeys, SelectionWrapsAndTabTogglesBack) {
  Editor e;
  const int32_t last = e.scene->groundCount() - 1;
  e.editor->selectedGround = 2;
  e.frame({{editor_keys::kTab, kPressed}});
  EXPECT_TRUE(e.editor->allGrounds);
  e.frame({{editor_keys::kPageUp, kPressed}});  // ignored while every ground is worked on
  e.frame({{editor_keys::kTab, kPressed}});
  EXPECT_FALSE(e.editor->allGrounds);
  EXPECT_EQ(e.editor->selectedGround, 2);

  e.editor->selectedGround = 0;
  e.frame({{editor_keys::kPageDown, kPressed}});
  EXPECT_EQ(e.editor->selectedGround, last);
  e.frame({{editor_keys::kPageUp, kPressed}});
  EXPECT_EQ(e.editor->selectedGround, 0);
  e.frame({{editor_keys::kPageUp, kHeld}});  // held is not pressed
  EXPECT_EQ(e.editor->selectedGround, 0);

  // setScene puts the latches, the mode and the selection back.
  e.editor->allGrounds = true;
  e.editor->mouseHeld[1] = 1;
  e.editor->setScene(e.world.get(), e.scene);
  EXPECT_FALSE(e.editor->allGrounds);
  EXPECT_EQ(e.editor->mouseHeld[1], 0);
  EXPECT_EQ(e.editor->selectedGround, e.scene->groundsPart().currentGround);
}

TEST(LevelEditorKeys, SelectionKeysWithoutGroundsDoNothing) {
  Editor e;
  e.scene->grounds.clear();
  e.editor->selectedGround = 0;
  e.frame({{editor_keys::kPageUp, kPressed}, {editor_keys::kPageDown, kPressed}});
  EXPECT_EQ(e.editor->selectedGround, 0);
}

TEST(LevelEditorKeys, MouseButtonFiresOncePerPress) {
  Editor e;
  e.input->buttons[1] = true;
  EXPECT_EQ(e.editor->updateMouseButtons()[1], 1);
  EXPECT_EQ(e.editor->updateMouseButtons()[1], 0);
  e.input->buttons[1] = false;
  e.editor->updateMouseButtons();
  e.input->buttons[1] = true;
  EXPECT_EQ(e.editor->updateMouseButtons()[1], 1);
}

TEST(LevelEditorKeys, OppositeBumpsKeepTheSamplesAndRebuildTwice) {
  Editor e;
  e.editor->selectedGround = e.scene->groundsPart().currentGround;
  const EntityHandle ground = e.scene->getGround(e.editor->selectedGround);
  const std::vector<float> before = e.map(ground).heights;
  const size_t fixtures = fixtureCount(ground);
  e.frame({{editor_keys::kF1, kPressed}, {editor_keys::kF1 + 1, kPressed}});
  const std::vector<float>& after = e.map(ground).heights;
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6f) << i;
  // Each rebuild replaces the chunks and adds its wall box.
  EXPECT_EQ(fixtureCount(ground), fixtures + 2);

  e.frame({{'M', kPressed}});
  EXPECT_EQ(e.map(ground).heights.size(), static_cast<size_t>(before.size() * 1.1f + 0.5f));
}

TEST(LevelEditorKeys, RegenerationAndExportPerGroundAndShiftG) {
  Editor e;
  WorkingFolder folder;
  e.scene->grounds.resize(3);
  e.editor->allGrounds = true;
  testing::internal::CaptureStdout();
  e.frame({{'2', kPressed}, {'B', kPressed}});
  std::string out = testing::internal::GetCapturedStdout();
  size_t regenerations = 0;
  for (size_t at = out.find("EXALL"); at != std::string::npos; at = out.find("EXALL", at + 1)) ++regenerations;
  EXPECT_EQ(regenerations, 3u);
  for (const char* name : {"height0.bmp", "height1.bmp", "height2.bmp"})
    EXPECT_FALSE(folder.read(name).empty()) << name;

  testing::internal::CaptureStdout();
  e.frame({{'G', kPressed}, {editor_keys::kLeftShift, kPressed}});
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("EXALL"), std::string::npos);
  testing::internal::CaptureStdout();
  e.frame({{'G', kPressed}, {editor_keys::kLeftShift, kHeld}});
  EXPECT_NE(testing::internal::GetCapturedStdout().find("EXALL"), std::string::npos);
}

TEST(LevelEditorKeys, CameraStandsStillAndFollowsAgain) {
  Editor e;
  Camera* camera = e.scene->camera.get()->getComponent<Camera>();
  ASSERT_TRUE(camera->target.isAlive());
  const Position* car = e.scene->player.get()->getComponent<Position>();
  e.frame({{'C', kPressed}});
  EXPECT_FALSE(camera->target.isAlive());
  EXPECT_EQ(e.scene->camera.get()->getComponent<Position>()->x, car->x);
  EXPECT_EQ(e.scene->panOffset().x, car->x);
  e.frame({{'C', kPressed}});
  EXPECT_EQ(camera->target.get(), e.scene->player.get());
}

TEST(HeightBitmap, FiveSamplesByteForByte) {
  WorkingFolder folder;
  const float values[5] = {0.0f, 0.25f, 0.5f, 1.5f, -1.0f};
  ASSERT_TRUE(writeHeightBitmap("five.bmp", values, values + 5, 1, 5, 0.0f));
  const std::string bytes = folder.read("five.bmp");
  ASSERT_EQ(bytes.size(), 70u);
  const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                    5,   0,   0,  0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                    0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
  EXPECT_EQ(bytes.substr(0, 54), std::string(reinterpret_cast<const char*>(header), 54));
  const unsigned char pixels[16] = {0, 0, 0, 63, 63, 63, 127, 127, 127, 255, 255, 255, 0, 0, 0, 0};
  EXPECT_EQ(bytes.substr(54), std::string(reinterpret_cast<const char*>(pixels), 16));

  // The fill value takes over once the values run out; a second row.
  ASSERT_TRUE(writeHeightBitmap("fill.bmp", values, values + 2, 2, 2, 1.0f));
  const std::string filled = folder.read("fill.bmp");
  ASSERT_EQ(filled.size(), 54u + 2u * 8u);
  EXPECT_EQ(static_cast<unsigned char>(filled[54 + 3]), 63);
  EXPECT_EQ(static_cast<unsigned char>(filled[54 + 8]), 255);
  EXPECT_FALSE(writeHeightBitmap("missing/dir/x.bmp", values, values + 5, 1, 5, 0.0f));

  if (std::system("command -v identify >/dev/null 2>&1") == 0) {
    std::FILE* pipe = popen("identify -format '%w %h %z' five.bmp 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(std::string(line).substr(0, 6), "5 1 8") << line;
  }
}

TEST(HeightBitmap, EqualSamplesExportBlackThroughTheKey) {
  Editor e;
  WorkingFolder folder;
  e.editor->selectedGround = 0;
  e.map(e.scene->getGround(0)).heights.assign(5, 2.5f);
  e.frame({{'B', kPressed}});
  const std::string bytes = folder.read("height0.bmp");
  ASSERT_EQ(bytes.size(), 70u);
  EXPECT_EQ(bytes.substr(54), std::string(16, '\0'));
}

TEST(ShapeLibrary, ParsingFadesBothEnds) {
  const std::vector<float> shape = parseShape("1 2 3 4");
  const float expected[] = {0.0f, 0.24f, 0.48f, 0.48f, 0.0f};
  ASSERT_EQ(shape.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(shape[i], expected[i], 1e-6f) << i;
  EXPECT_TRUE(parseShape("1 2 3").empty());
  EXPECT_TRUE(parseShape("no numbers").empty());
  EXPECT_EQ(parseShape("1 2 3 4 5 6 7 8 9 10 11 x 12").size(), 12u);
  EXPECT_EQ(shapeFileName(3, 17), "03/terrain_17.txt");
  EXPECT_EQ(shapeFileName(6, 1), "terrain_1.txt");
  // The shipped shapes read as shapes.
  for (int index = 1; index <= 4; ++index) {
    std::ifstream in(std::string(ZQV_SOURCE_DIR) + "/content/level/shape/01/terrain_" + std::to_string(index) + ".txt");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GE(parseShape(text).size(), 40u) << index;
  }
}

TEST(ShapeLibrary, MissingFilesLeaveEmptyEntriesReadOnce) {
  Editor e;
  HeightMap2d map;
  map.heights.assign(3000, 0.0f);
  e.editor->stampShapes(map);
  ASSERT_EQ(e.editor->shapeLibrary.size(), 120u);
  for (const auto& entry : e.editor->shapeLibrary) EXPECT_TRUE(entry.empty());
  EXPECT_EQ(runsOfNonZero(map.heights), 0);

  cFileMan_MemData::RegisterCopy("level/shape/01/terrain_1.txt", std::string("1 2 3 4 5 6"));
  e.editor->stampShapes(map);
  EXPECT_TRUE(e.editor->shapeLibrary[0].empty());
  cFileMan_MemData::Unregister("level/shape/01/terrain_1.txt");

  // Loaded once present: entry (set - 1) x 24 + (index - 1).
  cFileMan_MemData::RegisterCopy("level/shape/02/terrain_3.txt", std::string("1 2 3 4 5 6"));
  Editor fresh;
  fresh.editor->stampShapes(map);
  EXPECT_EQ(fresh.editor->shapeLibrary[26].size(), 7u);
  cFileMan_MemData::Unregister("level/shape/02/terrain_3.txt");
}

TEST(ShapeLibrary, TheTierBoundsTheStampedShapes) {
  for (const auto& [level, most] : {std::pair{1, 1}, std::pair{19, 3}}) {
    Editor e;
    e.mode.menu.sellevel2 = level;
    e.editor->shapeLibrary.assign(120, parseShape("1 1 1 1 1 1 1 1 1 1 1 1"));
    HeightMap2d map;
    map.heights.assign(3000, 0.0f);
    SetRandomSeed(77);
    e.editor->stampShapes(map);
    EXPECT_EQ(runsOfNonZero(map.heights), most) << level;
  }
}

TEST(TerrainGeneration, OneSeedGivesTheSameProfiles) {
  Editor e;
  // An odd segment count: the hash's results are all odd.
  e.scene->terrain().baseHeights = levelgen_support::segmentedBase(7, 300);
  e.editor->generateTerrain(e.world.get(), 3, 0.3f, 1234);
  std::vector<std::vector<float>> first;
  for (int32_t i = 0; i < e.scene->playableGroundCount(); ++i) first.push_back(e.playable(i).heights);
  e.editor->generateTerrain(e.world.get(), 3, 0.3f, 1234);
  for (int32_t i = 0; i < e.scene->playableGroundCount(); ++i) {
    ASSERT_EQ(e.playable(i).heights.size(), 620u);
    EXPECT_EQ(0, std::memcmp(first[i].data(), e.playable(i).heights.data(), 620 * sizeof(float))) << i;
    EXPECT_EQ(e.playable(i).deformation, std::vector<float>(620, 0.0f));
  }
  e.editor->generateTerrain(e.world.get(), 3, 0.3f, 99);
  EXPECT_NE(first[0], e.playable(0).heights);
  EXPECT_TRUE(e.editor->usedPositions.empty());
}

TEST(TerrainGeneration, LengthByModeAndTheChunkContinuesTheGround) {
  {
    Editor e("minigame_TuningMasters");
    e.scene->terrain().baseHeights = levelgen_support::segmentedBase(6, 300);
    e.editor->generateTerrain(e.world.get(), 3, 0.3f, 5);
    EXPECT_EQ(e.playable(0).heights.size(), 600u);
  }
  Editor e;
  e.scene->terrain().baseHeights = levelgen_support::segmentedBase(6, 300);
  e.editor->generateTerrain(e.world.get(), 3, 0.3f, 5);
  EXPECT_FALSE(e.editor->chunkFlag);
  HeightMap2d& map = e.map(e.current());
  const size_t n = map.heights.size();
  const float last = map.heights[n - 1];
  int32_t first = -1;
  e.editor->generateTerrainChunk(e.world.get(), 3, 0.3f, 5, 100, &first);
  EXPECT_TRUE(e.editor->chunkFlag);
  EXPECT_EQ(first, static_cast<int32_t>(n));
  ASSERT_EQ(map.heights.size(), n + 200);
  EXPECT_EQ(map.deformation.size(), n + 200);
  EXPECT_FLOAT_EQ(map.heights[n], last);
  // Every playable ground grows, the chunk bodies reach the new end.
  for (int32_t i = 0; i < e.scene->playableGroundCount(); ++i) EXPECT_EQ(e.playable(i).heights.size(), n + 200);
  const FixtureList* fixtures = e.current().get()->getComponent<FixtureList>();
  EXPECT_GE(fixtures->segments.size(), (n + 200) / 20);
  EXPECT_NE(fixtures->segments[(n + 190) / 20], nullptr);
}

TEST(TerrainGeneration, ShapeStampingOnlyInItsModeAndOnlyOnTheCurrentGround) {
  Editor e("minigame_HillClimb6");
  e.mode.menu.trackLength = 1400;
  e.editor->shapeLibrary.assign(120, parseShape("5 5 5 5 5 5 5 5 5 5 5 5"));
  SetRandomSeed(3);
  e.editor->generateTerrain(e.world.get(), 3, 0.3f, 5);
  // Flat base: only the stamped shapes leave the ground.
  EXPECT_EQ(runsOfNonZero(e.map(e.current()).heights), 1);
  EXPECT_EQ(runsOfNonZero(e.playable(0).heights), 0);
}

TEST(Regeneration, RemovesExitObstaclesAndExactNamesOnly) {
  Editor e;
  ecs::World* world = e.world.get();
  EntityHandle exit = namedEntity(world, "exit");
  exit.get()->addComponent<Exit>();
  EntityHandle obstacle = namedEntity(world, "box");
  obstacle.get()->addComponent<Obstackle>(uint8_t{0});
  EntityHandle log = namedEntity(world, "log");
  EntityHandle logs = namedEntity(world, "logs");
  EntityHandle gate = namedEntity(world, "kapu");
  EntityHandle tree = namedEntity(world, "tree");
  testing::internal::CaptureStdout();
  e.editor->generateObjects(world, 9, 0.3f, 13);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(exit.isAlive());
  EXPECT_FALSE(obstacle.isAlive());
  EXPECT_FALSE(log.isAlive());
  EXPECT_FALSE(gate.isAlive());
  EXPECT_TRUE(logs.isAlive());
  EXPECT_TRUE(tree.isAlive());
  EXPECT_NE(out.find("EXALL:  0/0 \nslope: 3.000000e-01  \n"), std::string::npos) << out;
  EXPECT_EQ(out.find("OBJECTEK FELEZVE"), std::string::npos);
  EXPECT_NE(out.find("EXITPOS 2.600000e+02  \n"), std::string::npos);
  EXPECT_EQ(e.scene->levelGen().exitPosition[0], 260.0f);
  EXPECT_EQ(e.scene->levelGen().exitPosition[1], 260.0f);
  EXPECT_EQ(e.scene->levelGen().rateValue, 20.0f);
}

TEST(Regeneration, TerrainLockKeepsTheTerrain) {
  Editor e;
  e.scene->levelGen().terrainLock = true;
  const std::vector<float> before = e.playable(0).heights;
  testing::internal::CaptureStdout();
  e.editor->generateObjects(e.world.get(), 9, 0.3f, 13);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(e.playable(0).heights, before);
  EXPECT_EQ(e.scene->levelGen().exitPosition[0], 260.0f);
}

TEST(Regeneration, MinesOnlyOnTheCurrentGroundSpacedAndGentle) {
  Editor e;
  const auto mines = [&] { return levelgen::entitiesWith<extraMine>(e.world.get()).size(); };
  e.editor->placeMines(e.world.get(), e.scene->playableGround(0), 3, 7, 600);
  EXPECT_EQ(mines(), 0u);

  e.editor->usedPositions = {100.0f};
  EXPECT_TRUE(e.editor->findUsedPositionNear30(130.0f).second);
  EXPECT_FALSE(e.editor->findUsedPositionNear30(129.5f).second);
  EXPECT_FALSE(e.editor->findUsedPositionNear15(114.0f).second);
  EXPECT_TRUE(e.editor->findUsedPositionNear15(115.0f).second);

  e.editor->usedPositions.clear();
  HeightMap2d& map = e.map(e.current());
  map.heights.assign(1300, 1.0f);
  e.editor->placeMines(e.world.get(), e.current(), 4, 7, 600);
  ASSERT_EQ(mines(), 4u);
  const std::vector<float>& used = e.editor->usedPositions;
  for (size_t i = 0; i < used.size(); ++i) {
    EXPECT_GE(used[i], 40.0f);
    EXPECT_LT(used[i], 270.0f + 30.0f);
    for (size_t j = 0; j < i; ++j) EXPECT_GE(std::fabs(used[i] - used[j]), 30.0f);
  }
  // A steep fall everywhere refuses every candidate.
  for (size_t i = 0; i < map.heights.size(); ++i) map.heights[i] = -static_cast<float>(i);
  e.editor->placeMines(e.world.get(), e.current(), 2, 9, 600);
  EXPECT_EQ(mines(), 4u);
}
