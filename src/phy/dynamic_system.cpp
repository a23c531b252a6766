#include "phy/dynamic_system.h"

#include <algorithm>
#include <bit>

#include "phy/geom.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace {

void IgnoreContact(c_contact*) {}

bool Counts(const c_body* b) { return b != nullptr && b->dynamic; }

}  // namespace

contact_hook_fn contact_added_hook = &IgnoreContact;

c_dynamic_system::c_dynamic_system() { names.emplace(std::string(), 0); }

c_dynamic_system::~c_dynamic_system() { clear(); }

void c_dynamic_system::set_auto_sleep_params(float time, float linear, float angular) {
  sleep_time = time;
  sleep_linear_threshold = linear;
  sleep_angular_threshold = angular;
}

void c_dynamic_system::get_auto_sleep_params(float& time, float& linear, float& angular) const {
  time = sleep_time;
  linear = sleep_linear_threshold;
  angular = sleep_angular_threshold;
}

void c_dynamic_system::set_auto_sleep(uint8_t on) {
  if (!on) {
    for (auto& body : dynamic_bodies) body->awake = 1;
  }
  auto_sleep = on;
}

// --- bodies ---

c_body* c_dynamic_system::make_body(const std::string& name, bool dynamic) {
  auto body = std::make_unique<c_body>();
  body->sleep_timer = sleep_time;
  body->world = this;
  body->name = name;
  body->serial = ++m_next_body_serial;
  if (!dynamic) {
    body->dynamic = 0;
    body->mass = kKinematicMass;  // inverse_mass stays; the solver never uses it
  }
  auto& list = dynamic ? dynamic_bodies : kinematic_bodies;
  list.push_back(std::move(body));
  c_body* made = list.back().get();
  made->index = static_cast<int32_t>(list.size());
  if (!name.empty()) names[name] = dynamic ? made->index : -made->index;
  return made;
}

c_body* c_dynamic_system::create_named_dynamic_body(const std::string& name) { return make_body(name, true); }

c_body* c_dynamic_system::create_named_body(const std::string& name) { return make_body(name, false); }

c_body* c_dynamic_system::find_body(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto it = names.find(name);
  if (it == names.end() || it->second == 0) return nullptr;
  if (it->second > 0) return dynamic_bodies[it->second - 1].get();
  return kinematic_bodies[-it->second - 1].get();
}

void c_dynamic_system::remove_named_body(const std::string& name) {
  if (name.empty()) return;
  const auto it = names.find(name);
  if (it == names.end() || it->second == 0) return;
  const int32_t entry = it->second;
  if (entry > 0) {
    remove_dynamic_body(entry - 1);
  } else {
    remove_body(-entry - 1);
  }
}

void c_dynamic_system::remove_dynamic_body(int32_t index) { remove_from(dynamic_bodies, index, 1); }

void c_dynamic_system::remove_body(int32_t index) { remove_from(kinematic_bodies, index, -1); }

void c_dynamic_system::remove_from(std::vector<std::unique_ptr<c_body>>& list, int32_t index, int32_t sign) {
  c_body* body = list[index].get();
  const int32_t entry = sign * (index + 1);

  // The name goes only when it still names this body: a later body that
  // took the same name keeps it.
  if (!body->name.empty()) {
    const auto it = names.find(body->name);
    if (it != names.end() && it->second == entry) names.erase(it);
  }

  remove_joints_of_bodies(body, nullptr);
  detach_geoms(*body);

  // No record, set or list may keep pointing at the freed body.
  for (c_body* other : body->touching) {
    if (other != body) other->touching.erase(body);
  }
  std::erase(touched_bodies, body);
  std::erase(woken_bodies, body);
  for (int32_t i = static_cast<int32_t>(contacts.size()) - 1; i >= 0; --i) {
    if (contacts[i].body1 == body || contacts[i].body2 == body) {
      contact_rows -= solver_friction_rows(contacts[i]);
      contact_extra_rows -= solver_extra_rows(contacts[i]);
      contacts.erase(contacts.begin() + i);
    }
  }

  list.erase(list.begin() + index);

  for (auto& [name, value] : names) {
    if (sign > 0 && value > entry) --value;
    if (sign < 0 && value < entry) ++value;
  }
  for (size_t i = static_cast<size_t>(index); i < list.size(); ++i) list[i]->index = static_cast<int32_t>(i + 1);
}

void c_dynamic_system::detach_geoms(c_body& body) {
  for (i_geom_placeable* geom : body.geoms) geom->forget_body();
  body.geoms.clear();
}

void c_dynamic_system::clear() {
  for (auto* list : {&dynamic_bodies, &kinematic_bodies}) {
    for (auto& body : *list) detach_geoms(*body);
  }
  // Joints stay, but must not keep pointers to freed bodies.
  for (auto& joint : joints) {
    joint->body1 = nullptr;
    joint->body2 = nullptr;
  }
  dynamic_bodies.clear();
  kinematic_bodies.clear();
  woken_bodies.clear();
  touched_bodies.clear();
  names.clear();
  names.emplace(std::string(), 0);
  contacts.clear();
  contact_rows = 0;
  contact_extra_rows = 0;
}

int32_t c_dynamic_system::find_dynamic_body_index(const c_body* body) const {
  if (body == nullptr) return -1;
  for (size_t i = 0; i < dynamic_bodies.size(); ++i) {
    if (dynamic_bodies[i].get() == body) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t c_dynamic_system::find_body_index(const c_body* body) const {
  if (body == nullptr) return -1;
  for (size_t i = 0; i < kinematic_bodies.size(); ++i) {
    if (kinematic_bodies[i].get() == body) return static_cast<int32_t>(i);
  }
  return -1;
}

// --- touch bookkeeping ---

bool c_dynamic_system::is_at_rest(const c_body& body) const {
  return body.auto_sleep == 1 && length_l1(body.linear_velocity) <= sleep_linear_threshold &&
         length_l1(body.angular_velocity) <= sleep_angular_threshold && body.sleep_timer == 0.0f;
}

void c_dynamic_system::reset_touch_state() {
  for (auto* list : {&dynamic_bodies, &kinematic_bodies}) {
    for (auto& body : *list) {
      body->touched = 0;
      body->touching.clear();
    }
  }
  touched_bodies.clear();
}

void c_dynamic_system::touch_pair(c_body* b1, c_body* b2) {
  const bool counts1 = Counts(b1);
  const bool counts2 = Counts(b2);
  const bool rest1 = counts1 && is_at_rest(*b1);
  const bool rest2 = counts2 && is_at_rest(*b2);
  if (counts1 && counts2 && (rest1 || rest2)) {
    if (rest1) b1->at_rest = 1;
    if (rest2) b2->at_rest = 1;
    b1->touched = 1;
    b2->touched = 1;
    if (b1 != b2) {
      b1->touching.insert(b2);
      b2->touching.insert(b1);
    }
  } else if (rest1) {
    b1->at_rest = 1;
    b1->touched = 1;
  } else if (rest2) {
    b2->at_rest = 1;
    b2->touched = 1;
  }
  if (counts1) {
    ++b1->contact_count;
    touched_bodies.push_back(b1);
  }
  if (counts2) {
    ++b2->contact_count;
    touched_bodies.push_back(b2);
  }
}

void c_dynamic_system::register_contact(i_geom_placeable* g1, i_geom_placeable* g2) {
  touch_pair(g1 != nullptr ? g1->get_body() : nullptr, g2 != nullptr ? g2->get_body() : nullptr);
}

void c_dynamic_system::register_joint_links() {
  if (!auto_sleep) return;
  for (auto& joint : joints) touch_pair(joint->body1, joint->body2);
  std::sort(touched_bodies.begin(), touched_bodies.end(), by_body_serial());
  touched_bodies.erase(std::unique(touched_bodies.begin(), touched_bodies.end()), touched_bodies.end());
  for (c_body* body : touched_bodies) {
    if (!is_at_rest(*body)) body->at_rest = 0;
  }
}

// --- contacts ---

void c_dynamic_system::add_contact(const c_contact& contact) {
  // Growth is rare and kept apart: the common path is a copy into room the
  // list already has.
  c_contact* end = contacts.data() + contacts.size();
  if (contacts.size() == contacts.capacity()) {
    add_contact_growing(contact);
    return;
  }
  if (end == contacts.data() + contacts.capacity()) __builtin_unreachable();
  c_contact& stored = contacts.emplace_back(contact);
  contact_rows += solver_friction_rows(stored);
  contact_extra_rows += solver_extra_rows(stored);
  const contact_hook_fn hook = contact_added_hook;
  if (hook != &IgnoreContact && hook != nullptr) hook(&stored);
}

c_contact& c_dynamic_system::place_contact(const c_contact& model) {
  if (contacts.size() == contacts.capacity()) contacts.reserve(std::bit_ceil(contacts.size() + 1));
  c_contact* end = contacts.data() + contacts.size();
  if (end == contacts.data() + contacts.capacity()) __builtin_unreachable();
  return contacts.emplace_back(model);
}

void c_dynamic_system::contact_placed(c_contact& stored) {
  contact_rows += solver_friction_rows(stored);
  contact_extra_rows += solver_extra_rows(stored);
  const contact_hook_fn hook = contact_added_hook;
  if (hook != &IgnoreContact && hook != nullptr) hook(&stored);
}

void c_dynamic_system::add_contact_growing(const c_contact& contact) {
  contacts.reserve(std::bit_ceil(contacts.size() + 1));
  add_contact(contact);
}

void c_dynamic_system::remove_contacts_of_geom(const i_geom* geom) {
  std::erase_if(contacts, [&](const c_contact& c) {
    if (c.geom1 != geom && c.geom2 != geom) return false;
    contact_rows -= solver_friction_rows(c);
    contact_extra_rows -= solver_extra_rows(c);
    return true;
  });
}

VECTOR3 c_dynamic_system::get_contact_position(int32_t index) const {
  const c_contact& c = contacts[index];
  return c.body1 != nullptr ? add(c.body1->position, c.offset1) : c.offset1;
}

// --- joints ---

void c_dynamic_system::remove_all_joints() {
  joints.clear();
  active_joints.clear();
  joint_rows = 0;
}

void c_dynamic_system::remove_joint(i_joint* joint) {
  std::erase(active_joints, joint);
  std::erase_if(joints, [&](const util::smartPtr<i_joint>& j) { return j.get() == joint; });
}

void c_dynamic_system::remove_joints_of_bodies(const c_body* a, const c_body* b) {
  const auto attached = [&](const i_joint* j) {
    const auto is = [&](const c_body* body) { return body != nullptr && (j->body1 == body || j->body2 == body); };
    return is(a) || is(b);
  };
  std::erase_if(active_joints, attached);
  std::erase_if(joints, [&](const util::smartPtr<i_joint>& j) { return attached(j.get()); });
}

// --- parameters ---

void c_dynamic_system::set_iterations(int32_t velocity, int32_t position) {
  velocity_iterations = velocity;
  position_iterations = position < 0 ? velocity : position;
}

void c_dynamic_system::get_iterations(int32_t& velocity, int32_t& position) const {
  velocity = velocity_iterations;
  position = position_iterations;
}

// --- step ---

void c_dynamic_system::begin_step() {
  contacts.clear();
  contact_rows = 0;
  contact_extra_rows = 0;
  joint_rows = 0;
  joint_limit_rows = 0;
  joint_motor_rows = 0;
  active_joints.clear();
  woken_bodies.clear();

  for (auto* list : {&dynamic_bodies, &kinematic_bodies}) {
    for (auto& owned : *list) {
      c_body& b = *owned;
      b.contact_count = 0;
      b.in_solve = 0;
      refresh_transform(b);
      b.force_flags = b.aero_flags;
      b.force_accumulator = {0, 0, 0};
      b.torque_accumulator = {0, 0, 0};
      if (b.aero_flags == 0) continue;

      b.force_accumulator = scale(b.linear_velocity, b.linear_drag);
      // Lift acts along the rotated lift axis and fades as that axis turns
      // away from its rest direction.
      const VECTOR3 n = rotate(b.orientation, b.lift_axis);
      const float e = std::max(0.0f, dot(n, b.lift_axis));
      VECTOR3 v = b.linear_velocity;
      if (length(v) > b.lift_speed_limit) v = scale(normalize(v), b.lift_speed_limit);
      const float c = length(cross(v, b.lift_axis)) * e;
      b.force_accumulator = add(b.force_accumulator, scale(n, -b.lift_coefficient * c * c));
    }
  }
}

}  // namespace zqv::phy
