// The debug server's connections and its accept side: a thread that waits
// on the listening socket and queues each accepted connection for the
// server's worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "kernel/locks.h"
#include "platform/socket.h"

namespace zqv {

class XThread;
struct XThread_Data;

// One accepted connection; its socket holds the accepted handle.
class cDebugConnection {
 public:
  explicit cDebugConnection(int32_t handle);
  ~cDebugConnection();
  cDebugConnection(const cDebugConnection&) = delete;
  cDebugConnection& operator=(const cDebugConnection&) = delete;

  // A 16-bit little-endian length, then the text; the text's send result.
  // A length outside 0 to 65535 does not fit the prefix and sends nothing
  // (-1).
  int32_t SendString(const char* text, int32_t length);
  // A 16-bit little-endian length, then that many bytes; length gets the
  // count that arrived. Null when nothing followed the prefix.
  std::unique_ptr<char[]> ReceiveString(int32_t* length);

  cSocket* GetSocket() const { return m_socket.get(); }

 private:
  std::unique_ptr<cSocket> m_socket;
};

class cDebugListener {
 public:
  // Listens on the port (0: any free port) of the given local address.
  explicit cDebugListener(int32_t port, const char* address = cSocket::kAnyAddress);
  // Stops, then frees every connection ever accepted.
  ~cDebugListener();
  cDebugListener(const cDebugListener&) = delete;
  cDebugListener& operator=(const cDebugListener&) = delete;

  // Starts the accept thread unless it exists.
  void Start();
  // The accept thread: accept, queue, wait 100 ms, until Stop.
  void AcceptLoop(XThread_Data* data);
  // The oldest queued connection, or null.
  cDebugConnection* Pop();
  // Ends the accept thread and closes the listening socket and every
  // connection not yet served. Runs once; the connections stay allocated
  // until the listener goes.
  void Stop();

  // The port listened on; -1 when listening failed.
  int32_t GetPort() const { return m_port; }

 private:
  std::unique_ptr<XThread> m_acceptThread;
  std::unique_ptr<cSocket> m_socket;
  int32_t m_port = -1;
  std::atomic<bool> m_stopping{false};
  // Guards the queue and the list of all connections.
  cXCriticalSection m_lock;
  std::deque<cDebugConnection*> m_queue;                         // oldest first, not owned
  std::vector<std::unique_ptr<cDebugConnection>> m_connections;  // every one accepted, in order
};

}  // namespace zqv
