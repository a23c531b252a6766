#include "minigame/framework/util/functor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigame/framework/util/binder.h"

namespace {

using zqv::util::BinderFirst;
using zqv::util::bindFirst;
using zqv::util::BlockAllocator;
using zqv::util::Functor;
using zqv::util::FunctorHandler;
using zqv::util::FunctorImpl;
using zqv::util::Handle;
using zqv::util::smartPtr;

struct Target {
  virtual ~Target() = default;
  virtual void hit(int value) { log.push_back("base " + std::to_string(value)); }
  void other(int value) { log.push_back("other " + std::to_string(value)); }
  std::vector<std::string> log;
};

struct Override : Target {
  void hit(int value) override { log.push_back("override " + std::to_string(value)); }
};

struct FirstBase {
  virtual ~FirstBase() = default;
  int first = 1;
};
struct SecondBase {
  virtual ~SecondBase() = default;
  void second(int value) { seen = value; }
  int seen = 0;
};
// Member pointers of the second base carry a this-adjustment.
struct TwoBases : FirstBase, SecondBase {
  void own(int value) { seen = -value; }
};

struct Counted : zqv::util::refCounted<0> {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  void add(int value) { total += value; }
  int* deaths;
  int total = 0;
};

struct Thing : zqv::util::handleAble {};

int g_lastValue = 0;
void record(int bound, int value) { g_lastValue = bound * 100 + value; }
void recordOther(int bound, int value) { g_lastValue = bound * 1000 + value; }
void seeHandle(Handle<Thing> thing, int) { g_lastValue = thing.get() != nullptr ? 1 : 0; }

// The first blocks of a size class's free list.
std::vector<void*> freeListHead(int32_t sizeClass, int count) {
  std::vector<void*> blocks;
  for (auto* block = BlockAllocator::instance()->freeLists[sizeClass]; block != nullptr && count-- > 0;
       block = block->next) {
    blocks.push_back(block);
  }
  return blocks;
}

TEST(Functor, CopiesTakeAndReturnBlocksOfTheBindersSizeClass) {
  Target target;
  Functor<void(int)> original;
  bindFirst(&Target::hit, &target, original);
  using Binder = BinderFirst<void (Target::*)(int), Target*>;
  const int32_t sizeClass = BlockAllocator::sizeClassOf[sizeof(Binder)];
  const std::vector<void*> before = freeListHead(sizeClass, 8);
  ASSERT_EQ(before.size(), 8u);
  {
    Functor<void(int)> a = original;
    Functor<void(int)> b = a;
    Functor<void(int)> c = b;
    EXPECT_EQ(static_cast<void*>(a.impl), before[0]);
    EXPECT_EQ(static_cast<void*>(c.impl), before[2]);
    c(3);
  }
  EXPECT_EQ(freeListHead(sizeClass, 8), before);
  EXPECT_EQ(target.log, std::vector<std::string>{"base 3"});
}

TEST(Functor, EqualsComparesClassCallableAndBoundValue) {
  Target one;
  Target two;
  TwoBases both;
  auto member = [](auto method, auto object) {
    Functor<void(int)> f;
    bindFirst(method, object, f);
    return f;
  };
  auto free = [](void (*function)(int, int), int bound) {
    Functor<void(int)> f;
    bindFirst(function, bound, f);
    return f;
  };
  auto nested = [](const Functor<void(int, int)>& inner, int bound) {
    Functor<void(int)> f;
    bindFirst(inner, bound, f);
    return f;
  };
  const Functor<void(int, int)> innerA(new FunctorHandler<Functor<void(int, int)>, void (*)(int, int)>(&record));
  const Functor<void(int, int)> innerB(new FunctorHandler<Functor<void(int, int)>, void (*)(int, int)>(&recordOther));

  const Functor<void(int)> onOne = member(&Target::hit, &one);
  using TwoBasesMethod = void (TwoBases::*)(int);
  const TwoBasesMethod secondOfBoth = &TwoBases::second;
  struct Case {
    const char* what;
    Functor<void(int)> a;
    Functor<void(int)> b;
    bool equal;
  };
  const Case cases[] = {
      {"one member on two objects", onOne, member(&Target::hit, &two), false},
      {"two clones of one binder", onOne, Functor<void(int)>(onOne), true},
      {"two members on one object", onOne, member(&Target::other, &one), false},
      {"adjusted member of the second base, same object", member(secondOfBoth, &both), member(secondOfBoth, &both),
       true},
      {"adjusted member against the class's own", member(secondOfBoth, &both), member(&TwoBases::own, &both), false},
      {"free function, same bound value", free(&record, 4), free(&record, 4), true},
      {"free function, other bound value", free(&record, 4), free(&record, 5), false},
      {"nested functors equal by their own equals", nested(innerA, 1), nested(innerA, 1), true},
      {"nested functors over other functions", nested(innerA, 1), nested(innerB, 1), false},
      {"binders of different classes", onOne, free(&record, 4), false},
      {"empty against empty", Functor<void(int)>(), Functor<void(int)>(), true},
      {"empty against a binder", Functor<void(int)>(), onOne, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.equals(c.b), c.equal) << c.what;
    EXPECT_EQ(c.b.equals(c.a), c.equal) << c.what << " (reversed)";
  }

  Functor<void(int)> second = member(secondOfBoth, &both);
  second(7);
  EXPECT_EQ(both.seen, 7) << "the adjusted member runs on the second base";
  Functor<void(int)> viaNested = nested(innerB, 2);
  viaNested(5);
  EXPECT_EQ(g_lastValue, 2005);
}

TEST(Functor, BinderOverSmartPtrKeepsItsObjectUntilTheLastClone) {
  int deaths = 0;
  auto* object = new Counted(&deaths);
  Functor<void(int)> f;
  bindFirst(&Counted::add, smartPtr<Counted>(object), f);
  EXPECT_EQ(object->count, 1);
  Functor<void(int)> clone = f;
  EXPECT_EQ(object->count, 2);
  f.reset();
  EXPECT_EQ(deaths, 0);
  clone(4);
  EXPECT_EQ(object->total, 4);
  clone.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(Functor, CloneOverADeadHandleHoldsAnEmptyHandle) {
  auto* thing = new Thing();
  Functor<void(int)> f;
  bindFirst(&seeHandle, Handle<Thing>(thing), f);
  using Binder = BinderFirst<void (*)(Handle<Thing>, int), Handle<Thing>>;
  f(0);
  EXPECT_EQ(g_lastValue, 1);
  delete thing;
  f(0);
  EXPECT_EQ(g_lastValue, 0) << "the dead handle is passed on and reads as dead";
  Functor<void(int)> clone = f;
  EXPECT_EQ(static_cast<Binder*>(clone.impl)->bound().cell(), nullptr);
  EXPECT_NE(static_cast<Binder*>(f.impl)->bound().cell(), nullptr) << "the original keeps its cell";
}

TEST(Functor, MemberBinderRunsTheMostDerivedOverride) {
  Override target;
  Functor<void(int)> f;
  bindFirst(&Target::hit, static_cast<Target*>(&target), f);
  f(9);
  EXPECT_EQ(target.log, std::vector<std::string>{"override 9"});
}

TEST(Functor, BindFirstReplacesWhatTheDestinationHeld) {
  int deaths = 0;
  Functor<void(int)> f;
  bindFirst(&Counted::add, smartPtr<Counted>(new Counted(&deaths)), f);
  bindFirst(&record, 3, f);
  EXPECT_EQ(deaths, 1) << "the previous binder and its reference are gone";
  f(1);
  EXPECT_EQ(g_lastValue, 301);
}

TEST(Functor, HandlerCallsFreeFunctionsAndMembersOnTheFirstArgument) {
  using FreeHandler = FunctorHandler<Functor<void(int, int)>, void (*)(int, int)>;
  Functor<void(int, int)> free(new FreeHandler(&record));
  free(6, 7);
  EXPECT_EQ(g_lastValue, 607);
  EXPECT_TRUE(free.equals(Functor<void(int, int)>(new FreeHandler(&record))));
  EXPECT_FALSE(free.equals(Functor<void(int, int)>(new FreeHandler(&recordOther))));

  using MemberHandler = FunctorHandler<Functor<void(Target*, int)>, void (Target::*)(int)>;
  Override target;
  Functor<void(Target*, int)> member(new MemberHandler(&Target::hit));
  member(&target, 2);
  EXPECT_EQ(target.log, std::vector<std::string>{"override 2"});
}

TEST(Functor, BinderAllCallsWithEveryArgumentBound) {
  Target target;
  Functor<void()> f = zqv::util::bindAll(&Target::other, &target, 11);
  Functor<void()> clone = f;
  EXPECT_TRUE(clone.equals(f));
  EXPECT_FALSE(clone.equals(zqv::util::bindAll(&Target::other, &target, 12)));
  clone();
  EXPECT_EQ(target.log, std::vector<std::string>{"other 11"});
}

}  // namespace
