#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "../drive_support.h"
#include "minigame/components/object_components.h"

using namespace zqv;
using drive_support::Track;

namespace {

std::vector<std::pair<int32_t, int32_t>> pairIds(const PhysicalWorld& physical) {
  std::vector<std::pair<int32_t, int32_t>> ids;
  for (const auto& pair : physical.contacts) ids.emplace_back(pair.first.get()->id, pair.second.get()->id);
  return ids;
}

std::pair<int32_t, int32_t> byId(const EntityHandle& a, const EntityHandle& b) {
  const int32_t x = a.get()->id;
  const int32_t y = b.get()->id;
  return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

}  // namespace

TEST(ContactFilter, GroupsSoldiersAndDepthSlabs) {
  struct Case {
    const char* name;
    int16_t groupA, groupB;
    uint16_t categoryA, maskB;
    int soldierA, soldierB;  // -1: none, else the collidable byte
    float depthA, depthB;    // NaN: no DepthInfo
    bool collides;
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {"plain", 0, 0, 1, 0xFFFF, -1, -1, none, none, true},
      {"masks apart", 0, 0, 2, 1, -1, -1, none, none, false},
      {"equal positive group beats the masks", 3, 3, 2, 1, -1, -1, none, none, true},
      {"equal negative group", -3, -3, 1, 0xFFFF, -1, -1, none, none, false},
      {"positive group still tests soldiers", 3, 3, 2, 1, 0, -1, none, none, false},
      {"soldier A switched off", 0, 0, 1, 0xFFFF, 0, -1, none, none, false},
      {"soldier B switched off", 0, 0, 1, 0xFFFF, -1, 0, none, none, false},
      {"soldier switched on", 0, 0, 1, 0xFFFF, 1, 1, none, none, true},
      {"slabs just touching", 0, 0, 1, 0xFFFF, -1, -1, 0.0f, 1.0f, true},
      {"slabs apart", 0, 0, 1, 0xFFFF, -1, -1, 0.0f, 1.01f, false},
      {"one side without depth", 0, 0, 1, 0xFFFF, -1, -1, 0.0f, none, true},
  };
  Track track;
  MyContactFilter* filter = track.listener()->filter.get();
  for (const Case& c : cases) {
    EntityHandle a;
    EntityHandle b;
    b2Fixture* fa = Track::addBox(track.addBody(a, b2_staticBody, 0, 0), 1, 1);
    b2Fixture* fb = Track::addBox(track.addBody(b, b2_dynamicBody, 0, 0), 1, 1);
    b2Filter bits;
    bits.groupIndex = c.groupA;
    bits.categoryBits = c.categoryA;
    fa->SetFilterData(bits);
    bits.groupIndex = c.groupB;
    bits.categoryBits = 1;
    bits.maskBits = c.maskB;
    fb->SetFilterData(bits);
    if (c.soldierA >= 0) a.get()->addComponent<extraSoldier>()->collidable = static_cast<uint8_t>(c.soldierA);
    if (c.soldierB >= 0) b.get()->addComponent<extraSoldier>()->collidable = static_cast<uint8_t>(c.soldierB);
    if (!std::isnan(c.depthA)) a.get()->addComponent<DepthInfo>(1.0f, 0.0f, c.depthA);
    if (!std::isnan(c.depthB)) b.get()->addComponent<DepthInfo>(1.0f, 0.0f, c.depthB);
    EXPECT_EQ(filter->ShouldCollide(fa, fb), c.collides) << c.name;
    EXPECT_EQ(filter->ShouldCollide(fb, fa), c.collides) << c.name << ", swapped";
  }

  EntityHandle a;
  EntityHandle b;
  b2Fixture* fa = Track::addBox(track.addBody(a, b2_staticBody, 0, 0), 1, 1);
  b2Fixture* fb = Track::addBox(track.addBody(b, b2_dynamicBody, 0, 0), 1, 1);
  a.get()->addComponent<DepthInfo>(1.0f, 0.0f, none);
  b.get()->addComponent<DepthInfo>(1.0f, 0.0f, 0.0f);
  EXPECT_FALSE(filter->ShouldCollide(fa, fb)) << "a NaN depth never overlaps";
  b.get()->destroy();
  EXPECT_FALSE(filter->ShouldCollide(fa, fb)) << "a body of no live entity";
}

TEST(ContactListener, AWheelsFrictionHoldsWhicheverFixtureComesFirst) {
  for (bool wheelFirst : {true, false}) {
    Track track;
    EntityHandle wheel;
    EntityHandle ground;
    if (!wheelFirst) ground = track.ground(-5, 5, 0);
    b2Body* body = track.addBody(wheel, b2_dynamicBody, 0, 0.29f);
    Track::addCircle(body, 0.3f);
    wheel.get()->addComponent<RigidBody>(body);
    wheel.get()->addComponent<carFriction>()->current = 0.25f;
    if (wheelFirst) ground = track.ground(-5, 5, 0);
    track.stepper->runUpdate(track.world.get(), 1.0 / 60.0);
    const b2Contact* contact = track.physics()->GetContactList();
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(contact->IsTouching());
    EXPECT_FLOAT_EQ(contact->GetFriction(), 0.25f) << (wheelFirst ? "wheel made first" : "ground made first");
  }
  Track track;
  EntityHandle wheel;
  b2Body* body = track.addBody(wheel, b2_dynamicBody, 0, 0.29f);
  Track::addCircle(body, 0.3f);
  wheel.get()->addComponent<RigidBody>(body);
  wheel.get()->addComponent<carFriction>()->current = 0.25f;
  const EntityHandle ground = track.ground(-5, 5, 0);
  ground.get()->addComponent<carFriction>()->current = 0.5f;
  track.stepper->runUpdate(track.world.get(), 1.0 / 60.0);
  EXPECT_FLOAT_EQ(track.physics()->GetContactList()->GetFriction(), 0.5f) << "the higher id's friction wins";
}

TEST(ContactListener, PairsOfTheFrameAreListedOnceWithTheirOwners) {
  Track track;
  // A fast box crosses a thin sensor within one frame's sub-steps: only the
  // listener saw the contact.
  const EntityHandle gate = track.ground(-0.05f, 0.05f, 10);
  gate.get()->getComponent<RigidBody>()->bodies[0]->GetFixtureList()->SetSensor(true);
  EntityHandle bullet;
  b2Body* fast = track.addBody(bullet, b2_dynamicBody, -0.5f, 9.5f);
  Track::addBox(fast, 0.05f, 0.05f);
  fast->SetGravityScale(0);
  fast->SetLinearVelocity(b2Vec2(60, 0));
  bullet.get()->addComponent<RigidBody>(fast);
  // A piece of a compound object falls onto the ground during the frame
  // and stays: listener and walk both find it.
  const EntityHandle owner = track.world->entities->createEntity();
  const EntityHandle ground = track.ground(-5, 5, 0);
  EntityHandle piece;
  b2Body* block = track.addBody(piece, b2_dynamicBody, 0, 0.51f);
  Track::addBox(block, 0.5f, 0.5f);
  piece.get()->addComponent<RigidBody>(block);
  piece.get()->addComponent<Obstackle>(uint8_t{0})->owner = owner;

  track.stepper->runUpdate(track.world.get(), 1.0 / 60.0);
  ASSERT_GT(fast->GetPosition().x, 0.1f) << "the box left the gate";
  std::vector<std::pair<int32_t, int32_t>> expected{byId(gate, bullet), byId(ground, piece), byId(owner, ground)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(pairIds(*track.physical()), expected);
}

TEST(ContactListener, PostSolveReachesTheWorldsHandlersWhileItLives) {
  Track track;
  int solved = 0;
  EventPostSolve::Handler count;
  util::bindFirst(
      +[](int* n, ecs::Entity*, b2Contact*, const b2ContactImpulse*) { ++*n; }, &solved, count);
  const auto link = track.dynamics.get()->connect<EventPostSolve>(count);
  track.ground(-5, 5, 0);
  EntityHandle box;
  Track::addBox(track.addBody(box, b2_dynamicBody, 0, 0.49f), 0.5f, 0.5f);
  track.physics()->Step(1.0f / 700.0f, 8, 4);
  track.physics()->Step(1.0f / 700.0f, 8, 4);
  EXPECT_GT(solved, 0);

  MyContactListener orphan{EntityHandle()};
  const int before = solved;
  orphan.PostSolve(track.physics()->GetContactList(), nullptr);
  orphan.BeginContact(track.physics()->GetContactList());
  EXPECT_EQ(solved, before) << "a dead world entity raises nothing";
}
