// The once-per-frame update of the dialogs: for one root
// (cDialogBase::UpdateFrame) or for every top-level dialog that is not
// separated. Runs on the main thread.
#pragma once

#include <functional>
#include <vector>

namespace zqv {

class cRenderTarget;

// While set (toggled by F9 with the "debug" switch) the updates stop early.
bool& DialogsPaused();

// Work appended during an update and run after the core pass, in order.
std::vector<std::function<void()>>& PostUpdateCallbacks();
void PostDialogCallback(std::function<void()> callback);
void RunPostDialogCallbacks();

// The frame update of every top-level dialog; separated roots get only their
// messages delivered.
void UpdateAllDialogs(float frameTime);
void RenderAllDialogsToTarget(float frameTime, cRenderTarget* target);

}  // namespace zqv
