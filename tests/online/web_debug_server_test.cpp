#include "online/web_debug_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "platform/socket.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "script/script_links.h"

using namespace zqv;

namespace {

const char kIndexPage[] = "<html><body>debug</body></html>\n";
const char kXmlHeader[] = "HTTP/1.0 200 OK\r\nServer: Quillet v0.1\r\nContent-Type: text/xml\r\n\r\n";
const char kHtmlHeader[] = "HTTP/1.0 200 OK\r\nServer: Quillet v0.1\r\nContent-Type: text/html\r\n\r\n";
const char kNoContent[] = "HTTP/1.0 204 No Content\r\nServer: Quillet v0.1\r\n\r\n";

struct NamedMesh : cMesh {
  explicit NamedMesh(const std::string& name) : cMesh(nullptr, 0) { Name = name; }
};

// Registers a fresh entry under the name, as a loader would.
template <class T, class Manager>
T* Register(Manager& manager, const std::string& name) {
  T* entry = nullptr;
  EXPECT_TRUE(manager.BeginLoad(name, entry, MANAGER_STATIC, [](T*) { return false; }));
  entry = new T();
  manager.FinishLoad("folder/", name, entry, MANAGER_STATIC, 0, false);
  return entry;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process kernel with the managers the pages read, a content file
// "webdebug/index.html", and a server on an ephemeral port of 127.0.0.1.
class WebDebugServerTest : public testing::Test {
 protected:
  void SetUp() override {
    cSocket::SetTimeouts(2000, 5000);
    kernel = GetKernel();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_debug = new cXDebug(kernel);
    kernel->m_debug->SetLogLevel(LOG_NONE);
    kernel->m_clock = new cXClock();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manShader = new cManShader();
    kernel->m_manObject = new cManObject();
    GetScriptServices() = sScriptServices();
    cFileMan_MemData::RegisterCopy("webdebug/index.html", std::string(kIndexPage));
  }

  void TearDown() override {
    if (server != nullptr) server->Stop();
    script.reset();
    server.reset();
    GetScriptServices() = sScriptServices();
    DeleteComponents();
    cFileMan_MemData::UnregisterAll();
    cSocket::SetTimeouts(cSocket::kDefaultConnectTimeoutMs, cSocket::kDefaultTransferTimeoutMs);
  }

  void DeleteComponents() {
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    cXDebug::WaitLogWritten();
    delete kernel->m_debug;
    kernel->m_debug = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }

  void Start() {
    server = std::make_unique<cWebDebugServer>(kernel, 0);
    ASSERT_GT(server->GetPort(), 0);
  }

  // One request through our own socket; the answer up to the server's close.
  std::string Ask(const std::string& request, bool halfClose = false) {
    cSocket client("127.0.0.1", server->GetPort());
    if (client.GetHandle() == -1) return "<no connection>";
    client.Send(request.data(), static_cast<int32_t>(request.size()));
    if (halfClose) shutdown(client.GetHandle(), SHUT_WR);
    std::string answer;
    char buffer[4096];
    int32_t n;
    while ((n = client.Receive(buffer, sizeof(buffer))) > 0) answer.append(buffer, static_cast<size_t>(n));
    client.Close();
    return answer;
  }
  std::string Get(const std::string& path) { return Ask("GET " + path + " HTTP/1.0\r\nHost: x\r\n\r\n"); }

  // What arrives until the server closes, or "<open>" when it keeps the
  // connection past a generous limit.
  static std::string ReadToClose(cSocket& client) {
    std::string answer;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{client.GetHandle(), POLLIN, 0};
      if (poll(&p, 1, 1000) != 1) continue;
      const int32_t n = client.Receive(buffer, sizeof(buffer));
      if (n <= 0) return answer;
      answer.append(buffer, static_cast<size_t>(n));
    }
    return "<open>";
  }
  static bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  cXKernel* kernel = nullptr;
  std::unique_ptr<cWebDebugServer> server;
  std::unique_ptr<XMLEventBase> script;
};

TEST_F(WebDebugServerTest, ServesTheIndexAndRefusesMissingFiles) {
  Start();
  EXPECT_EQ(Get("/"), std::string(kHtmlHeader) + kIndexPage);
  EXPECT_EQ(Get("/index.html"), std::string(kHtmlHeader) + kIndexPage);
  EXPECT_EQ(Get("/missing.html"), kNoContent);
}

TEST_F(WebDebugServerTest, PrintsTheParametersAndAnswersXmlPages) {
  Start();
  kernel->m_variableTable->Get("testVar")->SetInt(5);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Get("/variable.xml"), std::string(kXmlHeader) +
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<root>\n"
                                      "    <ManVariable>\n"
                                      "        <variable>\n"
                                      "            <id>testVar</id>\n"
                                      "            <var>5</var>\n"
                                      "        </variable>\n"
                                      "    </ManVariable>\n"
                                      "</root>");
  // A name that matches no page, the getTexture page and the script page
  // without a table: the XML header alone.
  EXPECT_EQ(Get("/texture.xml?a=1").substr(0, sizeof(kXmlHeader) - 1), kXmlHeader);
  Register<cTexture>(*kernel->m_manTexture, "x");
  EXPECT_EQ(Get("/getTexture.xml?name=x&"), kXmlHeader);
  EXPECT_EQ(Get("/script.xml"), kXmlHeader);
  EXPECT_EQ(Get("/nothing.xml?\x1b[2J&"), kXmlHeader);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "/variable.xml <NULL>\n"
            "/texture.xml <NULL>\n"
            "/getTexture.xml <NULL>\nname x\n <NULL>\nfolder/x\n"
            "/script.xml <NULL>\n"
            "/nothing.xml <NULL>\n?[2J <NULL>\n <NULL>\n");
  // A text value is written escaped.
  kernel->m_variableTable->Get("testVar")->SetString("a<b");
  EXPECT_NE(Get("/variable.xml").find("<var>a&lt;b</var>"), std::string::npos);
}

TEST_F(WebDebugServerTest, AClientThatSendsNothingGetsNoContent) {
  Start();
  // Its header is empty: the file "webdebug" is looked up and is missing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Ask("", true), kNoContent);
  {
    cSocket gone("127.0.0.1", server->GetPort());
    gone.Close();
  }
  // The answer to the closed socket goes nowhere; the next client is served.
  EXPECT_EQ(Get("/missing.html"), kNoContent);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " <NULL>\n <NULL>\n/missing.html <NULL>\n");
}

TEST_F(WebDebugServerTest, HostileRequestsAreCutOrRefused) {
  Start();
  kernel->m_variableTable->Get("v");
  // Many long header lines, never ended: answered from the first 16 KiB,
  // well before the transfer time-out.
  std::string flood = "GET /variable.xml HTTP/1.0\r\n";
  for (int i = 0; i < 40; ++i) flood += "X-Long: " + std::string(1000, 'a') + "\r\n";
  auto start = std::chrono::steady_clock::now();
  std::string answer = Ask(flood);
  EXPECT_LT(Seconds(start), 3.0);
  EXPECT_EQ(answer.substr(0, sizeof(kXmlHeader) - 1), kXmlHeader);
  EXPECT_NE(answer.find("<id>v</id>"), std::string::npos);

  EXPECT_EQ(Get("/../webdebug/index.html"), kNoContent);
  EXPECT_EQ(Get("/a/..\\index.html"), kNoContent);
  EXPECT_EQ(Get("/" + std::string(299, 'a') + ".xml"), kNoContent);
  // The longest name that fits still reaches a page.
  EXPECT_EQ(Get("/" + std::string(242, 'a') + ".xml"), kXmlHeader);
}

TEST_F(WebDebugServerTest, AnIndependentClientReadsTheAnswers) {
  Start();
  std::string command = std::string(ZQV_PYTHON) +
                        " -c 'import http.client,sys\n"
                        "for path in [\"/\", \"/missing.html\", \"/shader.xml\"]:\n"
                        "  c = http.client.HTTPConnection(\"127.0.0.1\", int(sys.argv[1]), timeout=10)\n"
                        "  c.request(\"GET\", path)\n"
                        "  r = c.getresponse()\n"
                        "  print(r.status, r.getheader(\"Content-Type\"), r.getheader(\"Server\"), repr(r.read()))\n"
                        "  c.close()\n' " +
                        std::to_string(server->GetPort());
  FILE* python = popen(command.c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string output;
  char buffer[1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), python)) > 0) output.append(buffer, n);
  EXPECT_EQ(pclose(python), 0);
  EXPECT_EQ(output,
            "200 text/html Quillet v0.1 b'<html><body>debug</body></html>\\n'\n"
            "204 None Quillet v0.1 b''\n"
            "200 text/xml Quillet v0.1 b'<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<root>\\n    "
            "<ManShader/>\\n</root>'\n");
}

TEST_F(WebDebugServerTest, StopEndsTheOpenConnectionsAndFreesThem) {
  cSocket::SetTimeouts(2000, 30000);
  Start();
  // One client silent and open, another half-way through its header.
  cSocket silent("127.0.0.1", server->GetPort());
  cSocket partial("127.0.0.1", server->GetPort());
  partial.Send("GET /variable", 13);
  ASSERT_TRUE(WaitFor([&] { return server->OpenConnections() == 2; }));
  auto start = std::chrono::steady_clock::now();
  server->Stop();
  EXPECT_LT(Seconds(start), 2.0) << "a silent client held the worker";
  EXPECT_EQ(server->OpenConnections(), 0u);
  // Nothing runs that could read the managers now.
  DeleteComponents();
  char byte;
  EXPECT_LE(silent.Receive(&byte, 1), 0);
  EXPECT_LE(partial.Receive(&byte, 1), 0);
  silent.Close();
  partial.Close();
  cSocket late("127.0.0.1", server->GetPort());
  EXPECT_EQ(late.GetHandle(), -1);
  server.reset();
}

// Silent clients, and a thousand idle connections, keep no one waiting: a
// request is answered while they are still open (the deadline is long
// here, so a busy machine cannot blur the order). With the deadline short,
// each is answered from what it sent (nothing: 204) or was closed to make
// room, and no connection is kept.
TEST_F(WebDebugServerTest, SilentAndIdleClientsBlockNoOther) {
  Start();
  server->SetHeaderDeadline(std::chrono::seconds(120));
  std::vector<std::unique_ptr<cSocket>> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<cSocket>("127.0.0.1", server->GetPort()));
  testing::internal::CaptureStdout();
  EXPECT_EQ(Get("/index.html"), std::string(kHtmlHeader) + kIndexPage);
  for (auto& client : silent) {
    pollfd p{client->GetHandle(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "a silent client was given up first";
  }

  std::vector<std::unique_ptr<cSocket>> idle;
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<cSocket>("127.0.0.1", server->GetPort()));
    ASSERT_NE(idle.back()->GetHandle(), -1) << i;
  }
  EXPECT_EQ(Get("/missing.html"), kNoContent);
  EXPECT_LE(server->OpenConnections(), cWebDebugServer::kMaxOpenConnections);

  server->SetHeaderDeadline(std::chrono::milliseconds(50));
  int answered = 0;
  for (auto* clients : {&silent, &idle}) {
    for (auto& client : *clients) {
      const std::string answer = ReadToClose(*client);
      EXPECT_TRUE(answer.empty() || answer == kNoContent) << answer;
      answered += answer == kNoContent ? 1 : 0;
    }
  }
  EXPECT_GT(answered, 0);
  EXPECT_TRUE(WaitFor([&] { return server->OpenConnections() == 0; })) << "finished connections are freed";
  testing::internal::GetCapturedStdout();
}

TEST_F(WebDebugServerTest, APortInUseIsLoggedAndLeavesTheServerIdle) {
  Start();
  kernel->m_debug->SetLogLevel(LOG_ERROR);
  testing::internal::CaptureStdout();
  cWebDebugServer second(kernel, server->GetPort());
  cXDebug::WaitLogWritten();
  const std::string printed = testing::internal::GetCapturedStdout();
  kernel->m_debug->SetLogLevel(LOG_NONE);
  EXPECT_NE(
      printed.find("[  ERROR][     cWebDebugServer]cannot listen on 127.0.0.1:" + std::to_string(server->GetPort()) +
                   " (Address already in use); the debug server is not running\n"),
      std::string::npos)
      << printed;
  EXPECT_EQ(second.GetPort(), -1);
  EXPECT_EQ(Get("/missing.html"), kNoContent) << "the first one still serves";
  auto start = std::chrono::steady_clock::now();
  second.Stop();
  EXPECT_LT(Seconds(start), 1.0);
}

TEST_F(WebDebugServerTest, PagesListTheManagers) {
  cObjectEntry* object = kernel->m_manObject->Create("table", 0);
  auto* first = new NamedMesh("flipper");
  first->Next = new NamedMesh("ramp");
  object->SetFirstMesh(first);
  Register<cShader>(*kernel->m_manShader, "standard");
  Register<cTexture>(*kernel->m_manTexture, "wood");
  kernel->m_debug->AddMemory(123456789, "wood");
  kernel->m_clock->GetTimer("frame")->AddSample(0.0125);
  Start();

  EXPECT_EQ(server->WriteObjectPage(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n    <ManObject>\n        <entry>\n"
            "            <name>table</name>\n            <cmesh>flipper</cmesh>\n            <cmesh>ramp</cmesh>\n"
            "        </entry>\n    </ManObject>\n</root>\n");
  EXPECT_NE(server->WriteShaderPage().find("<entry>\n            <name>standard</name>\n        </entry>"),
            std::string::npos);
  EXPECT_NE(server->WriteTexturePage().find("<name>wood</name>\n            <size>117.738 MB</size>"),
            std::string::npos);
  kernel->m_debug->RemoveMemory(123456789, "wood");
  EXPECT_NE(server->WriteTexturePage().find("<size>0 MB</size>"), std::string::npos);
  EXPECT_NE(server->WritePerformancePage().find("<name>frame</name>\n            <min>12.5</min>\n"
                                                "            <max>12.5</max>\n            <avg>12.5</avg>\n"
                                                "            <delta>12.5</delta>"),
            std::string::npos);
}

TEST_F(WebDebugServerTest, ScriptPageShowsTheRunningTablesLamps) {
  Start();
  GetScriptServices().debugServer = server.get();
  cFileMan_MemData::RegisterCopy("t_events.xml", std::string("<events></events>"));
  script = std::make_unique<XMLEventBase>(kernel, "t");
  NamedMesh bulb("bulb");
  {
    cXScopedLock guard(script->getLock());
    XMLEventLamps* lamps = script->getLamps();
    lamps->setStatus(1, LAMPS_QUICK_FLASHING);
    lamps->setTimer(1, 2.5f);
    lamps->setAfterStatus(1, LAMPS_ON);
    lamps->setAfterTimer(1, 0.25f);
    lamps->addMesh(1, &bulb);
    lamps->getLamp(2)->status = 7;
    lamps->setLampTimerEnable(2, 0);
  }
  std::string page = server->WriteScriptPage();
  EXPECT_EQ(page.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n    <XMLLamps>\n        <entry>\n", 0), 0u)
      << page.substr(0, 80);
  EXPECT_NE(page.find("<entry>\n            <id>1</id>\n            <status>LAMPS_QUICK_FLASHING</status>\n"
                      "            <timer>2.500000</timer>\n            <afterTimer>0.250000</afterTimer>\n"
                      "            <afterStatus>LAMPS_ON</afterStatus>\n"
                      "            <lampTimerEnable>1</lampTimerEnable>\n            <virtualLamp>1</virtualLamp>\n"),
            std::string::npos)
      << page.substr(0, 1200);
  EXPECT_NE(page.find("<id>2</id>\n            <status>7</status>"), std::string::npos);
  EXPECT_NE(page.find("<lampTimerEnable>0</lampTimerEnable>\n            <virtualLamp>0</virtualLamp>"),
            std::string::npos);
  EXPECT_NE(page.find("<id>255</id>"), std::string::npos);
  EXPECT_EQ(page.find("<id>256</id>"), std::string::npos);

  // The table goes: its teardown clears the server's script.
  script.reset();
  EXPECT_EQ(server->WriteScriptPage(), "");
}

}  // namespace
