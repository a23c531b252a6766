// Where the play screen's messages run: the main thread and the thread
// loading a table run them at once; another thread's message goes to the
// main thread, which holds it while the frame's physics step is out.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zqv {

class c_pinballtable;

class cMessageHold {
 public:
  // A message to the screen: run here when RunsHere, else handed to the
  // main thread in order (nothing once the screen has gone). 0 when
  // handed over, else the handler's result (1 for no text).
  int OnMessage(c_pinballtable& s, const char* text);
  // True when a message on this thread runs at once: the main thread, the
  // loading thread's "load_" and "changeNextTableT", and whatever the
  // table load sends on its own thread.
  bool RunsHere(const char* text) const;
  // The thread that runs the table load from now on; returns the one
  // before it.
  std::thread::id SetLoaderThread(std::thread::id loader);
  // A message another thread sent, on the main thread: run now, or held
  // while the physics step is out (and behind messages held before it).
  void RunOrHold(c_pinballtable& s, const std::string& text);
  // Runs the messages held so far; those they send queue behind.
  void RunHeld(c_pinballtable& s);

 private:
  std::atomic<std::thread::id> loaderThread{};
  std::vector<std::string> held;
};

}  // namespace zqv
