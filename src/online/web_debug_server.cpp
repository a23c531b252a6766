#include "online/web_debug_server.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fs/file_man.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/sleep.h"
#include "kernel/thread.h"
#include "online/debug_listener.h"
#include "platform/socket.h"

namespace zqv {

namespace {

const char kOkHeader[] = "HTTP/1.0 200 OK\r\nServer: Quillet v0.1\r\nContent-Type: %s\r\n\r\n";
const char kNoContentHeader[] = "HTTP/1.0 204 No Content\r\nServer: Quillet v0.1\r\n\r\n";

// Request bytes go to a developer's terminal: control characters there
// could move the cursor or retitle the window, so they print as '?'.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

// The pages, by the first of these texts the file name holds.
enum class Page { Variable, Object, Texture, Shader, Sound, Performance, Script, GetTexture, None };

Page ChoosePage(const std::string& fileName) {
  static const std::pair<const char*, Page> kPages[] = {
      {"variable.xml", Page::Variable}, {"object.xml", Page::Object},         {"texture.xml", Page::Texture},
      {"shader.xml", Page::Shader},     {"sound.xml", Page::Sound},           {"performance.xml", Page::Performance},
      {"script.xml", Page::Script},     {"getTexture.xml", Page::GetTexture},
  };
  for (const auto& [text, page] : kPages) {
    if (fileName.find(text) != std::string::npos) return page;
  }
  return Page::None;
}

}  // namespace

cWebDebugServer::cWebDebugServer(cXKernel* kernel, int32_t port)
    : m_kernel(kernel), m_listener(std::make_unique<cDebugListener>(port, cSocket::kLoopbackAddress)) {
  m_port = m_listener->GetPort();
  if (m_port < 0) {
    const int32_t error = m_listener->GetListenError();
    XLog(LOG_ERROR, "cWebDebugServer", "cannot listen on %s:%d (%s); the debug server is not running",
         cSocket::kLoopbackAddress, port, error != 0 ? std::strerror(error) : "unknown reason");
  }
  m_listener->Start();
  m_worker = std::make_unique<XThread>([this](XThread_Data* data) { WorkerLoop(data); }, nullptr, true);
}

cWebDebugServer::~cWebDebugServer() { Stop(); }

void cWebDebugServer::Stop() {
  if (m_stopped) return;
  m_stopped = true;
  m_stopping.store(true);
  // Also wakes the worker.
  m_listener->Stop();
  m_worker->Stop();
  m_worker.reset();
  m_current = nullptr;
  m_open.clear();
  m_openCount.store(0);
  m_listener.reset();
}

void cWebDebugServer::AddLogLine(const char*) {}

void cWebDebugServer::SetCurrentScript(XMLEventBase* script) {
  std::lock_guard<std::mutex> guard(m_scriptLock);
  m_script = script;
}

void cWebDebugServer::WorkerLoop(XThread_Data*) {
  while (!m_stopping.load()) {
    TakeNewConnections();
    WaitForConnections();
    if (!m_stopping.load()) ServeConnections();
  }
}

void cWebDebugServer::TakeNewConnections() {
  while (std::unique_ptr<cDebugConnection> connection = m_listener->Pop()) {
    if (m_open.size() >= kMaxOpenConnections) {
      // The oldest still sending its header has the least time left.
      auto oldest = std::find_if(m_open.begin(), m_open.end(),
                                 [](const std::unique_ptr<cDebugConnection>& open) { return !open->Answering(); });
      if (oldest == m_open.end()) continue;  // every one is answering: the newcomer is closed
      m_open.erase(oldest);
    }
    connection->since = std::chrono::steady_clock::now();
    m_open.push_back(std::move(connection));
  }
  m_openCount.store(m_open.size());
}

void cWebDebugServer::WaitForConnections() {
  std::vector<pollfd> fds;
  fds.push_back({m_listener->GetWakeHandle(), POLLIN, 0});
  auto wait = std::chrono::milliseconds(100);
  const auto now = std::chrono::steady_clock::now();
  const auto deadline = m_headerDeadline.load();
  for (const std::unique_ptr<cDebugConnection>& connection : m_open) {
    const short events = connection->Answering() ? POLLOUT : POLLIN;
    fds.push_back({connection->GetSocket()->GetHandle(), events, 0});
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(connection->since + deadline - now);
    wait = std::max(std::chrono::milliseconds(0), std::min(wait, left));
  }
  poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
  m_listener->ClearWake();
}

void cWebDebugServer::ServeConnections() {
  const auto now = std::chrono::steady_clock::now();
  const auto deadline = m_headerDeadline.load();
  for (std::unique_ptr<cDebugConnection>& connection : m_open) {
    const bool late = now >= connection->since + deadline;
    if (!connection->Answering() && (connection->ReadAvailable() || late)) {
      m_current = connection.get();
      HandleRequest();
      m_current = nullptr;
      connection->SetAnswering();
      connection->since = now;
      if (connection->SendAvailable()) connection.reset();
    } else if (connection->Answering() && (connection->SendAvailable() || late)) {
      connection.reset();
    }
  }
  std::erase(m_open, nullptr);
  m_openCount.store(m_open.size());
}

int32_t cWebDebugServer::SendHeader(cDebugConnection* connection, int32_t kind) {
  SleepMs(1.0);
  std::string header;
  switch (kind) {
    case DEBUG_HEADER_HTML: header = StringFormat(kOkHeader, "text/html"); break;
    case DEBUG_HEADER_XML: header = StringFormat(kOkHeader, "text/xml"); break;
    default: header = kNoContentHeader; break;
  }
  connection->Queue(header.data(), header.size());
  return static_cast<int32_t>(header.size());
}

void cWebDebugServer::SendAll(const char* data, size_t length) { m_current->Queue(data, length); }

void cWebDebugServer::HandleRequest() {
  if (m_current == nullptr) return;
  std::string header = m_current->TakeHeader();
  HttpParameters parameters = ParseHttpRequest(ParseRequestPath(header));
  for (const auto& [key, value] : parameters) {
    std::printf("%s %s\n", Printable(key).c_str(), value.empty() ? "<NULL>" : Printable(value).c_str());
  }
  std::fflush(stdout);

  std::string fileName;
  if (!BuildDebugFileName(parameters.front().first, &fileName)) {
    SendHeader(m_current, DEBUG_HEADER_NO_CONTENT);
  } else if (fileName.find(".xml") != std::string::npos) {
    SendHeader(m_current, DEBUG_HEADER_XML);
    std::string page = WritePage(fileName, parameters);
    // Without the writer's closing newline.
    if (!page.empty()) SendAll(page.data(), page.size() - 1);
  } else {
    std::unique_ptr<cFileMan> file(OpenFile(fileName, FILEMAN_READ | FILEMAN_BINARY));
    if (file != nullptr) {
      std::string bytes;
      char buffer[65536];
      int32_t read;
      while ((read = file->Read(buffer, sizeof(buffer))) > 0) bytes.append(buffer, static_cast<size_t>(read));
      file.reset();
      SendHeader(m_current, DEBUG_HEADER_HTML);
      SendAll(bytes.data(), bytes.size());
    } else {
      SendHeader(m_current, DEBUG_HEADER_NO_CONTENT);
    }
  }
}

std::string cWebDebugServer::WritePage(const std::string& fileName, const HttpParameters& parameters) {
  switch (ChoosePage(fileName)) {
    case Page::Variable: return WriteVariablePage();
    case Page::Object: return WriteObjectPage();
    case Page::Texture: return WriteTexturePage();
    case Page::Shader: return WriteShaderPage();
    case Page::Sound: return WriteSoundPage();
    case Page::Performance: return WritePerformancePage();
    case Page::Script: return WriteScriptPage();
    case Page::GetTexture: {
      cManTexture* textures = m_kernel != nullptr ? m_kernel->m_manTexture : nullptr;
      if (parameters.size() > 1 && textures != nullptr) {
        // The lock keeps the texture from being collected while it prints.
        cXScopedLock guard(textures->GetLock());
        if (cTexture* texture = textures->Search(parameters[1].second)) {
          std::printf("%s%s\n", texture->GetFolder().c_str(), texture->GetName().c_str());
          std::fflush(stdout);
        }
      }
      return std::string();
    }
    case Page::None: break;
  }
  return std::string();
}

}  // namespace zqv
