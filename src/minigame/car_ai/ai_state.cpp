#include "minigame/car_ai/ai_state.h"

#include "minigame/car_ai/car_ai_states.h"
#include "minigame/components/ai_components.h"
#include "minigame/framework/behave/actions.h"
#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/util/binder.h"

namespace zqv::ai3 {

using zqv::dfsm::makeEvent;

AIState::AIState(Context* context, const zqv::util::Handle<zqv::ecs::Entity>& car) : context(context), car(car) {
  auto* built = new machine(nullptr, 0);
  holder.hold(built);
  built->context = context;
  built->car = car;
  if (context != nullptr) context->beforeStart(*built);
  holder.start();
  if (context != nullptr) context->afterStart(*built);
}

AIState::~AIState() {
  if (zqv::ecs::Entity* entity = car.get()) {
    if (auto* anim = entity->getComponent<zqv::AnimState>()) {
      auto jump = anim->trees.find("jump");
      if (jump != anim->trees.end()) {
        zqv::behave::Behavior* tree = jump->second;
        anim->trees.erase(jump);
        delete tree;
      }
    }
  }
  holder.clear();
}

machine* AIState::root() const { return static_cast<machine*>(holder.machine); }

zqv::behave::Status AIState::update() {
  if (context != nullptr && context->isPaused()) return zqv::behave::Failure;
  if (holder.machine != nullptr) holder.machine->handleEvent(makeEvent<EventMachineUpdate>(0));
  if (holder.machine != nullptr) holder.machine->handleEvent(makeEvent<EventUpdate>(0));
  return zqv::behave::Success;
}

void attachCarAI(Context* context, const zqv::util::Handle<zqv::ecs::Entity>& car) {
  zqv::ecs::Entity* entity = car.get();
  if (entity == nullptr) return;
  auto* control = entity->getComponent<zqv::AIControl>();
  if (control == nullptr) control = entity->addComponent<zqv::AIControl>();
  if (control == nullptr) return;
  zqv::util::smartPtr<AIState> state(new AIState(context, car));
  zqv::util::Functor<zqv::behave::Status()> action;
  zqv::util::bindFirst(&AIState::update, state, action);
  auto* root = new zqv::behave::Concurrent();
  root->add(new zqv::behave::Loop(new zqv::behave::ActionFunctor(action), -1));
  zqv::behave::Behavior* previous = control->tree;
  control->tree = root;
  delete previous;
}

namespace {

template <class Amount>
zqv::util::Functor<void()> bindCommand(machine* root, CarCommand command,
                                       const zqv::util::Handle<zqv::ecs::Entity>& car, Amount amount) {
  zqv::util::Functor<void(zqv::util::Handle<zqv::ecs::Entity>, float)> onCar;
  zqv::util::bindFirst(command, root, onCar);
  zqv::util::Functor<void(float)> withCar;
  zqv::util::bindFirst(onCar, car, withCar);
  zqv::util::Functor<void()> done;
  zqv::util::bindFirst(withCar, amount, done);
  return done;
}

}  // namespace

zqv::util::Functor<void()> bindCarCommand(machine* root, CarCommand command,
                                          const zqv::util::Handle<zqv::ecs::Entity>& car, float amount) {
  return bindCommand(root, command, car, amount);
}

zqv::util::Functor<void()> bindCarCommand(machine* root, CarCommand command,
                                          const zqv::util::Handle<zqv::ecs::Entity>& car, double amount) {
  return bindCommand(root, command, car, amount);
}

}  // namespace zqv::ai3
