// The AI of one computer-driven car: it owns the car's state machine and is
// owned, through counted references, by the behaviour tree of the car's
// AIControl; each tick of that tree runs one AI update.
#pragma once

#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/dfsm/machine_holder.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/util/functor.h"
#include "util/handle.h"
#include "util/ref_count.h"

namespace zqv::ai3 {

class Context;
class machine;

class AIState : public zqv::util::refCounted<0> {
 public:
  // Builds the machine (no parent, slot 0), holds it, fills its context
  // and car, and starts it once, between the context's two set-up hooks.
  AIState(Context* context, const zqv::util::Handle<zqv::ecs::Entity>& car);
  AIState(const AIState&) = delete;
  AIState& operator=(const AIState&) = delete;
  // Deletes a living car's "jump" animation tree, then stops the machine
  // (every state leaves with EventLifecycle), then drops the car handle.
  ~AIState() override;

  // Failure while the context is paused; otherwise EventMachineUpdate, then
  // EventUpdate to the root machine, and Success.
  zqv::behave::Status update();

  machine* root() const;

  Context* context;  // not owned
  zqv::util::Handle<zqv::ecs::Entity> car;
  zqv::dfsm::MachineHolder holder;
};

// Gives a living car an AIState as its AIControl tree: a Concurrent (the
// default policy) over a Loop for ever over an ActionFunctor running
// AIState::update, which holds the AIState's only lasting reference. The
// tree the component held before is deleted. Nothing for a dead car.
void attachCarAI(Context* context, const zqv::util::Handle<zqv::ecs::Entity>& car);

// The command of one of the jump's timed steps: the machine's member
// called with the car and the amount.
using CarCommand = void (machine::*)(zqv::util::Handle<zqv::ecs::Entity>, float);
zqv::util::Functor<void()> bindCarCommand(machine* root, CarCommand command,
                                          const zqv::util::Handle<zqv::ecs::Entity>& car, float amount);
// The same with the amount as a double, converted to float at the call.
zqv::util::Functor<void()> bindCarCommand(machine* root, CarCommand command,
                                          const zqv::util::Handle<zqv::ecs::Entity>& car, double amount);

}  // namespace zqv::ai3
