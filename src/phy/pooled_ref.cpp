#include "phy/pooled_ref.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <vector>

namespace zqv::phy {

namespace {

// The free cells of pools whose threads have ended, until a new pool takes
// them over. Never destroyed, so it stays reachable while threads still end
// during the program's exit (the static thread pools' workers).
struct sEndedThreadCells {
  std::mutex lock;
  std::vector<PooledRefCount*> cells;
};

sEndedThreadCells& EndedThreadCells() {
  static sEndedThreadCells* const shared = new sEndedThreadCells;
  return *shared;
}

// Set once this thread's pool has been handed back: a token released later
// in the thread's end gets a pool of its own that takes no shared cells.
thread_local bool t_poolHandedBack = false;

}  // namespace

// Hands the thread's pool back when the thread ends.
struct PoolThreadOwner {
  PooledRefCountPool* pool = nullptr;
  ~PoolThreadOwner() {
    t_poolHandedBack = true;
    if (pool == nullptr) return;
    {
      sEndedThreadCells& ended = EndedThreadCells();
      std::lock_guard<std::mutex> guard(ended.lock);
      ended.cells.insert(ended.cells.end(), pool->m_free, pool->m_free + pool->m_count);
    }
    pool->m_count = 0;
    if (PooledRefCountPool::s_instance == pool) PooledRefCountPool::s_instance = nullptr;
    delete pool;
    pool = nullptr;
  }
};

namespace {

thread_local PoolThreadOwner t_poolOwner;

}  // namespace

// Both rare paths stay out of the inlined fast ones.
[[gnu::noinline]] PooledRefCountPool& PooledRefCountPool::create_instance() {
  auto* pool = new PooledRefCountPool;
  if (!t_poolHandedBack) {
    std::vector<PooledRefCount*> cells;
    {
      sEndedThreadCells& ended = EndedThreadCells();
      std::lock_guard<std::mutex> guard(ended.lock);
      cells.swap(ended.cells);
    }
    for (PooledRefCount* cell : cells) pool->release(cell);
    t_poolOwner.pool = pool;
  }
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
