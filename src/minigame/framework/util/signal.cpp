#include "minigame/framework/util/signal.h"

namespace zqv::util {

void Connection::disconnect() {
  if (event != nullptr) event->disconnect(this);
}

Event::~Event() {
  for (Connection* connection : connections) connection->event = nullptr;
}

const void* Event::getType() const { return typeKeyOf<Event>(); }

const char* Event::getName() const { return "::zqv::util::Event"; }

bool Event::disconnect(Connection* connection) {
  // A listed connection always names this event.
  if (connection == nullptr || connection->event != this) return false;
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    if (*it != connection) continue;
    connection->event = nullptr;
    if (it == cursor) {
      ++cursor;
      cursorMoved = true;
    }
    connections.erase(it);
    return true;
  }
  return false;
}

EventSet::~EventSet() { clearEvents(); }

Event* EventSet::findEvent(const void* key) const {
  auto it = events.find(key);
  return it != events.end() ? it->second : nullptr;
}

bool EventSet::removeEvent(const void* key) {
  auto it = events.find(key);
  if (it == events.end()) return false;
  Event* event = it->second;
  events.erase(it);
  delete event;
  return true;
}

void EventSet::clearEvents() {
  std::map<const void*, Event*> dying;
  dying.swap(events);
  for (auto& [key, event] : dying) delete event;
}

}  // namespace zqv::util
