#include "minigame/framework/behave/actions.h"

#include "minigame/framework/util/binder.h"

namespace zqv {

// process-wide: the stepper writes it, every timed node reads it.
double lastDynamicsStep = 1.0 / 60.0;

}  // namespace zqv

namespace zqv::behave {

namespace {

template <class Signature>
util::FunctorImpl<Signature>* cloneOf(const util::Functor<Signature>& functor) {
  return functor.impl != nullptr ? functor.impl->clone() : nullptr;
}

util::FunctorImpl<double()>* defaultTimeSourceOf(TimedCommand* node) {
  return new util::BinderFirst<double (TimedCommand::*)(), TimedCommand*>(&TimedCommand::defaultTimeSource, node);
}

}  // namespace

CommandAppender::CommandAppender(Behavior* child, util::Functor<void()> command)
    : Decorator(child), command(cloneOf(command)) {}

CommandAppender::~CommandAppender() { delete command; }

Status CommandAppender::tick() {
  const Status status = Decorator::tick();
  if (status == Running) return status;
  if (command != nullptr) command->call();
  return status;
}

ActionFunctor::ActionFunctor(util::Functor<Status()> action) : action(cloneOf(action)) {}

ActionFunctor::~ActionFunctor() { delete action; }

// An action-less node (a misuse) answers Invalid rather than crash.
Status ActionFunctor::tick() { return action != nullptr ? action->call() : Invalid; }

TimedCommand::TimedCommand(double duration) : duration(duration), timeSource(defaultTimeSourceOf(this)) {}

TimedCommand::TimedCommand(double duration, util::Functor<void()> command)
    : duration(duration), timeSource(defaultTimeSourceOf(this)), command(cloneOf(command)) {}

TimedCommand::~TimedCommand() {
  delete command;
  delete timeSource;
}

Status TimedCommand::tick() {
  elapsed += timeSource->call();
  if (!(elapsed >= duration)) return Running;
  if (command != nullptr) command->call();
  elapsed = 0;
  return Success;
}

double TimedCommand::defaultTimeSource() { return lastDynamicsStep; }

}  // namespace zqv::behave
