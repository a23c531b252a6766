// The energy bars of the in-game dialog by mode, their flashing below a
// tenth, and the frame's contact count.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../factory_support.h"
#include "../front_end_support.h"
#include "minigame/components/object_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/scene.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_text.h"

using namespace zqv;

class HudValues : public FrontEndHelpers {
 protected:
  void SetUp() override {
    FrontEndHelpers::SetUp();
    // Without the first bar a text of its name stands there: a control of
    // another type.
    if (withFirstBar) {
      first = add<cDialogProgressBar>("ingame_energy_level");
    } else {
      add<cDialogText>("ingame_energy_level");
    }
    second = add<cDialogProgressBar>("ingame_energy_level2");
    for (const char* name : {"ingame_energy_level_text", "ingame_energy_level_text2", "ingame_energy_level2_text",
                             "ingame_energy_level2_text2"}) {
      add<cDialogText>(name);
    }
    scene.world = world.get();
    player = world->entities->createEntity().get();
    soldier = player->addComponent<extraSoldier>();
    fuel = player->addComponent<Fuel>();
    info = player->addComponent<CarInfo>();
    scene.player = player;
  }
  void TearDown() override {
    scene.player = Scene::EntityHandle();
    world->releaseManagers();
    game.reset();
    mode.reset();
    FrontEndHelpers::TearDown();
  }
  void select(const char* type) {
    game.reset();
    mode.reset();
    mode = std::make_unique<factory_support::ModeScope>(type);
    game = std::make_unique<Kocsi3D>("minigame");
    game->state.scene = &scene;
  }
  std::string text(const char* name) {
    const std::u16string wide = static_cast<cDialogText*>(FindDialog(name))->GetDisplayText();
    return std::string(wide.begin(), wide.end());
  }

  bool withFirstBar = true;
  util::smartPtr<ecs::World> world{new ecs::World()};
  Scene scene;
  ecs::Entity* player = nullptr;
  extraSoldier* soldier = nullptr;
  Fuel* fuel = nullptr;
  CarInfo* info = nullptr;
  cDialogProgressBar* first = nullptr;
  cDialogProgressBar* second = nullptr;
  std::unique_ptr<factory_support::ModeScope> mode;
  std::unique_ptr<Kocsi3D> game;
};

TEST_F(HudValues, EnergyRoundsUpTheShareAndTruncatesTheValue) {
  select("minigame_TankvsZombie");
  soldier->health = 7.5f;
  soldier->maxHealth = 100;
  info->hits = 4;
  game->updateHud();
  EXPECT_EQ(text("ingame_energy_level_text"), "ENERGY: 8#");
  EXPECT_EQ(text("ingame_energy_level_text2"), "7");
  EXPECT_FLOAT_EQ(first->GetValue(), 0.075f);
  EXPECT_LT(first->GetColor().a, 255.0f) << "below a tenth it flashes";
  EXPECT_EQ(info->hits, 0) << "the frame's contact count";
}

TEST_F(HudValues, FuelAtATenthDoesNotFlash) {
  select("minigame_TuningMasters");
  fuel->capacity = 10;
  fuel->amount = 1;
  game->updateEnergyBars();
  EXPECT_EQ(text("ingame_energy_level_text"), "FUEL: 11#");
  EXPECT_EQ(text("ingame_energy_level_text2"), "11");
  EXPECT_EQ(first->GetColor().a, 255.0f);
  fuel->amount = 5;
  game->updateEnergyBars();
  EXPECT_EQ(text("ingame_energy_level_text2"), "50");
}

TEST_F(HudValues, PausedSceneChangesNothing) {
  select("minigame_TuningMasters");
  scene.levelFlow().paused = true;
  const float clock = game->hudFlashClock;
  game->updateEnergyBars();
  EXPECT_EQ(text("ingame_energy_level_text"), "");
  EXPECT_EQ(game->hudFlashClock, clock);
}

TEST_F(HudValues, ModeSixShowsFuelAndFlashesOnlyTheEnergyBarsAlpha) {
  select("minigame_carTrailer");
  fuel->amount = 5;
  soldier->health = 4;
  soldier->maxHealth = 100;
  game->updateEnergyBars();
  EXPECT_EQ(text("ingame_energy_level_text"), "FUEL: 50#");
  EXPECT_EQ(text("ingame_energy_level2_text"), "ENERGY: 4#");
  EXPECT_EQ(second->GetColor().r, 255.0f);
  EXPECT_LT(second->GetColor().a, 255.0f);
  EXPECT_EQ(first->GetColor().a, 255.0f);
}

class HudValuesWithoutBar : public HudValues {
 protected:
  void SetUp() override {
    withFirstBar = false;
    HudValues::SetUp();
  }
};

TEST_F(HudValuesWithoutBar, AControlOfAnotherTypeLeavesTheOthersUpdated) {
  select("minigame_TuningMasters");
  fuel->amount = 5;
  game->updateEnergyBars();
  EXPECT_EQ(text("ingame_energy_level_text"), "FUEL: 50#");
}
