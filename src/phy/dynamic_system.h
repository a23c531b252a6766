// The rigid-body world: bodies, joints and the contacts of the current step.
//
// The world owns its bodies (callers keep plain pointers), holds one
// counted reference per joint and copies every contact record handed in.
// Dynamic bodies are moved by forces and constraints; kinematic bodies only
// by their own velocity. Bodies are found by 0-based position in their list
// or by name: the name map stores +k for the k-th dynamic body and -k for
// the k-th kinematic body (1-based), and always holds the empty name with 0.
//
// Nothing is checked: index arguments must lie inside the counts, a missing
// name gives null or no action, a missing body -1. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/vector.h"
#include "phy/body.h"
#include "phy/contact.h"
#include "phy/joint.h"
#include "phy/solver.h"
#include "util/ref_count.h"

namespace zqv::phy {

class i_geom;
class i_geom_placeable;
class c_joint_ball_in_socket;
class c_joint_fixed;
class c_joint_hinge;
class c_joint_projected;
class c_joint_rcwheel;
class c_joint_slider;

class i_dynamic_system : public util::i_ref_<0> {
 public:
  // Automatic sleeping
  virtual void set_auto_sleep_params(float time, float linear, float angular) = 0;
  virtual void get_auto_sleep_params(float& time, float& linear, float& angular) const = 0;
  // Switching it off wakes every dynamic body.
  virtual void set_auto_sleep(uint8_t on) = 0;
  virtual uint8_t get_auto_sleep() const = 0;

  // Bodies
  // Frees every body, empties the name map and the contacts; joints stay.
  virtual void clear() = 0;
  virtual c_body* create_named_dynamic_body(const std::string& name) = 0;
  virtual c_body* create_dynamic_body() = 0;
  virtual c_body* create_named_body(const std::string& name) = 0;  // kinematic
  virtual c_body* create_body() = 0;                               // kinematic
  virtual int32_t get_num_dynamic_bodies() const = 0;
  // Null for the empty name and for unknown names.
  virtual c_body* find_body(const std::string& name) const = 0;
  virtual c_body* get_dynamic_body(int32_t index) const = 0;
  virtual int32_t get_num_bodies() const = 0;  // kinematic bodies
  virtual c_body* get_body(int32_t index) const = 0;
  virtual void remove_named_body(const std::string& name) = 0;
  virtual void remove_dynamic_body(int32_t index) = 0;
  virtual void remove_body(int32_t index) = 0;
  virtual int32_t find_dynamic_body_index(const c_body* body) const = 0;
  virtual int32_t find_body_index(const c_body* body) const = 0;

  // Touch bookkeeping: which bodies touch and which are rest candidates.
  // Nothing in the step calls it.
  virtual void reset_touch_state() = 0;
  // A pair test that answers 0 and does nothing.
  virtual int32_t pair_query(int32_t, int32_t) { return 0; }
  virtual void register_contact(i_geom_placeable* g1, i_geom_placeable* g2) = 0;
  virtual void register_joint_links() = 0;

  // Stores a copy, hands it to contact_added_hook and counts its rows.
  virtual void add_contact(const c_contact& contact) = 0;

  // Joints: the world keeps a counted reference and sets both bodies; the
  // caller then sets the anchor (and the axis where the joint has one).
  virtual c_joint_ball_in_socket* create_joint_ball_in_socket(c_body* body1, c_body* body2) = 0;
  virtual c_joint_hinge* create_joint_hinge(c_body* body1, c_body* body2) = 0;
  virtual c_joint_slider* create_joint_slider(c_body* body1, c_body* body2) = 0;
  virtual c_joint_rcwheel* create_joint_rcwheel(c_body* body1, c_body* body2) = 0;
  virtual c_joint_fixed* create_joint_fixed(c_body* body1, c_body* body2) = 0;
  virtual c_joint_projected* create_joint_projected(c_body* body1, c_body* body2) = 0;
  virtual void remove_all_joints() = 0;
  virtual void remove_joint(i_joint* joint) = 0;
  // Removes every joint attached to a or to b (null stands for no body).
  virtual void remove_joints_of_bodies(const c_body* a, const c_body* b) = 0;
  virtual int32_t get_num_joints() const = 0;
  virtual i_joint* get_joint(int32_t index) const = 0;

  // Parameters
  virtual void set_gravity(const VECTOR3& gravity) = 0;
  virtual VECTOR3 get_gravity() const = 0;
  virtual void set_linear_damping(float damping) = 0;
  virtual void set_angular_damping(float damping) = 0;
  virtual void set_time_step(float seconds) = 0;
  virtual float get_time_step() const = 0;
  // A negative position count takes the velocity count.
  virtual void set_iterations(int32_t velocity, int32_t position) = 0;
  virtual void get_iterations(int32_t& velocity, int32_t& position) const = 0;

  // Step, in this order: begin_step, the collision passes (which add the
  // contacts), solve_velocities; for the correction pass begin_step, the
  // collision passes again and solve_positions.
  // begin_step forgets the last step's contacts, refreshes cached
  // transforms, clears the accumulators and adds drag and lift.
  virtual void begin_step() = 0;
  // Solves contact and joint rows on velocities after gravity, forces and
  // damping, then moves every awake body by its velocity.
  virtual void solve_velocities() = 0;
  // Moves dynamic bodies out of penetration and joint drift; velocities
  // are left as they were.
  virtual void solve_positions() = 0;

  // Contacts of the current step
  virtual int32_t get_num_contacts() const = 0;
  // Does nothing.
  virtual void reserved_op() {}
  // Drops the records of one geom, keeping the order of the others.
  virtual void remove_contacts_of_geom(const i_geom* geom) = 0;
  virtual c_contact& get_contact(int32_t index) = 0;
  virtual const c_contact& get_contact(int32_t index) const = 0;
  // body1's position plus the record's offset from it.
  virtual VECTOR3 get_contact_position(int32_t index) const = 0;
  virtual VECTOR3 get_contact_normal(int32_t index) const = 0;
  virtual float get_contact_depth(int32_t index) const = 0;
};

class c_dynamic_system final : public i_dynamic_system {
 public:
  c_dynamic_system();
  c_dynamic_system(const c_dynamic_system&) = delete;
  c_dynamic_system& operator=(const c_dynamic_system&) = delete;
  ~c_dynamic_system() override;

  void set_auto_sleep_params(float time, float linear, float angular) override;
  void get_auto_sleep_params(float& time, float& linear, float& angular) const override;
  void set_auto_sleep(uint8_t on) override;
  uint8_t get_auto_sleep() const override { return auto_sleep; }

  void clear() override;
  c_body* create_named_dynamic_body(const std::string& name) override;
  c_body* create_dynamic_body() override { return create_named_dynamic_body(std::string()); }
  c_body* create_named_body(const std::string& name) override;
  c_body* create_body() override { return create_named_body(std::string()); }
  int32_t get_num_dynamic_bodies() const override { return static_cast<int32_t>(dynamic_bodies.size()); }
  c_body* find_body(const std::string& name) const override;
  c_body* get_dynamic_body(int32_t index) const override { return dynamic_bodies[index].get(); }
  int32_t get_num_bodies() const override { return static_cast<int32_t>(kinematic_bodies.size()); }
  c_body* get_body(int32_t index) const override { return kinematic_bodies[index].get(); }
  void remove_named_body(const std::string& name) override;
  void remove_dynamic_body(int32_t index) override;
  void remove_body(int32_t index) override;
  int32_t find_dynamic_body_index(const c_body* body) const override;
  int32_t find_body_index(const c_body* body) const override;

  void reset_touch_state() override;
  void register_contact(i_geom_placeable* g1, i_geom_placeable* g2) override;
  void register_joint_links() override;

  void add_contact(const c_contact& contact) override;
  // add_contact in two halves, for a query that writes its record in place:
  // place_contact appends a copy of model (room grows as add_contact's
  // does) for the query to fill in; contact_placed then counts its rows and
  // hands it to the hook. Nothing adds a contact between the two.
  c_contact& place_contact(const c_contact& model);
  void contact_placed(c_contact& stored);

  c_joint_ball_in_socket* create_joint_ball_in_socket(c_body* body1, c_body* body2) override;
  c_joint_hinge* create_joint_hinge(c_body* body1, c_body* body2) override;
  c_joint_slider* create_joint_slider(c_body* body1, c_body* body2) override;
  c_joint_rcwheel* create_joint_rcwheel(c_body* body1, c_body* body2) override;
  c_joint_fixed* create_joint_fixed(c_body* body1, c_body* body2) override;
  c_joint_projected* create_joint_projected(c_body* body1, c_body* body2) override;
  void remove_all_joints() override;
  void remove_joint(i_joint* joint) override;
  void remove_joints_of_bodies(const c_body* a, const c_body* b) override;
  int32_t get_num_joints() const override { return static_cast<int32_t>(joints.size()); }
  i_joint* get_joint(int32_t index) const override { return joints[index].get(); }

  void set_gravity(const VECTOR3& g) override { gravity = g; }
  VECTOR3 get_gravity() const override { return gravity; }
  void set_linear_damping(float damping) override { linear_damping = damping; }
  void set_angular_damping(float damping) override { angular_damping = damping; }
  void set_time_step(float seconds) override { time_step = seconds; }
  float get_time_step() const override { return time_step; }
  void set_iterations(int32_t velocity, int32_t position) override;
  void get_iterations(int32_t& velocity, int32_t& position) const override;

  void begin_step() override;
  void solve_velocities() override;
  void solve_positions() override;

  int32_t get_num_contacts() const override { return static_cast<int32_t>(contacts.size()); }
  void remove_contacts_of_geom(const i_geom* geom) override;
  c_contact& get_contact(int32_t index) override { return contacts[index]; }
  const c_contact& get_contact(int32_t index) const override { return contacts[index]; }
  VECTOR3 get_contact_position(int32_t index) const override;
  VECTOR3 get_contact_normal(int32_t index) const override { return contacts[index].normal; }
  float get_contact_depth(int32_t index) const override { return contacts[index].depth; }

  // A body is at rest when it may sleep, both velocities are under the
  // thresholds (L1 norm) and its sleep timer has run out.
  bool is_at_rest(const c_body& body) const;

  // Contacts of the current step; capacity is kept between steps.
  std::vector<c_contact> contacts;
  // Friction rows of the stored contacts, and contacts with flag 1 plus
  // contacts with flag 2. Kept up as contacts come and go and counted
  // afresh by the velocity pass's build, the only reader: a record edited
  // after it was added (by the added hook, say) is counted right there. The
  // position pass writes none of these rows and leaves the counts as they are.
  int32_t contact_rows = 0;
  int32_t contact_extra_rows = 0;

  // Joints
  std::vector<util::smartPtr<i_joint>> joints;
  std::vector<i_joint*> active_joints;  // those in the current solve
  int32_t joint_rows = 0;
  int32_t joint_limit_rows = 0;
  int32_t joint_motor_rows = 0;
  std::vector<c_body*> woken_bodies;  // pulled into the current solve by active joints

  // Bodies, owned
  std::vector<std::unique_ptr<c_body>> dynamic_bodies;
  std::vector<std::unique_ptr<c_body>> kinematic_bodies;
  std::vector<c_body*> touched_bodies;
  std::map<std::string, int32_t> names;

  // Parameters
  uint8_t auto_sleep = 1;
  VECTOR3 gravity{0, -10, 0};
  float linear_damping = 0;
  float angular_damping = 0.001f;
  float sleep_linear_threshold = 1.4f;  // compared with L1 norms
  float sleep_angular_threshold = 0.15f;
  float sleep_time = 2.5f;
  float time_step = 1.0f / 60.0f;
  int32_t velocity_iterations = 6;
  int32_t position_iterations = 4;

  // Rows, blocks and per-body velocities of the last row build
  c_solver_context solver;

  // Which path the step runs on: the fast one (the default when it is
  // built) or the reference one. Both give the same bits; tests compare them.
  void set_fast_path(bool on) { solver.fast_path = on && kFastPathBuilt; }
  bool get_fast_path() const { return solver.fast_path; }

  // The phases of a pass, in order; public for the fast path, which runs
  // its own forms of some of them (src/phy/fast).
  // Sleep timers, waking, limits and row counts of the joints.
  void prepare_joints();
  // The whole row build of a pass; false when there is no dynamic body and
  // nothing was built.
  bool build_rows(bool position_pass);
  // Velocity pass: each dynamic body's velocity after gravity, forces and
  // damping, and its response scales.
  void predict_velocities();
  // The contacts' rows from first_row on: each contact's normal row in one
  // block, then (velocity pass) every contact's friction rows and spin row
  // in a second. Answers the row after the last one written.
  int32_t build_contact_rows(bool position_pass, int32_t first_row);
  // The active joints' rows from first_row on, in one block; answers the
  // row after the last one.
  int32_t build_joint_rows(bool position_pass, int32_t first_row);
  // Velocity pass: every awake body moves by its new velocity
  // (predicted plus the rows' change; kinematic bodies by their own).
  void integrate_velocities();
  // Position pass: every awake dynamic body moves by the rows' change alone.
  void integrate_positions();

 private:
  template <class Joint>
  Joint* add_joint(c_body* body1, c_body* body2);

  // add_contact when the list is full: its room grows to a power of two.
  [[gnu::noinline, gnu::cold]] void add_contact_growing(const c_contact& contact);
  c_body* make_body(const std::string& name, bool dynamic);
  // Removes body i (0-based) of a list; sign is +1 for dynamic, -1 for kinematic.
  void remove_from(std::vector<std::unique_ptr<c_body>>& list, int32_t index, int32_t sign);
  // Every geom of the body forgets it and sits at its offset.
  static void detach_geoms(c_body& body);
  void touch_pair(c_body* b1, c_body* b2);

  uint64_t m_next_body_serial = 0;
};

}  // namespace zqv::phy
