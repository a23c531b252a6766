// The table's playing settings: what the actions write and the getters read
// back. Many come in pairs of a value and a refresh flag; the pass that
// applies the value (the material pass, the glass, the weather, the walls)
// clears the flag. The frame, the drawing and the rules read the rest.
#pragma once

#include <array>
#include <cstdint>

#include "math/vector.h"

namespace zqv {

struct sTableSettings {
  uint8_t debugViewA = 0;
  int32_t debugViewMode = 0;
  int32_t physicsEnabled = 1;
  int32_t cameraIndex = 0;
  int32_t cameraFlagA = 0;
  int32_t cameraFlagB = 0;
  int32_t gameStarted = 0;
  int32_t cabinetViewFlag = 0;
  uint8_t lightmapRequest = 0;
  int32_t materialVariant = -1;
  int32_t materialDirty = 0;
  int32_t usedTableLevel = 0;
  int32_t usedTableDirty = 0;
  int32_t backglassSetting = 0;
  int32_t backglassDirty = 0;
  int32_t mirrorSetting = 0;
  int32_t mirrorDirty = 0;
  std::array<uint8_t, 3> tiltInput{1, 0, 0};
  uint8_t invertNudge = 0;
  int32_t reflectionMode = 0;
  int32_t reflectionDirty = 0;
  float reflectionOpacity = 1.0f;
  int32_t backgroundReflection = 0;
  int32_t backgroundReflectionDirty = 0;
  float backgroundReflectionOpacity = 1.0f;
  int32_t reflectionQuality = 0;
  int32_t tiltSensitivityFlag = 0;
  int32_t multiCameraCount = 0;
  int32_t ledMode = 0;
  std::array<int32_t, 3> ledColor{};
  int32_t glowSmall = 0;
  int32_t glowDirty = 0;
  int32_t glowSmallBalls = 0;
  int32_t sidewallReflection = 0;
  uint8_t sidewallReflectionChanged = 0;
  int32_t dynamicLight = -1;
  int32_t dynamicShaderDirty = 0;
  int32_t runState = 0;  // 0 running; 1 and 2 held by overlays and menus
  int32_t lightmapRefreshRate = 1;
  int32_t raytraceMode = 0;
  int32_t rumbleMode = 0;
  int32_t missionNumber = 0;
  uint8_t cabinetMode = 0;
  int32_t cabinetModeChanged = 0;
  float cabinetPerspective = 1.0f;
  float cabinetPerspectiveRotate = 0.0f;
  int32_t dynamicReflection = 0;
  int32_t rainMode = 0;
  int32_t rainModeDirty = 0;
  int32_t rainLevel = 0;
  int32_t rainLevelDirty = 0;
  float timeScale = 1.0f;
  int32_t ingameOptionsPage = 0;
  VECTOR3 previewBallPosition{0, 0, 0};  // x and z from actions 71 and 72
  int32_t materialTuning = 1;
  uint8_t materialsChanged = 0;
  int32_t backgroundMode = 1;
  int32_t backgroundDirty = 0;
  uint8_t debugViewB = 0;
  std::array<int32_t, 4> ballKind{};
  int32_t ballSkinChoice = 0;
  uint8_t rightFlipperTap = 0;
  int32_t prismLamps = 0;
};

}  // namespace zqv
