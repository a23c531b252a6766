// The "emu" start's link list: a "link.xml" fetched from a loopback HTTP
// server registers its "file" elements as memory-file sources.
#include "fs/link_list.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/file_man.h"
#include "fs/local_http_server.h"
#include "fs/mem_file.h"
#include "platform/socket.h"

using namespace zqv;

namespace {

using fstest::LocalHttpServer;

std::string Reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string SourceOf(const std::string& name) {
  auto entry = cFileMan_MemData::Find(name);
  return entry != nullptr ? entry->source : std::string("<none>");
}

class LinkListTest : public testing::Test {
 protected:
  void SetUp() override { cSocket::SetTimeouts(2000, 300); }
  void TearDown() override {
    cSocket::SetTimeouts(cSocket::kDefaultConnectTimeoutMs, cSocket::kDefaultTransferTimeoutMs);
    cFileMan_MemData::UnregisterAll();
  }
};

TEST_F(LinkListTest, FileElementsRegisterSources) {
  LocalHttpServer server(
      Reply("<links><file path=\"table/demo_startup.xml\"/><folder path=\"skipped\"/><file/>"
            "<file path=\"texture/a.png\"/></links>"));
  const std::string address = "http://" + server.Address() + "/media";
  LoadLinkList(address);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].rfind("GET /media/link.xml", 0), 0u) << server.Requests()[0];
  EXPECT_EQ(SourceOf("table/demo_startup.xml"), address + "/table/demo_startup.xml");
  EXPECT_EQ(SourceOf("texture/a.png"), address + "/texture/a.png");
  EXPECT_EQ(SourceOf("skipped"), "<none>") << "other elements register nothing";
}

TEST_F(LinkListTest, NothingToRegister) {
  LocalHttpServer noFiles(Reply("<links><folder path=\"x\"/></links>"));
  LoadLinkList("http://" + noFiles.Address());
  EXPECT_EQ(SourceOf("x"), "<none>");

  LocalHttpServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  testing::internal::CaptureStdout();  // the loader prints the failed status
  LoadLinkList("http://" + missing.Address());
  testing::internal::GetCapturedStdout();

  LocalHttpServer broken(Reply("<links><file path=\"y\""));
  LoadLinkList("http://" + broken.Address());
  EXPECT_EQ(SourceOf("y"), "<none>");

  LoadLinkList("plain/folder");  // no address the loader fetches
}

// A listed path with CR LF registers, but opening it asks the server nothing:
// the list's server cannot add lines to the game's requests.
TEST_F(LinkListTest, APathThatWouldSplitTheRequestIsNeverRequested) {
  LocalHttpServer server(Reply("<links><file path=\"a.xml&#13;&#10;X-Injected: 1\"/></links>"));
  const std::string address = "http://" + server.Address();
  LoadLinkList(address);
  ASSERT_EQ(SourceOf("a.xml\r\nX-Injected: 1"), address + "/a.xml\r\nX-Injected: 1");
  EXPECT_FALSE(FileExists("a.xml\r\nX-Injected: 1"));
  ASSERT_EQ(server.Requests().size(), 1u) << "only the list itself";
  EXPECT_EQ(server.Requests()[0].find("X-Injected"), std::string::npos);
}

}  // namespace
