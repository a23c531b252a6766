// The running state of the minigame actors (soldiers, tanks, planes, the
// scripted weapons): a queue of action names with the current and the next
// one, the pair of actors an action runs between, groups of entities. Not
// components, but AITankControl carries the same head. Members are declared
// in the reverse of the order their owners release them in.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "math/vector.h"
#include "minigame/components/projectile_launcher.h"
#include "minigame/framework/ecs/entity.h"
#include "util/guarded_arrays.h"
#include "util/handle.h"

namespace zqv {

// With done and a step queued: the current step becomes the previous, the
// front of the queue the current one, with its first frame ahead.
inline void advanceQueue(bool done, std::deque<std::string>& queue, std::string& previous, std::string& current,
                         int32_t& firstFrame) {
  if (!done || queue.empty()) return;
  previous = current;
  current = queue.front();
  queue.pop_front();
  firstFrame = 1;
}

struct ActorStateHeader {
  std::deque<std::string> queue;  // pending action names, taken from the front
  std::string current = "none";   // the running action
  std::string next = "start";     // the action to start
  float value1 = 0;               // the step timer of the waiting actions
  int32_t value2 = 1;             // 1 until the current action has had its first frame

  // With done and an action queued: the current one becomes the previous
  // and the front of the queue the current, with its first frame ahead.
  void advance(bool done);
};

// The head AITankControl shares with ActorStateBlock and SoldierRecord.
struct ActorStateHead {
  ActorStateHeader header;
  util::HandlePair<ecs::Entity> actors;  // the actor and its opponent
};

// A sequence's volley is a launcher of its own: lifetime is its aim time,
// effectTimer the last projectile's behaviour value, lastFired the last
// projectile; the block's speed is its scale.
struct ActorGroup : ProjectileLauncher {
  int32_t values[3] = {0, 0, 0};
  std::vector<util::Handle<ecs::Entity>> members;
  util::Handle<ecs::Entity> leader;
};

// One running action script between two actors.
struct ActorStateBlock : ActorStateHead {
  // The actors are the scene's player and second actor, swapped for side 1.
  // A first actor with extraSoldier (and extraTrackInfo) learns the pair and
  // the side; so does a living second actor, with the other side.
  ActorStateBlock(std::string name, int32_t side, int32_t variant, const util::Handle<ecs::Entity>& player,
                  const util::Handle<ecs::Entity>& secondActor);
  // The same between the current scene's player and second actor (both
  // empty without a scene).
  ActorStateBlock(std::string name, int32_t side, int32_t variant);

  // One frame: the front step by name (gameplay/action_sequences.cpp), then
  // the volley.
  void update(float dt);

  ActorGroup group;
  float speed = 1;
  std::string name;  // the action script's
  int32_t side;      // 0 or 1
  int32_t variant;
};

// A ring of recent points (a plane's wing-tip trail). Adding stores the
// point and its tag at writePos and moves it on modulo capacity; a position
// outside the arrays prints the guarded array's error and uses its fallback.
struct SoldierTrail {
  void add(const VECTOR3& point, int32_t tag);
  // Sizes both arrays to n (at least 1) and starts over at 0.
  void setCapacity(int32_t n);

  qvector<VECTOR3> points;
  qvector<int32_t> tags;
  int32_t writePos = 0;
  int32_t capacity = 1;
};

// One enemy of the front end's list (a rider, a plane or a ground enemy):
// the actor head (entity and target), then what the set-up, the soldier
// step, the actor update and the drawing keep of it. Copies add a
// reference to each handle, moves move them.
struct SoldierRecord : ActorStateHead {
  // The actor update of one enemy (its named states, walking, shooting,
  // dying).
  void update(float dt);
  // Starts the named body animation; the second form only when neither
  // name is the current one.
  void playAnimation(const std::string& animation);
  void playAnimationUnless(const std::string& animation, const std::string& other);
  // The slot vectors: nothing for the current count; else the count is
  // stored, the entries grow to at least count and the first count values
  // are 0.
  void resizeSlots(int32_t count);

  int32_t anchorChoice = 0;  // 0 the player's vehicle, 1 the second vehicle while alive
  int32_t variant = 2;       // a ground enemy's behaviour, 0..4
  int32_t kind = 0;          // 1 rider, 2 plane, 3 ground enemy
  int32_t spawnGroup = 0;    // 0 ordinary, 1 special
  int32_t enemyType = -1;    // animation number, chosen by the actor update
  int32_t index = 0;         // creation order
  int32_t frameRate = 30;
  uint8_t active = 1;
  float walkTimer = 0;
  float walkSpeed = 2.0f;
  uint8_t nearPlayer = 0;  // set by the drawing
  float aimTimer = 0;
  int32_t burstCount = 1;
  float damage = 200.0f;
  float startOffset = 0;
  float laneOffset = 0;
  float x = 0;
  float y = 0;
  float motion[4] = {4.0f, 0, 0, 0};
  float z = 0;
  float reach = 10.0f;
  int32_t stateWords[6] = {0, 0, 0, 0, 0, 0};
  std::vector<float> stateValues;
  float orientation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float spin[3] = {0, 0, 0};
  SoldierTrail trailA;
  SoldierTrail trailB;
  float trailTimer = 0;
  float depthKey = 0;
  float yOffset = 0;
  float laneLift = 0;  // written by the drawing
  float facing = 0;    // written by the drawing
  float scale = 1.0f;
  float halfHeight = 0;
  int32_t hitCount = 0;
  float hitTimer = 0;
  util::Handle<ecs::Entity> anchor;
  float phaseA = 0;
  float phaseB = 0;
  float phaseC = 0;
  std::string bodyAnimation;
  std::string gunAnimation;
  std::vector<std::string> animationQueue;
  std::vector<std::string> slotNames;
  float animTime = 0;
  float animSpeed = 1.0f;
  int32_t frameCount = 0;  // written by the drawing
  int32_t animMode = 0;    // 0 loop, 1 first frame, 2 burst into pieces, 3 last frame
  int32_t slotCount = 0;
  std::vector<VECTOR3> pieceOffsets;
  std::vector<VECTOR3> pieceVelocities;
  uint8_t dying = 0;
  std::string deathAnimation;
  std::vector<int32_t> slotValues;
  struct WeaponState {
    float timer = 0;  // the actor update sets 3.0, 5.0 or 10.0
    int32_t words[2] = {0, 0};
    std::vector<util::Handle<ecs::Entity>> shots;
    util::Handle<ecs::Entity> projectile;
  };
  WeaponState weaponState;
};

// One entry of the scene's soldier list, with the starting values the
// soldier code fills in.
struct SoldierEntry {
  int32_t values1[6] = {0, 0, 0, 0, 0, 0};
  util::Handle<ecs::Entity> soldier;
  int32_t value1 = 1;
  int32_t value2 = 0;
  float float1 = 200.0f;
  int32_t values2[3] = {0, 0, 0};
  float float2 = 100.0f;
  float position[3] = {0, 0, 0};  // the model offset raised by 1.2 in y
  int32_t values3[6] = {0, 0, 0, 0, 0, 0};
};

}  // namespace zqv
