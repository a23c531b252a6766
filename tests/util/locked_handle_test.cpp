#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "util/handle.h"

using namespace zqv;

namespace {

using zqv::util::Handle;
using zqv::util::SharedHandle;

struct Shared : util::handleAbleLocked {
  int value = 7;
};

struct Owned : util::handleAbleLocked {
  explicit Owned(int* deaths) : deaths(deaths) {}
  ~Owned() { ++*deaths; }
  int* deaths;
};

// Threads that make, copy and drop handles of one object at once keep its
// cell's count right (under ThreadSanitizer: without a race).
TEST(LockedHandle, CountsStayRightWhenThreadsCopyAndDropAtOnce) {
  Shared object;
  Handle<Shared> kept(&object);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&object, &kept] {
      for (int i = 0; i < 2000; ++i) {
        Handle<Shared> made(&object);
        Handle<Shared> copied = kept;
        Handle<Shared> moved(std::move(made));
        if (copied.get() == nullptr || moved->value != 7) ADD_FAILURE();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(kept.cell(), nullptr);
  EXPECT_EQ(*kept.cell(), util::kHandleStep);  // only "kept" is left
}

// An object destroyed while other threads hold and copy its handles: they
// all read it as gone afterwards and the cell is freed once.
TEST(LockedHandle, DeathSeenByEveryThreadsHandles) {
  std::optional<Shared> object(std::in_place);
  Handle<Shared> first(&*object);
  std::vector<Handle<Shared>> held(4, first);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&held, t] {
      for (int i = 0; i < 2000; ++i) {
        // A weak handle does not keep its object alive: only the cell is
        // looked at here, never the object the main thread is destroying.
        Handle<Shared> copy = held[t];
        if (copy.isAlive() && copy.cell() != held[t].cell()) ADD_FAILURE();
      }
    });
  }
  object.reset();
  for (std::thread& thread : threads) thread.join();
  for (const Handle<Shared>& handle : held) EXPECT_EQ(handle.get(), nullptr);
  EXPECT_EQ(first.get(), nullptr);
}

TEST(LockedHandle, LastSharedHandleDeletesTheObjectOnce) {
  int deaths = 0;
  {
    SharedHandle<Owned> owner = SharedHandle<Owned>::Acquire(new Owned(&deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
      threads.emplace_back([&owner] {
        for (int i = 0; i < 500; ++i) {
          SharedHandle<Owned> copy = owner;
          if (copy.get() == nullptr) ADD_FAILURE();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

}  // namespace
