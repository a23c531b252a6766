// Contacts recorded into physics snapshots and replayed into the script:
// playback fires the same points as the live run.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "script/detector_callback.h"
#include "script/script_test_support.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class ContactReplay : public ScriptFixture {
 protected:
  ContactReplay() {
    world.setSubsteps(kSubsteps);
    world.setGravity({0, -100, 0});
    Load(Event("standard", "unused", ""),
         "<standard><point id=\"target\">" + Add("target_hits") + "</point></standard>");
    script->setPhysics(&world);
    new tablephy_test::GeomObject(&world, "target", PHY_OBJECT_STATIC, tablephy_test::MakeGrid(20), Mesh("target"));
    ball = Ball("ball0");
    script->setBall(0, ball);
    Var("ball_usage[0]")->SetInt(0);
    world.setPostStepFunction([this](double) { ++substep; });
    world.setContactFunction([this](BPhysis_Object* b, BPhysis_Object* o, const sContactPair&) {
      frames.back()->addContact(b, o, static_cast<uint8_t>(substep));
    });
  }

  static constexpr int kSubsteps = 6;
  BPhysis_Object* ball = nullptr;
  int substep = 0;
  std::vector<std::unique_ptr<BPhysis_ReWind>> frames;
};

TEST_F(ContactReplay, PlaybackFiresTheSamePointsAsTheLiveRun) {
  ball->setPosition({3, 0.99f, 2});
  for (int frame = 0; frame < 30; ++frame) {
    frames.push_back(std::make_unique<BPhysis_ReWind>());
    substep = 0;
    world.update(1.0f / 60.0f);
  }
  const int32_t live = Int("target_hits");
  ASSERT_EQ(live, 1);
  size_t recorded = 0;
  for (const auto& f : frames) recorded += f->getState()->contacts.size();
  ASSERT_GT(recorded, 1u) << "the resting ball touched the target in many substeps";

  // Away long enough for the touch to end, then the frames replayed with
  // the world still: the callback ticks after every substep as it would.
  world.setContactFunction(nullptr);
  ball->setPosition({100, 1000, 0});
  ball->setLinearVelocity({0, 0, 0});
  for (int i = 0; i < 30; ++i) world.update(1.0f / 60.0f);
  ASSERT_FALSE(script->getDetectorCallback()->isTouching(ball, world.findObjectByName("target")));
  world.setGravity({0, 0, 0});
  Var("target_hits")->SetInt(0);
  c_XMLPhy_detector_callback* detector = script->getDetectorCallback();
  for (const auto& f : frames) {
    for (int s = 0; s < kSubsteps; ++s) {
      f->replayContacts(world, static_cast<uint8_t>(s));
      detector->update(1.0f / 360.0f, 1.0f);
    }
  }
  EXPECT_EQ(Int("target_hits"), live);
}

}  // namespace
