#include "minigame/car_ai/car_ai_states.h"

#include <box2d/box2d.h>

#include <cmath>

#include "kernel/random.h"
#include "minigame/components/physics_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/util/binder.h"

namespace zqv::ai3 {

using zqv::dfsm::eventTag;
using zqv::dfsm::None;
using zqv::dfsm::registerTransition;

namespace {

// Registers S's internal transition on E, whose action is S's update.
template <class S, class E>
void updateOn() {
  using Action = zqv::util::Functor<void(S*, Event&)>;
  Action action(new zqv::util::FunctorHandler<Action, void (S::*)(Event&)>(&S::update));
  registerTransition<S, E, None>(action, {}, 0);
}

// A transition to T on E: no guard, no action, level 0.
template <class S, class E, class T>
void goTo() {
  registerTransition<S, E, T>({}, {}, 0);
}

Context* contextOf(const zqv::dfsm::IState* state) {
  machine* root = machineOf(state);
  return root != nullptr ? root->context : nullptr;
}

// Runs the context's hook for the state when there is a context.
template <class S, class Hook>
void withContext(S* state, Hook hook) {
  if (Context* context = contextOf(state)) hook(*context, *state);
}

// The ignition signal of the lamp states, on the game control system.
void emitIgnition(const zqv::dfsm::IState* state) {
  machine* root = machineOf(state);
  if (root == nullptr || root->context == nullptr) return;
  zqv::util::EventSet* target = root->context->ignitionTarget();
  if (target != nullptr) target->emit<zqv::EventCarIgnite>(root->car.get(), zqv::kCarIgniteStrength);
}

template <class W>
W* enclosing(const zqv::dfsm::IState* state) {
  for (IStateMachine* at = state != nullptr ? state->parent : nullptr; at != nullptr; at = at->parent) {
    if (at->type == W::tag()) return static_cast<W*>(at);
  }
  return nullptr;
}

// The car's first body, unless it is static.
b2Body* movableBody(const CarHandle& car) {
  zqv::ecs::Entity* entity = car.get();
  if (entity == nullptr) return nullptr;
  auto* rigid = entity->getComponent<zqv::RigidBody>();
  if (rigid == nullptr || rigid->bodies.empty() || rigid->bodies[0] == nullptr) return nullptr;
  b2Body* body = rigid->bodies[0];
  return body->GetType() == b2_staticBody ? nullptr : body;
}

void addVelocity(const CarHandle& car, float vx, float vy) {
  b2Body* body = movableBody(car);
  if (body == nullptr) return;
  const b2Vec2 velocity = body->GetLinearVelocity() + b2Vec2(vx, vy);
  body->SetLinearVelocity(velocity);
  if (velocity.x != 0.0f || velocity.y != 0.0f) body->SetAwake(true);
}

}  // namespace

machine* machineOf(const zqv::dfsm::IState* state) { return enclosing<machine>(state); }
RaceingState* findEnclosingState(const zqv::dfsm::IState* state) { return enclosing<RaceingState>(state); }

// --- The transition definitions --------------------------------------------------

void machine::defineTransitions() { updateOn<machine, EventMachineUpdate>(); }

void StartingState::defineTransitions() {
  updateOn<StartingState, EventUpdate>();
  goTo<StartingState, EventRaceStart, RaceingState>();
}

void WaitingForLampStart::defineTransitions() {
  updateOn<WaitingForLampStart, EventUpdate>();
  goTo<WaitingForLampStart, EventMoveToStart, MoveingToStart>();
}

void MoveingToStart::defineTransitions() {
  updateOn<MoveingToStart, EventUpdate>();
  goTo<MoveingToStart, EventAtLamp, AtLampState>();
}

void AtLampState::defineTransitions() { updateOn<AtLampState, EventUpdate>(); }

void WaitingForGreen::defineTransitions() {
  updateOn<WaitingForGreen, EventUpdate>();
  goTo<WaitingForGreen, EventIgnite, Igniteing>();
}

void Igniteing::defineTransitions() {
  updateOn<Igniteing, EventUpdate>();
  goTo<Igniteing, EventIgniteDone, WaitingForGreen>();
}

void RaceingState::defineTransitions() {
  updateOn<RaceingState, EventUpdate>();
  goTo<RaceingState, EventAtExit, AtExitState>();
}

void DriveingState::defineTransitions() {
  updateOn<DriveingState, EventUpdate>();
  goTo<DriveingState, EventOrientate, Orientateing>();
  table->historyEvent = eventTag<EventOrientated>();
}

void Orientateing::defineTransitions() {
  updateOn<Orientateing, EventUpdate>();
  goTo<Orientateing, EventOrientated, DriveingState>();
}

void NitroStarting::defineTransitions() {
  updateOn<NitroStarting, EventUpdate>();
  goTo<NitroStarting, EventNitroDone, DriveingForward>();
}

void DriveingForward::defineTransitions() {
  updateOn<DriveingForward, EventUpdate>();
  goTo<DriveingForward, EventPush, PushingState>();
  goTo<DriveingForward, EventNitro, Nitroing>();
  goTo<DriveingForward, EventStop, IdleState>();
}

void DriveingBackward::defineTransitions() {
  updateOn<DriveingBackward, EventUpdate>();
  goTo<DriveingBackward, EventNitro, Nitroing>();
  goTo<DriveingBackward, EventStop, IdleState>();
}

void IdleState::defineTransitions() {
  updateOn<IdleState, EventUpdate>();
  goTo<IdleState, EventNitro, Nitroing>();
  goTo<IdleState, EventDriveForward, DriveingForward>();
  goTo<IdleState, EventDriveBackward, DriveingBackward>();
}

void Nitroing::defineTransitions() {
  updateOn<Nitroing, EventUpdate>();
  goTo<Nitroing, EventPush, PushingState>();
  goTo<Nitroing, EventNitroDone, DriveingForward>();
}

void PushingState::defineTransitions() {
  updateOn<PushingState, EventUpdate>();
  goTo<PushingState, EventPushDone, DriveingForward>();
}

void AtExitState::defineTransitions() { updateOn<AtExitState, EventUpdate>(); }

// --- Actions, entries, exit -------------------------------------------------------------

void machine::update(Event& event) {
  if (context != nullptr) context->update(*this, event);
}

void machine::liftUp(CarHandle car, float amount) { addVelocity(car, 0.0f, amount); }

void machine::liftUpForward(CarHandle car, float amount) { addVelocity(car, 2.0f, amount); }

void machine::liftAlongUp(CarHandle car, float amount) {
  b2Body* body = movableBody(car);
  if (body == nullptr) return;
  const float angle = body->GetAngle();
  addVelocity(car, -std::sin(angle) * amount, std::cos(angle) * amount);
}

#define AI3_UPDATE_HOOK(S)                                            \
  void S::update(Event& event) {                                      \
    withContext(this, [&](Context& c, S& s) { c.update(s, event); }); \
  }
#define AI3_ENTER_HOOK(S)                                            \
  void S::enter(Event& event) {                                      \
    withContext(this, [&](Context& c, S& s) { c.enter(s, event); }); \
  }

AI3_UPDATE_HOOK(StartingState)
AI3_UPDATE_HOOK(WaitingForLampStart)
AI3_UPDATE_HOOK(MoveingToStart)
AI3_UPDATE_HOOK(AtLampState)
AI3_UPDATE_HOOK(RaceingState)
AI3_UPDATE_HOOK(DriveingState)
AI3_UPDATE_HOOK(Orientateing)
AI3_UPDATE_HOOK(NitroStarting)
AI3_UPDATE_HOOK(DriveingForward)
AI3_UPDATE_HOOK(DriveingBackward)
AI3_UPDATE_HOOK(IdleState)
AI3_UPDATE_HOOK(Nitroing)
AI3_UPDATE_HOOK(PushingState)
AI3_UPDATE_HOOK(AtExitState)

AI3_ENTER_HOOK(RaceingState)
AI3_ENTER_HOOK(NitroStarting)
AI3_ENTER_HOOK(DriveingForward)
AI3_ENTER_HOOK(Nitroing)
AI3_ENTER_HOOK(PushingState)
AI3_ENTER_HOOK(AtExitState)

#undef AI3_UPDATE_HOOK
#undef AI3_ENTER_HOOK

void WaitingForGreen::enter(Event&) { waitTime = static_cast<double>(zqv::NextRandom() % 100) / 100.0 + 0.5; }

void WaitingForGreen::update(Event& event) {
  emitIgnition(this);
  withContext(this, [&](Context& c, WaitingForGreen& s) { c.update(s, event); });
}

void Igniteing::update(Event& event) {
  emitIgnition(this);
  withContext(this, [&](Context& c, Igniteing& s) { c.update(s, event); });
}

void Nitroing::leave(Event& event) {
  withContext(this, [&](Context& c, Nitroing& s) { c.leave(s, event); });
}

void RaceingState::addInitialChild(Event& event) { attachChild(new DriveingState(this, 0), event, 0); }

Orientateing::Orientateing(IStateMachine* parent, int32_t slot) : StateBase(parent, slot) {
  if (machine* root = machineOf(this)) car = root->car;
}

}  // namespace zqv::ai3
