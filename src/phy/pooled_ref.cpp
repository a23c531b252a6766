#include "phy/pooled_ref.h"

#include <bit>

namespace zqv::phy {

PooledRefCountPool& PooledRefCountPool::instance() {
  // Never destroyed: tokens in objects that outlive static destruction may
  // still give their cells back.
  static PooledRefCountPool* pool = new PooledRefCountPool;
  return *pool;
}

PooledRefCountPool::~PooledRefCountPool() { clear(); }

PooledRefCount* PooledRefCountPool::acquire() {
  if (m_free.empty()) return new PooledRefCount(0);
  PooledRefCount* cell = m_free.back();
  m_free.pop_back();
  return cell;
}

void PooledRefCountPool::release(PooledRefCount* cell) {
  if (cell == nullptr) return;
  if (m_free.size() == m_free.capacity()) m_free.reserve(std::bit_ceil(m_free.size() + 1));
  m_free.push_back(cell);
}

void PooledRefCountPool::clear() {
  for (PooledRefCount* cell : m_free) delete cell;
  m_free.clear();
}

void PooledRefPtr::give_back(PooledRefCount* cell) { PooledRefCountPool::instance().release(cell); }

void PooledRefPtr::release() {
  if (m_cell == nullptr || *m_cell == 0) return;
  if (--*m_cell == 0) PooledRefCountPool::instance().release(m_cell);
  m_cell = nullptr;
}

}  // namespace zqv::phy
