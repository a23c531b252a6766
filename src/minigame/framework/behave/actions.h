// The behaviour-tree nodes that call game code through functors: a
// decorator that runs a command when its child finishes, an action leaf and
// a timed leaf. Their functor implementations live in allocator blocks and
// are owned by the node.
#pragma once

#include "minigame/framework/behave/behavior.h"
#include "minigame/framework/util/functor.h"

namespace zqv::behave {

// Ticks its child; once the child finishes (anything but Running) runs the
// command, when there is one, and returns the child's result.
class CommandAppender : public Decorator {
 public:
  // Keeps a clone of the command's implementation (none for an empty one).
  CommandAppender(Behavior* child, util::Functor<void()> command);
  // The command goes before the decorator deletes the child.
  ~CommandAppender() override;

  Status tick(double dt) override;

  util::FunctorImpl<void()>* command;
};

// A leaf whose result is its action's.
class ActionFunctor : public Behavior {
 public:
  explicit ActionFunctor(util::Functor<Status()> action);
  ~ActionFunctor() override;

  Status tick(double dt) override;

  util::FunctorImpl<Status()>* action;
};

// Adds each tick's step at each tick; once the sum reaches the duration it
// runs its command, starts again from 0 and succeeds.
class TimedCommand : public Behavior {
 public:
  explicit TimedCommand(double duration);
  TimedCommand(double duration, util::Functor<void()> command);
  ~TimedCommand() override;

  Status tick(double dt) override;
  void abort() override { elapsed = 0; }

  double elapsed = 0;
  double duration;
  util::FunctorImpl<void()>* command = nullptr;
};

}  // namespace zqv::behave
