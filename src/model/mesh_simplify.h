// Mesh simplification by quadric error: edges are collapsed one at a time,
// cheapest first under a threshold that grows from pass to pass, until a
// target triangle count is reached or no edge qualifies.
//
// The mesh is handed over in the calling thread's lists (GetSimplifyLists):
// the caller empties and fills the vertices and triangles, runs
// reduce_triangles and reads both back, packed, all on one thread. Each
// thread has its own lists, so simplifications on two threads never meet;
// on one thread they take turns.
//
// Locked vertices (set by the caller, and the open boundary, found in the
// first pass) never move and are never merged. A collapse places the
// surviving vertex at the position of least error and re-evaluates both
// texture pairs there from the triangle around the edge; normal and colour
// are carried along.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/bounding_box.h"

namespace zqv {

struct SimplifyVec3 {
  double x, y, z;

  double Dot(const SimplifyVec3& b) const { return x * b.x + y * b.y + z * b.z; }
  SimplifyVec3 Cross(const SimplifyVec3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  double Length() const { return std::sqrt(Dot(*this)); }
};

struct SimplifyVertex {
  SimplifyVec3 position;
  SimplifyVec3 normal;         // carried, never recomputed
  SimplifyVec3 attributeA;     // first texture pair as (u, -, v); the middle
  SimplifyVec3 attributeB;     // one is carried from the edge's first vertex
  uint32_t color;              // 0xAABBGGRR, carried
  int32_t tstart;              // first slot of the vertex's references
  int32_t tcount;              // their number (while packing: a used flag)
  int32_t locked;              // non-zero: never an end of a collapsed edge
  QuadricMatrix quadric{0.0};  // planes of its triangles and of what it merged
};

struct SimplifyTriangle {
  int32_t v[3];
  double err[4];  // edges 0-1, 1-2, 2-0, and the least of them
  int32_t deleted;
  int32_t dirty;        // changed in the current pass
  SimplifyVec3 normal;  // unit normal at the start of the run; zero when the triangle has no area
};

// One use of a vertex: the triangle and the corner (0 to 2) it is.
struct SimplifyRef {
  int32_t triangle;
  int32_t corner;
};

// An affine map from positions to attribute values fitted to one triangle:
// offset + (row0 . (p - origin), row1 . (p - origin), row2 . (p - origin)).
struct AttributeFrame {
  SimplifyVec3 origin;
  SimplifyVec3 offset;
  SimplifyVec3 row[3];
};

struct SimplifyLists {
  std::vector<SimplifyVertex> vertices;
  std::vector<SimplifyTriangle> triangles;
  std::vector<SimplifyRef> refs;  // the simplifier's own; meaningless after a run
};

// The calling thread's lists.
SimplifyLists& GetSimplifyLists();

// A vertex at p with every other field 0 (no lock, cleared quadric).
SimplifyVertex MakeSimplifyVertex(const SimplifyVec3& p);
// A live triangle over three vertex indices.
SimplifyTriangle MakeSimplifyTriangle(int32_t a, int32_t b, int32_t c);

// Collapses until at most targetCount triangles are left or a pass deletes
// nothing (at most 100 passes); the threshold of pass i is
// 1e-9 (i + 3)^aggressiveness. With normalise the positions are scaled
// into a unit box for the run (not when their extent is 0 or 1).
void reduce_triangles(int32_t targetCount, double aggressiveness, bool normalise);
// Removes only the edges whose collapse costs less than 2^-52, for as long
// as any is found.
void reduce_triangles_lossless();
void clear_simplify_lists();

// Replaces the vertex and triangle lists with the "v" and "f" lines of an
// OBJ text file (texture and normal numbers are dropped; a face naming a
// vertex not read yet is dropped, an unreadable one printed and skipped).
void read_obj(const char* path);
// Positions and the triangles not deleted as OBJ text. The close status
// (0), or -1 when the file does not open (the message is printed) or the
// text did not reach it.
int32_t write_obj(const char* path);

// --- the steps, for tests and callers that need one of them ---
double quadric_error(const QuadricMatrix& q, double x, double y, double z);
// The error of collapsing the edge and the best position for it; with a
// singular quadric the best of both ends and the midpoint, the midpoint
// winning a tie.
double edge_error(int32_t i0, int32_t i1, SimplifyVec3* position);
// As edge_error, but a tie goes to the first vertex; and both attributes
// at the position, from the frame of the triangle (i0, i1, i2).
double edge_target(int32_t i0, int32_t i1, int32_t i2, SimplifyVec3* position, SimplifyVec3* attributeA,
                   SimplifyVec3* attributeB);
// A degenerate triangle or mapping gives the constant frame (every row
// zero): the first corner's attribute everywhere.
AttributeFrame attribute_frame(const SimplifyVec3& p0, const SimplifyVec3& p1, const SimplifyVec3& p2,
                               const SimplifyVec3& a0, const SimplifyVec3& a1, const SimplifyVec3& a2);
SimplifyVec3 apply_attribute_frame(const SimplifyVec3& p, const AttributeFrame& frame);
// True when moving the vertex to p would fold one of its triangles (or
// cannot be judged); flags[k] marks the triangles that hold the edge to
// other and vanish with it.
bool collapse_flips(const SimplifyVec3& p, int32_t other, const SimplifyVertex& vertex, std::vector<int32_t>& flags);
// The vertex's live triangles move over to i0, except the flagged ones,
// which are deleted (and counted).
void relink_triangles(int32_t i0, const SimplifyVertex& vertex, const std::vector<int32_t>& flags,
                      int32_t& deletedCount);
void refresh_mesh(int32_t iteration);
void pack_mesh();
void scale_positions(double s);
double normalise_positions();

double clamp_value(double x, double hi, double lo);
double lerp_value(double a, double b, double t);
double inverse_lerp_value(double a, double b, double x);

}  // namespace zqv
