#include "ui/controls/dialog_container.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/controls/dialog_pager.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_property.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr float kSwipe = 0.1f;  // screen units of a swipe

bool HoldsPoint(const sDialogRect& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

cDialogPager* FindPager(const char* name) {
  cDialogBase* found = name != nullptr ? FindDialog(name) : nullptr;
  return found != nullptr && found->GetType() == DIALOG_TYPE_PAGER ? static_cast<cDialogPager*>(found) : nullptr;
}

int32_t cDialogContainer::GetPageCount() {
  cDialogBase* holder = GetHolder();
  return holder != nullptr ? holder->GetChildCount() : 0;
}

cDialogBase* cDialogContainer::GetPage(int32_t i) {
  cDialogBase* holder = GetHolder();
  return holder != nullptr && i >= 0 && i < holder->GetChildCount() ? holder->GetChild(i) : nullptr;
}

float cDialogContainer::PageWidth() {
  cDialogBase* page = GetPage(0);
  if (page == nullptr) return 0.0f;
  float width = page->GetBaseRect().Width();
  if (cDialogBase* sized = FindSizedAncestor()) {
    const float reference = sized->GetBaseRect().Width();
    if (reference != 0.0f) width /= reference;
  }
  return width;
}

void cDialogContainer::GoTo(int32_t a) {
  const int32_t count = GetPageCount();
  if (GetChildCount() == 0) return;
  if (a == index && effectType != CONTAINER_SHIFT2) return;
  if (a < 0 || a >= count) return;
  const int32_t old = index;
  from = to = 0.0f;
  animation = leaving = arriving = 0;
  index = a;
  cDialogEffects& effects = DialogEffects();
  const float w = effectType == CONTAINER_SHIFT2 ? PageWidth() : 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    cDialogBase* page = GetPage(i);
    const int32_t distance = std::abs(i - a);
    switch (effectType) {
      case CONTAINER_SHIFT:
        page->SetVisible(i == a, true);
        if (i == a) page->SetPosition(0.0f, 0.0f);
        break;
      case CONTAINER_SHIFT2:
        page->SetVisible(distance < 2, true);
        page->SetEnable(distance < 2);
        page->SetPosition(static_cast<float>(i - a) * w + 0.5f, 0.5f);
        break;
      case CONTAINER_FADE:
        if (sFadeEffect* fade = effects.AddVisible(page, i == a, false)) fade->speed = speed;
        break;
      case CONTAINER_ZOOM:
        page->SetPosition(-static_cast<float>(a - i) * GetBaseRect().right * zoomDistance, 0.0f);
        page->SetVisible(distance < 3, true);
        if (!effects.Has(page, "all")) page->SetScale(i == a ? 1.0f : zoomScale);
        break;
      case CONTAINER_HARMONICA: {
        const float c = static_cast<float>(count) * 0.25f;
        const float f = 1.0f - std::min(c, static_cast<float>(distance)) / c;
        const float s = (zoomScale - 1.0f) * (1.0f - f * f) + 1.0f;
        if (old == -1) {
          page->SetScale(s);
        } else if (sScaleEffect* scale = effects.AddScale(page, s, false)) {
          scale->speed = speed;
        }
        page->SetSpriteLayer(GetHolder()->GetWorldSpriteLayer() + count + 2 - distance);
        break;
      }
      default: break;
    }
  }
  GetPage(a)->SetEnable(true);
  QueueEvent("onChange");
  MarkDirty();
}

void cDialogContainer::AnimateNext() { Animate(1); }

void cDialogContainer::AnimatePrev() { Animate(-1); }

void cDialogContainer::Animate(int32_t direction) {
  if (animation != 0) return;
  const int32_t count = GetPageCount();
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if (direction > 0 ? index == count - 1 : index == 0) return;
  animation = direction > 0 ? 1 : 2;
  GetHolder()->SetEnable(false);
  leaving = index;
  arriving = index + direction;
  const float sign = static_cast<float>(direction);
  cDialogEffects& effects = DialogEffects();
  switch (effectType) {
    case CONTAINER_SHIFT:
      GetPage(arriving)->SetVisible(true, true);
      from = 0.0f;
      to = sign * (GetBaseRect().left + GetBaseRect().right);
      break;
    case CONTAINER_SHIFT2:
      for (int32_t i = 0; i < count; ++i) GetPage(i)->SetVisible(std::abs(i - index) <= 2, true);
      from = 0.0f;
      to = sign * PageWidth();
      break;
    case CONTAINER_FADE:
      if (sFadeEffect* fade = effects.AddVisible(GetPage(leaving), false, false)) fade->speed = speed;
      if (sFadeEffect* fade = effects.AddVisible(GetPage(arriving), true, false)) fade->speed = speed;
      break;
    case CONTAINER_ZOOM:
      if (sScaleEffect* scale = effects.AddScale(GetPage(leaving), zoomScale, false)) scale->speed = speed;
      if (sScaleEffect* scale = effects.AddScale(GetPage(arriving), 1.0f, false)) scale->speed = speed;
      GetPage(arriving)->SetVisible(true, true);
      from = 0.0f;
      to = sign * zoomDistance * GetBaseRect().right;
      break;
    default: break;
  }
  GetPage(arriving)->SetEnable(false);
  GetPage(leaving)->SetEnable(false);
}

bool cDialogContainer::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (property == "index" && kind == DIALOG_PROPERTY_NUMBER) {
    GoTo(PropertyInt(value));
    return true;
  }
  if ((property == "goto" || property == "gotoAnimate") && kind == DIALOG_PROPERTY_TEXT) {
    const std::string word = PropertyText(value);
    if (word != "next" && word != "prev") return false;
    const bool next = word == "next";
    if (property == "goto") {
      GoTo(next ? index + 1 : index - 1);
    } else if (next) {
      AnimateNext();
    } else {
      AnimatePrev();
    }
    return true;
  }
  return false;
}

void cDialogContainer::UpdateLayout() {
  if (animation == 0 && effectType == CONTAINER_SHIFT2) GoTo(index);
}

void cDialogContainer::FinishAnimation() {
  animation = 0;
  GoTo(arriving);
  GetHolder()->SetEnable(true);
}

void cDialogContainer::StepAnimation(float frameTime) {
  const bool next = animation == 1;
  const int32_t count = GetPageCount();
  if (effectType == CONTAINER_FADE || effectType == CONTAINER_HARMONICA) {
    if (!DialogEffects().Has(GetPage(arriving), "all")) FinishAnimation();
    return;
  }
  if (next ? to > 0.0f : to < 0.0f) {
    const float span = to - from;
    if (effectType == CONTAINER_SHIFT2) {
      for (int32_t i = 0; i < count; ++i) {
        cDialogBase* page = GetPage(i);
        if (!page->IsVisible()) continue;
        const float offset = static_cast<float>(i - arriving) * span;
        page->SetPosition((next ? offset + to : to - offset) + 0.5f, 0.5f);
      }
    } else {
      GetPage(leaving)->SetPosition(from, 0.0f);
      GetPage(arriving)->SetPosition(to, 0.0f);
      if (effectType == CONTAINER_ZOOM) {
        const int32_t before = next ? leaving - 1 : leaving + 1;
        const int32_t after = next ? arriving + 1 : arriving - 1;
        if (cDialogBase* page = GetPage(before)) page->SetPosition(from - span, 0.0f);
        if (cDialogBase* page = GetPage(after)) page->SetPosition(to + span, 0.0f);
      }
    }
    float v = speed * frameTime;
    if (next) {
      v = std::min(v, to);
      from -= v;
      to -= v;
    } else {
      v = std::min(v, -to);
      from += v;
      to += v;
    }
  }
  if (next ? to <= 0.0f : to >= 0.0f) {
    if (effectType == CONTAINER_SHIFT2) {
      GetPage(arriving)->SetPosition(0.5f, 0.5f);
    } else {
      GetPage(arriving)->SetPosition(0.0f, 0.0f);
    }
    FinishAnimation();
  }
}

void cDialogContainer::FollowPointer() {
  cXControll* input = DialogInput();
  if (input == nullptr) return;
  const int32_t pointer = GetActivePointer();
  const int32_t state = input->GetTouchState(pointer);
  const sDialogRect r = GetBaseRect();
  float x = 0.0f;
  float y = 0.0f;
  const bool at = input->GetTouchPosition(pointer, &x, &y);
  if (effectType == CONTAINER_HARMONICA) {
    const int32_t touch = input->FindTouchInRect(r.left, r.top, r.right, r.bottom);
    if ((state & 2) != 0 && touch != 0 && !IsDialogPointerCovered(this, touch)) pressed = true;
    if ((state & 4) != 0) pressed = false;
    float tx = 0.0f;
    float ty = 0.0f;
    if (pressed && (state & 1) != 0 && input->GetTouchPosition(0, &tx, &ty) && HoldsPoint(r, tx, ty)) {
      int32_t chosen = -1;
      int32_t chosenLayer = 0;
      for (int32_t i = 0; i < GetPageCount(); ++i) {
        cDialogBase* page = GetPage(i);
        if (!HoldsPoint(page->GetBaseRect(), tx, ty) || !page->IsOpaqueAt(sDialogPoint{tx, ty})) continue;
        const int32_t layer = page->GetWorldSpriteLayer();
        if (chosen < 0 || layer > chosenLayer) {
          chosen = i;
          chosenLayer = layer;
        }
      }
      if (chosen >= 0) GoTo(chosen);
    }
  } else {
    if ((state & 2) != 0 && at && HoldsPoint(r, x, y)) {
      pressed = true;
      pressX = x;
    }
    if ((state & 4) != 0) {
      pressed = false;
      lastX = -1.0f;
    }
    if (pressed && (state & 1) != 0 && at && HoldsPoint(r, x, y)) {
      const float swipe = pressX - x;
      if (swipe > kSwipe || swipe < -kSwipe) {
        pressed = false;
        pressX = -1.0f;
        lastX = -1.0f;
        // The target pager asks for the same move first; the container's
        // own request then finds the animation running.
        cDialogPager* pager = FindPager(GetTarget());
        if (swipe > kSwipe) {
          if (pager != nullptr) pager->Next();
          AnimateNext();
        } else {
          if (pager != nullptr) pager->Prev();
          AnimatePrev();
        }
      }
    }
  }
  if (pressed && at) lastX = x;
}

void cDialogContainer::PlaceHarmonica() {
  const int32_t count = GetPageCount();
  if (count == 0) return;
  const float width = GetBaseRect().Width();
  const float h0 = width != 0.0f ? GetPage(0)->GetBaseRect().Width() * 0.5f / width : 0.0f;
  const float hn = width != 0.0f ? GetPage(count - 1)->GetBaseRect().Width() * 0.5f / width : 0.0f;
  const sDialogRect& d = GetDimensionRect();
  for (int32_t i = 0; i < count; ++i) {
    // One page stands at the first page's place.
    const float fraction = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    GetPage(i)->SetPosition(fraction * (d.right - d.left - hn - h0) + h0, 0.5f);
  }
}

int32_t cDialogContainer::Update(float frameTime) {
  cDialogBase* holder = GetHolder();
  if (holder == nullptr) return 0;
  holder->SetClip(GetBaseRect());
  if (touchable && IsEnabledInTree(false)) FollowPointer();
  if (animation != 0) StepAnimation(frameTime);
  if (effectType == CONTAINER_HARMONICA) PlaceHarmonica();
  return 0;
}

}  // namespace zqv
