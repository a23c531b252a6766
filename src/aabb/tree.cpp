#include "aabb/tree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "aabb/primitives.h"
#include "math/simd.h"

namespace zqv::aabb {

namespace {

std::atomic<uint64_t> g_next_build_id{1};

// No padding the compiler could leave unset.
static_assert(sizeof(AABBNode) == 64 && sizeof(AABBQuadNode) == 128 && sizeof(AABBEntryGrid) == 80 &&
              sizeof(AABBFlatQuad) == 1280 && sizeof(AABBCornerRows) == 48);

struct Box {
  float min[3], max[3];

  void Clear() {
    for (int k = 0; k < 3; ++k) {
      min[k] = 3.40282347e38f;
      max[k] = -3.40282347e38f;
    }
  }
  void Grow(const Box& b) {
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], b.min[k]);
      max[k] = std::max(max[k], b.max[k]);
    }
  }
};

// What the build knows of one triangle.
struct Prim {
  Box box;
  float centre[3];
  uint32_t index;
};

struct Work {
  uint32_t begin, end;  // range of the order array
  uint32_t node;        // the parent node and the slot this range fills
  uint32_t slot;
  uint32_t depth;
};

}  // namespace

bool MeshInterface::SetPointers(const void* triangles, const void* vertices) {
  if (triangles == nullptr || vertices == nullptr) {
    return false;
  }
  triangles_ = static_cast<const unsigned char*>(triangles);
  vertices_ = static_cast<const unsigned char*>(vertices);
  return true;
}

bool MeshInterface::SetStrides(uint32_t triangle_stride, uint32_t vertex_stride) {
  if (triangle_stride < 12 || vertex_stride < 12) {
    return false;
  }
  triangle_stride_ = triangle_stride;
  vertex_stride_ = vertex_stride;
  return true;
}

bool MeshInterface::IsValid() const {
  if (nb_triangles_ == 0) {
    return true;
  }
  return triangles_ != nullptr && vertices_ != nullptr && triangle_stride_ >= 12 && vertex_stride_ >= 12;
}

void Model::Release() {
  nodes_.clear();
  nodes_.shrink_to_fit();
  quad_nodes_.clear();
  quad_nodes_.shrink_to_fit();
  flat_quads_.clear();
  flat_quads_.shrink_to_fit();
  corner_rows_.clear();
  corner_rows_.shrink_to_fit();
  entry_grids_.clear();
  entry_grids_.shrink_to_fit();
  entry_nodes_.clear();
  entry_nodes_.shrink_to_fit();
  mesh_ = MeshInterface();
  nb_tree_triangles_ = 0;
  depth_ = 0;
  quad_depth_ = 0;
  scale_ = 0;
  build_id_ = 0;
  built_ = false;
}

bool Model::GetBounds(VECTOR3* min, VECTOR3* max) const {
  if (nb_tree_triangles_ == 0) {
    return false;
  }
  const AABBNode& h = nodes_[0];
  *min = {h.min[0][0], h.min[0][1], h.min[0][2]};
  *max = {h.max[0][0], h.max[0][1], h.max[0][2]};
  return true;
}

namespace {

// The triangles with valid indices and finite corners, with their boxes
// and centres.
std::vector<Prim> GatherPrims(const MeshInterface& mesh) {
  const uint32_t count = mesh.GetNbTriangles();
  std::vector<Prim> prims;
  prims.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t ids[3];
    mesh.GetTriangleIndices(i, ids);
    if (ids[0] >= mesh.GetNbVertices() || ids[1] >= mesh.GetNbVertices() || ids[2] >= mesh.GetNbVertices()) {
      continue;
    }
    VECTOR3 v[3];
    mesh.GetTriangle(i, v);
    bool finite = true;
    for (const VECTOR3& p : v) {
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    if (!finite) {
      continue;
    }
    Prim p;
    p.index = i;
    for (int k = 0; k < 3; ++k) {
      const float a = (&v[0].x)[k], b = (&v[1].x)[k], c = (&v[2].x)[k];
      p.box.min[k] = std::min(a, std::min(b, c));
      p.box.max[k] = std::max(a, std::max(b, c));
      p.centre[k] = (a + b + c) * (1.0f / 3.0f);
    }
    prims.push_back(p);
  }
  return prims;
}

// Splits the range at the middle of the centres along their widest axis;
// answers the index of the cut.
uint32_t SplitAtCentres(const std::vector<Prim>& prims, std::vector<uint32_t>& order, uint32_t begin, uint32_t end) {
  float cmin[3], cmax[3];
  for (int k = 0; k < 3; ++k) {
    cmin[k] = 3.40282347e38f;
    cmax[k] = -3.40282347e38f;
  }
  for (uint32_t i = begin; i < end; ++i) {
    const float* c = prims[order[i]].centre;
    for (int k = 0; k < 3; ++k) {
      cmin[k] = std::min(cmin[k], c[k]);
      cmax[k] = std::max(cmax[k], c[k]);
    }
  }
  int axis = 0;
  for (int k = 1; k < 3; ++k) {
    if (cmax[k] - cmin[k] > cmax[axis] - cmin[axis]) {
      axis = k;
    }
  }
  const float mid = 0.5f * (cmin[axis] + cmax[axis]);
  uint32_t* first = order.data() + begin;
  uint32_t* last = order.data() + end;
  uint32_t* cut = std::stable_partition(first, last, [&](uint32_t p) { return prims[p].centre[axis] < mid; });
  if (cut == first || cut == last) {
    // The centres cannot be told apart along the axis: halve by position.
    cut = first + (last - first) / 2;
  }
  return static_cast<uint32_t>(cut - order.data());
}

// The binary nodes below the header node: each range split in two, each
// side's box stored in its parent, a single triangle as a leaf.
void BuildBinaryNodes(std::vector<AABBNode>& nodes, const std::vector<Prim>& prims, uint32_t& depth) {
  std::vector<uint32_t> order(prims.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::vector<Work> work;
  work.push_back({0, static_cast<uint32_t>(order.size()), 0, 0, 1});
  while (!work.empty()) {
    const Work w = work.back();
    work.pop_back();
    const uint32_t node = static_cast<uint32_t>(nodes.size());
    nodes.push_back(AABBNode{});
    nodes[w.node].child[w.slot] = node;
    depth = std::max(depth, w.depth + 1);

    const uint32_t split = SplitAtCentres(prims, order, w.begin, w.end);
    const uint32_t ranges[2][2] = {{w.begin, split}, {split, w.end}};
    for (uint32_t side = 0; side < 2; ++side) {
      Box b;
      b.Clear();
      for (uint32_t i = ranges[side][0]; i < ranges[side][1]; ++i) {
        b.Grow(prims[order[i]].box);
      }
      AABBNode& n = nodes[node];
      std::memcpy(n.min[side], b.min, sizeof b.min);
      std::memcpy(n.max[side], b.max, sizeof b.max);
      if (ranges[side][1] - ranges[side][0] == 1) {
        n.child[side] = kLeafBit | prims[order[ranges[side][0]]].index;
        depth = std::max(depth, w.depth + 2);
      }
    }
    // Right first, so the left child comes next, right after its parent.
    for (int side = 1; side >= 0; --side) {
      if (ranges[side][1] - ranges[side][0] > 1) {
        work.push_back({ranges[side][0], ranges[side][1], node, static_cast<uint32_t>(side), w.depth + 1});
      }
    }
  }
}

}  // namespace

bool Model::Build(const MeshInterface& mesh) {
  Release();
  if (!mesh.IsValid() || mesh.GetNbTriangles() >= kLeafBit) {
    return false;
  }
  mesh_ = mesh;
  build_id_ = g_next_build_id.fetch_add(1);
  built_ = true;

  const std::vector<Prim> prims = GatherPrims(mesh);
  nb_tree_triangles_ = static_cast<uint32_t>(prims.size());

  // Header node: child 0 is the root.
  AABBNode header{};
  header.child[0] = kLeafBit;
  header.child[1] = kLeafBit;
  nodes_.reserve(prims.size() > 1 ? prims.size() : 1);
  nodes_.push_back(header);
  if (prims.empty()) {
    return true;
  }
  Box all;
  all.Clear();
  for (const Prim& p : prims) {
    all.Grow(p.box);
  }
  std::memcpy(nodes_[0].min[0], all.min, sizeof all.min);
  std::memcpy(nodes_[0].max[0], all.max, sizeof all.max);
  for (int k = 0; k < 3; ++k) {
    scale_ = std::max(scale_, std::max(std::fabs(all.min[k]), std::fabs(all.max[k])));
  }
  if (prims.size() == 1) {
    nodes_[0].child[0] = kLeafBit | prims[0].index;
    depth_ = 1;
  } else {
    BuildBinaryNodes(nodes_, prims, depth_);
  }
  BuildQuadTree();
  BuildFlatQuads();
  return true;
}

namespace {

// A child of the binary tree: the node and side holding its box.
struct Ref {
  uint32_t node, side;
};

// A quad node to fill from the binary slot it stands for.
struct Pending {
  Ref from;
  uint32_t parent, slot, depth;
};

// Levels of nodes in each node's subtree, 1 for a node over two triangles.
// Children come after their parents, so a backward sweep sees them first.
std::vector<uint32_t> SubtreeHeights(const std::vector<AABBNode>& nodes) {
  std::vector<uint32_t> height(nodes.size(), 0);
  for (size_t i = nodes.size(); i-- > 1;) {
    uint32_t h = 0;
    for (const uint32_t c : nodes[i].child) {
      h = std::max(h, (c & kLeafBit) ? 0u : height[c]);
    }
    height[i] = h + 1;
  }
  return height;
}

// Folds binary levels into quad nodes.
class QuadFolder {
 public:
  explicit QuadFolder(const std::vector<AABBNode>& nodes) : nodes_(nodes), height_(SubtreeHeights(nodes)) {}

  uint32_t ChildOf(Ref r) const { return nodes_[r.node].child[r.side]; }

  // Opens the slot, then the biggest box among the children that may be
  // opened, each in place, until four children fill the node; answers
  // their count.
  uint32_t Open(Ref from, Ref items[4]) const {
    uint32_t count = 0;
    const uint32_t top = ChildOf(from);
    if (top & kLeafBit) {
      items[count++] = from;
    } else {
      items[count++] = {top, 0};
      items[count++] = {top, 1};
    }
    while (count < 4) {
      int open = -1;
      float best = 0;
      for (uint32_t i = 0; i < count; ++i) {
        if (Opens(items[i]) && (open < 0 || Area(items[i]) > best)) {
          open = static_cast<int>(i);
          best = Area(items[i]);
        }
      }
      if (open < 0) {
        break;
      }
      const uint32_t node = ChildOf(items[open]);
      for (uint32_t i = count; i > static_cast<uint32_t>(open) + 1; --i) {
        items[i] = items[i - 1];
      }
      items[open] = {node, 0};
      items[open + 1] = {node, 1};
      ++count;
    }
    return count;
  }

  // The quad node over the items; unused slots hold an inverted box.
  void Fill(AABBQuadNode& q, const Ref items[4], uint32_t count) const {
    q.count = count;
    for (uint32_t i = 0; i < 4; ++i) {
      for (int k = 0; k < 3; ++k) {
        q.min[k][i] = i < count ? nodes_[items[i].node].min[items[i].side][k] : 3.40282347e38f;
        q.max[k][i] = i < count ? nodes_[items[i].node].max[items[i].side][k] : -3.40282347e38f;
      }
      q.child[i] = i < count ? ChildOf(items[i]) : kLeafBit;
    }
  }

 private:
  // A child is opened only where its subtree has an odd number of levels, so
  // that quad nodes stand for even ones: in a balanced tree each then folds
  // two levels and the last holds four triangles, not two.
  bool Opens(Ref r) const {
    const uint32_t c = ChildOf(r);
    return (c & kLeafBit) == 0 && height_[c] % 2 == 1;
  }
  float Area(Ref r) const {
    const float* mn = nodes_[r.node].min[r.side];
    const float* mx = nodes_[r.node].max[r.side];
    const float dx = mx[0] - mn[0], dy = mx[1] - mn[1], dz = mx[2] - mn[2];
    return dx * dy + dy * dz + dz * dx;
  }

  const std::vector<AABBNode>& nodes_;
  std::vector<uint32_t> height_;
};

}  // namespace

void Model::BuildQuadTree() {
  quad_nodes_.clear();
  quad_depth_ = 0;
  if (nb_tree_triangles_ == 0) {
    return;
  }
  const QuadFolder folder(nodes_);
  std::vector<Pending> work;
  work.push_back({{0, 0}, 0, 0, 1});
  quad_nodes_.reserve(nb_tree_triangles_ / 2 + 1);
  while (!work.empty()) {
    const Pending p = work.back();
    work.pop_back();
    const uint32_t index = static_cast<uint32_t>(quad_nodes_.size());
    quad_nodes_.emplace_back();
    if (index != 0) {
      quad_nodes_[p.parent].child[p.slot] = index;
    }
    quad_depth_ = std::max(quad_depth_, p.depth);

    Ref items[4];
    const uint32_t count = folder.Open(p.from, items);
    AABBQuadNode& q = quad_nodes_[index];
    folder.Fill(q, items, count);
    // Last first, so the first child node comes right after its parent.
    for (uint32_t i = count; i-- > 0;) {
      if ((q.child[i] & kLeafBit) == 0) {
        work.push_back({items[i], index, i, p.depth + 1});
      }
    }
  }
  BuildEntryGrids();
}

namespace {

// Each quad node's parent and level, to find the deepest node over two.
class QuadLineage {
 public:
  explicit QuadLineage(const std::vector<AABBQuadNode>& quads)
      : parent_(quads.size(), kNoEntry), level_(quads.size(), 0) {
    for (uint32_t i = 0; i < quads.size(); ++i) {
      const AABBQuadNode& q = quads[i];
      for (uint32_t s = 0; s < q.count; ++s) {
        if ((q.child[s] & kLeafBit) == 0) {
          parent_[q.child[s]] = i;
          level_[q.child[s]] = level_[i] + 1;
        }
      }
    }
  }

  // The deepest node over both; kNoEntry stands for none.
  uint32_t Common(uint32_t a, uint32_t b) const {
    if (a == kNoEntry) {
      return b;
    }
    if (b == kNoEntry) {
      return a;
    }
    while (level_[a] > level_[b]) {
      a = parent_[a];
    }
    while (level_[b] > level_[a]) {
      b = parent_[b];
    }
    while (a != b) {
      a = parent_[a];
      b = parent_[b];
    }
    return a;
  }

 private:
  std::vector<uint32_t> parent_, level_;
};

// A grid of cells of the size over the root box: its cell counts in n and
// the number of cells.
size_t LayOutGrid(AABBEntryGrid& g, uint32_t n[3], const AABBNode& root, const float extent[3], float size) {
  size_t cells = 1;
  g.reach = 3.40282347e38f;
  for (int k = 0; k < 3; ++k) {
    const float e = extent[k];
    const float count = std::isfinite(e) && e > 0 ? std::floor(e / size) : 1.0f;
    n[k] = static_cast<uint32_t>(std::min(std::max(count, 1.0f), 65536.0f));
    g.origin[k] = root.min[0][k];
    g.inv[k] = n[k] > 1 ? static_cast<float>(n[k]) / e : 0.0f;
    g.top[k] = static_cast<float>(n[k] - 1);
    if (n[k] > 1) {
      g.reach = std::min(g.reach, e / static_cast<float>(n[k]));
    }
    cells *= n[k];
  }
  return cells;
}

// Each cell's deepest node over the leaves reaching into it.
std::vector<uint32_t> MarkLeafCells(const std::vector<AABBQuadNode>& quads, const QuadLineage& lineage,
                                    const AABBEntryGrid& g, const uint32_t stride[3], size_t cells) {
  std::vector<uint32_t> cell(cells, kNoEntry);
  for (uint32_t i = 0; i < quads.size(); ++i) {
    const AABBQuadNode& q = quads[i];
    for (uint32_t s = 0; s < q.count; ++s) {
      if ((q.child[s] & kLeafBit) == 0) {
        continue;
      }
      uint32_t lo[3], hi[3];
      for (int k = 0; k < 3; ++k) {
        lo[k] = CellOf(q.min[k][s], g.origin[k], g.inv[k], g.top[k]);
        hi[k] = CellOf(q.max[k][s], g.origin[k], g.inv[k], g.top[k]);
      }
      for (uint32_t x = lo[0]; x <= hi[0]; ++x) {
        for (uint32_t y = lo[1]; y <= hi[1]; ++y) {
          for (uint32_t z = lo[2]; z <= hi[2]; ++z) {
            uint32_t& c = cell[x * stride[0] + y * stride[1] + z];
            c = lineage.Common(c, i);
          }
        }
      }
    }
  }
  return cell;
}

// The common node over the block of cells from each cell on, an axis at a
// time: a block's common node is that of its rows' common nodes.
void SweepBlocks(std::vector<uint32_t>& cell, const QuadLineage& lineage, const uint32_t n[3],
                 const uint32_t stride[3]) {
  std::vector<uint32_t> swept(cell.size());
  for (int k = 0; k < 3; ++k) {
    for (uint32_t x = 0; x < n[0]; ++x) {
      for (uint32_t y = 0; y < n[1]; ++y) {
        for (uint32_t z = 0; z < n[2]; ++z) {
          const uint32_t at[3] = {x, y, z};
          const uint32_t index = x * stride[0] + y * stride[1] + z;
          const uint32_t last = std::min(at[k] + kEntryBlock - 1, n[k] - 1);
          uint32_t node = kNoEntry;
          for (uint32_t i = at[k]; i <= last; ++i) {
            node = lineage.Common(node, cell[index + (i - at[k]) * stride[k]]);
          }
          swept[index] = node;
        }
      }
    }
    cell.swap(swept);
  }
}

}  // namespace

void Model::BuildEntryGrids() {
  entry_grids_.clear();
  entry_nodes_.clear();
  // A shallow tree is walked from its root about as fast.
  if (quad_depth_ < 3) {
    return;
  }
  const QuadLineage lineage(quad_nodes_);
  const AABBNode& h = nodes_[0];
  float extent[3], widest = 0;
  for (int k = 0; k < 3; ++k) {
    extent[k] = h.max[0][k] - h.min[0][k];
    if (std::isfinite(extent[k])) {
      widest = std::max(widest, extent[k]);
    }
  }
  if (!(widest > 0)) {
    return;
  }
  // Cells halve until the finest grid has about one per four leaves.
  const size_t most = std::max<size_t>(nb_tree_triangles_ / 4, 8);
  std::vector<AABBEntryGrid> grids;
  float size = widest;
  for (int step = 0; step < 24; ++step) {
    size *= 0.5f;
    AABBEntryGrid g{};
    uint32_t n[3];
    const size_t cells = LayOutGrid(g, n, h, extent, size);
    if (cells > most || cells >= (1u << 24)) {
      break;
    }
    if (cells == 1 || !std::isfinite(g.reach)) {
      continue;
    }
    const uint32_t stride[3] = {n[1] * n[2], n[2], 1};
    for (int k = 0; k < 3; ++k) {
      g.stride[k] = static_cast<float>(stride[k]);
    }
    g.first = static_cast<uint32_t>(entry_nodes_.size());
    std::vector<uint32_t> cell = MarkLeafCells(quad_nodes_, lineage, g, stride, cells);
    SweepBlocks(cell, lineage, n, stride);
    entry_nodes_.insert(entry_nodes_.end(), cell.begin(), cell.end());
    grids.push_back(g);
  }
  // Finest first: a query takes the first grid whose cells are wide enough.
  entry_grids_.assign(grids.rbegin(), grids.rend());
}

void Model::BuildFlatQuads() {
  flat_quads_.clear();
  corner_rows_.clear();
  if (nb_tree_triangles_ == 0) {
    return;
  }
  // The corners of the tree's triangles, found from its leaves.
  corner_rows_.assign(mesh_.GetNbTriangles(), AABBCornerRows{});
  for (const AABBQuadNode& q : quad_nodes_) {
    for (uint32_t s = 0; s < q.count; ++s) {
      if (q.child[s] & kLeafBit) {
        const uint32_t id = q.child[s] & ~kLeafBit;
        VECTOR3 v[3];
        mesh_.GetTriangle(id, v);
        const VECTOR3 n = vec::cross(vec::sub(v[1], v[0]), vec::sub(v[2], v[0]));
        for (int k = 0; k < 3; ++k) {
          corner_rows_[id].corner[k][0] = v[k].x;
          corner_rows_[id].corner[k][1] = v[k].y;
          corner_rows_[id].corner[k][2] = v[k].z;
          corner_rows_[id].corner[k][3] = vec::component(n, k);
        }
      }
    }
  }
  if (nb_tree_triangles_ > kFlatMaxTriangles) {
    return;
  }
  // The tree's triangles, ascending.
  std::vector<uint32_t> ids;
  for (const AABBQuadNode& q : quad_nodes_) {
    for (uint32_t s = 0; s < q.count; ++s) {
      if (q.child[s] & kLeafBit) {
        ids.push_back(q.child[s] & ~kLeafBit);
      }
    }
  }
  std::sort(ids.begin(), ids.end());
  for (size_t first = 0; first < ids.size(); first += 4) {
    AABBFlatQuad q{};
    q.count = static_cast<uint32_t>(std::min<size_t>(4, ids.size() - first));
    VECTOR3 v[4][3];
    for (uint32_t i = 0; i < 4; ++i) {
      q.id[i] = ids[first + std::min(i, q.count - 1)];
      mesh_.GetTriangle(q.id[i], v[i]);
      for (int k = 0; k < 3; ++k) {
        const float a = (&v[i][0].x)[k], b = (&v[i][1].x)[k], c = (&v[i][2].x)[k];
        q.min[k][i] = i < q.count ? std::min(a, std::min(b, c)) : 3.40282347e38f;
        q.max[k][i] = i < q.count ? std::max(a, std::max(b, c)) : -3.40282347e38f;
      }
    }
    static_assert(sizeof q.terms[0] == sizeof(float[detail::kTriangleTermRows][4]));
    for (uint32_t i = 0; i < 4; ++i) {
      const auto row = [](const VECTOR3& p) { return simd::setr(p.x, p.y, p.z, 0.0f); };
      detail::StoreTriangleRowTerms(detail::MakeTriangleRowTerms(row(v[i][0]), row(v[i][1]), row(v[i][2])), q.terms[i]);
      detail::MakeTriangleOutRows(v[i], q.outs[i]);
    }
    flat_quads_.push_back(q);
  }
}

}  // namespace zqv::aabb
