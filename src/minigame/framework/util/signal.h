// Typed signals. Every observable object is an EventSet that owns one Event
// per event type somebody listens to, made by the first subscription. A
// subscription is a counted Connection carrying a clone of the handler: the
// subscriber keeps the reference it got, and the connection disconnects
// itself when the last reference goes. An emission calls the handlers in
// subscription order and stays correct when handlers disconnect themselves or
// others, or subscribe new ones, while it runs.
//
// An event type E derives from EventStub<E, void(Args...)>, adds no data and
// names itself with `static constexpr const char* kName`.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <utility>

#include "minigame/framework/util/functor.h"
#include "util/ref_count.h"

namespace zqv::util {

class Event;

class Connection : public refCounted<1>, public BlockAllocated {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() override { disconnect(); }

  // Leaves the event's list; nothing for an orphaned connection.
  void disconnect();

  // The event whose list holds this connection; null once disconnected or
  // once the event is gone (orphaned).
  Event* event = nullptr;
};

template <class Signature>
class ConnectionImpl;
template <class... Args>
class ConnectionImpl<void(Args...)> final : public Connection {
 public:
  ConnectionImpl(Event* owner, FunctorImpl<void(Args...)>* ownedHandler) : handler(ownedHandler) { event = owner; }
  ~ConnectionImpl() override {
    delete handler;
    handler = nullptr;
    disconnect();
  }

  FunctorImpl<void(Args...)>* handler;
};

class Event {
 public:
  using ConnectionList = std::list<Connection*>;

  Event() : cursor(connections.end()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // Orphans every listed connection; their owners keep them.
  virtual ~Event();

  virtual const void* getType() const;
  virtual const char* getName() const;

  // False for null or a connection not in the list. When the emission stands
  // on it, the cursor moves on to the next connection.
  bool disconnect(Connection* connection);

  ConnectionList connections;  // in subscription order, not owned
  ConnectionList::iterator cursor;
  bool cursorMoved = false;  // the cursor was moved on by a disconnection

 protected:
  // The emission: calls callOne with every connection in list order. The
  // cursor belongs to the event, so an emission started by a handler ends the
  // walk of the emission around it too.
  template <class CallOne>
  void walk(const CallOne& callOne) {
    cursor = connections.begin();
    cursorMoved = false;
    while (cursor != connections.end()) {
      callOne(*cursor);
      if (cursorMoved) {
        cursorMoved = false;
      } else if (cursor != connections.end()) {
        ++cursor;
      }
    }
  }
};

template <class E, class Signature>
class EventStub;
template <class E, class... Args>
class EventStub<E, void(Args...)> : public Event {
 public:
  using Handler = Functor<void(Args...)>;
  using Connector = ConnectionImpl<void(Args...)>;

  const void* getType() const override { return typeKeyOf<E>(); }
  const char* getName() const override { return E::kName; }

  // Handlers get references to these parameters: reference arguments reach
  // the emitter's own values.
  void emit(Args... args) {
    walk([&](Connection* connection) { static_cast<Connector*>(connection)->handler->call(args...); });
  }
};

class EventSet {
 public:
  EventSet() = default;
  // Events and subscriptions are never copied.
  EventSet(const EventSet&) {}
  EventSet& operator=(const EventSet&) { return *this; }
  // Deletes every event, orphaning its connections.
  virtual ~EventSet();

  // The handler must not be empty. Keep the returned reference for as long
  // as the subscription should last.
  template <class E>
  smartPtr<Connection> connect(const typename E::Handler& handler) {
    const void* key = typeKeyOf<E>();
    Event* event = findEvent(key);
    if (event == nullptr) {
      event = new E();
      events.emplace(key, event);
    }
    auto* connection = new typename E::Connector(event, handler.impl->clone());
    smartPtr<Connection> reference(connection);
    event->connections.push_back(connection);
    return reference;
  }

  // Does nothing (and creates nothing) when nobody subscribed to E here.
  template <class E, class... A>
  void emit(A&&... args) {
    Event* event = findEvent(typeKeyOf<E>());
    if (event != nullptr) static_cast<E*>(event)->emit(std::forward<A>(args)...);
  }

  Event* findEvent(const void* key) const;
  bool removeEvent(const void* key);
  void clearEvents();

  // Keyed by the event type's key address. An event must not be deleted
  // while it emits: the owner of a set is not deleted by one of its handlers.
  std::map<const void*, Event*> events;
};

}  // namespace zqv::util
