// A figure's place and pose on its route and its turn towards a hit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "figures/soldier.h"
#include "figures_test_support.h"

using namespace zqv;
using namespace zqv::figurestest;

namespace {

void ExpectRow(const MATRIX4& m, int row, float x, float y, float z, float w) {
  EXPECT_NEAR(m.m[4 * row + 0], x, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[4 * row + 1], y, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[4 * row + 2], z, 1e-5f) << "row " << row;
  EXPECT_NEAR(m.m[4 * row + 3], w, 1e-5f) << "row " << row;
}

size_t AssertCount(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find("(ret == false)"); at != std::string::npos; at = text.find("(ret == false)", at + 1)) {
    ++count;
  }
  return count;
}

class Placement : public FiguresFixture {
 protected:
  void StraightRoute(cSoldier& figure, float length) {
    figure.route.addPoint({0, 0, 0});
    figure.route.addPoint({length, 0, 0});
    figure.route.computeControlPoints();
    figure.route.computeLengths();
  }
};

TEST_F(Placement, StraightRouteFacesAlongItAndLiftLowersThePose) {
  cSoldier figure;
  StraightRoute(figure, 10.0f);
  figure.position = {4, 1, 0};
  figure.lift = -5.0f;
  MATRIX4 pose{};
  const VECTOR3 raised = figure.GetPathPose(0.5f, &pose);
  ExpectRow(pose, 0, 0, 0, -1, 0);
  ExpectRow(pose, 1, 0, 1, 0, 0);
  ExpectRow(pose, 2, 1, 0, 0, 0);
  ExpectRow(pose, 3, 4, -4, 0, 1);
  EXPECT_FLOAT_EQ(raised.y, -4.0f);
  EXPECT_NEAR(figure.heading.x, 1.0f, 1e-5f);
}

TEST_F(Placement, PoseSamplesAroundThePhaseInsideTheRoute) {
  struct Case {
    float length, phase, a, b, c;
  } cases[] = {{10, 0, 0, 0.1f, 0.2f}, {10, 1, 9.8f, 9.9f, 10}, {10, 0.5f, 4.9f, 5, 5.1f}, {0, 0.5f, 0, 0, 0}};
  for (const Case& c : cases) {
    float a = -1, b = -1, d = -1;
    cSoldier::PoseDistances(c.length, c.phase, &a, &b, &d);
    EXPECT_NEAR(a, c.a, 1e-5f) << c.length << " " << c.phase;
    EXPECT_NEAR(b, c.b, 1e-5f) << c.length << " " << c.phase;
    EXPECT_NEAR(d, c.c, 1e-5f) << c.length << " " << c.phase;
  }
}

TEST_F(Placement, RoutePointStopsShortOfTheEnd) {
  cSoldier figure;
  StraightRoute(figure, 10.0f);
  EXPECT_NEAR(figure.GetRoutePoint(2.0f).x, 9.9f, 0.05f);
  EXPECT_NEAR(figure.GetRoutePoint(-1.0f).x, 0.0f, 1e-5f);
  // An emptied route gives the origin.
  figure.ReleaseBody();
  EXPECT_EQ(figure.GetRoutePoint(0.5f).x, 0.0f);
}

TEST_F(Placement, HeadingIgnoresShortStepsAndHeights) {
  // Only the step ahead counts when the one behind is too short.
  const MATRIX4 ahead = cSoldier::BuildHeadingRotation({0, 0, 0}, {0, 0, 0.001f}, {0, 5, 3});
  ExpectRow(ahead, 2, 0, 0, 1, 0);
  ExpectRow(ahead, 0, 1, 0, 0, 0);
  // Both too short: zero rotation, no assertion.
  testing::internal::CaptureStderr();
  const MATRIX4 none = cSoldier::BuildHeadingRotation({0, 0, 0}, {0, 0.001f, 0}, {0.001f, 0, 0});
  EXPECT_EQ(AssertCount(testing::internal::GetCapturedStderr()), 0u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(none.m[i], 0.0f) << i;
}

TEST_F(Placement, SourceStraightAboveTurnsNothing) {
  cSoldier figure;
  figure.FaceHitSource({3, 0, 4}, {3, 50, 4});
  for (int row = 0; row < 3; ++row) ExpectRow(figure.hitPose, row, 0, 0, 0, 0);
  ExpectRow(figure.hitPose, 3, 0, 0, 0, 1);
  // Towards +z from any height: a plain turn about the vertical axis.
  figure.FaceHitSource({0, 0, 0}, {0, 30, 10});
  ExpectRow(figure.hitPose, 2, 0, 0, 1, 0);
  // Without energy the pose stays.
  figure.lifeEnergy = 0.0f;
  figure.FaceHitSource({0, 0, 0}, {10, 0, 0});
  ExpectRow(figure.hitPose, 2, 0, 0, 1, 0);
}

TEST_F(Placement, BadValuesAssertOncePerCheck) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Points beyond any float: the rotation's rows are not numbers.
  for (const VECTOR3& bad : {VECTOR3{inf, 0, inf}, VECTOR3{1, 0, 1}}) {
    testing::internal::CaptureStderr();
    cSoldier::BuildHeadingRotation({0, 0, 0}, bad, {inf, 0, 1});
    EXPECT_EQ(AssertCount(testing::internal::GetCapturedStderr()), 1u);
  }
  // A step that is not a number is no step: nothing to turn, no box.
  testing::internal::CaptureStderr();
  const MATRIX4 none = cSoldier::BuildHeadingRotation({0, 0, 0}, {nan, 0, 0}, {1, 0, 0});
  EXPECT_EQ(AssertCount(testing::internal::GetCapturedStderr()), 0u);
  EXPECT_EQ(none.m[8], 0.0f);
}

}  // namespace
