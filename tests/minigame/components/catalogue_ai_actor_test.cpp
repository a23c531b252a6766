#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ecs_support.h"
#include "../minigame_scope.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/object_components.h"
#include "minigame/framework/util/binder.h"
#include "minigame/state/scene.h"

namespace catalogue_ai_actor_test {

using namespace zqv;
using behave::Status;
using ecs::Entity;
using util::Handle;

// A node that always answers the same and counts its ticks and deaths.
struct Fixed : behave::Behavior {
  explicit Fixed(Status answer, int* deaths = nullptr) : answer(answer), deaths(deaths) {}
  ~Fixed() override {
    if (deaths != nullptr) ++*deaths;
  }
  Status tick(double) override {
    ++ticks;
    return answer;
  }
  Status answer;
  int* deaths;
  int ticks = 0;
};

struct CatalogueAI : testing::Test, ecs_support::WorldFixture {};

TEST_F(CatalogueAI, AIControlDeletesATreeThatFinished) {
  Entity* car = create();
  auto* control = car->addComponent<AIControl>();
  EXPECT_EQ(control->status, behave::Running);
  EXPECT_DOUBLE_EQ(control->timeStep, 1.0 / 60.0);
  int deaths = 0;
  control->tree = new Fixed(behave::Running, &deaths);
  control->update(0.02);
  EXPECT_EQ(control->status, behave::Running);
  EXPECT_NE(control->tree, nullptr);
  EXPECT_DOUBLE_EQ(control->timeStep, 0.02);

  // Replacing the component deletes the tree it held.
  control = car->addComponent<AIControl>();
  EXPECT_EQ(deaths, 1);
  control->tree = new Fixed(behave::Success, &deaths);
  control->update(0.03);
  EXPECT_EQ(control->status, behave::Success);
  EXPECT_EQ(control->tree, nullptr);
  EXPECT_EQ(deaths, 2);
  control->update(0.04);  // no tree: keeps its last status
  EXPECT_EQ(control->status, behave::Success);

  control->tree = new Fixed(behave::Running, &deaths);
  car->removeComponent(ecs::componentTypeId<AIControl>());
  EXPECT_EQ(deaths, 3);
}

TEST_F(CatalogueAI, AnimStateKeepsRunningTreesAndCallsOnFinishedOnce) {
  Entity* actor = create();
  auto* anim = actor->addComponent<AnimState>();
  int deaths = 0;
  auto* running = new Fixed(behave::Running, &deaths);
  anim->setBehavior("a", new Fixed(behave::Failure, &deaths));
  anim->setBehavior("b", running);
  int finished = 0;
  struct Callback {
    void call() {
      ++*finished;
      if (chain != nullptr) {
        util::Functor<void()> next = util::bindAll(&Callback::call, chain);
        anim->onFinished = next.impl->clone();
      }
    }
    int* finished;
    AnimState* anim;
    Callback* chain;
  };
  Callback last{&finished, anim, nullptr};
  Callback first{&finished, anim, &last};
  anim->onFinished = util::bindAll(&Callback::call, &first).impl->clone();

  anim->update(0.5);
  EXPECT_DOUBLE_EQ(anim->timeStep, 0.5);
  ASSERT_EQ(anim->trees.size(), 1u);
  EXPECT_EQ(anim->trees.begin()->first, "b");
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(finished, 0);

  running->answer = behave::Success;
  anim->update(0.5);
  EXPECT_TRUE(anim->trees.empty());
  EXPECT_EQ(finished, 1);
  ASSERT_NE(anim->onFinished, nullptr) << "the callback set a new one, which stays";
  anim->update(0.5);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(anim->onFinished, nullptr);
  anim->update(0.5);
  EXPECT_EQ(finished, 2);

  // Replacing deletes the old tree; storing the same tree again keeps it;
  // null removes the entry.
  auto* kept = new Fixed(behave::Running, &deaths);
  anim->setBehavior("c", new Fixed(behave::Running, &deaths));
  anim->setBehavior("c", kept);
  EXPECT_EQ(deaths, 3);
  anim->setBehavior("c", kept);
  EXPECT_EQ(deaths, 3);
  anim->setBehavior("d", new Fixed(behave::Running, &deaths));
  anim->setBehavior("d", nullptr);
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(anim->trees.count("d"), 0u);

  anim->onFinished = util::bindAll(&Callback::call, &last).impl->clone();
  actor->removeComponent(ecs::componentTypeId<AnimState>());
  EXPECT_EQ(deaths, 5);
}

TEST_F(CatalogueAI, AITankControlIsStoredByItsTankPartAndFreedWhole) {
  Entity* tank = create();
  for (int k = 0; k < 20; ++k) {
    auto* control = tank->addComponent<AITankControl>(Handle<Entity>(tank));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(tank->getComponent<AITankControl>(), control);
    const int32_t typeId = ecs::componentTypeId<AITankControl>();
    EXPECT_EQ(tank->componentPtr[static_cast<size_t>(typeId)], static_cast<AITankPart*>(control));
    EXPECT_NE(static_cast<void*>(static_cast<AITankPart*>(control)), static_cast<void*>(control));
    const float bases[3] = {1, 1000, 100};
    const float values[3] = {control->value1, control->value2, control->value3};
    for (int v = 0; v < 3; ++v) {
      EXPECT_GE(values[v], bases[v]);
      EXPECT_LE(values[v], bases[v] * 1.05f);
    }
    EXPECT_EQ(control->actors.first.get(), tank);
    EXPECT_EQ(control->actors.second.get(), nullptr);
    EXPECT_EQ(control->header.current, "none");
    EXPECT_EQ(control->header.next, "start");
    EXPECT_EQ(control->range, 50.0f);
    EXPECT_EQ(control->level, 1);
  }
  // The replacements above and this removal free the whole object each time
  // (AddressSanitizer reports a free of the inner part).
  EXPECT_TRUE(tank->removeComponent(ecs::componentTypeId<AITankControl>()));
  EXPECT_EQ(tank->getComponent<AITankControl>(), nullptr);
}

TEST_F(CatalogueAI, BehaviorStateEndsTreesAndDropsEmptyNamesAUpdateLater) {
  BehaviorState state;
  int deaths = 0;
  int calls = 0;
  struct Count {
    void hit() { ++*calls; }
    int* calls;
  } count{&calls};
  auto* running = new Fixed(behave::Running, &deaths);
  state.lists["x"].emplace_back(new Fixed(behave::Success, &deaths), util::bindAll(&Count::hit, &count).impl->clone());
  state.lists["x"].emplace_back(running, util::bindAll(&Count::hit, &count).impl->clone());
  state.lists["y"].emplace_back(new Fixed(behave::Failure, &deaths), nullptr);
  state.update(0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(deaths, 2);
  ASSERT_EQ(state.lists["x"].size(), 1u);
  EXPECT_EQ(state.lists["x"][0].first, running);
  ASSERT_EQ(state.lists.count("y"), 1u) << "an emptied name stays until the next update";
  EXPECT_TRUE(state.lists["y"].empty());
  state.update(0.1);
  EXPECT_EQ(state.lists.count("y"), 0u);
  running->answer = behave::Failure;
  state.update(0.1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(deaths, 3);
  state.update(0.1);
  EXPECT_TRUE(state.lists.empty());
}

struct Actors : testing::Test, ecs_support::WorldFixture {
  Actors() : player(create()), enemy(create()) {
    for (Entity* e : {player, enemy}) {
      e->addComponent<extraSoldier>();
      e->addComponent<extraTrackInfo>(7, 0);
    }
  }
  Entity* player;
  Entity* enemy;
};

TEST_F(Actors, FreshBlockStartsWithTheHeaderDefaults) {
  ActorStateBlock block("script", 0, 3, Handle<Entity>(player), Handle<Entity>(enemy));
  EXPECT_EQ(block.header.current, "none");
  EXPECT_EQ(block.header.next, "start");
  EXPECT_TRUE(block.header.queue.empty());
  EXPECT_EQ(block.header.value1, 0);
  EXPECT_EQ(block.header.value2, 1);
  EXPECT_EQ(block.speed, 1.0f);
  EXPECT_EQ(block.name, "script");
  EXPECT_EQ(block.variant, 3);
  EXPECT_EQ(block.actors.first.get(), player);
  EXPECT_EQ(block.actors.second.get(), enemy);
  EXPECT_EQ(player->getComponent<extraTrackInfo>()->side, 0);
  EXPECT_EQ(enemy->getComponent<extraTrackInfo>()->side, 1);
  EXPECT_EQ(player->getComponent<extraSoldier>()->owners.second.get(), enemy);
}

TEST_F(Actors, SideOneMakesThePlayerTheSecondActor) {
  ActorStateBlock block("script", 1, 0, Handle<Entity>(player), Handle<Entity>(enemy));
  EXPECT_EQ(block.actors.first.get(), enemy);
  EXPECT_EQ(block.actors.second.get(), player);
  EXPECT_EQ(enemy->getComponent<extraTrackInfo>()->side, 1);
  EXPECT_EQ(player->getComponent<extraTrackInfo>()->side, 0);
  for (Entity* e : {player, enemy}) {
    EXPECT_EQ(e->getComponent<extraSoldier>()->owners.first.get(), enemy);
    EXPECT_EQ(e->getComponent<extraSoldier>()->owners.second.get(), player);
  }
}

TEST_F(Actors, DeadActorsAreLeftAlone) {
  Handle<Entity> gone(enemy);
  enemy->destroy();
  // A dead first actor: no component of the living second one changes.
  ActorStateBlock swapped("script", 1, 0, Handle<Entity>(player), gone);
  EXPECT_EQ(swapped.actors.first.get(), nullptr);
  EXPECT_EQ(swapped.actors.second.get(), player);
  EXPECT_EQ(player->getComponent<extraTrackInfo>()->side, 7);
  EXPECT_EQ(player->getComponent<extraSoldier>()->owners.first.cell(), nullptr);

  ActorStateBlock block("script", 0, 0, Handle<Entity>(player), gone);
  EXPECT_EQ(block.actors.second.cell(), nullptr) << "a dead second actor stays empty";
  EXPECT_EQ(player->getComponent<extraTrackInfo>()->side, 0);
  EXPECT_EQ(player->getComponent<extraSoldier>()->owners.first.get(), player);
}

TEST_F(Actors, DestroyingACopyLeavesTheOriginalsHandlesAlive) {
  ActorStateBlock block("script", 0, 0, Handle<Entity>(player), Handle<Entity>(enemy));
  block.group.leader = Handle<Entity>(player);
  block.group.members.emplace_back(enemy);
  block.header.queue.push_back("wait");
  {
    ActorStateBlock copy = block;
    EXPECT_EQ(copy.actors.first.get(), player);
    EXPECT_EQ(copy.group.members[0].get(), enemy);
    EXPECT_EQ(copy.header.queue.front(), "wait");
  }
  EXPECT_EQ(block.actors.first.get(), player);
  EXPECT_EQ(block.actors.second.get(), enemy);
  EXPECT_EQ(block.group.leader.get(), player);
  EXPECT_EQ(block.group.members[0].get(), enemy);
}

TEST_F(Actors, SceneFormTakesTheScenesPlayerAndSecondActor) {
  {
    ActorStateBlock none("script", 0, 0);
    EXPECT_EQ(none.actors.first.cell(), nullptr) << "no scene: no actors";
  }
  Scene scene;
  scene.player = Handle<Entity>(player);
  scene.secondActor = Handle<Entity>(enemy);
  ActorStateBlock block = [&] {
    testsupport::MinigameScope scope(&scene);
    return ActorStateBlock("script", 1, 2);
  }();
  EXPECT_EQ(block.actors.first.get(), enemy);
  EXPECT_EQ(block.actors.second.get(), player);
  EXPECT_EQ(block.variant, 2);
  EXPECT_EQ(player->getComponent<extraTrackInfo>()->side, 0);
  EXPECT_EQ(enemy->getComponent<extraTrackInfo>()->side, 1);
}

TEST_F(Actors, SoldierEntryStartsAndCopiesAsTheSoldierCodeExpects) {
  SoldierEntry entry;
  EXPECT_EQ(entry.value1, 1);
  EXPECT_EQ(entry.float1, 200.0f);
  EXPECT_EQ(entry.float2, 100.0f);
  EXPECT_EQ(entry.value2, 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(entry.values1[k] + entry.values3[k], 0);
  EXPECT_EQ(entry.position[0] + entry.position[1] + entry.position[2], 0.0f);
  entry.soldier = Handle<Entity>(player);
  const int32_t before = *entry.soldier.cell();
  {
    SoldierEntry copy = entry;
    EXPECT_EQ(*entry.soldier.cell(), before + util::kHandleStep) << "a copy holds its own reference";
  }
  EXPECT_EQ(*entry.soldier.cell(), before);

  SoldierRecord record;
  record.actors.first = Handle<Entity>(player);
  record.weaponState.shots.emplace_back(enemy);
  record.slotNames.push_back("bomb");
  EXPECT_EQ(record.header.current, "none");
}

TEST(EnergyHelpers, DamageIsGuardedAndLimitedHealingIsNot) {
  extraSoldier soldier;
  soldier.applyDamage(-150);
  EXPECT_EQ(soldier.value1, -100.0f);
  EXPECT_EQ(soldier.health, 0.0f);
  EXPECT_EQ(soldier.damageTotal, -150.0f);
  EXPECT_EQ(soldier.value2, 2.0f);
  soldier.value2 = 0;
  soldier.applyDamage(-10);
  EXPECT_EQ(soldier.damageTotal, -150.0f) << "nothing once the health is gone";
  EXPECT_EQ(soldier.value2, 0.0f);

  for (int guard = 0; guard < 2; ++guard) {
    extraSoldier guarded;
    (guard == 0 ? guarded.flagA : guarded.flagB) = 1;
    guarded.applyDamage(-10);
    EXPECT_EQ(guarded.health, 100.0f);
    guarded.addHealth(-30);
    EXPECT_EQ(guarded.health, 70.0f) << "adding ignores the guards";
  }
  extraSoldier healed;
  healed.health = 60;
  healed.applyDamage(55);
  EXPECT_EQ(healed.value1, 55.0f);
  EXPECT_EQ(healed.health, 100.0f);
  healed.addHealth(-250);
  EXPECT_EQ(healed.health, 0.0f);

  healed.maxHealth = 300;
  healed.flagA = healed.flagB = 1;
  healed.flagC = 0;
  healed.value3 = healed.value4 = 5;
  healed.factor = 3;
  healed.reset();
  EXPECT_EQ(healed.health, 300.0f);
  EXPECT_EQ(healed.flagA + healed.flagB, 0);
  EXPECT_EQ(healed.flagC, 1);
  EXPECT_EQ(healed.value3 + healed.value4 + healed.damageTotal, 0.0f);
  EXPECT_EQ(healed.factor, 1.0f);
}

TEST(EnemyRecordHelpers, AnimationAndSlotHelpersOfTheEnemyRecord) {
  SoldierRecord record;
  record.playAnimation("walk");
  record.animTime = 2;
  record.playAnimationUnless("walk", "shoot");
  EXPECT_EQ(record.animTime, 2.0f) << "already walking";
  record.playAnimationUnless("die", "shoot");
  EXPECT_EQ(record.bodyAnimation, "die");
  EXPECT_EQ(record.animTime, 0.0f);

  record.resizeSlots(3);
  record.slotValues[1] = 9;
  record.resizeSlots(3);
  EXPECT_EQ(record.slotValues[1], 9) << "the same count changes nothing";
  record.resizeSlots(2);
  EXPECT_EQ(record.slotValues, (std::vector<int32_t>{0, 0}));
  EXPECT_GE(record.slotNames.size(), 3u);
}

}  // namespace catalogue_ai_actor_test
