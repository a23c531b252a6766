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

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

struct ActorStateHeader {
  std::deque<std::string> queue;  // pending action names, taken from the front
  std::string current = "none";   // the running action
  std::string next = "start";     // the action to start
  int32_t value1 = 0;
  int32_t value2 = 1;
};

// The head AITankControl shares with ActorStateBlock and SoldierRecord.
struct ActorStateHead {
  ActorStateHeader header;
  util::HandlePair<ecs::Entity> actors;  // the actor and its opponent
};

struct ActorGroup {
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

  ActorGroup group;
  float speed = 1;
  std::string name;  // the action script's
  int32_t side;      // 0 or 1
  int32_t variant;
};

// One soldier of the front end's soldier list: the head, then its drawing
// and weapon state, whose meaning belongs to the soldier code.
struct SoldierRecord : ActorStateHead {
  struct VectorPair {
    std::vector<float> first;
    std::vector<float> second;
  };

  std::vector<float> values;
  VectorPair drawState;
  VectorPair weaponState;
  util::Handle<ecs::Entity> target;
  std::string text1;
  std::string text2;
  std::vector<std::string> list1;
  std::vector<std::string> list2;
  std::vector<float> extra1;
  std::vector<float> extra2;
  std::string text3;
  ActorGroup group;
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
