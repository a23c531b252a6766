// The rectangle packer: fills one bin as well as it can and moves what did
// not fit on to the next, until every rectangle has a place. A bin's size is
// found by a binary search over square sides, trying five sort orders and
// keeping the one that needs the least area; placement splits free space in
// a binary tree. The atlas generator is its user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zqv {

struct sPackRect {
  enum FIT : int32_t {
    FIT_NONE = 0,     // fits neither way
    FIT_UPRIGHT = 1,  // fits as it is
    FIT_TURNED = 2,   // fits only turned
    FIT_EXACT = 3,    // fills the space exactly
    FIT_EXACT_TURNED = 4,
  };

  int32_t w = 0;  // swapped when placed turned
  int32_t h = 0;
  const std::string* name = nullptr;  // the owner's; not used here
  int32_t x = 0;
  int32_t y = 0;
  bool rotated = false;

  int32_t Fits(int32_t width, int32_t height) const;
};

struct sPackBin {
  int32_t w = 0;  // the extent its rectangles cover
  int32_t h = 0;
  std::vector<sPackRect*> rects;  // in placement order
};

// A node of the placement tree. Children are allocated once and kept when
// the tree is reset, which only clears the filled flags.
struct sPackNode {
  std::unique_ptr<sPackNode> child[2];
  bool filled[2] = {false, false};
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool occupied = false;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  // The node that takes the rectangle, or null; turned tells whether it
  // lies there turned.
  sPackNode* Insert(const sPackRect& rect, bool allowTurning, bool* turned);
  void Reset();
  void SetChild(int32_t link, int32_t l, int32_t t, int32_t r, int32_t b);
};

// False (and no bin) when a rectangle is longer than maxSide either way;
// otherwise every rectangle is placed in one of the bins appended. plain
// places through the tree of sPackNode as the algorithm reads; the default
// keeps the tree's free leaves in a flat list in the tree's walk order and
// gives the same layout, faster.
bool PackRectangles(const std::vector<sPackRect*>& rects, int32_t maxSide, std::vector<sPackBin>& bins,
                    bool allowTurning, bool plain = false);
// Places what fits in one maxSide x maxSide bin; returns the covered size.
void PackOneBin(const std::vector<sPackRect*>& rects, int32_t maxSide, std::vector<sPackRect*>& placed,
                std::vector<sPackRect*>& leftOver, bool allowTurning, int32_t* coveredWidth, int32_t* coveredHeight,
                bool plain = false);

}  // namespace zqv
