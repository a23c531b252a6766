// The end of a run: the game-over text, the score to the table screen, the
// level-completed panel; and the rewarded video that pays a level again.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/sleep.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/run_values.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "ui/dialog_events.h"
#include "ui/dialog_script.h"

namespace zqv {

namespace {

constexpr const char* kGameOverTexts[4] = {"game_over_window_outoftime_text", "game_over_window_outoffuel_text",
                                           "game_over_window_carbroken_text", "game_over_window_soldierdead_text"};

const char* gameOverText(int32_t reason) {
  switch (reason) {
    case 11: return kGameOverTexts[3];
    case 1: return kGameOverTexts[0];
    case 0:
    case 22: return kGameOverTexts[1];
    default: return kGameOverTexts[2];
  }
}

int32_t videoAdsSetting() {
  cVariableTable* variables = GetKernel()->m_variableTable;
  return variables != nullptr ? variables->Get("options_video_ads")->GetInt() : 0;
}

void showReward(int32_t reward) {
  char text[92];
  formatGrouped(text, reward);
  setLabelText("levelcompleted_time_text", text);
}

}  // namespace

void cMenuResults::gameOver(int32_t result, int32_t reason) {
  Scene* scene = currentScene();
  ecs::Entity* player = scene != nullptr ? scene->player.get() : nullptr;
  menu_.gameOverShown = 1;
  const CarInfo* info = player != nullptr ? player->getComponent<CarInfo>() : nullptr;
  if (info != nullptr) menu_.saveFile().keepCarHealth(0, info->condition);
  if (const DualWheels* wheels = player != nullptr ? player->getComponent<DualWheels>() : nullptr) {
    menu_.saveFile().keepCarHealth(1, wheels->sets[0].wheelState[0]);
    menu_.saveFile().keepCarHealth(2, wheels->sets[0].wheelState[1]);
    menu_.saveFile().keepCarHealth(3, wheels->sets[1].wheelState[0]);
    menu_.saveFile().keepCarHealth(4, wheels->sets[1].wheelState[1]);
  }
  const char* shown = gameOverText(reason);
  for (const char* name : kGameOverTexts) showDialog(name, name == shown);

  char text[92];
  std::snprintf(text, sizeof text, "minigame_score_%d", static_cast<int32_t>(menu_.score));
  if (cXEventControl* screens = GetKernel()->m_eventControl) screens->SendMessage("game", text);
  std::printf("USERWIN  %d %d %d   %d\n", result, info != nullptr ? info->finished : 0, 0, reason);

  showDialog("levelcompleted_box_window", menu_.giftbox_reached != 0);
  giftBoxRunValues[0] = giftBoxRunValues[1] = 0;
  gameOverRunValue = 0;
  if (result == 1) {
    char grouped[92];
    formatGrouped(grouped, 1000);
    setLabelText("ingame_levelcompleted_star_bonus_text01", std::string("First Race: ") + grouped);
    SleepMs(10);
    ++menu_.runValues().n_win;
  }
  showReward(scene != nullptr ? scene->ruleValues().reward : 0);
  menu_.refreshStatusText();
  menu_.saveGame();
}

void cMenuResults::onVideoReward(const char* text) {
  if (text == nullptr || std::strcmp(text, "VIDEO REWARD") != 0) return;
  if (videoAdsSetting() == 1) {
    if (cDialogScript* script = FindDialogScript("goto3")) {
      ArithmeticExpressionNode result;
      script->Execute(result);
    }
  }
  // Read again: the script may have changed it.
  Scene* scene = currentScene();
  if (videoAdsSetting() != 2 || scene == nullptr) return;
  menu_.n_coin += 2 * scene->ruleValues().reward;
  scene->ruleValues().reward *= 3;
  showReward(scene->ruleValues().reward);
  menu_.saveGame();
  menu_.refreshStatusText();
  showDialog("levelcompleted_doublescore_button", false);
  showDialog("levelcompleted_doublescore_box", false);
}

}  // namespace zqv
