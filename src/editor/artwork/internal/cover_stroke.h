// The artwork editor's cover outline: the rim loops of a cover mesh's top
// and the 0.5-wide stroke drawn around them.
#pragma once

#include <string>

#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cEditor2;
class cMesh;

class cArtworkCoverStroke {
 public:
  // The cover mesh's rim loops (none without a mesh).
  static qvector<qvector<VECTOR3>> getCoverPoly(cMesh* mesh);
  // The 0.5-wide outline of every rim loop at the cover's lowest height,
  // placed by the mesh's local matrix, as mesh name + "_stroke_"; made once.
  static void buildCoverStroke(cEditor2& ed, std::string& name, cMesh* mesh);
};

}  // namespace zqv
