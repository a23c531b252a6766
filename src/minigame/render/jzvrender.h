// The minigame's world renderer. So far it is never ready, so the game
// object draws no world pass; its shutdown and tear-down do nothing.
#pragma once

#include <cstdint>

namespace zqv {

class jzvrender {
 public:
  bool isReady() const { return false; }
  void renderFirstPass() {}
  void renderSecondPass() {}
  void shutdown() {}
  void tearDown() {}

  // Puts the renderer's process-wide run values back (the front end's end).
  void resetWorldValues() { segmentLead = 150; }
  // The front end's level build, run reset and reset step.
  void prepareLevel() {}
  void resetRun() {}
  void clearButterflyStates() {}
  // The level's objects go; the menus call it before a level starts.
  void tearDownLevel(int32_t) {}
  // The run-end step (force 1: even when the run has ended) and the
  // explosion queue; they come with the world renderer's effects.
  void startWreckSequence(int32_t) {}
  void spawnEffect(float, float, float) {}
  // The current track segment, for mode 5's time limit.
  float currentSegmentLength() const { return segmentEnd - segmentStart; }

  // The lead-in before the first segment: a process-wide run value.
  static inline int32_t segmentLead = 150;
  int32_t readiness = 0;  // the level build runs on 1
  float segmentStart = 0;
  float segmentEnd = 0;
  int32_t launchScreenShown = 0;  // 1 while "minigame_launchscreen" shows
  float stageStartX = 0;          // the current stage's bounds
  float stageEndX = 0;
  float gunAngle = 0;  // degrees
};

}  // namespace zqv
