#include "minigame/kocsi3d/kocsi3d.h"

#include "minigame/framework/ecs/world.h"
#include "minigame/systems/sound_system.h"

namespace zqv {

Kocsi3D* g_kocsi3D = nullptr;

const char* const Kocsi3D::kFallbackGroup = "empty";

Kocsi3D::Kocsi3D(const char* name) : GameBase(name) { g_kocsi3D = this; }

Kocsi3D::~Kocsi3D() {
  unloadSounds();
  if (world) world->releaseManagers();
  soundSystem.reset();
  world.reset();
  if (g_kocsi3D == this) g_kocsi3D = nullptr;
}

}  // namespace zqv
