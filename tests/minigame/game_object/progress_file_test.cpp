#include "minigame/game_object/progress_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/fs_test_support.h"
#include "fs/save_container.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"

using namespace zqv;

namespace {

// Three cars, the stage "hill300" with three tracks and "desert" with one.
MinigameProgress ThreeTracks() {
  MinigameProgress progress;
  progress.carCount = 3;
  progress.stageDir = "hill300";
  progress.lastPlay = {{"hill300", 2}, {"desert", -1}};
  progress.tracks["hill300"].resize(3);
  progress.tracks["desert"].resize(1);
  return progress;
}

std::string containerText(const char* name) {
  char* buffer = nullptr;
  uint32_t size = 0;
  cSaveContainer(name).Load(&buffer, &size);
  std::string text = buffer != nullptr ? std::string(buffer, size) : std::string();
  delete[] buffer;
  return text;
}

void saveContainerText(const char* name, const std::string& text) {
  ASSERT_TRUE(cSaveContainer(name).Save(text.data(), static_cast<uint32_t>(text.size())));
}

std::string Saved(const char* body) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>") + body + "</root>";
}

TEST(ProgressFile, WritesTheTreeAfterTheDeclarationAndTheSameTextTwice) {
  MinigameProgress progress = ThreeTracks();
  progress.carIndex = 1;
  progress.coins = 40;
  progress.tracks["hill300"][0] = {12.5f, 3.0f, 1, 0, 2};
  progress.tracks["desert"][0] = {1.0f / 3.0f, 0.0f, 0, 1, 0};
  const std::string text = writeProgressText(progress);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<root>\n"
            "\t<version value=\"2\"/>\n"
            "\t<coins value=\"\"/>\n"
            "\t<stars value=\"\"/>\n"
            "\t<carIndex value=\"1\"/>\n"
            "\t<stagedir value=\"hill300\"/>\n"
            "\t<quests/>\n"
            "\t<stage>\n"
            "\t\t<desert lastPlay=\"-1\"/>\n"
            "\t\t<hill300 lastPlay=\"2\"/>\n"
            "\t</stage>\n"
            "\t<stats>\n"
            "\t\t<desert>0 1 0.333333 0\n</desert>\n"
            "\t\t<hill300>1 0 12.5 3\n0 0 0 0\n0 0 0 0\n</hill300>\n"
            "\t</stats>\n"
            "\t<ghosts>\n"
            "\t\t<desert>\n"
            "\t\t\t<track carIndex=\"0\"/>\n"
            "\t\t</desert>\n"
            "\t\t<hill300>\n"
            "\t\t\t<track carIndex=\"2\"/>\n"
            "\t\t\t<track carIndex=\"0\"/>\n"
            "\t\t\t<track carIndex=\"0\"/>\n"
            "\t\t</hill300>\n"
            "\t</ghosts>\n"
            "</root>\n\n");
  EXPECT_EQ(writeProgressText(progress), text);
}

TEST(ProgressFile, ReadsBackTheStatisticsAndTheGhostsCars) {
  MinigameProgress saved = ThreeTracks();
  saved.carIndex = 2;
  saved.tracks["hill300"][1] = {8.25f, 4.0f, 0, 1, 1};
  MinigameProgress loaded = ThreeTracks();
  loaded.coins = 5;
  ASSERT_EQ(readProgressText(writeProgressText(saved), loaded), 1);
  EXPECT_EQ(loaded.carIndex, 2);
  const TrackProgress& track = loaded.tracks["hill300"][1];
  EXPECT_EQ(track.valueA, 8.25f);
  EXPECT_EQ(track.valueB, 4.0f);
  EXPECT_EQ(track.flagA, 0);
  EXPECT_EQ(track.flagB, 1);
  EXPECT_EQ(track.carIndex, 1);
  EXPECT_EQ(loaded.coins, 5) << "written empty, so nothing is added";
}

TEST(ProgressFile, StatisticsLinesSetTheirRecordsAndUnknownStagesAreSkipped) {
  MinigameProgress progress = ThreeTracks();
  progress.tracks["hill300"][2] = {7.0f, 7.0f, 1, 1, 0};
  ASSERT_EQ(
      readProgressText(Saved("<stats><hill300>1 0 12.5 3\n0 5 8 0\n</hill300><moon>1 1 9 9</moon></stats>"), progress),
      1);
  const std::vector<TrackProgress>& hill = progress.tracks["hill300"];
  EXPECT_EQ(hill[0].flagA, 1);
  EXPECT_EQ(hill[0].valueA, 12.5f);
  EXPECT_EQ(hill[0].valueB, 3.0f);
  EXPECT_EQ(hill[1].flagB, 1) << "non-zero reads as 1";
  EXPECT_EQ(hill[1].valueA, 8.0f);
  EXPECT_EQ(hill[2].valueA, 7.0f) << "beyond the text: unchanged";
  EXPECT_EQ(progress.tracks.count("moon"), 0u);
}

TEST(ProgressFile, SavedCarIndicesAddressTheCarList) {
  const struct {
    const char* value;
    int32_t index;
  } cases[] = {{"7", 2}, {"2", 2}, {"1", 1}, {"0", 0}, {"-2", 0}, {"x", 0}, {"99999999999", 2}};
  for (const auto& c : cases) {
    MinigameProgress progress = ThreeTracks();
    const std::string value = c.value;
    ASSERT_EQ(readProgressText(Saved(("<carIndex value=\"" + value + "\"/><ghosts><hill300><track carIndex=\"" + value +
                                      "\"/><track/></hill300></ghosts>")
                                         .c_str()),
                               progress),
              1);
    EXPECT_EQ(progress.carIndex, c.index) << c.value;
    EXPECT_EQ(progress.tracks["hill300"][0].carIndex, c.index) << c.value;
  }
}

TEST(ProgressFile, CoinsAndStarsAreAddedToTheCounters) {
  MinigameProgress progress = ThreeTracks();
  progress.coins = 10;
  progress.stars = 1;
  ASSERT_EQ(readProgressText(Saved("<coins value=\"15\"/><stars value=\"2\"/>"), progress), 1);
  EXPECT_EQ(progress.coins, 25);
  EXPECT_EQ(progress.stars, 3);
}

TEST(ProgressFile, EmptyOrMalformedTextChangesNothing) {
  for (const std::string& text :
       {std::string(), std::string("not xml <"),
        Saved("<carIndex value=\"1\"/><stats><hill300>1 1 5 5</hill300></stats").substr(0, 60)}) {
    MinigameProgress progress = ThreeTracks();
    progress.carIndex = 2;
    EXPECT_EQ(readProgressText(text, progress), 0) << text;
    EXPECT_EQ(progress.carIndex, 2);
    EXPECT_EQ(progress.tracks["hill300"][0].valueA, 0.0f);
  }
}

TEST(ProgressFile, SavesIntoTheContainerAndLoadsBack) {
  fstest::TempHome home;
  MinigameProgress saved = ThreeTracks();
  saved.carIndex = 2;
  saved.tracks["desert"][0] = {5.5f, 1.0f, 1, 1, 1};
  EXPECT_EQ(saveProgressFile(saved), 1);
  EXPECT_TRUE(std::filesystem::exists(home.Save("savegamenew.dat")));
  MinigameProgress loaded = ThreeTracks();
  ASSERT_EQ(loadProgressFile(loaded), 1);
  EXPECT_EQ(loaded.carIndex, 2);
  EXPECT_EQ(loaded.tracks["desert"][0].valueA, 5.5f);
  EXPECT_EQ(loaded.tracks["desert"][0].carIndex, 1);
}

TEST(ProgressFile, NoFileReadsNothing) {
  fstest::TempHome home;
  MinigameProgress progress = ThreeTracks();
  progress.carIndex = 1;
  EXPECT_EQ(loadProgressFile(progress), 0);
  EXPECT_EQ(progress.carIndex, 1);
}

TEST(ProgressFile, APlainOlderFileIsTakenOverOnce) {
  fstest::TempHome home;
  std::ofstream(home.Save("savegame.dat")) << Saved("<carIndex value=\"1\"/>");
  MinigameProgress progress = ThreeTracks();
  ASSERT_EQ(loadProgressFile(progress), 1);
  EXPECT_EQ(progress.carIndex, 1);
  EXPECT_FALSE(std::filesystem::exists(home.Save("savegame.dat")));
  EXPECT_TRUE(std::filesystem::exists(home.Save("savegamenew.dat")));
  MinigameProgress again = ThreeTracks();
  ASSERT_EQ(loadProgressFile(again), 1) << "the container now";
  EXPECT_EQ(again.carIndex, 1);
}

}  // namespace

TEST(MinigameProgress, TheGameObjectsTablesGoThroughTheProgressFile) {
  fstest::TempHome home;
  Scene scene;
  Kocsi3D game("minigame");
  game.state.scene = &scene;  // the scene the progress calls read
  scene.carDefinitions.resize(3);
  scene.currentCar = 2;
  scene.coins = 5;
  game.stageTable["hill300"].lastPlay = 1;
  game.trackTable["hill300"].resize(3);
  game.trackTable["hill300"][1].valueA = 8.5f;
  game.trackTable["hill300"][1].flagB = 1;
  game.trackTable["hill300"][2].carIndex = 1;
  EXPECT_EQ(SaveMinigameProgress(false), 1);
  const std::string text = containerText("savegamenew.dat");
  EXPECT_NE(text.find("<coins value=\"\"/>"), std::string::npos) << "the counters stay in the front end's save";

  game.trackTable["hill300"] = std::vector<TrackRecord>(3);
  scene.currentCar = 0;
  EXPECT_EQ(LoadMinigameProgress(false), 1);
  EXPECT_EQ(scene.currentCar, 2);
  EXPECT_EQ(game.trackTable["hill300"][1].valueA, 8.5f);
  EXPECT_EQ(game.trackTable["hill300"][1].flagB, 1);
  EXPECT_EQ(game.trackTable["hill300"][2].carIndex, 1);
  EXPECT_EQ(scene.coins, 5) << "nothing added from empty values";

  saveContainerText("savegamenew.dat", "<root><carIndex value=\"7\"/><coins value=\"4\"/></root>");
  EXPECT_EQ(LoadMinigameProgress(false), 1);
  EXPECT_EQ(scene.currentCar, 2) << "the last of three cars";
  EXPECT_EQ(scene.coins, 9);
  saveContainerText("savegamenew.dat", "<root><carIndex value=\"1\"");
  EXPECT_EQ(LoadMinigameProgress(false), 0);
  EXPECT_EQ(scene.currentCar, 2);
}

TEST(MinigameProgress, ALevelStartReadsTheCurrentTracksGhostAndFreesTheOthers) {
  fstest::TempHome home;
  Scene scene;
  Kocsi3D game("minigame");
  game.state.scene = &scene;  // the scene the progress calls read
  game.trackTable["hill300"].resize(2);
  game.trackTable["desert"].resize(1);
  game.trackTable["desert"][0].ghostSamples.resize(4);
  std::ofstream(home.Save("hill300_track_1.dat")) << "10 1 2 3 4 5 6 7 8 9 10 11 12 20 1 2";
  EXPECT_EQ(LoadGhostTrack(), 1);
  ASSERT_EQ(game.trackTable["hill300"][0].ghostSamples.size(), 1u);
  EXPECT_EQ(game.trackTable["hill300"][0].ghostSamples[0].stamp, 10);
  EXPECT_TRUE(game.trackTable["desert"][0].ghostSamples.empty());
  scene.trackIndex = 5;
  EXPECT_EQ(LoadGhostTrack(), 0) << "a track the stage does not have";
  EXPECT_TRUE(game.trackTable["hill300"][0].ghostSamples.empty());
  scene.stagedir = "moon";
  scene.trackIndex = 0;
  EXPECT_EQ(LoadGhostTrack(), 0);
}
