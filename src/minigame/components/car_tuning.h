// A car's parameter record, apart from the other vehicle components so its
// file reader needs nothing else.
#pragma once

#include <string>

namespace zqv {

// One car's settings, in the order and under the keys of its settings files,
// interpolated for the car's upgrade level.
struct CarTuning {
  float chassisMass = 500;
  float wheelMass = 18;
  float topSpeed = 22.22f;
  float torque = 1200;
  float torqueRatio = 1;
  float frequencyHz = 4;
  float dampingRatio = 0.7f;
  float friction = 0.99f;
  float fuelCapacity = 10;
  float nitroCapacity = 10;
  float nitroCharger = 1;
  float mechanics = 5;
  float tank = 1;
  float fat = 0;
  float rocketPower = 0;
  float chip = 0;
  float extraSpeed = 0;
  float tankt1 = 0;
  float tankt2 = 0;
  float tankt3 = 0;
  float tankt4 = 0;
  float tankt5 = 0;

  // Moves the field or fields of the tuning type ("engine", "suspension",
  // ...) to (1 - t) x min + t x max; an unknown type prints a warning.
  void applyUpgrade(const CarTuning& min, const CarTuning& max, const std::string& type, float t);
};
using CarParameters = CarTuning;

}  // namespace zqv
