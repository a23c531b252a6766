#include "minigame/components/vehicle_components.h"

#include <algorithm>
#include <utility>

#include "minigame/components/physics_components.h"

namespace zqv {

WheelSet::WheelSet() {
  for (int i = 0; i < kSlots; ++i) {
    factors[i] = 1;
    wheelState[i] = 1;
  }
}

WheelSet::~WheelSet() {
  const int32_t wheels = std::clamp(count, 0, kSlots);
  for (int32_t wheel = 0; wheel < wheels; ++wheel) {
    // Only the entries that exist: the detailed suspension makes 20, enough
    // for two wheels.
    const size_t first = static_cast<size_t>(wheel) * kPartsPerWheel;
    const size_t last = std::min(partBodies.size(), first + kPartsPerWheel);
    for (size_t part = first; part < last; ++part) {
      destroyBody(partBodies[part]);
      partBodies[part] = nullptr;
    }
    destroyBody(bodies[wheel]);
    bodies[wheel] = nullptr;
    joints[wheel] = nullptr;
  }
}

void DualWheels::setDriveState(int32_t state, double dt) {
  if (state != exitTimerStarted) {
    exitTimerStarted = state;
    exitTimer = 0;
  }
  exitTimer = std::min(std::max(exitTimer + dt, 0.0), exitTimerLimit);
}

DualWheels::~DualWheels() {
  delete extra;
  extra = nullptr;
  // The members go next: gears, then sets[1], then sets[0].
}

void setDefaultGearTable(util::Handle<ecs::Entity> entity) {
  ecs::Entity* owner = entity.get();
  if (owner == nullptr) return;
  auto* wheels = owner->getComponent<DualWheels>();
  if (wheels == nullptr) return;
  static constexpr float kDefaults[] = {-10.0f, 6.6f, 3.3f, 2.2f, 1.8f, 1.17f};
  wheels->gears.resize(7, 0.0f);
  std::copy(std::begin(kDefaults), std::end(kDefaults), wheels->gears.begin());
}

EngineSound::~EngineSound() {
  for (int i = 0; i < 2; ++i) {
    if (releasers[i] != nullptr) releasers[i]->call(voices[i]);
  }
  for (auto*& releaser : releasers) {
    delete releaser;
    releaser = nullptr;
  }
}

Cargo::~Cargo() {
  // Taken out first: destroying an item must not meet this list half walked.
  std::vector<util::Handle<ecs::Entity>> carried = std::move(items);
  for (util::Handle<ecs::Entity>& item : carried) {
    if (ecs::Entity* entity = item.get()) entity->destroy();
  }
}

void extraCarInfo::writeSample(int32_t channel, float value) {
  int32_t& cursor = cursors[channel & 3];
  // A count below 2 or above the slots would divide by zero or write past them.
  const int32_t cycle = std::clamp(count - 1, 1, kSlots);
  cursor = cursor < 0 ? 0 : cursor % cycle;
  slots[channel & 3][cursor] = value;
  ++cursor;
}

float extraCarInfo::recentMax(int32_t channel) const {
  const int32_t used = std::clamp(count, 0, kSlots);
  float largest = 0;
  for (int32_t slot = 0; slot < used; ++slot) largest = std::max(largest, slots[channel & 3][slot]);
  return largest;
}

}  // namespace zqv
