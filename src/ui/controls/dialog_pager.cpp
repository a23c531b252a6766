#include "ui/controls/dialog_pager.h"

#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

cDialogContainer* cDialogPager::FindContainer() {
  const char* targetName = GetTarget();
  cDialogBase* found = targetName != nullptr ? FindDialog(targetName) : nullptr;
  return found != nullptr && found->GetType() == DIALOG_TYPE_CONTAINER ? static_cast<cDialogContainer*>(found)
                                                                       : nullptr;
}

cDialogBase* cDialogPager::GetDot(int32_t page) {
  return page >= 0 && page < pageCount && page + 1 < GetChildCount() ? GetChild(page + 1) : nullptr;
}

void cDialogPager::CacheTextures() {
  if (texturesCached) return;
  // Sized by the page count: any number of pages and any name length fit.
  dotTextures.assign(pageCount > 0 ? static_cast<size_t>(pageCount) : 0u, sDotTextures{});
  for (int32_t page = 0; page < pageCount; ++page) {
    cDialogBase* dot = GetDot(page);
    if (dot == nullptr) continue;
    if (dot->GetType() == DIALOG_TYPE_IMAGE) dotTextures[page].normal = static_cast<cDialogImage*>(dot)->GetTexture();
    const char* tagText = dot->GetTag();
    dotTextures[page].selected = tagText != nullptr ? tagText : "";
  }
  texturesCached = true;
}

void cDialogPager::ShowDot(int32_t page, bool selected) {
  cDialogBase* dot = GetDot(page);
  if (dot == nullptr || dot->GetType() != DIALOG_TYPE_IMAGE) return;
  const sDotTextures& names = dotTextures[page];
  static_cast<cDialogImage*>(dot)->SetTextureStr(selected ? names.selected : names.normal);
}

namespace {

// Faded in or out; an image or button arrow flashes while it is shown.
void ShowArrow(cDialogBase* arrow, bool shown) {
  if (arrow == nullptr) return;
  DialogEffects().AddVisible(arrow, shown, false);
  if (arrow->GetType() == DIALOG_TYPE_IMAGE) {
    static_cast<cDialogImage*>(arrow)->SetFlashing(shown);
  } else if (arrow->GetType() == DIALOG_TYPE_BUTTON) {
    static_cast<cDialogButton*>(arrow)->SetFlashing(shown);
  }
}

}  // namespace

void cDialogPager::SetPage(int32_t page) {
  CacheTextures();
  currentPage = page;
  for (int32_t i = 0; i < pageCount; ++i) ShowDot(i, i == page);
  if (GetChildCount() == 0) return;
  ShowArrow(GetFirstChild(), page > 0);
  ShowArrow(GetLastChild(), page < pageCount - 1);
}

void cDialogPager::AskContainer(const char* direction) {
  cDialogContainer* container = FindContainer();
  if (container == nullptr || container->IsAnimating()) return;
  container->SetProperty("gotoAnimate", direction, DIALOG_PROPERTY_TEXT);
}

void cDialogPager::Next() {
  CacheTextures();
  if (currentPage < pageCount - 1) AskContainer("next");
}

void cDialogPager::Prev() {
  CacheTextures();
  if (currentPage >= 1) AskContainer("prev");
}

int32_t cDialogPager::Update(float frameTime) {
  (void)frameTime;
  if (!texturesCached) {
    CacheTextures();
    if (currentPage > 0 && currentPage < pageCount - 1) ShowDot(currentPage, true);
  }
  cDialogContainer* container = FindContainer();
  if (container != nullptr && !container->IsAnimating() && container->index != currentPage) SetPage(container->index);
  return 0;
}

void cDialogPager::OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) {
  (void)value;
  CacheTextures();
  if (event != "down" || child == nullptr) return;
  if (child == GetFirstChild() && currentPage > 0) {
    AskContainer("prev");
  } else if (child == GetLastChild() && currentPage < pageCount - 1) {
    AskContainer("next");
  }
}

bool cDialogPager::SetProperty(const std::string& property, const void* value, int32_t kind) {
  (void)property;
  (void)value;
  (void)kind;
  return true;
}

}  // namespace zqv
