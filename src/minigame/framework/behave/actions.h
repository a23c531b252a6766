// The behaviour-tree nodes that call game code through functors: a
// decorator that runs a command when its child finishes, an action leaf and
// a timed leaf. Their functor implementations live in allocator blocks and
// are owned by the node.
#pragma once

#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/util/functor.h"

namespace zqv {

// Length in seconds of the dynamics stepper's latest step: process-wide,
// 1/60 until the stepper first writes it. The timed nodes' default clock.
extern double lastDynamicsStep;

}  // namespace zqv

namespace zqv::behave {

// Ticks its child; once the child finishes (anything but Running) runs the
// command, when there is one, and returns the child's result.
class CommandAppender : public Decorator {
 public:
  // Keeps a clone of the command's implementation (none for an empty one).
  CommandAppender(Behavior* child, util::Functor<void()> command);
  // The command goes before the decorator deletes the child.
  ~CommandAppender() override;

  Status tick() override;

  util::FunctorImpl<void()>* command;
};

// A leaf whose result is its action's.
class ActionFunctor : public Behavior {
 public:
  explicit ActionFunctor(util::Functor<Status()> action);
  ~ActionFunctor() override;

  Status tick() override;

  util::FunctorImpl<Status()>* action;
};

// Adds its time source's value at each tick; once the sum reaches the
// duration it runs its command, starts again from 0 and succeeds.
class TimedCommand : public Behavior {
 public:
  explicit TimedCommand(double duration);
  TimedCommand(double duration, util::Functor<void()> command);
  // The command, then the time source.
  ~TimedCommand() override;

  Status tick() override;
  void abort() override { elapsed = 0; }

  // The default time source, bound to the node: lastDynamicsStep.
  double defaultTimeSource();

  double elapsed = 0;
  double duration;
  util::FunctorImpl<double()>* timeSource;
  util::FunctorImpl<void()>* command = nullptr;
};

}  // namespace zqv::behave
