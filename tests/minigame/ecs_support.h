// Component types and an event recorder shared by the entity, system and
// query tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigame/framework/ecs/component_manager.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"

namespace ecs_support {

using Log = std::vector<std::string>;

// Where the components note their construction and destruction.
inline Log* g_trace = nullptr;
inline void note(const std::string& line) {
  if (g_trace != nullptr) g_trace->push_back(line);
}

// One component type per N. The tests share a few: type ids are
// process-wide, and the catalogue's types need most of the 64.
template <int N>
struct Part {
  explicit Part(int v = 0) : value(v) {
    ++alive;
    note("new P" + std::to_string(N) + "=" + std::to_string(v));
  }
  ~Part() {
    --alive;
    note("delete P" + std::to_string(N) + "=" + std::to_string(value));
  }
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  int value;
  static inline int alive = 0;
};

// Writes "<where> <event> <entity id>[ <type id>]" for the four entity and
// component events of the event sets it listens to.
struct Recorder {
  Recorder(Log* log, std::string where) : log(log), where(std::move(where)) {}

  void created(zqv::ecs::World*, zqv::ecs::Entity* e) { write("created", e->id); }
  void destroyed(zqv::ecs::World*, zqv::ecs::Entity* e) { write("destroyed", e->id); }
  void added(zqv::ecs::World*, zqv::ecs::Entity* e, int32_t t) { write("added", e->id, t); }
  void removed(zqv::ecs::World*, zqv::ecs::Entity* e, int32_t t) { write("removed", e->id, t); }

  void listen(zqv::util::EventSet& set) {
    using namespace zqv::ecs;
    EventEntityCreated::Handler onCreated;
    zqv::util::bindFirst(&Recorder::created, this, onCreated);
    connections.push_back(set.connect<EventEntityCreated>(onCreated));
    EventEntityDestroyed::Handler onDestroyed;
    zqv::util::bindFirst(&Recorder::destroyed, this, onDestroyed);
    connections.push_back(set.connect<EventEntityDestroyed>(onDestroyed));
    EventComponentAdded::Handler onAdded;
    zqv::util::bindFirst(&Recorder::added, this, onAdded);
    connections.push_back(set.connect<EventComponentAdded>(onAdded));
    EventComponentRemoved::Handler onRemoved;
    zqv::util::bindFirst(&Recorder::removed, this, onRemoved);
    connections.push_back(set.connect<EventComponentRemoved>(onRemoved));
  }

  void write(const char* what, int32_t id, int32_t type = -1) {
    std::string line = where + " " + what + " " + std::to_string(id);
    if (type >= 0) line += " " + std::to_string(type);
    log->push_back(line);
  }

  Log* log;
  std::string where;
  std::vector<zqv::util::smartPtr<zqv::util::Connection>> connections;
};

// A world held the way the game holds it.
struct WorldFixture {
  WorldFixture() : world(new zqv::ecs::World()) {}
  zqv::ecs::EntityManager& entities() { return *world->entities; }
  zqv::ecs::Entity* create() { return entities().createEntity().get(); }

  zqv::util::smartPtr<zqv::ecs::World> world;
};

}  // namespace ecs_support
