#include "phy/pooled_ref.h"

#include <algorithm>
#include <bit>

namespace zqv::phy {

// Both rare paths stay out of the inlined fast ones.
[[gnu::noinline]] PooledRefCountPool& PooledRefCountPool::create_instance() {
  // Never destroyed: tokens in objects that outlive the thread's (or the
  // program's) end may still give their cells back.
  auto* pool = new PooledRefCountPool;
  s_instance = pool;
  return *pool;
}

PooledRefCountPool::~PooledRefCountPool() {
  clear();
  delete[] m_free;
}

[[gnu::noinline]] void PooledRefCountPool::grow() {
  const uint32_t capacity = std::bit_ceil(m_count + 1);
  PooledRefCount** const cells = new PooledRefCount*[capacity];
  std::copy(m_free, m_free + m_count, cells);
  delete[] m_free;
  m_free = cells;
  m_capacity = capacity;
}

void PooledRefCountPool::clear() {
  for (uint32_t i = 0; i < m_count; ++i) delete m_free[i];
  m_count = 0;
}

void PooledRefPtr::give_back(PooledRefCount* cell) { PooledRefCountPool::instance().release(cell); }

void PooledRefPtr::release() {
  if (m_cell == nullptr || *m_cell == 0) return;
  if (--*m_cell == 0) PooledRefCountPool::instance().release(m_cell);
  m_cell = nullptr;
}

}  // namespace zqv::phy
