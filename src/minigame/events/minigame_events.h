// The minigame's own signals, emitted on the scene, on the game control
// system and on physical-world entities. Besides these the game listens to
// the framework's EventPreUpdate, EventPostUpdate and EventEntityDestroyed
// (minigame/framework/ecs/events.h). The twelve game events are named "";
// their type keys keep them apart.
#pragma once

#include "minigame/framework/util/signal.h"

class b2Contact;
struct b2ContactImpulse;

namespace zqv {

namespace ecs {
class Entity;
}  // namespace ecs

// On a physical-world entity, from its contact listener after each solve.
struct EventPostSolve : util::EventStub<EventPostSolve, void(ecs::Entity*, b2Contact*, const b2ContactImpulse*)> {
  static constexpr const char* kName = "::zqv::EventPostSolve";
};

// On the game control system: a car's ignition, with its strength.
struct EventCarIgnite : util::EventStub<EventCarIgnite, void(ecs::Entity*, float)> {
  static constexpr const char* kName = "";
};
// The car AI's ignition strength (exactly 13333.333984375).
constexpr float kCarIgniteStrength = 13333.334f;

// On the scene, unless noted.
struct EventExtraCollectable : util::EventStub<EventExtraCollectable, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
// Nothing emits it; the two floats have no fixed meaning.
struct EventGroundChanged : util::EventStub<EventGroundChanged, void(ecs::Entity*, float, float)> {
  static constexpr const char* kName = "";
};
struct EventLavaCreated : util::EventStub<EventLavaCreated, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
struct EventMineDetonated : util::EventStub<EventMineDetonated, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
// Nothing emits it.
struct EventRocketCreated : util::EventStub<EventRocketCreated, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
// Nothing emits it.
struct EventRocketGNDCreated : util::EventStub<EventRocketGNDCreated, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
struct EventRocketTick : util::EventStub<EventRocketTick, void()> {
  static constexpr const char* kName = "";
};
// Nothing emits it.
struct EventStartMagnet : util::EventStub<EventStartMagnet, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
struct EventStartSmokeing : util::EventStub<EventStartSmokeing, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
// Nothing emits it.
struct EventStopMagnet : util::EventStub<EventStopMagnet, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};
struct EventStopSmokeing : util::EventStub<EventStopSmokeing, void(ecs::Entity*)> {
  static constexpr const char* kName = "";
};

}  // namespace zqv
