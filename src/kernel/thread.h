// Engine threads: a platform thread with a small state machine that owner and
// thread change under a lock, and a semaphore either side sleeps on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#include "kernel/locks.h"

namespace zqv {

class XThread;

// Thread states.
enum XTHREAD_STATE : int32_t {
  XTHREAD_STOP_REQUESTED = 0,
  XTHREAD_RUNNING = 1,
  XTHREAD_STARTING = 2,
  XTHREAD_CREATED = 3,
  XTHREAD_IDLE = -1,  // idle or finished
};

// The start record handed to the thread.
struct XThread_Data {
  using Procedure = void (*)(XThread_Data*);
  using Body = std::function<void(XThread_Data*)>;

  XThread_Data(XThread* owner, bool renderContext);

  int32_t GetState();

  XThread* owner = nullptr;
  void* data = nullptr;
  Procedure procedure = nullptr;
  Body body;                                // used when procedure is null
  int32_t renderSlot = -1;                  // workers never get a render context
  std::unique_ptr<cXCriticalSection> lock;  // guards state
  int32_t state = XTHREAD_CREATED;
  std::unique_ptr<cSemaphore> wake;  // signalled at every state change
  int32_t tag = -1;                  // set by the pool, read by nobody
};

class XThread {
 public:
  // Record of the calling thread (the main thread's record): running, no
  // platform thread of its own.
  XThread();
  XThread(XThread_Data::Procedure procedure, void* data, bool startNow, bool renderContext = false);
  XThread(XThread_Data::Body body, void* data, bool startNow, bool renderContext = false);
  // Any other callable (lambdas included) becomes a body.
  template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, XThread_Data::Procedure> &&
                                          !std::is_same_v<std::decay_t<F>, XThread_Data::Body>,
                                      int> = 0>
  XThread(F&& body, void* data, bool startNow, bool renderContext = false)
      : XThread(XThread_Data::Body(std::forward<F>(body)), data, startNow, renderContext) {}
  ~XThread();
  XThread(const XThread&) = delete;
  XThread& operator=(const XThread&) = delete;

  // Starts the thread when it is idle or created; does nothing otherwise.
  void Start();
  // Asks a running thread to stop; its code polls IsRunning.
  void RequestStop();
  bool IsRunning();
  bool IsFinished();
  // Sleeps until the thread's code has returned.
  void WaitFinished();
  // As WaitFinished, calling pump after every wake-up.
  void WaitFinishedPumping(const std::function<void()>& pump);
  // As WaitFinished, giving up at the deadline: false when it passed first.
  bool WaitFinishedUntil(std::chrono::steady_clock::time_point deadline);
  bool IsCurrentThread() const;
  // Requests a stop, waits for the code to return, joins and frees the record.
  void Stop();

  XThread_Data* GetData() const { return m_data; }
  uint32_t GetThreadId() const { return m_threadId; }
  const void* GetStackMark() const { return m_stackMark.load(); }

 private:
  static void Entry(XThread_Data* data);
  int32_t ReadState();

  XThread_Data* m_data = nullptr;
  std::atomic<uint32_t> m_threadId{0};
  std::unique_ptr<std::thread> m_thread;
  std::atomic<const void*> m_stackMark{nullptr};
};

// Names a platform thread for the debugger.
void SetDebuggerThreadName(uint64_t nativeHandle, const char* name);

// The main thread's record, created by the first call (main calls it first).
XThread* GetMainThread();

}  // namespace zqv
