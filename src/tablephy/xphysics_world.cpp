#include "tablephy/xphysics_world.h"

#include <atomic>
#include <cstring>

#include "phy/body.h"
#include "phy/collide.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/queries.h"
#include "phy/ray_query.h"
#include "phy/simulation_context.h"
#include "phy/sphere_mesh_query.h"
#include "tablephy/mesh_access.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_object.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

// Worlds alive: the contact hook goes with the last of them.
std::atomic<int32_t> g_liveWorlds{0};

BPhysis_Object* ObjectOf(phy::i_geom* geom) {
  return geom != nullptr ? static_cast<BPhysis_Object*>(geom->user_data) : nullptr;
}

bool IsDynamicBall(const BPhysis_Object* object) {
  const int32_t shape = object->getShape();
  return (shape == PHY_SHAPE_BALL || shape == PHY_SHAPE_BALL_ALIAS) && object->getPhysicsType() == PHY_OBJECT_DYNAMICS;
}

VECTOR3 Negated(const VECTOR3& v) { return {-v.x, -v.y, -v.z}; }

// Names of meshes the sphere query never answers.
const char* const kSphereQuerySkips[] = {"fizikai", "fuggony", "help", "playfield", "lamp"};

}  // namespace

// --- the contact pair table ---

sContactPair* cContactPairTable::find(const BPhysis_Object* first, const BPhysis_Object* second) {
  for (sEntry& e : m_entries) {
    if (e.first == first && e.second == second) return &e.pair;
  }
  return nullptr;
}

sContactPair& cContactPairTable::get(BPhysis_Object* first, BPhysis_Object* second, bool& inserted) {
  sContactPair* found = find(first, second);
  inserted = found == nullptr;
  if (found != nullptr) return *found;
  m_entries.push_back({first, second, {}});
  return m_entries.back().pair;
}

bool cContactPairTable::take(const BPhysis_Object* first, const BPhysis_Object* second, sContactPair& out) {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].first != first || m_entries[i].second != second) continue;
    out = m_entries[i].pair;
    m_entries[i] = m_entries.back();
    m_entries.pop_back();
    return true;
  }
  return false;
}

void cContactPairTable::forget(const BPhysis_Object* object) {
  std::erase_if(m_entries, [object](const sEntry& e) { return e.first == object || e.second == object; });
}

// --- the detector callback ---

void c_internal_detector_callback::on_collide(phy::i_geom* first, phy::i_geom* second) {
  if (m_world->getDetectorCallback() == nullptr || first == nullptr || second == nullptr) return;
  BPhysis_Object* a = ObjectOf(first);
  BPhysis_Object* b = ObjectOf(second);
  if (a == nullptr || b == nullptr) return;

  // The engine's contact records name the pair as (b, a); the other order
  // is taken too, turned round, so no entry is left behind.
  sContactPair pair;
  cContactPairTable& pairs = m_world->getContactPairs();
  if (!pairs.take(b, a, pair) && pairs.take(a, b, pair)) {
    pair = {Negated(pair.direction), Negated(pair.normal)};
  }
  // pair.direction points from b's centre toward a's.
  if (IsDynamicBall(a)) {
    m_hits.push_back({{Negated(pair.direction), pair.normal}, b, a});
  } else if (IsDynamicBall(b)) {
    m_hits.push_back({pair, a, b});
  }
}

void c_internal_detector_callback::after_collide() {
  for (BPhysis_Object* object : m_world->getObjectList()) object->onEngineStep();
}

// --- the world ---

XPhysis::XPhysis() : m_context(std::make_unique<phy::c_simulation_context>()) {
  phy::c_simulation_context& context = *m_context;
  m_system = context.create_world();
  util::add_ref(m_system);
  context.set_step_iterations(1);

  // The same values twice, as the table has always set them.
  m_system->set_iterations(10, 6);
  m_system->set_iterations(10, 6);
  m_system->set_auto_sleep_params(2.0f, 0.5f, 0.5f);
  m_system->set_auto_sleep(0);

  m_handler = context.create_geom_handler();
  util::add_ref(m_handler);
  for (uint32_t i = 0; i < phy::kGroupCount; ++i) {
    for (uint32_t j = 0; j < phy::kGroupCount; ++j) m_handler->set_group_pair(i, j, 0);
  }
  // Group 1 is the table, 2 the balls, 16 the balls' helpers.
  m_handler->set_group_pair(1, 1, 0);
  m_handler->set_group_pair(1, 2, 1);
  m_handler->set_group_pair(2, 2, 1);
  m_handler->set_group_pair(16, 1, 1);
  m_handler->set_group_pair(16, 16, 1);
  m_handler->set_group_pair(16, 2, 1);

  m_internal = new c_internal_detector_callback(this);
  m_handler->detector_callback = m_internal;
  // Set once for every world: it finds the world through the contact's geoms.
  phy::contact_added_hook = &XPhysis::onEngineContact;
  ++g_liveWorlds;

  refreshMaterials();
  m_worldBody = m_system->create_body();
  m_anchor = new XPhysis_Empty(this);
  m_registry->setStrength(1.0f);
  setBallSpeedLimit(300.0f);
}

XPhysis::~XPhysis() {
  cXScopedLock lock(m_lock);
  delete m_anchor;
  m_anchor = nullptr;
  destroyAllObjects();
  m_system->remove_all_joints();
  m_system->clear();
  m_handler->clear_geoms();
  m_context->remove_world(m_system);
  m_context->remove_geom_handler(m_handler);
  if (--g_liveWorlds == 0 && phy::contact_added_hook == &XPhysis::onEngineContact) {
    phy::contact_added_hook = nullptr;
  }
  m_internal = nullptr;
  util::release(m_handler);
  util::release(m_system);
}

void XPhysis::applyMaterials() {
  cXScopedLock lock(m_lock);
  for (const auto& [name, material] : m_materials) {
    // A name that only borrows index 0 must not overwrite "lap".
    if (!ownsMaterialIndex(name, material.getIndex())) continue;
    const uint32_t index = static_cast<uint32_t>(material.getIndex());
    m_handler->set_surface_pair(index, index, {1, material.getFriction(), 1.0f, material.getRestitution()});
  }
  m_handler->mix_surface_pairs();
}

void XPhysis::update(float elapsed, float speed) {
  const float step = static_cast<float>(1.0 / (m_substeps * 60.0));
  m_stepLength = step;
  m_stepsPerSecond = 1.0 / step;
  m_accumulator += elapsed * speed;
  m_stepsThisCall = 0;
  m_system->set_time_step(static_cast<float>(m_timeScale * step));
  phy::c_simulation_context& context = *m_context;
  context.set_step_iterations(1);
  context.set_correction_pass(1);
  if (m_accumulator < step) return;

  if (!m_preStep) m_registry->updateFlippers(step);
  // No upper bound: every whole step of the accumulated time runs.
  while (m_accumulator >= step) {
    if (m_preStep) {
      m_preStep(step);
      m_registry->updateFlippers(step);
    }
    m_registry->updateBallHelpers(step);

    for (BPhysis_Object* object : m_dynamic) object->update();

    {
      cXScopedLock lock(m_lock);
      context.step_profiled();
    }

    std::vector<sHitRecord>& hits = m_internal->getHitQueue();
    for (size_t i = 0; i < hits.size(); ++i) {
      const sHitRecord hit = hits[i];
      if (m_detector != nullptr) m_detector->addContact(hit.ball, hit.other, hit.contact);
      if (m_contact) m_contact(hit.ball, hit.other, hit.contact);
    }
    hits.clear();
    if (m_detector != nullptr) m_detector->update(step, 1.0f);
    if (m_postStep) m_postStep(step);

    m_accumulator -= step;
    ++m_stepsThisCall;
  }
}

void XPhysis::setGravity(const VECTOR3& gravity) {
  cXScopedLock lock(m_lock);
  m_system->set_gravity(gravity);
}

VECTOR3 XPhysis::getGravity() {
  cXScopedLock lock(m_lock);
  return m_system->get_gravity();
}

void XPhysis::forgetObject(BPhysis_Object* object) {
  m_contactPairs.forget(object);
  if (m_internal != nullptr) {
    std::erase_if(m_internal->getHitQueue(),
                  [object](const sHitRecord& hit) { return hit.ball == object || hit.other == object; });
  }
}

float XPhysis::dampRubberBounce(float restitution, float ballSpeed) {
  if (ballSpeed < 15.0f) restitution *= (ballSpeed / 15.0f) * (ballSpeed / 15.0f);
  if (ballSpeed > 80.0f) {
    const float f = 1.0f - 80.0f / ballSpeed;
    restitution *= 1.0f - f * f;
  }
  return restitution;
}

void XPhysis::onEngineContact(phy::c_contact* contact) {
  BPhysis_Object* first = ObjectOf(contact->geom1);
  BPhysis_Object* second = ObjectOf(contact->geom2);
  if (first == nullptr || second == nullptr) return;
  // Only engine objects give their geoms user data.
  XPhysis* world = static_cast<XPhysis_Object*>(first)->getEngineWorld();
  if (world == nullptr) return;

  // From body 1's centre to body 2's.
  const VECTOR3 d = contact->offset1.Sub(contact->offset2);
  bool inserted = false;
  sContactPair& entry = world->m_contactPairs.get(first, second, inserted);
  if (inserted) {
    entry = {d.Normalized(), contact->normal.Normalized()};
  } else {
    entry.direction = entry.direction.Add(d).Normalized();
    entry.normal = entry.normal.Add(contact->normal).Normalized();
  }

  // Rubber takes the bite out of slow and very fast bounces.
  if (second->getShape() == PHY_SHAPE_BALL && first->isRubber()) {
    contact->restitution = dampRubberBounce(contact->restitution, second->getSpeed());
  } else if (first->getShape() == PHY_SHAPE_BALL && second->isRubber()) {
    contact->restitution = dampRubberBounce(contact->restitution, first->getSpeed());
  }
}

// --- queries ---

BPhysis_Object* XPhysis::rayCast(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv) {
  return castRay(from, to, normal, point, uv, false);
}

BPhysis_Object* XPhysis::rayCastTextured(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point,
                                         float* uv) {
  return castRay(from, to, normal, point, uv, true);
}

BPhysis_Object* XPhysis::castRay(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv,
                                 bool texturedOnly) {
  cXScopedLock lock(m_lock);
  const VECTOR3 span = to.Sub(from);
  float best = span.Length();
  phy::c_geom_ray* ray = m_handler->create_ray(from, span.Normalized(), 2, 1);
  ray->collide_mask = 1;

  BPhysis_Object* result = nullptr;
  for (BPhysis_Object* object : m_objects) {
    auto* x = dynamic_cast<XPhysis_Object*>(object);
    phy::i_geom_placeable* geom = x != nullptr ? x->getGeom() : nullptr;
    if (geom == nullptr || (geom->group & 1u) == 0) continue;
    const uint32_t kind = phy::geom_kind_of(geom->type);
    if (kind == phy::geom_kind_mesh) {
      if (texturedOnly && !MeshHasTexture0(object->getMesh())) continue;
      phy::c_ray_mesh_query& query = m_handler->queries().ray_mesh;
      if (!query.collide(ray, static_cast<phy::c_geom_mesh*>(geom), false) || !query.get_contact_status()) continue;
      const float distance = query.get_distance();
      if (!(distance < best)) continue;
      VECTOR3 corners[3];
      int32_t vertices[3];
      float bary[2];
      if (!query.get_contact(corners, vertices, bary)) continue;
      const VECTOR3 e1 = corners[1].Sub(corners[0]);
      const VECTOR3 e2 = corners[2].Sub(corners[0]);
      if (point != nullptr) *point = corners[0].Add(e1.Scale(bary[0])).Add(e2.Scale(bary[1]));
      if (normal != nullptr) *normal = phy::cross(e1, e2).Normalized();
      float t[3][2];
      if (uv != nullptr && MeshTexCoords(object->getMesh(), vertices, t)) {
        uv[0] = t[0][0] + (t[1][0] - t[0][0]) * bary[0] + (t[2][0] - t[0][0]) * bary[1];
        uv[1] = t[0][1] + (t[1][1] - t[0][1]) * bary[0] + (t[2][1] - t[0][1]) * bary[1];
      }
      best = distance;
      result = object;
    } else if (kind == phy::geom_kind_sphere) {
      phy::c_ray_sphere_query& query = m_handler->queries().ray_sphere;
      if (!query.collide(ray, static_cast<phy::c_geom_sphere*>(geom), false)) continue;
      // The sphere test answers for the whole line; behind the start is no hit.
      if (query.distance < 0.0f || !(query.distance < best)) continue;
      if (point != nullptr) *point = query.hit_point;
      if (normal != nullptr) *normal = {0, 1, 0};
      best = query.distance;
      result = object;
    }
  }
  m_handler->destroy_geom(ray);
  return result;
}

BPhysis_Object* XPhysis::findMeshesInSphere(const VECTOR3& centre, float radius) {
  cXScopedLock lock(m_lock);
  phy::c_geom_sphere* sphere = m_handler->create_sphere(radius, 2, 1);
  sphere->set_offset_position(centre);

  BPhysis_Object* result = nullptr;
  for (BPhysis_Object* object : m_objects) {
    auto* x = dynamic_cast<XPhysis_Object*>(object);
    phy::i_geom_placeable* geom = x != nullptr ? x->getGeom() : nullptr;
    if (geom == nullptr || phy::geom_kind_of(geom->type) != phy::geom_kind_mesh) continue;
    if (object->getPhysicsType() == PHY_OBJECT_DETECTOR_INVISIBLE) continue;
    const std::string name = MeshName(object->getMesh());
    bool skipped = false;
    for (const char* part : kSphereQuerySkips) skipped = skipped || name.find(part) != std::string::npos;
    if (skipped) continue;
    phy::c_sphere_mesh_query& query = m_handler->queries().sphere_mesh;
    if (query.collide(sphere, geom, false) && query.get_contact_status()) result = object;
  }
  m_handler->destroy_geom(sphere);
  return result;
}

}  // namespace zqv
