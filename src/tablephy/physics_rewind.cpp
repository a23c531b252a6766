#include "tablephy/physics_rewind.h"

#include <algorithm>
#include <cmath>

#include "fs/data_stream.h"
#include "math/matrix.h"
#include "model/mesh_physics.h"
#include "tablephy/mesh_access.h"
#include "tablephy/name_id.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_world.h"
#include "tablephy/xphysics_object.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

constexpr int32_t kSpinnerShapeCode = 17;

// The empty name is not hashed: (0, 0).
void WriteNameId(DataStream& stream, const std::string& name) {
  uint32_t hash = 0;
  uint8_t check = 0;
  if (!name.empty()) {
    hash = cNameId::HashOf(name);
    check = cNameId::CheckOf(name);
  }
  stream.writeInt32(hash);
  stream.writeBytes(&check, 1);
}

std::string ReadNameId(DataStream& stream) {
  uint32_t hash = 0;
  uint8_t check = 0;
  stream.readInt32(hash);
  stream.readBytes(&check, 1);
  return cNameId::Lookup(hash, check);
}

void WriteByte(DataStream& stream, uint8_t value) { stream.writeBytes(&value, 1); }

uint8_t ReadByte(DataStream& stream) {
  uint8_t value = 0;
  stream.readBytes(&value, 1);
  return value;
}

void WriteVector(DataStream& stream, const VECTOR3& v) { stream.writeFloat(v.x).writeFloat(v.y).writeFloat(v.z); }

void ReadVector(DataStream& stream, VECTOR3& v) {
  stream.readFloat(v.x);
  stream.readFloat(v.y);
  stream.readFloat(v.z);
}

// count x size bytes still in the stream.
bool Holds(const DataStream& stream, uint32_t count, uint32_t size) {
  return static_cast<uint64_t>(count) * size <= stream.remaining();
}

// The stream held every byte the last reads asked for.
bool Whole(const DataStream& stream) { return stream.getCursor() <= stream.getRaw().size(); }

sReWindObject CaptureObject(BPhysis_Object* object) {
  sReWindObject record;
  record.object = object;
  record.name = object->getName();
  record.shape = static_cast<int16_t>(object->getShape());
  auto* ball = record.shape == PHY_SHAPE_BALL ? dynamic_cast<XPhysis_Ball*>(object) : nullptr;
  record.size = ball != nullptr ? ball->getSize() : 1.0f;
  object->getPosition(record.position);
  object->getLinearVelocity(record.linearVelocity);
  object->getAngularVelocity(record.angularVelocity);
  object->getCollisionBits(record.category, record.mask);
  if (auto* engineObject = dynamic_cast<XPhysis_Object*>(object)) {
    MATRIX4 rotation;
    engineObject->getRotation(rotation);
    XQuaternionFromMatrix(&record.orientation, rotation);
  }
  if (MeshShapeCode(object->getMesh()) == kSpinnerShapeCode) {
    record.turnCount = static_cast<uint8_t>(object->getFullTurns() & 0xFF);
  }
  for (const BPhysis_Joint* joint : object->getJoints()) {
    sReWindJoint j;
    j.motorEnabled = joint->isMotorEnabled() ? 1 : 0;
    j.motorVelocity = joint->getMotorVelocity();
    j.motorForce = joint->getMotorForce();
    j.limitsEnabled = joint->areLimitsEnabled() ? 1 : 0;
    j.limits[0] = joint->getLowLimit();
    j.limits[1] = joint->getHighLimit();
    j.limits[2] = joint->getLimitParameter1();
    j.limits[3] = joint->getLimitParameter2();
    record.joints.push_back(j);
  }
  return record;
}

void SaveObject(DataStream& stream, const sReWindObject& record) {
  WriteNameId(stream, record.name);
  stream.halfFloats = 1;
  WriteVector(stream, record.position);
  stream.halfFloats = 0;
  WriteVector(stream, record.linearVelocity);
  stream.halfFloats = 1;
  WriteVector(stream, record.angularVelocity);
  stream.writeInt16(static_cast<uint16_t>(record.shape));
  stream.writeFloat(record.size);
  stream.writeInt32(record.category).writeInt32(record.mask);
  const QUATERNION& q = record.orientation;
  stream.writeFloat(q.x).writeFloat(q.y).writeFloat(q.z).writeFloat(q.w);
  WriteByte(stream, record.turnCount);
  const size_t joints = std::min(record.joints.size(), BPhysis_ReWind::kMaxJoints);
  WriteByte(stream, static_cast<uint8_t>(joints));
  for (size_t i = 0; i < joints; ++i) {
    const sReWindJoint& j = record.joints[i];
    WriteByte(stream, j.motorEnabled);
    stream.writeFloat(j.motorVelocity).writeFloat(j.motorForce);
    WriteByte(stream, j.limitsEnabled);
    for (float limit : j.limits) stream.writeFloat(limit);
  }
}

// False when the stream ended inside the record or its joint count.
bool LoadObject(DataStream& stream, sReWindObject& record) {
  record.name = ReadNameId(stream);
  stream.halfFloats = 1;
  ReadVector(stream, record.position);
  stream.halfFloats = 0;
  ReadVector(stream, record.linearVelocity);
  stream.halfFloats = 1;
  ReadVector(stream, record.angularVelocity);
  stream.readInt16(record.shape);
  stream.readFloat(record.size);
  stream.readInt32(record.category);
  stream.readInt32(record.mask);
  QUATERNION& q = record.orientation;
  stream.readFloat(q.x);
  stream.readFloat(q.y);
  stream.readFloat(q.z);
  stream.readFloat(q.w);
  record.turnCount = ReadByte(stream);
  const uint8_t joints = ReadByte(stream);
  if (!Whole(stream) || !Holds(stream, joints, BPhysis_ReWind::kJointBytes)) return false;
  for (uint8_t i = 0; i < joints; ++i) {
    sReWindJoint j;
    j.motorEnabled = ReadByte(stream);
    stream.readFloat(j.motorVelocity);
    stream.readFloat(j.motorForce);
    j.limitsEnabled = ReadByte(stream);
    for (float& limit : j.limits) stream.readFloat(limit);
    record.joints.push_back(j);
  }
  return true;
}

// The object a record names in this world, found again by name when its
// pointer is not one of the world's objects.
void Resolve(BPhysis& world, BPhysis_ReWindState& state) {
  for (sReWindObject& record : state.objects) {
    if (!world.containsObject(record.object)) {
      record.pendingName = record.name;
      record.object = nullptr;
    }
    if (!record.pendingName.empty()) {
      record.object = world.findObjectByName(record.pendingName);
      record.pendingName.clear();
    }
  }
}

void Apply(const BPhysis_ReWindState& state) {
  for (const sReWindObject& record : state.objects) {
    BPhysis_Object* object = record.object;
    if (object == nullptr || object->getWorld() == nullptr) continue;
    if (record.shape == PHY_SHAPE_BALL && object->getShape() == PHY_SHAPE_BALL) {
      if (auto* ball = dynamic_cast<XPhysis_Ball*>(object)) ball->setSize(record.size);
    }
    object->setPosition(record.position);
    object->setLinearVelocity(record.linearVelocity);
    object->setAngularVelocity(record.angularVelocity);
    object->setCollisionBits(record.category, record.mask);
    const QUATERNION& q = record.orientation;
    const VECTOR3& p = record.position;
    MATRIX4 pose;
    XMatrixFromQuaternion(&pose, q.x, q.y, q.z, q.w, p.x, p.y, p.z, true);
    if (auto* engineObject = dynamic_cast<XPhysis_Object*>(object)) {
      engineObject->setRotation(pose);
    } else {
      object->setMatrix(pose);
    }
    if (object->getMesh() != nullptr) {
      object->setFullTurns(MeshShapeCode(object->getMesh()) == kSpinnerShapeCode ? record.turnCount : 0);
    }
    const std::vector<BPhysis_Joint*>& joints = object->getJoints();
    const size_t pairs = std::min(joints.size(), record.joints.size());
    for (size_t i = 0; i < pairs; ++i) {
      const sReWindJoint& j = record.joints[i];
      joints[i]->setMotorParams(j.motorEnabled != 0, j.motorVelocity, j.motorForce);
      joints[i]->setLimitsEx(j.limitsEnabled != 0, j.limits[0], j.limits[1], j.limits[2], j.limits[3]);
    }
  }
}

float Lerp(float x, float y, float t) { return (y - x) * t + x; }

VECTOR3 Lerp(const VECTOR3& x, const VECTOR3& y, float t) {
  return {Lerp(x.x, y.x, t), Lerp(x.y, y.y, t), Lerp(x.z, y.z, t)};
}

// The spacing of the table's recorded frames: 12 steps of 1/360 s.
constexpr float kFrameSpacing = 1.0f / 30.0f;

sReWindObject Blend(const sReWindObject& a, const sReWindObject& b, float t) {
  sReWindObject out = a;
  out.angularVelocity = Lerp(a.angularVelocity, b.angularVelocity, t);
  out.linearVelocity = Lerp(a.linearVelocity, b.linearVelocity, t);
  out.size = Lerp(a.size, b.size, t);
  const VECTOR3 p1 = Lerp(a.position, a.position.Add(a.linearVelocity.Scale(kFrameSpacing)), t);
  const VECTOR3 p2 = Lerp(b.position, b.position.Sub(b.linearVelocity.Scale(kFrameSpacing)), 1.0f - t);
  out.position = Lerp(p1, p2, t);
  // No sign correction between the two: neighbouring frames are close.
  QUATERNION q{Lerp(a.orientation.x, b.orientation.x, t), Lerp(a.orientation.y, b.orientation.y, t),
               Lerp(a.orientation.z, b.orientation.z, t), Lerp(a.orientation.w, b.orientation.w, t)};
  const double squared = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                         static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w;
  if (squared > 1e-30) {
    const float inverse = static_cast<float>(1.0 / std::sqrt(squared));
    q = {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
  }
  out.orientation = q;
  return out;
}

}  // namespace

BPhysis_ReWind::BPhysis_ReWind() : m_state(std::make_unique<BPhysis_ReWindState>()) {}

BPhysis_ReWind::~BPhysis_ReWind() = default;

void BPhysis_ReWind::reset() {
  // Swapped out, not cleared: a filed entry gives its memory back.
  std::vector<uint32_t>().swap(m_state->values);
  std::vector<sReWindObject>().swap(m_state->objects);
  std::vector<sReWindContact>().swap(m_state->contacts);
}

void BPhysis_ReWind::capture(BPhysis& world) {
  for (BPhysis_Object* object : world.getObjectList()) {
    if (object->getPhysicsType() == PHY_OBJECT_DYNAMICS || object->getShape() == PHY_SHAPE_EMPTY) {
      m_state->objects.push_back(CaptureObject(object));
    }
  }
}

void BPhysis_ReWind::addValue(uint32_t value) { m_state->values.push_back(value); }

void BPhysis_ReWind::addContact(BPhysis_Object* first, BPhysis_Object* second, uint8_t tag) {
  if (first == nullptr || second == nullptr) return;
  sReWindContact contact;
  contact.tag = tag;
  contact.secondName = second->getName();
  contact.firstName = first->getName();
  m_state->contacts.push_back(std::move(contact));
}

void BPhysis_ReWind::save(DataStream& stream) {
  stream.halfFloats = 1;
  const BPhysis_ReWindState& s = *m_state;

  const size_t objects = std::min(s.objects.size(), kMaxRecords);
  stream.writeInt16(static_cast<uint16_t>(objects));
  for (size_t i = 0; i < objects; ++i) SaveObject(stream, s.objects[i]);

  const size_t contacts = std::min(s.contacts.size(), kMaxRecords);
  stream.writeInt16(static_cast<uint16_t>(contacts));
  for (size_t i = 0; i < contacts; ++i) {
    const sReWindContact& c = s.contacts[i];
    // Held while written: the names are registered as the format promises.
    const cNameId first(c.firstName);
    const cNameId second(c.secondName);
    WriteNameId(stream, c.firstName);
    WriteNameId(stream, c.secondName);
    WriteByte(stream, static_cast<uint8_t>(c.tag));
  }

  const size_t values = std::min(s.values.size(), kMaxRecords);
  stream.writeInt16(static_cast<uint16_t>(values));
  for (size_t i = 0; i < values; ++i) stream.writeInt32(s.values[i]);
}

void BPhysis_ReWind::load(DataStream& stream) {
  stream.halfFloats = 1;
  BPhysis_ReWindState& s = *m_state;

  uint16_t objects = 0;
  if (stream.remaining() < 2) return;
  stream.readInt16(objects);
  if (!Holds(stream, objects, kObjectBytes)) return;
  for (uint16_t i = 0; i < objects; ++i) {
    if (stream.remaining() < kObjectBytes) return;
    sReWindObject record;
    if (!LoadObject(stream, record)) return;
    s.objects.push_back(std::move(record));
  }

  uint16_t contacts = 0;
  if (stream.remaining() < 2) return;
  stream.readInt16(contacts);
  if (!Holds(stream, contacts, kContactBytes)) return;
  for (uint16_t i = 0; i < contacts; ++i) {
    sReWindContact c;
    c.firstName = ReadNameId(stream);
    c.secondName = ReadNameId(stream);
    c.tag = ReadByte(stream);
    s.contacts.push_back(std::move(c));
  }

  uint16_t values = 0;
  if (stream.remaining() < 2) return;
  stream.readInt16(values);
  if (!Holds(stream, values, 4)) return;
  for (uint16_t i = 0; i < values; ++i) {
    uint32_t value = 0;
    stream.readInt32(value);
    s.values.push_back(value);
  }
}

void BPhysis_ReWind::restore(BPhysis& world) {
  if (!m_state) return;
  Resolve(world, *m_state);
  Apply(*m_state);
}

void BPhysis_ReWind::restoreBlended(BPhysis& world, BPhysis_ReWind& next, float t) {
  if (!m_state || !next.m_state) return;
  Resolve(world, *m_state);
  Resolve(world, *next.m_state);
  BPhysis_ReWindState blend;
  for (const sReWindObject& a : m_state->objects) {
    for (const sReWindObject& b : next.m_state->objects) {
      if (b.object != a.object) continue;
      blend.objects.push_back(Blend(a, b, t));
      break;
    }
  }
  blend.contacts = next.m_state->contacts;
  Apply(blend);
}

void BPhysis_ReWind::replayContacts(BPhysis& world, uint8_t tag) {
  i_detector_callback_template* detector = world.getDetectorCallback();
  if (!m_state || detector == nullptr) return;
  for (const sReWindContact& contact : m_state->contacts) {
    if (contact.tag != tag) continue;
    BPhysis_Object* first = contact.firstName.empty() ? nullptr : world.findObjectByName(contact.firstName);
    BPhysis_Object* second = contact.secondName.empty() ? nullptr : world.findObjectByName(contact.secondName);
    if (first == nullptr || second == nullptr) continue;
    detector->addContact(first, second, sContactPair{});
  }
}

}  // namespace zqv
