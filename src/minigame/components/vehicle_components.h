// The state of the minigame vehicles: tuning and run state, two wheel sets
// with their bodies, joints and gear table, fuel and nitro, the keys, the
// engine-sound voices, friction, the carried entities and a few markers.
// Cars are not the only carriers of CarInfo: projectiles, rockets, zombies,
// balls and moving level objects use its tuning and run state as well.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "minigame/components/car_tuning.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/functor.h"
#include "util/guarded_arrays.h"
#include "util/handle.h"

class b2Body;
class b2Joint;

namespace zqv {

// Tuning and run state. The fields no operation reads keep their place.
struct CarInfo {
  CarInfo() = default;

  // The scene's car table row carIndex: its min set moved by each part's
  // level; a row outside the table gives the defaults.
  void loadParameters();
  void setCarIndex(int32_t value);
  float partFraction(const std::string& part) const;
  // What a car build clears: the state words, the flag, the slot (-1); the
  // parameters, carIndex and maxDistance stay.
  void resetRunState();
  float drive[7] = {0, 0, 0, 0, 0, 0, 0};
  CarTuning tuning;
  uint8_t flag1 = 0;
  float factor1 = 1;
  uint8_t flag2 = 0;
  float factor2 = 1;
  int32_t carIndex = 0;  // the car's entry in the front end's car table
  double resultValue = 0;
  double resultLimit = 5;
  float power = 1;        // sum of positive motor torque * speed over the wheels in use
  float load = 0;         // engine load, for the fuel use
  float meanSpeed = 1;    // torque-weighted mean absolute motor speed
  float wheelSpeed = 0;   // share-weighted mean absolute wheel angular velocity
  float maxDistance = 0;  // largest x the scene's player has reached
  uint8_t finished = 0;   // touched the exit
  int32_t index = -1;
  float factor3 = 1;
  float factor4 = 1;
  float condition = 1;  // shown x 100
  int32_t hits = 0;
  uint8_t flag3 = 0;
  int32_t stars = 0;
  int32_t coins = 0;
};

// One wheel set (an axle group) of up to four wheels. Slot accesses past the
// four slots print "ERROR fixarray[index] \n" and use slot 0. Removal
// destroys, per wheel below count, its suspension bodies and then its wheel
// body, and clears its joint slot (the joints die with their bodies).
struct WheelSet {
  static constexpr int kSlots = 4;
  static constexpr int kPartsPerWheel = 10;  // suspension bodies of one wheel in partBodies

  // A (weight, value) sample of a wheel's angular velocity.
  struct SpeedSample {
    float weight;
    float value;
  };

  WheelSet();
  WheelSet(const WheelSet&) = delete;
  WheelSet& operator=(const WheelSet&) = delete;
  ~WheelSet();

  int32_t count = 2;
  fixarray<b2Joint*, kSlots> joints;  // the wheels' motor joints
  fixarray<b2Body*, kSlots> bodies;
  fixarray<float, kSlots> factors;      // 1
  fixarray<float, kSlots> motorSpeed;   // -(topSpeed + extraSpeed) * (chip + 1) / radius
  fixarray<float, kSlots> motorTorque;  // split by torqueRatio
  fixarray<float, kSlots> wheelState;   // 1
  fixarray<float[2], kSlots> pairs;     // normal impulse summed over the physics step's contacts
  fixarray<float[2], kSlots> state;     // contact point: summed during the step, then their mean
  fixarray<int32_t, kSlots> contacts;   // the step's solved contacts; 1 or more: on the ground
  fixarray<double, kSlots> airTimes;
  fixarray<double, kSlots> contactTimes;
  float drive = 0;  // the scene's driveValue when the car was built
  double step = 0.1;
  fixarray<std::deque<SpeedSample>, kSlots> speedSamples;  // while filled, their weighted mean stands in for the body's
  std::vector<b2Body*> partBodies;                         // kPartsPerWheel per wheel with the detailed suspension
  std::vector<b2Joint*> partJoints;
  float spring = 0;  // 0.195 with the detailed suspension
};

// Owned by DualWheels and deleted with it; nothing sets one yet.
struct DualWheelsExtra {
  virtual ~DualWheelsExtra() = default;
};

struct DualWheels {
  DualWheels() = default;
  DualWheels(const DualWheels&) = delete;
  DualWheels& operator=(const DualWheels&) = delete;
  // Deletes extra, frees gears, then destroys the second set and the first.
  ~DualWheels();

  // A new state restarts the torque ramp (exitTimer); the ramp time then
  // grows by dt, capped at exitTimerLimit.
  void setDriveState(int32_t state, double dt);

  WheelSet sets[2];                                        // front, rear
  std::vector<float> gears = std::vector<float>(7, 0.0f);  // entry 0 the reverse gear
  int32_t gear = 1;
  DualWheelsExtra* extra = nullptr;
  // The drive's torque ramp: time in the current drive state, capped at
  // exitTimerLimit; the state is 0 out of fuel, 2 throttle, 3 brake or
  // reverse, 4 nitro.
  double exitTimer = 0;
  double exitTimerLimit = 1;
  int32_t exitTimerStarted = 0;
  int32_t wheelsPerSet = 2;  // wheels in use per set; 4 for four-wheel sets
};

// Gives the entity's DualWheels the default gear table: -10, 6.6, 3.3, 2.2,
// 1.8, 1.17 and a seventh entry (0 when the table grows to it). Nothing for
// a dead entity or one without DualWheels.
void setDefaultGearTable(util::Handle<ecs::Entity> entity);

struct Fuel {
  Fuel() = default;
  double capacity = 10;
  double amount = 10;
};

struct Nitro {
  Nitro() = default;
  double capacity = 5;
  double amount = 0;
  double pickupFactor = 1;  // a nitro pickup adds pickupFactor x its amount
  double charger = 0.1;
  int32_t charges = 10;  // spare fills
};

// Key codes of the window layer; the player's car gets right, left, comma,
// period, period, comma, down, N, up (the jump key), space.
struct CarControls {
  CarControls() = default;
  int32_t keys[10] = {48, 48, 48, 48, 48, 48, 48, 48, 48, 48};
};

// Cleared by the frame step after the systems have run.
struct ControlState {
  ControlState() = default;
  int32_t value = 0;
  uint8_t flag = 0;
};

// The two engine loops of a vehicle ("%s_high", "%s_idle").
struct EngineSound {
  EngineSound() = default;
  EngineSound(const EngineSound&) = delete;
  EngineSound& operator=(const EngineSound&) = delete;
  // Calls each set releaser with its voice id, then deletes both.
  ~EngineSound();

  int32_t state = 0;
  int32_t voices[2] = {-1, -1};  // sound-manager ids of the playing loops; -1: not playing
  std::string names[2];
  util::FunctorImpl<void(int32_t&)>* releasers[2] = {nullptr, nullptr};  // owned
};

// The entities a truck carries. Removal destroys every one still alive.
struct Cargo {
  Cargo() = default;
  Cargo(const Cargo&) = delete;
  Cargo& operator=(const Cargo&) = delete;
  ~Cargo();
  std::vector<util::Handle<ecs::Entity>> items;
};

// The friction the contact listener gives each new contact of the entity.
struct carFriction {
  carFriction() = default;
  float current = 0.65f;
  float base = 0.65f;  // what a power-up's end restores
};

struct extraCargo {
  extraCargo() = default;
  int32_t value = 0;
};

// Recent samples of the player's vehicle in four channels.
struct extraCarInfo {
  static constexpr int kChannels = 4;
  static constexpr int kSlots = 8;

  extraCarInfo() = default;

  // With count n the samples cycle through the first n - 1 slots of the
  // channel (channel & 3).
  void writeSample(int32_t channel, float value);
  // The largest of the first count slots of the channel (channel & 3); 0
  // when none is above 0.
  float recentMax(int32_t channel) const;

  int32_t count = 4;
  float slots[kChannels][kSlots] = {};
  int32_t cursors[kChannels] = {0, 0, 0, 0};
};

// The player's vehicle in the flying minigame: its engine state, in the
// order of PlaneEngine's fields (the tilt second, the propeller angle fourth).
struct airplane1 {
  airplane1() = default;
  float values[7] = {0, 0, 0, 0, 0, 0, 0};
};

}  // namespace zqv
