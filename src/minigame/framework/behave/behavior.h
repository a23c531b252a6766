// Behaviour trees: nodes built once with new, then the root is ticked again
// and again. Every node owns the nodes below it, so deleting a root deletes
// the tree. Composites keep their place between ticks; a tick allocates
// nothing. The leaves that call game code are in actions.h.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv::behave {

// A node's result. Values outside the four pass through the decorators
// unchanged and count as "not a success" in the composites.
enum Status : int32_t {
  Invalid = 0,  // no valid result
  Success = 1,
  Failure = 2,
  Running = 3,  // tick it again
};

class Behavior {
 public:
  Behavior() = default;
  Behavior(const Behavior&) = delete;
  Behavior& operator=(const Behavior&) = delete;
  virtual ~Behavior() = default;

  // dt: the length in seconds of the step the holder ticks the tree for;
  // the timed leaves add it up.
  virtual Status tick(double dt) = 0;
  // Stops a node that is in progress.
  virtual void abort() {}
};

// Thrown by the child accessors for an index outside the children.
[[noreturn]] void throwInvalidChildIndex();

// Children in tick order, owned.
class Composit : public Behavior {
 public:
  ~Composit() override;

  // Checked: an index outside the children throws std::out_of_range.
  virtual Behavior* const& child(int32_t index) const;
  virtual Behavior*& child(int32_t index);
  // The composite owns the node from now on.
  virtual void add(Behavior* node);

  std::vector<Behavior*> children;
};

// A composite that works through its children one at a time; current equal
// to the child count means idle.
class IndexedComposit : public Composit {
 public:
  void add(Behavior* node) override;

  bool idle() const { return current == static_cast<int32_t>(children.size()); }

  int32_t current = 0;
};

// Succeeds when every child has succeeded in turn; ends at the first
// failure. Running, Invalid and any other result are returned as they are
// and that child is resumed at the next tick.
class Sequence : public IndexedComposit {
 public:
  Status tick(double dt) override;
  void abort() override;
};

// The mirror image: succeeds at the first success, fails when every child
// has failed. A selector without children succeeds.
class Selector : public IndexedComposit {
 public:
  Status tick(double dt) override;
  void abort() override;
};

// Ticks its children side by side; the policy decides when a cycle ends.
class Concurrent : public Behavior {
 public:
  static constexpr int32_t StopOnFailure = 1;  // ends at the first child that does not succeed
  static constexpr int32_t StopOnSuccess = 2;  // ends at the first child that succeeds
  // Any other policy ends a cycle when every child has finished.

  struct Entry {
    Behavior* node;  // owned
    Status status;   // recorded in the current cycle
  };

  Concurrent() = default;
  explicit Concurrent(int32_t policy) : policy(policy) {}
  ~Concurrent() override;

  Status tick(double dt) override;
  // Aborts every child still recorded as Running and makes the node idle.
  void abort() override;
  // Checked like Composit::child.
  virtual const Entry& child(int32_t index) const;
  virtual Entry& child(int32_t index);
  virtual Status childStatus(int32_t index) const;
  virtual void add(Behavior* node);
  // Hands child index back to the caller (not deleted). The index must be
  // valid. May be called from inside a child's tick.
  virtual Behavior* remove(int32_t index);

  bool idle() const { return cursor == static_cast<int32_t>(children.size()); }

  int32_t cursor = 0;  // child being ticked; the child count when idle
  Status result = Success;
  int32_t finishedCount = 0;  // children counted as finished in this tick
  int32_t policy = StopOnFailure;
  uint8_t cursorValid = 0;  // cleared when the child being ticked is removed
  std::vector<Entry> children;
};

// Changes the result of one child, owned and set while the node is ticked.
class Decorator : public Behavior {
 public:
  explicit Decorator(Behavior* child) : child(child) {}
  ~Decorator() override;

  Status tick(double dt) override;
  void abort() override;

  Behavior* child;
};

// Ticks its child limit - 1 times (ignoring the results), then succeeds on
// the limit-th tick; a negative limit runs for ever.
class Loop : public Decorator {
 public:
  Loop(Behavior* child, int32_t limit) : Decorator(child), limit(limit) {}

  Status tick(double dt) override;
  void abort() override;

  int32_t count = 0;
  int32_t limit;
};

// Running until the child returns the target, then that result.
class UntilStatus : public Decorator {
 public:
  UntilStatus(Behavior* child, Status target) : Decorator(child), target(target) {}

  Status tick(double dt) override;

  Status target;
};

// Swaps Success and Failure; every other result passes.
class NotStatus : public Decorator {
 public:
  explicit NotStatus(Behavior* child) : Decorator(child) {}

  Status tick(double dt) override;
};

}  // namespace zqv::behave
