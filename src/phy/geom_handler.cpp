#include "phy/geom_handler.h"

#include <bit>
#include <cmath>

#include "phy/body.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"

namespace zqv::phy {

namespace handler_detail {

template <class T>
void PushGrowing(std::vector<T>& v, const T& value) {
  if (v.size() == v.capacity()) v.reserve(std::bit_ceil(v.size() + 1));
  v.push_back(value);
}

// Boxes that only touch overlap.
bool BoxesOverlap(const float* p, const float* q) {
  return !(q[2] > p[5] || p[2] > q[5] || q[0] > p[3] || p[0] > q[3] || q[1] > p[4] || p[1] > q[4]);
}

const surface_pair kDefaultSurface;

}  // namespace handler_detail

using handler_detail::PushGrowing;

c_geom_handler::c_geom_handler()
    : mesh_mesh_pool(kPoolSize),
      mesh_sphere_pool(kPoolSize),
      mesh_ray_pool(kPoolSize),
      mesh_lss_pool(kPoolSize),
      mesh_box_pool(kPoolSize) {
  for (auto& row : group_pairs) {
    for (uint8_t& cell : row) cell = 1;
  }
  default_mesh_mesh = &mesh_mesh_pool.back();
  default_mesh_sphere = &mesh_sphere_pool.back();
  default_mesh_ray = &mesh_ray_pool.back();
  default_mesh_lss = &mesh_lss_pool.back();
  default_mesh_box = &mesh_box_pool.back();
}

c_geom_handler::~c_geom_handler() {
  detector_callback.reset();
  clear_geoms();
}

// --- factories ---

template <class T>
T* c_geom_handler::adopt(T* geom, uint32_t group, uint32_t material) {
  geom->group = group;
  geom->material = material;
  register_geom(geom);
  return geom;
}

c_geom_sphere* c_geom_handler::create_sphere(float radius, uint32_t group, uint32_t material) {
  return adopt(new c_geom_sphere(radius), group, material);
}

c_geom_box* c_geom_handler::create_box(const VECTOR3& half_extents, uint32_t group, uint32_t material) {
  return adopt(new c_geom_box(half_extents), group, material);
}

c_geom_plane* c_geom_handler::create_plane(const VECTOR3& normal, float distance, uint32_t group,
                                           uint32_t material) {
  return adopt(new c_geom_plane(normal, distance), group, material);
}

c_geom_mesh* c_geom_handler::create_mesh(const util::smartPtr<c_mesh>& mesh, uint32_t group, uint32_t material) {
  c_geom_mesh* geom = new c_geom_mesh();
  geom->set_mesh(mesh.get());
  return adopt(geom, group, material);
}

c_geom_ray* c_geom_handler::create_ray(const VECTOR3& origin, const VECTOR3& direction, float length, uint32_t group,
                                       uint32_t material) {
  return adopt(new c_geom_ray(origin, direction, length), group, material);
}

c_geom_ray* c_geom_handler::create_ray(const VECTOR3& origin, const VECTOR3& direction, uint32_t group,
                                       uint32_t material) {
  return create_ray(origin, direction, FLT_MAX, group, material);
}

c_geom_rcwheel* c_geom_handler::create_rcwheel(const VECTOR3& origin, const VECTOR3& direction, const VECTOR3& axle,
                                               float radius, float suspension_length, uint32_t group,
                                               uint32_t material) {
  return adopt(new c_geom_rcwheel(origin, direction, axle, radius, suspension_length), group, material);
}

c_geom_lss* c_geom_handler::create_lss(float half_length, float radius, uint32_t group, uint32_t material) {
  return adopt(new c_geom_lss(half_length, radius), group, material);
}

// --- registry ---

void c_geom_handler::register_geom(i_geom_placeable* geom) {
  if (geom == nullptr) return;
  geom->handler = this;
  geoms.emplace(geom->serial, util::smartPtr<i_geom_placeable>(geom));
}

void c_geom_handler::destroy_geom(i_geom_placeable* geom) {
  if (geom == nullptr) return;
  geom->set_body(nullptr);
  const auto it = geoms.find(geom->serial);
  if (it == geoms.end() || it->second.get() != geom) return;
  // A geom that outlives its registration must not point at this handler.
  if (geom->handler == this) geom->handler = nullptr;
  geoms.erase(it);
}

void c_geom_handler::destroy_body_geoms(c_body* body) {
  if (body == nullptr) return;
  while (!body->geoms.empty()) destroy_geom(*body->geoms.begin());
}

void c_geom_handler::clear_geoms() {
  for (auto& [serial, geom] : geoms) {
    if (geom->handler == this) geom->handler = nullptr;
  }
  geoms.clear();
  for (geom_bucket& bucket : buckets) {
    bucket.boxes.clear();
    bucket.geoms.clear();
  }
  candidate_pairs.clear();
}

// --- tables ---

void c_geom_handler::set_group_pair(uint32_t i, uint32_t j, uint8_t enable) {
  if (i >= kGroupCount || j >= kGroupCount) return;
  group_pairs[i][j] = enable;
  group_pairs[j][i] = enable;
}

void c_geom_handler::set_surface_pair(uint32_t i, uint32_t j, const surface_pair& record) {
  if (i >= kGroupCount || j >= kGroupCount) return;
  surface_pairs[i][j] = record;
  surface_pairs[j][i] = record;
}

void c_geom_handler::set_surface_pair_flag(uint32_t i, uint32_t j) {
  if (i >= kGroupCount || j >= kGroupCount) return;
  surface_pairs[i][j].flags |= 1;
  surface_pairs[j][i].flags |= 1;
}

void c_geom_handler::mix_surface_pairs() {
  for (int i = 0; i < kGroupCount; ++i) {
    for (int j = 0; j < kGroupCount; ++j) {
      if (i == j) continue;
      const float f = surface_pairs[i][i].friction * surface_pairs[j][j].friction;
      const float r = surface_pairs[i][i].restitution * surface_pairs[j][j].restitution;
      surface_pairs[i][j].friction = static_cast<float>(std::sqrt(static_cast<double>(f)));
      surface_pairs[i][j].restitution = static_cast<float>(std::sqrt(static_cast<double>(r)));
    }
  }
}

const surface_pair& c_geom_handler::get_surface_pair(uint32_t row, uint32_t column) const {
  if (row >= kGroupCount || column >= kGroupCount) return handler_detail::kDefaultSurface;
  return surface_pairs[row][column];
}

// --- passes ---

void c_geom_handler::reset_buckets() {
  for (uint32_t i = 0; i < kGroupCount; ++i) {
    geom_bucket& bucket = buckets[i];
    bucket.self_test = group_pairs[i][i];
    bucket.index = static_cast<uint8_t>(i);
    bucket.boxes.clear();
    bucket.geoms.clear();
  }
}

void c_geom_handler::add_to_bucket(i_geom_placeable* geom) {
  // A group outside the table has no bucket: it takes part in no pair.
  if (geom->group >= kGroupCount) return;
  geom_bucket& bucket = buckets[geom->group];
  if (bucket.boxes.size() + kBoxFloats > bucket.boxes.capacity()) {
    bucket.boxes.reserve(std::bit_ceil(bucket.boxes.size() + kBoxFloats));
  }
  bucket.boxes.insert(bucket.boxes.end(), geom->box, geom->box + kBoxFloats);
  PushGrowing(bucket.geoms, geom);
}

void c_geom_handler::update_geoms() {
  reset_buckets();
  for (auto& [serial, ref] : geoms) {
    i_geom_placeable* geom = ref.get();
    if (geom->type == geom_kind_rcwheel) geom->step();
    if (geom->is_box_stale()) geom->update_all();
    add_to_bucket(geom);
  }
}

void c_geom_handler::update_dynamic_geoms() {
  reset_buckets();
  for (auto& [serial, ref] : geoms) {
    i_geom_placeable* geom = ref.get();
    const c_body* body = geom->get_body();
    if (body != nullptr && body->dynamic) geom->update_all();
    add_to_bucket(geom);
  }
}

void c_geom_handler::test_bucket_self(uint32_t a) {
  const geom_bucket& bucket = buckets[a];
  const uint32_t n = static_cast<uint32_t>(bucket.geoms.size());
  if (bucket.self_test == 0 || n < 2) return;
  const float* boxes = bucket.boxes.data();
  for (uint32_t k = 0; k < n; ++k) {
    for (uint32_t l = k + 1; l < n; ++l) {
      if (!handler_detail::BoxesOverlap(boxes + k * kBoxFloats, boxes + l * kBoxFloats)) continue;
      PushGrowing(candidate_pairs, candidate_entry(a, k));
      PushGrowing(candidate_pairs, candidate_entry(a, l));
    }
  }
}

void c_geom_handler::test_buckets(uint32_t a, uint32_t b) {
  const geom_bucket& first = buckets[a];
  const geom_bucket& second = buckets[b];
  const uint32_t n = static_cast<uint32_t>(first.geoms.size());
  const uint32_t m = static_cast<uint32_t>(second.geoms.size());
  if (n == 0 || m == 0) return;
  for (uint32_t k = 0; k < n; ++k) {
    for (uint32_t l = 0; l < m; ++l) {
      if (!handler_detail::BoxesOverlap(first.boxes.data() + k * kBoxFloats, second.boxes.data() + l * kBoxFloats)) {
        continue;
      }
      PushGrowing(candidate_pairs, candidate_entry(a, k));
      PushGrowing(candidate_pairs, candidate_entry(b, l));
    }
  }
}

int32_t c_geom_handler::find_pairs() {
  candidate_pairs.clear();
  for (uint32_t i = 0; i < kGroupCount - 1; ++i) {
    if (buckets[i].geoms.empty()) continue;
    test_bucket_self(i);
    for (uint32_t j = i + 1; j < kGroupCount; ++j) {
      if (group_pairs[i][j] != 0) test_buckets(i, j);
    }
  }
  test_bucket_self(kGroupCount - 1);
  return static_cast<int32_t>(candidate_pairs.size());
}

i_geom_placeable* c_geom_handler::geom_of_entry(int32_t entry) const {
  const uint32_t e = static_cast<uint32_t>(entry);
  return buckets[e & 31].geoms[e >> 5];
}

void c_geom_handler::collide_pairs() {
  const c_pair_tests& tests = pair_tests != nullptr ? *pair_tests : engine_pair_tests();
  for (size_t p = 0; p + 1 < candidate_pairs.size(); p += 2) {
    i_geom_placeable* a = geom_of_entry(candidate_pairs[p]);
    i_geom_placeable* b = geom_of_entry(candidate_pairs[p + 1]);
    c_body* body_a = a->get_body();
    c_body* body_b = b->get_body();
    if (body_a == body_b) continue;
    if ((b->group & a->collide_mask) == 0 || (b->collide_mask & a->group) == 0) continue;
    const bool awake = (body_a != nullptr && body_a->awake) || (body_b != nullptr && body_b->awake);
    if (!awake) continue;
    if (!collide_geoms(a, b, tests)) continue;
    if (body_a != nullptr) ++body_a->contact_count;
    if (body_b != nullptr) ++body_b->contact_count;
    if (detector_callback && ((a->type | b->type) & kGeomReportFlag) != 0) detector_callback->on_collide(a, b);
  }
}

void c_geom_handler::collide() {
  find_pairs();
  collide_pairs();
}

}  // namespace zqv::phy
