#include "draw2d/rect_pack.h"

#include <algorithm>

namespace zqv {

namespace {

// The five sort orders, each largest first.
bool CompareArea(const sPackRect* a, const sPackRect* b) { return a->w * a->h > b->w * b->h; }
bool ComparePerimeter(const sPackRect* a, const sPackRect* b) { return 2 * (a->w + a->h) > 2 * (b->w + b->h); }
bool CompareMaxSide(const sPackRect* a, const sPackRect* b) { return std::max(a->w, a->h) > std::max(b->w, b->h); }
bool CompareWidth(const sPackRect* a, const sPackRect* b) { return a->w > b->w; }
bool CompareHeight(const sPackRect* a, const sPackRect* b) { return a->h > b->h; }

constexpr bool (*kOrders[5])(const sPackRect*, const sPackRect*) = {CompareArea, ComparePerimeter, CompareMaxSide,
                                                                    CompareWidth, CompareHeight};

// Where a rectangle went: the node's rectangle and whether it lies turned.
struct sPlacement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool turned = false;
};

// The algorithm as it reads: the tree of sPackNode.
class cTreePacker {
 public:
  void Reset(int32_t side) {
    m_root.Reset();
    m_root.left = 0;
    m_root.top = 0;
    m_root.right = side;
    m_root.bottom = side;
    m_root.occupied = false;
  }
  bool Insert(const sPackRect& rect, bool allowTurning, sPlacement* placement) {
    bool turned = false;
    const sPackNode* node = m_root.Insert(rect, allowTurning, &turned);
    if (node == nullptr) return false;
    *placement = {node->left, node->top, node->right, node->bottom, turned};
    return true;
  }

 private:
  sPackNode m_root;
};

// The same placements from the tree's free leaves alone, kept in a flat list
// in the order the tree walk meets them (first child before second). The
// walk returns the first free leaf where the rectangle fits; here a leaf
// whose rectangle fits is found by a scan of the list, and its subtree's new
// free leaves replace it in place, so the list keeps the walk's order.
class cLeafPacker {
 public:
  void Reset(int32_t side) {
    m_leaves.clear();
    m_leaves.push_back({0, 0, side, side});
  }
  bool Insert(const sPackRect& rect, bool allowTurning, sPlacement* placement) {
    for (size_t i = 0; i < m_leaves.size(); ++i) {
      const sLeaf leaf = m_leaves[i];
      const int32_t w = leaf.right - leaf.left;
      const int32_t h = leaf.bottom - leaf.top;
      const bool upright = rect.w <= w && rect.h <= h;
      if (!upright && !(allowTurning && rect.h <= w && rect.w <= h)) continue;
      // The tree splits the leaf until one part takes the rectangle exactly;
      // every split leaves its second child free, deeper ones first in walk
      // order.
      sLeaf node = leaf;
      sLeaf seconds[64];
      int32_t count = 0;
      bool placed = false;
      for (;;) {
        const int32_t code = rect.Fits(node.right - node.left, node.bottom - node.top);
        bool turn = false;
        if (allowTurning) {
          if (code == sPackRect::FIT_NONE) break;
          if (code == sPackRect::FIT_EXACT || code == sPackRect::FIT_EXACT_TURNED) {
            *placement = {node.left, node.top, node.right, node.bottom, code == sPackRect::FIT_EXACT_TURNED};
            placed = true;
            break;
          }
          turn = code == sPackRect::FIT_TURNED;
        } else {
          if (code == sPackRect::FIT_EXACT) {
            *placement = {node.left, node.top, node.right, node.bottom, false};
            placed = true;
            break;
          }
          if (code != sPackRect::FIT_UPRIGHT) break;
        }
        const int32_t iw = turn ? rect.h : rect.w;
        const int32_t ih = turn ? rect.w : rect.h;
        if (count == 64) break;  // a part that fits is always exact within two splits
        if ((node.bottom - node.top) - ih < (node.right - node.left) - iw) {
          seconds[count++] = {node.left + iw, node.top, node.right, node.bottom};
          node.right = node.left + iw;
        } else {
          seconds[count++] = {node.left, node.top + ih, node.right, node.bottom};
          node.bottom = node.top + ih;
        }
      }
      // The leaf's place in the walk: a part left unplaced (never, when the
      // leaf fits) stays free before the second children.
      sLeaf replacement[65];
      size_t size = 0;
      if (!placed) replacement[size++] = node;
      for (int32_t k = count - 1; k >= 0; --k) replacement[size++] = seconds[k];
      if (size == 1) {
        m_leaves[i] = replacement[0];
      } else if (size == 0) {
        m_leaves.erase(m_leaves.begin() + static_cast<ptrdiff_t>(i));
      } else {
        m_leaves[i] = replacement[0];
        m_leaves.insert(m_leaves.begin() + static_cast<ptrdiff_t>(i) + 1, replacement + 1, replacement + size);
      }
      if (placed) return true;
      // Not placed: the walk would go on after this leaf's subtree.
      i += size - 1;
    }
    return false;
  }

 private:
  struct sLeaf {
    int32_t left, top, right, bottom;
  };
  std::vector<sLeaf> m_leaves;
};

// True when every rectangle found a place.
template <class Packer>
bool InsertAll(Packer& packer, const std::vector<sPackRect*>& order, bool allowTurning) {
  sPlacement placement;
  for (const sPackRect* rect : order) {
    if (!packer.Insert(*rect, allowTurning, &placement)) return false;
  }
  return true;
}

}  // namespace

int32_t sPackRect::Fits(int32_t width, int32_t height) const {
  if (w == width && h == height) return FIT_EXACT;
  if (w == height && h == width) return FIT_EXACT_TURNED;
  if (w <= width && h <= height) return FIT_UPRIGHT;
  if (h > width || w > height) return FIT_NONE;
  return FIT_TURNED;
}

void sPackNode::Reset() {
  for (int32_t link = 0; link < 2; ++link) {
    if (filled[link]) child[link]->Reset();
    filled[link] = false;
  }
}

void sPackNode::SetChild(int32_t link, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (child[link] == nullptr) child[link] = std::make_unique<sPackNode>();
  sPackNode& node = *child[link];
  node.left = l;
  node.top = t;
  node.right = r;
  node.bottom = b;
  node.occupied = false;
  filled[link] = true;
}

sPackNode* sPackNode::Insert(const sPackRect& rect, bool allowTurning, bool* turned) {
  sPackNode* node = this;
  for (;;) {
    if (node->filled[0]) {
      if (sPackNode* found = node->child[0]->Insert(rect, allowTurning, turned)) return found;
      node = node->child[1].get();
      continue;
    }
    if (node->occupied) return nullptr;
    const int32_t code = rect.Fits(node->Width(), node->Height());
    bool turn = false;
    if (allowTurning) {
      if (code == sPackRect::FIT_NONE) return nullptr;
      if (code == sPackRect::FIT_EXACT || code == sPackRect::FIT_EXACT_TURNED) {
        node->occupied = true;
        *turned = code == sPackRect::FIT_EXACT_TURNED;
        return node;
      }
      turn = code == sPackRect::FIT_TURNED;
    } else {
      if (code == sPackRect::FIT_EXACT) {
        node->occupied = true;
        *turned = false;
        return node;
      }
      if (code != sPackRect::FIT_UPRIGHT) return nullptr;
    }
    const int32_t iw = turn ? rect.h : rect.w;
    const int32_t ih = turn ? rect.w : rect.h;
    if (node->Height() - ih < node->Width() - iw) {
      node->SetChild(0, node->left, node->top, node->left + iw, node->bottom);
      node->SetChild(1, node->left + iw, node->top, node->right, node->bottom);
    } else {
      node->SetChild(0, node->left, node->top, node->right, node->top + ih);
      node->SetChild(1, node->left, node->top + ih, node->right, node->bottom);
    }
    node = node->child[0].get();
  }
}

namespace {

template <class Packer>
void PackOneBinWith(Packer& packer, const std::vector<sPackRect*>& rects, int32_t maxSide,
                    std::vector<sPackRect*>& placed, std::vector<sPackRect*>& leftOver, bool allowTurning,
                    int32_t* coveredWidth, int32_t* coveredHeight) {
  std::vector<sPackRect*> orders[5];
  for (int32_t o = 0; o < 5; ++o) {
    orders[o] = rects;
    std::sort(orders[o].begin(), orders[o].end(), kOrders[o]);
  }
  int32_t best = maxSide;
  int32_t bestOrder = -1;
  int32_t fallbackOrder = 0;
  int64_t fallbackArea = 0;

  for (int32_t o = 0; o < 5; ++o) {
    int32_t step = best / 2;
    int32_t side = best;
    packer.Reset(side);
    bool tooBig = false;
    for (;;) {
      if (side > best) {
        tooBig = true;
        break;
      }
      const bool all = InsertAll(packer, orders[o], allowTurning);
      if (all && step <= 1) break;
      side = all ? side - step : side + step;
      packer.Reset(side);
      step = std::max(1, step / 2);
    }
    if (tooBig && bestOrder < 0) {
      // Nothing fitted whole yet: remember the order that places the most area.
      packer.Reset(best);
      int64_t area = 0;
      sPlacement placement;
      for (const sPackRect* rect : orders[o]) {
        if (packer.Insert(*rect, allowTurning, &placement)) area += static_cast<int64_t>(rect->w) * rect->h;
      }
      if (area > fallbackArea) {
        fallbackOrder = o;
        fallbackArea = area;
      }
    } else if (static_cast<int64_t>(side) * side <= static_cast<int64_t>(best) * best) {
      // On equal areas the later order wins.
      best = side;
      bestOrder = o;
    }
  }

  const std::vector<sPackRect*>& order = orders[bestOrder >= 0 ? bestOrder : fallbackOrder];
  packer.Reset(best);
  *coveredWidth = 0;
  *coveredHeight = 0;
  for (sPackRect* rect : order) {
    sPlacement placement;
    // rotated always tells whether w and h are the source's turned, so a
    // rectangle packed again (the editor re-packs after every chart) never
    // keeps a stale turn.
    if (!packer.Insert(*rect, allowTurning, &placement)) {
      if (rect->rotated) std::swap(rect->w, rect->h);
      rect->rotated = false;
      leftOver.push_back(rect);
      continue;
    }
    rect->x = placement.left;
    rect->y = placement.top;
    if (placement.turned) {
      std::swap(rect->w, rect->h);
      rect->rotated = !rect->rotated;
    }
    *coveredWidth = std::max(*coveredWidth, placement.right);
    *coveredHeight = std::max(*coveredHeight, placement.bottom);
    placed.push_back(rect);
  }
}

}  // namespace

void PackOneBin(const std::vector<sPackRect*>& rects, int32_t maxSide, std::vector<sPackRect*>& placed,
                std::vector<sPackRect*>& leftOver, bool allowTurning, int32_t* coveredWidth, int32_t* coveredHeight,
                bool plain) {
  if (plain) {
    cTreePacker tree;
    PackOneBinWith(tree, rects, maxSide, placed, leftOver, allowTurning, coveredWidth, coveredHeight);
  } else {
    cLeafPacker leaves;
    PackOneBinWith(leaves, rects, maxSide, placed, leftOver, allowTurning, coveredWidth, coveredHeight);
  }
}

bool PackRectangles(const std::vector<sPackRect*>& rects, int32_t maxSide, std::vector<sPackBin>& bins,
                    bool allowTurning, bool plain) {
  for (const sPackRect* rect : rects) {
    if (rect->w > maxSide || rect->h > maxSide) return false;
  }
  std::vector<sPackRect*> work = rects;
  do {
    sPackBin& bin = bins.emplace_back();
    std::vector<sPackRect*> leftOver;
    PackOneBin(work, maxSide, bin.rects, leftOver, allowTurning, &bin.w, &bin.h, plain);
    work.swap(leftOver);
  } while (!work.empty());
  return true;
}

}  // namespace zqv
