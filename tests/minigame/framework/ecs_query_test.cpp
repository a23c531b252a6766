#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../ecs_support.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/util/valid_pointer.h"

namespace {

using ecs_support::Part;
using ecs_support::WorldFixture;
using zqv::ecs::ComponentRange;
using zqv::ecs::componentTypeId;
using zqv::ecs::Entity;
using zqv::ecs::EntityQuery;
using zqv::util::Functor;

using Ids = std::vector<int32_t>;
using Tagged = Part<1>;

// A predicate that notes what it was asked and refuses some ids.
struct Filter {
  bool accept(Entity* entity) {
    seen.push_back(entity->id);
    return !refuse || !refuse(entity->id);
  }
  Functor<bool(Entity*)> functor() {
    Functor<bool(Entity*)> f;
    zqv::util::bindFirst(&Filter::accept, this, f);
    return f;
  }
  std::function<bool(int32_t)> refuse;
  Ids seen;
};

struct Walk {
  Ids ids;
  bool walkedOwners = false;
};

// Walks with a freshly read end at every step, as the game's loops do.
Walk walk(EntityQuery& query, const std::function<void(Entity*)>& visit = nullptr) {
  Walk result;
  result.walkedOwners = query.ownerList != nullptr;
  for (auto it = query.begin(); it != query.end(); ++it) {
    result.ids.push_back((*it)->id);
    if (visit) visit(*it);
  }
  return result;
}

TEST(Queries, WalkTheShorterSequenceAndSkipTheDead) {
  const int32_t tagged = componentTypeId<Tagged>();
  struct Case {
    const char* what;
    std::function<Walk(WorldFixture&)> run;
    Ids ids;
    bool walkedOwners;
  };
  const Case cases[] = {
      {"a type without a pool yields nothing",
       [](WorldFixture& f) {
         for (int i = 0; i < 3; ++i) f.create();
         EntityQuery query(&f.entities(), {}, static_cast<int32_t>(f.world->components->pools.size()));
         EXPECT_TRUE(query.atEnd);
         return walk(query);
       },
       {},
       false},
      {"-1 yields every live entity in id order",
       [](WorldFixture& f) {
         for (int i = 0; i < 5; ++i) f.create();
         f.entities().destroyEntity(2);
         EntityQuery query(&f.entities(), {}, -1);
         return walk(query);
       },
       {0, 1, 3, 4},
       false},
      {"10 entities and 3 owners walk the owners in slot order",
       [tagged](WorldFixture& f) {
         for (int i = 0; i < 10; ++i) f.create();
         for (int32_t id : {7, 2, 5}) f.entities().getEntity(id)->addComponent<Tagged>();
         EntityQuery query(&f.entities(), {}, tagged);
         EXPECT_EQ(query.predicates.size(), 0u);
         return walk(query);
       },
       {7, 2, 5},
       true},
      {"2 ids and 5 owner slots walk the table with the mask test",
       [tagged](WorldFixture& f) {
         for (int i = 0; i < 5; ++i) f.create()->addComponent<Tagged>();
         f.entities().destroyAll();
         f.create();
         f.create()->addComponent<Tagged>();
         EntityQuery query(&f.entities(), {}, tagged);
         EXPECT_EQ(query.predicates.size(), 1u);
         return walk(query);
       },
       {1},
       false},
      {"an owner destroyed after the query was built is skipped",
       [tagged](WorldFixture& f) {
         for (int i = 0; i < 4; ++i) f.create()->addComponent<Tagged>();
         EntityQuery query(&f.entities(), {}, tagged);
         f.entities().destroyEntity(2);
         return walk(query);
       },
       {0, 1, 3},
       true},
      {"entities destroyed during a walk of the table are skipped",
       [](WorldFixture& f) {
         for (int i = 0; i < 5; ++i) f.create();
         EntityQuery query(&f.entities(), {}, -1);
         return walk(query, [&f](Entity* e) {
           if (e->id == 1) f.entities().destroyEntity(3);
         });
       },
       {0, 1, 2, 4},
       false},
      {"owners destroyed during a walk are skipped, new owners behind are visited",
       [tagged](WorldFixture& f) {
         for (int i = 0; i < 4; ++i) f.create()->addComponent<Tagged>();
         for (int i = 0; i < 4; ++i) f.create();
         EntityQuery query(&f.entities(), {}, tagged);
         return walk(query, [&f](Entity* e) {
           if (e->id != 0) return;
           f.entities().destroyEntity(1);
           f.entities().getEntity(6)->addComponent<Tagged>();  // takes the freed slot 1
         });
       },
       {0, 6, 2, 3},
       true},
      {"a world that fails the pointer test walks every entity",
       [](WorldFixture& f) {
         for (int i = 0; i < 3; ++i) f.create();
         zqv::ecs::World* world = f.entities().world;
         f.entities().world = reinterpret_cast<zqv::ecs::World*>(uintptr_t{0xDDDDDDDD});
         EntityQuery query(&f.entities(), {}, 40);
         f.entities().world = world;
         return walk(query);
       },
       {0, 1, 2},
       false},
  };
  for (const Case& c : cases) {
    WorldFixture f;
    const Walk result = c.run(f);
    EXPECT_EQ(result.ids, c.ids) << c.what;
    EXPECT_EQ(result.walkedOwners, c.walkedOwners) << c.what;
  }
}

TEST(Queries, APredicateNeverSeesWhatAnEarlierOneRefused) {
  WorldFixture f;
  for (int i = 0; i < 6; ++i) f.create();
  Filter first;
  first.refuse = [](int32_t id) { return id % 2 == 1; };
  Filter second;
  second.refuse = [](int32_t id) { return id == 4; };
  EntityQuery query(&f.entities(), first.functor(), -1);
  query.predicates.push_back(second.functor().impl->clone());
  EXPECT_EQ(walk(query).ids, (Ids{0, 2}));
  EXPECT_EQ(first.seen, (Ids{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(second.seen, (Ids{0, 2, 4}));
}

TEST(Queries, HasAllComponentsNeedsEveryRequiredType) {
  WorldFixture f;
  Entity* entity = f.create();
  entity->addComponent<Part<2>>();
  const uint64_t one = zqv::ecs::ComponentMask::bit(componentTypeId<Part<2>>());
  const uint64_t both = one | zqv::ecs::ComponentMask::bit(componentTypeId<Part<3>>());
  EXPECT_TRUE(zqv::ecs::hasAllComponents(one, entity));
  EXPECT_FALSE(zqv::ecs::hasAllComponents(both, entity));
  EXPECT_TRUE(zqv::ecs::hasAllComponents(0, entity));
  EXPECT_FALSE(zqv::ecs::hasAllComponents(0, nullptr));
}

TEST(Queries, ComponentRangeWalksLiveOwners) {
  WorldFixture f;
  const int32_t t = componentTypeId<Part<1>>();
  for (int i = 0; i < 4; ++i) f.create()->addComponent<Part<1>>();
  f.entities().getEntity(1)->removeComponent(t);
  f.entities().destroyEntity(3);
  Ids owners;
  ComponentRange range(&f.entities(), t);
  for (auto it = range.begin(); it != range.end(); ++it) owners.push_back((*it)->id);
  EXPECT_EQ(owners, (Ids{0, 2}));

  Ids everyone;
  ComponentRange all(&f.entities(), -1);
  for (Entity* e : all) everyone.push_back(e->id);
  EXPECT_EQ(everyone, (Ids{0, 1, 2}));

  ComponentRange none(&f.entities(), static_cast<int32_t>(f.world->components->pools.size()));
  EXPECT_TRUE(none.atEnd);
  EXPECT_TRUE(none.begin() == none.end());
}

TEST(Queries, RangeForStopsWhenTheTableShrinksUnderIt) {
  WorldFixture f;
  for (int i = 0; i < 4; ++i) f.create();
  Ids seen;
  EntityQuery query(&f.entities(), {}, -1);
  for (Entity* e : query) {
    seen.push_back(e->id);
    if (e->id == 1) f.entities().destroyAll();
  }
  EXPECT_EQ(seen, (Ids{0, 1}));
}

TEST(ValidPointer, RefusesNullAndTheFillValues) {
  for (uintptr_t fill :
       {uintptr_t{0}, uintptr_t{0xBAADF00D}, uintptr_t{0xBAADC0FE}, uintptr_t{0xFEEEFEEE}, uintptr_t{0xCDCDCDCD},
        uintptr_t{0xDDDDDDDD}, uintptr_t{0xFDFDFDFD}, uintptr_t{0xDDDDDDDDDDDDDDDD}}) {
    EXPECT_FALSE(zqv::util::isValidPointer(reinterpret_cast<const void*>(fill))) << std::hex << fill;
  }
  int value = 0;
  EXPECT_TRUE(zqv::util::isValidPointer(&value));
}

}  // namespace
