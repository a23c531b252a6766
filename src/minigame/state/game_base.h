// The base of the minigame game object: a screen that caches the kernel's
// services, owns the minigame's line renderer and places the camera for the
// scene and the camera system.
#pragma once

#include <cstdint>

#include "kernel/event_control.h"
#include "math/vector.h"

namespace zqv {

class cManAchievement;
class cDialogBase;
class cManAtlasMap;
class cManCamera;
class cManFont;
class cManObject;
class cManRenderTarget;
class cManShader;
class cManSound;
class cManSprite;
class cManTexture;
class cVariableTable;
class cXClock;
class cXControll;
class cXD3D;
class cXKernel;
class cXWindow;
class LineMesh;

// The kernel's components as GameBase::Init found them; not owned.
struct GameServices {
  cXWindow* window = nullptr;
  cXD3D* d3d = nullptr;
  cManTexture* texture = nullptr;
  cManSprite* sprite = nullptr;
  cManCamera* camera = nullptr;
  cManObject* object = nullptr;
  cManShader* shader = nullptr;
  cManFont* font = nullptr;
  cXClock* clock = nullptr;
  cXControll* input = nullptr;
  cVariableTable* variables = nullptr;
  cManSound* sound = nullptr;
  cManAtlasMap* atlas = nullptr;
  cManAchievement* achievements = nullptr;
  cManRenderTarget* renderTarget = nullptr;
};

class GameBase : public iBaseEventEntry {
 public:
  explicit GameBase(const char* name);
  // Deletes the line mesh.
  ~GameBase() override;

  // Copies the kernel's services; 0 when the set is incomplete or there is
  // no sound manager, else 1 with the line renderer made (once).
  int Init() override;
  // With the services complete: resets the clock and runs one clock update.
  int Enter() override;
  int Update() override { return 0; }
  int Leave() override { return 1; }
  int OnMessage(const char*) override { return 1; }
  int Exit() override { return 1; }

  // 1 when every service a frame needs is there (font, sound, atlas and
  // achievements are not asked for).
  int hasServices() const;
  cXKernel* getKernel() const { return GetKernel(); }
  LineMesh* getLineMesh() const { return lineMesh; }

  // The camera's vertical field of view in degrees; 0 without a camera.
  float getCameraFov() const;
  // The camera's eye and target inputs.
  void setCameraEyeTarget(const VECTOR3& eye, const VECTOR3& target);
  // The camera's effective eye and its target; untouched without a camera.
  void getCameraEyeTarget(VECTOR3* eye, VECTOR3* target) const;

  GameServices services;
  cDialogBase* rootDialog = nullptr;  // not owned
  LineMesh* lineMesh = nullptr;
};

}  // namespace zqv
