#include "platform/socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace zqv;

namespace {

// A listening socket on 127.0.0.1 and an ephemeral port.
struct LoopbackListener {
  explicit LoopbackListener(int backlog = 8) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(listen(fd, backlog), 0);
    socklen_t size = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~LoopbackListener() { close(fd); }
  int fd = -1;
  int port = 0;
};

// A client cSocket connected to a peer whose end the test holds.
struct ConnectedPair {
  ConnectedPair() {
    client.Connect("127.0.0.1", listener.port);
    peer = accept(listener.fd, nullptr, nullptr);
  }
  ~ConnectedPair() {
    client.Close();
    if (peer >= 0) close(peer);
  }
  void PeerSends(const std::string& bytes) {
    ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  }
  void PeerCloses() {
    close(peer);
    peer = -1;
  }
  LoopbackListener listener;
  cSocket client;
  int peer = -1;
};

class SocketTest : public testing::Test {
 protected:
  void SetUp() override { cSocket::SetTimeouts(1000, 300); }
  void TearDown() override {
    cSocket::SetTimeouts(cSocket::kDefaultConnectTimeoutMs, cSocket::kDefaultTransferTimeoutMs);
  }
};

std::string Text(const std::vector<char>& bytes) { return std::string(bytes.data(), bytes.size()); }

TEST_F(SocketTest, ReceiveLineStopsAfterCrLfAndKeepsTheRest) {
  ConnectedPair pair;
  ASSERT_NE(pair.client.GetHandle(), -1);
  pair.PeerSends("GET / HTTP/1.0\r\nHost: a\rb\r\n");
  EXPECT_EQ(Text(pair.client.ReceiveLine()), std::string("GET / HTTP/1.0\r\n\0", 17));
  EXPECT_EQ(Text(pair.client.ReceiveLine()), std::string("Host: a\rb\r\n\0", 12));
  pair.PeerCloses();
  EXPECT_EQ(Text(pair.client.ReceiveLine()), std::string("\0", 1));
}

TEST_F(SocketTest, ReceiveLineIsBounded) {
  ConnectedPair pair;
  std::thread sender([&] { pair.PeerSends(std::string(cSocket::kMaxLineLength + 10, 'a') + "\r\n"); });
  std::vector<char> line = pair.client.ReceiveLine();
  sender.join();
  EXPECT_EQ(line.size(), cSocket::kMaxLineLength + 1);
  EXPECT_EQ(line.back(), '\0');
  EXPECT_EQ(Text(pair.client.ReceiveLine()), std::string("aaaaaaaaaa\r\n\0", 13));
}

TEST_F(SocketTest, ReceiveBytesReportsWhatArrivedAndZeroesTheRest) {
  ConnectedPair pair;
  std::unique_ptr<char[]> none = pair.client.ReceiveBytes(0);
  EXPECT_EQ(none[0], '\0');
  pair.PeerSends("abcdef");
  int32_t received = -1;
  std::unique_ptr<char[]> some = pair.client.ReceiveBytes(4, &received);
  EXPECT_EQ(received, 4);
  EXPECT_EQ(std::string(some.get()), "abcd");
  pair.PeerCloses();
  std::unique_ptr<char[]> cut = pair.client.ReceiveBytes(8, &received);
  EXPECT_EQ(received, 2);
  EXPECT_EQ(std::string(cut.get(), 9), std::string("ef\0\0\0\0\0\0\0", 9));
}

TEST_F(SocketTest, ReceiveFromASilentPeerTimesOut) {
  ConnectedPair pair;
  auto start = std::chrono::steady_clock::now();
  char byte = 0;
  EXPECT_EQ(pair.client.Receive(&byte, 1), -1);
  EXPECT_EQ(Text(pair.client.ReceiveLine()), std::string("\0", 1));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 0.5);
  EXPECT_LT(seconds, 3.0);
}

TEST_F(SocketTest, SendToAClosedPeerFailsWithoutSignal) {
  ConnectedPair pair;
  pair.PeerCloses();
  std::string block(65536, 'x');
  int32_t result = 0;
  // The first sends may still be buffered; a later one sees the reset. The
  // process would die of SIGPIPE here if sends raised it.
  for (int i = 0; i < 50 && result >= 0; ++i) {
    result = pair.client.Send(block.data(), static_cast<int32_t>(block.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(result, -1);
}

TEST_F(SocketTest, UnresolvableHostPrintsAndLeavesNoHandle) {
  testing::internal::CaptureStdout();
  cSocket socket("", 80);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getaddrinfo !!!\n");
  EXPECT_EQ(socket.GetHandle(), -1);
}

TEST_F(SocketTest, RefusedConnectionPrints) {
  int port;
  {
    LoopbackListener closed;
    port = closed.port;
  }
  testing::internal::CaptureStdout();
  cSocket socket("127.0.0.1", port);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "client: connect !!!\n");
  EXPECT_EQ(socket.GetHandle(), -1);
}

TEST_F(SocketTest, ConnectToAPeerThatNeverCompletesTimesOut) {
  // A listener whose accept queue is full drops further connection requests,
  // so the next connect never completes.
  LoopbackListener listener(0);
  cSocket first("127.0.0.1", listener.port);
  ASSERT_NE(first.GetHandle(), -1);
  cSocket::SetTimeouts(300, 300);
  auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  cSocket third("127.0.0.1", listener.port);
  std::string printed = testing::internal::GetCapturedStdout();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (third.GetHandle() == -1) {
    EXPECT_EQ(printed, "client: connect !!!\n");
    EXPECT_LT(seconds, 3.0);
  } else {
    GTEST_SKIP() << "the system accepted a connection beyond the backlog";
  }
  first.Close();
  third.Close();
}

TEST_F(SocketTest, ServerAcceptsAndPortInUseFails) {
  cSocket server(0);
  ASSERT_NE(server.GetHandle(), -1);
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  getsockname(server.GetHandle(), reinterpret_cast<sockaddr*>(&address), &size);
  int port = ntohs(address.sin_port);

  cSocket client("127.0.0.1", port);
  cSocket accepted;
  accepted.SetHandle(server.Accept());
  ASSERT_NE(accepted.GetHandle(), -1);
  EXPECT_EQ(client.Send("hi\r\n", 4), 4);
  EXPECT_EQ(Text(accepted.ReceiveLine()), std::string("hi\r\n\0", 5));

  testing::internal::CaptureStdout();
  cSocket taken(port);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Server: bind() failed with error\nServer: listen() failed with error\n");
  EXPECT_EQ(taken.Accept(), -1);

  accepted.Close();
  client.Close();
  server.Close();
}

TEST_F(SocketTest, ListenOnAnAddressReportsItsPort) {
  cSocket server;
  server.Listen(0, "127.0.0.1");
  ASSERT_NE(server.GetHandle(), -1);
  const int32_t port = server.GetBoundPort();
  ASSERT_GT(port, 0);
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  getsockname(server.GetHandle(), reinterpret_cast<sockaddr*>(&address), &size);
  EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
  cSocket client("127.0.0.1", port);
  EXPECT_NE(client.GetHandle(), -1);
  client.Close();
  server.Close();
  EXPECT_EQ(server.GetBoundPort(), -1);

  testing::internal::CaptureStdout();
  cSocket unreadable;
  unreadable.Listen(0, "not an address");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Server: bind() failed with error\nServer: listen() failed with error\n");
  EXPECT_EQ(unreadable.GetHandle(), -1) << "never widened to every address";
}

TEST_F(SocketTest, CloseTwiceClosesOnce) {
  ConnectedPair pair;
  pair.client.Close();
  EXPECT_EQ(pair.client.GetHandle(), -1);
  pair.client.Close();
  EXPECT_EQ(pair.client.GetHandle(), -1);
  EXPECT_EQ(InitWinsock(), 1);
}

}  // namespace
