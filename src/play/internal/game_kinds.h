// The play screen's kinds of game: the kind's "...Start" messages that set
// the mode flags before a load, the games' "start...Game" messages that run
// a new game with the kind's settings, and the mission chain of the mission
// modes and the story. The screen's OnGameKindMessage runs its steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class c_pinballtable;

class cGameKinds {
 public:
  // The kinds' start and mission messages; always 0.
  static int OnGameKindMessage(c_pinballtable& s, const char* text);
  // The board type of the running kind of game (0..21).
  static int32_t GetLeaderboardType(c_pinballtable& s);
  // The tables whose play time can earn a bonus ball.
  static bool HasGameTimeBonus(const c_pinballtable& s);
  // Sets up mission n of table id: on the loaded table its game starts at
  // once (not in the story), another table is loaded through "loading".
  static void LoadMissionInfo(c_pinballtable& s, const std::string& id, int32_t mission);
  // id + ".mission" + two digits + ".info".
  static std::string MissionInfoKey(const std::string& id, int32_t mission);
  // The id of the catalogue's table at that position in date order.
  static std::string StoryTableId(int32_t position);
  // The table's mission list of the mode; null when empty.
  static const std::vector<int32_t>* MissionList(const c_pinballtable& s, int32_t mode);
  // The first mission of the running mode; -1 without missions.
  static int32_t FirstMissionOfMode(const c_pinballtable& s);
  // The first mission of the mode's list on the table at that position of
  // the release-date order; with no missions it logs and sets up none.
  static void StartStoryMission(c_pinballtable& s, int32_t position);

  // Each false for a message not its own.
  static bool EnterGameKind(c_pinballtable& s, const char* text);
  static bool StartGameOfKind(c_pinballtable& s, const char* text);
  // "mission_end_prepare", "mission_end" and "changeNextTableT".
  static void PrepareMissionEnd(c_pinballtable& s);
  static void EndMission(c_pinballtable& s);
  static void ChangeNextTable(c_pinballtable& s);

 private:
  static void EnterNetworkGame(c_pinballtable& s);
  static void StartNetworkGame(c_pinballtable& s);
  static void StartTournamentGame(c_pinballtable& s);
  static void StartMinigameGame(c_pinballtable& s);
};

}  // namespace zqv
