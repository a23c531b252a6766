// The page dots and arrow pair of a paged container: child 0 is the
// previous arrow, the last child the next arrow, the children between them
// one dot per page. The pager shows the container's page and turns arrow
// presses into animated page changes of the container; it never changes
// pages itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogContainer;

class cDialogPager : public cDialogProxy<cDialogPager, DIALOG_TYPE_PAGER> {
 public:
  cDialogPager() = default;
  explicit cDialogPager(const char* controlName) : cDialogProxy(controlName) {}

  // Follows the container's page while it is not animating.
  int32_t Update(float frameTime) override;
  // "down" from the previous or next arrow asks the container to move.
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override;
  // Takes every property and does nothing.
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Once: each dot's current texture is its normal one, its "tag" names
  // the selected one.
  void CacheTextures();
  // The dot of the page selected, the arrows faded in or out.
  void SetPage(int32_t page);
  int32_t GetPage() const { return currentPage; }
  // Ask the container for an animated move; the container calls these on
  // a swipe.
  void Next();
  void Prev();

  void SetPageCount(int32_t count) { pageCount = count; }
  int32_t GetPageCount() const { return pageCount; }
  // The "target" control when it is a paged container, else null.
  cDialogContainer* FindContainer();

  struct sDotTextures {
    std::string normal;
    std::string selected;
  };

  int32_t currentPage = -1;
  int32_t pageCount = 0;                  // "max"
  std::vector<sDotTextures> dotTextures;  // one per page
  bool texturesCached = false;

 private:
  cDialogBase* GetDot(int32_t page);
  // "gotoAnimate" on an idle container.
  void AskContainer(const char* direction);
  void ShowDot(int32_t page, bool selected);
};

}  // namespace zqv
