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
  // Dotted IPv4 texts a server listens on: every local address, or only
  // this machine.
  static constexpr const char* kAnyAddress = "0.0.0.0";
  static constexpr const char* kLoopbackAddress = "127.0.0.1";

  cSocket();
  // Server: Listen(port, address).
  explicit cSocket(int32_t port, const char* address = kAnyAddress);
  cSocket(const char* host, int32_t port);  // client: Connect(host, port)

  // The owner closes the handle with Close; destruction leaves it alone.
  ~cSocket() = default;

  // Port 0 takes any free port; GetBoundPort tells which. An address that
  // is not dotted IPv4 fails like a refused bind.
  void Listen(int32_t port, const char* address = kAnyAddress);
  // The local port the handle is bound to; -1 without one.
  int32_t GetBoundPort() const;
  // The system's error number of the last Listen that failed (0 after one
  // that worked), so a caller can say why.
  int32_t GetListenError() const { return m_listenError; }
  void Connect(const char* host, int32_t port);
  // Waits for one incoming connection; its handle, or -1.
  int32_t Accept();

  int32_t Receive(void* buffer, int32_t size);
  int32_t Send(const void* data, int32_t length);
  // True when normal or priority data can be read within the time-out.
  bool Poll(int32_t timeoutMs);

  // One line with its CR LF, then a 0 byte; a closed connection gives just
  // the 0 byte. A line longer than maxLength (at most kMaxLineLength) ends
  // there, without its CR LF, so a peer cannot grow it without bound.
  static constexpr size_t kMaxLineLength = 65536;
  std::vector<char> ReceiveLine(size_t maxLength = kMaxLineLength);
  // Up to count bytes and a 0 byte after them; received (when given) gets
  // the count that really arrived. The bytes past it are zero.
  std::unique_ptr<char[]> ReceiveBytes(int32_t count, int32_t* received = nullptr);

  // Ends both directions while the handle stays open: a thread blocked in
  // Accept or a receive on it returns at once. Close still frees it.
  void Shutdown();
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
  int32_t m_listenError = 0;
};

// Starts the socket layer once per process; always 1.
int32_t InitWinsock();

}  // namespace zqv
