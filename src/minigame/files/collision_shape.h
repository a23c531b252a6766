// The collision outline of a named object ("<name>_coll.xml"): one point
// list per block, scaled by the body's "size" and moved by "dX", "dY".
#pragma once

#include <string>
#include <vector>

#include "math/vector.h"

namespace zqv {

struct CollisionShape {
  std::string name;
  float scale = 1.0f;
  float values[2] = {0, 0};
  std::vector<std::vector<VECTOR2>> polygons;
};

// False for text that is no XML document (out unchanged); a document
// without "body" gives the name and no polygon.
bool readCollisionShape(const std::string& text, const std::string& name, CollisionShape& out);

}  // namespace zqv
