// The few operating-system services the engine takes from the platform:
// debugger detection, the executable's path, thread ids and names, console
// output with colours, the monotonic clock and message boxes that never block
// a headless run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqv::platform {

// True when a tracer (a debugger) is attached to the process.
bool IsDebuggerAttached();

// Stops in the debugger when one is attached; does nothing otherwise.
void BreakIntoDebugger();

// Full path of the running executable, empty when it cannot be read.
std::string GetExecutablePath();

// Kernel-wide id of the calling thread.
uint32_t GetCurrentThreadId();

// Names a thread for debuggers and process listings (15 characters kept).
void SetThreadName(uint64_t nativeHandle, const char* name);

// Console output. The attribute uses the engine's colour codes:
// 7 grey, 12 bright red, 14 yellow; other values keep the current colour.
bool StdoutIsTerminal();
void ConsoleWrite(const char* text, size_t length);
void ConsoleSetColour(int attribute);

// The debugger's text channel. Linux has none: lines already reach the
// console, so this is a no-op kept for the callers' sake.
void DebuggerOutput(const char* text);

// Monotonic clock.
uint64_t MonotonicMicroseconds();
double MonotonicSeconds();

// Message boxes. Nothing is ever shown: the text goes to standard error and
// the answer comes from a setting, so a headless run never waits for a person.
enum class MessageBoxButtons { Ok, OkCancel, CancelTryContinue };
enum class MessageBoxResult { Ok = 1, Cancel = 2, TryAgain = 10, Continue = 11 };

// The answer every box gives from now on, whatever its buttons. Without a
// call, the environment variable ZQV_MESSAGEBOX_ANSWER ("ok", "cancel",
// "tryagain" or "continue") decides; without that, each box gives its default.
void SetMessageBoxAnswer(MessageBoxResult answer);
void ClearMessageBoxAnswer();

// Shows (logs) the box and returns the answer: the set answer when the box
// has that button, otherwise unattendedAnswer.
MessageBoxResult ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons,
                                MessageBoxResult unattendedAnswer);

// Ends the process at once with the exit code, without running destructors.
[[noreturn]] void TerminateProcess(int exitCode);

}  // namespace zqv::platform
