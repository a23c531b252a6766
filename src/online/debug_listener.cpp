#include "online/debug_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/thread.h"

namespace zqv {

cDebugConnection::cDebugConnection(int32_t handle) : m_socket(std::make_unique<cSocket>()) {
  m_socket->SetHandle(handle);
}

cDebugConnection::~cDebugConnection() { m_socket->Close(); }

int32_t cDebugConnection::SendString(const char* text, int32_t length) {
  if (length < 0 || length > 0xFFFF || (text == nullptr && length != 0)) return -1;
  const unsigned char prefix[2] = {static_cast<unsigned char>(length & 0xFF),
                                   static_cast<unsigned char>((length >> 8) & 0xFF)};
  m_socket->Send(prefix, 2);
  return m_socket->Send(text, length);
}

std::unique_ptr<char[]> cDebugConnection::ReceiveString(int32_t* length) {
  int32_t received = 0;
  std::unique_ptr<char[]> prefix = m_socket->ReceiveBytes(2, &received);
  int32_t count = 0;
  if (received == 2) {
    count = static_cast<unsigned char>(prefix[0]) | (static_cast<unsigned char>(prefix[1]) << 8);
  }
  std::unique_ptr<char[]> text;
  if (count != 0) {
    text = m_socket->ReceiveBytes(count, &received);
    count = received;
    if (count == 0) text.reset();
  }
  if (length != nullptr) *length = count;
  return text;
}

bool cDebugConnection::ReadAvailable() {
  char buffer[4096];
  // Whole lines leave m_unread at once, so it never holds more than a line
  // and one buffer.
  while (!m_header.Complete() && !m_closed) {
    const ssize_t n = recv(m_socket->GetHandle(), buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      m_closed = true;
    } else {
      m_unread.append(buffer, static_cast<size_t>(n));
    }
    m_header.AddBytes(m_unread, m_closed);
  }
  return m_header.Complete();
}

std::string cDebugConnection::TakeHeader() {
  m_header.AddBytes(m_unread, true);
  return m_header.Text();
}

void cDebugConnection::Queue(const char* data, size_t size) { m_answer.append(data, size); }

bool cDebugConnection::SendAvailable() {
  while (m_sent < m_answer.size()) {
    const ssize_t n =
        send(m_socket->GetHandle(), m_answer.data() + m_sent, m_answer.size() - m_sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;  // the client went: nothing more to do
    m_sent += static_cast<size_t>(n);
  }
  return true;
}

cDebugListener::cDebugListener(int32_t port, const char* address) : m_socket(std::make_unique<cSocket>()) {
  m_socket->Listen(port, address);
  m_port = m_socket->GetBoundPort();
  m_listenError = m_socket->GetListenError();
  // Accepting never waits: the loop takes what poll said is there.
  if (m_socket->GetHandle() >= 0) {
    const int flags = fcntl(m_socket->GetHandle(), F_GETFL, 0);
    if (flags >= 0) fcntl(m_socket->GetHandle(), F_SETFL, flags | O_NONBLOCK);
  }
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
}

cDebugListener::~cDebugListener() {
  Stop();
  for (int fd : m_wake) {
    if (fd >= 0) close(fd);
  }
}

void cDebugListener::Start() {
  if (m_acceptThread != nullptr || m_stopping.load()) return;
  m_acceptThread = std::make_unique<XThread>([this](XThread_Data* data) { AcceptLoop(data); }, nullptr, true);
}

void cDebugListener::AcceptLoop(XThread_Data*) {
  while (!m_stopping.load()) {
    // A socket that failed to listen is no descriptor: poll only waits.
    pollfd listening{m_socket->GetHandle(), POLLIN, 0};
    if (poll(&listening, 1, 100) <= 0) continue;
    bool queued = false;
    int32_t handle;
    while (!m_stopping.load() && (handle = m_socket->Accept()) != -1) {
      auto connection = std::make_unique<cDebugConnection>(handle);
      cXScopedLock guard(m_lock);
      m_queue.push_back(std::move(connection));
      queued = true;
    }
    if (queued) Wake();
    // Out of descriptors: the connection stays waiting; give the worker
    // time to close some instead of spinning on it.
    if (!queued && (errno == EMFILE || errno == ENFILE)) poll(nullptr, 0, 100);
  }
}

std::unique_ptr<cDebugConnection> cDebugListener::Pop() {
  cXScopedLock guard(m_lock);
  if (m_queue.empty()) return nullptr;
  std::unique_ptr<cDebugConnection> connection = std::move(m_queue.front());
  m_queue.pop_front();
  return connection;
}

void cDebugListener::Wake() {
  const char byte = 1;
  // A full pipe already wakes the worker.
  if (m_wake[1] >= 0 && write(m_wake[1], &byte, 1) < 0) return;
}

void cDebugListener::ClearWake() {
  char bytes[64];
  while (m_wake[0] >= 0 && read(m_wake[0], bytes, sizeof(bytes)) > 0) {
  }
}

void cDebugListener::Stop() {
  if (m_stopping.exchange(true)) return;
  // Wakes an accept in progress; one about to start fails at once.
  m_socket->Shutdown();
  if (m_acceptThread != nullptr) m_acceptThread->Stop();
  m_acceptThread.reset();
  m_socket->Close();
  Wake();
  cXScopedLock guard(m_lock);
  m_queue.clear();
}

}  // namespace zqv
