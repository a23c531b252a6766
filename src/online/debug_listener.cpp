#include "online/debug_listener.h"

#include "kernel/sleep.h"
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

cDebugListener::cDebugListener(int32_t port, const char* address) : m_socket(std::make_unique<cSocket>(port, address)) {
  m_port = m_socket->GetBoundPort();
}

cDebugListener::~cDebugListener() { Stop(); }

void cDebugListener::Start() {
  if (m_acceptThread != nullptr || m_stopping.load()) return;
  m_acceptThread = std::make_unique<XThread>([this](XThread_Data* data) { AcceptLoop(data); }, nullptr, true);
}

void cDebugListener::AcceptLoop(XThread_Data*) {
  while (!m_stopping.load()) {
    int32_t handle = m_socket->Accept();
    if (handle != -1) {
      auto connection = std::make_unique<cDebugConnection>(handle);
      cXScopedLock guard(m_lock);
      m_queue.push_back(connection.get());
      m_connections.push_back(std::move(connection));
    }
    // At most ten connections a second; a socket that failed to listen
    // makes every accept fail at once and only this wait remains.
    if (!m_stopping.load()) SleepMs(100.0);
  }
}

cDebugConnection* cDebugListener::Pop() {
  cXScopedLock guard(m_lock);
  if (m_queue.empty()) return nullptr;
  cDebugConnection* connection = m_queue.front();
  m_queue.pop_front();
  return connection;
}

void cDebugListener::Stop() {
  if (m_stopping.exchange(true)) return;
  // Wakes an accept in progress; one about to start fails at once.
  m_socket->Shutdown();
  if (m_acceptThread != nullptr) m_acceptThread->Stop();
  m_acceptThread.reset();
  m_socket->Close();
  cXScopedLock guard(m_lock);
  for (cDebugConnection* connection : m_queue) connection->GetSocket()->Close();
  m_queue.clear();
}

}  // namespace zqv
