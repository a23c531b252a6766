// The helpers of the enemies and of the world upkeep, and the two ports
// they reach the sound and the renderer's animation table through. Their
// run values are the front end's (antMenu::actorRun).
#pragma once

#include <cstdint>
#include <string>

class b2Body;

namespace zqv {

class antMenu;
class cTexture;
class jzvrender;
namespace ecs {
class Entity;
}

// The entity's main Box2D body; null without one.
b2Body* actorMainBody(const ecs::Entity* entity);
// The game object's world renderer; null before it exists.
jzvrender* actorRenderer(const antMenu& menu);

// What the enemies play and ask of the sound sources. The default port
// plays through the front end's game object; the front end keeps it and
// takes a test's recorder in its place (antMenu::actorSounds).
class ActorSoundPort {
 public:
  virtual ~ActorSoundPort() = default;
  virtual void play(const antMenu& menu, const std::string& name, int32_t source, int32_t loop, int32_t onlyIfIdle,
                    float volume);
  virtual bool isPlaying(const antMenu& menu, int32_t source);
};

// The renderer's animation table as the enemies load it: a name is a model
// whose meshes are the frames.
class SoldierAnimationTable {
 public:
  virtual ~SoldierAnimationTable() = default;
  // How many enemy types the actor update picks from (5 zombies, 4 soldiers),
  // as the last load left it.
  int32_t enemyTypeCount = 5;
  virtual void clear() = 0;
  // From the zombie folder, vertex positions scaled once when first loaded.
  virtual void loadAnimation(const std::string& name, float scale) = 0;
  // From folder kind 1 or 2, frames without a texture get this one.
  virtual void loadTexturedAnimation(const std::string& name, float scale, int32_t folderKind, cTexture* texture) = 0;
  virtual void releaseAnimation(const std::string& name, int32_t frameCount) = 0;
  // The texture manager's texture of that name in the soldier folder.
  virtual cTexture* soldierTexture(const std::string& name) = 0;
};

// Empties the table and loads the enemies of the current mode.
void loadSoldierAnimations(SoldierAnimationTable& table);
// Releases the seven zombie animations.
void releaseZombieAnimations(SoldierAnimationTable& table);

}  // namespace zqv
