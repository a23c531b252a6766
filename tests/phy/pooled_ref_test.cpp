#include "phy/pooled_ref.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace zqv;

namespace {

using zqv::phy::PooledRefCount;
using zqv::phy::PooledRefCountPool;
using zqv::phy::PooledRefPtr;

PooledRefCountPool& Pool() { return PooledRefCountPool::instance(); }

TEST(TokenPool, EmptyPoolMakesNewCellCountedByItsToken) {
  Pool().clear();
  PooledRefCount* cell = Pool().acquire();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(*cell, 0);
  PooledRefPtr token;
  token.assign(cell);
  EXPECT_EQ(*cell, 1);
}

TEST(TokenPool, ReleasedCellIsNextAcquiredLastInFirstOut) {
  PooledRefPtr a;
  PooledRefPtr b;
  a.renew();
  b.renew();
  PooledRefCount* cell_a = a.get();
  PooledRefCount* cell_b = b.get();
  a.release();
  b.release();
  EXPECT_EQ(a.get(), nullptr);
  PooledRefCount* first = Pool().acquire();
  PooledRefCount* second = Pool().acquire();
  EXPECT_EQ(first, cell_b) << "the last cell released goes out first";
  EXPECT_EQ(second, cell_a);
  Pool().release(second);
  Pool().release(first);
}

TEST(TokenPool, HeldCellIsNeverHandedOutAgain) {
  PooledRefPtr state = zqv::phy::fresh_token();
  PooledRefPtr cache = state;
  PooledRefCount* held = state.get();
  state.renew();  // the state moves on, the cache still holds the old cell
  std::set<PooledRefCount*> seen;
  std::vector<PooledRefPtr> churn(64);
  for (int round = 0; round < 4; ++round) {
    for (PooledRefPtr& token : churn) {
      token.renew();
      seen.insert(token.get());
    }
    for (PooledRefPtr& token : churn) token.release();
    state.renew();
    seen.insert(state.get());
  }
  EXPECT_EQ(seen.count(held), 0u);
  EXPECT_EQ(*held, 1);
  EXPECT_FALSE(cache == state);
}

TEST(TokenPool, FreeListCapacityGrowsByPowersOfTwo) {
  Pool().clear();
  std::vector<PooledRefPtr> tokens(5);
  for (PooledRefPtr& token : tokens) token.renew();
  for (PooledRefPtr& token : tokens) token.release();
  EXPECT_EQ(Pool().free_count(), 5u);
  EXPECT_EQ(Pool().free_capacity() & (Pool().free_capacity() - 1), 0u);
  EXPECT_GE(Pool().free_capacity(), 5u);
}

// A thread that ends gives its free cells back: the next thread's pool
// starts with them instead of the old pool being lost with its thread.
TEST(TokenPool, AnEndedThreadsCellsGoToTheNextThreadsPool) {
  std::set<PooledRefCount*> given;
  std::thread([&given] {
    std::vector<PooledRefPtr> tokens(50);
    for (PooledRefPtr& token : tokens) {
      token.renew();
      given.insert(token.get());
    }
  }).join();  // the tokens go back to the pool before the thread ends
  ASSERT_EQ(given.size(), 50u);

  std::set<PooledRefCount*> taken;
  std::thread([&taken] {
    PooledRefCountPool& pool = Pool();
    std::vector<PooledRefCount*> cells;
    while (pool.free_count() > 0) cells.push_back(pool.acquire());
    taken.insert(cells.begin(), cells.end());
    for (PooledRefCount* cell : cells) pool.release(cell);
  }).join();
  for (PooledRefCount* cell : given) EXPECT_EQ(taken.count(cell), 1u) << "a cell of the ended thread was lost";
}

TEST(Token, AssigningOwnCellKeepsCountAndCell) {
  PooledRefPtr token = zqv::phy::fresh_token();
  PooledRefCount* cell = token.get();
  token.assign(cell);
  PooledRefPtr& same = token;
  token = same;
  EXPECT_EQ(token.get(), cell);
  EXPECT_EQ(*cell, 1);
}

TEST(Token, EqualityIsIdentityOfCells) {
  PooledRefPtr a;
  PooledRefPtr b;
  PooledRefCount* cell = Pool().acquire();
  a.assign(cell);
  b.assign(cell);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(*cell, 2);
  b.renew();
  EXPECT_FALSE(a == b);
  EXPECT_EQ(*cell, 1);
}

TEST(Token, ReleaseOfZeroCountCellChangesNothing) {
  PooledRefPtr token = zqv::phy::fresh_token();
  PooledRefCount* cell = token.get();
  const uint32_t free_before = Pool().free_count();
  *cell = 0;  // as if its count had been dropped elsewhere
  token.release();
  EXPECT_EQ(token.get(), cell);
  EXPECT_EQ(Pool().free_count(), free_before);
  *cell = 1;  // restore so the destructor returns it normally
}

TEST(Token, ReleaseWithOtherHoldersLeavesCellInUse) {
  PooledRefPtr a = zqv::phy::fresh_token();
  PooledRefPtr b = a;
  PooledRefCount* cell = a.get();
  const uint32_t free_before = Pool().free_count();
  a.release();
  EXPECT_EQ(a.get(), nullptr) << "a released token must not keep pointing at the cell";
  EXPECT_EQ(*cell, 1);
  EXPECT_EQ(Pool().free_count(), free_before);
}

}  // namespace
