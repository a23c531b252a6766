// The store client's dispatcher: call results (one answer to one call
// handle) and callbacks (events filed under an answer type's id). Answers
// run only inside RunCallbacks (store_client.h), on the thread that pumps,
// at the earliest in the first pump after the call that produced them; an
// answer whose handle nobody registered is dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/store_api.h"

namespace zqv::platform::store {

class CCallbackBase {
 public:
  CCallbackBase() = default;
  virtual ~CCallbackBase() = default;
  CCallbackBase(const CCallbackBase&) = delete;
  CCallbackBase& operator=(const CCallbackBase&) = delete;

  int32_t GetCallbackId() const { return m_callbackId; }
  // The store client whose events this callback takes; null: every one.
  // Events posted without a client reach every callback.
  const void* GetSource() const { return m_source; }
  // The answer (of this object's answer type), its I/O failure flag and,
  // for a call result, the call it answers.
  virtual void Run(void* answer, bool ioFailure, SteamAPICall_t call) = 0;

 protected:
  int32_t m_callbackId = 0;
  const void* m_source = nullptr;
};

void SteamAPI_RegisterCallResult(CCallbackBase* result, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* result, SteamAPICall_t call);
void SteamAPI_RegisterCallback(CCallbackBase* callback);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);

// One pending call's answer for a member of T. Setting a new call first
// unregisters a pending one; destruction unregisters too.
template <class T, class P>
class CCallResult final : public CCallbackBase {
 public:
  using Handler = void (T::*)(P*, bool);

  CCallResult() { m_callbackId = P::k_iCallback; }
  ~CCallResult() override { Cancel(); }

  void Set(SteamAPICall_t call, T* target, Handler handler) {
    if (m_call != 0) SteamAPI_UnregisterCallResult(this, m_call);
    m_call = call;
    m_target = target;
    m_handler = handler;
    if (call != 0) SteamAPI_RegisterCallResult(this, call);
  }
  bool IsActive() const { return m_call != 0; }
  SteamAPICall_t GetCall() const { return m_call; }
  void Cancel() {
    if (m_call != 0) SteamAPI_UnregisterCallResult(this, m_call);
    m_call = 0;
  }

  void Run(void* answer, bool ioFailure, SteamAPICall_t call) override {
    if (call != m_call || m_target == nullptr) return;
    m_call = 0;
    (m_target->*m_handler)(static_cast<P*>(answer), ioFailure);
  }

 private:
  SteamAPICall_t m_call = 0;
  T* m_target = nullptr;
  Handler m_handler = nullptr;
};

// An event handler registered for its owner's lifetime.
template <class T, class P>
class CCallback final : public CCallbackBase {
 public:
  using Handler = void (T::*)(P*);

  // source: only that store client's events (several clients may live in
  // one process); null takes every event.
  CCallback(T* target, Handler handler, const void* source = nullptr) : m_target(target), m_handler(handler) {
    m_callbackId = P::k_iCallback;
    m_source = source;
    SteamAPI_RegisterCallback(this);
  }
  ~CCallback() override { SteamAPI_UnregisterCallback(this); }

  void Run(void* answer, bool, SteamAPICall_t) override { (m_target->*m_handler)(static_cast<P*>(answer)); }

 private:
  T* m_target;
  Handler m_handler;
};

namespace dispatch {

// A fresh call handle, never 0.
SteamAPICall_t NewCall();
// Queues an answer for the pump: for a call result (call non-zero) or for
// the callbacks of callbackId (call 0), from the store client source (null:
// for every callback). Delayed by the hooks' pump delay.
void Post(SteamAPICall_t call, int32_t callbackId, std::shared_ptr<void> answer, bool ioFailure,
          const void* source = nullptr);

// Drops the queued answers of a source that goes: a source made later at its
// address must not get them.
void Forget(const void* source);

template <class P>
void PostCallResult(SteamAPICall_t call, const P& answer, bool ioFailure) {
  Post(call, P::k_iCallback, std::make_shared<P>(answer), ioFailure);
}
template <class P>
void PostCallback(const P& answer, const void* source = nullptr) {
  Post(0, P::k_iCallback, std::make_shared<P>(answer), false, source);
}

}  // namespace dispatch

}  // namespace zqv::platform::store
