#include "util/ref_count.h"

#include <gtest/gtest.h>

#include <optional>

#include "util/handle.h"

using namespace zqv;

namespace {

using zqv::util::Handle;
using zqv::util::HandlePair;
using zqv::util::i_ref_;
using zqv::util::refCounted;
using zqv::util::smartPtr;

// Counts its deletions so tests can tell when the last reference went.
struct Tracked : i_ref_<0> {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  ~Tracked() override { ++*deaths; }
  int* deaths;
};

struct CountedWorld : refCounted<1> {
  explicit CountedWorld(int* deaths) : deaths(deaths) {}
  ~CountedWorld() override { ++*deaths; }
  int* deaths;
};

struct History : refCounted<0> {
  explicit History(int* deaths) : deaths(deaths) {}
  ~History() override { ++*deaths; }
  int* deaths;
};

struct Entity : zqv::util::handleAble {};

TEST(SmartPtr, LastReferenceDeletesObject) {
  int deaths = 0;
  auto* object = new Tracked(&deaths);
  EXPECT_EQ(object->count, 0) << "a new object has no owner yet";
  {
    smartPtr<Tracked> a(object);
    smartPtr<Tracked> b = a;
    EXPECT_EQ(object->count, 2);
    a.reset();
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(b.get(), object);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(SmartPtr, SelfAssignmentKeepsObjectAndCount) {
  int deaths = 0;
  smartPtr<Tracked> a(new Tracked(&deaths));
  smartPtr<Tracked>& same = a;
  a = same;
  a = a.get();
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(a->count, 1);
}

TEST(SmartPtr, MoveTransfersWithoutCounting) {
  int deaths = 0;
  smartPtr<Tracked> a(new Tracked(&deaths));
  smartPtr<Tracked> b(std::move(a));
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(b->count, 1);
  smartPtr<Tracked> c;
  c = std::move(b);
  EXPECT_EQ(c->count, 1);
  c = nullptr;
  EXPECT_EQ(deaths, 1);
}

TEST(IRef, ReleaseAtZeroDoesNothingAndLastReleaseClearsPointer) {
  int deaths = 0;
  Tracked* object = new Tracked(&deaths);
  zqv::util::release(object);
  EXPECT_NE(object, nullptr) << "releasing an unowned object must not delete it";
  EXPECT_EQ(object->count, 0);
  zqv::util::add_ref(object);
  zqv::util::add_ref(object);
  zqv::util::release(object);
  EXPECT_NE(object, nullptr);
  zqv::util::release(object);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, CountOnlyObjectDiesWithLastReference) {
  int deaths = 0;
  smartPtr<History> a(new History(&deaths));
  smartPtr<History> b(a);
  a.reset();
  EXPECT_EQ(deaths, 0);
  b.reset();
  EXPECT_EQ(deaths, 1);
}

TEST(Handle, TwoHandlesThenDeathThenRelease) {
  std::optional<Entity> entity(std::in_place);
  Handle<Entity> a(&*entity);
  Handle<Entity> b(&*entity);
  ASSERT_NE(entity->cell, nullptr);
  const int32_t* cell = a.cell();
  EXPECT_EQ(*cell, 4);
  entity.reset();
  EXPECT_EQ(*cell, 5) << "death sets bit 0 and keeps the count";
  EXPECT_FALSE(a.isAlive());
  EXPECT_EQ(a.get(), nullptr);

  Handle<Entity> copy(a);
  EXPECT_EQ(copy.cell(), nullptr) << "a copy of a dead handle is empty";
  EXPECT_EQ(*cell, 5);

  a.release();
  EXPECT_EQ(*cell, 3);
  b.release();  // frees the cell; the dead entity is not touched
  EXPECT_EQ(b.cell(), nullptr);
}

TEST(Handle, LastHandleOfLivingObjectFreesCellAndNextStartsFresh) {
  Entity entity;
  {
    Handle<Entity> only(&entity);
    EXPECT_EQ(*only.cell(), 2);
  }
  EXPECT_EQ(entity.cell, nullptr);
  Handle<Entity> again(&entity);
  EXPECT_EQ(*again.cell(), 2);
  EXPECT_EQ(again.get(), &entity);
}

TEST(Handle, NullAndSelfAssignment) {
  Handle<Entity> empty(static_cast<Entity*>(nullptr));
  EXPECT_FALSE(empty.isAlive());
  EXPECT_EQ(empty.cell(), nullptr);

  Entity entity;
  Handle<Entity> a(&entity);
  Handle<Entity>& same = a;
  a = same;
  EXPECT_EQ(*a.cell(), 2);
  EXPECT_EQ(a.get(), &entity);
}

TEST(Handle, MoveOfDeadHandleReleasesItsCount) {
  std::optional<Entity> entity(std::in_place);
  Handle<Entity> a(&*entity);
  Handle<Entity> b(&*entity);
  const int32_t* cell = b.cell();
  entity.reset();
  Handle<Entity> moved(std::move(a));
  EXPECT_EQ(moved.cell(), nullptr);
  EXPECT_EQ(*cell, 3) << "the moved-from dead handle gave up its count";
}

TEST(Handle, CountedObjectMarkedDeadByLastReference) {
  int deaths = 0;
  smartPtr<CountedWorld> first(new CountedWorld(&deaths));
  smartPtr<CountedWorld> second(first);
  Handle<CountedWorld> weak(first.get());

  first.reset();
  EXPECT_TRUE(weak.isAlive());
  smartPtr<CountedWorld> locked = weak.lock();
  EXPECT_EQ(locked->count, 2);
  locked.reset();

  second.reset();
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(weak.isAlive());
  EXPECT_TRUE(weak.lock().isNull());
}

TEST(HandlePair, CopiesAndReleasesBoth) {
  Entity a;
  Entity b;
  {
    HandlePair<Entity> pair;
    EXPECT_EQ(pair.first.cell(), nullptr);
    pair.first = Handle<Entity>(&a);
    pair.second = Handle<Entity>(&b);
    HandlePair<Entity> copy;
    copy = pair;
    EXPECT_EQ(*a.cell, 4);
    EXPECT_EQ(*b.cell, 4);
  }
  EXPECT_EQ(a.cell, nullptr);
  EXPECT_EQ(b.cell, nullptr);
}

}  // namespace
