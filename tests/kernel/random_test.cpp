#include "kernel/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "util/handle.h"

using namespace zqv;

namespace {

TEST(NextRandom, KnownSequences) {
  SetRandomSeed(1);
  EXPECT_EQ(NextRandom(), 41);
  EXPECT_EQ(NextRandom(), 18467);
  EXPECT_EQ(NextRandom(), 6334);
  EXPECT_EQ(NextRandom(), 26500);
  SetRandomSeed(0);
  EXPECT_EQ(NextRandom(), 38);
  EXPECT_EQ(NextRandom(), 7719);

  std::vector<int32_t> first;
  std::vector<int32_t> second;
  SetRandomSeed(55);
  for (int i = 0; i < 100; ++i) first.push_back(NextRandom());
  SetRandomSeed(55);
  for (int i = 0; i < 100; ++i) second.push_back(NextRandom());
  EXPECT_EQ(first, second);
  for (int32_t value : first) {
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
  }
}

// Threads drawing at once each take whole steps of the one sequence: after
// all their draws the seed is where as many draws on one thread leave it.
TEST(NextRandom, ThreadsTakeWholeStepsOfOneSequence) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 20000;
  SetRandomSeed(7);
  for (int i = 0; i < kThreads * kDraws; ++i) NextRandom();
  const uint32_t expected = GetRandomSeed();
  SetRandomSeed(7);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kDraws; ++i) NextRandom();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(GetRandomSeed(), expected) << "a draw was lost to another thread's";
}

TEST(RandomSeed, NextStepsTheSignedStateAndKeepsTheProduct) {
  // Reference values from an independent big-integer implementation.
  cRandomSeed seed;
  seed.m_state = 1;
  EXPECT_EQ(seed.next(), INT64_C(5180492295206395165));
  EXPECT_EQ(seed.next(), INT64_C(2586950713725923525));
  EXPECT_EQ(seed.next(), INT64_C(3968523955086520050));
  EXPECT_EQ(seed.m_state, INT64_C(3968523955086520050));
  // The right shifts carry the sign.
  seed.m_state = -5;
  EXPECT_EQ(seed.next(), INT64_C(4961046764852367761));
}

TEST(RandomGenerator, Defaults) {
  cRandom<int> ints(1);
  EXPECT_EQ(ints.GetMinimum(), 0);
  EXPECT_EQ(ints.GetMaximum(), 0x7FFFFFFE);
  EXPECT_EQ(ints.GetRange(), 0x7FFFFFFF);
  cRandom<float> floats(1);
  EXPECT_EQ(floats.GetMaximum(), 10000000.0f);
  EXPECT_EQ(floats.GetPrecision(), 100000.0f);
  EXPECT_EQ(floats.GetRange(), 999999995904LL);
}

TEST(RandomGenerator, IntegersStayInTheirRange) {
  cRandom<int> fixed(12345);
  fixed.SetRange(5, 5);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(fixed.Next(), 5);

  cRandom<int> digits(12345);
  digits.SetRange(0, 9);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const int value = digits.Next();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 9);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 10u);

  // Bounds given either way round draw from the same values.
  for (auto bounds : {std::pair{-3, -8}, std::pair{-8, -3}}) {
    cRandom<int> reversed(7);
    reversed.SetRange(bounds.first, bounds.second);
    EXPECT_EQ(reversed.GetRange(), 6);
    std::set<int> values;
    for (int i = 0; i < 200; ++i) values.insert(reversed.Next());
    EXPECT_EQ(values, (std::set<int>{-8, -7, -6, -5, -4, -3}));
  }
  cRandom<int> up(31);
  cRandom<int> down(31);
  up.SetRange(0, 10);
  down.SetRange(10, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(down.Next(), up.Next());

  cRandom<int> wide(99);
  wide.SetRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_EQ(wide.GetRange(), int64_t{1} << 32) << "no overflow in the span";
}

TEST(RandomGenerator, FloatsComeInStepsOfThePrecision) {
  cRandom<float> generator(2024);
  generator.SetPrecision(8.0f);
  generator.SetRange(0.0f, 2.0f);
  EXPECT_EQ(generator.GetRange(), 17);
  std::set<float> seen;
  for (int i = 0; i < 1000; ++i) {
    const float value = generator.Next();
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 2.0f);
    EXPECT_EQ(value * 8.0f, std::floor(value * 8.0f)) << value << " is not a multiple of 0.125";
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 17u);

  cRandom<float> reversed(2024);
  reversed.SetPrecision(8.0f);
  reversed.SetRange(2.0f, 0.0f);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(seen.count(reversed.Next()));
}

TEST(RandomGenerator, SameSeedSameSequenceAndSharedSeedsAdvanceTogether) {
  cRandom<int> a(42);
  cRandom<int> b(42);
  std::vector<int> fromA;
  for (int i = 0; i < 20; ++i) {
    fromA.push_back(a.Next());
    EXPECT_EQ(b.Next(), fromA.back());
  }

  cRandom<int> single(7);
  cRandom<int> left(7);
  cRandom<int> right(1);
  right.Seed().Assign(left.Seed());  // right now shares left's state; its own seed goes
  EXPECT_EQ(right.Seed().Get(), left.Seed().Get());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(left.Next(), single.Next());
    EXPECT_EQ(right.Next(), single.Next());
  }
}

TEST(RandomGenerator, ZeroSeedStillMoves) {
  // The steps alone would keep 0 at 0; -1 reaches 0 after one step.
  for (int64_t seed : {int64_t{0}, int64_t{-1}}) {
    cRandom<int> generator(seed);
    std::set<int> values;
    for (int i = 0; i < 1000; ++i) values.insert(generator.Next());
    EXPECT_GT(values.size(), 900u) << seed;
  }
  cRandom<float> floats(0);
  floats.SetPrecision(8.0f);
  floats.SetRange(0.0f, 2.0f);
  std::set<float> values;
  for (int i = 0; i < 1000; ++i) values.insert(floats.Next());
  EXPECT_EQ(values.size(), 17u);
}

// The sequences of other seeds, as they were before zero seeds were mended.
TEST(RandomGenerator, KnownSequence) {
  cRandom<int> generator(1);
  std::vector<int> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(generator.Next());
  EXPECT_EQ(drawn, (std::vector<int>{423000501, 249631925, 1068858872, 2002357051}));
}

struct sPoint {
  float x;
  float y;
};

TEST(RandomPoints, ScatterGridPointsPutsOnePointInEveryCell) {
  std::vector<sPoint> points = {{-1.0f, -1.0f}};
  EXPECT_EQ(ScatterGridPoints(points, 10.0f, 6.0f, 2.0f), 15u);
  ASSERT_EQ(points.size(), 16u);
  size_t index = 1;
  for (float a = 0; a < 10.0f; a += 2.0f) {
    for (float b = 0; b < 6.0f; b += 2.0f, ++index) {
      const sPoint& p = points[index];
      EXPECT_GE(p.x, a);
      EXPECT_LE(p.x, a + 2.0f);
      EXPECT_GE(p.y, b);
      EXPECT_LE(p.y, b + 2.0f);
      EXPECT_EQ(p.x * 8.0f, std::floor(p.x * 8.0f));
    }
  }
  // The last column is clamped to the extent.
  std::vector<sPoint> clamped;
  ScatterGridPoints(clamped, 3.0f, 1.0f, 2.0f);
  ASSERT_EQ(clamped.size(), 2u);
  EXPECT_LE(clamped[1].x, 3.0f);
  EXPECT_LE(clamped[1].y, 1.0f);
  EXPECT_EQ(ScatterGridPoints(clamped, 3.0f, 1.0f, 0.0f), 0u) << "a cell of 0 gives nothing";
}

TEST(RandomPoints, PickSpacedPoints) {
  std::vector<sPoint> source;
  for (int i = 0; i < 10; ++i) source.push_back({static_cast<float>(i), 0.0f});
  std::vector<sPoint> result;
  EXPECT_EQ(PickSpacedPoints(source, result, 4, 0.0f), 4u) << "a distance of 0 accepts every drawn point";
  EXPECT_EQ(source.size(), 6u);
  EXPECT_EQ(result.size(), 4u);

  std::vector<sPoint> spaced;
  EXPECT_EQ(PickSpacedPoints(source, spaced, 100, 100.0f), 1u) << "all points lie within 100 of the first";
  EXPECT_TRUE(source.empty()) << "every drawn point leaves the source";

  std::vector<sPoint> none;
  EXPECT_EQ(PickSpacedPoints(source, none, 5, 0.0f), 0u);
}

struct sTracked : cHandleTarget {
  explicit sTracked(int* deaths = nullptr) : m_deaths(deaths) {}
  ~sTracked() {
    if (m_deaths != nullptr) ++*m_deaths;
  }
  int* m_deaths;
};

TEST(Handle, CountsInStepsOfTwo) {
  sTracked object;
  {
    cHandle<sTracked> first = cHandle<sTracked>::Acquire(&object);
    ASSERT_NE(object.cell, nullptr);
    EXPECT_EQ(*object.cell, 2);
    cHandle<sTracked> second = cHandle<sTracked>::Acquire(&object);
    EXPECT_EQ(*object.cell, 4);
    EXPECT_EQ(first.GetCounter(), second.GetCounter());
    EXPECT_EQ(second.Get(), &object);
    first.Release();
    EXPECT_EQ(*object.cell, 2);
    EXPECT_EQ(first.Get(), nullptr) << "a released handle is empty";
    first.Release();  // nothing for an empty handle
    EXPECT_EQ(*object.cell, 2);
    cHandle<sTracked> copy = second;
    EXPECT_EQ(*object.cell, 4);
  }
  EXPECT_EQ(object.cell, nullptr) << "the last handle leaves the object untracked";
  EXPECT_EQ(cHandle<sTracked>::Acquire(nullptr).Get(), nullptr);
}

TEST(Handle, SeesTheObjectDestroyed) {
  auto* object = new sTracked();
  cHandle<sTracked> handle = cHandle<sTracked>::Acquire(object);
  int32_t* counter = handle.GetCounter();
  delete object;
  EXPECT_EQ(*counter, 3);
  EXPECT_EQ(handle.Get(), nullptr);
  cHandle<sTracked> copy = handle;
  EXPECT_EQ(copy.Get(), nullptr) << "no reference to a destroyed object";
  EXPECT_EQ(copy.GetCounter(), nullptr);
  handle.Release();  // frees the counter without touching the object
  EXPECT_EQ(handle.GetCounter(), nullptr);

  // What a destructor does: mark, then the object is gone.
  auto* marked = new sTracked();
  cHandle<sTracked> other = cHandle<sTracked>::Acquire(marked);
  cHandle<sTracked>::MarkDestroyed(marked);
  EXPECT_EQ(other.Get(), nullptr);
  delete marked;
  EXPECT_EQ(*other.GetCounter(), 3) << "marking twice keeps one handle and the mark";
}

TEST(Handle, SharedHandlesDeleteWithTheLast) {
  int deaths = 0;
  auto* object = new sTracked(&deaths);
  {
    cHandleShared<sTracked> first = cHandleShared<sTracked>::Acquire(object);
    {
      cHandleShared<sTracked> second;
      second.Assign(first);
      EXPECT_EQ(*object->cell, 4);
    }
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);

  // Assign lets go of the previous object.
  int deathsA = 0;
  int deathsB = 0;
  cHandleShared<sTracked> a = cHandleShared<sTracked>::Acquire(new sTracked(&deathsA));
  cHandleShared<sTracked> b = cHandleShared<sTracked>::Acquire(new sTracked(&deathsB));
  a.Assign(b);
  EXPECT_EQ(deathsA, 1);
  EXPECT_EQ(a.Get(), b.Get());
  a.Assign(a);
  EXPECT_NE(a.Get(), nullptr);
  a.Release();
  b.Release();
  EXPECT_EQ(deathsB, 1);
}

TEST(Handle, SharedHandleOfADestroyedObjectDeletesNothing) {
  int deaths = 0;
  auto* object = new sTracked(&deaths);
  cHandleShared<sTracked> shared = cHandleShared<sTracked>::Acquire(object);
  delete object;  // someone else destroyed it
  EXPECT_EQ(deaths, 1);
  cHandleShared<sTracked> target = cHandleShared<sTracked>::Acquire(new sTracked(&deaths));
  target.Assign(shared);
  EXPECT_EQ(deaths, 2) << "the target's own object went with its last handle";
  EXPECT_EQ(target.Get(), nullptr) << "assigning a destroyed object leaves the target empty";
  EXPECT_EQ(target.GetCounter(), nullptr);
  shared.Release();
  EXPECT_EQ(deaths, 2) << "no second deletion";
}

}  // namespace
