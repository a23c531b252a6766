// The queues through which controls act: events that run the controls'
// scripts at fixed points of the frame, and control messages that reach the
// screens as text.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>

namespace zqv {

class cDialogBase;
class cDialogScript;

// (event name, control) pairs waiting to run, oldest first.
std::deque<std::pair<std::string, cDialogBase*>>& DialogEventQueue();
// Message texts waiting for delivery, oldest first.
std::deque<std::string>& DialogMessageQueue();

// Runs queued events until the queue is empty, also those the scripts queue.
void RunQueuedDialogEvents();
// A control that goes away takes its waiting events with it.
void ForgetQueuedDialogEvents(const cDialogBase* control);

// Scripts callable by a name that is no control event. The table holds no
// ownership: a control's destructor takes its scripts out.
std::map<std::string, cDialogScript*>& GlobalDialogScripts();
// "control::event" finds a control's event script; a plain name looks in
// GlobalDialogScripts.
cDialogScript* FindDialogScript(const std::string& path);
// Takes every entry naming one of the scripts out of GlobalDialogScripts.
void ForgetGlobalDialogScript(const cDialogScript* script);

// The default report of a control to the screens.
void QueueControlMessage(cDialogBase* control, int32_t kind);
// The default delivery: every queued text is broadcast to the active screens.
void FlushControlMessages();

}  // namespace zqv
