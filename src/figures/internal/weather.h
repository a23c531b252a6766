// The figures mode's weather and its state: the lightning's light and the
// tornado's path, spin and damage each frame, and the bolt, tornado,
// explosions and particles drawn in table space.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class cSoldierManager;

class cFiguresWeather {
 public:
  explicit cFiguresWeather(cSoldierManager& manager) : s_(manager) {}
  cFiguresWeather(const cFiguresWeather&) = delete;
  cFiguresWeather& operator=(const cFiguresWeather&) = delete;

  void UpdateLightningLight(float dt);
  void UpdateTornado(float dt);
  // Where the tornado stands after t seconds of moving.
  VECTOR3 TornadoPathPoint(float t) const;
  void RenderWeatherEffects();
  void RenderParticles();

  // The lightning: its time left, where it struck, the bolt textures of
  // the strike and their turn (0 to 99), and the figures it reached.
  float lightningTime = 0.0f;
  VECTOR3 strikePoint{0, 0, 0};
  std::vector<std::string> boltTextures;
  uint32_t boltFrame = 0;
  std::vector<VECTOR3> boltTargets;
  // The tornado: its time left, the moving time of all its tornadoes, its
  // place and matrix, the second it last hurt, its meshes' spin.
  float tornadoTime = 0.0f;
  float tornadoClock = 0.0f;
  VECTOR3 tornadoPosition{0, 0, 0};
  MATRIX4 tornadoMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  int32_t tornadoDamageSecond = -1;
  std::array<float, 8> tornadoMeshAngles{};

 private:
  cSoldierManager& s_;
};

}  // namespace zqv
