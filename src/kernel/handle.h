// Handles that count their references in a counter shared with the object
// and notice when the object has been destroyed.
//
// The counter holds 2 per live handle; bit 0 marks a destroyed object. While
// a handle exists the object keeps a pointer to the counter in its first
// field (cHandleTarget), so its destruction can mark it.
#pragma once

#include <cstdint>

// A handle outlives its object by design and bit 0 of the counter guards every
// access to it; GCC cannot follow that through the counter and warns about
// paths that the bit rules out.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// Base of every object reached through cHandle; derive from it first.
struct cHandleTarget {
  cHandleTarget() = default;
  // A copy is a different object with no handles of its own.
  cHandleTarget(const cHandleTarget&) {}
  cHandleTarget& operator=(const cHandleTarget&) { return *this; }
  ~cHandleTarget() {
    if (m_handleCounter != nullptr) *m_handleCounter |= 1;
  }

  int32_t* m_handleCounter = nullptr;
};

template <class T>
class cHandle {
 public:
  cHandle() = default;
  // A copy takes a reference of its own (none to a destroyed object).
  cHandle(const cHandle& other) { Take(other); }
  cHandle& operator=(const cHandle& other) {
    if (&other != this) {
      cHandle previous;
      previous.MoveFrom(*this);
      Take(other);
    }
    return *this;
  }
  virtual ~cHandle() { cHandle::Release(); }

  static cHandle Acquire(T* object) {
    cHandle handle;
    handle.Attach(object);
    return handle;
  }

  // The object, or null when the handle is empty or the object is destroyed.
  T* Get() const { return m_counter != nullptr && (*m_counter & 1) == 0 ? m_object : nullptr; }
  int32_t* GetCounter() const { return m_counter; }

  // Gives the reference back; the last handle frees the counter and leaves a
  // living object untracked.
  virtual void Release() {
    if (m_counter == nullptr) return;
    *m_counter -= 2;
    if (*m_counter < 2) {
      if ((*m_counter & 1) == 0) m_object->m_handleCounter = nullptr;
      delete m_counter;
    }
    m_counter = nullptr;
    m_object = nullptr;
  }

  // Marks the object's counter as destroyed; handles then see null.
  static void MarkDestroyed(T* object) {
    if (object != nullptr && object->m_handleCounter != nullptr) *object->m_handleCounter |= 1;
  }

 protected:
  void Attach(T* object) {
    if (object == nullptr) return;
    if (object->m_handleCounter != nullptr) {
      *object->m_handleCounter += 2;
    } else {
      object->m_handleCounter = new int32_t(2);
    }
    m_object = object;
    m_counter = object->m_handleCounter;
  }
  void Take(const cHandle& other) { Attach(other.Get()); }
  // Moves the reference without counting (the source ends empty).
  void MoveFrom(cHandle& other) {
    m_object = other.m_object;
    m_counter = other.m_counter;
    other.m_object = nullptr;
    other.m_counter = nullptr;
  }

  T* m_object = nullptr;
  int32_t* m_counter = nullptr;
};

// A handle that owns its object jointly with the other shared handles: the
// last one deletes it.
template <class T>
class cHandleShared : public cHandle<T> {
 public:
  cHandleShared() = default;
  cHandleShared(const cHandleShared& other) : cHandle<T>() { this->Take(other); }
  cHandleShared& operator=(const cHandleShared& other) {
    Assign(other);
    return *this;
  }
  ~cHandleShared() override { Release(); }

  static cHandleShared Acquire(T* object) {
    cHandleShared handle;
    handle.Attach(object);
    return handle;
  }

  // Takes a reference to the other handle's object (none when it is empty or
  // destroyed), then gives back the one held before.
  void Assign(const cHandle<T>& other) {
    if (&other == this) return;
    cHandleShared previous;
    previous.MoveFrom(*this);
    this->Take(other);
  }

  void Release() override {
    if (this->m_counter == nullptr) return;
    T* object = this->m_object;
    *this->m_counter -= 2;
    const bool last = *this->m_counter < 2;
    const bool destroyed = (*this->m_counter & 1) != 0;
    if (last) {
      if (!destroyed) object->m_handleCounter = nullptr;
      delete this->m_counter;
    }
    this->m_counter = nullptr;
    this->m_object = nullptr;
    // An object someone else already destroyed is not deleted twice.
    if (last && !destroyed) delete object;
  }
};

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
