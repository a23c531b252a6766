#include <gtest/gtest.h>

#include <string>

#include "../ecs_support.h"
#include "minigame/framework/ecs/system.h"

namespace {

using ecs_support::Log;
using ecs_support::WorldFixture;
using zqv::ecs::Entity;
using zqv::ecs::SystemBase;
using zqv::ecs::World;
using zqv::util::bindFirst;
using zqv::util::Connection;
using zqv::util::Handle;
using zqv::util::smartPtr;

std::string stamp(const char* what, World* world, double dt) {
  return std::string(what) + (world != nullptr ? " world " : " none ") + std::to_string(dt);
}

class LoggingSystem : public SystemBase {
 public:
  explicit LoggingSystem(Log* log) : log(log) {}
  void update(World* world, double dt) override { log->push_back(stamp("update", world, dt)); }
  void onEntityCreated(World*, Entity* entity) override { log->push_back("created " + std::to_string(entity->id)); }
  void pre(World* world, double dt) { log->push_back(stamp("pre", world, dt)); }
  void post(World* world, double dt) { log->push_back(stamp("post", world, dt)); }
  Log* log;
};

TEST(Systems, RunUpdateFramesUpdateWithItsTwoEvents) {
  WorldFixture f;
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  zqv::ecs::EventPreUpdate::Handler pre;
  bindFirst(&LoggingSystem::pre, system.get(), pre);
  zqv::ecs::EventPostUpdate::Handler post;
  bindFirst(&LoggingSystem::post, system.get(), post);
  smartPtr<Connection> preConnection = system->connect<zqv::ecs::EventPreUpdate>(pre);
  smartPtr<Connection> postConnection = system->connect<zqv::ecs::EventPostUpdate>(post);
  system->runUpdate(f.world.get(), 0.5);
  const Log expected = {stamp("pre", f.world.get(), 0.5), stamp("update", f.world.get(), 0.5),
                        stamp("post", f.world.get(), 0.5)};
  EXPECT_EQ(log, expected);
}

TEST(Systems, AttachingTwiceRunsOneUpdatePerWorldUpdate) {
  WorldFixture f;
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  system->attachWorld(f.world.get());
  system->attachWorld(f.world.get());
  EXPECT_EQ(system->worldLinks.size(), 5u);
  f.world->update(0.125);
  f.create();
  const Log expected = {stamp("update", f.world.get(), 0.125), "created 0"};
  EXPECT_EQ(log, expected) << "one update, and the override of onEntityCreated";
}

TEST(Systems, DetachDropsTheLinksOfADeadWorld) {
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  smartPtr<World> other(new World());
  {
    WorldFixture f;
    system->attachWorld(f.world.get());
    system->attachWorld(other.get());
    EXPECT_EQ(system->worldLinks.size(), 10u);
  }
  system->detachWorld(nullptr);
  EXPECT_EQ(system->worldLinks.size(), 5u) << "the dead world's five go, the living world's stay";
  system->detachWorld(other.get());
  EXPECT_TRUE(system->worldLinks.empty());
  other->update(1.0);
  EXPECT_TRUE(log.empty());
}

struct Counter {
  void hit(World*, double) { ++hits; }
  int hits = 0;
};

smartPtr<Connection> countUpdates(World& world, Counter& counter) {
  zqv::ecs::EventWorldUpdate::Handler handler;
  bindFirst(&Counter::hit, &counter, handler);
  return world.connect<zqv::ecs::EventWorldUpdate>(handler);
}

TEST(Systems, NamedRemovalMatchesWholeNamesAndOrphans) {
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  WorldFixture f;
  Counter counter;
  system->addNamedConnection(countUpdates(*f.world, counter), "ab");
  system->addNamedConnection(countUpdates(*f.world, counter), "abc");
  system->addNamedConnection(countUpdates(*f.world, counter), "");
  {
    smartPtr<World> gone(new World());
    system->addNamedConnection(countUpdates(*gone, counter), "other");
  }
  system->removeNamedConnections("ab");
  ASSERT_EQ(system->namedLinks.size(), 2u);
  EXPECT_EQ(system->namedLinks.front().name, "abc");
  EXPECT_EQ(system->namedLinks.back().name, "");
  f.world->update(0);
  EXPECT_EQ(counter.hits, 2) << "the dropped connection is disconnected";
}

TEST(Systems, ObjectRemovalMatchesTheObjectAndDeadOnes) {
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  WorldFixture f;
  Counter counter;
  smartPtr<World> second(new World());
  system->addObjectConnection(f.world.get(), countUpdates(*f.world, counter));
  system->addObjectConnection(second.get(), countUpdates(*second, counter));
  system->removeObjectConnections(f.world.get());
  ASSERT_EQ(system->objectLinks.size(), 1u);
  second.reset();
  system->removeObjectConnections(nullptr);
  EXPECT_TRUE(system->objectLinks.empty());
}

// Drops its system's connections to its entity from inside the emission.
struct SelfRemover {
  void hit(World*, Entity* entity) {
    log->push_back("B");
    system->removeEntityConnections(Handle<Entity>(entity));
  }
  Log* log;
  SystemBase* system;
};

struct Letter {
  void hit(World*, Entity*) { log->push_back(letter); }
  Log* log;
  std::string letter;
};

TEST(Systems, AHandlerDroppingItsOwnEntityConnectionLetsTheOthersRun) {
  WorldFixture f;
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  Handle<Entity> entity = f.entities().createEntity();
  Letter a{&log, "A"};
  Letter c{&log, "C"};
  SelfRemover b{&log, system.get()};
  using Destroyed = zqv::ecs::EventEntityDestroyed;
  Destroyed::Handler ha, hb, hc;
  bindFirst(&Letter::hit, &a, ha);
  bindFirst(&SelfRemover::hit, &b, hb);
  bindFirst(&Letter::hit, &c, hc);
  smartPtr<Connection> first = entity->connect<Destroyed>(ha);
  system->addEntityConnection(entity, entity->connect<Destroyed>(hb));
  smartPtr<Connection> third = entity->connect<Destroyed>(hc);
  entity->emit<Destroyed>(f.world.get(), entity.get());
  EXPECT_EQ(log, (Log{"A", "B", "C"}));
  EXPECT_TRUE(system->entityLinks.empty());
  log.clear();
  entity->emit<Destroyed>(f.world.get(), entity.get());
  EXPECT_EQ(log, (Log{"A", "C"}));
}

TEST(Systems, EntityRemovalDropsDeadHandles) {
  WorldFixture f;
  Log log;
  smartPtr<LoggingSystem> system(new LoggingSystem(&log));
  Handle<Entity> kept = f.entities().createEntity();
  Handle<Entity> doomed = f.entities().createEntity();
  Counter counter;
  system->addEntityConnection(kept, countUpdates(*f.world, counter));
  system->addEntityConnection(doomed, countUpdates(*f.world, counter));
  doomed->destroy();
  system->addEntityConnection(doomed, countUpdates(*f.world, counter));
  EXPECT_EQ(system->entityLinks.back().entity.cell(), nullptr) << "a dead handle is kept as an empty one";
  system->removeEntityConnections(doomed);
  ASSERT_EQ(system->entityLinks.size(), 1u);
  EXPECT_EQ(system->entityLinks.front().entity.get(), kept.get());
}

}  // namespace
