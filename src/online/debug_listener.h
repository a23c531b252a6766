// The debug server's connections and its accept side: a thread that waits
// on the listening socket, accepts every connection waiting there and
// queues each for the server's worker, waking it through a pipe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "kernel/locks.h"
#include "online/http_request.h"
#include "platform/socket.h"

namespace zqv {

class XThread;
struct XThread_Data;

// One accepted connection; its socket holds the accepted handle. The worker
// reads its header and sends its answer without waiting on the client:
// whatever the socket holds now is read, whatever it takes now is sent.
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

  // Reads what has arrived; true once the header is whole (its empty line,
  // the client's close or the size cap).
  bool ReadAvailable();
  // The header as read so far, ended there as if the client had closed.
  std::string TakeHeader();
  // Appends to the answer; SendAvailable sends it.
  void Queue(const char* data, size_t size);
  // Sends what the socket takes now; true once the whole answer went or the
  // client is gone.
  bool SendAvailable();
  bool Answering() const { return m_answering; }
  void SetAnswering() { m_answering = true; }

  // When the worker took the connection, and later when it began to answer:
  // from each, the client has the server's header deadline.
  std::chrono::steady_clock::time_point since;

 private:
  std::unique_ptr<cSocket> m_socket;
  cRequestHeader m_header;
  std::string m_unread;  // received bytes not yet split into header lines
  bool m_closed = false;
  bool m_answering = false;
  std::string m_answer;
  size_t m_sent = 0;
};

class cDebugListener {
 public:
  // Listens on the port (0: any free port) of the given local address.
  explicit cDebugListener(int32_t port, const char* address = cSocket::kAnyAddress);
  // Stops, then frees the connections still queued.
  ~cDebugListener();
  cDebugListener(const cDebugListener&) = delete;
  cDebugListener& operator=(const cDebugListener&) = delete;

  // Starts the accept thread unless it exists.
  void Start();
  // The accept thread: waits up to 100 ms for the listening socket, accepts
  // every connection waiting there, queues them and wakes the worker,
  // until Stop.
  void AcceptLoop(XThread_Data* data);
  // The oldest queued connection, now the caller's, or null.
  std::unique_ptr<cDebugConnection> Pop();
  // Ends the accept thread, closes the listening socket and frees every
  // connection not yet taken. Runs once.
  void Stop();

  // The port listened on; -1 when listening failed, with the system's
  // reason in GetListenError.
  int32_t GetPort() const { return m_port; }
  int32_t GetListenError() const { return m_listenError; }
  // Readable when a connection was queued (or Stop ran): the worker polls
  // it beside its connections. ClearWake empties it.
  int GetWakeHandle() const { return m_wake[0]; }
  void ClearWake();
  void Wake();

 private:
  std::unique_ptr<XThread> m_acceptThread;
  std::unique_ptr<cSocket> m_socket;
  int32_t m_port = -1;
  int32_t m_listenError = 0;
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_stopping{false};
  // Guards the queue.
  cXCriticalSection m_lock;
  std::deque<std::unique_ptr<cDebugConnection>> m_queue;  // oldest first
};

}  // namespace zqv
