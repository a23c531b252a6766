// The texts of a table and a leaderboard type: the table's title, the board
// its scores are stored under, and the type's translated name.
#include "play/leaderboard_names.h"

#include <string>

#include "fs/language.h"
#include "play/pinball_table.h"
#include "play/table_catalogue.h"
#include "table/table.h"

namespace zqv {

namespace {

struct sBoardName {
  const char* text;
  bool replaces;  // the whole name, so every table shares the board
  const char* languageKey;
};

constexpr sBoardName kBoardNames[c_pinballtable::kLastLeaderboardType + 1] = {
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

const sBoardName* FindBoardName(int32_t type) {
  if (type < 0 || type > c_pinballtable::kLastLeaderboardType) return nullptr;
  return &kBoardNames[type];
}

}  // namespace

std::string c_pinballtable::GetTableTitle() const {
  const std::string tableId = table != nullptr ? table->getTableId() : std::string();
  const int32_t index = FindTableIndexByLoadKey("load_" + tableId);
  return index != -1 ? GetTableInfo(index).title : tableId;
}

std::string MakeLeaderboardName(const std::string& tableTitle, int32_t type, const sTableCatalogueLists& lists) {
  std::string title = tableTitle;
  if (!lists.boardTitleOf.empty() && title == lists.boardTitleOf) title = lists.boardTitle;
  const std::string start = title + " - ";
  const sBoardName* board = FindBoardName(type);
  if (board == nullptr) return start;
  return board->replaces ? std::string(board->text) : start + board->text;
}

std::string c_pinballtable::GetLeaderboardDisplayName(int32_t type) const {
  return MakeLeaderboardName(GetTableTitle(), type, GetTableCatalogueLists());
}

std::string c_pinballtable::GetLeaderboardNameKey(int32_t type) {
  const sBoardName* board = FindBoardName(type);
  if (board == nullptr) return std::string();
  return GetCurrentLanguage()->getText(board->languageKey);
}

}  // namespace zqv
