// Diagnostics: the one logging entry point, its writer thread, the overlay
// text queue, memory accounting and the message formatter every caller uses.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zqv {

class cXKernel;
class cXConsole;
class cWebDebugServer;

enum LogLevel : int32_t {
  LOG_NONE = 0,  // as a current level: print nothing
  LOG_FATAL = 1,
  LOG_ERROR = 2,
  LOG_WARNING = 3,
  LOG_INFO = 4,
  LOG_TRACE = 5,
};

// printf-style formatting into a growing heap buffer.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringFormatV(const char* format, va_list args);

class cXDebug {
 public:
  explicit cXDebug(cXKernel* kernel);
  ~cXDebug();
  cXDebug(const cXDebug&) = delete;
  cXDebug& operator=(const cXDebug&) = delete;

  // Forwards the text to the console and the debug server, then queues the
  // line for the writer thread when its level is at or below the current one.
  void Log(LogLevel level, const char* tag, const char* text);
  int32_t SetLogLevel(int32_t level);
  int32_t GetLogLevel() const { return m_logLevel; }

  // Returns when every queued line has been printed; the caller helps print.
  static void WaitLogWritten();

  void AddDebugText(const char* tag, const char* line);
  // Takes the overlay lines queued so far.
  std::deque<std::string> TakeDebugText();
  void AttachConsole();

  // The accounting has a lock of its own: the debug server reads it from
  // its worker. GetMemory adds no entry, so a reader never changes the map.
  void AddMemory(int32_t size, const std::string& name);
  void RemoveMemory(int32_t size, const std::string& name);
  int32_t GetMemory(const std::string& name);
  uint32_t GetMemoryTotal() const { return m_memoryTotal; }

  // Console and debug-server hooks, set by the components that own them.
  void SetConsole(cXConsole* console) { m_console = console; }
  cXConsole* GetConsole() const { return m_console; }
  using ConsoleHook = void (*)(cXConsole*, const char* text);
  static void SetConsoleHook(ConsoleHook hook);
  // Both under the log lock: other threads may be logging meanwhile.
  using ServerHook = void (*)(cWebDebugServer*, LogLevel level, const char* text);
  void SetDebugServer(cWebDebugServer* server);
  static void SetDebugServerHook(ServerHook hook);

  // The overlay, once per frame at the frame's end: the drawer registered
  // by the 2D drawing area (nothing without one), then this frame's
  // statistics go back to 0 and the debug text not drawn is dropped.
  void Draw();
  using OverlayDrawer = void (*)(cXDebug*);
  static void SetOverlayDrawer(OverlayDrawer drawer);
  // The overlay's steps. They draw with fonts and sprites, so the 2D
  // drawing area defines them (src/draw2d/debug_overlay.cpp); only its
  // drawer calls them.
  void HandleKeys();
  void DrawVariables();
  void DrawPages();
  // Named allocations, by name.
  const std::map<std::string, int32_t>& GetMemoryByName() const { return m_memoryByName; }
  cXKernel* GetOwner() const { return m_kernel; }

  // The printed line: label, tag right-aligned in 20 columns, text, "\n".
  static std::string BuildLine(LogLevel level, const char* tag, const char* text);
  // Console colour of a level: 12 for FATAL and ERROR, 14 WARNING, 7 otherwise.
  static int ColourOf(LogLevel level);

  // Overlay statistics (drawn by the overlay).
  int32_t indexCount = 0;
  int32_t vertexCount = 0;
  int32_t drawCalls = 0;
  int32_t selectedDrawCall = -1;
  int32_t shaderChanges = 0;
  int32_t page = 0;
  std::vector<std::string> profiles;
  int32_t profileIndex = -1;
  // The profile name shown for two seconds after a profile key: the index
  // last seen, the one whose two seconds ended, and the seconds left.
  struct sProfileDisplay {
    int32_t lastSeen = -1;
    int32_t ended = -1;
    float remaining = 2.0f;
  };
  sProfileDisplay profileDisplay;

 private:
  bool PassesFilter(const char* tag) const;

  cXKernel* m_kernel = nullptr;
  cXConsole* m_console = nullptr;
  cWebDebugServer* m_debugServer = nullptr;
  int32_t m_logLevel = LOG_FATAL;
  std::mutex m_memoryLock;  // a leaf: nothing else is taken under it
  uint32_t m_memoryTotal = 0;
  std::map<std::string, int32_t> m_memoryByName;
  std::deque<std::string> m_debugText;
};

// Formats and logs through the kernel's cXDebug when the kernel has one.
void XLog(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace zqv
