// The frame step's own actions (frontend/hud_actions.cpp): the card uses of
// modes 2 and 7, the terrain extension's copy into the scene, and the world
// shadow map's extent in game and in the garage, with what they remember.
#pragma once

#include <cstdint>

namespace zqv {

class antMenu;

class cMenuInGameActions {
 public:
  explicit cMenuInGameActions(antMenu& menu) : menu_(menu) {}
  cMenuInGameActions(const cMenuInGameActions&) = delete;
  cMenuInGameActions& operator=(const cMenuInGameActions&) = delete;

  // Mode 2's friction card and mode 7's fuel and boost cards.
  void useFrictionCard();
  void useFuelCard();
  void useBoostCard();
  // Once per front end: the terrain extension's fuel zones into the scene.
  void copyTerrainExtension();
  // The in-game change of the world shadow map's extent.
  void updateShadowExtent(int32_t inGame);
  // The garage's shadow map after a quality change, its texture on the car.
  void updateGarageShadow();

 private:
  antMenu& menu_;
  int32_t shadowExtentFlag = -1;
  int32_t terrainExtensionCopied = 0;
  int32_t lastShadowQuality = -1;
};

}  // namespace zqv
