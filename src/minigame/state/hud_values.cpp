// The game object's HUD: its dialogs shown by name and the in-game energy
// bars: the soldier's energy, the track progress or the fuel by mode,
// flashing below a tenth; mode 6 shows the energy in a second bar whose
// alpha alone flashes.
#include <cmath>
#include <cstdio>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "minigame/components/object_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

constexpr double kFlashPi = 3.14159265358979323846;

struct BarNames {
  const char* bar;
  const char* percent;
  const char* number;
};
constexpr BarNames kFirstBar = {"ingame_energy_level", "ingame_energy_level_text", "ingame_energy_level_text2"};
constexpr BarNames kSecondBar = {"ingame_energy_level2", "ingame_energy_level2_text", "ingame_energy_level2_text2"};

void setText(const char* name, const char* text) {
  if (cDialogBase* label = FindDialogText(name)) label->SetTextUtf8(text);
}

// r is kept in single precision before it is scaled and rounded up.
int32_t percentOf(float r) { return static_cast<int32_t>(std::ceil(static_cast<double>(r) * 100.0)); }

void showBar(float flashClock, const BarNames& names, float r, const char* label, int32_t number, bool alphaOnly) {
  const float flash =
      r >= 0.1f ? 255.0f : static_cast<float>(std::sin(4 * kFlashPi * static_cast<double>(flashClock)) * 100 + 150);
  if (cDialogBase* control = FindDialogProgressBar(names.bar)) {
    static_cast<cDialogProgressBar*>(control)->SetValue(r);
    control->SetColor(alphaOnly ? sDialogColor{255, 255, 255, flash} : sDialogColor{flash, flash, flash, flash});
  }
  char text[92];
  std::snprintf(text, sizeof text, "%s: %d#", label, percentOf(r));
  setText(names.percent, text);
  std::snprintf(text, sizeof text, "%d", number);
  setText(names.number, text);
}

}  // namespace

void Kocsi3D::showDialog(const char* name, bool visible) {
  if (rootDialog == nullptr) return;
  if (cDialogBase* dialog = rootDialog->FindChild(name)) dialog->SetVisible(visible, true);
}

void Kocsi3D::updateHud() {
  updateEnergyBars();
  ecs::Entity* player = currentScene() != nullptr ? currentScene()->player.get() : nullptr;
  if (CarInfo* info = player != nullptr ? player->getComponent<CarInfo>() : nullptr) info->hits = 0;
}

void Kocsi3D::updateEnergyBars() {
  Scene* scene = currentScene();
  if (scene == nullptr || scene->isPaused()) return;
  if (cXClock* clock = GetKernel()->m_clock) hudFlashClock += clock->GetElapsedTime();
  ecs::Entity* player = scene->player.get();
  const extraSoldier* soldier = player != nullptr ? player->getComponent<extraSoldier>() : nullptr;
  const Fuel* fuel = player != nullptr ? player->getComponent<Fuel>() : nullptr;
  switch (modeSettings().mode) {
    case 1:
    case 5:
      if (soldier != nullptr) {
        showBar(hudFlashClock, kFirstBar, soldier->health / soldier->maxHealth, "ENERGY",
                static_cast<int32_t>(soldier->health), false);
      }
      break;
    case 2: {
      const float r = frontEnd != nullptr ? frontEnd->frameStep().stageProgress : 0.0f;
      showBar(hudFlashClock, kFirstBar, r, "LENGTH", percentOf(r), false);
      break;
    }
    default:
      if (fuel != nullptr) {
        const float r = static_cast<float>(fuel->amount / fuel->capacity);
        showBar(hudFlashClock, kFirstBar, r, "FUEL", percentOf(r), false);
      }
      if (modeSettings().mode == 6 && soldier != nullptr) {
        showBar(hudFlashClock, kSecondBar, soldier->health / soldier->maxHealth, "ENERGY",
                static_cast<int32_t>(soldier->health), true);
      }
      break;
  }
}

}  // namespace zqv
