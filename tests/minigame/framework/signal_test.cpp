#include "minigame/framework/util/signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "minigame/framework/util/binder.h"

namespace {

using zqv::util::bindFirst;
using zqv::util::BlockAllocator;
using zqv::util::Connection;
using zqv::util::Event;
using zqv::util::EventSet;
using zqv::util::EventStub;
using zqv::util::Functor;
using zqv::util::smartPtr;
using zqv::util::typeKeyOf;

struct Ping : EventStub<Ping, void(int)> {
  static constexpr const char* kName = "::test::Ping";
};
struct Pong : EventStub<Pong, void(int&)> {
  static constexpr const char* kName = "";
};

// A handler that writes its letter into the log, then runs its action.
struct Listener {
  void run(int) {
    *log += letter;
    if (action) action();
  }
  char letter = '?';
  std::string* log = nullptr;
  std::function<void()> action;
};

Functor<void(int)> handlerOf(Listener& listener) {
  Functor<void(int)> f;
  bindFirst(&Listener::run, &listener, f);
  return f;
}

struct Emission {
  std::string log;
  EventSet set;
  Listener listeners[4];
  smartPtr<Connection> connections[4];

  // Subscribes A, B and C (D stays out until a case subscribes it).
  Emission() {
    for (int i = 0; i < 4; ++i) {
      listeners[i].letter = static_cast<char>('A' + i);
      listeners[i].log = &log;
    }
    for (int i = 0; i < 3; ++i) connections[i] = set.connect<Ping>(handlerOf(listeners[i]));
  }
  std::string emit() {
    log.clear();
    set.emit<Ping>(1);
    return log;
  }
};

TEST(Signals, EmissionsStayOrderedWhileHandlersChangeTheList) {
  struct Case {
    const char* what;
    std::function<void(Emission&)> arrange;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {"nothing changes", [](Emission&) {}, "ABC", "ABC"},
      {"A drops B's last reference", [](Emission& e) { e.listeners[0].action = [&e] { e.connections[1].reset(); }; },
       "AC", "AC"},
      {"B drops its own connection", [](Emission& e) { e.listeners[1].action = [&e] { e.connections[1].reset(); }; },
       "ABC", "AC"},
      {"B disconnects itself and C",
       [](Emission& e) {
         e.listeners[1].action = [&e] {
           e.connections[1]->disconnect();
           e.connections[2]->disconnect();
         };
       },
       "AB", "A"},
      {"A subscribes D once",
       [](Emission& e) {
         e.listeners[0].action = [&e] {
           if (e.connections[3].isNull()) e.connections[3] = e.set.connect<Ping>(handlerOf(e.listeners[3]));
         };
       },
       "ABCD", "ABCD"},
      {"B emits again once: the inner walk ends the outer one",
       [](Emission& e) {
         e.listeners[1].action = [&e] {
           e.listeners[1].action = nullptr;
           e.set.emit<Ping>(2);
         };
       },
       "ABABC", "ABC"},
      {"C drops itself while an inner emission ran before it",
       [](Emission& e) {
         e.listeners[0].action = [&e] {
           e.listeners[0].action = nullptr;
           e.connections[2].reset();
           e.set.emit<Ping>(2);
         };
       },
       "AAB", "AB"},
  };
  for (const Case& c : cases) {
    Emission e;
    c.arrange(e);
    EXPECT_EQ(e.emit(), c.first) << c.what;
    EXPECT_EQ(e.emit(), c.second) << c.what << " (next emission)";
  }
}

TEST(Signals, DestroyingTheSetOrphansItsConnections) {
  auto* set = new EventSet();
  std::string log;
  Listener a{'A', &log, nullptr};
  smartPtr<Connection> connection = set->connect<Ping>(handlerOf(a));
  Event* event = set->findEvent(typeKeyOf<Ping>());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(connection->event, event);
  delete set;
  EXPECT_EQ(connection->event, nullptr);
  connection->disconnect();  // does nothing, touches no dead event
  EXPECT_EQ(connection->count, 1) << "the owner still holds it";
}

TEST(Signals, EmissionWithoutSubscribersCreatesNoEvent) {
  EventSet set;
  set.emit<Ping>(3);
  EXPECT_TRUE(set.events.empty());
  EXPECT_EQ(set.findEvent(typeKeyOf<Ping>()), nullptr);
}

TEST(Signals, EventOutlivesItsLastConnection) {
  EventSet set;
  std::string log;
  Listener a{'A', &log, nullptr};
  smartPtr<Connection> connection = set.connect<Ping>(handlerOf(a));
  Event* event = set.findEvent(typeKeyOf<Ping>());
  connection.reset();
  EXPECT_EQ(set.findEvent(typeKeyOf<Ping>()), event);
  EXPECT_TRUE(event->connections.empty());
  EXPECT_FALSE(event->disconnect(nullptr));
  EXPECT_TRUE(set.removeEvent(typeKeyOf<Ping>()));
  EXPECT_FALSE(set.removeEvent(typeKeyOf<Ping>()));
}

TEST(Signals, DisconnectRefusesConnectionsOfOtherEvents) {
  EventSet set;
  std::string log;
  Listener a{'A', &log, nullptr};
  smartPtr<Connection> ping = set.connect<Ping>(handlerOf(a));
  EventSet other;
  smartPtr<Connection> elsewhere = other.connect<Ping>(handlerOf(a));
  EXPECT_FALSE(set.findEvent(typeKeyOf<Ping>())->disconnect(elsewhere.get()));
  EXPECT_EQ(elsewhere->event, other.findEvent(typeKeyOf<Ping>()));
  EXPECT_TRUE(set.findEvent(typeKeyOf<Ping>())->disconnect(ping.get()));
  EXPECT_EQ(ping->event, nullptr);
}

void addOne(int& value) { ++value; }

TEST(Signals, ReferenceArgumentsReachTheEmittersValue) {
  EventSet set;
  using Handler = zqv::util::FunctorHandler<Functor<void(int&)>, void (*)(int&)>;
  smartPtr<Connection> first = set.connect<Pong>(Functor<void(int&)>(new Handler(&addOne)));
  smartPtr<Connection> second = set.connect<Pong>(Functor<void(int&)>(new Handler(&addOne)));
  int value = 1;
  set.emit<Pong>(value);
  EXPECT_EQ(value, 3);
}

TEST(Signals, NamesAndTypeKeys) {
  Ping ping;
  Pong pong;
  Event base;
  EXPECT_STREQ(base.getName(), "::zqv::util::Event");
  EXPECT_STREQ(ping.getName(), "::test::Ping");
  EXPECT_STREQ(pong.getName(), "");
  EXPECT_EQ(ping.getType(), typeKeyOf<Ping>());
  EXPECT_NE(ping.getType(), pong.getType());
  EXPECT_NE(ping.getType(), base.getType());
}

TEST(Signals, CopyOfAnEventSetIsEmpty) {
  EventSet set;
  std::string log;
  Listener a{'A', &log, nullptr};
  smartPtr<Connection> connection = set.connect<Ping>(handlerOf(a));
  EventSet copy(set);
  EXPECT_TRUE(copy.events.empty());
  copy = set;
  EXPECT_TRUE(copy.events.empty());
  copy.emit<Ping>(1);
  EXPECT_EQ(log, "");
}

// Process-wide holders of connections, like the renderer's lists: each asks
// for the allocator while it is constructed, so it is destroyed before it and
// the handlers it still holds at exit go back into live chunks.
struct ExitHolders {
  ExitHolders() { BlockAllocator::instance(); }
  EventSet set;
  Listener listener;
  std::vector<smartPtr<Connection>> connections;
};

ExitHolders& exitHolders() {
  static ExitHolders holders;
  return holders;
}

TEST(Signals, ConnectionsHeldByAProcessWideListAtExitGoBackCleanly) {
  ExitHolders& holders = exitHolders();
  // A repeated run in the same process: what the earlier one left stays
  // held, but no longer answers.
  for (const smartPtr<Connection>& held : holders.connections) held->disconnect();
  std::string log;
  holders.listener = Listener{'X', &log, nullptr};
  holders.connections.push_back(holders.set.connect<Ping>(handlerOf(holders.listener)));
  holders.connections.push_back(holders.set.connect<Ping>(handlerOf(holders.listener)));
  holders.set.emit<Ping>(1);
  EXPECT_EQ(log, "XX");
  holders.listener.log = nullptr;
  holders.connections.front()->disconnect();
  // Both stay held until the process exits.
}

}  // namespace
