// The minigame game object: the screen that exists while a table runs one of
// its arcade minigames. The table's play screen makes it, drives its frame
// and deletes it; it owns the front end, the scene (through its systems),
// the renderer, the entity world and the ten systems, holds the level groups
// of every mode and plays the minigame's sound effects by name. Its state
// (minigame_state.h) is the current minigame while it is made, for each of
// its entry points, and until it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigame/state/game_base.h"
#include "minigame/state/level_groups.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/progress_tables.h"
#include "minigame/state/rule_front_end.h"
#include "minigame/state/run_values.h"
#include "util/ref_count.h"

namespace zqv {

namespace ecs {
class World;
}
class AnimSystem;
class antMenu;
class cSplinePath;
class CameraControlSystem;
class CameraSystem;
class CollisionSystem;
class CardGroundPort;
class cUnityADS;
class DynamicsStepper;
class EditorControlSystem;
class GameControlSystem2;
class HUDSystem;
class jzvrender;
struct OwnCamera;
class RenderingSystem;
class Scene;
class SoundSystem;

// The clear colour of an environment number, components 0..255.
struct EnvironmentColour {
  int32_t red, green, blue;
};
EnvironmentColour environmentColour(int32_t environment);

class Kocsi3D : public GameBase {
 public:
  // The group every unknown name reads.
  static const char* const kFallbackGroup;

  // Makes the front end; its state becomes the current minigame.
  explicit Kocsi3D(const char* name);
  // Tears everything down without entity events; the scene goes with the
  // last system that holds it; the current minigame is cleared.
  ~Kocsi3D() override;

  // --- the screen (each makes the state current for its call) ---
  // Resources every time; the scene, systems and level groups only on the
  // game object's first Init and the first after a Leave.
  int Init() override;
  int Enter() override;
  // The menu frame on the process's first call (of any game object), the
  // game frame after it.
  int Update() override;
  // Re-arms the full set-up.
  int Leave() override;
  int OnMessage(const char* text) override;
  int Exit() override { return 1; }

  void loadResources();
  void createSystems();
  // A frame that steps nothing: black, the dialogs, the front end's menus.
  void menuFrame();
  void inGameProcessing();
  // One world step of dt clamped to 0 .. 1/15 s: the logic step, with the
  // state current.
  void frameStep(double dt);
  // frameTime := dt clamped to 0 .. 1/15 s; the stepper, the collision
  // system, the behaviour lists, the game control, animation, camera
  // control and sound; every ControlState reset; the scene's step and the
  // player car's nitro and low-fuel sounds.
  void stepLogic(double dt);
  // The end of a run; -1 makes the next request a no-op.
  void gameOver(int32_t type);
  // What a game over reports (result 1 won, 0 lost; the type): the front
  // end's report and a won time trial's board; the constructor sets it,
  // gameOver calls it.
  std::function<void(int32_t result, int32_t type)> reportGameOver;
  // What a finished run saves (the progress file); the constructor sets it,
  // the scene's finish calls it.
  std::function<void()> saveFinishedRun;
  // A completed "time_trial" level: board levelIndex + 8 of the local
  // scoreboard gets the race time in hundredths.
  void submitTimeTrial(const Scene& scene);
  // Shows or hides a dialog of the game object's set by name.
  void showDialog(const char* name, bool visible);

  // --- buttons ---
  // Starts the level of a "button..." control (longer than "button"); the
  // seed is the group's name hash, random for "quick_" groups.
  bool onLevelButton(const std::string& control);
  // Pause, resume, garage, restart and the driving buttons.
  bool onGameButton(const std::string& control);
  void InitExtRender();
  void setScoreID();
  // The current level record, given the scene's time limit when it has none.
  LevelRecord* ensureLevelTime();
  // The scene's car table row of its current car, again.
  void applyCurrentCarRow();
  // The front end's level seed and track length into the editor's track
  // generator; its out value (0 when it sets none).
  int32_t prepareTrack();
  // What a track segment's growth runs when the segments have no
  // extendGround of their own (prepareTrack); the constructor sets it.
  std::function<int32_t()> trackExtension;
  // What a choice on the out-of-game screens runs (MenuState::outGameMenu:
  // dialog, control); the constructor sets it, the front end's outGameMenu
  // calls it.
  std::function<void(std::string dialog, std::string control)> outGameChoice;

  // --- HUD values ---
  // The energy bars, then the player car's contact count of the frame back
  // to 0.
  void updateHud();
  // By mode: the soldier's energy, the track progress or the fuel; nothing
  // while the scene is paused.
  void updateEnergyBars();

  // --- level groups ---
  // Resets the group to levelCount default levels (none for a negative
  // count), reads its "difficulty.txt", unlocks the first level and gives
  // every level its own copy of the factory.
  void registerLevelGroup(const std::string& name, int32_t levelCount, RuleFactory ruleFactory);
  // "-1" and "empty", each one default level and a default group record.
  void registerFallbackGroups();
  // The group's "difficulty.txt" from the mode's level folder; false when
  // it was missing or unreadable (the group record is then unchanged).
  bool loadDifficulty(const std::string& name);
  // Unknown names read "empty".
  std::vector<LevelRecord>& getLevelGroup(const std::string& name);
  // The index is clamped to the group's last level.
  LevelRecord* getLevelRecord(const std::string& name, uint32_t index);
  LevelGroupRecord* getGroupValue(const std::string& name);
  // totalTime of the scene's group: baseTime plus timeLimit - recordTime of
  // every level with a recorded time.
  void sumGroupTime();
  // (recordTime, timeLimit), negatives as 0; untouched while the scene has
  // no group.
  void getLevelTimes(const std::string& name, uint32_t index, float out[2]);

  // --- sounds ---
  // Loads the effect (path without extension) and lists its name.
  void addSound(const std::string& name, const std::string& path);
  // The sounds the resource loading loads, then those the system set-up
  // loads for the current mode ("theme" tagged "music").
  void loadResourceSounds();
  void loadModeSounds();
  // Source -1: any free one (a looping request first stops the loop it
  // started before). onlyIfIdle leaves a busy source alone. The source
  // used, or 0 when none was free.
  int32_t playSound(const std::string& name, int32_t source, int32_t loop, int32_t onlyIfIdle, float volume);
  void stopSound(const std::string& name);
  void stopSourceAt(const std::string& name, int32_t source);
  void setSourceVolumePitch(int32_t source, float volume, float pitch);
  // The world's sounds, then every effect source.
  void stopAllSounds();
  // Stops the sources that play a listed name; the effects stay loaded.
  void unloadSounds();

  // Declared first: the front end and the systems reach it until they go.
  MinigameState state;
  antMenu* frontEnd = nullptr;  // owned
  // Hands the world frame's steps to the renderer and the front end.
  void connectWorldFrame();
  std::map<std::string, std::vector<LevelRecord>> levelGroups;
  std::map<std::string, LevelGroupRecord> groupRecords;
  // The progress file's tables, by stage key.
  std::map<std::string, StageRecord> stageTable;
  std::map<std::string, std::vector<TrackRecord>> trackTable;
  jzvrender* renderer = nullptr;              // owned
  double frameTime = 0;                       // the clamped step of the current frame
  std::map<std::string, int32_t> lastSource;  // -1: no remembered source
  util::smartPtr<ecs::World> world;
  util::smartPtr<DynamicsStepper> dynamicsStepper;
  util::smartPtr<CollisionSystem> collisionSystem;
  util::smartPtr<GameControlSystem2> gameControl;
  util::smartPtr<EditorControlSystem> editorControl;
  util::smartPtr<CameraSystem> cameraSystem;
  util::smartPtr<CameraControlSystem> cameraControl;
  util::smartPtr<RenderingSystem> renderingSystem;
  util::smartPtr<SoundSystem> soundSystem;
  util::smartPtr<HUDSystem> hudSystem;
  util::smartPtr<AnimSystem> animSystem;
  float hudFlashClock = 0;                // drives the energy bars' flashing; runs on across runs
  float cameraZoom = 0.05f;               // the camera's zoom factor, set by the scene's wheel zoom
  std::vector<std::string> loadedSounds;  // in loading order, repeats kept

  int32_t scoreBoardId = 0;

  RuleFrontEndValues ruleFrontEndValues;  // what the rules read of the front end's choices

  // The rewarded-video stand-in; the front end makes it when missing.
  std::unique_ptr<cUnityADS> videoAds;
  // The road card's ground tools on the renderer's shown ground.
  std::unique_ptr<CardGroundPort> worldGround;
  // The minigame's placement of the kernel's camera, swapped in around its
  // frame so that the table showing it keeps its own view.
  std::unique_ptr<OwnCamera> ownCamera;

 private:
  std::vector<LevelRecord>& fallbackLevels();
};

}  // namespace zqv
