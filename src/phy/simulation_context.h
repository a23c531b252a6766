// The engine's process-wide registry of worlds and geometry handlers, and
// its timed step: the world's step operations interleaved with the
// handler's collision passes, each phase timed on the monotonic clock.
//
// Worlds and handlers are kept in registration order, so "the first" is the
// same in every run. A context is used by one thread at a time; separate
// contexts (each with its own worlds and handlers) may step on separate
// threads. instance() is the game's context, the engine's one global.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "phy/fast_path.h"
#include "util/ref_count.h"

namespace zqv::phy {

class c_dynamic_system;
class c_geom_handler;
class i_dynamic_system;

// An observer for debugging that may be shown what the queries touch;
// nothing installs one by default and every caller skips it while null.
class i_debug_drawer : public util::i_ref_<0> {
 public:
  virtual void draw_triangle(const float corners[9]) = 0;
};

// Timing slots of step_profiled.
enum step_timer : int32_t {
  step_timer_solve_start = 0,  // raw reading when the last solve began
  step_timer_start = 1,        // raw reading at the start of the step
  step_timer_begin = 2,
  step_timer_update = 3,
  step_timer_collide = 4,
  step_timer_solve = 5,
  step_timer_correction_begin = 6,
  step_timer_correction_update = 7,
  step_timer_correction_collide = 8,
  step_timer_correction = 9,
  step_timer_all = 10,
  step_timer_count = 32,
};

// The monotonic counter's filter: a reading behind the last one by less
// than a second (frequency ticks) answers the last one; any other becomes
// the last reading.
int64_t filter_monotonic_reading(int64_t& last_reading, int64_t reading, int64_t frequency);

class c_simulation_context {
 public:
  static c_simulation_context& instance();

  c_simulation_context();
  // Handlers held elsewhere forget the context.
  ~c_simulation_context();
  c_simulation_context(const c_simulation_context&) = delete;
  c_simulation_context& operator=(const c_simulation_context&) = delete;

  // Registry: the context's reference keeps each alive until it is removed.
  c_dynamic_system* create_world();
  // Nothing for an unregistered world.
  void remove_world(i_dynamic_system* world);
  c_geom_handler* create_geom_handler();
  void remove_geom_handler(c_geom_handler* handler);
  int32_t get_num_worlds() const { return static_cast<int32_t>(worlds.size()); }
  int32_t get_num_handlers() const { return static_cast<int32_t>(handlers.size()); }
  const std::vector<util::smartPtr<i_dynamic_system>>& get_worlds() const { return worlds; }
  const std::vector<util::smartPtr<c_geom_handler>>& get_handlers() const { return handlers; }

  // Options
  void set_correction_pass(uint8_t on) { correction_pass = on; }
  uint8_t get_correction_pass() const { return correction_pass; }
  void set_step_iterations(int32_t n) { iterations = n; }
  int32_t get_step_iterations() const { return iterations; }
  // Stored only.
  void set_scales(float a, float b, float c);
  // The path of the worlds and handlers made from now on (fast_path.h).
  void set_fast_path(bool on) { fast_path = on; }
  void set_debug_drawer(const util::smartPtr<i_debug_drawer>& drawer) { debug_drawer = drawer; }
  i_debug_drawer* get_debug_drawer() const { return debug_drawer.get(); }

  // One timed step of the first world with the first handler: per
  // iteration begin_step, update_geoms, collide, after_collide,
  // solve_velocities and, with the correction pass, begin_step,
  // update_dynamic_geoms, collide and solve_positions; then end_step.
  // Needs a registered world and handler.
  void step_profiled();
  // The phase name (empty for an index without one) and its milliseconds.
  void get_timing(int32_t index, std::string& name, double& milliseconds);

  // Nanoseconds of the monotonic clock, never running back by less than a
  // second behind this context's last reading.
  int64_t read_monotonic_counter();
  static constexpr int64_t kCounterFrequency = 1000000000;

  std::vector<util::smartPtr<i_dynamic_system>> worlds;
  std::vector<util::smartPtr<c_geom_handler>> handlers;
  uint8_t correction_pass = 1;
  int32_t iterations = 1;
  float scale_a = 1.0f, scale_b = 1.0f, scale_c = 1.0f;
  bool fast_path = kFastPathBuilt;
  util::smartPtr<i_debug_drawer> debug_drawer;
  std::map<int32_t, std::string> timer_names;
  double timings_ms[step_timer_count] = {};

 private:
  int64_t m_ticks[step_timer_count] = {};
  int64_t m_last_reading;
};

}  // namespace zqv::phy
