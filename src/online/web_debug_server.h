// The developer's HTTP/1.0 debug server: XML pages of the engine's state
// (variables, models, textures, shaders, sounds, timers, the running
// table's lamps) and the static content files whose names begin with
// "webdebug". An accept thread queues connections; a worker reads them all
// at once without waiting on any (each has a short deadline for its header,
// and as long again to take its answer), answers each whose header is whole,
// and frees it when the answer went.
//
// Lock order: the server's script lock, then the table script's lock. Each
// page walks its manager under that manager's own lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/http_request.h"
#include "script/script_links.h"

namespace zqv {

class cXKernel;
class cDebugListener;
class cDebugConnection;
class XThread;
struct XThread_Data;
class XMLEventBase;

enum DEBUG_HEADER : int32_t {
  DEBUG_HEADER_HTML = 0,
  DEBUG_HEADER_XML = 1,
  DEBUG_HEADER_NO_CONTENT = 2,
};

class cWebDebugServer : public iScriptDebugServer {
 public:
  static constexpr int32_t kDefaultPort = 12345;
  // A client has this long to send its header, then as long to take the
  // answer; a late one is answered from what it sent, or dropped.
  static constexpr std::chrono::milliseconds kHeaderDeadline{3000};
  // Connections open at once; a newer one closes the oldest still sending
  // its header.
  static constexpr size_t kMaxOpenConnections = 64;

  // Listens on 127.0.0.1 only (the pages show engine state and content to
  // whoever asks), starts the accept thread and the worker. Port 0 takes
  // any free port; GetPort tells which. A port it cannot listen on is
  // logged as an error with the reason.
  explicit cWebDebugServer(cXKernel* kernel, int32_t port = kDefaultPort);
  ~cWebDebugServer() override;
  cWebDebugServer(const cWebDebugServer&) = delete;
  cWebDebugServer& operator=(const cWebDebugServer&) = delete;

  // Before the kernel deletes the managers the pages read: closes the
  // listening socket, joins both threads and frees the connections. Runs
  // once; afterwards nothing is served.
  void Stop();
  // -1 when listening failed.
  int32_t GetPort() const { return m_port; }

  // The kernel log's lines; the server keeps none.
  void AddLogLine(const char* line);
  // The running table script, or null when it goes.
  void SetCurrentScript(XMLEventBase* script) override;

  // The worker: takes the queued connections, waits up to 100 ms for any
  // of them, reads, answers, sends and frees, until Stop.
  void WorkerLoop(XThread_Data* data);
  // Answers the current connection from its header; the worker sends the
  // answer as the client takes it, then closes the connection.
  void HandleRequest();
  // The header of the kind as one piece of the answer, after a 1 ms wait;
  // its length.
  int32_t SendHeader(cDebugConnection* connection, int32_t kind);
  // Connections open now.
  size_t OpenConnections() const { return m_openCount.load(); }
  // Changes the header deadline, for the connections open too.
  void SetHeaderDeadline(std::chrono::milliseconds deadline) { m_headerDeadline.store(deadline); }

  // The XML pages; empty text where a page has nothing to show.
  std::string WriteVariablePage();
  std::string WriteObjectPage();
  std::string WriteTexturePage();
  std::string WriteShaderPage();
  std::string WriteSoundPage();
  std::string WritePerformancePage();
  std::string WriteScriptPage();

 private:
  // The page a file name with ".xml" asks for; getTexture prints what it
  // finds and answers nothing.
  std::string WritePage(const std::string& fileName, const HttpParameters& parameters);
  void SendAll(const char* data, size_t length);
  // The worker's steps: take what the listener queued (making room under
  // the cap), wait for the open connections, then read, answer and send.
  void TakeNewConnections();
  void WaitForConnections();
  void ServeConnections();

  cXKernel* m_kernel = nullptr;
  std::unique_ptr<cDebugListener> m_listener;
  cDebugConnection* m_current = nullptr;                  // the worker's, while it answers
  std::vector<std::unique_ptr<cDebugConnection>> m_open;  // the worker's, oldest first
  std::atomic<size_t> m_openCount{0};
  std::atomic<std::chrono::milliseconds> m_headerDeadline{kHeaderDeadline};
  std::unique_ptr<XThread> m_worker;
  XMLEventBase* m_script = nullptr;  // under m_scriptLock

  int32_t m_port = -1;
  std::atomic<bool> m_stopping{false};
  bool m_stopped = false;
  std::mutex m_scriptLock;
};

}  // namespace zqv
