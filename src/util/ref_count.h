// Intrusive reference counts and the counted pointer that holds them.
//
// Two families of counted bases share one pointer type: i_ref_ (the physics
// engine's objects) and refCounted (the minigame framework's, optionally
// reachable by Handle as well). Nothing here is atomic: every counted object
// is used by one thread at a time.
#pragma once

#include <cstdint>

namespace zqv::util {

// Counted base with a virtual deleting destructor. A new object has count 0
// and belongs to whoever takes the first reference.
template <int Variant = 0>
class i_ref_;

template <>
class i_ref_<0> {
 public:
  i_ref_() = default;
  // A copy is a new object: it starts without owners.
  i_ref_(const i_ref_&) {}
  i_ref_& operator=(const i_ref_&) { return *this; }
  virtual ~i_ref_();

  int32_t count = 0;
};

// Counted base of the minigame framework. refCounted<1> also carries the
// handle cell so that weak Handles see the object die.
template <int WithCell>
class refCounted;

template <>
class refCounted<0> {
 public:
  refCounted() = default;
  refCounted(const refCounted&) {}
  refCounted& operator=(const refCounted&) { return *this; }
  virtual ~refCounted();

  int32_t count = 0;
};

template <>
class refCounted<1> {
 public:
  refCounted() = default;
  refCounted(const refCounted&) {}
  refCounted& operator=(const refCounted&) { return *this; }
  // Marks the cell dead, so handles fail even when the object was deleted
  // by other means than its last reference.
  virtual ~refCounted();

  int32_t count = 0;
  int32_t* cell = nullptr;  // shared with the Handles, null while there are none
};

// Reference operations, one overload per base. Releasing an object whose
// count is already 0 does nothing; the last release deletes the object and
// answers true.
inline void add_ref(i_ref_<0>* object) { ++object->count; }
bool release_ref(i_ref_<0>* object);
inline void add_ref(refCounted<0>* object) { ++object->count; }
bool release_ref(refCounted<0>* object);
inline void add_ref(refCounted<1>* object) { ++object->count; }
bool release_ref(refCounted<1>* object);

// Drops one reference through a plain pointer and clears the pointer when
// that was the last one.
template <class T>
void release(T*& object) {
  if (object != nullptr && release_ref(object)) object = nullptr;
}

// Owning counted pointer.
template <class T>
class smartPtr {
 public:
  smartPtr() = default;
  smartPtr(T* object) : m_object(object) {  // NOLINT: implicit like a raw pointer
    if (m_object != nullptr) add_ref(m_object);
  }
  smartPtr(const smartPtr& other) : smartPtr(other.m_object) {}
  smartPtr(smartPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  template <class U>
  smartPtr(const smartPtr<U>& other) : smartPtr(other.get()) {}  // NOLINT: upcast
  ~smartPtr() { reset(); }

  // The new reference is taken before the old one is dropped, so assigning
  // an object to the pointer that already holds it is harmless.
  smartPtr& operator=(const smartPtr& other) { return *this = other.m_object; }
  smartPtr& operator=(smartPtr&& other) noexcept {
    if (this != &other) {
      T* old = m_object;
      m_object = other.m_object;
      other.m_object = nullptr;
      if (old != nullptr) release_ref(old);
    }
    return *this;
  }
  smartPtr& operator=(T* object) {
    if (object != nullptr) add_ref(object);
    T* old = m_object;
    m_object = object;
    if (old != nullptr) release_ref(old);
    return *this;
  }

  void reset() {
    T* old = m_object;
    m_object = nullptr;
    if (old != nullptr) release_ref(old);
  }

  T* get() const { return m_object; }
  bool isNull() const { return m_object == nullptr; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  friend bool operator==(const smartPtr& a, const smartPtr& b) { return a.m_object == b.m_object; }
  friend bool operator==(const smartPtr& a, const T* b) { return a.m_object == b; }

 private:
  T* m_object = nullptr;
};

}  // namespace zqv::util
