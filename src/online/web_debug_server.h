// The developer's HTTP/1.0 debug server: XML pages of the engine's state
// (variables, models, textures, shaders, sounds, timers, the running
// table's lamps) and the static content files whose names begin with
// "webdebug". An accept thread queues connections; a worker serves them one
// at a time and closes each after its answer.
//
// Lock order: the server's script lock, then the table script's lock. Each
// page walks its manager under that manager's own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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

  // Listens on 127.0.0.1 only (the pages show engine state and content to
  // whoever asks), starts the accept thread and the worker. Port 0 takes
  // any free port; GetPort tells which.
  explicit cWebDebugServer(cXKernel* kernel, int32_t port = kDefaultPort);
  ~cWebDebugServer() override;
  cWebDebugServer(const cWebDebugServer&) = delete;
  cWebDebugServer& operator=(const cWebDebugServer&) = delete;

  // Before the kernel deletes the managers the pages read: closes the
  // listening socket, ends a request in progress, joins both threads and
  // frees the connections. Runs once; afterwards nothing is served.
  void Stop();
  // -1 when listening failed.
  int32_t GetPort() const { return m_port; }

  // The kernel log's lines; the server keeps none.
  void AddLogLine(const char* line);
  // The running table script, or null when it goes.
  void SetCurrentScript(XMLEventBase* script) override;

  // The worker: serve the oldest queued connection, wait 100 ms, until Stop.
  void WorkerLoop(XThread_Data* data);
  // Reads, answers and closes the current connection.
  void HandleRequest();
  // The header of the kind in one send, after a 1 ms wait.
  int32_t SendHeader(cDebugConnection* connection, int32_t kind);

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
  void CloseCurrent();

  cXKernel* m_kernel = nullptr;
  std::unique_ptr<cDebugListener> m_listener;
  cDebugConnection* m_current = nullptr;  // written by the worker and under m_connectionLock
  std::unique_ptr<XThread> m_worker;
  XMLEventBase* m_script = nullptr;  // under m_scriptLock

  int32_t m_port = -1;
  std::atomic<bool> m_stopping{false};
  bool m_stopped = false;
  // Held while the worker takes a connection or closes it, and while Stop
  // ends the one being served.
  std::mutex m_connectionLock;
  std::mutex m_scriptLock;
};

}  // namespace zqv
