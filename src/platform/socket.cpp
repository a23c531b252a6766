#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/services.h"

namespace zqv {

namespace {

// The network stack's start and the time-outs of every socket.
struct sNetworkStack : platform::iServicePart {
  std::mutex startLock;
  int32_t startNeeded = 1;
  std::atomic<int32_t> connectTimeoutMs{cSocket::kDefaultConnectTimeoutMs};
  std::atomic<int32_t> transferTimeoutMs{cSocket::kDefaultTransferTimeoutMs};
};

sNetworkStack& Stack() { return platform::Service<sNetworkStack>(); }

// Failures go to standard output, not the engine log.
void Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void SetNoDelay(int fd, const char* message) {
  int one = 1;
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) Print(message);
}

// Receives and sends on this socket give up after the transfer time-out.
void SetTransferTimeout(int fd) {
  int32_t ms = Stack().transferTimeoutMs.load();
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// connect() bounded by the connect time-out: non-blocking connect, then a
// poll for writability, then back to blocking.
bool ConnectWithTimeout(int fd, const sockaddr* address, socklen_t length) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  bool connected = false;
  if (connect(fd, address, length) == 0) {
    connected = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
      ready = poll(&p, 1, Stack().connectTimeoutMs.load());
    } while (ready < 0 && errno == EINTR);
    if (ready == 1) {
      int error = 0;
      socklen_t size = sizeof(error);
      connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
  }
  if (fcntl(fd, F_SETFL, flags) != 0) return false;
  return connected;
}

}  // namespace

int32_t InitWinsock() {
  sNetworkStack& stack = Stack();
  std::lock_guard<std::mutex> guard(stack.startLock);
  // Nothing to start on Linux; the flag keeps the one-time point.
  if (stack.startNeeded == 1) stack.startNeeded = 0;
  return 1;
}

cSocket::cSocket() { InitWinsock(); }

cSocket::cSocket(int32_t port, const char* address) {
  InitWinsock();
  Listen(port, address);
}

cSocket::cSocket(const char* host, int32_t port) {
  InitWinsock();
  Connect(host, port);
}

void cSocket::SetTimeouts(int32_t connectMs, int32_t transferMs) {
  sNetworkStack& stack = Stack();
  stack.connectTimeoutMs = std::max(connectMs, 1);
  stack.transferTimeoutMs = std::max(transferMs, 1);
}

int32_t cSocket::GetConnectTimeout() { return Stack().connectTimeoutMs.load(); }
int32_t cSocket::GetTransferTimeout() { return Stack().transferTimeoutMs.load(); }

void cSocket::Listen(int32_t port, const char* listenAddress) {
  m_listenError = 0;
  m_handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_handle < 0) {
    m_listenError = errno;
    m_handle = -1;
    Print("Server: socket() failed with error\n");
  }
  if (m_handle >= 0) {
    // Lets a restarted server take its port back from connections still in
    // TIME_WAIT; a port another socket listens on stays refused.
    int one = 1;
    setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool known = inet_pton(AF_INET, listenAddress != nullptr ? listenAddress : kAnyAddress, &address.sin_addr) == 1;
  if (!known || bind(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (m_listenError == 0) m_listenError = known ? errno : EINVAL;
    Print("Server: bind() failed with error\n");
    // An unbound socket would listen on a random port here: drop it so the
    // failure shows in the calls that follow.
    if (m_handle >= 0) close(m_handle);
    m_handle = -1;
  }
  if (listen(m_handle, SOMAXCONN) != 0) {
    if (m_listenError == 0) m_listenError = errno;
    Print("Server: listen() failed with error\n");
    return;
  }
  SetNoDelay(m_handle, "Server: setsockopt() failed with error\n");
}

void cSocket::Connect(const char* host, int32_t port) {
  m_handle = -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  std::string service = std::to_string(port);
  if (host == nullptr || getaddrinfo(host, service.c_str(), &hints, &result) != 0) {
    Print("getaddrinfo !!!\n");
    return;
  }
  for (addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
    int fd = socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) {
      Print("Socket error !!!\n");
      m_handle = -1;
      break;
    }
    if (ConnectWithTimeout(fd, entry->ai_addr, entry->ai_addrlen)) {
      m_handle = fd;
      SetNoDelay(fd, "client: setsockopt() failed with error\n");
      SetTransferTimeout(fd);
      break;
    }
    close(fd);
    m_handle = -1;
    Print("client: connect !!!\n");
  }
  freeaddrinfo(result);
}

int32_t cSocket::GetBoundPort() const {
  if (m_handle < 0) return -1;
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  if (getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sin_family != AF_INET) {
    return -1;
  }
  return ntohs(address.sin_port);
}

int32_t cSocket::Accept() {
  if (m_handle < 0) return -1;
  int fd;
  do {
    fd = accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  SetTransferTimeout(fd);
  return fd;
}

int32_t cSocket::Receive(void* buffer, int32_t size) {
  if (size < 0) return -1;
  ssize_t n;
  do {
    n = recv(m_handle, buffer, static_cast<size_t>(size), 0);
  } while (n < 0 && errno == EINTR);
  return static_cast<int32_t>(n);
}

int32_t cSocket::Send(const void* data, int32_t length) {
  if (length < 0) return -1;
  ssize_t n;
  do {
    n = send(m_handle, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return static_cast<int32_t>(n);
}

bool cSocket::Poll(int32_t timeoutMs) {
  pollfd p{m_handle, POLLIN | POLLPRI | POLLOUT, 0};
  int ready = poll(&p, 1, timeoutMs);
  return ready > 0 && (p.revents & (POLLIN | POLLPRI)) != 0;
}

std::vector<char> cSocket::ReceiveLine(size_t maxLength) {
  maxLength = std::min(maxLength, kMaxLineLength);
  std::vector<char> line;
  char c = 0;
  while (line.size() < maxLength && Receive(&c, 1) == 1) {
    line.push_back(c);
    size_t n = line.size();
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') break;
  }
  line.push_back('\0');
  return line;
}

std::unique_ptr<char[]> cSocket::ReceiveBytes(int32_t count, int32_t* received) {
  if (count < 0) count = 0;
  // Zeroed, so bytes that never arrived are never mistaken for data.
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(count) + 1]());
  int32_t have = 0;
  while (have < count) {
    int32_t piece = std::min(count - have, 10000);
    int32_t n = Receive(buffer.get() + have, piece);
    if (n <= 0) break;
    have += n;
  }
  buffer[static_cast<size_t>(have)] = '\0';
  if (received != nullptr) *received = have;
  return buffer;
}

void cSocket::Shutdown() {
  if (m_handle != -1) shutdown(m_handle, SHUT_RDWR);
}

void cSocket::Close() {
  if (m_handle == -1) return;
  close(m_handle);
  m_handle = -1;
}

}  // namespace zqv
