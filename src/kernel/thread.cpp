#include "kernel/thread.h"

#include "platform/platform.h"

namespace zqv {

XThread_Data::XThread_Data(XThread* ownerThread, bool renderContext)
    : owner(ownerThread),
      renderSlot(-1),
      lock(std::make_unique<cXCriticalSection>(ownerThread)),
      state(XTHREAD_CREATED),
      wake(std::make_unique<cSemaphore>()),
      tag(-1) {
  // No worker thread ever owns a GL context: a request always yields -1.
  (void)renderContext;
}

int32_t XThread_Data::GetState() {
  cXScopedLock guard(lock.get());
  return state;
}

XThread::XThread() : m_data(new XThread_Data(this, false)) {
  int mark = 0;
  m_data->state = XTHREAD_RUNNING;
  m_threadId = platform::GetCurrentThreadId();
  m_stackMark = &mark;  // only its address is kept
}

XThread::XThread(XThread_Data::Procedure procedure, void* data, bool startNow, bool renderContext)
    : m_data(new XThread_Data(this, renderContext)) {
  m_data->procedure = procedure;
  m_data->data = data;
  m_data->state = XTHREAD_IDLE;
  if (startNow) Start();
}

XThread::XThread(XThread_Data::Body body, void* data, bool startNow, bool renderContext)
    : m_data(new XThread_Data(this, renderContext)) {
  m_data->body = std::move(body);
  m_data->data = data;
  m_data->state = XTHREAD_IDLE;
  if (startNow) Start();
}

XThread::~XThread() { Stop(); }

int32_t XThread::ReadState() {
  if (m_data == nullptr) return XTHREAD_IDLE;
  return m_data->GetState();
}

void XThread::Start() {
  if (m_data == nullptr) return;
  {
    cXScopedLock guard(m_data->lock.get());
    if (m_data->state != XTHREAD_IDLE && m_data->state != XTHREAD_CREATED) return;
    m_data->state = XTHREAD_STARTING;
  }
  // A finished thread that is started again leaves its old platform thread
  // behind: join it first.
  if (m_thread && m_thread->joinable()) m_thread->join();
  m_thread = std::make_unique<std::thread>(&XThread::Entry, m_data);
  SetDebuggerThreadName(static_cast<uint64_t>(m_thread->native_handle()), "engine");
}

void XThread::Entry(XThread_Data* data) {
  int mark = 0;
  XThread* owner = data->owner;
  owner->m_stackMark = &mark;
  {
    cXScopedLock guard(data->lock.get());
    owner->m_threadId = platform::GetCurrentThreadId();
    if (data->state == XTHREAD_STARTING) {
      data->state = XTHREAD_RUNNING;
      data->wake->Signal();
    }
  }
  if (data->procedure != nullptr) {
    data->procedure(data);
  } else {
    data->body(data);  // an empty body throws std::bad_function_call
  }
  cXScopedLock guard(data->lock.get());
  data->state = XTHREAD_IDLE;
  data->wake->Signal();
}

void XThread::RequestStop() {
  if (m_data == nullptr) return;
  cXScopedLock guard(m_data->lock.get());
  if (m_data->state == XTHREAD_RUNNING) {
    m_data->state = XTHREAD_STOP_REQUESTED;
    m_data->wake->Signal();
  }
}

bool XThread::IsRunning() { return ReadState() == XTHREAD_RUNNING; }
bool XThread::IsFinished() { return ReadState() == XTHREAD_IDLE; }

void XThread::WaitFinished() { WaitFinishedPumping({}); }

void XThread::WaitFinishedPumping(const std::function<void()>& pump) {
  if (m_data == nullptr) return;
  for (;;) {
    if (ReadState() == XTHREAD_IDLE) return;
    m_data->wake->Wait();
    if (pump) pump();
  }
}

bool XThread::WaitFinishedUntil(std::chrono::steady_clock::time_point deadline) {
  if (m_data == nullptr) return true;
  for (;;) {
    if (ReadState() == XTHREAD_IDLE) return true;
    if (!m_data->wake->WaitBefore(deadline)) return ReadState() == XTHREAD_IDLE;
  }
}

bool XThread::IsCurrentThread() const { return platform::GetCurrentThreadId() == m_threadId; }

void XThread::Stop() {
  if (m_data == nullptr) return;
  RequestStop();
  // The main thread's record has no platform thread and never finishes.
  if (m_thread) {
    WaitFinished();
    if (m_thread->joinable()) m_thread->join();
    m_thread.reset();
  }
  delete m_data;
  m_data = nullptr;
}

void SetDebuggerThreadName(uint64_t nativeHandle, const char* name) { platform::SetThreadName(nativeHandle, name); }

XThread* GetMainThread() {
  static XThread* mainThread = new XThread();
  return mainThread;
}

}  // namespace zqv
