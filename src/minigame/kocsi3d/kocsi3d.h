// The minigame game object: the screen that exists while a table runs one of
// its arcade minigames. So far it holds the level groups of every mode and
// plays the minigame's sound effects by name; the current one is g_kocsi3D.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "minigame/kocsi3d/game_base.h"
#include "minigame/kocsi3d/level_groups.h"
#include "util/ref_count.h"

namespace zqv {

namespace ecs {
class World;
}
class EditorControlSystem;
class SoundSystem;

class Kocsi3D : public GameBase {
 public:
  // The group every unknown name reads.
  static const char* const kFallbackGroup;

  // Becomes the current game object.
  explicit Kocsi3D(const char* name);
  // Stops the sources that play its sounds, releases the world and stops
  // being the current object.
  ~Kocsi3D() override;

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

  std::map<std::string, std::vector<LevelRecord>> levelGroups;
  std::map<std::string, LevelGroupRecord> groupRecords;
  std::map<std::string, int32_t> lastSource;  // -1: no remembered source
  util::smartPtr<ecs::World> world;
  util::smartPtr<SoundSystem> soundSystem;
  util::smartPtr<EditorControlSystem> editorControl;
  float cameraZoom = 0.05f;               // the camera's zoom factor, set by the scene's wheel zoom
  std::vector<std::string> loadedSounds;  // in loading order, repeats kept

 private:
  std::vector<LevelRecord>& fallbackLevels();
};

// The current game object, process-wide: the systems, actors and behaviours
// reach it here.
extern Kocsi3D* g_kocsi3D;

}  // namespace zqv
