// The small operations the in-game refresher, the network turns and the
// rewind rings call, each against its contract; and the table's
// lock-guarded floats read while another thread writes them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "draw2d/atlas_map.h"
#include "gfx/resource_manager.h"
#include "kernel/kernel.h"
#include "online/play_leaderboards.h"
#include "play/pinball_table.h"
#include "play/play_helpers.h"
#include "play/table_catalogue.h"
#include "table/internal/room.h"
#include "table/table.h"
#include "tablephy/physics_rewind.h"

namespace zqv {
namespace {

TEST(PlayAccessorContracts, PreviewOrbitStaysOnTheTablesPlayfield) {
  struct Case {
    const char* what;
    VECTOR3 low, high;
    float x, z;
    VECTOR3 want;
  };
  const Case cases[] = {
      {"a full-size playfield keeps the orbit", {-40, 0, -70}, {40, 0, 70}, 30.0f, -50.0f, {30, 0, -50}},
      {"no playfield box keeps it too", {0, 0, 0}, {0, 0, 0}, -30.0f, 60.0f, {-30, 0, 60}},
      // The demo's playfield: x -20..20, z -42..42, less a ball's width.
      {"the orbit's corners meet the small box's", {-20, 0, -42}, {20, 0, 42}, -30.0f, -50.0f, {-18, 0, -40}},
      {"its far corner", {-20, 0, -42}, {20, 0, 42}, 30.0f, 60.0f, {18, 0, 40}},
      {"its middle scales about the orbit's", {-20, 0, -42}, {20, 0, 42}, 0.0f, 5.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const VECTOR3 got = FitPreviewOrbit(c.x, c.z, c.low, c.high);
    EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.what;
    EXPECT_NEAR(got.z, c.want.z, 1e-4f) << c.what;
  }
}

TEST(PlayAccessorContracts, EachSmallOperationKeepsItsContract) {
  // length2: no square root of zero; a plain length otherwise.
  EXPECT_EQ(Length2(0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(Length2(3.0f, 4.0f), 5.0f);

  // lerp3: a at 0, b at 1, halfway between.
  const VECTOR3 a{1.0f, -2.0f, 4.0f}, b{5.0f, 6.0f, -8.0f};
  for (const auto& [t, want] : std::vector<std::pair<float, VECTOR3>>{{0.0f, a}, {1.0f, b}, {0.5f, {3, 2, -2}}}) {
    const VECTOR3 got = Lerp3(a, b, t);
    EXPECT_EQ(got.x, want.x) << t;
    EXPECT_EQ(got.y, want.y) << t;
    EXPECT_EQ(got.z, want.z) << t;
  }

  // Default grey for any name.
  for (const char* name : {"", "playfield", "cover_3"}) {
    const VECTOR4 grey = DefaultGrey(name);
    EXPECT_EQ(grey.x, 0.5f);
    EXPECT_EQ(grey.y, 0.5f);
    EXPECT_EQ(grey.z, 0.5f);
    EXPECT_EQ(grey.w, 1.0f);
  }

  // A chunk index past the recorded chunks restores the last one.
  cPhysicsRecord ring;
  ring.setMode(REWIND_IDLE);
  ring.resizeFrames(30);
  ring.resizeChunks(2);
  ring.highestFrame = 30;
  for (int32_t f = 15; f < 30; ++f) ring.getEntry(f)->addValue(static_cast<uint32_t>(f));
  ring.fileChunk(1);
  EXPECT_TRUE(ring.getEntry(20)->getState()->values.empty()) << "filing empties the entries";
  ring.loadChunk(7);
  ASSERT_EQ(ring.getEntry(20)->getState()->values.size(), 1u);
  EXPECT_EQ(ring.getEntry(20)->getState()->values[0], 20u);

  // A moved result row takes the lists and leaves the source's empty.
  sResultPlayer row;
  row.player = 2;
  row.total = 1234;
  row.labels = {"TOTAL SCORE"};
  row.values = {"1,234"};
  row.borders = {"#83c81b"};
  sResultPlayer copy;
  copy = row;
  EXPECT_EQ(copy.labels, row.labels);
  EXPECT_EQ(copy.total, 1234);
  sResultPlayer moved(std::move(row));
  EXPECT_EQ(moved.values, std::vector<std::string>{"1,234"});
  EXPECT_TRUE(row.labels.empty() && row.values.empty() && row.borders.empty());
  EXPECT_TRUE(sResultPlayer{}.labels.empty());

  // An atlas registered but marked for collection is not present.
  cManAtlasMap atlases;
  EXPECT_FALSE(IsAtlasPresent(&atlases, "qx_ui_elements_sliders_small"));
  cAtlasMap* atlas = nullptr;
  ASSERT_TRUE(
      atlases.BeginLoad("qx_ui_elements_sliders_small", atlas, MANAGER_STATIC, [](cAtlasMap*) { return false; }));
  atlas = new cAtlasMap(MANAGER_STATIC);
  atlases.FinishLoad("texture/menu/", "qx_ui_elements_sliders_small", atlas, MANAGER_STATIC, 0, false);
  EXPECT_TRUE(IsAtlasPresent(&atlases, "qx_ui_elements_sliders_small"));
  EXPECT_FALSE(IsAtlasPresent(&atlases, "qx_ui_elements_sliders"));
  atlases.ClearUp(atlas);
  EXPECT_FALSE(IsAtlasPresent(&atlases, "qx_ui_elements_sliders_small"));

  // The top-100 reset leaves no own entry.
  CSteamLeaderboardsTOP100 top;
  top.ownIndex = 7;
  top.entries.resize(3);
  top.Reset();
  EXPECT_EQ(top.ownIndex, -1);
  EXPECT_TRUE(top.entries.empty());

  // The catalogue's load key of a record.
  if (GetTableCount() > 0) {
    EXPECT_EQ(GetTableInfo(0).loadKey.rfind("load_", 0), 0u);
  }

  // Setting a group's level sets every item of both lists.
  sTableLevelGroup group;
  group.lampLevels = {0.0f, 0.2f};
  group.meshLevels = {0.7f};
  SetGroupLevel(group, 0.55f);
  EXPECT_EQ(group.level, 0.55f);
  EXPECT_EQ(group.lampLevels, (std::vector<float>{0.55f, 0.55f}));
  EXPECT_EQ(group.meshLevels, std::vector<float>{0.55f});
}

TEST(PlayAccessorContracts, TheTableAccessorsReadTheirMembers) {
  cRivovidTable table(GetKernel());
  EXPECT_EQ(table.getBallSlotCount(), 4);
  table.settings.ballKind[2] = 9;
  EXPECT_EQ(table.getBallSlotValue(2), 9);
  EXPECT_EQ(table.getBallSlotValue(4), 0) << "past the slots";
  EXPECT_EQ(table.getBallSlotValue(-1), 0);
  table.settings.cabinetViewFlag = 1;
  table.settings.cameraFlagB = 3;
  EXPECT_EQ(table.getFlag(0), 1);
  EXPECT_EQ(table.getFlag(2), 3);
  EXPECT_EQ(table.getFlag(3), 0);
  EXPECT_EQ(table.getCameraNumber(), &table.settings.cameraIndex);
  EXPECT_EQ(table.getScript(), table.script);
  EXPECT_EQ(table.getTaskList(), &table.deferredTasks);
  EXPECT_EQ(table.getRotation(), table.getRoom().Rotation());
  EXPECT_EQ(table.getLevelGroup(), &table.lightGroup);
  table.lightmapForce = 0.25f;
  EXPECT_EQ(table.getFloatValue(), 0.25f);
  EXPECT_EQ(table.getPlayerBallDistance(5), 0.0f);
}

// Run under ThreadSanitizer: the stepping thread writes the floats while
// the refresher reads them through the accessors.
TEST(PlayAccessorContracts, TheLockGuardedFloatsAreReadWhileAnotherThreadWritesThem) {
  cRivovidTable table(GetKernel());
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= 20000; ++i) {
      for (int32_t p = 0; p < cRivovidTable::kPlayers; ++p) {
        table.playerSums.SetBallDistance(p, static_cast<float>(i));
        table.playerSums.SetPlayTime(p, static_cast<float>(i) * 0.5f);
      }
    }
    done = true;
  });
  float lastDistance = 0.0f;
  while (!done) {
    const float distance = table.getPlayerBallDistance(1);
    EXPECT_GE(distance, lastDistance) << "values only grow";
    lastDistance = distance;
    EXPECT_GE(table.getPlayerPlayTime(3), 0.0f);
  }
  writer.join();
  EXPECT_EQ(table.getPlayerBallDistance(1), 20000.0f);
  EXPECT_EQ(table.getPlayerPlayTime(3), 10000.0f);
}

}  // namespace
}  // namespace zqv
