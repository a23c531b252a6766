#include "fs/remote_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/fs_test_support.h"
#include "fs/local_http_server.h"
#include "fs/mem_file.h"
#include "platform/socket.h"

using namespace zqv;

namespace {

using fstest::LocalHttpServer;

class RemoteDataTest : public testing::Test {
 protected:
  void SetUp() override { cSocket::SetTimeouts(2000, 300); }
  void TearDown() override {
    cSocket::SetTimeouts(cSocket::kDefaultConnectTimeoutMs, cSocket::kDefaultTransferTimeoutMs);
    cFileMan_MemData::UnregisterAll();
    SetInternetProbeAddress("");
  }
};

std::string Data(const cRemoteData& remote) {
  return remote.GetData() != nullptr ? std::string(remote.GetData(), remote.GetSize()) : std::string("<none>");
}

TEST_F(RemoteDataTest, GetSendsExactlyTheseBytes) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  cRemoteData remote("http://" + server.Address() + "/a/b.xml");
  EXPECT_EQ(Data(remote), "hello");
  EXPECT_EQ(remote.GetData()[5], '\0');
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /a/b.xml? HTTP/1.1\r\nHost: " + server.Address() +
                                      "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n");
}

TEST_F(RemoteDataTest, PostSendsTheQueryAsBody) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  cRemoteData remote("http-post://" + server.Address() + "/submit?x=1&y=2");
  EXPECT_EQ(Data(remote), "ok");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "POST /submit HTTP/1.1\r\nHost: " + server.Address() +
                                      "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                      "Content-Length: 7\r\n\r\nx=1&y=2");
}

TEST_F(RemoteDataTest, PostWithoutQueryAndGetWithQuery) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  cRemoteData post("http-post://" + server.Address() + "/submit");
  cRemoteData get("http://" + server.Address() + "/find?name=a%20b&x=");
  EXPECT_EQ(Data(post), "");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[0].rfind("GET /submit? HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
  EXPECT_EQ(server.Requests()[1].rfind("GET /find?name=a%20b&x= HTTP/1.1\r\n", 0), 0u) << server.Requests()[1];
}

TEST_F(RemoteDataTest, ReplyBodies) {
  struct Case {
    const char* name;
    const char* reply;
    const char* data;  // "<none>" when the fetch must fail
  };
  const Case cases[] = {
      {"chunked, 5 and 3", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n",
       "abcdefgh"},
      {"chunk size with extension",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA;x=y\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
      {"until closed", "HTTP/1.1 200 OK\r\nServer: t\r\n\r\nall of this", "all of this"},
      {"lower-case chunked", "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n",
       "abcdefgh"},
      {"chunked in other letters, blanks around",
       "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING:  Chunked \r\n\r\n3\r\nabc\r\n0\r\n\r\n", "abc"},
      {"length without a blank", "HTTP/1.1 200 OK\r\nContent-Length:4\r\n\r\nabcd", "abcd"},
      {"length in another header ignored",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Original-Content-Length: 3\r\n\r\n0123456789", "0123456789"},
      {"only a length in another header", "HTTP/1.1 200 OK\r\nX-Content-Length: 3\r\n\r\n0123456789", "0123456789"},
      {"another 2xx", "HTTP/1.0 203 Non-Authoritative Information\r\nContent-Length: 2\r\n\r\nok", "ok"},
      {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", "<none>"},
      {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n8\r\nfgh", "<none>"},
      {"chunked without last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", "<none>"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", "<none>"},
      {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Len", "<none>"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", "<none>"},
      {"huge length, few bytes", "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\nabc", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server(c.reply);
    testing::internal::CaptureStdout();
    cRemoteData remote("http://" + server.Address() + "/x");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Data(remote), c.data);
    EXPECT_EQ(remote.GetSize(), std::string(c.data) == "<none>" ? 0u : std::strlen(c.data));
    if (std::string(c.data) == "<none>") {
      EXPECT_NE(printed, "");
    }
  }
}

// A server that keeps the connection open after its reply: only a length
// that is read ends the body before the transfer time-out.
TEST_F(RemoteDataTest, LengthEndsTheBodyWhateverItsLetters) {
  for (const char* header : {"Content-Length: 5", "content-length: 5", "CONTENT-LENGTH:\t5 "}) {
    SCOPED_TRACE(header);
    LocalHttpServer server(std::string("HTTP/1.1 200 OK\r\n") + header + "\r\n\r\nhello",
                           LocalHttpServer::Mode::ReplyThenHold);
    cRemoteData remote("http://" + server.Address() + "/x");
    EXPECT_EQ(Data(remote), "hello");
  }
}

TEST_F(RemoteDataTest, ErrorStatusIsNoData) {
  struct Case {
    const char* reply;
    const char* printed;
  };
  const Case cases[] = {
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope", "Status Error! <HTTP/1.1 404 Not Found>\n"},
      {"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n4\r\noops\r\n0\r\n\r\n",
       "Status Error! <HTTP/1.1 500 Internal Server Error>\n"},
      {"HTTP/1.1 301 Moved Permanently\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n",
       "Status Error! <HTTP/1.1 301 Moved Permanently>\n"},
      {"not a status\x1b[2J\r\n\r\nbody", "Status Error! <not a status?[2J>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    LocalHttpServer server(c.reply);
    testing::internal::CaptureStdout();
    cRemoteData remote("http://" + server.Address() + "/x", "remote/error.xml");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(remote.GetData(), nullptr);
    EXPECT_EQ(remote.GetSize(), 0u);
    EXPECT_TRUE(remote.Answered());
    EXPECT_FALSE(cFileMan_MemData::Find("remote/error.xml")) << "an error page is no memory file";
  }
}

TEST_F(RemoteDataTest, UrlWithoutPathAsksForTheRoot) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  cRemoteData plain("http://" + server.Address());
  cRemoteData post("http-post://" + server.Address());
  EXPECT_EQ(Data(plain), "ok");
  ASSERT_EQ(server.Requests().size(), 2u);
  for (const std::string& request : server.Requests()) {
    EXPECT_EQ(request, "GET /? HTTP/1.1\r\nHost: " + server.Address() +
                           "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n");
  }
}

TEST_F(RemoteDataTest, TruncatedBodyPrintsWhatArrived) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd");
  testing::internal::CaptureStdout();
  cRemoteData remote("http://" + server.Address() + "/x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Receive Error! <4,10>\n");
  EXPECT_EQ(remote.GetData(), nullptr);
}

TEST_F(RemoteDataTest, ServerThatNeverAnswersTimesOut) {
  LocalHttpServer server("", LocalHttpServer::Mode::Silent);
  auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStdout();
  cRemoteData remote("http://" + server.Address() + "/slow");
  std::string printed = testing::internal::GetCapturedStdout();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(remote.GetData(), nullptr);
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(printed.find("Header Error!"), std::string::npos) << printed;
}

TEST_F(RemoteDataTest, HttpsIsRefusedWithoutContactingTheServer) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  fstest::OutputCapture output;
  cRemoteData get("https://" + server.Address() + "/secret?token=1");
  cRemoteData post("https-post://" + server.Address() + "/login?password=x");
  EXPECT_EQ(get.GetData(), nullptr);
  EXPECT_EQ(post.GetData(), nullptr);
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_NE(output.Take().find("[  ERROR][         cRemoteData]https is not supported, not fetched [https://"),
            std::string::npos)
      << output.Take();
}

// A link list's path with CR LF (or any control byte or blank) must not
// reach the request: it could add header lines or a second request.
TEST_F(RemoteDataTest, UrlsThatWouldSplitTheRequestAreRefused) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  const std::string host = server.Address();
  const std::vector<std::string> urls = {
      "http://" + host + "/a.xml\r\nX-Injected: 1",
      "http://" + host + "/a.xml HTTP/1.1\r\nHost: x\r\n\r\nGET /second",
      "http://" + host + "/a\nb.xml",
      "http://" + host + "/a\rb.xml",
      "http://" + host + "/a b.xml",
      "http://" + host + "/a\tb.xml",
      "http://" + host + "/a.xml?x=1\r\nX-Injected: 1",
      "http-post://" + host + "/submit?x=1\r\n\r\nGET /second",
      "http://" + host + "\r\nX-Injected: 1/a.xml",
      "http://" + host + "/a" + std::string(1, '\0') + "b.xml",
      "http://" + host + "/a\x7F.xml",
  };
  for (const std::string& url : urls) {
    fstest::OutputCapture output;
    cRemoteData remote(url);
    EXPECT_EQ(remote.GetData(), nullptr) << url;
    const std::string& printed = output.Take();
    EXPECT_NE(printed.find("[  ERROR][         cRemoteData]URL holds a control character or a space, not fetched"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find('\r'), std::string::npos) << "the log line shows no raw control byte";
  }
  EXPECT_EQ(server.Connections(), 0);
  // Escaped forms are the way to send such bytes.
  cRemoteData escaped("http://" + host + "/a%20b.xml?x=%0D%0A");
  EXPECT_EQ(Data(escaped), "x");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].rfind("GET /a%20b.xml?x=%0D%0A HTTP/1.1\r\nHost: " + host + "\r\n", 0), 0u);
}

TEST_F(RemoteDataTest, OtherTextsFetchNothing) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
  for (std::string url : {std::string("ftp://") + server.Address() + "/x", std::string("HTTP://") + server.Address(),
                          std::string("data/table.xml"), std::string("")}) {
    cRemoteData remote(url);
    EXPECT_EQ(remote.GetData(), nullptr) << url;
  }
  testing::internal::CaptureStdout();
  cRemoteData badPort("http://127.0.0.1:notaport/x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Address Error! <127.0.0.1:notaport>\n");
  EXPECT_EQ(server.Connections(), 0);
}

TEST_F(RemoteDataTest, NamedFetchIsAMemoryFileUntilTheFetchIsDeleted) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n<xml/>");
  {
    cRemoteData remote("http://" + server.Address() + "/doc.xml", "remote/doc.xml");
    cFileMan file("remote\\doc.xml", 0x12);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(fstest::ReadAll(file), "<xml/>");
  }
  EXPECT_FALSE(cFileMan_MemData::Find("remote/doc.xml"));
}

TEST_F(RemoteDataTest, SourceEntryFetchesOnEveryOpen) {
  LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlink");
  cFileMan_MemData::RegisterSource("emu/link.xml", "http://" + server.Address() + "/link.xml");
  for (int i = 0; i < 2; ++i) {
    cFileMan file("emu/link.xml", 0x12);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(fstest::ReadAll(file), "link");
  }
  EXPECT_EQ(server.Connections(), 2);
  cFileMan_MemData::RegisterSource("emu/none.xml", "not a url");
  EXPECT_FALSE(FileExists("emu/none.xml"));
}

TEST_F(RemoteDataTest, InternetProbeUsesTheSetting) {
  EXPECT_EQ(GetInternetProbeAddress(), "");
  EXPECT_FALSE(IsInternetReachable());
  LocalHttpServer server("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
  SetInternetProbeAddress("http://" + server.Address() + "/generate_204");
  EXPECT_TRUE(IsInternetReachable());
  EXPECT_EQ(server.Connections(), 1);
  // An error reply is still an answer.
  LocalHttpServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  SetInternetProbeAddress("http://" + missing.Address() + "/generate_204");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(IsInternetReachable());
  testing::internal::GetCapturedStdout();
  LocalHttpServer silent("", LocalHttpServer::Mode::Silent);
  SetInternetProbeAddress("http://" + silent.Address() + "/");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(IsInternetReachable());
  testing::internal::GetCapturedStdout();
}

}  // namespace
