#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/simulation_context.h"
#include "support/log_capture.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;

struct SubstepCase {
  int32_t substeps;
  double timeScale;
  float elapsed;
  int32_t expectedSteps;
};

class SubstepTest : public ::testing::TestWithParam<SubstepCase> {};

TEST_P(SubstepTest, RunsWholeStepsOfTheAccumulatedTime) {
  const SubstepCase c = GetParam();
  XPhysis world;
  world.setSubsteps(c.substeps);
  world.setTimeScale(c.timeScale);
  std::vector<double> postSteps;
  world.setPostStepFunction([&](double dt) { postSteps.push_back(dt); });

  world.update(c.elapsed);
  EXPECT_EQ(world.getStepsThisCall(), c.expectedSteps);
  EXPECT_EQ(static_cast<int32_t>(postSteps.size()), c.expectedSteps);
  if (c.substeps > 0) {
    const float step = static_cast<float>(1.0 / (c.substeps * 60.0));
    EXPECT_FLOAT_EQ(world.getStepLength(), step);
    EXPECT_FLOAT_EQ(world.getDynamicSystem()->get_time_step(), static_cast<float>(c.timeScale * step));
    for (double dt : postSteps) EXPECT_FLOAT_EQ(static_cast<float>(dt), step);
    // What is left is less than one step and waits for the next call.
    EXPECT_LT(world.getAccumulator(), step);
    EXPECT_GE(world.getAccumulator(), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SubstepTest,
                         ::testing::Values(SubstepCase{6, 1.2, 0.001f, 0},        // below one step
                                           SubstepCase{6, 1.2, 1.0f / 60.0f, 6},  // the table's frame
                                           SubstepCase{6, 1.0, 0.1f, 36},         // no upper bound
                                           SubstepCase{1, 1.0, 1.0f / 60.0f, 1},  // one per 1/60 s
                                           SubstepCase{0, 1.0, 1.0f, 0}));        // no step length

TEST(WorldTest, TimeBelowOneStepIsKeptForTheNextCall) {
  XPhysis world;
  world.setSubsteps(6);
  world.update(0.002f);
  EXPECT_EQ(world.getStepsThisCall(), 0);
  EXPECT_FLOAT_EQ(world.getAccumulator(), 0.002f);
  world.update(0.002f);
  EXPECT_EQ(world.getStepsThisCall(), 1);
  EXPECT_NEAR(world.getAccumulator(), 0.004f - 1.0f / 360.0f, 1e-7f);
}

TEST(WorldTest, EachSubstepRunsPreStepThenDetectorThenPostStep) {
  XPhysis world;
  world.setSubsteps(6);
  RecordingDetector detector;
  world.setDetectorCallback(&detector);
  EXPECT_EQ(detector.world, &world);
  std::vector<std::string> order;
  world.setPreStepFunction([&](double) { order.push_back("pre"); });
  world.setPostStepFunction([&](double) { order.push_back("post:" + std::to_string(detector.updates)); });
  world.update(2.0f / 360.0f + 1e-6f);
  EXPECT_EQ(order, (std::vector<std::string>{"pre", "post:1", "pre", "post:2"}));
  EXPECT_FLOAT_EQ(detector.lastDt, 1.0f / 360.0f);
  EXPECT_FLOAT_EQ(detector.lastScale, 1.0f);
}

TEST(WorldTest, ConstructionSetsTheEngineUp) {
  XPhysis world;
  phy::c_dynamic_system* system = world.getDynamicSystem();
  int32_t velocity = 0, position = 0;
  system->get_iterations(velocity, position);
  EXPECT_EQ(velocity, 10);
  EXPECT_EQ(position, 6);
  EXPECT_EQ(system->get_auto_sleep(), 0);
  float time = 0, linear = 0, angular = 0;
  system->get_auto_sleep_params(time, linear, angular);
  EXPECT_FLOAT_EQ(time, 2.0f);
  EXPECT_FLOAT_EQ(linear, 0.5f);
  EXPECT_FLOAT_EQ(angular, 0.5f);

  phy::c_geom_handler* handler = world.getGeomHandler();
  EXPECT_EQ(handler->group_pairs[1][1], 0);
  EXPECT_NE(handler->group_pairs[1][2], 0);
  EXPECT_NE(handler->group_pairs[2][1], 0);
  EXPECT_NE(handler->group_pairs[2][2], 0);
  EXPECT_NE(handler->group_pairs[16][1], 0);
  EXPECT_NE(handler->group_pairs[16][16], 0);
  EXPECT_NE(handler->group_pairs[2][16], 0);
  EXPECT_EQ(handler->group_pairs[0][1], 0);
  EXPECT_EQ(handler->detector_callback.get(), world.getInternalDetector());
  EXPECT_EQ(phy::contact_added_hook, &XPhysis::onEngineContact);

  EXPECT_EQ(world.getContext()->get_worlds().front().get(), system);
  EXPECT_EQ(world.getSubsteps(), 1);
  EXPECT_FLOAT_EQ(world.getBallSpeedLimit(), 300.0f);
  EXPECT_DOUBLE_EQ(world.getTimeScale(), 1.0);
  EXPECT_EQ(world.getDetectorConversion(), 0);
  EXPECT_EQ(world.getDetectorCallback(), nullptr);

  // The anchor: kinematic, shapeless, with a fixed body and no geom.
  XPhysis_Empty* anchor = world.getEmptyObject();
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->getName(), "empty");
  EXPECT_EQ(anchor->getShape(), PHY_SHAPE_EMPTY);
  EXPECT_EQ(anchor->getGeom(), nullptr);
  ASSERT_NE(anchor->getBody(), nullptr);
  EXPECT_EQ(anchor->getBody()->dynamic, 0);
  EXPECT_EQ(world.getOtherList(), std::vector<BPhysis_Object*>{anchor});
}

TEST(WorldTest, EachWorldStepsInAContextOfItsOwnAndTheLastTakesTheContactHook) {
  auto first = std::make_unique<XPhysis>();
  first->setGravity({0, -100, 0});
  auto* resting = new XPhysis_Ball(first.get(), "ball0", PHY_OBJECT_DYNAMICS);
  resting->setPosition({0, 50, 0});
  {
    XPhysis second;
    second.setGravity({0, -100, 0});
    auto* falling = new XPhysis_Ball(&second, "ball0", PHY_OBJECT_DYNAMICS);
    falling->setPosition({0, 50, 0});
    EXPECT_NE(second.getContext(), first->getContext());
    EXPECT_EQ(second.getContext()->get_num_worlds(), 1);
    second.update(0.1f);
    VECTOR3 position;
    falling->getPosition(position);
    EXPECT_LT(position.y, 50.0f) << "the stepped world moved";
    resting->getPosition(position);
    EXPECT_EQ(position.y, 50.0f) << "the other world did not";
  }
  EXPECT_EQ(first->getContext()->get_num_worlds(), 1);
  EXPECT_EQ(phy::contact_added_hook, &XPhysis::onEngineContact) << "the first world still takes contacts";
  first.reset();
  EXPECT_NE(phy::contact_added_hook, &XPhysis::onEngineContact);
}

TEST(WorldTest, ObjectsGoToTheListsOfTheirKind) {
  XPhysis world;
  std::vector<BPhysis_Object*> objects;
  for (int32_t kind = 0; kind <= 6; ++kind)
    objects.push_back(new XPhysis_Object(&world, "o" + std::to_string(kind), kind));
  XPhysis_Empty* anchor = world.getEmptyObject();
  EXPECT_EQ(world.getStaticList(), (std::vector<BPhysis_Object*>{objects[0]}));
  EXPECT_EQ(world.getDynamicList(), (std::vector<BPhysis_Object*>{objects[2], objects[3]}));
  EXPECT_EQ(world.getOtherList(), (std::vector<BPhysis_Object*>{anchor, objects[1], objects[4], objects[5]}));
  EXPECT_EQ(world.getObjectList().size(), 8u);  // kind 6 only here
  EXPECT_EQ(world.findObjectByName("o3"), objects[3]);
  EXPECT_EQ(world.findObjectByName("o"), nullptr);

  delete objects[3];
  EXPECT_EQ(world.getDynamicList(), (std::vector<BPhysis_Object*>{objects[2]}));
  EXPECT_FALSE(world.containsObject(objects[3]));
}

TEST(WorldTest, AnObjectAddedTwiceIsLoggedAndDeletedOnce) {
  LogCapture log(LOG_ERROR);
  {
    XPhysis world;
    auto* ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
    world.addObject(ball);
    EXPECT_EQ(world.getDynamicList().size(), 2u);
  }
  EXPECT_EQ(LogCapture::Count(log.Take(), "FIX ME! Duplicated pointer entry"), 1u);
}

// A ball dropped onto a grid: its contacts reach the detector callback.
class BallOnGridTest : public ::testing::Test {
 protected:
  BallOnGridTest() {
    world.setSubsteps(6);
    world.setGravity({0, -100, 0});
    grid = new GeomObject(&world, "grid", PHY_OBJECT_STATIC, MakeGrid(20));
    ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
    ball->setPosition({3, 0.99f, 2});
  }
  XPhysis world;
  GeomObject* grid;
  XPhysis_Ball* ball;
};

TEST_F(BallOnGridTest, AContactReachesTheDetectorWithBlendedVectorsAndIsConsumed) {
  RecordingDetector detector;
  world.setDetectorCallback(&detector);
  std::vector<ContactRecord> viaFunction;
  world.setContactFunction([&](BPhysis_Object* b, BPhysis_Object* o, const sContactPair& c) {
    viaFunction.push_back({b, o, c});
  });
  world.update(4.0f / 360.0f + 1e-6f);

  ASSERT_FALSE(detector.contacts.empty());
  EXPECT_EQ(detector.contacts.size(), viaFunction.size());
  for (const ContactRecord& r : detector.contacts) {
    EXPECT_EQ(r.ball, ball);
    EXPECT_EQ(r.other, grid);
    // From the ball's centre toward the grid's body at the origin.
    VECTOR3 position;
    ball->getPosition(position);
    EXPECT_TRUE(Near(r.contact.direction, VECTOR3{0, 0, 0}.Sub(position).Normalized(), 1e-2f));
    EXPECT_NEAR(r.contact.normal.Length(), 1.0f, 1e-5f);
    EXPECT_LT(r.contact.normal.y, -0.99f);
  }
  EXPECT_TRUE(world.getContactPairs().empty());
}

TEST_F(BallOnGridTest, WithoutADetectorNothingIsQueuedAndADeletedObjectLeavesNoEntry) {
  world.update(4.0f / 360.0f + 1e-6f);
  EXPECT_TRUE(world.getInternalDetector()->getHitQueue().empty());
  ASSERT_EQ(world.getContactPairs().size(), 1u);
  EXPECT_EQ(world.getContactPairs().entries().front().first, ball);
  EXPECT_EQ(world.getContactPairs().entries().front().second, grid);
  delete grid;
  EXPECT_TRUE(world.getContactPairs().empty());
}

TEST_F(BallOnGridTest, AReportWithoutAnEngineContactCarriesZeroVectors) {
  RecordingDetector detector;
  world.setDetectorCallback(&detector);
  auto* other = new XPhysis_Ball(&world, "ball1", PHY_OBJECT_DYNAMICS);
  world.getInternalDetector()->on_collide(grid->getGeom(), other->getGeom());
  world.getInternalDetector()->on_collide(grid->getGeom(), world.getEmptyObject()->getGeom());
  ASSERT_EQ(world.getInternalDetector()->getHitQueue().size(), 1u);
  const sHitRecord hit = world.getInternalDetector()->getHitQueue().front();
  EXPECT_EQ(hit.ball, other);
  EXPECT_EQ(hit.other, grid);
  EXPECT_TRUE(Near(hit.contact.direction, {0, 0, 0}, 0));
  EXPECT_TRUE(Near(hit.contact.normal, {0, 0, 0}, 0));
}

TEST_F(BallOnGridTest, ReportsPointFromTheBallWhicheverWayThePairComes) {
  RecordingDetector detector;
  world.setDetectorCallback(&detector);
  const sContactPair stored{{0, -1, 0}, {0, -1, 0}};  // engine order: ball first
  for (bool ballFirst : {true, false}) {
    bool inserted = false;
    world.getContactPairs().get(ball, grid, inserted) = stored;
    phy::i_geom* a = ballFirst ? ball->getGeom() : grid->getGeom();
    phy::i_geom* b = ballFirst ? grid->getGeom() : ball->getGeom();
    world.getInternalDetector()->on_collide(a, b);
    ASSERT_EQ(world.getInternalDetector()->getHitQueue().size(), 1u);
    const sHitRecord hit = world.getInternalDetector()->getHitQueue().front();
    world.getInternalDetector()->getHitQueue().clear();
    EXPECT_EQ(hit.ball, ball);
    EXPECT_EQ(hit.other, grid);
    EXPECT_TRUE(Near(hit.contact.direction, {0, -1, 0})) << (ballFirst ? "ball first" : "grid first");
    EXPECT_TRUE(world.getContactPairs().empty());
  }
}

TEST_F(BallOnGridTest, PairsWithoutADynamicBallAreNotReported) {
  RecordingDetector detector;
  world.setDetectorCallback(&detector);
  auto* sphere = new GeomObject(&world, "bumper", PHY_OBJECT_STATIC, 1.0f, {0, 5, 0});
  bool inserted = false;
  world.getContactPairs().get(sphere, grid, inserted) = {{1, 0, 0}, {0, 1, 0}};
  world.getInternalDetector()->on_collide(grid->getGeom(), sphere->getGeom());
  EXPECT_TRUE(world.getInternalDetector()->getHitQueue().empty());
  // The entry is consumed all the same.
  EXPECT_TRUE(world.getContactPairs().empty());
}

TEST(RubberTest, BouncesOnRubberAreDampedBySpeed) {
  struct Case {
    float speed, expected;
  };
  for (const Case& c :
       {Case{7.5f, 0.125f}, Case{15, 0.5f}, Case{40, 0.5f}, Case{80, 0.5f}, Case{160, 0.375f}, Case{0, 0}}) {
    EXPECT_NEAR(XPhysis::dampRubberBounce(0.5f, c.speed), c.expected, 1e-6f) << "speed " << c.speed;
  }
}

TEST(RubberTest, TheContactHookDampsBallOnRubberOnly) {
  XPhysis world;
  auto* ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
  ball->setLinearVelocity({7.5f, 0, 0});
  auto* post = new GeomObject(&world, "post", PHY_OBJECT_STATIC, MakeGrid(1));
  for (const char* material : {"gumi", "kar", "fem"}) {
    post->setMaterial(material);
    for (bool ballFirst : {true, false}) {
      phy::c_contact contact;
      contact.geom1 = ballFirst ? ball->getGeom() : post->getGeom();
      contact.geom2 = ballFirst ? post->getGeom() : ball->getGeom();
      contact.restitution = 0.5f;
      contact.normal = {0, 1, 0};
      XPhysis::onEngineContact(&contact);
      const float expected = std::string(material) == "fem" ? 0.5f : 0.125f;
      EXPECT_NEAR(contact.restitution, expected, 1e-6f) << material << (ballFirst ? " ball first" : " ball second");
    }
  }
}

TEST(ContactPairTest, ContactsOfAPairAreBlended) {
  XPhysis world;
  auto* a = new XPhysis_Ball(&world, "a", PHY_OBJECT_DYNAMICS);
  auto* b = new GeomObject(&world, "b", PHY_OBJECT_STATIC, MakeGrid(1));
  phy::c_contact contact;
  contact.geom1 = a->getGeom();
  contact.geom2 = b->getGeom();
  contact.offset1 = {0, -1, 0};
  contact.offset2 = {-2, 0, 0};  // a at (2, 1, 0) seen from b at the origin
  contact.normal = {0, -1, 0};
  XPhysis::onEngineContact(&contact);
  ASSERT_NE(world.getContactPairs().find(a, b), nullptr);
  const sContactPair first = *world.getContactPairs().find(a, b);
  EXPECT_TRUE(Near(first.direction, VECTOR3{2, -1, 0}.Normalized()));
  EXPECT_TRUE(Near(first.normal, {0, -1, 0}));
  contact.normal = {-1, 0, 0};
  XPhysis::onEngineContact(&contact);
  const sContactPair second = *world.getContactPairs().find(a, b);
  EXPECT_TRUE(Near(second.normal, VECTOR3{-1, -1, 0}.Normalized()));
  EXPECT_TRUE(Near(second.direction, VECTOR3{2, -1, 0}.Normalized()));
}

}  // namespace
