// The control framework's frame, input and layout state in one place: the
// pause switch and the after-update callbacks, the event and message queues,
// the global scripts and the named callbacks, the key focus and menu
// navigation, the pointers the controls hold, and the lazy layout's deferred
// queue and ratio. One object per kernel, with the effects and the
// settings: a kernel part kept where the framework is hooked into the
// kernel (dialog_hooks.cpp). The accessors of dialog_frame.h,
// dialog_events.h, dialog_callbacks.h, input/dialog_navigation.h,
// input/dialog_pointer.h and dialog_layout.h read and write its members.
// Main thread only, but for the event queue, which the dialog lock guards.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;
class cDialogScript;

// A control as the last core pass visited it, in drawing order. A surface
// covers what was drawn before it where it lies: a picture, or a control
// that takes the pointer.
struct sDialogDrawn {
  cDialogBase* control = nullptr;
  sDialogRect rect;    // a surface's drawn picture or hit rectangle
  int32_t layer = 0;   // world sprite layer: a higher one draws on top
  uint32_t order = 0;  // place in the core pass
  bool surface = false;
};

// The repeat accumulators of the four directions and of the slider edit.
struct sNavigationRepeat {
  float left = 0.0f;
  float right = 0.0f;
  float up = 0.0f;
  float down = 0.0f;
  float sliderLeft = 0.0f;
  float sliderRight = 0.0f;
};

struct sDialogContext {
  // The frame: paused, the dialogs are neither updated nor drawn; callbacks
  // posted for after this frame's update.
  bool paused = false;
  std::vector<std::function<void()>> postUpdateCallbacks;
  // Events (name and sender) and messages waiting for the frame's dispatch.
  std::deque<std::pair<std::string, cDialogBase*>> eventQueue;
  std::deque<std::string> messageQueue;
  // The global dialog scripts by name, and the callbacks the areas register
  // for the scripts to run.
  std::map<std::string, cDialogScript*> globalScripts;
  std::map<std::string, std::function<void()>> namedCallbacks;
  // Key focus and navigation.
  std::vector<cDialogBase*> selectableControls;  // rebuilt by every frame update
  double selectStartTime = 0.0;                  // run time the focus was taken
  cDialogBase* keyFocusOwner = nullptr;
  cDialogBase* pressedControl = nullptr;  // where the select button went down
  bool sliderEditMode = false;
  sNavigationRepeat navigationRepeat;
  // Pointers: the one that presses controls without multi-touch (-1 none)
  // and the 1-based ids pressed on a control and not yet released.
  int32_t activePointer = -1;
  std::vector<int32_t> capturedPointers;
  // Layout: controls waiting for their anchors, and the ratio of the most
  // recent rectangle computation.
  std::deque<cDialogBase*> deferredLayout;
  sDialogPoint layoutRatio{1.0f, 1.0f};
  // What the core passes drew, per pass (one root updated on its own, or
  // every top-level dialog at once, keyed null): the pass being drawn and,
  // for each pass, its last complete drawing. A press is judged against the
  // drawing the player saw, the navigation against the frame's own.
  const cDialogBase* drawingPass = nullptr;
  std::vector<sDialogDrawn> drawing;
  std::map<const cDialogBase*, std::vector<sDialogDrawn>> drawnByPass;
};

sDialogContext& GetDialogContext();

}  // namespace zqv
