// What the table's developer views share with their tests: the projection
// of a world point into a label, the pick colours and the per-mode
// selections that outlive frames and tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"

namespace zqv {

class cMesh;
class cRivovidTable;

namespace tabledebug {

// A point seen through a view-projection matrix (row vectors): screen x and
// y in -1..1 and depth. False behind the camera (w not above 0).
struct sProjected {
  float x = 0.0f, y = 0.0f, depth = 0.0f;
};
bool Project(const float* viewProjection, const VECTOR3& point, sProjected* out);

// Label pixel size from depth: nearer is bigger, 7 to 30.
int32_t LabelSize(float depth);

// One number or name to write over the scene: screen place (-1..1) and
// pixel size.
struct sLabel {
  std::string text;
  float x = 0.0f, y = 0.0f;
  int32_t size = 0;
};
// Projected and sized; false behind the camera.
bool MakeLabel(const float* viewProjection, const VECTOR3& point, std::string text, sLabel* out);
// The numbers of the balls in play ("ball_usage[n]" reads 0) in front of
// the camera, at their drawn places.
std::vector<sLabel> BallLabels(const cRivovidTable& table, const float* viewProjection);

// A playfield device's three axes from its base position along the rows
// of its base rotation, 4 long, in red, green and blue (0xAABBGGRR).
struct sAxisLine {
  VECTOR3 from, to;
  uint32_t colour = 0;
};
std::array<sAxisLine, 3> DeviceAxes(const cMesh& mesh);

// The pick colour of the n-th mesh of a pass and the index a read-back
// pixel (red in bits 0-7, green in 8-15) names.
VECTOR4 IndexColour(int32_t n);
inline int32_t IndexFromPixel(uint32_t pixel) { return static_cast<int32_t>(pixel & 0xFFFFu); }

// The kind names of physics objects as the overlay writes them (entries
// untrimmed); empty outside the list.
std::string PhysicsKindName(int32_t kind);

// The "TableInfo" overlay lines that describe a chosen mesh.
std::vector<std::string> MeshInfoLines(cMesh* mesh);

// A world box as a screen rectangle (0..1, y downwards) through a world x
// view x projection matrix: left, top, right, bottom.
std::array<float, 4> ScreenRect(const float* worldViewProjection, const VECTOR3& min, const VECTOR3& max);

}  // namespace tabledebug
}  // namespace zqv
