#include "minigame/systems/sound_system.h"

namespace zqv {

// The world's engine and entity sounds come with the systems that start them.
void SoundSystem::stopWorldSounds(ecs::World*) {}

}  // namespace zqv
