#include "online/http_request.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "online/debug_listener.h"

using namespace zqv;
using namespace std::string_literals;

namespace {

TEST(HttpRequest, PathIsTheRequestLinesSecondWord) {
  const std::pair<std::string, std::string> cases[] = {
      {"GET / HTTP/1.0\r\n\0Host: x\r\n\0\r\n\0"s, "/index.html"},
      {"POST /variable.xml HTTP/1.1\r\n\0"s, "/variable.xml"},
      {"GET /a.html\r\n\0"s, "/a.html"},  // no version: CR LF ends the path
      {"GET\r\n\0"s, ""},
      {"\0"s, ""},  // connect and close
      {"GET /a\0b HTTP/1.0"s, "/a"},
      {"GET  /x", ""},
      {"GET //", "//"},
  };
  for (const auto& [header, path] : cases) EXPECT_EQ(ParseRequestPath(header), path) << header;
}

TEST(HttpRequest, QueryIsSplitOnlyWhenItHoldsAnAmpersand) {
  using P = HttpParameters;
  const std::pair<std::string, P> cases[] = {
      {"/texture.xml?a=1", P{{"/texture.xml", ""}}},
      {"/getTexture.xml?name=x&", P{{"/getTexture.xml", ""}, {"name", "x"}, {"", ""}}},
      {"/p?a=1&b&c=2=3", P{{"/p", ""}, {"a", "1"}, {"b", ""}, {"c", "2=3"}}},
      {"/p?&", P{{"/p", ""}, {"", ""}, {"", ""}}},
      {"/p?a?b=1&x", P{{"/p", ""}, {"a?b", "1"}, {"x", ""}}},
      {"", P{{"", ""}}},
  };
  for (const auto& [path, parameters] : cases) EXPECT_EQ(ParseHttpRequest(path), parameters) << path;
}

TEST(HttpRequest, FileNamesStayInsideWebdebug) {
  std::string name = "unchanged";
  EXPECT_TRUE(BuildDebugFileName("/index.html", &name));
  EXPECT_EQ(name, "webdebug/index.html");
  EXPECT_TRUE(BuildDebugFileName("", &name));
  EXPECT_EQ(name, "webdebug");
  EXPECT_TRUE(BuildDebugFileName("/a..b/...", &name));

  name = "unchanged";
  for (const char* path : {"/..", "/../x", "/a/../../x", "/a\\..\\x", "..", "/x/.."}) {
    EXPECT_FALSE(BuildDebugFileName(path, &name)) << path;
  }
  EXPECT_EQ(name, "unchanged");

  // "webdebug" and the path in 255 characters.
  EXPECT_TRUE(BuildDebugFileName("/" + std::string(246, 'a'), &name));
  EXPECT_EQ(name.size(), 255u);
  EXPECT_FALSE(BuildDebugFileName("/" + std::string(247, 'a'), &name));
}

// A connection over a socket pair whose other end the test writes.
struct PairedConnection {
  PairedConnection() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    connection = std::make_unique<cDebugConnection>(ends[0]);
    peer = ends[1];
  }
  ~PairedConnection() {
    if (peer >= 0) close(peer);
  }
  void PeerSends(const std::string& bytes) {
    ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  void PeerCloses() {
    close(peer);
    peer = -1;
  }
  std::unique_ptr<cDebugConnection> connection;
  int peer = -1;
};

TEST(HttpRequest, HeaderEndsAtTheEmptyLineOrTheClose) {
  PairedConnection pair;
  pair.PeerSends("GET / HTTP/1.0\r\nHost: a\r\n\r\nbody");
  EXPECT_EQ(ReadRequestHeader(pair.connection.get()), "GET / HTTP/1.0\r\n\0Host: a\r\n\0\r\n\0"s);
  pair.PeerCloses();
  EXPECT_EQ(ReadRequestHeader(pair.connection.get()), "body\0\0"s);
}

TEST(HttpRequest, HeaderIsCutAtSixteenKibibytes) {
  PairedConnection pair;
  std::string line = std::string(1000, 'h') + "\r\n";
  std::thread sender([&] {
    pair.PeerSends("GET / HTTP/1.0\r\n");
    for (int i = 0; i < 40; ++i) pair.PeerSends(line);
  });
  std::string header = ReadRequestHeader(pair.connection.get());
  sender.join();
  EXPECT_LE(header.size(), kMaxRequestHeader);
  EXPECT_GE(header.size(), kMaxRequestHeader - 1);
  EXPECT_EQ(header.back(), '\0');
  EXPECT_EQ(ParseRequestPath(header), "/index.html");
}

// The worker reads whatever has arrived, in any pieces: the header it
// builds is the one the line reader gets from the same bytes.
TEST(HttpRequest, HeaderFromBytesInAnyPiecesMatchesTheLineReader) {
  std::string lines = "GET / HTTP/1.0\r\n";
  for (int i = 0; i < 20; ++i) lines += std::string(1000, 'h') + "\r\n";
  const std::string cases[] = {
      "GET / HTTP/1.0\r\nHost: a\r\n\r\nbody",
      "GET /a.html\r\n",
      "GET /a\rb\nc\r\n\r\n",
      "",
      std::string(20000, 'a'),
      lines,
  };
  for (const std::string& bytes : cases) {
    PairedConnection pair;
    pair.PeerSends(bytes);
    pair.PeerCloses();
    const std::string expected = ReadRequestHeader(pair.connection.get());
    const size_t step = bytes.size() < 64 ? 1 : 997;
    for (size_t cut = 0; cut <= bytes.size(); cut += step) {
      cRequestHeader header;
      std::string unread = bytes.substr(0, cut);
      header.AddBytes(unread, false);
      unread += bytes.substr(cut);
      header.AddBytes(unread, false);
      header.AddBytes(unread, true);
      ASSERT_TRUE(header.Complete());
      EXPECT_EQ(header.Text(), expected) << bytes.substr(0, 40) << " cut at " << cut;
    }
  }
}

TEST(HttpRequest, LengthPrefixedStrings) {
  PairedConnection pair;
  cDebugConnection peer(dup(pair.peer));
  EXPECT_EQ(peer.SendString("hello", 5), 5);
  EXPECT_EQ(peer.SendString("", 0), 0);
  EXPECT_EQ(peer.SendString("x", 65536), -1);  // does not fit the prefix: nothing sent
  int32_t length = -1;
  std::unique_ptr<char[]> text = pair.connection->ReceiveString(&length);
  EXPECT_EQ(length, 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text.get()), "hello");
  EXPECT_EQ(pair.connection->ReceiveString(&length), nullptr);
  EXPECT_EQ(length, 0);

  // A prefix promising more than arrives: what arrived.
  pair.PeerSends(
      std::string("\x10\x00"
                  "abc",
                  5));
  peer.GetSocket()->Close();
  pair.PeerCloses();
  text = pair.connection->ReceiveString(&length);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(text.get()), "abc");
  EXPECT_EQ(pair.connection->ReceiveString(&length), nullptr);
  EXPECT_EQ(length, 0);
}

}  // namespace
