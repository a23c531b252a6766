#include "minigame/state/progress_tables.h"

#include "minigame/game_object/ghost_track.h"
#include "minigame/game_object/progress_file.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

// The tables and the scene's values as the progress file's record.
MinigameProgress progressOf(const Kocsi3D& game, const Scene& scene) {
  MinigameProgress progress;
  progress.carIndex = scene.currentCar;
  progress.carCount = scene.carDefinitions.size();
  progress.stageDir = scene.stagedir;
  for (const auto& [key, stage] : game.stageTable) progress.lastPlay[key] = stage.lastPlay;
  for (const auto& [key, records] : game.trackTable) {
    std::vector<TrackProgress>& tracks = progress.tracks[key];
    for (const TrackRecord& record : records) {
      tracks.push_back({record.valueA, record.valueB, record.flagA, record.flagB, record.carIndex});
    }
  }
  progress.coins = scene.coins;
  progress.stars = scene.stars;
  return progress;
}

}  // namespace

int32_t SaveMinigameProgress(bool) {
  if (currentGame() == nullptr || currentScene() == nullptr) return 1;
  return saveProgressFile(progressOf(*currentGame(), *currentScene()));
}

int32_t LoadMinigameProgress(bool) {
  if (currentGame() == nullptr || currentScene() == nullptr) return 0;
  Kocsi3D& game = *currentGame();
  Scene& scene = *currentScene();
  MinigameProgress progress = progressOf(game, scene);
  if (loadProgressFile(progress) == 0) return 0;
  scene.currentCar = progress.carIndex;
  scene.coins = progress.coins;
  scene.stars = progress.stars;
  for (auto& [key, records] : game.trackTable) {
    const std::vector<TrackProgress>& read = progress.tracks[key];
    for (size_t i = 0; i < records.size() && i < read.size(); ++i) {
      records[i].valueA = read[i].valueA;
      records[i].valueB = read[i].valueB;
      records[i].flagA = read[i].flagA;
      records[i].flagB = read[i].flagB;
      records[i].carIndex = read[i].carIndex;
    }
  }
  return 1;
}

int32_t LoadGhostTrack() {
  freeGhostSamples();
  if (currentGame() == nullptr || currentScene() == nullptr) return 0;
  const auto stage = currentGame()->trackTable.find(currentScene()->stagedir);
  if (stage == currentGame()->trackTable.end()) return 0;
  const int32_t track = currentScene()->trackIndex;
  // A track index the stage does not have reads no ghost.
  if (track < 0 || static_cast<size_t>(track) >= stage->second.size()) return 0;
  return loadGhostTrackFile(currentScene()->stagedir, track, stage->second[static_cast<size_t>(track)].ghostSamples);
}

}  // namespace zqv
