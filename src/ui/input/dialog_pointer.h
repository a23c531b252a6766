// The pointer model the controls share: touch and mouse pointers of the
// input component, numbered from 0 there and passed around here as 1-based
// ids (0 = none). A pointer whose state word is 0 is idle; one released in
// this frame still counts during the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;
class cXControll;

// The input component of the framework's kernel; null without one.
cXControll* DialogInput();

// Key codes of the window system that the controls read.
enum DIALOG_KEY : int32_t {
  DIALOG_KEY_SPACE = 32,
  DIALOG_KEY_ESCAPE = 256,
  DIALOG_KEY_ENTER = 257,
  DIALOG_KEY_BACKSPACE = 259,
  DIALOG_KEY_RIGHT = 262,
  DIALOG_KEY_LEFT = 263,
  DIALOG_KEY_DOWN = 264,
  DIALOG_KEY_UP = 265,
  DIALOG_KEY_LEFT_SHIFT = 340,
  DIALOG_KEY_RIGHT_SHIFT = 344,
};

// Bits of a pointer's state word.
enum DIALOG_POINTER_STATE : int32_t {
  DIALOG_POINTER_HELD = 0x1,
  DIALOG_POINTER_WENT_DOWN = 0x2,  // in this frame
  DIALOG_POINTER_WENT_UP = 0x4,    // in this frame
};

// The state word of a 0-based pointer (0 without an input component).
int32_t DialogPointerState(int32_t pointer);

// The pointer that presses controls without multi-touch; -1 when none
// (kept in the dialog context, dialog_context.h, as the captured ids are).
int32_t GetActivePointer();
// Keeps a busy active pointer; else the highest of pointers 0 to 9 that went
// down this frame becomes active.
void UpdateActivePointer();

// 1-based ids of pointers pressed on a control and not yet released.
std::vector<int32_t>& CapturedPointers();
void CaptureDialogPointer(int32_t id);
// With check, an id whose pointer is idle is dropped and reported false.
bool IsDialogPointerCaptured(int32_t id, bool check);
void ReleaseDialogPointer(int32_t id);
void ReleaseAllDialogPointers();
// Drops every captured id whose pointer is idle.
void ReleaseLiftedPointers();

// The first pointer inside the control's hit rectangle, kept only while it
// is held (GetPointerDown...) or only in the frame it went down
// (...Pressed...); its position is written out.
int32_t GetPointerDownAt(cDialogBase* control, sDialogPoint* position);
int32_t GetPointerDownOn(cDialogBase* control);
// A pointer that goes down on a control another one covers there (drawn
// later, not its own child or parent) does not press it.
int32_t GetPointerPressedAt(cDialogBase* control, sDialogPoint* position);
int32_t IsPointerPressedOn(cDialogBase* control);

// --- what lies on top ---
// The core pass records every control it visits, in drawing order; a pass is
// one root updated on its own or all top-level dialogs (null).
void BeginDrawingPass(const cDialogBase* pass);
void NoteDrawnControl(cDialogBase* control);
void EndDrawingPass();
// Whether a surface drawn after the control, and not the control's own
// child or parent, lies over the point: there the control is covered and
// takes no pointer. Judged against the pass's last complete drawing; a
// control that drawing lacks counts as uncovered.
bool IsDialogPointCovered(const cDialogBase* control, const sDialogPoint& point);
// The same at the position of a 1-based pointer id.
bool IsDialogPointerCovered(const cDialogBase* control, int32_t id);

}  // namespace zqv
