#include "phy/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/fast/fast.h"
#include "phy/joint_kinds.h"
#include "phy_test_util.h"

using namespace zqv;

namespace {

using namespace zqv::phy;
using phy_test::MakeBall;
using phy_test::Near;
using phy_test::PointVelocity;
using phy_test::SameBits;

constexpr float kDt = 1.0f / 60.0f;

// A ball of radius 1 touching a kinematic floor body from above; the
// contact normal points from the ball toward the floor.
class BallOnFloor : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeBall(ball);
    ball->position = {0, 1, 0};
    ball->moved();
    floor->position = {3, -2, 0};
    floor->moved();
  }

  c_contact Touch(float depth = 0) const {
    c_contact c;
    c.body1 = ball;
    c.body2 = floor;
    c.normal = {0, -1, 0};
    c.offset1 = {0, -1, 0};  // the point (0, 0, 0)
    c.offset2 = sub(VECTOR3{0, 0, 0}, floor->position);
    c.depth = depth;
    c.friction_rows = 0;
    compute_tangent_basis(c.normal, c.tangent1, c.tangent2);
    return c;
  }

  // n . (velocity of the floor's point - velocity of the ball's point)
  float RelativeNormalVelocity(const c_contact& c) const {
    return dot(c.normal, sub(PointVelocity(*floor, c.offset2), PointVelocity(*ball, c.offset1)));
  }

  c_dynamic_system world;
  c_body* ball = world.create_dynamic_body();
  c_body* floor = world.create_body();
};

TEST_F(BallOnFloor, RestitutionAgainstAMovingKinematicBody) {
  for (const float e : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(e);
    ball->linear_velocity = {1, -3, 0.5f};
    ball->angular_velocity = {0, 0, 0};
    floor->linear_velocity = {0.2f, 0.5f, 0};  // rising under the ball
    floor->angular_velocity = {0, 0, 0.2f};

    world.begin_step();
    c_contact c = Touch();
    c.restitution = e;
    world.add_contact(c);
    const float before = RelativeNormalVelocity(c);
    ASSERT_LT(before, 0.0f) << "the ball must be approaching";
    world.solve_velocities();
    const float after = RelativeNormalVelocity(c);

    // The row lands at -e times the approach speed, less the softness
    // times its impulse.
    const float impulse = world.solver.rows[0].impulse;
    EXPECT_GT(impulse, 0.0f);
    EXPECT_NEAR(after, -e * before - 0.1f * impulse, 1e-4f);
    EXPECT_NEAR(after, -e * before, 0.01f * (1.0f + e) * -before) << "the softness residual stays under 1%";
  }
}

TEST_F(BallOnFloor, SeparatingContactGetsNoImpulse) {
  ball->linear_velocity = {0, 2, 0};
  world.set_gravity({0, 0, 0});
  world.begin_step();
  world.add_contact(Touch());
  world.solve_velocities();
  EXPECT_EQ(world.solver.rows[0].impulse, 0.0f);
  EXPECT_TRUE(Near(ball->linear_velocity, {0, 2, 0}));
}

struct FrictionCase {
  int32_t rows;
  uint32_t flags;
  float factor;  // bound of each row over friction x normal impulse
};

TEST_F(BallOnFloor, FrictionRowsStayInsideTheirPolygonBound) {
  const FrictionCase cases[] = {{2, 0, 1.0f}, {4, 0, 0.414214f}, {4, 4, 1.0f}, {10, 0, 0.158384f}};
  for (const FrictionCase& fc : cases) {
    SCOPED_TRACE(::testing::Message() << fc.rows << " rows, flags " << fc.flags);
    ball->linear_velocity = {8, -1, 5};  // sliding fast: friction saturates
    ball->angular_velocity = {0, 0, 0};
    floor->linear_velocity = {0, 0, 0};
    floor->angular_velocity = {0, 0, 0};

    world.begin_step();
    c_contact c = Touch();
    c.friction = 0.3f;
    c.anisotropy = 1.0f;
    c.friction_rows = fc.rows;
    c.flags = fc.flags;
    world.add_contact(c);
    world.solve_velocities();

    const auto& rows = world.solver.rows;
    const float normal = rows[0].impulse;
    ASSERT_GT(normal, 0.0f);
    const float bound = fc.factor * c.friction * normal;
    float largest = 0;
    for (int32_t f = 0; f < fc.rows; ++f) {
      const c_constraint_row& row = rows[1 + f];
      EXPECT_EQ(row.friction_row, 0);
      EXPECT_EQ(row.friction_index, f);
      EXPECT_LE(std::fabs(row.impulse), bound * (1 + 1e-5f)) << "row " << f;
      largest = std::max(largest, std::fabs(row.impulse));
    }
    EXPECT_NEAR(largest, bound, bound * 1e-4f) << "a sliding ball saturates friction";
  }
}

TEST(FrictionPolygon, TableRowsGivenAndMonotone) {
  const float full[] = {1.0f, 0.414214f, 0.267949f, 0.198912f, 0.158384f};
  const auto& t = friction_polygon_table().entry;
  for (int set = 0; set < kFrictionRowSets; ++set) {
    const int rows = 2 * (set + 1);
    for (int g = 0; g < kFrictionDirections; ++g) {
      const float want = g <= rows / 2 ? full[set] : 0.0f;
      EXPECT_NEAR(t[set][99][g], want, 1e-6f) << "R " << rows << " g " << g;
      for (int a = 1; a < kFrictionAnisotropySteps; ++a) EXPECT_GE(t[set][a][g], t[set][a - 1][g]);
      if (g >= 1) {
        EXPECT_EQ(t[set][0][g], 0.0f);
      } else {
        EXPECT_NEAR(t[set][0][0], full[set], 1e-6f);
      }
    }
  }
  EXPECT_NEAR(t[0][40][1], 40.0f / 99.0f, 1e-6f) << "two rows: the second tangent scales with the anisotropy";
  EXPECT_NEAR(friction_row_bound(2, 1, 0.4f), 40.0f / 99.0f, 1e-5f);
  EXPECT_NEAR(friction_row_bound(4, 3, 1.0f), 0.414214f, 1e-6f) << "row 3 of 4 uses direction 1";
  EXPECT_NEAR(friction_row_bound(4, 0, 0.0f), 0.414214f, 1e-6f);
}

TEST(RowIteration, UpdateClampAndFrictionScaling) {
  c_solver_context s;
  reset_rows(s, 3, 2);
  auto& r = s.rows;
  // Row 0: a normal row on body 0 along x.
  r[0].jacobian1 = {1, 0, 0, 0, 0, 0};
  r[0].response1 = {2, 0, 0, 0, 0, 0};
  r[0].diagonal = 2;
  r[0].softness = 0.5f;
  r[0].inverse_diagonal = 1 / 2.5f;
  r[0].rhs = -3;
  r[0].body1 = 0;
  r[0].lo = 0;
  r[0].hi = kUnbounded;
  // Row 1: friction on body 1 along y, bounded by 0.5 x row 0.
  r[1].jacobian1 = {0, 1, 0, 0, 0, 0};
  r[1].response1 = {0, 1, 0, 0, 0, 0};
  r[1].diagonal = 1;
  r[1].inverse_diagonal = 1;
  r[1].rhs = 10;
  r[1].body1 = 1;
  r[1].lo = -0.5f;
  r[1].hi = 0.5f;
  r[1].friction_row = 0;
  // Row 2: isotropic friction, same body and direction, friction 0.25.
  r[2] = r[1];
  r[2].isotropic = 2;
  r[2].friction = 0.25f;

  iterate_rows(s, false, 1);
  EXPECT_FLOAT_EQ(r[0].impulse, 1.2f);  // (0 + 3) / 2.5
  EXPECT_FLOAT_EQ(s.delta_velocity[0][0], 2.4f);
  EXPECT_FLOAT_EQ(r[1].impulse, -0.6f) << "clamped to 0.5 x 1.2";
  EXPECT_FLOAT_EQ(r[2].impulse, -0.3f) << "clamped to 0.25 x 1.2";
  EXPECT_FLOAT_EQ(s.delta_velocity[1][1], -0.9f);

  // The position pass clamps by the rows' own bounds.
  const c_constraint_row normal = r[0];
  reset_rows(s, 1, 1);
  s.rows[0] = normal;
  s.rows[0].impulse = 0;
  s.rows[0].lo = -kUnbounded;
  s.rows[0].hi = 0.5f;
  s.rows[0].friction_row = 0;
  iterate_rows(s, true, 3);
  EXPECT_FLOAT_EQ(s.rows[0].impulse, 0.5f);
}

// A row's jacobians, responses, target, diagonal and impulse drawn at
// random, with zeros and signs as the joints' angular rows have them.
void RandomRowTerms(c_constraint_row& row, std::mt19937& rng, std::uniform_real_distribution<float>& value) {
  for (int k = 0; k < 6; ++k) {
    row.jacobian1[k] = rng() % 4 == 0 ? 0.0f : value(rng);
    row.jacobian2[k] = rng() % 4 == 0 ? -0.0f : value(rng);
    row.response1[k] = row.jacobian1[k] * 0.7f;
    row.response2[k] = row.jacobian2[k] * 1.3f;
  }
  row.rhs = rng() % 8 == 0 ? 0.0f : value(rng);
  row.diagonal = std::fabs(value(rng));
  row.softness = 0.1f;
  row.inverse_diagonal = rng() % 10 == 0 ? 0.0f : 1.0f / (row.diagonal + row.softness);
  row.impulse = rng() % 3 == 0 ? value(rng) : 0.0f;
}

// Random inverse masses and inertias, some inertias zero: the per-body
// response scales a build would derive from them.
void RandomResponseScales(c_solver_context& s, std::mt19937& rng, std::uniform_real_distribution<float>& value,
                          size_t bodies) {
  s.response_scales.resize(bodies);
  for (size_t b = 0; b < bodies; ++b) {
    const float m = std::fabs(value(rng));
    const float w = rng() % 5 == 0 ? 0.0f : std::fabs(value(rng));
    s.response_scales[b] = make_response_scale(m, w);
  }
}

// A context holding the built rows, its bodies moving at random (now and
// then at -0).
void LoadBuiltRows(c_solver_context& s, const std::vector<c_constraint_row>& built, int32_t bodies, std::mt19937& rng,
                   std::uniform_real_distribution<float>& value) {
  reset_rows(s, static_cast<int32_t>(built.size()), bodies);
  std::copy(built.begin(), built.end(), s.rows.begin());
  for (c_vector6& v : s.delta_velocity) {
    for (float& x : v) x = rng() % 6 == 0 ? -0.0f : value(rng);
  }
}

// What the fast path's plans put where, over the context's life.
fast::c_pack_coverage Coverage(const c_solver_context& s) {
#if ZQV_PHY_FAST
  return fast::pack_coverage(s);
#else
  (void)s;
  return {};
#endif
}

// A copy of the context (its rows as built, nothing finished) on the
// reference path; the original runs on the fast path.
c_solver_context OnReference(c_solver_context& s) {
  s.fast_path = true;
  c_solver_context reference = s;
  reference.fast_path = false;
  return reference;
}

// The rows and the bodies' velocities of both contexts, bit for bit.
::testing::AssertionResult SameState(const c_solver_context& got, const c_solver_context& want) {
  const ::testing::AssertionResult rows = SameBits(got.rows.data(), want.rows.data(), got.rows.size(), "row");
  if (!rows) return rows;
  return SameBits(got.delta_velocity, want.delta_velocity, "body");
}

TEST(RowIteration, FastPathMatchesTheReferenceBitForBit) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int32_t bodies = 1 + static_cast<int32_t>(rng() % 4);
    const int32_t count = 1 + static_cast<int32_t>(rng() % 40);
    const bool position_pass = rng() % 3 == 0;
    c_solver_context s;
    reset_rows(s, count, bodies);
    // Some passes leave the tail of the budget out of the iteration.
    if (rng() % 4 == 0) s.active_row_count = 1 + static_cast<int32_t>(rng() % count);
    for (c_vector6& v : s.delta_velocity) {
      for (float& x : v) x = value(rng);
    }
    for (int32_t i = 0; i < count; ++i) {
      c_constraint_row& row = s.rows[i];
      const auto pick_body = [&] {
        const uint32_t k = rng() % 5;
        return k < 3 ? static_cast<int32_t>(rng() % bodies) : -1 - static_cast<int32_t>(rng() % 2);
      };
      row.body1 = pick_body();
      row.body2 = pick_body();
      RandomRowTerms(row, rng, value);
      switch (rng() % 4) {
        case 0:
          row.lo = -kUnbounded;
          row.hi = kUnbounded;
          break;
        case 1:
          row.lo = 0;
          row.hi = kUnbounded;
          break;
        default:
          row.lo = value(rng);  // possibly above hi
          row.hi = value(rng);
      }
      if (i > 0 && rng() % 2 == 0) {
        row.friction_row = static_cast<int32_t>(rng() % count);  // earlier, later or itself
        row.isotropic = rng() % 3 == 0 ? 2 : 0;
        row.friction = std::fabs(value(rng));
      }
    }
    // Half the trials finish the rows as a build does, which also packs them.
    const bool finish = trial % 2 == 1;
    if (finish) {
      RandomResponseScales(s, rng, value, static_cast<size_t>(bodies));
      for (c_constraint_row& row : s.rows) {
        row.response1 = {};
        row.response2 = {};
        row.diagonal = 0;
        row.inverse_diagonal = 0;
        row.softness = rng() % 6 == 0 ? 0.0f : 0.1f;  // with a zero jacobian: nothing to invert
        if (rng() % 8 == 0) row.jacobian1 = {};
      }
    }
    c_solver_context reference = OnReference(s);
    const int32_t iterations = 1 + static_cast<int32_t>(rng() % 6);
    for (c_solver_context* c : {&s, &reference}) {
      if (finish) finish_rows(*c, position_pass);
      iterate_rows(*c, position_pass, iterations);
    }
    ASSERT_TRUE(SameState(s, reference));
  }
}

// Rows as builds make them: stretches of one shape over many bodies (so
// rows on one body each run four bodies side by side), friction rows
// reading a row of their own body or one outside their stretch, and now and
// then a row reading another body's row in its stretch or a later row.
TEST(RowIteration, StretchesOverManyBodiesMatchTheReference) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::mt19937 rng(77031);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  int32_t trials_with_quads = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    const int32_t bodies = 1 + static_cast<int32_t>(rng() % 11);
    const bool position_pass = rng() % 3 == 0;
    std::vector<c_constraint_row> built;
    while (built.size() < 8 + rng() % 80) {
      const uint32_t kind = rng() % 8;
      const int32_t dynamic = kind < 5 ? 1 : (kind < 7 ? 2 : 0);
      const bool friction = rng() % 2 == 0;
      const bool isotropic = friction && rng() % 3 == 0;
      const int32_t length = 1 + static_cast<int32_t>(rng() % 14);
      const int32_t begin = static_cast<int32_t>(built.size());
      // A few bodies per stretch, their rows now bunched, now interleaved.
      const int32_t own = 1 + static_cast<int32_t>(rng() % std::min(bodies, 6));
      std::vector<int32_t> pool(own);
      for (int32_t& b : pool) b = static_cast<int32_t>(rng() % bodies);
      const bool bunched = rng() % 2 == 0;
      for (int32_t i = 0; i < length; ++i) {
        c_constraint_row row;
        const int32_t b = pool[bunched ? i * own / length : rng() % own];
        const int32_t kinematic = -1 - static_cast<int32_t>(rng() % 2);
        if (dynamic == 1) {
          const bool first = rng() % 4 != 0;
          row.body1 = first ? b : kinematic;
          row.body2 = first ? kinematic : b;
        } else if (dynamic == 2) {
          row.body1 = b;
          row.body2 = static_cast<int32_t>(rng() % bodies);  // now and then the same body twice
        } else {
          row.body1 = kinematic;
          row.body2 = -1;
        }
        RandomRowTerms(row, rng, value);
        if (rng() % 3 == 0) {
          row.lo = 0;
          row.hi = kUnbounded;
        } else {
          row.lo = value(rng);  // possibly above hi
          row.hi = value(rng);
        }
        if (friction) {
          const int32_t here = static_cast<int32_t>(built.size());
          const uint32_t pick = rng() % 10;
          if (pick < 6 && begin > 0) {
            row.friction_row = static_cast<int32_t>(rng() % begin);  // an earlier stretch
          } else if (pick < 8) {
            // A row of its own stretch: its own body's, or now and then another's.
            row.friction_row = begin + static_cast<int32_t>(rng() % (here - begin + 1));
          } else {
            row.friction_row = here + static_cast<int32_t>(rng() % 3);  // itself or a later row
          }
          row.isotropic = isotropic ? 2 : 0;
          row.friction = std::fabs(value(rng));
        }
        built.push_back(row);
      }
    }
    const int32_t count = static_cast<int32_t>(built.size());
    for (c_constraint_row& row : built) row.friction_row = std::min(row.friction_row, count - 1);

    c_solver_context s;
    reset_rows(s, count, bodies);
    std::copy(built.begin(), built.end(), s.rows.begin());
    if (rng() % 4 == 0) s.active_row_count = 1 + static_cast<int32_t>(rng() % count);
    for (c_vector6& v : s.delta_velocity) {
      for (float& x : v) x = rng() % 6 == 0 ? -0.0f : value(rng);
    }
    const bool finish = trial % 2 == 1;
    if (finish) {
      RandomResponseScales(s, rng, value, static_cast<size_t>(bodies));
      for (c_constraint_row& row : s.rows) {
        row.response1 = {};
        row.response2 = {};
        row.diagonal = 0;
        row.inverse_diagonal = rng() % 7 == 0 ? 0.5f : 0.0f;  // kept where there is nothing to invert
        row.softness = rng() % 6 == 0 ? 0.0f : 0.1f;
        if (rng() % 8 == 0) row.jacobian1 = {};
      }
    }
    c_solver_context reference = OnReference(s);
    const int32_t iterations = 1 + static_cast<int32_t>(rng() % 6);
    // Iterating twice from one pack: the second call packs afresh.
    const int32_t first = iterations / 2;
    for (c_solver_context* c : {&s, &reference}) {
      if (finish) finish_rows(*c, position_pass);
      if (first > 0) iterate_rows(*c, position_pass, first);
      iterate_rows(*c, position_pass, iterations - first);
    }
    trials_with_quads += Coverage(s).quads > 0 ? 1 : 0;
    ASSERT_TRUE(SameState(s, reference));
  }
  EXPECT_GT(trials_with_quads, 200) << "the trials must run rows side by side";
}

// Stretches of one row on each of four bodies, as lone full quads, between
// rows on two bodies, in both passes; iterated from the finished pack and
// then from a fresh one.
TEST(RowIteration, LoneQuadsMatchTheReference) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::mt19937 rng(51377);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  int32_t trials_with_lone_quads = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int32_t bodies = 4 + static_cast<int32_t>(rng() % 6);
    const bool position_pass = rng() % 3 == 0;
    std::vector<c_constraint_row> built;
    const int32_t stretches = 1 + static_cast<int32_t>(rng() % 4);
    for (int32_t k = 0; k < stretches; ++k) {
      // Four different bodies in any order; now and then three or five rows.
      std::vector<int32_t> pool(static_cast<size_t>(bodies));
      for (int32_t b = 0; b < bodies; ++b) pool[static_cast<size_t>(b)] = b;
      std::shuffle(pool.begin(), pool.end(), rng);
      const uint32_t pick = rng() % 8;
      const int32_t length = pick == 0 ? 3 : (pick == 1 ? 5 : 4);
      for (int32_t i = 0; i < length; ++i) {
        c_constraint_row row;
        const int32_t b = pool[static_cast<size_t>(i % 4)];
        const bool first = rng() % 4 != 0;
        row.body1 = first ? b : -1;
        row.body2 = first ? -1 : b;
        RandomRowTerms(row, rng, value);
        row.lo = rng() % 2 == 0 ? 0.0f : value(rng);
        row.hi = rng() % 2 == 0 ? kUnbounded : value(rng);
        built.push_back(row);
      }
      // A row on two bodies closes the stretch.
      c_constraint_row row;
      row.body1 = static_cast<int32_t>(rng() % bodies);
      row.body2 = (row.body1 + 1 + static_cast<int32_t>(rng() % (bodies - 1))) % bodies;
      RandomRowTerms(row, rng, value);
      row.lo = -1.0f;
      row.hi = 1.0f;
      if (rng() % 2 == 0) row.friction_row = static_cast<int32_t>(rng() % built.size());
      built.push_back(row);
    }
    c_solver_context s;
    LoadBuiltRows(s, built, bodies, rng, value);
    RandomResponseScales(s, rng, value, static_cast<size_t>(bodies));
    for (c_constraint_row& row : s.rows) {
      row.response1 = {};
      row.response2 = {};
      row.diagonal = 0;
      row.inverse_diagonal = 0;
      row.softness = rng() % 6 == 0 ? 0.0f : 0.1f;
    }
    c_solver_context reference = OnReference(s);
    const int32_t iterations = 1 + static_cast<int32_t>(rng() % 6);
    const int32_t first = (iterations + 1) / 2;
    for (c_solver_context* c : {&s, &reference}) {
      finish_rows(*c, position_pass);
      iterate_rows(*c, position_pass, first);
      iterate_rows(*c, position_pass, iterations - first);
    }
    trials_with_lone_quads += Coverage(s).lone_quads > 0 ? 1 : 0;
    ASSERT_TRUE(SameState(s, reference));
  }
  EXPECT_GT(trials_with_lone_quads, 150) << "the trials must run lone quads";
}

// Rows as contacts between dynamic bodies make them: a block of normal rows
// on two bodies each, then each contact's friction rows bounded by its
// normal row. Pairs of bodies share bodies now and then, and now and then
// a row has one body twice, so the friction rows run as pair quads, as
// rows one at a time, or split between both.
TEST(RowIteration, RowsOnTwoBodiesMatchTheReference) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  std::mt19937 rng(5150);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  int32_t trials_with_pairs = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int32_t bodies = 2 + static_cast<int32_t>(rng() % 10);
    const int32_t contacts = 1 + static_cast<int32_t>(rng() % 8);
    const int32_t friction_rows = 1 + static_cast<int32_t>(rng() % 4);
    const bool isotropic = rng() % 4 == 0;
    std::vector<c_constraint_row> built;
    for (int32_t k = 0; k < contacts; ++k) {
      c_constraint_row row;
      row.body1 = static_cast<int32_t>(rng() % bodies);
      row.body2 = static_cast<int32_t>(rng() % bodies);
      if (row.body2 == row.body1 && rng() % 4 != 0) row.body2 = (row.body1 + 1) % bodies;
      RandomRowTerms(row, rng, value);
      row.lo = 0;
      row.hi = kUnbounded;
      built.push_back(row);
    }
    for (int32_t k = 0; k < contacts; ++k) {
      for (int32_t f = 0; f < friction_rows; ++f) {
        c_constraint_row row;
        row.body1 = built[k].body1;
        row.body2 = built[k].body2;
        if (rng() % 2 == 0) std::swap(row.body1, row.body2);
        RandomRowTerms(row, rng, value);
        row.lo = -std::fabs(value(rng));
        row.hi = rng() % 5 == 0 ? -row.lo * 0.5f : -row.lo;
        row.friction_row = k;
        row.isotropic = isotropic ? friction_rows : 0;
        row.friction = std::fabs(value(rng));
        built.push_back(row);
      }
    }
    c_solver_context s;
    LoadBuiltRows(s, built, bodies, rng, value);
    // Half the trials finish the rows as a build does; the others leave
    // the packing to the iteration.
    const bool finish = trial % 2 == 1;
    if (finish) RandomResponseScales(s, rng, value, static_cast<size_t>(bodies));
    c_solver_context reference = OnReference(s);
    const int32_t iterations = 1 + static_cast<int32_t>(rng() % 6);
    const int32_t first = iterations / 2;
    for (c_solver_context* c : {&s, &reference}) {
      if (finish) finish_rows(*c, false);
      if (first > 0) iterate_rows(*c, false, first);
      iterate_rows(*c, false, iterations - first);
    }
    trials_with_pairs += Coverage(s).pair_quads > 0 ? 1 : 0;
    ASSERT_TRUE(SameState(s, reference));
  }
  EXPECT_GT(trials_with_pairs, 100) << "the trials must run rows on two bodies side by side";
}

// Bodies run side by side with fewer rows than their neighbours sit idle
// in their lanes: their velocities keep every bit, an infinite value and a
// -0 among them. Lanes all busy at every step answer as the reference too.
TEST(RowIteration, IdleLanesKeepTheirVelocities) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  struct Case {
    std::vector<int32_t> bodies;  // of the rows, in order
    bool infinite;                // body 1 holds an infinite value
  };
  const Case cases[] = {
      {{0, 0, 0, 1, 2, 2, 2}, true},           // three lanes, body 1 idle after one row
      {{0, 0, 0, 1, 2, 2, 2, 3, 3, 3}, true},  // four lanes, body 1 idle
      {{0, 1, 2, 3, 3, 2, 1, 0}, false},       // four lanes busy throughout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodies.size());
    const int32_t count = static_cast<int32_t>(c.bodies.size());
    c_solver_context s;
    reset_rows(s, count, 4);
    for (int32_t r = 0; r < count; ++r) {
      c_constraint_row& row = s.rows[r];
      row.body1 = c.bodies[r];
      row.jacobian1 = {1.0f, 0.5f * r, 0, -1.0f, 0, 0.25f};
      row.response1 = {0.5f, 0.25f, 0, -0.5f, 0, 0.125f};
      row.rhs = 0.3f * r - 1.0f;
      row.diagonal = 1.0f;
      row.inverse_diagonal = 1.0f / 1.1f;
      row.lo = -1.0f;
      row.hi = 1.0f;
    }
    s.delta_velocity[0] = {0.5f, -0.0f, 2.0f, 1.0f, -0.0f, 3.0f};
    s.delta_velocity[1] = {c.infinite ? INFINITY : 1.5f, 1.0f, -0.0f, 3.0f, 4.0f, -0.0f};
    s.delta_velocity[2] = {-1.0f, 2.0f, 0.0f, -0.0f, 1.0f, 1.0f};
    s.delta_velocity[3] = {-0.0f, -2.0f, 0.5f, 0.0f, -1.0f, 2.0f};
    c_solver_context reference = OnReference(s);
    iterate_rows(s, false, 3);
    iterate_rows(reference, false, 3);
    EXPECT_GT(Coverage(s).quads, 0) << "the bodies run side by side";
    if (c.infinite) {
      EXPECT_EQ(s.delta_velocity[1][0], INFINITY);
    }
    EXPECT_TRUE(SameState(s, reference));
  }
}

// Friction rows dealt to the same lanes as the normal rows they read take
// their bounds from the normal rows' quads, also where a lane runs out of
// rows first or a bound is read from past the active rows.
TEST(RowIteration, FrictionQuadsOverTheirNormalQuadsMatchTheReference) {
  if (!kFastPathBuilt) GTEST_SKIP() << "built without the fast path";
  struct Case {
    int32_t friction_rows[4];  // per body
    int32_t isotropic;
    bool tail_inactive;  // the last body's normal row left out of the iteration, after the friction rows
  };
  const Case cases[] = {
      {{2, 2, 2, 2}, 0, false}, {{1, 2, 2, 3}, 0, false}, {{2, 2, 2, 2}, 2, false},
      {{1, 3, 2, 2}, 2, false}, {{2, 2, 2, 2}, 0, true},
  };
  std::mt19937 rng(4242);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    std::vector<c_constraint_row> built;
    const auto add = [&](int32_t body, int32_t friction_row) {
      c_constraint_row row;
      row.body1 = body;
      RandomRowTerms(row, rng, value);
      row.response1 = row.response2 = {};
      row.diagonal = row.inverse_diagonal = 0;
      if (friction_row < 0) {
        row.lo = 0;
        row.hi = kUnbounded;
      } else {
        row.friction_row = friction_row;
        row.isotropic = c.isotropic;
        row.friction = 0.5f;
        row.lo = -0.75f;
        row.hi = 0.75f;
      }
      built.push_back(row);
    };
    // Normal rows first, their friction rows after them; with the tail
    // left out, the last body's normal row comes last.
    const int32_t normals = c.tail_inactive ? 3 : 4;
    for (int32_t b = 0; b < normals; ++b) add(b, -1);
    const int32_t friction_begin = static_cast<int32_t>(built.size());
    int32_t friction_count = 0;
    for (int32_t b = 0; b < 4; ++b) friction_count += c.friction_rows[b];
    const int32_t last_normal = friction_begin + friction_count;
    for (int32_t b = 0; b < 4; ++b) {
      for (int32_t k = 0; k < c.friction_rows[b]; ++k) add(b, b < normals ? b : last_normal);
    }
    if (c.tail_inactive) add(3, -1);
    const int32_t count = static_cast<int32_t>(built.size());

    c_solver_context s;
    reset_rows(s, count, 4);
    std::copy(built.begin(), built.end(), s.rows.begin());
    if (c.tail_inactive) {
      s.rows[static_cast<size_t>(last_normal)].impulse = 0.5f;
      s.active_row_count = count - 1;
    }
    for (c_vector6& v : s.delta_velocity) {
      for (float& x : v) x = value(rng);
    }
    RandomResponseScales(s, rng, value, 4);
    c_solver_context reference = OnReference(s);
    for (c_solver_context* context : {&s, &reference}) {
      finish_rows(*context, false);
      iterate_rows(*context, false, 5);
    }
    EXPECT_GE(Coverage(s).quads, 2) << "the friction rows run side by side too";
    EXPECT_TRUE(SameState(s, reference));
  }
}

TEST(RowIteration, CopiedContextIteratesItsOwnRows) {
  c_solver_context s;
  reset_rows(s, 2, 1);
  s.response_scales = {{{2, 2, 2, 1}, {1, 1, 0, 0}}};
  s.rows[0].body1 = 0;
  s.rows[0].jacobian1 = {1, 0, 0, 0, 0, 0};
  s.rows[0].rhs = -3;
  s.rows[0].lo = -kUnbounded;
  s.rows[0].hi = kUnbounded;
  s.rows[1] = s.rows[0];
  s.rows[1].friction_row = 0;
  finish_rows(s, false);

  // The copy must not move the original's bodies or read its impulses.
  c_solver_context copy = s;
  iterate_rows(copy, false, 2);
  EXPECT_EQ(s.delta_velocity[0][0], 0.0f);
  EXPECT_EQ(s.rows[0].impulse, 0.0f);
  iterate_rows(s, false, 2);
  EXPECT_TRUE(SameBits(copy.rows, s.rows, "row"));
  EXPECT_EQ(copy.delta_velocity, s.delta_velocity);
  EXPECT_GT(s.delta_velocity[0][0], 0.0f);
}

// A context reused from build to build answers as a fresh one: whatever
// the last build left in a row (responses of slots that now have no body,
// body copies) reaches neither the solve nor the finished rows' values.
TEST(RowIteration, ReusedContextSolvesAsAFreshOne) {
  std::mt19937 rng(5150);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  c_solver_context kept;
  for (int trial = 0; trial < 80; ++trial) {
    SCOPED_TRACE(trial);
    const int32_t bodies = 1 + static_cast<int32_t>(rng() % 9);
    const int32_t count = 1 + static_cast<int32_t>(rng() % 60);
    const bool position_pass = rng() % 3 == 0;
    std::vector<c_constraint_row> built(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      c_constraint_row& row = built[static_cast<size_t>(i)];
      const uint32_t kind = rng() % 4;  // body in slot 1, slot 2, both, none
      row.body1 = kind == 0 || kind == 2 ? static_cast<int32_t>(rng() % bodies) : -1;
      row.body2 = kind == 1 || kind == 2 ? static_cast<int32_t>(rng() % bodies) : -1;
      RandomRowTerms(row, rng, value);
      row.response1 = row.response2 = {};
      row.diagonal = row.inverse_diagonal = 0;
      row.impulse = 0;
      row.softness = rng() % 6 == 0 ? 0.0f : 0.1f;
      row.lo = value(rng);
      row.hi = value(rng);
      if (rng() % 2 == 0) row.friction_row = static_cast<int32_t>(rng() % count);
    }
    c_solver_context fresh;
    RandomResponseScales(fresh, rng, value, static_cast<size_t>(bodies));
    kept.response_scales = fresh.response_scales;
    for (c_solver_context* s : {&kept, &fresh}) {
      reset_rows(*s, count, bodies);
      // A build writes every field but those finish_rows works out.
      for (int32_t i = 0; i < count; ++i) {
        c_constraint_row& row = s->rows[static_cast<size_t>(i)];
        const c_constraint_row left = row;
        row = built[static_cast<size_t>(i)];
        row.body1_copy = left.body1_copy;
        row.body2_copy = left.body2_copy;
        row.response1 = left.response1;
        row.response2 = left.response2;
      }
      for (c_vector6& v : s->delta_velocity) v = {0.5f, -1.0f, 0.25f, 2.0f, -0.5f, 1.0f};
      finish_rows(*s, position_pass);
      iterate_rows(*s, position_pass, 4);
    }
    ASSERT_TRUE(SameBits(kept.delta_velocity, fresh.delta_velocity, "body"));
    for (int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(::testing::Message() << "row " << i);
      const c_constraint_row& want = fresh.rows[static_cast<size_t>(i)];
      const c_constraint_row& got = kept.rows[static_cast<size_t>(i)];
      ASSERT_TRUE(SameBits(got.impulse, want.impulse, "impulse"));
      ASSERT_TRUE(SameBits(got.diagonal, want.diagonal, "diagonal"));
      ASSERT_TRUE(SameBits(got.inverse_diagonal, want.inverse_diagonal, "inverse diagonal"));
      ASSERT_EQ(want.body1_copy, got.body1_copy) << "row " << i;
      ASSERT_EQ(want.body2_copy, got.body2_copy) << "row " << i;
      if (want.body1 >= 0) {
        ASSERT_EQ(want.response1, got.response1) << "row " << i;
      }
      if (want.body2 >= 0) {
        ASSERT_EQ(want.response2, got.response2) << "row " << i;
      }
    }
  }
}

TEST(RowBuild, BudgetBlocksAndLayout) {
  c_dynamic_system world;
  world.set_gravity({0, 0, 0});
  c_body* ball = world.create_dynamic_body();
  c_body* other = world.create_dynamic_body();
  c_body* fixed = world.create_body();
  other->position = {5, 0, 0};
  other->moved();
  c_joint_hinge* hinge = world.create_joint_hinge(other, fixed);
  hinge->set_anchor({5, 0, 0});
  hinge->set_axis({0, 0, 1});
  hinge->set_motor_enabled(1);
  hinge->set_limits_enabled(1);  // limits 0 and 0 at angle 0: two limit rows

  world.begin_step();
  c_contact first;
  first.body1 = ball;
  first.body2 = fixed;
  first.normal = {0, -1, 0};
  first.friction_rows = 2;
  first.flags = 1 | 2;
  compute_tangent_basis(first.normal, first.tangent1, first.tangent2);
  c_contact second = first;
  second.body1 = other;
  second.friction_rows = 4;
  second.flags = 0;
  world.add_contact(first);
  world.add_contact(second);
  world.solve_velocities();

  const c_solver_context& s = world.solver;
  // 5 + 2 + 1 joint rows, 6 friction rows, 2 flag rows, 2 normal rows.
  EXPECT_EQ(s.row_count, 18);
  EXPECT_EQ(s.active_row_count, 18);
  EXPECT_EQ(s.row_capacity() & (s.row_capacity() - 1), 0) << "capacity is a power of two";
  EXPECT_EQ(s.row_blocks, (std::vector<int32_t>{0, 2, 9}));
  EXPECT_EQ(s.rows[0].body1, 0);
  EXPECT_EQ(s.rows[0].body2, -1) << "the first kinematic body stands as -1";
  EXPECT_EQ(s.rows[1].body1, 1);
  EXPECT_EQ(s.rows[2].friction_row, 0);
  EXPECT_EQ(s.rows[3].friction_row, 0);
  EXPECT_EQ(s.rows[4].jacobian1[0], 0.0f) << "row 4 is the spin row";
  EXPECT_EQ(s.rows[4].friction_row, -1);
  for (int r = 5; r < 9; ++r) EXPECT_EQ(s.rows[r].friction_row, 1) << r;
  for (int r = 9; r < 17; ++r) EXPECT_EQ(s.rows[r].block, 2) << r;
  // The row reserved by flag 1 is never written and has no effect.
  EXPECT_EQ(s.rows[17].body1_copy, -1);
  EXPECT_EQ(s.rows[17].inverse_diagonal, 0.0f);

  world.begin_step();
  world.solve_positions();
  EXPECT_EQ(world.solver.row_count, 7) << "position pass: hinge rows and limits, no motor, no contacts";
}

TEST(FreeFlight, FollowsTheAnalyticPath) {
  c_dynamic_system world;
  world.set_gravity({0, -10, 0});
  world.set_time_step(kDt);
  c_body* body = world.create_dynamic_body();
  const VECTOR3 x0{0, 5, -1};
  const VECTOR3 v0{2, 3, 1};
  body->position = x0;
  body->linear_velocity = v0;
  body->moved();
  const int n = 60;
  for (int i = 0; i < n; ++i) {
    world.begin_step();
    world.solve_velocities();
    world.begin_step();
    world.solve_positions();
  }
  const float t = n * kDt;
  // Velocity first, then position: the path runs half a step's fall ahead
  // of the parabola at every step.
  const VECTOR3 discrete{x0.x + v0.x * t, x0.y + v0.y * t - 10 * kDt * kDt * n * (n + 1) / 2, x0.z + v0.z * t};
  EXPECT_TRUE(Near(body->position, discrete, 1e-3f));
  const VECTOR3 analytic{x0.x + v0.x * t, x0.y + v0.y * t - 5 * t * t, x0.z + v0.z * t};
  EXPECT_TRUE(Near(body->position, analytic, 10 * kDt * t / 2 + 1e-3f));
  EXPECT_TRUE(Near(body->linear_velocity, {v0.x, v0.y - 10 * t, v0.z}, 1e-3f));
}

TEST(FreeFlight, OnlyKinematicBodiesMoveNothing) {
  c_dynamic_system world;
  c_body* body = world.create_body();
  body->linear_velocity = {1, 0, 0};
  world.begin_step();
  world.solve_velocities();
  EXPECT_TRUE(Near(body->position, {0, 0, 0}, 0));
}

TEST(FreeFlight, KinematicBodiesMoveByTheirOwnVelocity) {
  c_dynamic_system world;
  world.create_dynamic_body();
  c_body* body = world.create_body();
  body->linear_velocity = {6, 0, 0};
  body->angular_velocity = {0, 0, 3};
  world.begin_step();
  world.solve_velocities();
  EXPECT_TRUE(Near(body->position, {6 * kDt, 0, 0}));
  EXPECT_NEAR(body->orientation.z, std::sin(1.5f * kDt), 1e-5f);
  EXPECT_TRUE(Near(body->linear_velocity, {6, 0, 0})) << "no gravity on kinematic bodies";
}

TEST(FreeFlight, SlowBodiesRest) {
  struct RestCase {
    VECTOR3 v, w;
    bool moves;
  };
  const RestCase cases[] = {
      {{0.009f, 0, 0}, {0, 0, 0}, false},
      {{0, 0, 0}, {0, 0.009f, 0}, false},
      {{0.011f, 0, 0}, {0, 0, 0}, true},
      {{0, 0, 0}, {0.011f, 0, 0}, true},
  };
  for (const RestCase& rc : cases) {
    c_dynamic_system world;
    world.set_gravity({0, 0, 0});
    world.set_angular_damping(0);
    c_body* body = world.create_dynamic_body();
    body->linear_velocity = rc.v;
    body->angular_velocity = rc.w;
    const PooledRefPtr token = body->state_token;
    world.begin_step();
    world.solve_velocities();
    EXPECT_EQ(!(body->state_token == token), rc.moves);
    if (!rc.moves) {
      EXPECT_TRUE(Near(body->position, {0, 0, 0}, 0));
      EXPECT_EQ(body->orientation.w, 1.0f);
    }
  }
}

TEST(FreeFlight, SpeedReliefOfTheSlopeGravity) {
  const float degrees5 = 5.0f * 3.14159265f / 180.0f;
  const VECTOR3 g{0, -990 * std::cos(degrees5), -990 * std::sin(degrees5)};
  struct ReliefCase {
    float speed;
    float share;  // of g.z felt
  };
  const ReliefCase cases[] = {{0, 1}, {60, 1}, {65, 1 - (65 + 0.7f * g.z) / 10}, {70.5f, 0.001f}, {200, 0.001f}};
  for (const ReliefCase& rc : cases) {
    SCOPED_TRACE(rc.speed);
    c_dynamic_system world;
    world.set_gravity(g);
    c_body* body = world.create_dynamic_body();
    body->linear_velocity = {rc.speed, 0, 0};
    world.begin_step();
    world.solve_velocities();
    EXPECT_NEAR(body->linear_velocity.z, kDt * g.z * rc.share, 1e-4f);
    EXPECT_NEAR(body->linear_velocity.y, kDt * g.y, 1e-3f) << "only z is relieved";
  }
}

TEST(Forces, LocalForceTorqueAndDamping) {
  c_dynamic_system world;
  world.set_gravity({0, 0, 0});
  world.set_linear_damping(0.5f);
  world.set_angular_damping(0);
  c_body* body = world.create_dynamic_body();
  body->orientation = phy_test::AxisAngle({0, 0, 1}, 90);  // body x is world y
  body->moved();
  body->linear_velocity = {2, 0, 0};
  body->local_force = {1, 0, 0};
  body->local_force_point = {0, 1, 0};
  body->local_force_flags = 1;
  body->extra_force = {0, 0, 3};
  body->extra_force_flags = 1;
  world.begin_step();
  world.solve_velocities();
  // F = R (1, 0, 0) + extra = (0, 1, 3); v += dt (-0.5 v + 20 F).
  EXPECT_TRUE(Near(body->linear_velocity, {2 - kDt * 1.0f, kDt * 20, kDt * 60}, 1e-4f));
  // T = R ((0, 1, 0) x (1, 0, 0)) = (0, 0, -1); w += dt T / 0.0005.
  EXPECT_TRUE(Near(body->angular_velocity, {0, 0, -kDt / 0.0005f}, 1e-3f));
}

TEST_F(BallOnFloor, CorrectionPassMovesButKeepsVelocities) {
  ball->linear_velocity = {0.5f, -0.25f, 0};
  ball->angular_velocity = {0, 1, 0};
  const VECTOR3 start = ball->position;
  world.begin_step();
  world.add_contact(Touch(0.1f));
  world.solve_positions();
  EXPECT_TRUE(Near(ball->linear_velocity, {0.5f, -0.25f, 0}, 0));
  EXPECT_TRUE(Near(ball->angular_velocity, {0, 1, 0}, 0));
  EXPECT_NEAR(ball->position.y - start.y, 0.1f, 0.001f) << "pushed out of the floor";
  EXPECT_NEAR(ball->position.x, start.x, 1e-6f);
}

TEST(WorldStep, SleepingBodiesKeepTheirState) {
  c_dynamic_system world;
  c_body* body = world.create_dynamic_body();
  body->linear_velocity = {1, 0, 0};
  body->awake = 0;
  world.begin_step();
  world.solve_velocities();
  EXPECT_TRUE(Near(body->linear_velocity, {1, 0, 0}, 0));
  EXPECT_TRUE(Near(body->position, {0, 0, 0}, 0));
}

TEST(WorldStep, JointThatLostItsBodiesIsLeftOut) {
  c_dynamic_system world;
  c_body* a = world.create_dynamic_body();
  c_body* b = world.create_body();
  world.create_joint_ball_in_socket(a, b)->set_anchor({0, 1, 0});
  world.clear();
  world.create_dynamic_body();
  world.begin_step();
  world.solve_velocities();
  world.begin_step();
  world.solve_positions();
  EXPECT_TRUE(world.active_joints.empty());
  EXPECT_EQ(world.solver.row_count, 0);
}

TEST(WorldStep, BadInputStaysFinite) {
  c_dynamic_system world;
  c_body* ball = world.create_dynamic_body();
  phy_test::MakeBall(ball);
  ball->linear_velocity = {0, -2, 0};

  world.begin_step();
  c_contact c;
  c.body1 = ball;  // against nothing: a still, unnamed body
  c.normal = {0, -1, 0};
  c.offset1 = {0, -1, 0};
  c.friction = 0.5f;
  compute_tangent_basis(c.normal, c.tangent1, c.tangent2);
  world.add_contact(c);
  world.get_contact(0).friction_rows = 40;  // edited after it was counted
  c.friction_rows = 3;
  world.add_contact(c);
  world.solve_velocities();
  EXPECT_EQ(world.solver.row_count, 2 + 10 + 2) << "rows held to an even count up to 10";
  EXPECT_NEAR(ball->linear_velocity.y, 0.0f, 0.05f) << "stopped by the still body";

  ball->inertia = 0;  // cannot turn
  world.begin_step();
  ball->torque_accumulator = {1, 0, 0};
  world.solve_velocities();
  EXPECT_TRUE(std::isfinite(ball->angular_velocity.x));
  EXPECT_EQ(ball->angular_velocity.x, 0.0f);

  world.set_time_step(0);
  const VECTOR3 at = ball->position;
  ball->linear_velocity = {5, 0, 0};
  world.begin_step();
  world.solve_velocities();
  world.solve_positions();
  EXPECT_TRUE(Near(ball->position, at, 0)) << "a step of no length moves nothing";
}

// Two runs of the same scene, their bodies at different addresses, end
// bit for bit in the same state: what a replay needs.
TEST(WorldStep, ReplaysBitForBit) {
  const auto run = [](int padding) {
    std::vector<std::unique_ptr<char[]>> shift;
    for (int i = 0; i < padding; ++i) shift.emplace_back(new char[48 + 16 * i]);
    c_dynamic_system world;
    world.set_iterations(10, 6);
    world.set_gravity({0, -990, -80});
    c_body* floor = world.create_body();
    std::vector<c_body*> balls;
    for (int i = 0; i < 4; ++i) {
      shift.emplace_back(new char[24 * (i + padding)]);
      c_body* ball = world.create_dynamic_body();
      MakeBall(ball);
      ball->position = {3.0f * i, 1, 0};
      ball->linear_velocity = {1.0f - i, 0, 2};
      ball->moved();
      balls.push_back(ball);
    }
    c_joint_hinge* hinge = world.create_joint_hinge(balls[0], balls[1]);
    hinge->set_anchor({1.5f, 1, 0});
    hinge->set_axis({0, 1, 0});
    world.create_joint_ball_in_socket(balls[2], floor)->set_anchor({6, 4, 0});
    world.create_joint_slider(balls[3], floor)->set_anchor({9, 1, 0});
    for (int step = 0; step < 50; ++step) {
      for (int pass = 0; pass < 2; ++pass) {
        world.begin_step();
        for (c_body* ball : balls) {
          c_contact c;
          c.body1 = ball;
          c.body2 = floor;
          c.normal = {0, -1, 0};
          c.offset1 = {0, -1, 0};
          c.offset2 = {ball->position.x, 0, ball->position.z};
          c.depth = std::max(0.0f, 1 - ball->position.y);
          c.friction = 0.3f;
          c.restitution = 0.4f;
          compute_tangent_basis(c.normal, c.tangent1, c.tangent2);
          world.add_contact(c);
        }
        if (pass == 0) {
          world.solve_velocities();
        } else {
          world.solve_positions();
        }
      }
    }
    std::vector<float> state;
    for (c_body* b : balls) {
      for (const float f : {b->position.x, b->position.y, b->position.z, b->orientation.x, b->orientation.y,
                            b->orientation.z, b->orientation.w, b->linear_velocity.x, b->angular_velocity.y}) {
        state.push_back(f);
      }
    }
    return state;
  };
  const std::vector<float> first = run(0);
  const std::vector<float> second = run(7);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(SameBits(first, second, "state value"));
  for (const float f : first) ASSERT_TRUE(std::isfinite(f));
}

}  // namespace
