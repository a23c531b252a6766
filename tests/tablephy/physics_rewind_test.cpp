#include "tablephy/physics_rewind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "fs/half_float.h"
#include "phy/body.h"
#include "rewind_test_util.h"
#include "tablephy/engine_convert.h"
#include "tablephy/name_id.h"
#include "tablephy/physics_joint.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;
using namespace rewind_test;

uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

const sReWindObject* FindRecord(const BPhysis_ReWind& entry, const std::string& name) {
  for (const sReWindObject& r : entry.getState()->objects) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

TEST(PhysicsReWind, ABallAndABoxWriteTheirRecordsBesideTheAnchor) {
  XPhysis world;
  auto* ball = new XPhysis_Ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  ball->setSize(1.5f);
  ball->setPosition({1.0f, -2.5f, 3.0f});
  ball->setLinearVelocity({0.1f, -7.3f, 12.25f});
  ball->setAngularVelocity({4.0f, 0.5f, -1.0f});
  new XPhysis_Box(&world, "box", PHY_OBJECT_DYNAMICS, nullptr);

  BPhysis_ReWind entry;
  entry.capture(world);
  const auto& objects = entry.getState()->objects;
  ASSERT_EQ(objects.size(), 3u);
  // The anchor is shapeless and recorded too: the table moves it when nudged.
  EXPECT_EQ(objects[0].name, "empty");
  EXPECT_EQ(objects[0].shape, PHY_SHAPE_EMPTY);
  EXPECT_EQ(objects[0].object, world.getEmptyObject());
  EXPECT_EQ(Saved(entry).size(), 2u + 3 * 51 + 2 + 2);

  // Without the anchor: 2 + 51 + 51 + 2 + 2.
  entry.getState()->objects.erase(entry.getState()->objects.begin());
  const Bytes bytes = Saved(entry);
  ASSERT_EQ(bytes.size(), 108u);
  EXPECT_EQ(U16(bytes, 0), 2);
  // The ball's record, field by field.
  size_t at = 2;
  EXPECT_EQ(U32(bytes, at), cNameId::HashOf("ball"));
  EXPECT_EQ(bytes[at + 4], cNameId::CheckOf("ball"));
  EXPECT_EQ(U16(bytes, at + 5), FloatToHalf(1.0f));
  EXPECT_EQ(U16(bytes, at + 7), FloatToHalf(-2.5f));
  EXPECT_EQ(U16(bytes, at + 9), FloatToHalf(3.0f));
  float linear[3];
  std::memcpy(linear, bytes.data() + at + 11, 12);
  EXPECT_EQ(linear[1], -7.3f) << "linear velocities keep full precision";
  EXPECT_EQ(U16(bytes, at + 23), FloatToHalf(4.0f));
  EXPECT_EQ(U16(bytes, at + 29), PHY_SHAPE_BALL);
  EXPECT_EQ(U16(bytes, at + 31), FloatToHalf(1.5f));
  EXPECT_EQ(U32(bytes, at + 33), 2u) << "category";
  EXPECT_EQ(U32(bytes, at + 37), 3u) << "mask";
  EXPECT_EQ(U16(bytes, at + 47), 0x3C00) << "w of the identity";
  EXPECT_EQ(bytes[at + 49], 0) << "turns";
  EXPECT_EQ(bytes[at + 50], 0) << "joints";
  // The box: shape 2, size 1, no geom so no collision bits.
  at += 51;
  EXPECT_EQ(U32(bytes, at), cNameId::HashOf("box"));
  EXPECT_EQ(U16(bytes, at + 29), PHY_SHAPE_BOX);
  EXPECT_EQ(U16(bytes, at + 31), 0x3C00);
  EXPECT_EQ(U32(bytes, at + 33), 0u);

  auto back = Loaded(bytes);
  ASSERT_EQ(back->getState()->objects.size(), 2u);
  const sReWindObject& r = back->getState()->objects[0];
  EXPECT_EQ(r.object, nullptr) << "bytes name objects, never point at them";
  EXPECT_EQ(r.name, "ball");
  EXPECT_TRUE(Near(r.position, {1.0f, -2.5f, 3.0f}, 0.0f));
  EXPECT_TRUE(Near(r.linearVelocity, {0.1f, -7.3f, 12.25f}, 0.0f));
  EXPECT_TRUE(Near(r.angularVelocity, {4.0f, 0.5f, -1.0f}, 0.0f));
  EXPECT_EQ(r.size, 1.5f);
  EXPECT_EQ(r.shape, PHY_SHAPE_BALL);
  EXPECT_EQ(back->getState()->objects[1].name, "box");
  EXPECT_EQ(Saved(*back), bytes) << "what was read writes the same bytes";
}

TEST(PhysicsReWind, HalfFieldsTruncateAndOverflowToInfinity) {
  XPhysis world;
  auto* ball = new XPhysis_Ball(&world, "far_ball", PHY_OBJECT_DYNAMICS);
  ball->setPosition({70000.0f, 0.1f, -70000.0f});
  ball->setAngularVelocity({0.1f, 0, 0});
  BPhysis_ReWind entry;
  entry.capture(world);
  auto back = Loaded(Saved(entry));
  const sReWindObject* r = FindRecord(*back, "far_ball");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->position.x, INFINITY);
  EXPECT_EQ(r->position.z, -INFINITY);
  EXPECT_EQ(r->position.y, 0.099975586f);
  EXPECT_EQ(r->angularVelocity.x, 0.099975586f);
}

TEST(PhysicsReWind, CaptureTakesDynamicAndShapelessObjectsOnly) {
  XPhysis world;
  new GeomObject(&world, "playfield", PHY_OBJECT_STATIC, MakeGrid(4));
  new XPhysis_Object(&world, "lift", PHY_OBJECT_KINEMATICS);
  new XPhysis_Object(&world, "ghost", PHY_OBJECT_DYNAMICS_INVISIBLE);
  new GeomObject(&world, "sensor", PHY_OBJECT_DETECTOR_VISIBLE, 1.0f, {0, 0, 0});
  new XPhysis_Ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  BPhysis_ReWind entry;
  entry.capture(world);
  std::vector<std::string> names;
  for (const sReWindObject& r : entry.getState()->objects) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "ball"}));
  entry.capture(world);
  EXPECT_EQ(entry.getState()->objects.size(), 4u) << "a second capture appends";
  entry.reset();
  EXPECT_TRUE(entry.getState()->objects.empty());
}

TEST(PhysicsReWind, OrientationComesFromTheBodyElseTheGeom) {
  XPhysis world;
  const MATRIX4 placed = Rigid(90, {2, 0, 5});
  QUATERNION want;
  XQuaternionFromMatrix(&want, placed);

  auto* ball = new XPhysis_Ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  ball->setMatrix(placed);
  auto* loose = new GeomObject(&world, "free", PHY_OBJECT_DYNAMICS_INVISIBLE, 1.0f, {0, 0, 0});
  ASSERT_EQ(loose->getBody(), nullptr);
  loose->getGeom()->set_offset_orientation(ToEngineOrientation(placed));
  XPhysis_Object bare(&world);

  for (XPhysis_Object* object : {static_cast<XPhysis_Object*>(ball), static_cast<XPhysis_Object*>(loose)}) {
    MATRIX4 rotation;
    object->getRotation(rotation);
    SCOPED_TRACE(object->getName());
    EXPECT_TRUE(MatrixNear(rotation, Rigid(90, {0, 0, 0}), 1e-6f));
  }
  MATRIX4 rotation;
  bare.getRotation(rotation);
  EXPECT_TRUE(MatrixNear(rotation, Identity())) << "neither body nor geom";

  BPhysis_ReWind entry;
  entry.capture(world);
  const sReWindObject* r = FindRecord(entry, "ball");
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(r->orientation.x, want.x, 1e-6f);
  EXPECT_NEAR(r->orientation.y, want.y, 1e-6f);
  EXPECT_NEAR(r->orientation.z, want.z, 1e-6f);
  EXPECT_NEAR(r->orientation.w, want.w, 1e-6f);
}

TEST(PhysicsReWind, ASpinnerKeepsItsTurnsAndJointSettings) {
  XPhysis world;
  FakeMesh mesh;
  MakeBoxMesh(mesh, {-2, -1, -0.1f}, {2, 1, 0.1f});
  mesh.settings.Device = 17;
  mesh.settings.Mass = 1;
  mesh.settings.Limit = 1;
  mesh.settings.Min = -30;
  mesh.settings.Max = 45;
  auto* spinner = mesh.make<XPhysis_Mesh>(world, "spinner", PHY_OBJECT_DYNAMICS);
  spinner->setFullTurns(300);
  ASSERT_EQ(spinner->getJoints().size(), 1u);
  BPhysis_Joint* joint = spinner->getJoints().front();
  joint->setMotorParams(true, 2.5f, 0.75f);
  joint->setLimitsEx(true, -30, 45, 0.25f, 0.5f);

  BPhysis_ReWind entry;
  entry.capture(world);
  const sReWindObject* r = FindRecord(entry, "spinner");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->turnCount, 300 & 0xFF);
  ASSERT_EQ(r->joints.size(), 1u);
  const Bytes bytes = Saved(entry);
  EXPECT_EQ(bytes.size(), 2u + 51 + (51 + 14) + 2 + 2);

  auto back = Loaded(bytes);
  const sReWindObject* b = FindRecord(*back, "spinner");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->turnCount, 44);
  ASSERT_EQ(b->joints.size(), 1u);
  const sReWindJoint& j = b->joints[0];
  EXPECT_EQ(j.motorEnabled, 1);
  EXPECT_EQ(j.motorVelocity, 2.5f);
  EXPECT_EQ(j.motorForce, 0.75f);
  EXPECT_EQ(j.limitsEnabled, 1);
  EXPECT_EQ(j.limits[0], -30.0f);
  EXPECT_EQ(j.limits[1], 45.0f);
  EXPECT_EQ(j.limits[2], 0.25f);
  EXPECT_EQ(j.limits[3], 0.5f);

  // Another shape code counts no turns.
  FakeMesh flipperMesh;
  MakeBoxMesh(flipperMesh, {0, 0, -0.5f}, {6, 1, 0.5f});
  flipperMesh.settings.Device = 4;
  auto* flipper = flipperMesh.make<XPhysis_Mesh>(world, "flipper_left", PHY_OBJECT_DYNAMICS);
  flipper->setFullTurns(5);
  BPhysis_ReWind second;
  second.capture(world);
  EXPECT_EQ(FindRecord(second, "flipper_left")->turnCount, 0);
}

TEST(PhysicsReWind, ContactsAndValuesTravelByNameId) {
  XPhysis world;
  auto* ball = new XPhysis_Ball(&world, "ball_contact_test", PHY_OBJECT_DYNAMICS);
  auto* post = new XPhysis_Ball(&world, "post_contact_test", PHY_OBJECT_DYNAMICS);
  BPhysis_ReWind entry;
  entry.addContact(ball, post, 3);
  entry.addContact(ball, nullptr, 4);
  entry.addValue(0xDEADBEEF);
  entry.addValue(7);
  ASSERT_EQ(entry.getState()->contacts.size(), 1u);

  const Bytes live = Saved(entry);
  ASSERT_EQ(live.size(), 2u + 2 + 11 + 2 + 8);
  EXPECT_EQ(U32(live, 4), cNameId::HashOf("ball_contact_test"));
  EXPECT_EQ(live[8], cNameId::CheckOf("ball_contact_test"));
  EXPECT_EQ(U32(live, 9), cNameId::HashOf("post_contact_test"));
  EXPECT_EQ(live[13], cNameId::CheckOf("post_contact_test"));
  EXPECT_EQ(live[14], 3) << "tag";
  auto back = Loaded(live);
  ASSERT_EQ(back->getState()->contacts.size(), 1u);
  EXPECT_EQ(back->getState()->contacts[0].firstName, "ball_contact_test");
  EXPECT_EQ(back->getState()->contacts[0].secondName, "post_contact_test");
  EXPECT_EQ(back->getState()->contacts[0].tag, 3u);
  EXPECT_EQ(back->getState()->values, (std::vector<uint32_t>{0xDEADBEEF, 7}));

  // Once the objects are gone nothing holds their names: the writer still
  // writes their ids, and a reader without the names gets empty ones.
  delete ball;
  delete post;
  EXPECT_EQ(cNameId::Lookup(cNameId::HashOf("ball_contact_test"), cNameId::CheckOf("ball_contact_test")), "");
  const Bytes orphaned = Saved(entry);
  EXPECT_EQ(orphaned, live);
  back = Loaded(orphaned);
  ASSERT_EQ(back->getState()->contacts.size(), 1u);
  EXPECT_EQ(back->getState()->contacts[0].firstName, "");
  EXPECT_EQ(back->getState()->contacts[0].secondName, "");
  EXPECT_EQ(back->getState()->contacts[0].tag, 3u);
}

TEST(PhysicsReWind, CountsNeverOutgrowTheirFields) {
  BPhysis_ReWind entry;
  for (uint32_t i = 0; i < 70000; ++i) entry.addValue(i);
  sReWindObject many;
  many.name = "many";
  many.joints.resize(300);
  entry.getState()->objects.push_back(many);
  const Bytes bytes = Saved(entry);
  EXPECT_EQ(bytes.size(), 2u + (51 + 255 * 14) + 2 + 2 + 65535u * 4);
  EXPECT_EQ(bytes[2 + 50], 255) << "joint count";
  auto back = Loaded(bytes);
  EXPECT_EQ(back->getState()->objects[0].joints.size(), 255u);
  ASSERT_EQ(back->getState()->values.size(), 65535u);
  EXPECT_EQ(back->getState()->values.back(), 65534u);
}

// One ball, no joints, one contact and one value, then the damage.
Bytes DamagedEntry(const std::function<void(Bytes&)>& damage) {
  XPhysis world;
  auto* ball = new XPhysis_Ball(&world, "ball", PHY_OBJECT_DYNAMICS);
  BPhysis_ReWind entry;
  world.removeObject(world.getEmptyObject());  // just the ball
  entry.capture(world);
  entry.addContact(ball, ball, 1);
  entry.addValue(42);
  Bytes bytes = Saved(entry);
  damage(bytes);
  return bytes;
}

TEST(PhysicsReWind, AStreamEndingInsideAnEntryKeepsTheWholeRecordsBeforeIt) {
  XPhysis world;  // the ball's name stays registered while the entries load
  XPhysis_Ball named(&world, "ball", PHY_OBJECT_DYNAMICS);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    size_t objects, contacts, values;
  };
  // Layout: [0] object count, [2] the ball, [53] contact count, [55] the
  // contact, [66] value count, [68] the value.
  const Case cases[] = {
      {"whole", [](Bytes&) {}, 1, 1, 1},
      {"empty", [](Bytes& b) { b.clear(); }, 0, 0, 0},
      {"one byte", [](Bytes& b) { b.resize(1); }, 0, 0, 0},
      {"cut in the ball", [](Bytes& b) { b.resize(30); }, 0, 0, 0},
      {"object count beyond the bytes",
       [](Bytes& b) {
         b[0] = 0xFF;
         b[1] = 0xFF;
       },
       0, 0, 0},
      {"joint count beyond the bytes", [](Bytes& b) { b[2 + 50] = 200; }, 0, 0, 0},
      {"cut before the contacts", [](Bytes& b) { b.resize(54); }, 1, 0, 0},
      {"contact count beyond the bytes", [](Bytes& b) { b[53] = 0x40; }, 1, 0, 0},
      {"cut in the contact", [](Bytes& b) { b.resize(60); }, 1, 0, 0},
      {"value count beyond the bytes", [](Bytes& b) { b[66] = 2; }, 1, 1, 0},
      {"cut in the value", [](Bytes& b) { b.resize(70); }, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto back = Loaded(DamagedEntry(c.damage));
    EXPECT_EQ(back->getState()->objects.size(), c.objects);
    EXPECT_EQ(back->getState()->contacts.size(), c.contacts);
    EXPECT_EQ(back->getState()->values.size(), c.values);
    if (c.objects == 1) {
      EXPECT_EQ(back->getState()->objects[0].name, "ball");
    }
  }
}

}  // namespace
