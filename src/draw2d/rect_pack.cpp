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

void ResetRoot(sPackNode& root, int32_t side) {
  root.Reset();
  root.left = 0;
  root.top = 0;
  root.right = side;
  root.bottom = side;
  root.occupied = false;
}

// True when every rectangle found a place.
bool InsertAll(sPackNode& root, const std::vector<sPackRect*>& order, bool allowTurning) {
  bool turned = false;
  for (const sPackRect* rect : order) {
    if (root.Insert(*rect, allowTurning, &turned) == nullptr) return false;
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

void PackOneBin(const std::vector<sPackRect*>& rects, int32_t maxSide, std::vector<sPackRect*>& placed,
                std::vector<sPackRect*>& leftOver, bool allowTurning, int32_t* coveredWidth, int32_t* coveredHeight) {
  std::vector<sPackRect*> orders[5];
  for (int32_t o = 0; o < 5; ++o) {
    orders[o] = rects;
    std::sort(orders[o].begin(), orders[o].end(), kOrders[o]);
  }
  int32_t best = maxSide;
  int32_t bestOrder = -1;
  int32_t fallbackOrder = 0;
  int64_t fallbackArea = 0;
  sPackNode root;

  for (int32_t o = 0; o < 5; ++o) {
    int32_t step = best / 2;
    int32_t side = best;
    ResetRoot(root, side);
    bool tooBig = false;
    for (;;) {
      if (side > best) {
        tooBig = true;
        break;
      }
      const bool all = InsertAll(root, orders[o], allowTurning);
      if (all && step <= 1) break;
      side = all ? side - step : side + step;
      ResetRoot(root, side);
      step = std::max(1, step / 2);
    }
    if (tooBig && bestOrder < 0) {
      // Nothing fitted whole yet: remember the order that places the most area.
      ResetRoot(root, best);
      int64_t area = 0;
      bool turned = false;
      for (const sPackRect* rect : orders[o]) {
        if (root.Insert(*rect, allowTurning, &turned) != nullptr) area += static_cast<int64_t>(rect->w) * rect->h;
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
  ResetRoot(root, best);
  *coveredWidth = 0;
  *coveredHeight = 0;
  for (sPackRect* rect : order) {
    bool turned = false;
    sPackNode* node = root.Insert(*rect, allowTurning, &turned);
    // rotated always tells whether w and h are the source's turned, so a
    // rectangle packed again (the editor re-packs after every chart) never
    // keeps a stale turn.
    if (node == nullptr) {
      if (rect->rotated) std::swap(rect->w, rect->h);
      rect->rotated = false;
      leftOver.push_back(rect);
      continue;
    }
    rect->x = node->left;
    rect->y = node->top;
    if (turned) {
      std::swap(rect->w, rect->h);
      rect->rotated = !rect->rotated;
    }
    *coveredWidth = std::max(*coveredWidth, node->right);
    *coveredHeight = std::max(*coveredHeight, node->bottom);
    placed.push_back(rect);
  }
}

bool PackRectangles(const std::vector<sPackRect*>& rects, int32_t maxSide, std::vector<sPackBin>& bins,
                    bool allowTurning) {
  for (const sPackRect* rect : rects) {
    if (rect->w > maxSide || rect->h > maxSide) return false;
  }
  std::vector<sPackRect*> work = rects;
  do {
    sPackBin& bin = bins.emplace_back();
    std::vector<sPackRect*> leftOver;
    PackOneBin(work, maxSide, bin.rects, leftOver, allowTurning, &bin.w, &bin.h);
    work.swap(leftOver);
  } while (!work.empty());
  return true;
}

}  // namespace zqv
