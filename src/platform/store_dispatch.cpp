#include "platform/store_dispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/services.h"
#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "platform/store_hooks.h"

namespace zqv::platform::store {

namespace {

struct Answer {
  SteamAPICall_t call = 0;
  int32_t callbackId = 0;
  std::shared_ptr<void> data;
  bool ioFailure = false;
  uint64_t readyAtPump = 0;
  const void* source = nullptr;
};

// The process has one store client, so one dispatcher. Its lock is taken
// after the offline store's (the store posts answers holding its own) and
// never held while an answer runs.
struct Dispatcher : iServicePart {
  std::mutex lock;
  std::unordered_map<SteamAPICall_t, CCallbackBase*> callResults;
  std::vector<CCallbackBase*> callbacks;
  std::deque<Answer> queue;
  uint64_t pumps = 0;
  bool pumping = false;
  std::atomic<SteamAPICall_t> nextCall{1};
  std::array<StoreFault, static_cast<size_t>(StoreCall::Count)> faults{};
  int32_t delay = 0;
};

Dispatcher& GetDispatcher() { return Service<Dispatcher>(); }

// The next answer due in this pump, taken out of the queue.
bool TakeDue(Dispatcher& d, Answer* out) {
  for (auto it = d.queue.begin(); it != d.queue.end(); ++it) {
    if (it->readyAtPump > d.pumps) continue;
    *out = std::move(*it);
    d.queue.erase(it);
    return true;
  }
  return false;
}

bool IsRegisteredCallback(Dispatcher& d, CCallbackBase* callback) {
  return std::find(d.callbacks.begin(), d.callbacks.end(), callback) != d.callbacks.end();
}

}  // namespace

void SteamAPI_RegisterCallResult(CCallbackBase* result, SteamAPICall_t call) {
  if (result == nullptr || call == 0) return;
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  d.callResults[call] = result;
}

void SteamAPI_UnregisterCallResult(CCallbackBase* result, SteamAPICall_t call) {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  auto it = d.callResults.find(call);
  if (it != d.callResults.end() && it->second == result) d.callResults.erase(it);
}

void SteamAPI_RegisterCallback(CCallbackBase* callback) {
  if (callback == nullptr) return;
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  if (!IsRegisteredCallback(d, callback)) d.callbacks.push_back(callback);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  std::erase(d.callbacks, callback);
}

void RunCallbacks() {
  Dispatcher& d = GetDispatcher();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.pumping) return;
  }
  // What the broker sent is due in this pump.
  PumpBrokerClients();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    // An answer's handler that pumped again would run answers inside it.
    if (d.pumping) return;
    d.pumping = true;
    ++d.pumps;
  }
  Answer answer;
  for (;;) {
    std::unique_lock<std::mutex> guard(d.lock);
    if (!TakeDue(d, &answer)) {
      d.pumping = false;
      return;
    }
    if (answer.call != 0) {
      auto it = d.callResults.find(answer.call);
      if (it == d.callResults.end()) continue;
      CCallbackBase* target = it->second;
      d.callResults.erase(it);
      guard.unlock();
      target->Run(answer.data.get(), answer.ioFailure, answer.call);
      continue;
    }
    // Callbacks: each is asked again before it runs, since an earlier
    // handler may have deleted it.
    std::vector<CCallbackBase*> targets;
    for (CCallbackBase* callback : d.callbacks) {
      const bool forIt =
          answer.source == nullptr || callback->GetSource() == nullptr || callback->GetSource() == answer.source;
      if (callback->GetCallbackId() == answer.callbackId && forIt) targets.push_back(callback);
    }
    guard.unlock();
    for (CCallbackBase* callback : targets) {
      {
        std::lock_guard<std::mutex> check(d.lock);
        if (!IsRegisteredCallback(d, callback)) continue;
      }
      callback->Run(answer.data.get(), false, 0);
    }
  }
}

namespace dispatch {

SteamAPICall_t NewCall() { return GetDispatcher().nextCall.fetch_add(1); }

void Post(SteamAPICall_t call, int32_t callbackId, std::shared_ptr<void> answer, bool ioFailure, const void* source) {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  Answer entry;
  entry.call = call;
  entry.callbackId = callbackId;
  entry.data = std::move(answer);
  entry.ioFailure = ioFailure;
  entry.source = source;
  entry.readyAtPump = d.pumps + 1 + static_cast<uint64_t>(d.delay);
  d.queue.push_back(std::move(entry));
}

void Forget(const void* source) {
  if (source == nullptr) return;
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  d.queue.erase(std::remove_if(d.queue.begin(), d.queue.end(), [&](const Answer& a) { return a.source == source; }),
                d.queue.end());
}

}  // namespace dispatch

void FailNextCall(StoreCall call, StoreFault fault) {
  if (call >= StoreCall::Count) return;
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  d.faults[static_cast<size_t>(call)] = fault;
}

void SetAnswerDelay(int32_t pumps) {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  d.delay = std::max<int32_t>(pumps, 0);
}

void ClearStoreHooks() {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  d.faults.fill(StoreFault::None);
  d.delay = 0;
  d.queue.clear();
}

int32_t PendingAnswerCount() {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  return static_cast<int32_t>(d.queue.size());
}

namespace hooks {

StoreFault TakeFault(StoreCall call) {
  if (call >= StoreCall::Count) return StoreFault::None;
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  StoreFault fault = d.faults[static_cast<size_t>(call)];
  d.faults[static_cast<size_t>(call)] = StoreFault::None;
  return fault;
}

int32_t AnswerDelay() {
  Dispatcher& d = GetDispatcher();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.delay;
}

}  // namespace hooks

}  // namespace zqv::platform::store
