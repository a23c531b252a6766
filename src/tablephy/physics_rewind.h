// The physics snapshot of one frame: pose, velocities, collision bits and
// joint settings of every moving object, the ball contacts of the frame and
// the 32-bit values the table adds (score, random state, input events).
// Objects are named in the bytes by (FNV-1a hash, check byte) so that a
// recording plays back into a world whose objects were made again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/vector.h"
#include "tablephy/rewind_ring.h"

namespace zqv {

class BPhysis;
class BPhysis_Object;

struct sReWindJoint {
  uint8_t motorEnabled = 0;
  float motorVelocity = 0;
  float motorForce = 0;  // maximum force
  uint8_t limitsEnabled = 0;
  float limits[4] = {0, 0, 0, 0};  // low, high and the two further parameters
};

struct sReWindObject {
  BPhysis_Object* object = nullptr;  // not owned; null once read from bytes
  std::string pendingName;           // while a restore looks the object up again
  std::string name;
  VECTOR3 angularVelocity{0, 0, 0};
  VECTOR3 linearVelocity{0, 0, 0};
  VECTOR3 position{0, 0, 0};
  float size = 1.0f;  // the ball's size factor, 1 for other shapes
  int16_t shape = 0;
  uint32_t category = 0;
  uint32_t mask = 0;
  uint8_t turnCount = 0;  // low byte of a spinner's (shape code 17) full turns
  QUATERNION orientation{0, 0, 0, 1};
  std::vector<sReWindJoint> joints;
};

struct sReWindContact {
  uint32_t tag = 0;  // the substep within the frame (a byte in the file)
  std::string secondName;
  std::string firstName;
};

struct BPhysis_ReWindState {
  std::vector<uint32_t> values;
  std::vector<sReWindObject> objects;
  std::vector<sReWindContact> contacts;
};

class BPhysis_ReWind : public ReWindEntryBase {
 public:
  BPhysis_ReWind();
  ~BPhysis_ReWind() override;

  // Byte format, little-endian; "half" fields are binary16 (the stream's
  // half mode), full precision is kept for linear velocities:
  //   u16 C, C objects, u16 K, K contacts, u16 V, V values (u32).
  //   object (51 + 14 J bytes): u32 hash, u8 check, 3 half position,
  //     3 f32 linear velocity, 3 half angular velocity, i16 shape, half
  //     size, u32 category, u32 mask, 4 half orientation, u8 turns, u8 J,
  //     J x (u8 motor on, 2 half motor, u8 limits on, 4 half limits).
  //   contact (11 bytes): u32 hash, u8 check of the first name, then of
  //     the second, u8 tag.
  // The counts are 16 bits (8 for joints): records past 65535 (255) are
  // not written, so count and records always agree.
  void save(DataStream& stream) override;
  // Names come back through the name registry (empty when unknown). A count
  // larger than the bytes left can hold, or a stream that ends inside a
  // record, ends the entry with the records read whole before it.
  void load(DataStream& stream) override;
  void reset() override;

  // Appends a record for every dynamic object of the world and every
  // shapeless one (the anchor, which moves when the table is nudged).
  void capture(BPhysis& world);
  void addValue(uint32_t value);
  // Both objects must be given.
  void addContact(BPhysis_Object* first, BPhysis_Object* second, uint8_t tag);

  // Puts every recorded object back: pose, velocities, collision bits,
  // turns and joint settings. Records first find their objects again by
  // name when the recorded pointer is no object of the world (always so
  // after loading from bytes); records naming nothing are skipped.
  void restore(BPhysis& world);
  // The world between this frame (t = 0) and the next (t = 1), frames
  // 1/30 s apart: each end moves along its own velocity toward the other.
  // Only objects recorded in both frames are touched.
  void restoreBlended(BPhysis& world, BPhysis_ReWind& next, float t);
  // Hands the contacts recorded at one substep to the world's detector
  // callback again, with zero vectors; contacts naming a missing object
  // are dropped.
  void replayContacts(BPhysis& world, uint8_t tag);

  BPhysis_ReWindState* getState() const { return m_state.get(); }

  static constexpr uint32_t kObjectBytes = 51;
  static constexpr uint32_t kJointBytes = 14;
  static constexpr uint32_t kContactBytes = 11;
  static constexpr size_t kMaxRecords = 0xFFFF;
  static constexpr size_t kMaxJoints = 0xFF;

 private:
  std::unique_ptr<BPhysis_ReWindState> m_state;
};

// The physics ring of the script: 15 frames a chunk.
using cPhysicsRecord = ReWindBase<BPhysis_ReWind, 15>;

}  // namespace zqv
