#include "kernel/locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kernel/lock_against_order.h"
#include "kernel/named_signal.h"

using namespace zqv;

namespace {

bool TryFromOtherThread(cXCriticalSection& lock) {
  bool got = false;
  std::thread t([&] {
    got = lock.TryLock();
    if (got) lock.Unlock();
  });
  t.join();
  return got;
}

TEST(CriticalSection, RecursiveLockNeedsMatchingUnlocks) {
  cXCriticalSection lock;
  lock.Lock();
  lock.Lock();
  EXPECT_FALSE(TryFromOtherThread(lock));
  lock.Unlock();
  EXPECT_FALSE(TryFromOtherThread(lock)) << "one unlock of two must keep the lock held";
  lock.Unlock();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(CriticalSection, TryLockOnOwnLockRecurses) {
  cXCriticalSection lock;
  lock.Lock();
  ASSERT_TRUE(lock.TryLock());
  lock.Unlock();
  EXPECT_FALSE(TryFromOtherThread(lock));
  lock.Unlock();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(ScopedLock, EarlyReleaseUnlocksOnce) {
  cXCriticalSection lock;
  lock.Lock();  // held once by the test itself
  {
    cXScopedLock guard(&lock);
    guard.Release();
    EXPECT_FALSE(guard.Owns());
  }
  // The guard's lock and release are balanced; the test's own hold remains.
  EXPECT_FALSE(TryFromOtherThread(lock));
  lock.Unlock();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(Semaphore, TwoSignalsReleaseExactlyTwoWaits) {
  cSemaphore sem;
  sem.Signal();
  sem.Signal();
  sem.Wait();
  sem.Wait();
  std::atomic<bool> third{false};
  std::thread t([&] {
    sem.Wait();
    third = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(third.load()) << "a third wait must block";
  sem.Signal();
  t.join();
  EXPECT_TRUE(third.load());
}

TEST(Semaphore, ModifyWakesEveryWaiter) {
  cSemaphore sem;
  std::atomic<int> woken{0};
  std::thread a([&] {
    sem.Wait();
    ++woken;
  });
  std::thread b([&] {
    sem.Wait();
    ++woken;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sem.Modify([](int& count) { count = 2; });
  a.join();
  b.join();
  EXPECT_EQ(woken.load(), 2);
  EXPECT_EQ(sem.GetCount(), 0);
}

TEST(Semaphore, WaitUntilSleepsTillThePredicateHoldsAndLeavesTheCount) {
  cSemaphore sem;
  sem.WaitUntil([](int count) { return count == 0; });  // holds already: returns at once
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    sem.WaitUntil([](int count) { return count == 3; });
    done = true;
  });
  for (int i = 0; i < 2; ++i) sem.Modify([](int& count) { ++count; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(done.load()) << "two of three uploads must not release the loader";
  sem.Signal();
  waiter.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(sem.GetCount(), 3) << "waiting until a count consumes nothing";
}

TEST(NamedSignal, ClearEmptiesTheValueAndWakesItsWaiters) {
  cNamedSignal signal;
  signal.Set("end");
  signal.WaitFor("end");  // already there: returns at once
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    signal.WaitFor("");
    woken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woken.load());
  signal.Clear();
  waiter.join();
  EXPECT_EQ(signal.Get(), "");
}

// The lock-order check: ranked locks in rising rank pass; a lower rank
// taken under a higher one is reported with both names, before waiting.
TEST(LockOrder, ALowerRankUnderAHigherOneIsReported) {
#ifndef ZQV_LOCK_CHECK
  GTEST_SKIP() << "built without the lock-order check";
#else
  static std::string reported;  // the handler is a plain function
  reported.clear();
  SetLockOrderHandler([](const char* taking, int32_t takingRank, const char* held, int32_t heldRank) {
    reported += std::string(taking) + " " + std::to_string(takingRank) + " under " + held + " " +
                std::to_string(heldRank) + ";";
  });
  cXCriticalSection device(LOCK_RANK_DEVICE, "device");
  cXCriticalSection list(LOCK_RANK_BUFFER_LIST, "list");
  cXCriticalSection buffer(LOCK_RANK_BUFFER, "buffer");
  cXCriticalSection other(LOCK_RANK_BUFFER, "other buffer");
  cXCriticalSection plain;
  {
    cXScopedLock a(device);
    cXScopedLock b(list);
    cXScopedLock c(buffer);
    cXScopedLock d(other);   // the same rank: instances are not ordered
    cXScopedLock e(device);  // held already: taken again freely
    cXScopedLock f(plain);   // unranked
  }
  EXPECT_EQ(reported, "");
  {
    cXScopedLock a(buffer);
    LockAgainstTheOrder(device);
    device.Unlock();
  }
  EXPECT_EQ(reported, "device 10 under buffer 40;");
  reported.clear();
  // Released early and out of order: the book follows.
  {
    cXScopedLock a(list);
    cXScopedLock b(buffer);
    a.Release();
    LockAgainstTheOrder(list);  // under buffer now
    b.Release();
    list.Unlock();
  }
  EXPECT_EQ(reported, "list 30 under buffer 40;");
  reported.clear();
  {
    cXScopedLock a(buffer);
    EXPECT_TRUE(device.TryLock()) << "a try never waits: booked, not reported";
    device.Unlock();
  }
  {
    cXScopedLock a(device);  // nothing held any more
  }
  EXPECT_EQ(reported, "");
  SetLockOrderHandler(nullptr);
#endif
}

}  // namespace
