// The motion-blur pass's draws: each hands the "velocity" shader's
// "ModelLastMatrix" the object's matrix of the previous frame, kept here
// (zero at start) and moved on only while physics runs.
#pragma once

#include <array>
#include <cstdint>

#include "math/matrix.h"

namespace zqv {

class cRivovidTable;

class cVelocityPass {
 public:
  static constexpr int32_t kMeshSlots = 50;
  static constexpr int32_t kBallSlots = 5;

  // The main model's meshes, "shad" meshes left out.
  void DrawMeshes(const cRivovidTable& table);
  // The box model's opaque meshes, "shad" meshes left out.
  void DrawBox(const cRivovidTable& table);
  // Every ball in play at its render matrix.
  void DrawBalls(const cRivovidTable& table);

  // The matrix kept for the slot (the previous frame's).
  const MATRIX4& MeshMatrix(int32_t slot) const { return meshMatrices[static_cast<size_t>(slot)]; }
  const MATRIX4& BoxMatrix(int32_t slot) const { return boxMatrices[static_cast<size_t>(slot)]; }
  const MATRIX4& BallMatrix(int32_t slot) const { return ballMatrices[static_cast<size_t>(slot)]; }

 private:
  std::array<MATRIX4, kMeshSlots> meshMatrices{};
  std::array<MATRIX4, kMeshSlots> boxMatrices{};
  std::array<MATRIX4, kBallSlots> ballMatrices{};
};

}  // namespace zqv
