// The outline of an edited polygon in curve units (100 to a world unit, x
// right and y up): the path read from a curve file, flattened into closed
// contours, united with the other parts of a welded polygon, cut into
// triangles with its holes and stroked into a ribbon of constant width.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

// One closed contour: its points (z 0 for curves) and its kind, set by the
// triangulation: 0 outer ring or first ring of a group, 1 hole, 2 a ring
// that encloses the group before it.
struct sPolyContour {
  qvector<VECTOR3> points;
  int32_t kind = 0;
};

class cPolyShape {
 public:
  // Turns the tokens ("M"/"m" x y, "L"/"l" x y, "C"/"c" six numbers,
  // "Z"/"z"; others skipped) into contours, each cubic in `segments` points.
  void flattenPath(int32_t segments);
  // Moves every point by minus the centre of the box of all points; the
  // contour count (0 changes nothing).
  int32_t recentre();

  // The union of two contour lists through the polygon clipper. Points are
  // truncated to integers and the clip list is moved 10 units in x first.
  static void unite(qvector<sPolyContour>& output, const qvector<sPolyContour>& subject,
                    const qvector<sPolyContour>& clip);
  // The contours grouped by their x extents into rings with holes, each group
  // cut into triangles; vertices (x, y, 0) and indices three per triangle.
  // Sets every contour's kind.
  void triangulate(qvector<VECTOR3>& vertices, std::vector<uint32_t>& indices);

  // True when the sum of (y[i+1] + y[i]) (x[i+1] - x[i]) is positive.
  static bool isClockwise(const sPolyContour& contour);
  // The ribbon of width w along the contour (a triangle list), on the right
  // of a contour that is not clockwise; the output is emptied first.
  void strokeContour(int32_t contour, qvector<VECTOR3>& output, float width);
  // The same on the other side; the output is emptied only with clear. 0.
  int32_t strokeContourOpposite(int32_t contour, qvector<VECTOR3>& output, float width, bool clear);

  qvector<sPolyContour> contours;
  VECTOR3 segment[4] = {};  // the current cubic: start, two controls, end
  qvector<std::string> tokens;

 private:
  void stroke(int32_t contour, qvector<VECTOR3>& output, float width, bool opposite);
};

// The mesh request of one polygon for editorBaseTools::buildPolyMesh.
struct sPolyMeshRequest {
  const std::vector<std::string>* curveNames = nullptr;  // one per part
  std::string fillName;
  std::string outlineName;
  uint32_t color = 0;         // 0xAARRGGBB of the fill
  float widthDivisor = 1.0f;  // the polygon's scale; 60 for texts
  const char* folder = "";    // put before every curve name
  float strokeWidth = 30.0f;  // curve units
  int32_t textFlag = 0;
  const qvector<VECTOR3>* positions = nullptr;  // one per part, or null
  // Per part: rotation (radians), uniform scale, x factor, y factor.
  const qvector<std::array<float, 4>>* transforms = nullptr;
  bool rebuild = false;  // build over existing objects of these names
};

// The request of these curves with 30-unit ribbons narrowed by the scale;
// it points into names and folder, which must outlive it.
inline sPolyMeshRequest PolyMeshRequest(const std::vector<std::string>& names, const std::string& fillName,
                                        const std::string& outlineName, uint32_t color, float scale,
                                        const std::string& folder) {
  sPolyMeshRequest request;
  request.curveNames = &names;
  request.fillName = fillName;
  request.outlineName = outlineName;
  request.color = color;
  request.widthDivisor = scale;
  request.folder = folder.c_str();
  return request;
}

}  // namespace zqv
