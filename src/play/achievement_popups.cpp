// The play screen's achievement pop-ups (internal/achievement_popups.h).
#include "play/internal/achievement_popups.h"

#include <string>

#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "online/achievements.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "ui/dialog_base.h"

namespace zqv {

void c_pinballtable::QueueAchievementPopup(const std::string& storeId, const std::string& displayName) {
  m_popups->Queue(storeId, displayName);
}

void cAchievementPopups::Queue(const std::string& storeId, const std::string& displayName) {
  // Records the store knows are shown by the store's own overlay.
  if (!storeId.empty()) return;
  cXScopedLock guard(lock);
  queue.push_back(displayName);
}

size_t cAchievementPopups::Count() {
  cXScopedLock guard(lock);
  return queue.size();
}

std::string cAchievementPopups::FormatAchievementName(const std::string& displayName) {
  std::string text = StringReplaceAll(displayName, " - ", "\n");
  return StringReplaceAll(text, "\nSim\n", " Sim ");
}

void cAchievementPopups::Step(float frameTime) {
  cDialogBase* menu = FindControl("achievement_menu");
  if (menu != nullptr && menu->IsVisibleInTree()) {
    timer += frameTime;
    if (timer > kPopupSeconds) {
      menu->QueueEvent("achievementHide");
      timer = 0.0f;
    }
    return;
  }
  std::string name;
  {
    cXScopedLock guard(lock);
    if (queue.empty()) return;
    name = queue.front();
  }
  if (cDialogBase* label = FindControl("achievement_name", DIALOG_TYPE_TEXT)) {
    label->SetTextUtf8(FormatAchievementName(name));
  }
  if (menu != nullptr) menu->QueueEvent("achievementShow");
  {
    cXScopedLock guard(lock);
    queue.pop_front();
  }
  timer = 0.0f;
}

// The component calls it from its pool worker: never with a screen gone.
void cAchievementPopups::ClearAchievementCallback() {
  if (cManAchievement* achievements = GetKernel()->m_achievements) {
    achievements->SetUnlockCallback([](cAchievementsEX*) {});
  }
}

}  // namespace zqv
