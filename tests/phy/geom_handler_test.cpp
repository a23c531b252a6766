#include "phy/geom_handler.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::BoxNear;
using zqv::util::smartPtr;

// Records every pair that reaches the dispatch and answers "touching".
std::vector<std::pair<i_geom*, i_geom*>> g_handler_dispatched;

bool RecordHandlerPair(c_collision_queries&, i_geom* a, i_geom* b) {
  g_handler_dispatched.emplace_back(a, b);
  return true;
}

c_pair_tests PairRecordingTests() {
  c_pair_tests tests;
  for (auto& t : tests.tests) t = &RecordHandlerPair;
  return tests;
}

class CountingDetector : public i_detector_callback {
 public:
  void on_collide(i_geom* a, i_geom* b) override { pairs.emplace_back(a, b); }
  std::vector<std::pair<i_geom*, i_geom*>> pairs;
};

enum class Bodies { separate, same, none, first_free, both_asleep, one_asleep, asleep_and_free };

struct FilterCase {
  const char* name;
  uint32_t group_a, mask_a, group_b, mask_b;
  Bodies bodies;
  bool disable_group_pair;  // set_group_pair(group_a, group_b, 0)
  float gap;                // between the two unit spheres' surfaces
  bool reached;
};

TEST(GeomHandlerFilter, Table) {
  const FilterCase cases[] = {
      {"groups paired, masks match both ways", 1, 2, 2, 1, Bodies::separate, false, -0.5f, true},
      {"group pair switched off", 1, 2, 2, 1, Bodies::separate, true, -0.5f, false},
      {"same group, self test on", 3, 3, 3, 3, Bodies::separate, false, -0.5f, true},
      {"same group, self test off", 3, 3, 3, 3, Bodies::separate, true, -0.5f, false},
      {"first mask misses the second group", 1, 4, 2, 1, Bodies::separate, false, -0.5f, false},
      {"second mask misses the first group", 1, 2, 2, 4, Bodies::separate, false, -0.5f, false},
      {"default filter collides with nothing", 0, 0, 0, 0, Bodies::separate, false, -0.5f, false},
      {"same body", 1, 2, 2, 1, Bodies::same, false, -0.5f, false},
      {"both free-standing", 1, 2, 2, 1, Bodies::none, false, -0.5f, false},
      {"one free, the other awake", 1, 2, 2, 1, Bodies::first_free, false, -0.5f, true},
      {"both asleep", 1, 2, 2, 1, Bodies::both_asleep, false, -0.5f, false},
      {"one asleep, one awake", 1, 2, 2, 1, Bodies::one_asleep, false, -0.5f, true},
      {"asleep and free-standing", 1, 2, 2, 1, Bodies::asleep_and_free, false, -0.5f, false},
      {"boxes apart", 1, 2, 2, 1, Bodies::separate, false, 0.01f, false},
      {"boxes touching", 1, 2, 2, 1, Bodies::separate, false, 0.0f, true},
  };
  const c_pair_tests tests = PairRecordingTests();
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    c_dynamic_system world;
    c_geom_handler handler;
    handler.pair_tests = &tests;
    smartPtr<CountingDetector> detector = new CountingDetector();
    handler.detector_callback = detector.get();
    if (c.disable_group_pair) handler.set_group_pair(c.group_a, c.group_b, 0);

    c_geom_sphere* a = handler.create_sphere(1, c.group_a, 0);
    c_geom_sphere* b = handler.create_sphere(1, c.group_b, 0);
    a->collide_mask = c.mask_a;
    b->collide_mask = c.mask_b;
    b->type |= kGeomReportFlag;
    c_body* body_a = world.create_dynamic_body();
    c_body* body_b = world.create_dynamic_body();
    switch (c.bodies) {
      case Bodies::separate: a->set_body(body_a), b->set_body(body_b); break;
      case Bodies::same: a->set_body(body_a), b->set_body(body_a); break;
      case Bodies::none: break;
      case Bodies::first_free: b->set_body(body_b); break;
      case Bodies::both_asleep:
        a->set_body(body_a), b->set_body(body_b);
        body_a->awake = body_b->awake = 0;
        break;
      case Bodies::one_asleep:
        a->set_body(body_a), b->set_body(body_b);
        body_a->awake = 0;
        break;
      case Bodies::asleep_and_free:
        b->set_body(body_b);
        body_b->awake = 0;
        break;
    }
    // Place by the bodies when there are any, else by the offsets.
    body_b->position = {2 + c.gap, 0, 0};
    body_b->moved();
    if (b->get_body() == nullptr) b->set_offset_position({2 + c.gap, 0, 0});
    if (c.bodies == Bodies::same) b->set_offset_position({2 + c.gap, 0, 0});

    g_handler_dispatched.clear();
    handler.update_geoms();
    handler.collide();
    ASSERT_EQ(g_handler_dispatched.size(), c.reached ? 1u : 0u);
    if (!c.reached) {
      EXPECT_TRUE(detector->pairs.empty());
      continue;
    }
    EXPECT_EQ(g_handler_dispatched[0].first, a);
    EXPECT_EQ(g_handler_dispatched[0].second, b);
    ASSERT_EQ(detector->pairs.size(), 1u);  // b carries the report flag
    EXPECT_EQ(detector->pairs[0].first, a);
    if (a->get_body() != nullptr) {
      EXPECT_EQ(a->get_body()->contact_count, 1);
    }
    if (b->get_body() != nullptr) {
      EXPECT_EQ(b->get_body()->contact_count, 1);
    }
  }
}

// collide leaves out whole bucket pairs whose groups and masks never meet;
// the pairs it dispatches must be exactly those of the full candidate list
// that pass the filter, in the same order.
TEST(GeomHandlerFilter, CollideDispatchesTheFilteredCandidatesInOrder) {
  const c_pair_tests tests = PairRecordingTests();
  std::mt19937 rng(5);
  const uint32_t groups[] = {0, 1, 2, 3, 6, 7};
  for (int scene = 0; scene < 60; ++scene) {
    SCOPED_TRACE(scene);
    c_dynamic_system world;
    c_geom_handler handler;
    handler.pair_tests = &tests;
    c_body* bodies[3] = {world.create_dynamic_body(), world.create_dynamic_body(), world.create_dynamic_body()};
    bodies[2]->awake = 0;
    const int count = 2 + static_cast<int>(rng() % 30);
    for (int n = 0; n < count; ++n) {
      c_geom_sphere* s = handler.create_sphere(0.75f, groups[rng() % 6], 0);
      s->collide_mask = static_cast<uint32_t>(rng() % 16);
      const uint32_t body = rng() % 4;
      if (body < 3) {
        s->set_body(bodies[body]);
        s->set_offset_position({static_cast<float>(rng() % 4), static_cast<float>(rng() % 3), 0});
      } else {
        s->set_offset_position({static_cast<float>(rng() % 4), static_cast<float>(rng() % 3), 0});
      }
    }
    handler.update_geoms();
    handler.find_pairs();
    std::vector<std::pair<i_geom*, i_geom*>> want;
    for (size_t k = 0; k + 1 < handler.candidate_pairs.size(); k += 2) {
      i_geom_placeable* a = handler.geom_of_entry(handler.candidate_pairs[k]);
      i_geom_placeable* b = handler.geom_of_entry(handler.candidate_pairs[k + 1]);
      const c_body* body_a = a->get_body();
      const c_body* body_b = b->get_body();
      if (body_a == body_b) continue;
      if ((b->group & a->collide_mask) == 0 || (b->collide_mask & a->group) == 0) continue;
      if (!((body_a != nullptr && body_a->awake) || (body_b != nullptr && body_b->awake))) continue;
      want.emplace_back(a, b);
    }
    g_handler_dispatched.clear();
    handler.collide();
    EXPECT_EQ(g_handler_dispatched, want);
  }
}

// A test or a callback may change the candidate list during the pass: the
// pass reads it again after each call and ends where an emptied list ends.
c_geom_handler* g_emptied_handler = nullptr;
size_t g_empty_at = 0;

bool EmptyingPairTest(c_collision_queries&, i_geom* a, i_geom* b) {
  g_handler_dispatched.emplace_back(a, b);
  if (g_handler_dispatched.size() == g_empty_at) g_emptied_handler->candidate_pairs.clear();
  return true;
}

class EmptyingDetector : public i_detector_callback {
 public:
  void on_collide(i_geom*, i_geom*) override {
    if (++calls == 1) g_emptied_handler->candidate_pairs.clear();
  }
  int calls = 0;
};

TEST(GeomHandlerFilter, PassEndsWhereATestOrTheCallbackEmptiesTheList) {
  c_pair_tests tests;
  for (auto& t : tests.tests) t = &EmptyingPairTest;
  for (const bool by_callback : {false, true}) {
    SCOPED_TRACE(by_callback ? "callback" : "test");
    c_dynamic_system world;
    c_geom_handler handler;
    handler.pair_tests = &tests;
    g_emptied_handler = &handler;
    g_empty_at = by_callback ? 0 : 2;
    smartPtr<EmptyingDetector> detector = new EmptyingDetector();
    if (by_callback) handler.detector_callback = detector.get();
    for (int n = 0; n < 4; ++n) {
      c_geom_sphere* s = handler.create_sphere(1, 3, 0);
      s->collide_mask = 3;
      s->type |= kGeomReportFlag;
      s->set_body(world.create_dynamic_body());
    }
    handler.update_geoms();
    ASSERT_EQ(handler.find_pairs(), 12);  // every pair of the four overlaps
    g_handler_dispatched.clear();
    handler.collide_pairs();
    EXPECT_EQ(g_handler_dispatched.size(), by_callback ? 1u : 2u);
    EXPECT_EQ(detector->calls, by_callback ? 1 : 0);
  }
}

TEST(GeomHandler, CandidateOrderFollowsBucketsThenCreation) {
  c_geom_handler handler;
  // Everything overlaps everything; groups 2, 0, 2, 5, 0 in creation order.
  std::vector<c_geom_sphere*> g;
  for (uint32_t group : {2u, 0u, 2u, 5u, 0u}) g.push_back(handler.create_sphere(1, group, 0));
  handler.set_group_pair(0, 5, 0);
  handler.update_geoms();
  ASSERT_EQ(handler.count_pairs(), 8);
  std::vector<std::pair<i_geom*, i_geom*>> got;
  for (size_t k = 0; k < handler.candidate_pairs.size(); k += 2) {
    got.emplace_back(handler.geom_of_entry(handler.candidate_pairs[k]),
                     handler.geom_of_entry(handler.candidate_pairs[k + 1]));
  }
  const std::vector<std::pair<i_geom*, i_geom*>> want = {
      {g[1], g[4]},                // bucket 0 with itself
      {g[1], g[0]}, {g[1], g[2]},  // bucket 0 against bucket 2
      {g[4], g[0]}, {g[4], g[2]},  // (bucket 0 against 5 is off)
      {g[0], g[2]},                // bucket 2 with itself
      {g[0], g[3]}, {g[2], g[3]},  // bucket 2 against bucket 5
  };
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].first, want[k].first) << k;
    EXPECT_EQ(got[k].second, want[k].second) << k;
  }
  EXPECT_EQ(handler.candidate_pairs[0], candidate_entry(0, 0));
  EXPECT_EQ(handler.candidate_pairs[1], candidate_entry(0, 1));
}

TEST(GeomHandler, UpdatePassesStepWheelsAndRefreshStaleBoxes) {
  c_dynamic_system world;
  c_geom_handler handler;
  c_body* dynamic_body = world.create_dynamic_body();
  c_body* kinematic_body = world.create_body();
  c_geom_rcwheel* wheel = handler.create_rcwheel({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 0.5f, 1, 1, 0);
  c_geom_rcwheel* flagged = handler.create_rcwheel({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 0.5f, 1, 1, 0);
  flagged->type |= kGeomReportFlag;
  wheel->current_length = 0.25f;
  flagged->current_length = 0.25f;
  c_geom_sphere* on_dynamic = handler.create_sphere(1, 1, 0);
  c_geom_sphere* on_kinematic = handler.create_sphere(1, 1, 0);
  on_dynamic->set_body(dynamic_body);
  on_kinematic->set_body(kinematic_body);

  handler.update_geoms();
  EXPECT_EQ(wheel->current_length, 1.0f);     // stepped
  EXPECT_EQ(flagged->current_length, 0.25f);  // a flagged wheel is not
  EXPECT_TRUE(BoxNear(on_dynamic->box, {-1, -1, -1, 1, 1, 1}));
  ASSERT_EQ(handler.buckets[1].geoms.size(), 4u);
  EXPECT_EQ(handler.buckets[1].geoms[0], wheel);  // creation order
  EXPECT_EQ(handler.buckets[1].self_test, 1u);
  EXPECT_EQ(handler.buckets[1].index, 1);

  // The correction pass refreshes only geoms of dynamic bodies.
  dynamic_body->position = {5, 0, 0};
  dynamic_body->moved();
  kinematic_body->position = {0, 5, 0};
  kinematic_body->moved();
  wheel->current_length = 0.25f;
  handler.update_dynamic_geoms();
  EXPECT_EQ(wheel->current_length, 0.25f);
  float copy[kBoxFloats];
  handler.buckets[1].get_box(2, copy);
  EXPECT_TRUE(BoxNear(copy, {4, -1, -1, 6, 1, 1}));
  handler.buckets[1].get_box(3, copy);
  EXPECT_TRUE(BoxNear(copy, {-1, -1, -1, 1, 1, 1}));
  handler.update_geoms();
  handler.buckets[1].get_box(3, copy);
  EXPECT_TRUE(BoxNear(copy, {-1, 4, -1, 1, 6, 1}));
}

TEST(GeomHandler, SurfaceAndGroupTables) {
  c_geom_handler handler;
  EXPECT_EQ(handler.group_pairs[7][30], 1);
  const surface_pair& fresh = handler.get_surface_pair(3, 4);
  EXPECT_EQ(fresh.flags, 1u);
  EXPECT_FLOAT_EQ(fresh.friction, 0.2f);
  EXPECT_FLOAT_EQ(fresh.anisotropy, 1.0f);
  EXPECT_FLOAT_EQ(fresh.restitution, 0.4f);

  handler.set_group_pair(4, 9, 0);
  EXPECT_EQ(handler.group_pairs[9][4], 0);
  handler.set_group_pair(40, 9, 0);  // outside the table: ignored

  surface_pair ice{0, 0.04f, 1.0f, 0.09f};
  surface_pair rubber{0, 1.0f, 1.0f, 1.0f};
  handler.set_surface_pair(2, 2, ice);
  handler.set_surface_pair(5, 5, rubber);
  handler.set_surface_pair_flag(2, 5);
  handler.mix_surface_pairs();
  EXPECT_FLOAT_EQ(handler.surface_pairs[2][5].friction, 0.2f);
  EXPECT_FLOAT_EQ(handler.surface_pairs[5][2].friction, 0.2f);
  EXPECT_FLOAT_EQ(handler.surface_pairs[2][5].restitution, 0.3f);
  EXPECT_EQ(handler.surface_pairs[5][2].flags, 1u);
  EXPECT_FLOAT_EQ(handler.surface_pairs[2][2].friction, 0.04f);  // the diagonal stays
  EXPECT_EQ(handler.surface_pairs[2][2].flags, 0u);
  EXPECT_FLOAT_EQ(handler.get_surface_pair(2, 40).friction, 0.2f);  // default record
}

TEST(GeomHandler, RegistryAndDestruction) {
  c_dynamic_system world;
  c_geom_handler handler;
  c_body* body = world.create_dynamic_body();
  c_geom_sphere* kept = handler.create_sphere(1, 1, 0);
  smartPtr<c_geom_sphere> outside = kept;  // a caller's own reference
  kept->set_body(body);
  c_geom_box* box = handler.create_box({1, 1, 1}, 1, 0);
  box->set_body(body);
  c_geom_sphere* loose = handler.create_sphere(1, 1, 0);
  EXPECT_EQ(kept->handler, &handler);
  EXPECT_EQ(handler.get_num_geoms(), 3);
  handler.register_geom(kept);  // already there
  EXPECT_EQ(handler.get_num_geoms(), 3);

  handler.destroy_geom(kept);
  EXPECT_EQ(handler.get_num_geoms(), 2);
  EXPECT_EQ(outside->get_body(), nullptr);  // detached, and alive
  EXPECT_EQ(outside->count, 1);
  EXPECT_EQ(outside->handler, nullptr);
  EXPECT_EQ(body->geoms.size(), 1u);
  handler.destroy_geom(nullptr);

  handler.destroy_body_geoms(body);
  EXPECT_TRUE(body->geoms.empty());
  EXPECT_EQ(handler.get_num_geoms(), 1);
  handler.destroy_body_geoms(nullptr);

  // A group outside the table takes part in no pair.
  loose->group = 40;
  c_geom_sphere* other = handler.create_sphere(1, 1, 0);
  handler.update_geoms();
  EXPECT_EQ(handler.count_pairs(), 0);
  EXPECT_EQ(handler.buckets[1].geoms.size(), 1u);
  EXPECT_EQ(other->handler, &handler);
}

TEST(GeomHandler, RayAgainstMeshThroughTheEnginesQueries) {
  c_dynamic_system world;
  c_geom_handler handler;
  smartPtr<CountingDetector> detector = new CountingDetector();
  handler.detector_callback = detector.get();
  smartPtr<c_mesh> mesh = new c_mesh();
  mesh->make_grid(2, 2, 2, 2, {0, 0, 0});
  ASSERT_TRUE(mesh->build());
  c_geom_mesh* floor = handler.create_mesh(mesh, 2, 0);
  floor->collide_mask = 1;
  floor->set_body(world.create_body());
  c_geom_ray* hitting = handler.create_ray({0.3f, 1, 0.2f}, {0, -1, 0}, 2, 1, 0);
  c_geom_ray* short_ray = handler.create_ray({-0.3f, 1, 0.2f}, {0, -1, 0}, 0.5f, 1, 0);
  for (c_geom_ray* r : {hitting, short_ray}) {
    r->collide_mask = 2;
    r->type |= kGeomReportFlag;  // free-standing: the floor's body is awake
  }
  handler.update_geoms();
  EXPECT_EQ(handler.count_pairs(), 1);  // the short ray's box stops above the floor
  short_ray->length = 1.5f;
  short_ray->set_offset_position({-0.3f, 1, 0.2f});  // new box
  handler.update_geoms();
  EXPECT_EQ(handler.count_pairs(), 2);
  short_ray->set_offset_position({-0.3f, 1.6f, 0.2f});  // box reaches, ray does not
  handler.update_geoms();
  EXPECT_EQ(handler.count_pairs(), 1);
  short_ray->set_offset_position({-0.3f, 1.5f, 0.2f});  // exactly reaches
  handler.update_geoms();
  handler.collide();
  ASSERT_EQ(detector->pairs.size(), 2u);
  // Group 1 (the rays) comes first, in creation order.
  EXPECT_EQ(detector->pairs[0].first, hitting);
  EXPECT_EQ(detector->pairs[0].second, floor);
  EXPECT_EQ(detector->pairs[1].first, short_ray);
  EXPECT_EQ(floor->get_body()->contact_count, 2);
}

TEST(GeomMesh, BoxFollowsTheMeshBoundsAndPose) {
  c_geom_handler handler;
  smartPtr<c_mesh> mesh = new c_mesh();
  const float verts[9] = {0, 0, 0, 2, 0, 0, 0, 1, 3};
  const uint32_t tris[3] = {0, 1, 2};
  mesh->set_vertices(verts, 3, 12);
  mesh->set_triangles(tris, 1, 12);
  ASSERT_TRUE(mesh->build());
  c_geom_mesh* geom = handler.create_mesh(mesh, 1, 0);
  EXPECT_EQ(geom->type, geom_kind_mesh);
  EXPECT_EQ(mesh->count, 2);  // the test's reference and the geom's
  float local[6];
  EXPECT_TRUE(BoxNear(geom->get_local_box(local), {0, 0, 0, 2, 1, 3}));
  EXPECT_TRUE(BoxNear(geom->get_box(), {0, 0, 0, 2, 1, 3}));
  geom->set_offset_orientation(phy_test::AxisAngle({0, 0, 1}, 90));  // x to y
  geom->set_offset_position({10, 0, 0});
  EXPECT_TRUE(geom->is_box_stale());
  EXPECT_TRUE(BoxNear(geom->get_box(), {9, 0, 0, 10, 2, 3}));
  EXPECT_FALSE(geom->is_box_stale());

  // Without a mesh: the whole space as local box, the world box untouched.
  c_geom_mesh* bare = handler.create_mesh(nullptr, 1, 0);
  EXPECT_TRUE(BoxNear(bare->get_local_box(local), {-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}));
  EXPECT_TRUE(BoxNear(bare->get_box(), {0, 0, 0, 0, 0, 0}));
  handler.destroy_geom(geom);
  EXPECT_EQ(mesh->count, 1);
}

TEST(GeomHandler, SteadySceneKeepsItsStorageFromPassToPass) {
  c_dynamic_system world;
  c_geom_handler handler;
  c_body* body = world.create_dynamic_body();
  for (int i = 0; i < 20; ++i) {
    c_geom_sphere* s = handler.create_sphere(1, static_cast<uint32_t>(i % 3), 0);
    s->collide_mask = 7;
    if (i % 2) s->set_body(body);
  }
  handler.update_geoms();
  handler.collide();
  const int32_t* candidates = handler.candidate_pairs.data();
  const size_t count = handler.candidate_pairs.size();
  const c_box_block* boxes = handler.buckets[1].blocks.data();
  for (int step = 0; step < 5; ++step) {
    body->position = {0.01f * step, 0, 0};
    body->moved();
    handler.update_geoms();
    handler.collide();
    handler.update_dynamic_geoms();
    handler.collide();
  }
  EXPECT_EQ(handler.candidate_pairs.data(), candidates);
  EXPECT_EQ(handler.candidate_pairs.size(), count);
  EXPECT_EQ(handler.buckets[1].blocks.data(), boxes);
}

}  // namespace
