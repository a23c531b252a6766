// The minigame front end: menus, tiers, levels, cards, the shop and the save
// files. What exists so far is the mode selection and the process-wide mode
// settings it fills, which the rest of the minigame reads.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

// The settings of the selected minigame mode. Process-wide on purpose: they
// outlive the front end, so a type name that matches no mode keeps the
// previous minigame's values (mode 1's at program start, without a level
// folder).
struct MinigameModeSettings {
  std::string minigameTypeName;
  int32_t mode = 1;
  int32_t jumpStyle = 1;             // 1 modes 1-4 and 6, 2 mode 5, 3 mode 7
  int32_t sceneOptionFly = 0;        // the flying mode (4)
  int32_t autoOrientation = 0;       // mode 5
  int32_t cardsEnabled = 1;          // modes 1 and 5
  int32_t fuelConsumption = 0;       // the scene's control value: modes 3, 4, 6, 7
  int32_t timeLimitRule = 1;         // 1 the time limit ends a level, 2 it is kept but never ends one, 0 none
  int32_t soldierDeathNotFatal = 0;  // mode 5
  int32_t trailerCargo = 0;          // mode 6
  std::string levelFolder;           // the mode's level scripts, ending in '/'
};

MinigameModeSettings& modeSettings();

// The type names of modes 1 to 7, in mode order.
extern const char* const kMinigameTypeNames[7];

class antMenu {
 public:
  // Becomes the current front end.
  antMenu();
  antMenu(const antMenu&) = delete;
  antMenu& operator=(const antMenu&) = delete;
  ~antMenu();

  // Remembers the name and sets every mode setting of the mode whose type
  // name it equals exactly; any other name leaves the settings as they are.
  void selectMinigame(const std::string& typeName);

  // The set-up step of a full game set-up (the mode's car comes with the
  // car table).
  void setUp() {}
  // The frame: menu mode 0, game mode 1. Counts the game-over countdown
  // down; when it runs out every game sound stops and the run restarts.
  void frameUpdate(int32_t inGame, double dt);
  // The outcome of a finished run: result 1 won, 0 lost; sends the run's
  // score ("minigame_score_%d", 0 so far) to the table screen "game".
  void gameOverReport(int32_t result, int32_t type);
  // The dialogs' control messages and every other message.
  void onDialog(const std::string&, const std::string&, int32_t) {}
  void onMessage(const char*) {}
  // Writes the front end's own file ("n_coin", "game_rated", ...): counted
  // only, until the save files come.
  void saveFile() { ++saves; }
  void refreshStatusTexts() {}

  // The player's level choices.
  int32_t terrainVariant = 0;  // which base terrain and road files are read
  int32_t fuelLevel = 0;
  int32_t environment = 0;  // picks the clear colour
  int32_t coins = 0;        // saved as "n_coin"
  int32_t saves = 0;
  int32_t startGameRequest = 0;
  double gameOverCountdown = 0;
  int32_t lastResult = -1;  // the last report's result and type
  int32_t lastType = -1;
};

// Saved by the front end as "game_rated": the player rated the game.
extern int32_t g_gameRated;

// The current front end, process-wide: the scene and the systems read its
// choices here.
extern antMenu* g_antMenu;

// Writes the minigame progress ("savegamenew.dat"). So far it writes
// nothing: the save files come with the front end.
void SaveMinigameProgress(bool flag);

}  // namespace zqv
