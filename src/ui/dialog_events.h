// The queues through which controls act: events that run the controls'
// scripts at fixed points of the frame, and control messages that reach the
// screens as text.
#pragma once

#include <deque>
#include <string>
#include <utility>

namespace zqv {

class cDialogBase;

// (event name, control) pairs waiting to run, oldest first.
std::deque<std::pair<std::string, cDialogBase*>>& DialogEventQueue();
// Message texts waiting for delivery, oldest first.
std::deque<std::string>& DialogMessageQueue();

// Runs queued events until the queue is empty, also those the scripts queue.
void RunQueuedDialogEvents();

// The default report of a control to the screens.
void QueueControlMessage(cDialogBase* control, int32_t kind);
// The default delivery: every queued text is broadcast to the active screens.
void FlushControlMessages();

}  // namespace zqv
