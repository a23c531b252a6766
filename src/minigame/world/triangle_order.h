// Triangle ordering of a mesh for blended drawing along the road.
#pragma once

namespace zqv {

class cMesh;

// Rebuilds the mesh with its triangles from the largest centre x in its
// placement to the smallest (equal ones keep their order); returns minus
// the smallest x of its world box, a draw order.
float sortMeshTriangles(cMesh* mesh);

}  // namespace zqv
