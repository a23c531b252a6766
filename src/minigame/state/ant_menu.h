// The minigame front end: the keeper of a minigame run. It holds the
// player's garage and level choice, the run counters the save file stores,
// the HUD timers, the car tables of the selected mode, the card data, the
// dust particle world and the shadow maps; the other front-end operations
// (frontend/) work on it. The game object makes one in its constructor and
// deletes it with itself; the run values it leaves in the minigame's state
// go back to their start values then (state/run_values.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
#include "minigame/state/internal/frame_step.h"
#include "minigame/state/internal/front_end_setup.h"
#include "minigame/state/internal/hud_counters.h"
#include "minigame/state/internal/run_reset.h"
#include "minigame/state/internal/save_file.h"
#include "minigame/state/internal/soldier_setup.h"
#include "minigame/state/internal/world_upkeep.h"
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

// The soldier step's run values.
struct SoldierRunValues {
  int32_t zombieNear = 0;    // a ground enemy is close ahead of its vehicle
  float groanTimer = 0;      // seconds until the next zombie groan may start
  float shotTimer = 0;       // 0.5 after every shot, counted down
  uint8_t enemyContact = 0;  // an enemy touches the player
  float planeLaunchTimer = 0;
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
  void setShaderUniforms(cShader* shader) override;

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
  // 2345 x car + 823 x level.
  void updateLevelSeed();
  // Mode 3: the tier's stretch of the fixed terrain; otherwise 100 per
  // tier step plus the renderer's lead-in.
  void computeTrackLength();
  void advanceSegmentLevel();
  // extratime, in mode 5 plus a tenth of the current segment; also the
  // scene's time limit.
  float levelTimeLimit(int32_t, int32_t);
  // The track factor: the slope the level buttons and the track's growth
  // hand to the terrain generator; in mode 7 also the scene's mode7Factor.
  float difficultyFactor();
  // By mode; outside 1..7 by the tier (-1: the current level).
  int32_t environmentForLevel(int32_t level);
  // Mode 3: trackStart and trackLength of the current tier; nothing while
  // no tier start was read.
  void mode3TrackLength();
  // The mode-3 terrain extension: tier starts and ends and the fuel zones;
  // a missing file leaves them as they were.
  void loadTerrainExt();
  // The level start; acts only on "startgamenew".
  void startNewGame(int32_t, const char* text, int32_t);
  // Puts front end, scene and player back into a fresh run.
  void resetgame(int32_t startArg) { runReset_.resetgame(startArg); }

  // --- the frame ---
  // This frame's arcade controls into the run values' input.
  void pollArcadeInput();
  // One frame of the run (inGame 1) or of the garage (0).
  void updateInGame(int32_t inGame, float dt) { frameStep_.updateInGame(inGame, dt); }

  // --- the later parts' operations (seams) ---
  // The tank weapons' values (types 1-5) from the player car's part
  // levels, cached until the run reset; any other type 0 (frontend/upgrades.cpp).
  float weaponValue(int32_t kind);
  void maxPickupUpgrades();
  // "alpha_clip" (value + 1/256) and "enabled" of the named alpha-cut
  // shader; the value is also recorded by name while enabled.
  void setAlphaCut(const char* name, float value, bool enabled);
  // --- car models (world/car_models.cpp) ---
  // Loads the car once by name from "object/<folder>/car/<name>/": the
  // model, its properties, the scale, the engine loops, the reflection
  // texture and, for a tank, the two track models as twenty links each.
  void loadCar(const std::string& name, int32_t folderIndex);
  // The engine loops, the model's texture slots 1-3, the model and both
  // track models.
  void unloadCar(const std::string& name);
  static void fillDefaultCarParts(std::vector<CarPartEntry>& parts);
  void logCarMeshStats(const std::string& name);
  // --- the shader set and the shadow light (world/minigame_shaders.cpp) ---
  // The set once per front end; a non-zero flag releases first.
  void loadShaders(int32_t releaseFirst = 0);
  void applyShadowMapSettings(int32_t slot);
  void updateShadowLight(int32_t carIndex, const char* carNameUnused);
  // Hands the dialog and control names to the game object's out-of-game
  // menu.
  void outGameMenu(const char* dialog, const char* control);
  void resetPickupUpgrades();
  void refreshUpgradeShop();
  void updateCounters(float dt) { hudCounters_.updateCounters(dt); }
  void onCarChanged(int32_t unused = 0);
  // --- shoot buttons and card uses (gameplay/card_actions.cpp) ---
  // Mode 1's weapon of the named button, when its slot is ready.
  void fireShootButton(const char* name);
  // Mode 5's gun: "doubleBullet2" now, "doubleBullet1" 0.5 s later.
  void fireDoubleBullet(int32_t which);
  // Shoot slot ready again: "card_up", its cooldown 0.
  void onCardReady(int32_t slot);
  void clearShootReady(int32_t slot);
  // Card slots 0 nitro, 1 jump, 3 friction, 5 road; refused without a card
  // or while the slot's timer runs.
  void useCard(int32_t slot);
  // The card effects' timers, once an in-game frame (modes 2, 3, 5, 7).
  void updateCardTimers();
  // The cost labels and each card button grown, normal or shrunk.
  void refreshCardButtons();

  // --- cards (gameplay/player_deck.cpp) ---
  // The player's deck from the saved card levels, the AI deck by the games
  // won, then every deck prepared.
  void initPlayerDeck();
  // The six named card slots; one use each in modes 1, 4, 5 and 7.
  void initCardSlots();
  // No running action sequence is left.
  void initCards();

  // --- action sequences (gameplay/action_sequences.cpp) ---
  // "ACTION %s \n", then the named sequence appended to scriptActors.
  void runAction(const PlayedCard& card);
  // 0 a single bomb, 1 a bomber flight; no "ACTION" line.
  void startBombRun(int32_t kind);
  // The game object's frame: menu mode 0, game mode 1 (updateInGame).
  void frameUpdate(int32_t inGame, double dt);
  // The outcome of a finished run: result 1 won, 0 lost (gameOver).
  void gameOverReport(int32_t result, int32_t type);
  // The game object's messages that are not the dialogs' control
  // messages (those go to the menu state's level selection).
  void onMessage(const char* text) { onVideoReward(text); }
  // --- the save file (frontend/front_end_save_io.cpp) ---
  bool saveGame() { return saveFile_.saveGame(); }
  bool loadGame() { return saveFile_.loadGame(); }
  // The first entry of the car's part list with the name; null when none.
  CarPartEntry* findCarPart(const std::string& car, const std::string& part);
  void refreshStatusTexts() { refreshStatusText(); }

  // --- the HUD counters, notices and upgrades (frontend/hud_counters.cpp,
  // frontend/upgrades.cpp) ---
  // The status label, then the counters with dt 0.
  void refreshStatusText();
  // "TIME BONUS" shown for 3 s (delayed slot 5).
  void showTimeBonus(float amount);
  // The upgrade's picture; its name goes to pickupUpgradeText.
  const char* pickupUpgradeName(int32_t type);

  // --- the end of a run (frontend/results.cpp) ---
  // The game-over text, the score to the table screen, the level-completed
  // panel, then status and save.
  void gameOver(int32_t result, int32_t reason);
  // "VIDEO REWARD" only: the level's reward paid twice and tripled.
  void onVideoReward(const char* text);

  // --- enemies (actors/) ---
  // The spawn points of the current section and, with a non-zero
  // argument, every enemy record anew.
  void initSoldiers(int32_t rebuildRecords) { soldierSetup_.initSoldiers(rebuildRecords); }
  // A zombie died: the count, mode 4's score, the milestones, a death sound.
  void onZombieKilled();
  // The soldier step: release, the actor updates, the gun, the groans.
  void updateSoldiers(float dt);
  // One enemy per spawn point in range; one spent point goes.
  void releaseFromSpawnPoints();
  // Mode 4: the gun fires on its own at an enemy straight ahead.
  void autoGun();
  // A groan while a zombie is near and source 1 is free.
  void zombieGroans(float dt);
  // Empties the player's collision queue into damage, healing and removals.
  void applyHits();
  // The queued action sequences, then the soldier step (until the actions
  // come, only the soldier step).
  void updateActions(float dt);
  // Every opponent tank's command for one frame; no frame step runs it, as
  // the car AI drives the same wheel motors (gameplay/ai_tank_commands.cpp).
  void updateAITanks(float dt);

  // --- the world around the player (actors/) ---
  // Loose bodies near the car are drawn in.
  void pullNearbyBodies();
  // Bodies far ahead sleep, those left behind go.
  void updateSleepWindow(float);
  // Mode 5: planes at the track's pace.
  void pacePlaneLaunches(float dt);
  // The in-game world upkeep: timers, mode steps, run end, hits, far guns,
  // shooting targets, floating collectables.
  void updateWorld(float dt) { worldUpkeep_.updateWorld(dt); }
  // A picked-up box raises one in-game upgrade.
  void onBoxPickup(ecs::Entity* box);
  // Raises in-game upgrade k by a level, with the power-up bar.
  void applyPickupUpgrade(int32_t type);
  void gunAimPoints(VECTOR3& muzzle, VECTOR3& target) const;
  // 1000 without a visible enemy.
  float nearestSoldierDistance(float x, float y) const;
  // Bit 0 of the track flags at x (a negative x: the player's).
  bool eventBitAt(float x) const;
  // The first non-zero of the car's four prices, 0 when none.
  int32_t carPrice(const std::string& name);

  // --- helpers of the front end itself ---
  // Shows "ingame_warning_window" and hides it 1.5 s later (delayed slot 4).
  void showWarning();
  // The source's play state is playing; false without one.
  bool isSoundPlaying(int32_t source) const;
  // Returns renderResetPending and clears it.
  int32_t takeRenderResetPending();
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
  ActorSoundPort& actorSounds() { return soundPort != nullptr ? *soundPort : defaultSounds; }

  cMenuFrameStep& frameStep() { return frameStep_; }
  cMenuSoldierSetup& soldierSetup() { return soldierSetup_; }
  cMenuSaveFile& saveFile() { return saveFile_; }

  Kocsi3D* owner = nullptr;
  ActorSoundPort* soundPort = nullptr;           // not owned; null for the default
  std::unique_ptr<ArcadeDevices> kernelDevices;  // made by the first poll without arcadeDevices
  std::unique_ptr<MinigameState> ownState;       // only without an owner
  std::unique_ptr<cParticleWorld> dustParticles;
  int32_t levelSeed = 0;
  int32_t environment = 0;  // 0..5: the look of the level; picks the clear colour
  std::vector<float> tierStarts;
  std::vector<float> tierEnds;
  std::string carName;
  fixarray<cShadowMap*, 2> shadowMaps;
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
  int32_t giftBoxRunValues[2] = {0, 0};  // the run's two gift-box values; a game over clears them
  int32_t gameOverRunValue = 0;          // a run value the game over clears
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
  int32_t worldUpkeepFrames = 0;
  cXCriticalSection lock;  // held while the front end is destroyed
  std::string lastplayedlevel;
  fixarray<std::string, 111> tierButtonNames;
  std::string levelGroupName;
  int32_t gfxQuality = 0;
  std::map<std::string, std::vector<CarPartEntry>> carParts;
  std::vector<std::string> carNames;
  std::vector<std::string> carKinds;
  std::vector<std::string> carList;
  std::vector<std::string> carFolders;
  float cardTimers[9] = {};
  fixarray<CardData, 64> cardData;
  fixarray<PowerUpSlot, 32> powerUpSlots;
  int32_t zombieDiedCC = 0;
  float restartDelay = 0;
  DelayedCallTable delayedCalls;

  // Handed to the world renderer by the run reset.
  int32_t renderResetPending = 0;

  // The frame step's and the menu state's.
  int32_t restartMarker = 0;
  int32_t jumpPressed = 0;
  int32_t groupSeeds[2] = {0, 0};
  int32_t startStep = 0;  // 2 once the countdown has ended
  float pulseClock = 0;
  float stageProgress = 0;
  int32_t cardCounts[6] = {};  // the card slots' uses left
  // "nitro", "jump", "brakes", "friction", "stabilizer", "road"
  std::vector<std::string> cardSlotNames;
  CardGroundPort* cardGround = nullptr;    // the renderer's ground operations; null: the road card skips them
  std::map<std::string, float> alphaCuts;  // what setAlphaCut recorded

  // The enemies and the spawn parameters of the next set-up.
  std::vector<SoldierRecord> soldiers;
  SoldierRunValues soldierRun;
  ActorRunValues actorRun;
  std::vector<ActorStateBlock> scriptActors;  // the running action sequences
  // Where the current track section starts; the renderer sets it when a
  // section is entered.
  float sectionStart = 0;
  // The drawing order counter: the set-up starts it at -300, the actor update
  // advances it by 2 per enemy.
  float soldierDepthCounter = 0;
  int32_t killMilestones[5] = {0, 0, 0, 0, 0};  // 100, 200, 300, 500, 1000 kills
  float actorClock = 0;                         // counted down by the upkeep for the actors

  // What the world renderer reads and writes of the front end.
  int32_t lives = 0;
  int32_t bonusCounter = 0;
  float effectTimers[3] = {};  // A, B, C: running while above 0
  float wreckTimer = 0;        // the run-end step's 20 s after a run has ended
  float tankDamage = 0;        // above 0: the tank blinks and shows its damage
  // What the track segments write and read.
  int32_t segmentNumber = 0;
  int32_t trackValue = 0;  // the second track value of a segment being made
  int32_t shownLevelNumber = 0;
  // The race clock restarts in each segment: the time value a segment's
  // entry renews counts from there (a run-long clock would lose time at
  // every entry).
  int32_t perSegmentClock = 1;
  int32_t populatePowerups = 1;
  int32_t populateStars = 1;

  // The player's level choices the scene reads.
  int32_t terrainVariant = 0;  // which base terrain and road files are read
  int32_t fuelLevel = 0;
  int32_t lastResult = -1;  // the last report's result and type
  int32_t lastType = -1;

  // The upgrades' and HUD actions' memories.
  std::string pickupUpgradeText;         // the last pickupUpgradeName's upgrade
  std::function<void()> carRebuildHook;  // replaces the factory rebuild (tests)

 private:
  friend class cMenuFrameStep;
  friend class cMenuInGameActions;
  friend class cMenuRunReset;
  friend class cMenuSetUp;
  friend class cMenuSoldierSetup;
  friend class cMenuWorldUpkeep;
  friend class cMenuHudCounters;
  friend class cMenuSaveFile;
  // What only the front end's own files and its parts use.
  int32_t tierLength(int32_t tier);
  void setUpShaders() { loadShaders(0); }
  void buildTankChainLinks(const std::string& name);
  void releaseShaders();
  void releaseTextures();
  void switchCarMesh() {}
  // A car's part list: the default rows.
  std::vector<CarPartEntry> readCarParts(const std::string&) {
    std::vector<CarPartEntry> parts;
    fillDefaultCarParts(parts);
    return parts;
  }
  void fireSecondDoubleBullet();
  // The road card's dust, then five flattenings (mode 7: smoothings) ahead.
  void flattenRoadAhead();
  // One row of the garage's upgrade display; nothing for a part the car
  // lacks.
  void refreshUpgradeItem(const char* part, const char* priceLabel, const char* levelLabel, const char* icon);
  // The price table's first non-zero of four, 0 when none.
  int32_t upgradePrice(const std::string& key);
  // The player car built again in place from the current part levels
  // (carRebuildHook instead when set).
  void rebuildPlayerCar();
  // The scene's car list (MinigameState::frontEndCars) from carNames, their
  // kinds, folders and carParts, in order.
  void fillFrontEndCars();
  static void hideBonusTimeWindow();
  static void hidePowerUpBar();
  // A power-up's duration ran out.
  void finishPowerUp(int32_t type);
  static void hideWarningWindow();
  // Reserved sources are left alone by the sound manager's free-source
  // search; released ones are public again.
  void reserveSoundSource(int32_t source);
  void releaseSoundSource(int32_t source);
  ActorSoundPort defaultSounds;
  ArcadeDevices* arcadeDevices = nullptr;  // the kernel's input when null
  std::string carNameSlots[2];
  std::string spareNames[3];
  float menuTime = 0;
  int32_t n_point = 0;
  int32_t n_boss = 0;
  int32_t n_boss2 = 0;
  int32_t fulluserlength = 0;
  int32_t mystbonus = 25000;
  int32_t boxCount = 0;
  int32_t n_fixturbo = 0;
  int32_t n_cups = 0;
  int32_t n_bulldozer = 0;
  int32_t gamecenter_win = 0;
  int32_t touchStarted = 0;
  int32_t touchInCentre = 0;
  int32_t loaded_terrain = 0;
  int32_t loadedTerrainShown = -1;
  int32_t tierPage = 0;
  fixarray<int32_t, 264> cardCounters[2];
  int32_t renderResetFlag = 0;
  int32_t renderResetValue = 0;
  // Working values of the set-up, the level start and the step.
  int32_t levelStartState = 0;  // 3 after a level start
  int32_t setupValues[4] = {0, 0, 0, 0};
  int32_t stepRunValue = 0;
  int32_t hudSegmentCounter = 0;
  int32_t nitroSoundFrames = 0;
  int32_t cameraResetFlag = 0;

  cMenuFrameStep frameStep_{*this};
  cMenuRunReset runReset_{*this};
  cMenuSetUp setUp_{*this};
  cMenuSoldierSetup soldierSetup_{*this};
  cMenuWorldUpkeep worldUpkeep_{*this};
  cMenuHudCounters hudCounters_{*this};
  cMenuSaveFile saveFile_{*this};
};

}  // namespace zqv
