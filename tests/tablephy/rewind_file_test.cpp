#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "fs/data_stream.h"
#include "rewind_test_util.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy_test_util.h"

namespace {

using namespace tablephy_test;
using namespace rewind_test;

// A ball bouncing on a grid beside a spinner, recorded the way the table
// does it: the step's contacts go into the current entry (tagged with
// their substep), then the world is captured and a value added; the
// tables grow ten frames ahead and completed chunks are filed.
class Recording : public ::testing::Test {
 protected:
  Recording() {
    world.setSubsteps(6);
    world.setGravity({0, -100, 0});
    new GeomObject(&world, "grid", PHY_OBJECT_STATIC, MakeGrid(20));
    ball = new XPhysis_Ball(&world, "ball0", PHY_OBJECT_DYNAMICS);
    ball->setPosition({3, 2.0f, 2});
    ball->setLinearVelocity({5, 0, -3});
    MakeBoxMesh(spinnerMesh, {-2, -1, -0.1f}, {2, 1, 0.1f});
    spinnerMesh.settings.Device = 17;
    spinnerMesh.settings.Mass = 1;
    spinnerMesh.local = Rigid(0, {-8, 3, 0});
    auto* spinner = spinnerMesh.make<XPhysis_Mesh>(world, "spinner", PHY_OBJECT_DYNAMICS);
    spinner->setAngularVelocity({30, 0, 0});
    world.setDetectorCallback(&detector);
    world.setPostStepFunction([this](double) { ++substep; });
    world.setContactFunction([this](BPhysis_Object* b, BPhysis_Object* o, const sContactPair&) {
      ring.getCurrentEntry()->addContact(b, o, static_cast<uint8_t>(substep));
    });
  }

  void Record(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      substep = 0;
      world.update(1.0f / 60.0f);
      BPhysis_ReWind* entry = ring.getCurrentEntry();
      entry->capture(world);
      entry->addValue(static_cast<uint32_t>(frame * 7919));
      recorded.push_back(Saved(*entry));
      AdvanceRecording(ring);
    }
  }

  XPhysis world;
  RecordingDetector detector;
  FakeMesh spinnerMesh;
  XPhysis_Ball* ball = nullptr;
  int substep = 0;
  cPhysicsRecord ring;
  std::vector<Bytes> recorded;
  TempFolder folder;
};

TEST_F(Recording, FortyFramesWrittenAndReadBackEqualEveryEntry) {
  Record(40);
  size_t contacts = 0;
  for (const Bytes& b : recorded) contacts += b.size() > 2u + 4 * 51 + 65 ? 1 : 0;
  ASSERT_GT(contacts, 0u) << "the ball touched the grid in some frames";
  ring.setMode(REWIND_PLAYBACK);
  ASSERT_TRUE(ring.saveToFile(folder.Handle("replay")));

  const Bytes file = folder.Read("replay");
  ASSERT_GE(file.size(), 8u);
  const int32_t frames = ring.getFrameCount();
  EXPECT_EQ(frames, 44) << "4, then ten more at a time";
  EXPECT_EQ(std::memcmp(file.data(), &frames, 4), 0);
  EXPECT_EQ(file[4], 40) << "the highest frame";

  cPhysicsRecord replay;
  replay.clear();
  replay.setMode(REWIND_PLAYBACK);
  ASSERT_TRUE(replay.loadFromFile(folder.Handle("replay")));
  EXPECT_EQ(replay.getFrameCount(), 44);
  EXPECT_EQ(replay.getChunkCount(), 44 / 15 + 1);
  EXPECT_EQ(replay.highestFrame, 40);
  EXPECT_EQ(replay.currentFrame, 0);
  for (int32_t f = 0; f < 40; ++f) {
    replay.currentFrame = f;
    replay.update();
    ASSERT_EQ(Saved(*replay.getCurrentEntry()), recorded[static_cast<size_t>(f)]) << "frame " << f;
  }
}

TEST_F(Recording, AFiledChunkIsItsEntriesPackedAndPythonInflatesIt) {
  Record(16);  // chunk 0 is filed
  Bytes raw;
  for (int f = 0; f < 15; ++f) raw.insert(raw.end(), recorded[f].begin(), recorded[f].end());
  DataStream expected;
  expected.writeBytes(raw.data(), static_cast<int32_t>(raw.size()));
  expected.compress();
  const Bytes& packed = ring.getChunk(0)->getPacked();
  EXPECT_EQ(packed, expected.getPacked());

  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  folder.Write("chunk", packed);
  folder.Write("raw", raw);
  const std::string script =
      "import struct,sys,zlib\n"
      "p=open(sys.argv[1],'rb').read(); r=open(sys.argv[2],'rb').read()\n"
      "sys.exit(0 if zlib.decompressobj().decompress(p[:-4])==r and struct.unpack('<I',p[-4:])[0]==len(r) else 1)\n";
  fstest::WriteDiskFile(folder.Path("check.py"), script);
  const std::string command =
      "python3 " + folder.Path("check.py") + " " + folder.Path("chunk") + " " + folder.Path("raw");
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// The replay bytes in memory: both counts, then every chunk's packed bytes
// after their length; the file reader takes them back into an equal ring.
TEST_F(Recording, SerialisedChunksOf10And0And7BytesAre37BytesTheFileReaderTakesBack) {
  cPhysicsRecord source;
  source.setMode(REWIND_IDLE);
  source.resizeFrames(30);
  source.resizeChunks(3);
  source.highestFrame = 15;
  const size_t sizes[] = {10, 0, 7};
  for (int32_t c = 0; c < 3; ++c) {
    std::vector<uint8_t> packed(sizes[c], static_cast<uint8_t>(0x41 + c));
    source.getChunk(c)->takePacked(packed);
  }
  std::vector<uint8_t> bytes = {1, 2, 3};
  source.serialize(bytes);
  ASSERT_EQ(bytes.size(), 37u);
  folder.Write("replay", bytes);

  cPhysicsRecord copy;
  copy.setMode(REWIND_IDLE);
  ASSERT_TRUE(copy.loadFromFile(folder.Handle("replay")));
  EXPECT_EQ(copy.getFrameCount(), 30);
  EXPECT_EQ(copy.highestFrame, 15);
  ASSERT_EQ(copy.getChunkCount(), 3);
  for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(copy.getChunk(c)->getPacked(), source.getChunk(c)->getPacked()) << c;
  std::vector<uint8_t> again;
  copy.serialize(again);
  EXPECT_EQ(again, bytes);
}

// ---- recordings from elsewhere ---------------------------------------------

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Header(uint32_t frames, uint32_t highest) {
  Bytes b;
  Put32(b, frames);
  Put32(b, highest);
  return b;
}

void PutBlock(Bytes& b, const Bytes& block) {
  Put32(b, static_cast<uint32_t>(block.size()));
  b.insert(b.end(), block.begin(), block.end());
}

// A packed chunk of one empty entry per frame.
Bytes EmptyEntries(int frames) {
  DataStream s;
  BPhysis_ReWind entry;
  for (int f = 0; f < frames; ++f) entry.save(s);
  s.compress();
  return s.getPacked();
}

class HostileRecording : public ::testing::Test {
 protected:
  // Loads the bytes into a ring that held something before, watching the
  // largest allocation.
  bool Load(const Bytes& bytes) {
    folder.Write("replay", bytes);
    ring.resizeFrames(30);
    ring.highestFrame = 25;
    ring.setMode(REWIND_PLAYBACK);
    allocation_watch::Start();
    const bool loaded = ring.loadFromFile(folder.Handle("replay"));
    largest = allocation_watch::Stop();
    return loaded;
  }
  void ExpectCleared() { EXPECT_TRUE(RingIs(ring, {REWIND_PLAYBACK, 15, 1, 1, 0, 0})); }
  TempFolder folder;
  cPhysicsRecord ring;
  size_t largest = 0;
};

TEST_F(HostileRecording, BrokenFilesAreRefusedAndClearTheRing) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  auto with = [](Bytes b, const std::function<void(Bytes&)>& add) {
    add(b);
    return b;
  };
  const Bytes one = EmptyEntries(1);
  const Case cases[] = {
      {"empty file", {}},
      {"cut in the counts", {20, 0, 0, 0, 5, 0}},
      {"zero frames", with(Header(0, 0), [](Bytes& b) { Put32(b, 0); })},
      {"frame count of all ones", with(Header(0xFFFFFFFFu, 1), [](Bytes& b) { Put32(b, 0); })},
      {"frame count past int32", with(Header(0x80000000u, 1), [](Bytes& b) { Put32(b, 0); })},
      {"frame count of int32's top", with(Header(0x7FFFFFFFu, 1), [](Bytes& b) { Put32(b, 0); })},
      {"more blocks than the file holds", with(Header(15 * 100, 3),
                                               [](Bytes& b) {
                                                 for (int i = 0; i < 99; ++i) Put32(b, 0);
                                               })},
      {"block length of all ones", with(Header(10, 3), [](Bytes& b) { Put32(b, 0xFFFFFFFFu); })},
      {"block one byte longer than the rest", with(Header(10, 3),
                                                   [&](Bytes& b) {
                                                     Put32(b, static_cast<uint32_t>(one.size() + 1));
                                                     b.insert(b.end(), one.begin(), one.end());
                                                   })},
      {"second block missing", with(Header(20, 3), [&](Bytes& b) { PutBlock(b, one); })},
      // Files whose every count fits their length but whose frames are not
      // there: each frame would cost an entry.
      {"frames far past the recorded ones", with(Header(15 * 1000, 3),
                                                 [&](Bytes& b) {
                                                   PutBlock(b, EmptyEntries(3));
                                                   for (int i = 0; i < 1000; ++i) Put32(b, 0);
                                                 })},
      {"recorded chunks without their bytes", with(Header(15 * 100, 15 * 100),
                                                   [](Bytes& b) {
                                                     for (int i = 0; i < 101; ++i) Put32(b, 0);
                                                   })},
      {"a recorded chunk of four bytes", with(Header(20, 20),
                                              [&](Bytes& b) {
                                                PutBlock(b, one);
                                                PutBlock(b, {0, 0, 0, 0});
                                              })},
      {"more frames than any recording",
       with(Header(cPhysicsRecord::kMaxFileFrames + 1, cPhysicsRecord::kMaxFileFrames + 1),
            [](Bytes& b) { Put32(b, 0); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Load(c.bytes));
    ExpectCleared();
    EXPECT_LT(largest, 4096u) << "allocated for counts the file cannot back";
  }
}

TEST_F(HostileRecording, EveryCutOfARealRecordingIsRefused) {
  Bytes file = Header(20, 20);
  PutBlock(file, EmptyEntries(15));
  PutBlock(file, EmptyEntries(5));
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(ring.getFrameCount(), 20);
  for (size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_FALSE(Load(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut))));
    ExpectCleared();
  }
}

TEST_F(HostileRecording, AcceptedFilesStayInsideTheirTables) {
  // The highest frame is held to the frame count: no chunk load walks past
  // the frame table.
  Bytes file = Header(20, 0x7FFFFFFF);
  PutBlock(file, EmptyEntries(15));
  PutBlock(file, EmptyEntries(40));
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(ring.highestFrame, 20);
  for (int32_t f = 0; f < 20; ++f) ring.setFrame(f);

  // A recording grows its tables ahead of its highest frame: a chunk and
  // ten frames more than it records are still a recording.
  file = Header(3 + 15 + 10, 3);
  PutBlock(file, EmptyEntries(3));
  PutBlock(file, {});
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(ring.getFrameCount(), 28);

  // A trailer no deflate stream of this size can fill: the chunk stays
  // empty, its entries load from nothing.
  Bytes bomb = EmptyEntries(15);
  for (int i = 1; i <= 4; ++i) bomb[bomb.size() - i] = 0xFF;
  file = Header(15, 15);
  PutBlock(file, bomb);
  PutBlock(file, {});
  ASSERT_TRUE(Load(file));
  EXPECT_LT(largest, 1u << 20);
  EXPECT_TRUE(ring.getEntry(0)->getState()->objects.empty());
  EXPECT_TRUE(ring.getChunk(0)->getRaw().empty());

  // Noise for packed bytes, and entries claiming more than their chunk.
  uint32_t x = 12345;
  for (int trial = 0; trial < 50; ++trial) {
    Bytes noise(64 + trial * 13);
    for (uint8_t& byte : noise) {
      x = x * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(x >> 24);
    }
    DataStream lying;
    lying.writeInt16(0xFFFF).writeBytes(noise.data(), static_cast<int32_t>(noise.size()));
    lying.compress();
    file = Header(30, 30);
    PutBlock(file, noise);
    PutBlock(file, lying.getPacked());
    PutBlock(file, {});
    ASSERT_TRUE(Load(file));
    for (int32_t f = 0; f < 30; ++f) ring.setFrame(f);
    EXPECT_LT(largest, 1u << 20);
  }
}

TEST_F(HostileRecording, AMissingFileLeavesTheRingAlone) {
  ring.resizeFrames(30);
  EXPECT_FALSE(ring.loadFromFile(folder.Handle("no_such_replay")));
  EXPECT_EQ(ring.getFrameCount(), 30);
}

}  // namespace
