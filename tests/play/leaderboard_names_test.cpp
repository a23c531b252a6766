// Board names and translated names of the leaderboard types for the table
// on the screen.
#include "play/leaderboard_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fs/language.h"
#include "play/pinball_table.h"
#include "play/table_catalogue.h"
#include "table/table.h"

using namespace zqv;

namespace {

// The board text of every type 0 to 21 and whether it replaces the whole
// name; type 22 is past the table.
struct sBoard {
  const char* text;
  bool replaces;
  const char* key;
};
const sBoard kBoards[] = {
    {"ARCADE - 3 BALLS", false, "leaderboards.names.ARCADE.3BALLS"},
    {"ARCADE - 5 BALLS", false, "leaderboards.names.ARCADE.5BALLS"},
    {"SIMULATION - 3 BALLS", false, "leaderboards.names.SIMULATION.3BALLS"},
    {"SIMULATION - 5 BALLS", false, "leaderboards.names.SIMULATION.5BALLS"},
    {"USER - 3 BALLS", false, "leaderboards.names.USER.3BALLS"},
    {"USER - 5 BALLS", false, "leaderboards.names.USER.5BALLS"},
    {"Achievements", true, "leaderboards.names.ACHIEVEMENTS"},
    {"CHECKPOINT", false, "leaderboards.names.CHECKPOINT"},
    {"CHALLENGE", false, "leaderboards.names.CHALLENGE"},
    {"SURVIVOR", false, "leaderboards.names.SURVIVOR"},
    {"LAMP HUNTER", false, "leaderboards.names.LAMP-HUNTER"},
    {"TARGET ELIMINATOR", false, "leaderboards.names.TARGET-ELIMINATOR"},
    {"Hall of Cheaters", true, "leaderboards.names.HALL-OF-CHEATERS"},
    {"WIZARDS", false, "leaderboards.names.WIZARDS"},
    {"90 SEC", false, "leaderboards.names.90-SEC"},
    {"Story Mode", true, "leaderboards.names.STORY-MODE"},
    {"Zivizuzod Ovuz", true, "leaderboards.names.COMMANDER-JACK"},
    {"Vezo Zuduvi", true, "leaderboards.names.HILL-MASTER"},
    {"Zoz Ozora", true, "leaderboards.names.FLY-RACER"},
    {"Divi Raveva", true, "leaderboards.names.TANK-PATROL"},
    {"Duv Idirudu", true, "leaderboards.names.CAR-TRAILER"},
    {"Vu Reri Zazozod", true, "leaderboards.names.UP-HILL-TRACTOR"},
};

class LeaderboardNames : public testing::Test {
 protected:
  void SetUp() override { screen.table = std::make_unique<cRivovidTable>(nullptr); }
  void Play(const std::string& tableId) { screen.table->tableId = tableId; }
  c_pinballtable screen{"game"};
};

TEST_F(LeaderboardNames, ACatalogueTableOverEveryType) {
  Play("demo");
  ASSERT_EQ(screen.GetTableTitle(), "Demo Table");
  for (int32_t type = 0; type <= 21; ++type) {
    const sBoard& board = kBoards[type];
    const std::string expected = board.replaces ? board.text : std::string("Demo Table - ") + board.text;
    EXPECT_EQ(screen.GetLeaderboardDisplayName(type), expected) << "type " << type;
  }
  EXPECT_EQ(screen.GetLeaderboardDisplayName(22), "Demo Table - ") << "past the table the start stays";
  EXPECT_EQ(screen.GetLeaderboardDisplayName(-1), "Demo Table - ");
}

TEST_F(LeaderboardNames, ATableOutsideTheCatalogueIsNamedByItsId) {
  Play("id");
  EXPECT_EQ(screen.GetTableTitle(), "id");
  EXPECT_EQ(screen.GetLeaderboardDisplayName(0), "id - ARCADE - 3 BALLS");
  Play("Demo Table");
  EXPECT_EQ(screen.GetTableTitle(), "Demo Table") << "an id is looked up by its load key, not as a title";
  EXPECT_EQ(screen.GetLeaderboardDisplayName(14), "Demo Table - 90 SEC");
}

TEST_F(LeaderboardNames, SharedBoardsAreTheSameForEveryTable) {
  for (int32_t type : {6, 12, 15, 16, 17, 18, 19, 20, 21}) {
    Play("demo");
    const std::string demo = screen.GetLeaderboardDisplayName(type);
    Play("another");
    EXPECT_EQ(screen.GetLeaderboardDisplayName(type), demo) << "type " << type;
  }
  EXPECT_EQ(screen.GetLeaderboardDisplayName(15), "Story Mode");
  EXPECT_EQ(screen.GetLeaderboardDisplayName(6), "Achievements");
}

TEST(LeaderboardNameForm, TheBoardTitleReplacesTheTableTitleOnlyOnAnExactMatch) {
  sTableCatalogueLists lists;
  lists.boardTitleOf = "Long Table Title";
  lists.boardTitle = "Board Title";
  EXPECT_EQ(MakeLeaderboardName("Long Table Title", 7, lists), "Board Title - CHECKPOINT");
  EXPECT_EQ(MakeLeaderboardName("Long Table Title", 22, lists), "Board Title - ");
  EXPECT_EQ(MakeLeaderboardName("Long Table Title", 15, lists), "Story Mode");
  EXPECT_EQ(MakeLeaderboardName("long table title", 7, lists), "long table title - CHECKPOINT");
  EXPECT_EQ(MakeLeaderboardName("Long Table", 7, lists), "Long Table - CHECKPOINT");
  const sTableCatalogueLists none;
  EXPECT_EQ(MakeLeaderboardName("", 0, none), " - ARCADE - 3 BALLS") << "no pair: an empty title is no match";
}

TEST(LeaderboardNameKey, TheTypesTranslatedNameAndNothingPastTwentyOne) {
  cLanguage* language = GetCurrentLanguage();
  for (int32_t type = 0; type <= 21; ++type) {
    language->SetText(kBoards[type].key, std::string("name ") + std::to_string(type));
  }
  for (int32_t type = 0; type <= 21; ++type) {
    EXPECT_EQ(c_pinballtable::GetLeaderboardNameKey(type), "name " + std::to_string(type)) << "type " << type;
  }
  EXPECT_EQ(c_pinballtable::GetLeaderboardNameKey(22), "");
  EXPECT_EQ(c_pinballtable::GetLeaderboardNameKey(-1), "");
  language->Reload();
  EXPECT_EQ(c_pinballtable::GetLeaderboardNameKey(3), "") << "a key missing from the language";
}

}  // namespace
