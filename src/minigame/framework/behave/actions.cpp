#include "minigame/framework/behave/actions.h"

#include "minigame/framework/util/binder.h"

namespace zqv::behave {

namespace {

template <class Signature>
util::FunctorImpl<Signature>* cloneOf(const util::Functor<Signature>& functor) {
  return functor.impl != nullptr ? functor.impl->clone() : nullptr;
}

}  // namespace

CommandAppender::CommandAppender(Behavior* child, util::Functor<void()> command)
    : Decorator(child), command(cloneOf(command)) {}

CommandAppender::~CommandAppender() { delete command; }

Status CommandAppender::tick(double dt) {
  const Status status = Decorator::tick(dt);
  if (status == Running) return status;
  if (command != nullptr) command->call();
  return status;
}

ActionFunctor::ActionFunctor(util::Functor<Status()> action) : action(cloneOf(action)) {}

ActionFunctor::~ActionFunctor() { delete action; }

// An action-less node (a misuse) answers Invalid rather than crash.
Status ActionFunctor::tick(double) { return action != nullptr ? action->call() : Invalid; }

TimedCommand::TimedCommand(double duration) : duration(duration) {}

TimedCommand::TimedCommand(double duration, util::Functor<void()> command)
    : duration(duration), command(cloneOf(command)) {}

TimedCommand::~TimedCommand() { delete command; }

Status TimedCommand::tick(double dt) {
  elapsed += dt;
  if (!(elapsed >= duration)) return Running;
  if (command != nullptr) command->call();
  elapsed = 0;
  return Success;
}

}  // namespace zqv::behave
