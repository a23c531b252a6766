// The figures mode's explosions with their looks and serial numbers: the
// particle world and the looks set up once, explosions added, stepped at 20
// frames a second and drawn from their atlases.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "figures/mode_records.h"
#include "math/vector.h"

namespace zqv {

class cSoldierManager;

class cFiguresExplosions {
 public:
  explicit cFiguresExplosions(cSoldierManager& manager) : s_(manager) {}
  cFiguresExplosions(const cFiguresExplosions&) = delete;
  cFiguresExplosions& operator=(const cFiguresExplosions&) = delete;

  // The particle world, the kind-0 looks, their atlases and the "exp" and
  // "fire" models; once, but for a particle texture still missing.
  void InitExplosions();
  void AddExplosion(const VECTOR3& position, int32_t kind, int32_t rotation, float size);
  // 20 frames a second; finished (-1) past the frame count.
  void UpdateExplosions(float dt);
  void RenderExplosions(const VECTOR3& offset);
  void DrawExplosion(int32_t index, int32_t kind, const VECTOR3& position, int32_t frame, int32_t rotation, float scale,
                     const std::string& atlasName, const std::string& frameFormat);

  std::vector<ExplosionRecord> explosions;
  std::array<std::vector<ExplosionVariant>, 8> explosionKinds;  // the looks of each kind
  int32_t explosionSerial = 198234915;

 private:
  cSoldierManager& s_;
};

}  // namespace zqv
