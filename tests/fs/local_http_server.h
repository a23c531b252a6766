// A tiny HTTP server on 127.0.0.1 and an ephemeral port, run by a test on a
// thread of its own: it reads each request (headers and a Content-Length
// body), keeps its bytes, sends a fixed reply and closes, or, when told to,
// keeps the connection open after the reply or without answering at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zqv {

namespace fstest {

class LocalHttpServer {
 public:
  enum class Mode { Reply, ReplyThenHold, Silent };

  explicit LocalHttpServer(std::string reply, Mode mode = Mode::Reply) : m_reply(std::move(reply)), m_mode(mode) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_listen, 8);
    socklen_t size = sizeof(address);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

  // The requests received so far, one text each.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
  }
  int Connections() const { return m_connections; }

  int port = 0;

 private:
  // Waits until the fd is readable or the server stops.
  bool WaitReadable(int fd) {
    while (!m_stop) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Serve() {
    while (WaitReadable(m_listen)) {
      int client = accept(m_listen, nullptr, nullptr);
      if (client < 0) continue;
      ++m_connections;
      std::string request = ReadRequest(client);
      {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
      }
      if (m_mode != Mode::Silent) send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
      if (m_mode != Mode::Reply) {
        while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      close(client);
    }
  }

  std::string ReadRequest(int client) {
    std::string request;
    size_t need = std::string::npos;
    char buffer[512];
    while (request.size() < need && WaitReadable(client)) {
      ssize_t n = recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
      size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos && need == std::string::npos) {
        size_t at = request.find("Content-Length: ");
        size_t body = at != std::string::npos && at < end ? std::strtoul(request.c_str() + at + 16, nullptr, 10) : 0;
        need = end + 4 + body;
      }
    }
    return request;
  }

  std::string m_reply;
  Mode m_mode;
  int m_listen = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

}  // namespace fstest

}  // namespace zqv
