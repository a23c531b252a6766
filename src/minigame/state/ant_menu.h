// The minigame front end: the keeper of a minigame run. It holds the
// player's garage and level choice, the run counters the save file stores,
// the card data and the dust particle world; its parts (state/internal/)
// hold the other groups of state with their steps (the car tables, the
// shadow maps, the enemies, the card timers, ...). The game object makes one in its constructor and
// deletes it with itself; the run values it leaves in the minigame's state
// go back to their start values then (state/run_values.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/shader.h"
#include "kernel/locks.h"
#include "minigame/components/actor_records.h"
#include "minigame/files/front_end_save.h"
#include "minigame/state/actor_globals.h"
#include "minigame/state/actor_run_values.h"
#include "minigame/state/delayed_calls.h"
#include "minigame/state/internal/action_sequences.h"
#include "minigame/state/internal/arcade_input.h"
#include "minigame/state/internal/car_models.h"
#include "minigame/state/internal/car_table.h"
#include "minigame/state/internal/card_actions.h"
#include "minigame/state/internal/frame_step.h"
#include "minigame/state/internal/front_end_setup.h"
#include "minigame/state/internal/hud_counters.h"
#include "minigame/state/internal/levels.h"
#include "minigame/state/internal/player_deck.h"
#include "minigame/state/internal/results.h"
#include "minigame/state/internal/run_reset.h"
#include "minigame/state/internal/save_file.h"
#include "minigame/state/internal/shader_set.h"
#include "minigame/state/internal/soldier_setup.h"
#include "minigame/state/internal/soldier_step.h"
#include "minigame/state/internal/sound_sources.h"
#include "minigame/state/internal/upgrades.h"
#include "minigame/state/internal/world_upkeep.h"
#include "minigame/state/internal/world_values.h"
#include "minigame/state/played_card.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cParticleWorld;
class cShadowMap;
namespace ecs {
class Entity;
}
class ArcadeDevices;
struct ArcadeInput;
class cSplinePath;
class CardGroundPort;
struct FrontEndRunValues;
class Kocsi3D;
struct MinigameState;
class Scene;
struct SoldierSpawnPoint;
struct airplane1;

// The settings of the selected minigame mode. They outlive the front end
// (the kernel keeps them), so a type name that matches no mode keeps the
// previous minigame's values. At program start the mode, vehicle, slot,
// time, soldier, card, sequence and AI switches hold mode 1's values, the
// others 0, and there is no level folder.
struct MinigameModeSettings {
  std::string minigameTypeName;
  int32_t mode = 1;
  int32_t tankVehicle = 1;  // four wheels a side
  int32_t carExtraStep = 1;
  int32_t upgradeSlotCount = 6;
  int32_t timeLimitRule = 1;  // 1 the time limit ends a level, 2 it is kept but never ends one, 0 none
  int32_t soldierDeathNotFatal = 0;
  int32_t soldiersEnabled = 1;
  int32_t soldiersAlongTrack = 1;
  int32_t weaponEffects = 0;
  int32_t soldierVariantsAir = 0;
  int32_t zombies = 1;
  int32_t startWithMaxUpgrades = 0;
  int32_t cardsEnabled = 1;
  int32_t actionSequences = 1;
  int32_t pickupBoxes = 0;
  int32_t segmentPlacementB = 0;
  int32_t terrainToolVariant = 0;
  int32_t factoryExtraLink = 0;
  int32_t fuelConsumption = 0;  // the scene's control value and the fuel step
  int32_t fuelStations = 0;
  int32_t segmentObjects4 = 0;
  int32_t segmentObjects2 = 0;
  int32_t segmentObjects8 = 0;
  int32_t segmentObjects16 = 0;
  int32_t sceneOptionFly = 0;  // the flying mode (4)
  int32_t soldierOptionTank = 0;
  int32_t soldierCountText = 0;
  int32_t sceneHold = 0;
  int32_t aiOptionPatrol = 0;
  int32_t aiVariant = 1;  // the AI's timed command set and the jump style: 1, 2 mode 5, 3 mode 7
  int32_t actorOptionPatrol = 0;
  int32_t trailerCargo = 0;
  int32_t smoothTerrainJoins = 0;
  int32_t autoOrientation = 0;  // the scene turns the car upright: mode 5
  std::string levelFolder;      // the mode's level scripts, ending in '/'

  // Set by every selection, whatever the name.
  int32_t worldDetailPercent = 0;  // below 50 the renderer picks the "low" variants
  int32_t worldDetailMode = 0;
  float carModelScale = 0;  // modelUnitScale x 1.1 x 0.5, halved again in mode 4
};

inline constexpr float modelUnitScale = 0.0254f;

// The kernel's mode settings: never null, made on first use.
MinigameModeSettings& modeSettings();

// The type names of modes 1 to 7, in mode order.
extern const char* const kMinigameTypeNames[7];

// One card's progress (saved per card).
struct CardData {
  int32_t level = 0;  // 0..4; the deck value is level x 25
  int32_t score = 0;
  int32_t limit = 20;
  int32_t enable = 0;  // 1: in the player's deck
  int32_t newunlock = 0;
};

// A timed power-up effect; the type is the power-up's number.
struct PowerUpSlot {
  // Types 1..16: the effect, the picture and the power-up bar for 3 s;
  // other types start nothing (gameplay/power_ups.cpp).
  void start(int32_t powerUpType);
  // The end of an effect: 13 the normal speed, 14 the level over, not won.
  void finish();

  float duration = 0;  // seconds the effect lasts; 0 idle
  float barTime = 0;   // seconds the power-up bar stays shown
  uint8_t doubled = 0;
  int32_t type = 0;
};

class antMenu : public iXShaderCallback {
 public:
  // Builds the run counters and defaults; gives the owner a video-ad
  // component when it has none; makes the dust particle world.
  explicit antMenu(Kocsi3D* owner = nullptr);
  antMenu(const antMenu&) = delete;
  antMenu& operator=(const antMenu&) = delete;
  // Clears the delayed calls, hands the reserved sound sources back, drops
  // the shadow map and puts the run values back to their start values.
  ~antMenu() override;

  // The per-draw uniforms of the callback shaders (world/minigame_shaders.cpp).
  void setShaderUniforms(cShader* shader) override { shaderSet_.setShaderUniforms(shader); }

  // Remembers the name and sets every mode setting of the mode whose type
  // name it equals exactly; any other name leaves the settings as they are.
  void selectMinigame(const std::string& typeName);

  // --- modes and set-up ---
  // Runs once per front end (while firstSetup is 1): the routes, the
  // delayed calls, the random streams, the counters, the mode's car table,
  // textures and shaders, the saved car, the terrain extension.
  void setUp() { setUp_.setUp(); }

  // --- tiers and levels ---
  int32_t currentTier() const { return (sellevel2 - 1) / 9; }
  void updateLevelSeed() { levels_.updateLevelSeed(); }
  void computeTrackLength() { levels_.computeTrackLength(); }
  void advanceSegmentLevel() { levels_.advanceSegmentLevel(); }
  float levelTimeLimit(int32_t tier, int32_t level) { return levels_.levelTimeLimit(tier, level); }
  float difficultyFactor() { return levels_.difficultyFactor(); }
  int32_t environmentForLevel(int32_t level) { return levels_.environmentForLevel(level); }
  void mode3TrackLength() { levels_.mode3TrackLength(); }
  void loadTerrainExt() { levels_.loadTerrainExt(); }
  void startNewGame(int32_t a, const char* text, int32_t b) { levels_.startNewGame(a, text, b); }
  // Puts front end, scene and player back into a fresh run.
  void resetgame(int32_t startArg) { runReset_.resetgame(startArg); }

  // --- the frame ---
  void pollArcadeInput() { arcadeInput_.pollArcadeInput(); }
  // One frame of the run (inGame 1) or of the garage (0).
  void updateInGame(int32_t inGame, float dt) { frameStep_.updateInGame(inGame, dt); }

  // --- the car's upgrades (frontend/upgrades.cpp) ---
  float weaponValue(int32_t kind) { return upgrades_.weaponValue(kind); }
  void maxPickupUpgrades() { upgrades_.maxPickupUpgrades(); }
  void resetPickupUpgrades() { upgrades_.resetPickupUpgrades(); }
  void refreshUpgradeShop() { upgrades_.refreshUpgradeShop(); }
  void applyPickupUpgrade(int32_t type) { upgrades_.applyPickupUpgrade(type); }
  // --- car models (world/car_models.cpp) ---
  void loadCar(const std::string& name, int32_t folderIndex) { carModels_.loadCar(name, folderIndex); }
  void unloadCar(const std::string& name) { carModels_.unloadCar(name); }
  // --- the shader set and the shadow light (world/minigame_shaders.cpp) ---
  void loadShaders(int32_t releaseFirst = 0) { shaderSet_.loadShaders(releaseFirst); }
  void applyShadowMapSettings(int32_t slot) { shaderSet_.applyShadowMapSettings(slot); }
  void updateShadowLight(int32_t carIndex, const char* name) { shaderSet_.updateShadowLight(carIndex, name); }
  void setAlphaCut(const char* name, float value, bool enabled) { shaderSet_.setAlphaCut(name, value, enabled); }
  // Hands the dialog and control names to the game object's out-of-game
  // menu.
  void outGameMenu(const char* dialog, const char* control);
  void updateCounters(float dt) { hudCounters_.updateCounters(dt); }
  void onCarChanged(int32_t unused = 0) { carModels_.onCarChanged(unused); }
  // --- shoot buttons and card uses (gameplay/card_actions.cpp) ---
  void fireShootButton(const char* name) { cardActions_.fireShootButton(name); }
  void fireDoubleBullet(int32_t which) { cardActions_.fireDoubleBullet(which); }
  void onCardReady(int32_t slot) { cardActions_.onCardReady(slot); }
  void clearShootReady(int32_t slot) { cardActions_.clearShootReady(slot); }
  void useCard(int32_t slot) { cardActions_.useCard(slot); }
  void updateCardTimers() { cardActions_.updateCardTimers(); }
  void refreshCardButtons() { cardActions_.refreshCardButtons(); }

  // --- action sequences (gameplay/action_sequences.cpp) ---
  void runAction(const PlayedCard& card) { actionSequences_.runAction(card); }
  void startBombRun(int32_t kind) { actionSequences_.startBombRun(kind); }
  // The game object's frame: menu mode 0, game mode 1 (updateInGame).
  void frameUpdate(int32_t inGame, double dt);
  // The outcome of a finished run: result 1 won, 0 lost (gameOver).
  void gameOverReport(int32_t result, int32_t type);
  // The game object's messages that are not the dialogs' control
  // messages (those go to the menu state's level selection).
  void onMessage(const char* text) { results_.onVideoReward(text); }
  // --- the save file (frontend/front_end_save_io.cpp) ---
  bool saveGame() { return saveFile_.saveGame(); }
  bool loadGame() { return saveFile_.loadGame(); }
  CarPartEntry* findCarPart(const std::string& car, const std::string& part) {
    return saveFile_.findCarPart(car, part);
  }
  void refreshStatusTexts() { hudCounters_.refreshStatusText(); }

  // --- the HUD counters and notices (frontend/hud_counters.cpp) ---
  void refreshStatusText() { hudCounters_.refreshStatusText(); }
  void showTimeBonus(float amount) { hudCounters_.showTimeBonus(amount); }

  // --- the end of a run (frontend/results.cpp) ---
  void gameOver(int32_t result, int32_t reason) { results_.gameOver(result, reason); }
  void onVideoReward(const char* text) { results_.onVideoReward(text); }

  // --- enemies (actors/) ---
  // The spawn points of the current section and, with a non-zero
  // argument, every enemy record anew.
  void initSoldiers(int32_t rebuildRecords) { soldierSetup_.initSoldiers(rebuildRecords); }
  void onZombieKilled() { soldierStep_.onZombieKilled(); }
  void updateSoldiers(float dt) { soldierStep_.updateSoldiers(dt); }
  void releaseFromSpawnPoints() { soldierStep_.releaseFromSpawnPoints(); }
  void autoGun() { soldierStep_.autoGun(); }
  void zombieGroans(float dt) { soldierStep_.zombieGroans(dt); }
  void applyHits() { soldierStep_.applyHits(); }
  void updateActions(float dt) { actionSequences_.updateActions(dt); }
  // Every opponent tank's command for one frame; no frame step runs it, as
  // the car AI drives the same wheel motors (gameplay/ai_tank_commands.cpp).
  void updateAITanks(float dt);

  // --- the world around the player (actors/) ---
  void pullNearbyBodies() { worldUpkeep_.pullNearbyBodies(); }
  void updateSleepWindow(float dt) { worldUpkeep_.updateSleepWindow(dt); }
  void pacePlaneLaunches(float dt) { worldUpkeep_.pacePlaneLaunches(dt); }
  void updateWorld(float dt) { worldUpkeep_.updateWorld(dt); }
  void onBoxPickup(ecs::Entity* box) { worldUpkeep_.onBoxPickup(box); }
  void gunAimPoints(VECTOR3& muzzle, VECTOR3& target) const { worldUpkeep_.gunAimPoints(muzzle, target); }
  float nearestSoldierDistance(float x, float y) const { return worldUpkeep_.nearestSoldierDistance(x, y); }
  bool eventBitAt(float x) const { return worldUpkeep_.eventBitAt(x); }
  int32_t carPrice(const std::string& name) { return worldUpkeep_.carPrice(name); }

  // --- helpers of the front end itself ---
  void showWarning() { hudCounters_.showWarning(); }
  bool isSoundPlaying(int32_t source) const { return soundSources_.isSoundPlaying(source); }
  int32_t takeRenderResetPending() { return worldValues_.takeRenderResetPending(); }
  // The next state of the stream (0..15; another number asserts and uses
  // stream 0), in 0 .. 2^31 - 1.
  int32_t streamRandom(int32_t stream);

  // Empty hooks.
  int32_t scoreId() const { return 0; }
  void onLevelEnd() {}
  void onFrame() {}

  // The minigame's state belongs to the game object, which outlives its
  // front ends; a front end made without one keeps its own. The run values
  // and the predefined routes are its.
  MinigameState& state();
  FrontEndRunValues& runValues();
  std::vector<cSplinePath>& routes();

  // The enemies' sound port: a test's recorder when set, else the default
  // that plays through the owner.
  ActorSoundPort& actorSounds() { return soundSources_.actorSounds(); }

  cMenuFrameStep& frameStep() { return frameStep_; }
  cMenuSoldierSetup& soldierSetup() { return soldierSetup_; }
  cMenuSaveFile& saveFile() { return saveFile_; }
  cMenuSoundSources& soundSources() { return soundSources_; }
  cMenuSoldierStep& soldierStep() { return soldierStep_; }
  const cMenuSoldierStep& soldierStep() const { return soldierStep_; }
  cMenuActionSequences& actionSequences() { return actionSequences_; }
  cMenuWorldValues& worldValues() { return worldValues_; }
  const cMenuWorldValues& worldValues() const { return worldValues_; }
  cMenuCarTable& carTable() { return carTable_; }
  cMenuWorldUpkeep& worldUpkeep() { return worldUpkeep_; }
  cMenuSetUp& setUpPart() { return setUp_; }
  cMenuResults& results() { return results_; }
  cMenuLevels& levels() { return levels_; }
  cMenuCarModels& carModels() { return carModels_; }
  cMenuShaderSet& shaderSet() { return shaderSet_; }
  cMenuUpgrades& upgrades() { return upgrades_; }
  cMenuCardActions& cardActions() { return cardActions_; }
  cMenuPlayerDeck& playerDeck() { return playerDeck_; }

  Kocsi3D* owner = nullptr;
  std::unique_ptr<MinigameState> ownState;  // only without an owner
  std::unique_ptr<cParticleWorld> dustParticles;
  int32_t levelSeed = 0;
  int32_t environment = 0;  // 0..5: the look of the level; picks the clear colour
  std::string carName;
  int32_t n_coin = 0;
  int32_t n_star = 0;
  float extratime = 150;
  float baseTime = 150;
  int32_t n_skip = 3;
  int32_t n_turbo = 1;
  int32_t n_doublebonus = 1;
  float giftboxdist = 1000;
  int32_t n_giftbox = 0;
  int32_t giftbox_reached = 0;
  float score = 0;
  int32_t levelActive = 0;
  int32_t firstSetup = 1;
  int32_t isnewlevel = 0;
  int32_t trackLength = 200;
  int32_t sceneCounter = 0;
  int32_t trackStart = 0;  // 2300 when the previous minigame was mode 3
  int32_t trackBase = 300;
  int32_t showStartDialogPending = 0;
  int32_t gameOverShown = 0;
  float carCondition = 0;
  int32_t selectedCar = 0;
  int32_t sellevel2 = 0;
  int32_t segmentLevel = 0;
  int32_t stageIndex = 0;
  cXCriticalSection lock;  // held while the front end is destroyed
  std::string lastplayedlevel;
  fixarray<std::string, 111> tierButtonNames;
  std::string levelGroupName;
  int32_t gfxQuality = 0;
  fixarray<CardData, 64> cardData;
  fixarray<PowerUpSlot, 32> powerUpSlots;
  float restartDelay = 0;
  DelayedCallTable delayedCalls;

  // The player's level choices the scene reads.
  int32_t terrainVariant = 0;  // which base terrain and road files are read
  int32_t fuelLevel = 0;
  int32_t lastResult = -1;  // the last report's result and type
  int32_t lastType = -1;

 private:
  friend class cMenuFrameStep;
  friend class cMenuInGameActions;
  friend class cMenuRunReset;
  friend class cMenuSetUp;
  friend class cMenuSoldierSetup;
  friend class cMenuWorldUpkeep;
  friend class cMenuHudCounters;
  friend class cMenuSaveFile;
  friend class cMenuCarTable;
  friend class cMenuActionSequences;
  friend class cMenuResults;
  friend class cMenuSoldierStep;
  friend class cMenuLevels;
  friend class cMenuCarModels;
  friend class cMenuShaderSet;
  friend class cMenuUpgrades;
  friend class cMenuCardActions;
  friend class cMenuPlayerDeck;
  // What only the front end's own files and its parts use.
  void setUpShaders() { shaderSet_.loadShaders(0); }
  std::string spareNames[3];
  int32_t tierPage = 0;
  int32_t cameraResetFlag = 0;

  cMenuFrameStep frameStep_{*this};
  cMenuRunReset runReset_{*this};
  cMenuSetUp setUp_{*this};
  cMenuSoldierSetup soldierSetup_{*this};
  cMenuWorldUpkeep worldUpkeep_{*this};
  cMenuHudCounters hudCounters_{*this};
  cMenuSaveFile saveFile_{*this};
  cMenuCardActions cardActions_{*this};
  cMenuPlayerDeck playerDeck_{*this};
  cMenuUpgrades upgrades_{*this};
  cMenuShaderSet shaderSet_{*this};
  cMenuCarModels carModels_{*this};
  cMenuLevels levels_{*this};
  cMenuSoldierStep soldierStep_{*this};
  cMenuResults results_{*this};
  cMenuActionSequences actionSequences_{*this};
  cMenuWorldValues worldValues_;
  cMenuCarTable carTable_{*this};
  cMenuSoundSources soundSources_;
  cMenuArcadeInput arcadeInput_{*this};
};

}  // namespace zqv
