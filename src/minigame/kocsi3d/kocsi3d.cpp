#include "minigame/kocsi3d/kocsi3d.h"

#include <box2d/b2_world.h>

#include "minigame/components/physics_components.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/systems/sound_system.h"

namespace zqv {

Kocsi3D* g_kocsi3D = nullptr;

const char* const Kocsi3D::kFallbackGroup = "empty";

Kocsi3D::Kocsi3D(const char* name) : GameBase(name) { g_kocsi3D = this; }

Kocsi3D::~Kocsi3D() {
  unloadSounds();
  if (world) world->releaseManagers();
  soundSystem.reset();
  editorControl.reset();
  world.reset();
  // The entities are gone: no body needs its Box2D world any more.
  for (b2World* retired : retiredWorlds()) delete retired;
  for (b2ContactListener* listener : retiredListeners()) delete listener;
  retiredWorlds().clear();
  retiredListeners().clear();
  if (g_kocsi3D == this) g_kocsi3D = nullptr;
}

}  // namespace zqv
