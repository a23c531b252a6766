// An actor of the shooting minigames (soldier, zombie, general, bomber): a
// queue of command names run one at a time, its weapon's launcher, its
// animations and its per-frame step. The front end's soldier set-up builds
// the records and calls update once a frame for every active one.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "minigame/components/projectile_launcher.h"
#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

struct extraSoldier;

class cSplinePath;

struct ActorRecord {
  // The command switch, the launcher while the actor and its body are
  // active, then step.
  void update(float dt);
  // With done and a command queued: the next command starts.
  void advanceCommand(bool done);
  // The due shot of the weapon's burst; the new burst stage, 0 for none.
  int32_t fireWeapon(int32_t shotSide);
  // A new "soldier" body at the actor's position with its look and side.
  void spawnBody(const std::string& model);
  // The body and weapon animations of a command at a stage (0 its entry,
  // 1 its action); keepHistory pushes the previous names first.
  void setAnimation(uint64_t commandHash, int32_t stage, bool keepHistory = false);
  void setWalkAnimation();
  // A random order of 0..count-1 (sorted on random keys).
  void shufflePaths(int32_t count);
  // The bomber along its path: the point at progress x length (kept within
  // 0 .. 0.999 of it), its frame, and the next path of the shuffled order
  // once the flight time reaches the duration.
  void flyBomber(float dt);
  // The orientation from the path 1 % of its length behind to 1 % ahead,
  // with the translation (x, y - 1, the path's height).
  void bomberFrame(float progress);
  VECTOR3 pathPoint(float progress) const;
  // The body's timers, a waiting bomber's start and its run, the walk, the
  // explosions of the actor's side, the body's position and one touch.
  void step(float dt);
  // A bomber waiting for a run takes one of the front end's requests.
  bool startBomber();
  // The entity's side, the record's own while the body is gone.
  int32_t currentSide() const;

  std::deque<std::string> commands;
  std::string previousCommand;
  std::string command;
  float waitTimer = 0;
  int32_t commandStarted = 0;
  util::Handle<ecs::Entity> entity;
  uint32_t kind = 1;  // 1 foot soldier, 2 bomber, 3 full-body figure
  int32_t weapon = 1;
  int32_t deathSlot = 0;
  int32_t fireRate = 0;
  uint8_t active = 1;
  float bomberCountdown = 0;
  uint8_t targetsCar = 0;
  int32_t burstStage = 0;
  float grenadeScore = 200.0f;
  float x = 0;
  float y = 0;
  float speed = 0;        // walking speed along x, signed; the body moves by its sign
  float flightValue = 0;  // a bomber's x relative to the player's car
  float deathX = 0;       // where a dead actor of side 1 is put away
  // Drawn anew every frame the body is active: -20 to -60, and -40 to -120
  // (-10 in the flying mode).
  float swayA = 0;
  float swayB = 0;
  int32_t side = 0;  // filled by the set-up; the body carries it
  int32_t pathIndex = 0;
  float flightTime = 0;
  float flightDuration = 0;
  float bomberPosition[3] = {0, 0, 0};
  float bomberMatrix[16] = {};
  // The bomber's paths: the game object's predefined routes, given by the
  // set-up that builds the record (none: the bomber stays put).
  std::vector<cSplinePath>* routes = nullptr;
  std::vector<int32_t> pathOrder;
  int32_t pathCursor = 0;
  std::string bodyAnimation;
  std::string weaponAnimation;
  std::vector<std::string> bodyHistory;
  std::vector<std::string> weaponHistory;
  float fireRateFactor = 1;
  int32_t animationState = 0;  // 0 none, 1 walking loop, 2 zombie walk-and-explode
  int32_t deathShown = 0;
  uint8_t scriptDone = 0;
  ProjectileLauncher launcher;

 private:
  // One update of the current command: its side, whether it is the
  // command's first run, the frame time.
  struct CommandFrame {
    int32_t side;
    bool first;
    float dt;
  };
  // The current command's handler by name; true when the command is done
  // (a name without one is never done).
  bool runCommand(const CommandFrame& frame);
  // A first run sets the timer, later runs count it down.
  bool waitCommand(float seconds, const CommandFrame& frame);
  bool doneAtOnce(const CommandFrame& frame);
  // The body; a figure is not collidable, a bomber takes off, a soldier
  // stops, waits and walks.
  bool startCommand(const CommandFrame& frame);
  bool takeoffCommand(const CommandFrame& frame);
  bool stopCommand(const CommandFrame& frame);
  // Done when the walk's script is.
  bool walkCommand(const CommandFrame& frame);
  // The burst's shots until the script is done.
  bool fireCommand(const CommandFrame& frame);
  bool rocketStartCommand(const CommandFrame& frame);
  // A living actor's rocket: a shot from side 0, else the damage at once
  // (none in mode 4 or without a target).
  void launchRocket(int32_t s);
  // A turret shot of the kind at the nearest target of the side.
  void fireAt(const char* kindName, int32_t targetSide, bool aimAtCar, int32_t heavy);
  bool bombStartCommand(const CommandFrame& frame);
  bool bomb2StartCommand(const CommandFrame& frame);
  // Never done: the body falls, then is put away.
  bool deadCommand(const CommandFrame& frame);
  // After its fall: by side into the row of the dead, parked below the
  // ground, or flying on.
  void putAwayBody(int32_t s);
  // The flag cleared and the "bomber_flying" loop stopped.
  void stopBomber(extraSoldier& soldier);
  // Along the route (mode 5) or past the car, then the drop once the
  // countdown runs out.
  void flyBomberRun(extraSoldier& soldier, float dt);
  // The oldest touch of the body's collider.
  void takeTouch(ecs::Entity& body, extraSoldier& soldier);
  // The body follows x and y when they changed.
  void placeBody(ecs::Entity& body) const;
  // This frame's two sway values.
  void drawSway();
};

}  // namespace zqv
