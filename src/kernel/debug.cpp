#include "kernel/debug.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/thread_pool.h"
#include "platform/platform.h"

namespace zqv {

namespace {

struct sQueuedLine {
  bool colour;
  int attribute;
  std::string text;
};

// The log, one for the whole process from before main: lines come from every
// thread, before the kernel and after it, so it is never deleted.
struct sLog {
  cXCriticalSection lock;
  // Lines wait here in the order Log queued them. Each writer job prints
  // every line still waiting, under the print lock: WaitLogWritten lets the
  // waiting thread run jobs beside the writer, and the lines must not
  // overtake each other.
  std::mutex printMutex;
  std::mutex lineMutex;
  std::deque<sQueuedLine> lines;
  // One worker prints every line, in posting order. Created with the first
  // line; its destruction at exit first prints what is still queued.
  std::once_flag writerOnce;
  std::unique_ptr<cThreadPool>* writer = nullptr;
  // Installed at start-up by the areas above the kernel.
  cXDebug::ConsoleHook consoleHook = nullptr;
  cXDebug::OverlayDrawer overlayDrawer = nullptr;
  cXDebug::ServerHook serverHook = nullptr;
};

sLog& TheLog() {
  static sLog* log = new sLog();
  return *log;
}
[[maybe_unused]] sLog& g_logAtStart = TheLog();

cXCriticalSection& LogLock() { return TheLog().lock; }

cThreadPool& Writer() {
  sLog& log = TheLog();
  std::call_once(log.writerOnce, [&log] {
    static std::unique_ptr<cThreadPool> pool = std::make_unique<cThreadPool>(1, -1);
    log.writer = &pool;
  });
  return **log.writer;
}

const char* LabelOf(LogLevel level) {
  switch (level) {
    case LOG_FATAL: return "[  FATAL]";
    case LOG_ERROR: return "[  ERROR]";
    case LOG_WARNING: return "[WARNING]";
    case LOG_INFO: return "[   INFO]";
    case LOG_TRACE: return "[  TRACE]";
    default: return "";
  }
}

void PrintQueuedLines() {
  sLog& log = TheLog();
  std::lock_guard<std::mutex> print(log.printMutex);
  for (;;) {
    sQueuedLine line;
    {
      std::lock_guard<std::mutex> lock(log.lineMutex);
      if (log.lines.empty()) return;
      line = std::move(log.lines.front());
      log.lines.pop_front();
    }
    if (line.colour) platform::ConsoleSetColour(line.attribute);
    platform::ConsoleWrite(line.text.data(), line.text.size());
    platform::DebuggerOutput(line.text.c_str());
    if (line.colour) platform::ConsoleSetColour(7);
  }
}

}  // namespace

std::string StringFormatV(const char* format, va_list args) {
  if (format == nullptr) return {};
  size_t size = 2 * std::strlen(format) + 50;
  for (;;) {
    std::unique_ptr<char[]> buffer(new char[size]);
    va_list copy;
    va_copy(copy, args);
    int result = std::vsnprintf(buffer.get(), size, format, copy);
    va_end(copy);
    if (result < 0) {
      size *= 2;
      continue;
    }
    if (static_cast<size_t>(result) >= size) {
      size = static_cast<size_t>(result) + 1;
      continue;
    }
    return std::string(buffer.get(), static_cast<size_t>(result));
  }
}

std::string StringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = StringFormatV(format, args);
  va_end(args);
  return text;
}

cXDebug::cXDebug(cXKernel* kernel) : m_kernel(kernel) {
  // The debug server, the console window and the remote-debugger wait are
  // switched by "debugServer", "console" and "remotewait"; the server is
  // attached by its own component through SetDebugServer.
  for (const char* name : {"iphone3gs", "iphone4", "iphone5", "iphone6", "iphone6 plus", "ipad", "3:2", "4:3", "5:3",
                           "16:9", "16:10", "17:10", "19.5:9", "21:9"}) {
    profiles.emplace_back(name);
  }
  if (m_kernel != nullptr && m_kernel->HasSwitch("console")) AttachConsole();
  if (m_kernel != nullptr && m_kernel->HasSwitch("remotewait")) {
    while (!platform::IsDebuggerAttached()) platform::MonotonicSeconds();
  }
}

cXDebug::~cXDebug() = default;

void cXDebug::AttachConsole() {
  // A Linux process already writes to the terminal that started it.
}

void cXDebug::SetConsoleHook(ConsoleHook hook) { TheLog().consoleHook = hook; }
void cXDebug::SetOverlayDrawer(OverlayDrawer drawer) { TheLog().overlayDrawer = drawer; }

void cXDebug::Draw() {
  if (OverlayDrawer drawer = TheLog().overlayDrawer) drawer(this);
  indexCount = 0;
  vertexCount = 0;
  drawCalls = 0;
  shaderChanges = 0;
  TakeDebugText();
}
void cXDebug::SetDebugServerHook(ServerHook hook) {
  cXScopedLock guard(LogLock());
  TheLog().serverHook = hook;
}

void cXDebug::SetDebugServer(cWebDebugServer* server) {
  cXScopedLock guard(LogLock());
  m_debugServer = server;
}

int32_t cXDebug::SetLogLevel(int32_t level) {
  m_logLevel = level;
  return level;
}

bool cXDebug::PassesFilter(const char* tag) const {
  if (m_kernel == nullptr || !m_kernel->HasSwitch("dfilter")) return true;
  std::string tagText = tag != nullptr ? tag : "";
  return tagText == m_kernel->GetSwitchValue("dfilter");
}

int cXDebug::ColourOf(LogLevel level) {
  switch (level) {
    case LOG_FATAL:
    case LOG_ERROR: return 12;
    case LOG_WARNING: return 14;
    default: return 7;
  }
}

std::string cXDebug::BuildLine(LogLevel level, const char* tag, const char* text) {
  std::string line;
  line.reserve(2 * (text != nullptr ? std::strlen(text) : 0) + 40);
  line += LabelOf(level);
  if (tag != nullptr) {
    size_t length = std::strlen(tag);
    line += '[';
    if (length < 20) line.append(20 - length, ' ');
    line += tag;
    line += ']';
  }
  if (text != nullptr) line += text;
  line += '\n';
  return line;
}

void cXDebug::Log(LogLevel level, const char* tag, const char* text) {
  cXScopedLock guard(LogLock());
  if (!PassesFilter(tag)) return;
  sLog& log = TheLog();
  if (m_console != nullptr && log.consoleHook != nullptr) log.consoleHook(m_console, text != nullptr ? text : "");
  if (m_debugServer != nullptr && log.serverHook != nullptr) log.serverHook(m_debugServer, level, text);
  if (m_logLevel < level) return;
  std::string line = BuildLine(level, tag, text);
  // Colours only make sense on a terminal.
  bool colour = platform::StdoutIsTerminal() && !(m_kernel != nullptr && m_kernel->HasSwitch("nocoloroutput"));
  int attribute = ColourOf(level);
  {
    std::lock_guard<std::mutex> lock(log.lineMutex);
    log.lines.push_back({colour, attribute, std::move(line)});
  }
  Writer().Post(&PrintQueuedLines);
}

void cXDebug::WaitLogWritten() { Writer().WaitIdle(); }

void cXDebug::AddDebugText(const char* tag, const char* line) {
  cXScopedLock guard(LogLock());
  if (!PassesFilter(tag)) return;
  m_debugText.emplace_back(line != nullptr ? line : "");
}

std::deque<std::string> cXDebug::TakeDebugText() {
  cXScopedLock guard(LogLock());
  std::deque<std::string> lines;
  lines.swap(m_debugText);
  return lines;
}

void cXDebug::AddMemory(int32_t size, const std::string& name) {
  std::lock_guard<std::mutex> guard(m_memoryLock);
  m_memoryTotal += static_cast<uint32_t>(size);
  if (!name.empty()) m_memoryByName[name] = size;
}

void cXDebug::RemoveMemory(int32_t size, const std::string& name) {
  std::lock_guard<std::mutex> guard(m_memoryLock);
  if (name.empty()) {
    m_memoryTotal -= static_cast<uint32_t>(size);
    return;
  }
  auto it = m_memoryByName.find(name);
  if (it != m_memoryByName.end()) {
    m_memoryTotal -= static_cast<uint32_t>(size);
    m_memoryByName.erase(it);
  }
}

int32_t cXDebug::GetMemory(const std::string& name) {
  std::lock_guard<std::mutex> guard(m_memoryLock);
  auto found = m_memoryByName.find(name);
  return found != m_memoryByName.end() ? found->second : 0;
}

void XLog(LogLevel level, const char* tag, const char* format, ...) {
  cXDebug* debug = GetKernel()->GetDebug();
  if (debug == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string text = StringFormatV(format, args);
  va_end(args);
  debug->Log(level, tag, text.c_str());
}

}  // namespace zqv
