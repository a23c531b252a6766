// The paged container: shows one page of a set and moves between them at
// once ("goto") or animated ("gotoAnimate"), sliding ("shift"), as a strip
// of neighbours ("shift2"), cross-fading ("fade"), zooming ("zoom") or as a
// fan of scaled pages ("harmonica"). A touchable container follows
// horizontal swipes. Its first child holds the pages.
#pragma once

#include <cstdint>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogPager;

enum CONTAINER_EFFECT : int32_t {
  CONTAINER_SHIFT = 0,
  CONTAINER_SHIFT2 = 1,
  CONTAINER_FADE = 2,
  CONTAINER_ZOOM = 3,
  CONTAINER_HARMONICA = 4,
};

class cDialogContainer : public cDialogProxy<cDialogContainer, DIALOG_TYPE_CONTAINER> {
 public:
  cDialogContainer() = default;
  explicit cDialogContainer(const char* controlName) : cDialogProxy(controlName) {}

  // The strip is placed again at every layout.
  void UpdateLayout() override;
  int32_t Update(float frameTime) override;
  // "index" (number), "goto" and "gotoAnimate" ("next" / "prev").
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Shows page a at once; the same page again only re-places the strip.
  void GoTo(int32_t a);
  void AnimateNext();
  void AnimatePrev();
  bool IsAnimating() const { return animation > 0; }

  cDialogBase* GetHolder() { return GetFirstChild(); }
  int32_t GetPageCount();
  cDialogBase* GetPage(int32_t i);

  int32_t index = -1;     // -1 before the first page change
  float from = 0.0f;      // the leaving page's position
  float to = 0.0f;        // the arriving page's position, moving toward 0
  int32_t animation = 0;  // 1 to the next page, 2 to the previous one
  int32_t leaving = 0;
  int32_t arriving = 0;
  float lastX = -1.0f;
  float pressX = -1.0f;
  bool pressed = false;
  float speed = 1.0f;
  bool touchable = false;
  int32_t effectType = CONTAINER_SHIFT;
  float zoomDistance = 0.35f;
  float zoomScale = 0.75f;

 private:
  void Animate(int32_t direction);
  // Page 0's width in the sized ancestor's terms.
  float PageWidth();
  void FinishAnimation();
  void StepAnimation(float frameTime);
  void FollowPointer();
  void PlaceHarmonica();
};

// The pager of that name; null when none or not a pager.
cDialogPager* FindPager(const char* name);

}  // namespace zqv
