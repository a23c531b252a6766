#include "minigame/state/level_groups.h"

#include <algorithm>

#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/mode_files.h"
#include "minigame/state/scene.h"

namespace zqv {

const char* const Kocsi3D::kFallbackGroup = "empty";

void Kocsi3D::registerLevelGroup(const std::string& name, int32_t levelCount, RuleFactory ruleFactory) {
  groupRecords[name] = LevelGroupRecord();
  std::vector<LevelRecord>& levels = levelGroups[name];
  levels.clear();
  levels.resize(static_cast<size_t>(std::max(levelCount, 0)));
  loadDifficulty(name);
  if (!levels.empty()) levels.front().locked = 0;
  for (LevelRecord& level : levels) level.ruleFactory = ruleFactory;
  ruleFactory.reset();
}

void Kocsi3D::registerFallbackGroups() {
  for (const char* name : {"-1", kFallbackGroup}) {
    groupRecords[name] = LevelGroupRecord();
    levelGroups[name] = std::vector<LevelRecord>(1);
  }
}

bool Kocsi3D::loadDifficulty(const std::string& name) {
  std::string text;
  readModeLevelFile(name + "/difficulty.txt", text);
  auto levels = levelGroups.find(name);
  const auto count = levels != levelGroups.end() ? static_cast<int64_t>(levels->second.size()) : 0;
  return applyDifficulty(text, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)), groupRecords[name]);
}

std::vector<LevelRecord>& Kocsi3D::fallbackLevels() {
  std::vector<LevelRecord>& levels = levelGroups[kFallbackGroup];
  // Lookups come before the set-up registers the fallback in tests and
  // tools: it is made here then, so every lookup finds a level.
  if (levels.empty()) levels.resize(1);
  return levels;
}

std::vector<LevelRecord>& Kocsi3D::getLevelGroup(const std::string& name) {
  auto found = levelGroups.find(name);
  return found != levelGroups.end() ? found->second : fallbackLevels();
}

LevelRecord* Kocsi3D::getLevelRecord(const std::string& name, uint32_t index) {
  auto found = levelGroups.find(name);
  // A group registered without levels reads as an unknown one.
  if (found == levelGroups.end() || found->second.empty()) return &fallbackLevels().front();
  std::vector<LevelRecord>& levels = found->second;
  if (index >= levels.size()) index = static_cast<uint32_t>(levels.size() - 1);
  return &levels[index];
}

LevelGroupRecord* Kocsi3D::getGroupValue(const std::string& name) {
  auto found = groupRecords.find(name);
  return found != groupRecords.end() ? &found->second : &groupRecords[kFallbackGroup];
}

void Kocsi3D::sumGroupTime() {
  if (currentScene() == nullptr) return;
  LevelGroupRecord* group = getGroupValue(currentScene()->levelFlow().levelGroup);
  group->totalTime = group->baseTime;
  for (const LevelRecord& level : getLevelGroup(currentScene()->levelFlow().levelGroup)) {
    if (level.recordTime > 0.0f) group->totalTime += level.timeLimit - level.recordTime;
  }
}

void Kocsi3D::getLevelTimes(const std::string& name, uint32_t index, float out[2]) {
  if (currentScene() == nullptr || currentScene()->levelFlow().levelGroup.empty()) return;
  const LevelRecord* level = getLevelRecord(name, index);
  out[0] = std::max(level->recordTime, 0.0f);
  out[1] = std::max(level->timeLimit, 0.0f);
}

}  // namespace zqv
