#include "ui/controls/dialog_scroller.h"

#include <cmath>
#include <cstring>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr float kTap = 0.004f;         // a drag shorter than this is a tap
constexpr float kFriction = 0.08333f;  // a twelfth of the speed per frame
constexpr float kCreep = 0.005f;       // snapping speed and distance
constexpr float kStop = 0.002f;        // slower than this the glide ends
constexpr float kNoBest = 9999.0f;

bool TouchPosition(int32_t pointer, sDialogPoint* at) {
  cXControll* input = DialogInput();
  return input != nullptr && input->GetTouchPosition(pointer, &at->x, &at->y);
}

}  // namespace

int32_t cDialogScroller::GetItemCount() {
  cDialogBase* content = GetContent();
  return content != nullptr ? content->GetChildCount() : 0;
}

float cDialogScroller::ItemPosition(int32_t item) {
  cDialogBase* content = GetContent();
  if (content == nullptr || item < 0 || item >= content->GetChildCount()) return 0.0f;
  return std::fabs(content->GetChild(item)->GetDimensionRect().left - content->GetChild(0)->GetDimensionRect().left);
}

float cDialogScroller::ScrollOffset() const { return std::fabs(current.left - home.left); }

void cDialogScroller::Scroll(float v) {
  velocity += (v - velocity) * 0.6f;
  gliding = true;
}

bool cDialogScroller::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (property == "scroll" && kind == DIALOG_PROPERTY_NUMBER && value != nullptr) {
    Scroll(*static_cast<const float*>(value));
    return true;
  }
  return false;
}

void cDialogScroller::LetGo() {
  if (capturedId != 0) ReleaseDialogPointer(capturedId - 1);
  capturedId = 0;
  SetFocusFlag(false);
}

void cDialogScroller::OnPropertyChanged(cDialogBase* source, const char* property, const char* value) {
  (void)source;
  if (property == nullptr || value == nullptr || std::strcmp(value, "off") != 0) return;
  if (std::strcmp(property, "enable") != 0 && std::strcmp(property, "visible") != 0) return;
  if (capturedId != 0) LetGo();
}

void cDialogScroller::ApplyIndex() { current.left -= ItemPosition(index) - ScrollOffset(); }

void cDialogScroller::SelectIndex(int32_t i, bool notify) {
  if (initial.left == -1.0f) needsLayout = true;
  if (i == index) {
    if (notify) {
      QueueEvent("onValueChanged");
      if (messageHook) messageHook(this, 2);
    }
    return;
  }
  const int32_t count = GetItemCount();
  index = i < 0 || count < 1 ? 0 : (i > count - 1 ? count - 1 : i);
  current.left -= ItemPosition(index) - ScrollOffset();
  QueueEvent("onValueChanged");
  if (messageHook) messageHook(this, 2);
  velocity = 0.0f;
  needsLayout = true;
}

void cDialogScroller::ReportEnd(int32_t newIndex) {
  if (index != newIndex) {
    index = newIndex;
    if (messageHook) messageHook(this, 2);
    if (FindEvent("onValueChanged") != nullptr) RunEvent("onValueChanged");
  }
  gliding = false;
  velocity = 0.0f;
}

void cDialogScroller::ApplyContent() {
  cDialogBase* content = GetContent();
  if (content == nullptr) return;
  if (initial.left == -1.0f) {
    initial = content->GetDimensionRect();
    home = initial;
    current = initial;
    ApplyIndex();
  }
  const float farEnd = home.left - home.right;
  if (farEnd > current.left) {
    const float shift = farEnd - current.left;
    current.left += shift;
    current.right += shift;
    ReportEnd(GetItemCount() - 1);
  } else if (current.left > home.left) {
    current = home;
    ReportEnd(0);
  }
  content->SetDimension(current);
  for (cDialogBase* item : content->GetChildren()) item->SetClip(GetBaseRect());
}

void cDialogScroller::MoveContent(float d) {
  if (IsVertical()) {
    current.top += d;
    current.bottom += d;
  } else {
    current.left += d;
    current.right += d;
  }
}

int32_t cDialogScroller::Update(float frameTime) {
  (void)frameTime;
  if (!IsEnabledInTree(false) && GetFocusFlag()) {
    SetFocusFlag(false);
    if (capturedId != 0) {
      ReleaseDialogPointer(capturedId - 1);
      capturedId = 0;
    }
  }
  bool handled = false;
  if (!GetFocusFlag() && capturedId == 0) {
    sDialogPoint at;
    const int32_t id = GetPointerPressedAt(this, &at);
    if (id != 0) {
      if (!IsMultiTouchInTree() && id - 1 != GetActivePointer()) return 0;
      BeginDrag(id, at);
      handled = true;
    }
  }
  if (!handled && GetFocusFlag()) {
    handled = true;
    FollowPointer();
  }
  if (!handled && gliding) Glide();
  if (needsLayout) {
    ApplyContent();
    MarkDirty();
    needsLayout = false;
  }
  return 0;
}

void cDialogScroller::BeginDrag(int32_t id, const sDialogPoint& at) {
  capturedId = id;
  // The id minus one: the items below look for 1-based ids, so the same
  // pointer can still press them.
  CaptureDialogPointer(id - 1);
  SetFocusFlag(true);
  lastPointer = at;
  dragTotal = 0.0f;
  velocity = 0.0f;
  fling = 0.0f;
  gliding = true;
}

void cDialogScroller::FollowPointer() {
  const int32_t state = DialogPointerState(capturedId - 1);
  if ((state & 4) != 0) {
    if (snapToGrid && std::fabs(dragTotal) < kTap) TapIntoPlace();
    LetGo();
    velocity = fling;
    needsLayout = true;
  } else if ((state & 1) != 0) {
    sDialogPoint at = lastPointer;
    TouchPosition(capturedId - 1, &at);
    float d = 0.0f;
    if (IsVertical()) {
      d = lastPointer.y - at.y;
    } else {
      d = lastPointer.x - at.x;
    }
    lastPointer = at;
    MoveContent(-d);
    fling = d;
    dragTotal += d;
    needsLayout = true;
  }
}

// A tap: the item under the pointer glides into place.
void cDialogScroller::TapIntoPlace() {
  const float s = ScrollOffset();
  float best = kNoBest;
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    const float offset = ItemPosition(i) - s;
    if (std::fabs(offset) >= std::fabs(best)) break;
    best = offset;
  }
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    if (GetPointerDownOn(GetContent()->GetChild(i)) != 0) {
      fling = (ItemPosition(i) - s - best) * 0.1f;
      break;
    }
  }
  gliding = true;
}

void cDialogScroller::Glide() {
  velocity *= 1.0f - kFriction;
  if (snapToGrid && std::fabs(velocity) < kCreep && GetItemCount() > 0) {
    const float s = ScrollOffset();
    float best = kNoBest;
    for (int32_t i = 0; i < GetItemCount(); ++i) {
      const float p = ItemPosition(i);
      const float distance = std::fabs(p - s);
      if (distance < kCreep) {
        SelectIndex(i, false);
        gliding = false;
        velocity = 0.0f;
        break;
      }
      if (distance >= best) break;
      best = distance;
      velocity = p > s ? kCreep : -kCreep;
    }
  }
  if (std::fabs(velocity) < kStop) {
    gliding = false;
    velocity = 0.0f;
  } else {
    MoveContent(-velocity);
  }
  needsLayout = true;
}

}  // namespace zqv
