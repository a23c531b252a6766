// A thin wrapper over a TCP stream socket: a listening server, a client
// connected by host name, raw sends and receives, one CR LF line or a fixed
// count of bytes. Failures print a short text to standard output and leave
// the handle at -1; nothing throws.
//
// Linux has no socket start-up of its own; InitWinsock keeps the one-time
// start-up point. Sends never raise SIGPIPE, and every connect and receive
// gives up after a time-out, so a silent peer never hangs a thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zqv {

class cSocket {
 public:
  cSocket();
  explicit cSocket(int32_t port);           // server: Listen(port)
  cSocket(const char* host, int32_t port);  // client: Connect(host, port)

  // The owner closes the handle with Close; destruction leaves it alone.
  ~cSocket() = default;

  // address: a dotted IPv4 address to bind to; null binds every address.
  void Listen(int32_t port, const char* address = nullptr);
  // The local port the handle is bound to (port 0 asks for any free one);
  // -1 without a bound handle.
  int32_t GetBoundPort() const;
  void Connect(const char* host, int32_t port);
  // Waits for one incoming connection; its handle, or -1.
  int32_t Accept();

  int32_t Receive(void* buffer, int32_t size);
  int32_t Send(const void* data, int32_t length);
  // True when normal or priority data can be read within the time-out.
  bool Poll(int32_t timeoutMs);

  // One line with its CR LF, then a 0 byte; a closed connection gives just
  // the 0 byte. A line longer than kMaxLineLength ends there, without its
  // CR LF, so a peer cannot grow it without bound.
  std::vector<char> ReceiveLine();
  static constexpr size_t kMaxLineLength = 65536;
  // Up to count bytes and a 0 byte after them; received (when given) gets
  // the count that really arrived. The bytes past it are zero.
  std::unique_ptr<char[]> ReceiveBytes(int32_t count, int32_t* received = nullptr);

  void Close();

  int32_t GetHandle() const { return m_handle; }
  void SetHandle(int32_t handle) { m_handle = handle; }

  // Time-outs of every connect and of every receive and send, in
  // milliseconds, for sockets connected or accepted from now on.
  static void SetTimeouts(int32_t connectMs, int32_t transferMs);
  static int32_t GetConnectTimeout();
  static int32_t GetTransferTimeout();

  static constexpr int32_t kDefaultConnectTimeoutMs = 10000;
  static constexpr int32_t kDefaultTransferTimeoutMs = 30000;

 private:
  int32_t m_handle = -1;
};

// Starts the socket layer once per process; always 1.
int32_t InitWinsock();

}  // namespace zqv
