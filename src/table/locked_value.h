// A value beside its own recursive lock: the table's action slots and
// per-player sums, written on the main thread and read on the physics
// thread. Every single read or write takes the lock; a read followed by a
// write takes it twice unless the caller holds getLock() around both.
#pragma once

#include "kernel/locks.h"

namespace zqv {

template <class T>
class cLockedValue {
 public:
  cLockedValue() = default;
  cLockedValue(const cLockedValue&) = delete;
  cLockedValue& operator=(const cLockedValue&) = delete;

  T& set(const T& value) {
    cXScopedLock lock(m_lock);
    m_value = value;
    return m_value;
  }
  T get() const {
    cXScopedLock lock(m_lock);
    return m_value;
  }
  bool equals(const T& value) const {
    cXScopedLock lock(m_lock);
    return m_value == value;
  }

  // For a read and a write under one hold of the lock.
  cXCriticalSection& getLock() const { return m_lock; }
  T& value() { return m_value; }

 private:
  mutable cXCriticalSection m_lock;
  T m_value{};
};

}  // namespace zqv
