#include "ui/input/dialog_pointer.h"

#include <algorithm>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_picture.h"
#include "ui/dialog_registry.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr int32_t kHeld = 1;
constexpr int32_t kWentDown = 2;

}  // namespace

cXControll* DialogInput() {
  cXKernel* kernel = DialogKernel();
  return kernel != nullptr ? kernel->m_controll : nullptr;
}

int32_t DialogPointerState(int32_t pointer) {
  cXControll* input = DialogInput();
  return input != nullptr ? input->GetTouchState(pointer) : 0;
}

int32_t GetActivePointer() { return GetDialogContext().activePointer; }

void UpdateActivePointer() {
  if (GetDialogContext().activePointer >= 0) {
    if (DialogPointerState(GetDialogContext().activePointer) != 0) return;
    GetDialogContext().activePointer = -1;
  }
  for (int32_t pointer = 0; pointer < 10; ++pointer) {
    if ((DialogPointerState(pointer) & kWentDown) != 0) GetDialogContext().activePointer = pointer;
  }
}

std::vector<int32_t>& CapturedPointers() { return GetDialogContext().capturedPointers; }

void CaptureDialogPointer(int32_t id) {
  std::vector<int32_t>& captured = CapturedPointers();
  if (std::find(captured.begin(), captured.end(), id) == captured.end()) captured.push_back(id);
}

bool IsDialogPointerCaptured(int32_t id, bool check) {
  std::vector<int32_t>& captured = CapturedPointers();
  auto found = std::find(captured.begin(), captured.end(), id);
  if (found == captured.end()) return false;
  if (check && DialogPointerState(id - 1) == 0) {
    captured.erase(found);
    return false;
  }
  return true;
}

void ReleaseDialogPointer(int32_t id) {
  std::vector<int32_t>& captured = CapturedPointers();
  auto found = std::find(captured.begin(), captured.end(), id);
  if (found != captured.end()) captured.erase(found);
}

void ReleaseAllDialogPointers() { CapturedPointers().clear(); }

void ReleaseLiftedPointers() {
  std::vector<int32_t>& captured = CapturedPointers();
  captured.erase(
      std::remove_if(captured.begin(), captured.end(), [](int32_t id) { return DialogPointerState(id - 1) == 0; }),
      captured.end());
}

int32_t GetPointerDownAt(cDialogBase* control, sDialogPoint* position) {
  cXControll* input = DialogInput();
  if (control == nullptr || input == nullptr) return 0;
  sDialogRect hit = control->GetHitRect();
  int32_t id = input->FindTouchInRect(hit.left, hit.top, hit.right, hit.bottom);
  if (id == 0 || (input->GetTouchState(id - 1) & kHeld) == 0) return 0;
  if (position != nullptr) input->GetTouchPosition(id - 1, &position->x, &position->y);
  return id;
}

int32_t GetPointerDownOn(cDialogBase* control) { return GetPointerDownAt(control, nullptr); }

int32_t GetPointerPressedAt(cDialogBase* control, sDialogPoint* position) {
  sDialogPoint at;
  int32_t id = GetPointerDownAt(control, &at);
  if (position != nullptr) *position = at;
  if (id == 0 || (DialogPointerState(id - 1) & kWentDown) == 0) return 0;
  return IsDialogPointCovered(control, at) ? 0 : id;
}

int32_t IsPointerPressedOn(cDialogBase* control) { return GetPointerPressedAt(control, nullptr); }

// --- what lies on top -----------------------------------------------------------

namespace {

// A page covers what lies under it; a control never covers its own
// parents or children (a page's backing and its buttons), nor another part
// of the same widget (a slider's knob over its line, a joystick's knob over
// its frame): the two meet first in a plain dialog, or not at all.
bool MayCover(const cDialogBase* surface, const cDialogBase* control) {
  for (const cDialogBase* c = control; c != nullptr; c = c->GetParent()) {
    if (c == surface) return false;
  }
  for (const cDialogBase* s = surface; s != nullptr; s = s->GetParent()) {
    if (s == control) return false;
  }
  for (const cDialogBase* s = surface->GetParent(); s != nullptr; s = s->GetParent()) {
    for (const cDialogBase* c = control->GetParent(); c != nullptr; c = c->GetParent()) {
      if (s == c) return s->GetType() == DIALOG_TYPE_DIALOG;
    }
  }
  return true;
}

bool Holds(const sDialogRect& r, const sDialogPoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool DrawnAfter(const sDialogDrawn& a, const sDialogDrawn& b) {
  return a.layer != b.layer ? a.layer > b.layer : a.order > b.order;
}

const std::vector<sDialogDrawn>* PassDrawing() {
  sDialogContext& context = GetDialogContext();
  auto found = context.drawnByPass.find(context.drawingPass);
  return found != context.drawnByPass.end() ? &found->second : nullptr;
}

}  // namespace

void BeginDrawingPass(const cDialogBase* pass) {
  sDialogContext& context = GetDialogContext();
  context.drawingPass = pass;
  context.drawing.clear();
  // Roots that are gone leave their drawings behind.
  for (auto entry = context.drawnByPass.begin(); entry != context.drawnByPass.end();) {
    if (entry->first != nullptr && !IsLiveDialog(entry->first)) {
      entry = context.drawnByPass.erase(entry);
    } else {
      ++entry;
    }
  }
}

void NoteDrawnControl(cDialogBase* control) {
  sDialogContext& context = GetDialogContext();
  sDialogDrawn drawn;
  drawn.control = control;
  drawn.layer = control->GetWorldSpriteLayer();
  drawn.order = static_cast<uint32_t>(context.drawing.size());
  // A highlight frame marks its control and covers nothing.
  const bool highlight = control->GetParent() != nullptr && control->GetParent()->selectKey.Highlight() == control;
  if (!highlight && control->GetType() == DIALOG_TYPE_IMAGE) {
    auto* image = static_cast<cDialogImage*>(control);
    if (image->HasPicture() && control->GetWorldAlpha() > 0.0f) {
      drawn.surface = true;
      drawn.rect = image->GetClippedRect();
    }
  }
  if (!highlight && !drawn.surface && control->pointerPress.IsClickable()) {
    drawn.surface = true;
    drawn.rect = control->GetHitRect();
  }
  context.drawing.push_back(drawn);
}

void EndDrawingPass() {
  sDialogContext& context = GetDialogContext();
  // The last drawing goes back into the work list, keeping its room.
  std::swap(context.drawnByPass[context.drawingPass], context.drawing);
}

bool IsDialogPointCovered(const cDialogBase* control, const sDialogPoint& point) {
  const std::vector<sDialogDrawn>* drawing = PassDrawing();
  if (control == nullptr || drawing == nullptr) return false;
  const sDialogDrawn* own = nullptr;
  for (const sDialogDrawn& drawn : *drawing) {
    if (drawn.control == control) {
      own = &drawn;
      break;
    }
  }
  if (own == nullptr) return false;
  for (const sDialogDrawn& drawn : *drawing) {
    if (!drawn.surface || !DrawnAfter(drawn, *own) || !Holds(drawn.rect, point)) continue;
    if (!IsLiveDialog(drawn.control) || !MayCover(drawn.control, control)) continue;
    return true;
  }
  return false;
}

bool IsDialogPointerCovered(const cDialogBase* control, int32_t id) {
  cXControll* input = DialogInput();
  sDialogPoint at;
  if (input == nullptr || id <= 0 || !input->GetTouchPosition(id - 1, &at.x, &at.y)) return false;
  return IsDialogPointCovered(control, at);
}

// --- the control's side ---------------------------------------------------------

void cDialogBase::ChildEvent(const std::string& event, int32_t value) {
  if (parent != nullptr) parent->OnChildEvent(this, event, value);
}

int32_t cDialogBase::GetPointerDown() { return GetPointerDownOn(this); }

int32_t cDialogBase::GetPointerPressed() { return IsPointerPressedOn(this); }

bool cDialogBase::IsOpaqueAt(const sDialogPoint& position) {
  if (GetTextureDimensionName().empty()) return true;
  sDialogPicture picture = FindDialogPicture(GetTextureDimensionName());
  if (!picture.Found()) return true;
  float u = SafeDivide(position.x - baseRect.left, baseRect.Width());
  float v = SafeDivide(position.y - baseRect.top, baseRect.Height());
  return IsOpaqueTexel(PictureTexel(picture, u, v));
}

}  // namespace zqv
