// What the load's mesh scan measures of a table's meshes: the playfield's
// and the backglass's boxes, the height ball shadows rest on, and the
// barrel meshes the shader uniforms read. Zero (and empty) until a load
// finds the meshes.
#pragma once

#include <string>
#include <vector>

#include "math/vector.h"

namespace zqv {

struct sTableMeasures {
  // A mesh named "lm_cylinder".
  struct sBarrelRecord {
    std::string objectName;
    VECTOR3 centre{0, 0, 0};
    float uv[4] = {0, 0, 0, 0};  // minimum u, v, maximum u, v of its second coordinates
  };

  float playfieldHeight = 0;  // the playfield's highest y + 0.1, for ball shadows
  VECTOR3 playfieldBoxMin{0, 0, 0};
  VECTOR3 playfieldBoxMax{0, 0, 0};
  VECTOR3 backglassBoxMin{0, 0, 0};
  VECTOR3 backglassBoxMax{0, 0, 0};
  std::vector<sBarrelRecord> barrelRecords;
};

}  // namespace zqv
