// The car table's rows: their parts, bounds and tuning, and the player's
// parameters drawn from the current scene's row.
#include "minigame/state/car_definition.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "minigame/components/vehicle_components.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"

namespace zqv {

void CarDefinition::cloneSettingsFrom(const CarDefinition& other) {
  std::printf("cloning carsettings : %d -> %d\n", other.index, index);
  minParameters = other.minParameters;
  maxParameters = other.maxParameters;
  if (&other != this) parts = other.parts;
}

float CarDefinition::partFraction(const std::string& part) const {
  const auto found = parts.find(part);
  if (found == parts.end()) return 1.0f;
  if (found->second.maxLevel <= 0) return 0.0f;
  return static_cast<float>(found->second.level) / static_cast<float>(found->second.maxLevel);
}

int32_t CarDefinition::partLevel(const std::string& part) const {
  const auto found = parts.find(part);
  return found != parts.end() ? found->second.level : 0;
}

int32_t CarDefinition::partMaxLevel(const std::string& part) const {
  const auto found = parts.find(part);
  return found != parts.end() ? found->second.maxLevel : 1;
}

void CarDefinition::computeBounds() {
  if (outline.empty()) return;
  bounds[0] = bounds[2] = outline[0].x;
  bounds[1] = bounds[3] = outline[0].y;
  for (size_t i = 1; i < outline.size(); ++i) {
    const VECTOR2& p = outline[i];
    if (p.x < bounds[0]) {
      bounds[0] = p.x;
    } else if (p.x > bounds[2]) {
      bounds[2] = p.x;
    }
    if (p.y < bounds[1]) {
      bounds[1] = p.y;
    } else if (p.y > bounds[3]) {
      bounds[3] = p.y;
    }
  }
}

// --- tuning -------------------------------------------------------------------

namespace {

struct TuningType {
  const char* name;
  float CarTuning::*first;
  float CarTuning::*second;  // null: one field
};

constexpr TuningType kTuningTypes[] = {
    {"engine", &CarTuning::topSpeed, nullptr},
    {"torque", &CarTuning::torque, nullptr},
    {"drivetrain", &CarTuning::torqueRatio, nullptr},
    {"suspension", &CarTuning::frequencyHz, &CarTuning::dampingRatio},
    {"wheel", &CarTuning::friction, nullptr},
    {"fuel", &CarTuning::fuelCapacity, nullptr},
    {"nitro", &CarTuning::nitroCapacity, nullptr},
    {"nitrocharger", &CarTuning::nitroCharger, nullptr},
    {"damage", &CarTuning::mechanics, nullptr},
    {"tank", &CarTuning::tank, nullptr},
    {"fat", &CarTuning::fat, nullptr},
    {"brake", &CarTuning::rocketPower, nullptr},
    {"chiptuning", &CarTuning::chip, nullptr},
    {"wing", &CarTuning::extraSpeed, nullptr},
    {"tankt1", &CarTuning::tankt1, nullptr},
    {"tankt2", &CarTuning::tankt2, nullptr},
    {"tankt3", &CarTuning::tankt3, nullptr},
    {"tankt4", &CarTuning::tankt4, nullptr},
    {"tankt5", &CarTuning::tankt5, nullptr},
};

}  // namespace

void CarTuning::applyUpgrade(const CarTuning& min, const CarTuning& max, const std::string& type, float t) {
  for (const TuningType& tuning : kTuningTypes) {
    if (type != tuning.name) continue;
    for (float CarTuning::*field : {tuning.first, tuning.second}) {
      if (field != nullptr) this->*field = (1 - t) * min.*field + t * max.*field;
    }
    return;
  }
  std::printf("WARNING     undefined tuning type [%s]!!!!!! \n", type.c_str());
}

// --- the car's parameters -------------------------------------------------------

namespace {

const CarDefinition* definitionAt(int32_t index) {
  const Scene* scene = currentScene();
  if (scene == nullptr || index < 0 || static_cast<size_t>(index) >= scene->carDefinitions.size()) return nullptr;
  return &scene->carDefinitions[static_cast<size_t>(index)];
}

}  // namespace

void CarInfo::loadParameters() {
  const CarDefinition* definition = definitionAt(carIndex);
  if (definition == nullptr) {
    std::printf("car index %d outside the car table: default parameters\n", carIndex);
    tuning = CarTuning();
    return;
  }
  tuning = definition->minParameters;
  for (const auto& [part, record] : definition->parts) {
    const int32_t level = std::min(std::max(record.level, 0), record.maxLevel);
    const float t = record.maxLevel > 0 ? static_cast<float>(level) / static_cast<float>(record.maxLevel) : 0.0f;
    tuning.applyUpgrade(definition->minParameters, definition->maxParameters, part, t);
  }
}

void CarInfo::setCarIndex(int32_t value) {
  carIndex = value;
  loadParameters();
}

float CarInfo::partFraction(const std::string& part) const {
  const CarDefinition* definition = definitionAt(carIndex);
  return definition != nullptr ? definition->partFraction(part) : 1.0f;
}

void CarInfo::resetRunState() {
  flag1 = 0;
  flag2 = 0;
  finished = 0;
  index = -1;
  stars = 0;
  coins = 0;
}

}  // namespace zqv
