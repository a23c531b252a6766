// The fast path's packed rows: what the iteration reads of each row, laid
// out for the sweeps, and the plan of a pass. Internal to src/phy/fast.
//
// The iteration runs on packed copies of the rows (the values it reads, the
// body entries resolved to addresses, stretches of rows of one shape) and
// writes the impulses back; every sum keeps the rows' order. Rows on
// different bodies commute, so a stretch of rows on one body each runs four
// bodies side by side, each body's rows in their order, as long as no row's
// bounds read a row of another body in the same stretch; a stretch of rows
// on two bodies runs two pairs of bodies side by side.
#pragma once

#include <cstdint>
#include <vector>

#include "phy/fast/fast.h"
#include "phy/solver.h"

namespace zqv::phy::fast {

// The part of a row the iteration reads and writes, packed for one pass and
// written back at the end of iterate_rows (the impulse). The first slot
// holds the row's first dynamic body, so a row on one body (the common case:
// a contact or joint against the fixed world) reads a single slot; a second
// dynamic body sits in a side record. Jacobians and responses are padded to
// eight floats for aligned loads.
struct alignas(16) c_packed_second {
  float jacobian[8];
  float response[8];
  c_vector6* velocity;
};

struct alignas(16) c_packed_row {
  float jacobian[8];
  float response[8];
  c_vector6* velocity;            // delta_velocity entry of the first slot's body; null for none
  const c_packed_second* second;  // null for none
  const float* bound_impulse;     // impulse scaling the bounds; null for fixed bounds
  float neg_rhs;
  float diagonal;
  float inverse_diagonal;
  float impulse;
  float lo;  // fixed bounds come ordered; scaled ones as the row has them
  float hi;
  float friction;
  int32_t isotropic;
};

// Four rows on four different bodies, one per lane, run side by side: value
// k of lane l is row l's. Each lane does exactly the arithmetic of its row
// alone. A lane without a row keeps its body's velocity as it is.
// A pair quad holds up to two rows on two bodies each, one in lanes 0 and 1
// and one in lanes 2 and 3, on four different bodies: the lane of the row's
// first body (keep) holds its values and takes the other lane's dot
// product; the other lane (partner) holds that body's jacobian and response
// and takes the first lane's impulse change.
struct alignas(16) c_packed_quad {
  float jacobian[6][4];
  float response[6][4];
  float neg_rhs[4];
  float diagonal[4];
  float inverse_diagonal[4];
  float impulse[4];
  float lo[4];  // as in c_packed_row
  float hi[4];
  float friction[4];
  uint32_t keep[4];               // all ones for a row, zero for an empty lane
  uint32_t partner[4];            // pair quads: all ones for a row's second lane
  const float* bound_impulse[4];  // read by scaled bounds only
};

// A stretch of the pass run with one loop. Rows one at a time: packed rows
// of one shape, how many dynamic bodies (0 to 2) plus 3 x how the bounds are
// found (fixed, scaled by another row's impulse, isotropic). Rows four at a
// time: packed quads (shape kQuadRun + bounds), rows on one body each, whose
// lanes keep the bodies' velocities across the stretch, or pair quads (shape
// kPairRun + bounds), rows on two bodies each.
struct c_packed_run {
  int32_t begin;
  int32_t end;
  int32_t shape;
  c_vector6* lanes[4];  // quads only: the lanes' bodies
  // The loop made for the run, and the first and last packed row or quad.
  void (*sweep)(const c_packed_run& run) = nullptr;
  void* first = nullptr;
  void* last = nullptr;
};

inline constexpr int32_t kQuadRun = 9;
inline constexpr int32_t kPairRun = 12;

// The pack finish_rows made: it holds addresses into its context's arrays,
// so moved storage packs afresh.
struct c_pack_stamp {
  const c_solver_context* context = nullptr;  // null: nothing packed
  const c_constraint_row* rows = nullptr;
  const c_vector6* velocities = nullptr;
  int64_t build = 0;
  int32_t count = 0;
  bool position_pass = false;
};

// A context's working copies; they only grow. finish_rows packs them for
// the pass that follows, iterate_rows otherwise packs them itself.
struct c_pack {
  std::vector<c_packed_row> rows;
  std::vector<c_packed_second> seconds;
  std::vector<c_packed_quad> quads;
  std::vector<c_packed_run> runs;
  int32_t run_count = 0;
  // Per active row: where it is packed (a packed row, or ~(4 x quad +
  // lane)) and its impulse there. Per packed row and per quad lane: the row
  // in it, -1 for an empty lane.
  std::vector<int32_t> places;
  std::vector<float*> impulses;
  std::vector<int32_t> sources;
  std::vector<int32_t> cells;
  std::vector<int32_t> lane_of;  // per body, all zero between plans
  int32_t row_count = 0;
  int32_t quad_count = 0;
  c_vector6 idle_velocity{};  // taken by the empty lanes of a quad
  // Stands in for the rows of a quad's empty lanes in the row finish: what
  // it holds reaches only those lanes, whose impulse changes are masked off.
  c_constraint_row idle_row{};
  c_pack_stamp stamp;
  c_pack_coverage coverage;
};

}  // namespace zqv::phy::fast
