// Change tokens.
//
// A token (PooledRefPtr) is a counted pointer to a reference-count cell.
// Whoever changes a piece of state gives its token a freshly acquired cell;
// whoever caches something derived from it keeps a copy of the token it was
// computed from. The cache is current exactly when both hold the same cell.
// Cells whose count reaches 0 return to the pool and are handed out again,
// so marking a change costs no heap allocation once the pool has warmed up.
// A cell still held by any token is never handed out, so an old state can
// never be taken for a new one. Each thread has its own pool (a world and
// its geoms are stepped by one thread at a time), so nothing is locked; a
// cell taken on one thread may go back to another thread's pool. When a
// thread ends, its pool's free cells go to one shared list (under its own
// mutex) that the next thread's new pool takes over, so threads that come
// and go (a loader's worker per table load) neither leak nor pile up cells.
#pragma once

#include <cstdint>
#include <vector>

namespace zqv::phy {

using PooledRefCount = int32_t;

struct PoolThreadOwner;

class PooledRefCountPool {
 public:
  // This thread's pool, created on first use (with the free cells of the
  // threads that have ended) and handed back when the thread ends. Its
  // address is kept in a plain pointer so the common call is one load.
  static PooledRefCountPool& instance() {
    PooledRefCountPool* const pool = s_instance;
    return pool != nullptr ? *pool : create_instance();
  }

  PooledRefCountPool() = default;
  PooledRefCountPool(const PooledRefCountPool&) = delete;
  PooledRefCountPool& operator=(const PooledRefCountPool&) = delete;
  ~PooledRefCountPool();

  // The most recently released cell, or a new one; its count is 0.
  PooledRefCount* acquire() {
    if (m_count == 0) return new PooledRefCount(0);
    return m_free[--m_count];
  }
  // Puts a cell with count 0 back on the free list; null is ignored.
  void release(PooledRefCount* cell) {
    if (cell == nullptr) return;
    if (m_count == m_capacity) grow();
    m_free[m_count++] = cell;
  }
  // Frees every cell on the free list.
  void clear();

  uint32_t free_count() const { return m_count; }
  uint32_t free_capacity() const { return m_capacity; }

 private:
  friend struct PoolThreadOwner;

  static PooledRefCountPool& create_instance();
  // Doubles the free list's room (to a power of two).
  void grow();

  static inline thread_local PooledRefCountPool* s_instance = nullptr;

  PooledRefCount** m_free = nullptr;  // the last entry goes out next
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
};

class PooledRefPtr {
 public:
  PooledRefPtr() = default;
  PooledRefPtr(const PooledRefPtr& other) { assign(other.m_cell); }
  PooledRefPtr& operator=(const PooledRefPtr& other) {
    assign(other.m_cell);
    return *this;
  }
  ~PooledRefPtr() { release(); }

  // Counts the new cell before dropping the old one, so assigning a token
  // its own cell is harmless. A cell whose count reaches 0 goes back to the
  // pool.
  void assign(PooledRefCount* cell) {
    if (cell != nullptr) ++*cell;
    hold(cell);
  }
  // Gives the token a fresh cell that no cache holds: marks a change.
  void renew() {
    PooledRefCount* const cell = PooledRefCountPool::instance().acquire();
    ++*cell;  // never null: no test for it on this path
    hold(cell);
  }
  // Drops the token's count and leaves it null. A cell whose count is
  // already 0 is left alone.
  void release();

  PooledRefCount* get() const { return m_cell; }
  friend bool operator==(const PooledRefPtr& a, const PooledRefPtr& b) { return a.m_cell == b.m_cell; }

 private:
  // Takes cell, already counted, in place of the token's own cell, whose
  // count drops.
  void hold(PooledRefCount* cell) {
    PooledRefCount* old = m_cell;
    m_cell = cell;
    if (old != nullptr && *old > 0 && --*old == 0) give_back(old);
  }
  // Out of line: the rare path of assign.
  static void give_back(PooledRefCount* cell);

  PooledRefCount* m_cell = nullptr;
};

// A token holding a freshly acquired cell.
inline PooledRefPtr fresh_token() {
  PooledRefPtr token;
  token.renew();
  return token;
}

}  // namespace zqv::phy
