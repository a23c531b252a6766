// The AABB tree over a triangle mesh that the physics engine's mesh colliders
// walk: a mesh interface over the caller's own triangle and vertex arrays,
// and a model, the tree built once from it.
//
// The tree holds one triangle per leaf and no leaf nodes of its own: every
// node stores the boxes of its two children side by side (one 64-byte line),
// and a child is either another node or a triangle index. Nodes sit in one
// flat array in depth-first order, the left child right after its parent.
//
// The model also keeps the same tree with levels folded together, four
// children to a node, for the sphere query: see AABBQuadNode; a small model
// also keeps its triangles in flat quads (AABBFlatQuad).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "math/vector.h"

namespace zqv::aabb {

// Two arrays the caller owns and keeps alive and unchanged while a model built
// from them is in use: triangles (each element starts with three uint32_t
// vertex indices) and vertices (each element starts with three floats), both
// read in place with their strides in bytes.
class MeshInterface {
 public:
  // Refuse (false, nothing changed) a null pointer.
  bool SetPointers(const void* triangles, const void* vertices);
  // Refuse (false, nothing changed) a stride below the 12 bytes an element needs.
  bool SetStrides(uint32_t triangle_stride, uint32_t vertex_stride);
  void SetNbTriangles(uint32_t count) { nb_triangles_ = count; }
  void SetNbVertices(uint32_t count) { nb_vertices_ = count; }

  uint32_t GetNbTriangles() const { return nb_triangles_; }
  uint32_t GetNbVertices() const { return nb_vertices_; }
  const void* GetTriangles() const { return triangles_; }
  const void* GetVertices() const { return vertices_; }
  uint32_t GetTriangleStride() const { return triangle_stride_; }
  uint32_t GetVertexStride() const { return vertex_stride_; }

  // No triangles at all, or both arrays and both strides set.
  bool IsValid() const;

  // The three vertex indices of a triangle, in the mesh's order. The index
  // is not checked against the count.
  void GetTriangleIndices(uint32_t index, uint32_t out[3]) const {
    std::memcpy(out, triangles_ + static_cast<size_t>(index) * triangle_stride_, 3 * sizeof(uint32_t));
  }
  // The three vertices of a triangle, in the mesh's order; unchecked likewise.
  void GetTriangle(uint32_t index, VECTOR3 out[3]) const {
    uint32_t ids[3];
    GetTriangleIndices(index, ids);
    for (int k = 0; k < 3; ++k) {
      std::memcpy(&out[k], vertices_ + static_cast<size_t>(ids[k]) * vertex_stride_, sizeof(VECTOR3));
    }
  }

 private:
  const unsigned char* triangles_ = nullptr;
  const unsigned char* vertices_ = nullptr;
  uint32_t nb_triangles_ = 0;
  uint32_t nb_vertices_ = 0;
  uint32_t triangle_stride_ = 0;
  uint32_t vertex_stride_ = 0;
};

// Child references: a triangle when kLeafBit is set (the low bits are its
// index), otherwise the index of a node.
inline constexpr uint32_t kLeafBit = 0x80000000u;

struct alignas(64) AABBNode {
  float min[2][3];  // the two children's boxes
  float max[2][3];
  uint32_t child[2];
  uint32_t unused[2];  // zero: a built tree is the same to the byte every time
};

// Up to four children's boxes stored axis by axis (min[axis][slot]), so that
// one query tests all four at once; children as in AABBNode, the first
// `count` slots used. The quad tree is the binary tree with child nodes
// opened in place (replaced by their two children, the biggest box first),
// up to four children a node: its leaves keep their boxes and their
// left-to-right order, and every box holds the boxes below it. Quad node 0
// is the root.
struct alignas(64) AABBQuadNode {
  float min[3][4];
  float max[3][4];
  uint32_t child[4];
  uint32_t count;
  uint32_t unused[3];  // zero
};

// Where a small query may start in the quad tree instead of at its root: a
// few grids over the model's box, one cell size each (halving from grid to
// grid). Every cell of a grid holds, for the block of up to kEntryBlock
// cells a side from it on, the deepest quad node over every leaf whose box
// reaches into the block (kNoEntry: none does). Cells are found by CellOf, the same function
// for the leaves' boxes and the query's box, so a leaf whose box meets the
// query's box shares a cell with it.
struct alignas(16) AABBEntryGrid {
  // Per axis in the first three lanes; the fourth is zero.
  float origin[4];
  float inv[4];     // cells per unit along each axis (0 where the grid has one cell)
  float top[4];     // the last cell's index along each axis
  float stride[4];  // cell index step along each axis (whole numbers)
  float reach;      // the smallest cell width along an axis cut into cells
  uint32_t first;   // where the grid's cells start in the model's entry table
  uint32_t unused[2];
};

// A small model's triangles four at a time in ascending index order, for a
// query to test them all instead of walking the tree: their boxes as in
// AABBQuadNode (unused slots hold an inverted box and repeat the last id),
// and for each what the sphere's exact test works out from the triangle
// alone (rows of detail::TriangleRowTerms) and the rows of its quick
// rejection.
struct alignas(64) AABBFlatQuad {
  float min[3][4];
  float max[3][4];
  uint32_t id[4];
  uint32_t count;
  uint32_t unused[3];  // zero
  float terms[4][13][4];
  float outs[4][4][4];       // detail::MakeTriangleOutRows for each
  uint32_t unused_tail[16];  // zero
};

// A triangle's corners as rows, as a model keeps them for the sphere's exact
// test: read together, without the mesh's indices. Row k is corner k's x, y
// and z, then component k of the normal (v1 - v0) x (v2 - v0), so that four
// triangles' rows transposed give their normals too.
struct alignas(16) AABBCornerRows {
  float corner[3][4];
};

// Models of at most this many triangles keep them in flat quads.
inline constexpr uint32_t kFlatMaxTriangles = 16;

inline constexpr uint32_t kNoEntry = 0xffffffffu;
// Cells along each side of a grid's block.
inline constexpr uint32_t kEntryBlock = 5;

// The cell along an axis holding the coordinate; non-decreasing in x, clamped
// to the grid (a NaN goes to cell 0).
inline uint32_t CellOf(float x, float origin, float inv, float top) {
  const float t = (x - origin) * inv;
  return static_cast<uint32_t>(t > 0 ? (t < top ? t : top) : 0.0f);
}

// A built tree. Node 0 is a header whose child 0 is the root (a triangle when
// the tree holds one) with the whole tree's box; its child 1 is unused.
class Model {
 public:
  Model() = default;

  // Builds the tree over the mesh's triangles, one per leaf, splitting each
  // node's triangles at the middle of their centres along the axis where the
  // centres spread most (halving by position where that cannot split them).
  // The interface is copied; the arrays are read in place. Triangles with a
  // vertex index out of range or a non-finite coordinate are left out of the
  // tree, so no query ever touches them. False (and an empty model) when the
  // interface is not valid or holds 2^31 triangles or more.
  bool Build(const MeshInterface& mesh);
  void Release();

  bool IsBuilt() const { return built_; }
  const MeshInterface& GetMeshInterface() const { return mesh_; }
  // Triangles in the tree (the mesh's count less those left out).
  uint32_t GetNbTriangles() const { return nb_tree_triangles_; }
  uint32_t GetNbNodes() const { return static_cast<uint32_t>(nodes_.size()); }
  const AABBNode* GetNodes() const { return nodes_.data(); }
  uint32_t GetDepth() const { return depth_; }
  // The folded tree: empty when the model holds no triangle, else node 0 is
  // the root; its depth counts the levels of nodes (a root of leaves is 1).
  uint32_t GetNbQuadNodes() const { return static_cast<uint32_t>(quad_nodes_.size()); }
  const AABBQuadNode* GetQuadNodes() const { return quad_nodes_.data(); }
  uint32_t GetQuadDepth() const { return quad_depth_; }
  // The flat quads: empty unless the tree holds 1 to kFlatMaxTriangles triangles.
  uint32_t GetNbFlatQuads() const { return static_cast<uint32_t>(flat_quads_.size()); }
  const AABBFlatQuad* GetFlatQuads() const { return flat_quads_.data(); }
  // The corners of every triangle, by index (zero for triangles left out);
  // empty when the tree holds no triangle.
  const AABBCornerRows* GetCornerRows() const { return corner_rows_.data(); }
  size_t GetUsedBytes() const {
    return nodes_.capacity() * sizeof(AABBNode) + quad_nodes_.capacity() * sizeof(AABBQuadNode) +
           flat_quads_.capacity() * sizeof(AABBFlatQuad) + corner_rows_.capacity() * sizeof(AABBCornerRows) +
           entry_grids_.capacity() * sizeof(AABBEntryGrid) + entry_nodes_.capacity() * sizeof(uint32_t);
  }
  // The quad node from which a walk meets every leaf whose box meets the box
  // lo..hi (lo <= hi): 0 (the root) when no grid has cells
  // wide enough or a corner is not finite, kNoEntry when no leaf's box can
  // meet it.
  uint32_t GetEntryNode(const float lo[3], const float hi[3]) const {
    float width = hi[0] - lo[0];
    for (int k = 1; k < 3; ++k) {
      width = hi[k] - lo[k] > width ? hi[k] - lo[k] : width;
    }
    for (const AABBEntryGrid& g : entry_grids_) {
      if (!(g.reach * (kEntryBlock - 1) >= width)) {
        continue;
      }
      uint32_t cell = g.first;
      bool fits = true;
      for (int k = 0; k < 3; ++k) {
        const uint32_t a = CellOf(lo[k], g.origin[k], g.inv[k], g.top[k]);
        const uint32_t b = CellOf(hi[k], g.origin[k], g.inv[k], g.top[k]);
        fits = fits && b - a < kEntryBlock;
        cell += a * static_cast<uint32_t>(g.stride[k]);
      }
      if (fits) {
        return entry_nodes_[cell];
      }
    }
    return 0;
  }
  uint32_t GetNbEntryGrids() const { return static_cast<uint32_t>(entry_grids_.size()); }
  const AABBEntryGrid* GetEntryGrids() const { return entry_grids_.data(); }
  const uint32_t* GetEntryNodes() const { return entry_nodes_.data(); }
  // Box of every triangle in the tree; false (nothing written) when it is empty.
  bool GetBounds(VECTOR3* min, VECTOR3* max) const;
  // The largest coordinate magnitude of the tree's triangles; 0 when empty.
  float GetScale() const { return scale_; }
  // Changes at every build of any model; caches compare it to notice a rebuild.
  uint64_t GetBuildId() const { return build_id_; }

 private:
  MeshInterface mesh_;
  std::vector<AABBNode> nodes_;
  std::vector<AABBQuadNode> quad_nodes_;
  std::vector<AABBFlatQuad> flat_quads_;
  std::vector<AABBCornerRows> corner_rows_;
  uint32_t nb_tree_triangles_ = 0;
  uint32_t depth_ = 0;
  uint32_t quad_depth_ = 0;
  std::vector<AABBEntryGrid> entry_grids_;  // finest first
  std::vector<uint32_t> entry_nodes_;
  float scale_ = 0;
  uint64_t build_id_ = 0;
  bool built_ = false;

  void BuildQuadTree();
  void BuildEntryGrids();
  void BuildFlatQuads();
};

}  // namespace zqv::aabb
