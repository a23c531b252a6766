#include "minigame/framework/behave/behavior.h"

#include <stdexcept>

namespace zqv::behave {

void throwInvalidChildIndex() { throw std::out_of_range("invalid vector<T> subscript"); }

namespace {

template <class Vector>
auto& checkedAt(Vector& children, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= children.size()) throwInvalidChildIndex();
  return children[static_cast<size_t>(index)];
}

int32_t countOf(const std::vector<Behavior*>& children) { return static_cast<int32_t>(children.size()); }

}  // namespace

// --- Composit ---------------------------------------------------------------

Composit::~Composit() {
  for (Behavior* node : children) delete node;
}

Behavior* const& Composit::child(int32_t index) const { return checkedAt(children, index); }
Behavior*& Composit::child(int32_t index) { return checkedAt(children, index); }

void Composit::add(Behavior* node) { children.push_back(node); }

void IndexedComposit::add(Behavior* node) {
  const bool wasIdle = idle();
  Composit::add(node);
  if (wasIdle) current = countOf(children);
}

// --- Sequence and Selector ----------------------------------------------------

namespace {

// The walk both share: go on while children return `carryOn`, end on
// `endsIt`, keep the place on anything else. Exhausting the children
// returns carryOn.
Status walkChildren(IndexedComposit& node, double dt, Status carryOn, Status endsIt) {
  if (node.idle()) {
    if (node.children.empty()) return Success;
    node.current = 0;
  }
  Status result = node.children[static_cast<size_t>(node.current)]->tick(dt);
  while (result == carryOn) {
    ++node.current;
    if (node.current >= countOf(node.children)) {
      node.current = countOf(node.children);
      return carryOn;
    }
    result = node.children[static_cast<size_t>(node.current)]->tick(dt);
  }
  if (result == endsIt) node.current = countOf(node.children);
  return result;
}

void abortCurrent(IndexedComposit& node) {
  if (node.idle()) return;
  if (node.current >= 0 && node.current < countOf(node.children)) {
    node.children[static_cast<size_t>(node.current)]->abort();
  }
  node.current = countOf(node.children);
}

}  // namespace

Status Sequence::tick(double dt) { return walkChildren(*this, dt, Success, Failure); }
void Sequence::abort() { abortCurrent(*this); }

Status Selector::tick(double dt) { return walkChildren(*this, dt, Failure, Success); }
void Selector::abort() { abortCurrent(*this); }

// --- Concurrent ---------------------------------------------------------------

Concurrent::~Concurrent() {
  for (Entry& entry : children) delete entry.node;
}

Status Concurrent::tick(double dt) {
  if (idle()) {
    if (children.empty()) return Success;
    cursor = 0;
    result = Success;
    for (Entry& entry : children) entry.status = Running;
  }
  finishedCount = 0;
  bool stopEarly = false;
  while (cursor < static_cast<int32_t>(children.size())) {
    if (children[static_cast<size_t>(cursor)].status != Running) {
      ++finishedCount;
    } else {
      cursorValid = 1;
      const Status status = children[static_cast<size_t>(cursor)].node->tick(dt);
      // The tick may have removed children: cursor follows the child ticked,
      // and a removed child's result goes nowhere.
      if (cursorValid != 0) children[static_cast<size_t>(cursor)].status = status;
      switch (status) {
        case Running: break;
        case Success:
          if (policy == StopOnSuccess) {
            stopEarly = true;
          } else {
            ++finishedCount;
          }
          break;
        case Invalid:
          result = Invalid;
          if (policy == StopOnFailure) {
            stopEarly = true;
          } else {
            ++finishedCount;
          }
          break;
        default:
          if (result != Invalid) result = Failure;
          if (policy == StopOnFailure) {
            stopEarly = true;
          } else {
            ++finishedCount;
          }
          break;
      }
      if (stopEarly) break;
    }
    ++cursor;
  }
  if (stopEarly) finishedCount = static_cast<int32_t>(children.size());
  if (finishedCount == static_cast<int32_t>(children.size())) {
    abort();
    return result;
  }
  cursor = 0;
  return Running;
}

void Concurrent::abort() {
  for (Entry& entry : children) {
    if (entry.status == Running) entry.node->abort();
  }
  cursor = static_cast<int32_t>(children.size());
}

const Concurrent::Entry& Concurrent::child(int32_t index) const { return checkedAt(children, index); }
Concurrent::Entry& Concurrent::child(int32_t index) { return checkedAt(children, index); }
Status Concurrent::childStatus(int32_t index) const { return checkedAt(children, index).status; }

void Concurrent::add(Behavior* node) {
  const bool wasIdle = idle();
  children.push_back(Entry{node, Running});
  if (wasIdle) cursor = static_cast<int32_t>(children.size());
}

Behavior* Concurrent::remove(int32_t index) {
  Entry& entry = children[static_cast<size_t>(index)];
  if (idle()) {
    cursor = static_cast<int32_t>(children.size()) - 1;
  } else if (index <= cursor) {
    if (index == cursor) cursorValid = 0;
    if (entry.status != Running) --finishedCount;
    --cursor;
  }
  Behavior* node = entry.node;
  children.erase(children.begin() + index);
  return node;
}

// --- Decorators -----------------------------------------------------------------

Decorator::~Decorator() { delete child; }

Status Decorator::tick(double dt) { return child != nullptr ? child->tick(dt) : Invalid; }

void Decorator::abort() {
  if (child != nullptr) child->abort();
}

Status Loop::tick(double dt) {
  if (limit >= 0) {
    ++count;
    if (count >= limit) {
      count = 0;
      return Success;
    }
  }
  Decorator::tick(dt);
  return Running;
}

void Loop::abort() {
  Decorator::abort();
  count = 0;
}

Status UntilStatus::tick(double dt) {
  const Status status = Decorator::tick(dt);
  return status == target ? status : Running;
}

Status NotStatus::tick(double dt) {
  const Status status = Decorator::tick(dt);
  if (status == Success) return Failure;
  if (status == Failure) return Success;
  return status;
}

}  // namespace zqv::behave
