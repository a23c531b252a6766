#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "../ecs_support.h"

namespace {

using ecs_support::Log;
using ecs_support::Part;
using ecs_support::Recorder;
using ecs_support::WorldFixture;
using zqv::ecs::componentTypeCount;
using zqv::ecs::componentTypeId;
using zqv::ecs::Entity;
using zqv::util::Handle;

std::string line(const char* where, const char* what, int32_t id, int32_t type = -1) {
  std::string text = std::string(where) + " " + what + " " + std::to_string(id);
  if (type >= 0) text += " " + std::to_string(type);
  return text;
}

// Routes the components' notes into a log for one test.
struct TraceInto {
  explicit TraceInto(Log* log) { ecs_support::g_trace = log; }
  ~TraceInto() { ecs_support::g_trace = nullptr; }
};

TEST(Entities, FreedIdsAreReusedLastInFirstOut) {
  WorldFixture f;
  for (int i = 0; i < 6; ++i) f.create();
  f.entities().destroyEntity(3);
  f.entities().destroyEntity(5);
  EXPECT_EQ(f.create()->id, 5);
  EXPECT_EQ(f.create()->id, 3);
  EXPECT_TRUE(f.entities().freeIds.empty());
  EXPECT_EQ(f.create()->id, 6);
}

TEST(Entities, DestroyAllStartsIdsAgainAtZero) {
  WorldFixture f;
  for (int i = 0; i < 3; ++i) f.create()->addComponent<Part<1>>(i);
  f.entities().destroyEntity(1);
  f.entities().destroyAll();
  EXPECT_TRUE(f.entities().table.empty());
  EXPECT_EQ(Part<1>::alive, 0);
  EXPECT_EQ(f.create()->id, 0);
  EXPECT_TRUE(f.entities().freeIds.empty());
}

TEST(Entities, DestructionSendsItsEventsWhileTheComponentsLive) {
  for (bool send : {true, false}) {
    WorldFixture f;
    Log log;
    TraceInto trace(&log);
    Recorder onWorld(&log, "world");
    onWorld.listen(*f.world);
    Handle<Entity> handle = f.entities().createEntity();
    Entity* entity = handle.get();
    Recorder onEntity(&log, "entity");
    onEntity.listen(*entity);
    entity->addComponent<Part<2>>(2);
    entity->addComponent<Part<3>>(3);
    const int32_t low = std::min(componentTypeId<Part<2>>(), componentTypeId<Part<3>>());
    const int32_t high = std::max(componentTypeId<Part<2>>(), componentTypeId<Part<3>>());
    const std::string deleteLow = low == componentTypeId<Part<2>>() ? "delete P2=2" : "delete P3=3";
    const std::string deleteHigh = low == componentTypeId<Part<2>>() ? "delete P3=3" : "delete P2=2";
    log.clear();

    f.world->sendEntityDestroyedEvents = send;
    f.entities().destroyEntity(0);
    f.world->sendEntityDestroyedEvents = true;

    Log expected;
    if (send) expected = {line("entity", "destroyed", 0), line("world", "destroyed", 0)};
    expected.insert(expected.end(),
                    {line("world", "removed", 0, low), deleteLow, line("world", "removed", 0, high), deleteHigh});
    EXPECT_EQ(log, expected) << (send ? "with" : "without") << " destruction events";
    EXPECT_FALSE(handle.isAlive()) << "a handle kept across the destruction reads dead";
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(f.entities().getEntity(0).isAlive());
    EXPECT_EQ(onEntity.connections.front()->event, nullptr) << "the entity's events died with it";
  }
}

TEST(Entities, GetEntityReadsFreeAndUnknownIdsAsDead) {
  WorldFixture f;
  f.create();
  for (int32_t id : {-1, 1, 7, -5}) {
    EXPECT_FALSE(f.entities().getEntity(id).isAlive()) << "id " << id;
    EXPECT_EQ(f.entities().getEntity(id).cell(), nullptr) << "id " << id;
  }
  f.entities().destroyEntity(9);  // nothing to destroy
  f.entities().destroyAll();
  f.entities().destroyEntity(0);  // a stale id after destroyAll
  EXPECT_FALSE(f.entities().getEntity(0).isAlive());
}

TEST(Entities, RemovingTheHighestTypeShrinksBothVectorsByOne) {
  WorldFixture f;
  Entity* entity = f.create();
  entity->addComponent<Part<2>>();
  entity->addComponent<Part<3>>();
  const int32_t low = std::min(componentTypeId<Part<2>>(), componentTypeId<Part<3>>());
  const int32_t high = std::max(componentTypeId<Part<2>>(), componentTypeId<Part<3>>());
  ASSERT_EQ(entity->componentIndex.size(), static_cast<size_t>(high) + 1);
  EXPECT_TRUE(entity->removeComponent(high));
  EXPECT_EQ(entity->componentIndex.size(), static_cast<size_t>(high));
  EXPECT_EQ(entity->componentPtr.size(), static_cast<size_t>(high));
  EXPECT_FALSE(entity->mask.test(high));
  if (low + 1 < high) {
    EXPECT_TRUE(entity->removeComponent(low));
    EXPECT_EQ(entity->componentIndex.size(), static_cast<size_t>(high)) << "a lower type leaves the length";
    EXPECT_EQ(entity->componentIndex[static_cast<size_t>(low)], -1);
  }
}

TEST(Pools, AddingASecondComponentReplacesTheFirst) {
  WorldFixture f;
  Log log;
  TraceInto trace(&log);
  Recorder onWorld(&log, "world");
  onWorld.listen(*f.world);
  Entity* entity = f.create();
  Recorder onEntity(&log, "entity");
  onEntity.listen(*entity);
  entity->addComponent<Part<3>>(1);
  const int32_t t = componentTypeId<Part<3>>();
  log.clear();
  Part<3>* second = entity->addComponent<Part<3>>(2);
  const Log expected = {line("world", "removed", 0, t), line("entity", "removed", 0, t), "delete P3=1", "new P3=2",
                        line("entity", "added", 0, t),  line("world", "added", 0, t)};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(entity->getComponent<Part<3>>(), second);
  EXPECT_EQ(second->value, 2);
  EXPECT_EQ(Part<3>::alive, 1);
}

TEST(Pools, FreedSlotsAreRefilledLastInFirstOut) {
  WorldFixture f;
  for (int i = 0; i < 7; ++i) f.create()->addComponent<Part<1>>(i);
  const int32_t t = componentTypeId<Part<1>>();
  zqv::ecs::ComponentPool& pool = f.world->components->pools[static_cast<size_t>(t)];
  f.entities().getEntity(2)->removeComponent(t);
  f.entities().getEntity(5)->removeComponent(t);
  EXPECT_EQ(pool.slots[2], nullptr);
  EXPECT_FALSE(pool.owners[5].isAlive());
  Entity* first = f.create();
  first->addComponent<Part<1>>(10);
  Entity* second = f.create();
  second->addComponent<Part<1>>(11);
  EXPECT_EQ(first->componentIndex[static_cast<size_t>(t)], 5);
  EXPECT_EQ(second->componentIndex[static_cast<size_t>(t)], 2);
  EXPECT_EQ(pool.owners[5].get(), first);
  EXPECT_EQ(pool.slots.size(), 7u);
}

TEST(Pools, TheFirstPoolBringsEmptyPoolsBelowIt) {
  // Of two types, the one with the higher id cannot have id 0.
  const bool firstIsHigher = componentTypeId<Part<1>>() > componentTypeId<Part<2>>();
  const int32_t t = firstIsHigher ? componentTypeId<Part<1>>() : componentTypeId<Part<2>>();
  WorldFixture f;
  EXPECT_TRUE(f.world->components->pools.empty());
  Entity* entity = f.create();
  if (firstIsHigher) {
    entity->addComponent<Part<1>>();
  } else {
    entity->addComponent<Part<2>>();
  }
  ASSERT_EQ(f.world->components->pools.size(), static_cast<size_t>(t) + 1);
  for (int32_t i = 0; i < t; ++i) {
    EXPECT_EQ(f.world->components->pools[static_cast<size_t>(i)].deleter, nullptr) << "pool " << i;
    EXPECT_TRUE(f.world->components->pools[static_cast<size_t>(i)].slots.empty()) << "pool " << i;
  }
  EXPECT_NE(f.world->components->pools[static_cast<size_t>(t)].deleter, nullptr);
}

TEST(Pools, RemovalsThatFindNothingSendNothing) {
  WorldFixture f;
  Log log;
  Recorder onWorld(&log, "world");
  onWorld.listen(*f.world);
  Entity* entity = f.create();
  entity->addComponent<Part<2>>();
  log.clear();
  const auto pools = static_cast<int32_t>(f.world->components->pools.size());
  EXPECT_FALSE(entity->removeComponent(pools + 3)) << "a type beyond the pools";
  EXPECT_FALSE(entity->removeComponent(-1));
  if (componentTypeId<Part<2>>() > 0) {
    EXPECT_FALSE(entity->removeComponent(0)) << "a type the entity lacks";
  }
  EXPECT_EQ(entity->getComponentByType(pools + 3), nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(Pools, DeadHandlesChangeNothing) {
  WorldFixture f;
  Handle<Entity> handle = f.entities().createEntity();
  f.entities().destroyEntity(0);
  zqv::ecs::ComponentManager& components = *f.world->components;
  EXPECT_EQ(components.addComponent<Part<1>>(handle, 1), nullptr);
  EXPECT_EQ(Part<1>::alive, 0);
  EXPECT_FALSE(components.removeComponent(handle, 0));
  EXPECT_FALSE(components.removeAllComponents(handle));
  EXPECT_EQ(components.getComponent(nullptr, 0), nullptr);
}

struct SixtyFifth {};
struct FirstTouchedByHas {};

TEST(Pools, TypeIdsPastTheMaskThrowAndStoreNothing) {
  // Draw id 64 without using up the real ids the other tests need.
  const int32_t saved = componentTypeCount;
  componentTypeCount = 64;
  const int32_t t = componentTypeId<SixtyFifth>();
  componentTypeCount = saved;
  ASSERT_EQ(t, 64);

  WorldFixture f;
  Log log;
  Recorder onWorld(&log, "world");
  onWorld.listen(*f.world);
  Entity* entity = f.create();
  log.clear();
  auto expectThrow = [](const auto& operation, const char* what) {
    try {
      operation();
      ADD_FAILURE() << what << " did not throw";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "invalid bitset<N> position") << what;
    }
  };
  expectThrow([&] { entity->addComponent<SixtyFifth>(); }, "add");
  expectThrow([&] { entity->getComponent<SixtyFifth>(); }, "get");
  expectThrow([&] { entity->hasComponent<SixtyFifth>(); }, "has");
  expectThrow([&] { entity->setComponentIndex(64, 0); }, "insertion");
  EXPECT_TRUE(f.world->components->pools.empty());
  EXPECT_TRUE(entity->componentIndex.empty());
  EXPECT_EQ(entity->mask.bits, 0u);
  EXPECT_TRUE(log.empty());
  entity->setComponentIndex(64, -1);  // a removal past the table does nothing
}

// The type ids are the process's: only the first run of this test in a
// process sees the type untouched (a repeated run finds its id taken).
TEST(Pools, ATypeFirstTouchedByHasComponentKeepsItsId) {
  const int32_t next = componentTypeCount;
  WorldFixture f;
  Entity* entity = f.create();
  EXPECT_FALSE(entity->hasComponent<FirstTouchedByHas>());
  const int32_t id = componentTypeId<FirstTouchedByHas>();
  if (componentTypeCount != next) {
    EXPECT_EQ(id, next) << "the first touch takes the next id";
  }
  EXPECT_LT(id, componentTypeCount);
  entity->addComponent<FirstTouchedByHas>();
  EXPECT_TRUE(entity->mask.test(id));
  EXPECT_EQ(f.world->components->pools.size(), static_cast<size_t>(id) + 1);
}

TEST(World, UpdateSendsTheFrameTimeAndReleaseDestroysEverything) {
  WorldFixture f;
  struct Listener {
    void onUpdate(zqv::ecs::World* w, double dt) {
      world = w;
      time = dt;
    }
    zqv::ecs::World* world = nullptr;
    double time = 0;
  } listener;
  zqv::ecs::EventWorldUpdate::Handler handler;
  zqv::util::bindFirst(&Listener::onUpdate, &listener, handler);
  auto connection = f.world->connect<zqv::ecs::EventWorldUpdate>(handler);
  f.world->update(0.25);
  EXPECT_EQ(listener.world, f.world.get());
  EXPECT_EQ(listener.time, 0.25);

  f.create()->addComponent<Part<3>>();
  f.world->releaseManagers();
  EXPECT_EQ(f.world->entities, nullptr);
  EXPECT_EQ(f.world->components, nullptr);
  EXPECT_EQ(Part<3>::alive, 0);
}

}  // namespace
