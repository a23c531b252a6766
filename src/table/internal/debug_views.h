// The table's developer views after the scene: the playfield devices with
// their axes and the balls' numbers, and the modes 1 to 4 of mesh picking,
// mesh information and batch outlines. It keeps the selections of modes 1,
// 2 and 3 (-1: none) and mode 4's outlines, made on first use; both stay
// with the table object from one loaded table to the next.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace zqv {

class cRivovidTable;
class cLineBatch;

class cTableDebugViews {
 public:
  explicit cTableDebugViews(cRivovidTable& table);
  ~cTableDebugViews();
  cTableDebugViews(const cTableDebugViews&) = delete;
  cTableDebugViews& operator=(const cTableDebugViews&) = delete;

  // The playfield devices in coloured wire with their axes, then the balls'
  // numbers.
  void renderPhysicsDebug();
  // The view of the table's debugViewMode (1 to 4); any other mode draws nothing.
  void renderDebugView();

  // The selection kept for mode 1, 2 or 3.
  int32_t Selection(int32_t mode) const { return selections[static_cast<size_t>(mode - 1)]; }

 private:
  struct sLineBatchDelete {
    void operator()(cLineBatch* batch) const;
  };
  // The screen rectangle of every member of the third batcher, in lines.
  void drawBatchRects();

  cRivovidTable& table;
  std::array<int32_t, 3> selections{-1, -1, -1};
  std::unique_ptr<cLineBatch, sLineBatchDelete> debugLineBatch;
};

}  // namespace zqv
