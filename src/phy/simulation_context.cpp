#include "phy/simulation_context.h"

#include <time.h>

#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"

namespace zqv::phy {

namespace context_detail {

int64_t RawMonotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * c_simulation_context::kCounterFrequency + ts.tv_nsec;
}

// Phase timing with one clock reading between two phases: the reading that
// ends a phase starts the next.
class c_phase_clock {
 public:
  c_phase_clock(c_simulation_context& context, int64_t* ticks, int64_t start)
      : m_context(context), m_ticks(ticks), m_mark(start) {}
  // Runs the phase and adds the time since the last mark to its slot.
  template <class F>
  void run(int32_t slot, F&& phase) {
    phase();
    const int64_t now = m_context.read_monotonic_counter();
    m_ticks[slot] += now - m_mark;
    m_mark = now;
  }
  // Time spent outside the phases is left out of them.
  void restart() { m_mark = m_context.read_monotonic_counter(); }
  int64_t mark() const { return m_mark; }

 private:
  c_simulation_context& m_context;
  int64_t* m_ticks;
  int64_t m_mark;
};

}  // namespace context_detail

int64_t filter_monotonic_reading(int64_t& last_reading, int64_t reading, int64_t frequency) {
  if (reading < last_reading && last_reading - reading < frequency) return last_reading;
  last_reading = reading;
  return reading;
}

c_simulation_context& c_simulation_context::instance() {
  static c_simulation_context context;
  return context;
}

c_simulation_context::c_simulation_context() : m_last_reading(context_detail::RawMonotonic()) {}

c_simulation_context::~c_simulation_context() {
  for (auto& handler : handlers) handler->context = nullptr;
}

int64_t c_simulation_context::read_monotonic_counter() {
  return filter_monotonic_reading(m_last_reading, context_detail::RawMonotonic(), kCounterFrequency);
}

c_dynamic_system* c_simulation_context::create_world() {
  auto* world = new c_dynamic_system();
  world->set_fast_path(fast_path);
  worlds.emplace_back(world);
  return world;
}

void c_simulation_context::remove_world(i_dynamic_system* world) {
  for (auto it = worlds.begin(); it != worlds.end(); ++it) {
    if (it->get() == world) {
      worlds.erase(it);
      return;
    }
  }
}

c_geom_handler* c_simulation_context::create_geom_handler() {
  auto* handler = new c_geom_handler();
  handler->set_fast_path(fast_path);
  handler->context = this;
  handlers.emplace_back(handler);
  return handler;
}

void c_simulation_context::remove_geom_handler(c_geom_handler* handler) {
  for (auto it = handlers.begin(); it != handlers.end(); ++it) {
    if (it->get() == handler) {
      handler->context = nullptr;
      handlers.erase(it);
      return;
    }
  }
}

void c_simulation_context::set_scales(float a, float b, float c) {
  scale_a = a;
  scale_b = b;
  scale_c = c;
}

void c_simulation_context::step_profiled() {
  if (timer_names.empty()) {
    timer_names = {{10, "tr_all"}, {2, "tr_res"},  {3, "tr_upd"},  {4, "tr_col"}, {5, "tr_step"},
                   {6, "tr_cres"}, {7, "tr_cupd"}, {8, "tr_ccol"}, {9, "tr_corr"}};
  }
  // Without a world and a handler there is nothing to step.
  if (worlds.empty() || handlers.empty()) return;
  for (int64_t& t : m_ticks) t = 0;
  const int64_t start = read_monotonic_counter();
  m_ticks[step_timer_start] = start;

  i_dynamic_system& world = *worlds.front();
  c_geom_handler& handler = *handlers.front();
  context_detail::c_phase_clock clock(*this, m_ticks, start);
  for (int32_t i = 0; i < iterations; ++i) {
    clock.run(step_timer_begin, [&] { world.begin_step(); });
    clock.run(step_timer_update, [&] { handler.update_geoms(); });
    clock.run(step_timer_collide, [&] { handler.collide(); });
    if (handler.detector_callback) {
      handler.detector_callback->after_collide();
      clock.restart();
    }
    m_ticks[step_timer_solve_start] = clock.mark();
    clock.run(step_timer_solve, [&] { world.solve_velocities(); });
    if (correction_pass != 0) {
      clock.run(step_timer_correction_begin, [&] { world.begin_step(); });
      clock.run(step_timer_correction_update, [&] { handler.update_dynamic_geoms(); });
      clock.run(step_timer_correction_collide, [&] { handler.collide(); });
      clock.run(step_timer_correction, [&] { world.solve_positions(); });
    }
  }
  if (handler.detector_callback) {
    handler.detector_callback->end_step();
    clock.restart();
  }
  m_ticks[step_timer_all] = clock.mark() - start;
  // Slots past step_timer_all are never timed and read 0.
  const double per_ms = static_cast<double>(kCounterFrequency) * 0.001;
  for (int32_t i = 0; i <= step_timer_all; ++i) timings_ms[i] = static_cast<double>(m_ticks[i]) / per_ms;
  for (int32_t i = step_timer_all + 1; i < step_timer_count; ++i) timings_ms[i] = 0.0;
}

void c_simulation_context::get_timing(int32_t index, std::string& name, double& milliseconds) {
  name = timer_names[index];
  milliseconds = index >= 0 && index < step_timer_count ? timings_ms[index] : 0.0;
}

}  // namespace zqv::phy
