// The kernel's components that the table script's commands reach, copied
// when the script starts, with the application's script services.
#pragma once

#include "script/script_links.h"

namespace zqv {

class cXKernel;
class cXControll;
class cXD3D;
class cManCamera;
class cVariableTable;
class cManObject;
class cManSound;
class cManShader;
class cManTexture;
class cManSprite;
class cXClock;
class cManAchievement;
class cXEventControl;
class cManFont;
class cxScoreBoard;

struct sScriptKernelLinks {
  // The kernel's components (none without a kernel) and the services.
  void copyFrom(cXKernel* source);
  // Whether the render device draws for a headset.
  void readVRMode();

  cXKernel* kernel = nullptr;
  cXControll* controll = nullptr;
  cXD3D* d3d = nullptr;
  cManCamera* manCamera = nullptr;
  cVariableTable* variables = nullptr;
  cManObject* manObject = nullptr;
  cManSound* manSound = nullptr;
  cManShader* manShader = nullptr;
  cManTexture* manTexture = nullptr;
  cManSprite* manSprite = nullptr;
  cXClock* clock = nullptr;
  cManAchievement* achievements = nullptr;
  cXEventControl* eventControl = nullptr;
  cManFont* manFont = nullptr;
  cxScoreBoard* scoreBoard = nullptr;
  sScriptServices services;
  bool vr = false;
};

}  // namespace zqv
