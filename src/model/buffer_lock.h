// A buffer's CPU lock held for a scope: empty when the lock was refused (or
// there is no buffer), released at the end of the scope or by Release, so
// no early return leaves a buffer locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/buffer.h"

namespace zqv {

template <typename T>
class cLockedElements {
 public:
  cLockedElements(cBaseBuffer* buffer, int32_t mode)
      : m_buffer(buffer), m_data(buffer != nullptr ? static_cast<T*>(buffer->Lock(mode)) : nullptr) {}
  ~cLockedElements() { Release(); }
  cLockedElements(const cLockedElements&) = delete;
  cLockedElements& operator=(const cLockedElements&) = delete;

  void Release() {
    if (m_data != nullptr) m_buffer->Unlock();
    m_data = nullptr;
  }

  explicit operator bool() const { return m_data != nullptr; }
  T* Get() const { return m_data; }
  T& operator[](size_t i) const { return m_data[i]; }

 private:
  cBaseBuffer* m_buffer;
  T* m_data;
};

}  // namespace zqv
