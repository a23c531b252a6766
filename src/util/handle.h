// Weak handles: a reference that survives the death of its object.
//
// A handle shares one heap cell with its object. Bits 1 to 31 count the
// live handles in steps of 2, bit 0 is set once the object is dead. The
// object marks the cell when it dies and the last handle frees it, so a
// handle never dangles although nobody tells it about the death.
#pragma once

#include <cstdint>
#include <mutex>
#include <type_traits>

#include "util/ref_count.h"

// A handle outlives its object by design and bit 0 of the cell guards every
// access to it; GCC cannot follow that through the cell and warns about paths
// that the bit rules out.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

namespace zqv::util {

constexpr int32_t kHandleStep = 2;
constexpr int32_t kHandleDead = 1;

// Cells are made and freed out of line: one place owns their allocation.
int32_t* new_handle_cell();
void free_handle_cell(int32_t* cell);

// Base of objects reached by Handle without a count (the entity).
class handleAble {
 public:
  handleAble() = default;
  // A copy is another object: its handles start from scratch.
  handleAble(const handleAble&) {}
  handleAble& operator=(const handleAble&) { return *this; }
  ~handleAble() {
    if (cell != nullptr) *cell |= kHandleDead;
  }

  int32_t* cell = nullptr;  // shared with the Handles, null while there are none
};

// The one lock of the cells of handleAbleLocked objects.
std::recursive_mutex& handle_cell_lock();

// Base of objects whose handles are made, copied and dropped on several
// threads at once (the sound manager's effects and sources): every touch of
// their cell takes handle_cell_lock(). Other objects pay nothing for it.
class handleAbleLocked : public handleAble {
 public:
  handleAbleLocked() = default;
  handleAbleLocked(const handleAbleLocked& other) : handleAble(other) {}
  handleAbleLocked& operator=(const handleAbleLocked&) { return *this; }
  ~handleAbleLocked() {
    std::lock_guard<std::recursive_mutex> guard(handle_cell_lock());
    if (cell != nullptr) *cell |= kHandleDead;
    cell = nullptr;  // marked here, under the lock; the base has nothing left to do
  }
};

// Holds handle_cell_lock() for the handles of handleAbleLocked objects and is
// empty for every other kind.
template <bool Locked>
struct cellGuard {};
template <>
struct cellGuard<true> {
  std::lock_guard<std::recursive_mutex> guard{handle_cell_lock()};
};

// Weak reference to a T deriving from handleAble or refCounted<1>. Test
// isAlive() (or use get(), which answers null) before every use.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* object) {  // NOLINT: implicit like a raw pointer
    if (object == nullptr) return;
    [[maybe_unused]] Guard guard;
    if (object->cell == nullptr) {
      object->cell = new_handle_cell();
    } else {
      *object->cell += kHandleStep;
    }
    m_object = object;
    m_cell = object->cell;
  }
  // A copy of a dead handle is empty.
  Handle(const Handle& other) {
    [[maybe_unused]] Guard guard;
    if (other.isAlive()) {
      m_object = other.m_object;
      m_cell = other.m_cell;
      *m_cell += kHandleStep;
    }
  }
  Handle(Handle&& other) noexcept {
    [[maybe_unused]] Guard guard;
    if (other.isAlive()) {
      m_object = other.m_object;
      m_cell = other.m_cell;
      other.m_object = nullptr;
      other.m_cell = nullptr;
    } else {
      other.release();
    }
  }
  ~Handle() { release(); }

  // Copies first, then releases the old value: self-assignment is safe.
  Handle& operator=(const Handle& other) {
    Handle copy(other);
    swap(copy);
    return *this;
  }
  Handle& operator=(Handle&& other) noexcept {
    Handle moved(static_cast<Handle&&>(other));
    swap(moved);
    return *this;
  }

  void release() {
    [[maybe_unused]] Guard guard;
    int32_t* cell = m_cell;
    T* object = m_object;
    m_object = nullptr;
    m_cell = nullptr;
    if (cell == nullptr) return;
    *cell -= kHandleStep;
    if (*cell < kHandleStep) {
      // Last handle: a living object forgets the cell and starts a new one
      // with its next handle; a dead object is not touched.
      if ((*cell & kHandleDead) == 0) object->cell = nullptr;
      free_handle_cell(cell);
    }
  }

  bool isAlive() const {
    [[maybe_unused]] Guard guard;
    return m_cell != nullptr && (*m_cell & kHandleDead) == 0;
  }
  T* get() const { return isAlive() ? m_object : nullptr; }
  T* operator->() const { return get(); }

  // A counted reference to a living object, null otherwise.
  smartPtr<T> lock() const { return smartPtr<T>(get()); }

  // The shared cell, for inspection; null for an empty handle.
  const int32_t* cell() const { return m_cell; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }

  // The engine's spellings of the same operations (cHandle).
  static Handle Acquire(T* object) { return Handle(object); }
  T* Get() const { return get(); }
  int32_t* GetCounter() const { return m_cell; }
  void Release() { release(); }
  // Marks the object dead for every handle; its destruction does the same.
  static void MarkDestroyed(T* object) {
    [[maybe_unused]] Guard guard;
    if (object != nullptr && object->cell != nullptr) *object->cell |= kHandleDead;
  }

 protected:
  // Instantiated inside the member functions only, where T is complete.
  struct Guard : cellGuard<std::is_base_of_v<handleAbleLocked, T>> {};

  void swap(Handle& other) {
    T* object = m_object;
    int32_t* cell = m_cell;
    m_object = other.m_object;
    m_cell = other.m_cell;
    other.m_object = object;
    other.m_cell = cell;
  }

  T* m_object = nullptr;
  int32_t* m_cell = nullptr;
};

// A handle that owns its object jointly with the other shared handles: the
// last one deletes it, unless someone else destroyed it first.
template <class T>
class SharedHandle : public Handle<T> {
 public:
  SharedHandle() = default;
  SharedHandle(const SharedHandle& other) : Handle<T>(other) {}
  SharedHandle& operator=(const SharedHandle& other) {
    Assign(other);
    return *this;
  }
  ~SharedHandle() { Release(); }

  static SharedHandle Acquire(T* object) {
    SharedHandle handle;
    Handle<T> weak(object);
    handle.swap(weak);
    return handle;
  }

  // Takes a reference to the other handle's object (none when it is empty or
  // dead), then gives back the one held before.
  void Assign(const Handle<T>& other) {
    if (&other == this) return;
    SharedHandle previous;
    previous.swap(*this);
    Handle<T> taken(other);
    this->swap(taken);
  }

  void Release() {
    T* object = this->m_object;
    bool last = false;
    bool dead = false;
    {
      [[maybe_unused]] typename Handle<T>::Guard guard;
      int32_t* cell = this->m_cell;
      if (cell == nullptr) return;
      last = *cell < 2 * kHandleStep;
      dead = (*cell & kHandleDead) != 0;
      this->release();
    }
    // Outside the lock: the object's destructor may take it again.
    if (last && !dead) delete object;
  }
};

// Two handles kept together inside a component. Members are released in
// reverse order (second, then first) and assigned first, then second.
template <class T>
struct HandlePair {
  Handle<T> first;
  Handle<T> second;
};

}  // namespace zqv::util

namespace zqv {

// The engine's names for the same handles: cHandleTarget is the base of an
// object reached by handle, cHandle a weak handle, cHandleShared an owning one.
using cHandleTarget = util::handleAble;
template <class T>
using cHandle = util::Handle<T>;
template <class T>
using cHandleShared = util::SharedHandle<T>;

}  // namespace zqv

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
