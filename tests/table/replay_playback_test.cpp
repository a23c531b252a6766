// Replay playback: a game recorded through the per-step hook, written with
// the ring's writer and read back as the memory file "replay", plays its
// snapshots, inputs and contacts at their ticks; the frame runs the ticks at
// 360 a second of playback time; hostile replay files play nothing wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fs/fs_test_support.h"
#include "kernel/sync_loop.h"
#include "kernel/thread_task.h"
#include "model/mesh.h"
#include "sound/sound_effect.h"
#include "table/table_frame.h"
#include "table_test_support.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

constexpr double kTick = 1.0 / 360.0;
constexpr int kFrames = 20;

uint32_t Header(uint32_t kind, uint32_t tick, uint32_t count) { return kind | tick << 8 | count << 16; }
uint32_t FloatWord(float value) {
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

// The input events of the recording count themselves; the right flipper
// adds to what the left one set, so "pair" is 11 only in record order.
std::string ReplayEvents() {
  std::string body = Event("common", "UpdatePerPhysics", Add("steps"));
  for (const char* name :
       {"common_left_flipper_up", "common_right_flipper_up", "common_double_flipper", "kilovo_elore", "nudge"}) {
    body += Event("common", name, Add(name));
  }
  body += Event("common", "common_left_flipper",
                Add("common_left_flipper") + "<do type=\"variable\"><set id=\"pair\" value=\"10\"/></do>");
  body += Event("common", "common_right_flipper", Add("common_right_flipper") + Add("pair"));
  return body;
}

// Stands in for the script's detector: what playback hands it.
class ContactLog : public i_detector_callback_template {
 public:
  void addContact(BPhysis_Object* first, BPhysis_Object* second, const sContactPair& contact) override {
    contacts.push_back(first->getName() + "-" + second->getName());
    zeroPair = zeroPair && contact.direction.Length() == 0.0f && contact.normal.Length() == 0.0f;
  }
  void update(float dt, float scale) override {
    ++ticks;
    lastDt = dt;
    lastScale = scale;
  }
  std::vector<std::string> contacts;
  bool zeroPair = true;
  int ticks = 0;
  float lastDt = 0, lastScale = 0;
};

class ReplayPlayback : public TableFixture {
 protected:
  ReplayPlayback() {
    LoadScript(ReplayEvents());
    MakeWorld();
    table->world->setSubsteps(6);
    table->world->setGravity({0, 0, 0});
    ball = AddBall();
    postMesh.Name = "post";
    post = new XPhysis_Box(table->world, "post", PHY_OBJECT_STATIC, &postMesh);
    table->world->setPostStepFunction([this](double dt) { table->updatePerPhysics(dt); });
    table->replayRing = new cPhysicsRecord();
    table->settings.gameStarted = 1;
    Var("script_tilt_sensitivity")->SetFloat(1.0f);
    Var("options_volume_nudge")->SetFloat(1.0f);
  }
  ~ReplayPlayback() override { table.reset(); }

  // Written with the ring's writer, registered as the memory file "replay".
  void SaveAsReplay(const cPhysicsRecord& ring) { RegisterReplay(Written(ring)); }
  std::vector<uint8_t> Written(const cPhysicsRecord& ring) {
    EXPECT_TRUE(ring.saveToFile("@replay_file"));
    std::ifstream in(home.Save("replay_file"), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void RegisterReplay(const std::vector<uint8_t>& bytes) {
    cFileMan_MemData::Unregister("replay");
    cFileMan_MemData::RegisterCopy("replay", bytes);
  }

  // Twenty frames of play through the per-step hook: the ball at x = frame
  // and the score 1000 + frame at each snapshot; both flippers pressed at
  // tick 4 of frame 2, the plunger at tick 11 of frame 3, a contact at tick
  // 7 of frame 4, a nudge with the bob at (5, 0, 0) at tick 2 of frame 5.
  void RecordDemoGame() {
    table->getReplay().SetReplayState(TABLE_REPLAY_RECORD);
    for (int substep = 0; substep < kFrames * 12; ++substep) {
      const int frame = substep / 12, tick = substep % 12;
      if (tick == 0) {
        ball->setPosition({static_cast<float>(frame), 100, 0});
        ball->setLinearVelocity({0, 0, 0});
        Var("DMD_BALL_SCORE")->SetInt(1000 + frame);
      }
      cTableReplay& replay = table->getReplay();
      if (frame == 2 && tick == 4) {
        replay.AppendInput(TABLE_INPUT_LEFT_DOWN);
        replay.AppendInput(TABLE_INPUT_RIGHT_DOWN);
      }
      if (frame == 3 && tick == 11) replay.AppendInput(TABLE_INPUT_PLUNGER);
      if (frame == 5 && tick == 2) {
        table->getMotion().SetBobVelocity({5, 0, 0});
        replay.AppendInput(TABLE_INPUT_NUDGE);
      }
      if (frame == 4 && tick == 7) table->recordContact(ball, post, sContactPair{});
      table->updatePerPhysics(kTick);
      if (tick == 0) seeds.push_back(table->script->getRandomSeed().m_state);
    }
    table->replayRing->setMode(REWIND_IDLE);  // files the open chunk
    SaveAsReplay(*table->replayRing);
  }
  // Action 63 with the table at rest and elsewhere.
  void StartPlayback() {
    table->onAction(63, 0);
    table->getMotion().SetBobVelocity({0, 0, 0});
    table->getMotion().SetBobOffset({0, 0, 0});
    ball->setPosition({-50, 0, 0});
    table->world->setDetectorCallback(&detector);
  }
  void Tick(int tick) {
    loop.tickCounter = tick % 360;
    table->runReplayTick(loop);
  }
  float BallX() const {
    VECTOR3 p;
    ball->getPosition(p);
    return p.x;
  }

  fstest::TempHome home;
  XPhysis_Ball* ball = nullptr;
  cMesh postMesh{nullptr, 0};
  XPhysis_Box* post = nullptr;
  std::vector<int64_t> seeds;
  ContactLog detector;
  cSyncLoop loop{kReplayTicksPerSecond, kReplayTickLength, nullptr};
};

TEST_F(ReplayPlayback, ARecordedGamePlaysBackTickByTick) {
  RecordDemoGame();
  StartPlayback();
  cPhysicsRecord& ring = *table->replayRing;
  ASSERT_EQ(ring.mode, REWIND_PLAYBACK);
  EXPECT_EQ(ring.highestFrame, kFrames);
  ASSERT_GT(ring.getFrameCount(), kFrames) << "the ring grew ahead of the recording";

  // The last frame ends playback at its snapshot: its later ticks are not
  // played.
  const int lastTick = (kFrames - 1) * 12;
  int steps = Int("steps");
  for (int tick = 0; tick < kFrames * 12; ++tick) {
    const int frame = tick / 12, phase = tick % 12;
    Tick(tick);
    if (tick <= lastTick) ++steps;
    ASSERT_EQ(Int("steps"), steps) << "the per-step work of tick " << tick;
    if (tick <= lastTick) {
      EXPECT_EQ(table->getReplay().StepPhase(), (phase + 1) % 12);
    }
    if (phase == 0) {
      ASSERT_EQ(BallX(), static_cast<float>(frame)) << "snapshot of frame " << frame;
      EXPECT_EQ(Int("DMD_BALL_SCORE_TEST"), 1000 + frame);
      EXPECT_EQ(Int("DMD_BALL_SCORE"), 1000 + frame) << "the hook copies the recorded score";
      EXPECT_EQ(table->script->getRandomSeed().m_state, seeds[frame]);
      EXPECT_EQ(table->getReplay().ReplayCurrent(), ring.getEntry(frame));
      EXPECT_EQ(table->getReplay().ReplayNext(),
                frame + 1 < kFrames ? ring.getEntry(frame + 1) : table->getReplay().ReplayCurrent());
    }
    // Inputs fire at their tick, not before.
    const bool flippers = tick >= 2 * 12 + 4, plunger = tick >= 3 * 12 + 11, nudge = tick >= 5 * 12 + 2;
    ASSERT_EQ(Int("common_left_flipper"), flippers ? 1 : 0) << "tick " << tick;
    ASSERT_EQ(Int("common_right_flipper"), flippers ? 1 : 0) << "tick " << tick;
    ASSERT_EQ(Int("kilovo_elore"), plunger ? 1 : 0) << "tick " << tick;
    ASSERT_EQ(Int("nudge"), nudge ? 1 : 0) << "tick " << tick;
    if (tick == 3 * 12 + 11) {
      EXPECT_EQ(BallX(), 3.0f) << "tick 11 fires before the next snapshot";
    }
    if (tick == 4 * 12 + 7) {
      EXPECT_EQ(detector.contacts, std::vector<std::string>{"ball0-post"});
    }
  }
  EXPECT_EQ(Int("pair"), 11) << "left flipper, then right, in record order";
  EXPECT_EQ(detector.contacts, std::vector<std::string>{"ball0-post"}) << "only at its tick";
  EXPECT_TRUE(detector.zeroPair);
  EXPECT_EQ(detector.ticks, lastTick + 1);
  EXPECT_FLOAT_EQ(detector.lastDt, kReplayTickLength);
  EXPECT_EQ(detector.lastScale, 1.0f);
  EXPECT_EQ(table->getMotion().BobVelocity().x != 0.0f, true) << "the recorded bob was replayed";

  // The highest recorded frame ends it, though the ring holds more frames.
  EXPECT_EQ(ring.currentFrame, kFrames);
  ball->setPosition({-7, 0, 0});
  for (int tick = kFrames * 12; tick < kFrames * 12 + 24; ++tick) Tick(tick);
  EXPECT_EQ(Int("steps"), steps) << "no per-step work after the end";
  EXPECT_EQ(BallX(), -7.0f);

  // A network game goes on live from the next frame start: 1/30 s of world.
  table->networkPlay = 1;
  Tick(kFrames * 12 + 25);
  EXPECT_EQ(Int("steps"), steps) << "only at phase 0";
  Tick(kFrames * 12 + 36);
  EXPECT_EQ(table->getReplay().ReplayCurrent(), nullptr);
  EXPECT_EQ(table->getReplay().ReplayNext(), nullptr);
  EXPECT_EQ(Int("steps"), steps + 12) << "twelve substeps of 1/360 s";
}

// Two nudge records at one tick after a bob at rest, both measured from the
// bob before the walk: x 2 gives d = (-0.08, 0, 0), too small to be heard;
// x 25 gives d = (-1, 0, 0): the sound task gets the anchor's recorded
// velocity + (-45, 0, 0), and "nudge" fires.
TEST_F(ReplayPlayback, ARecordedNudgeSetsTheNudgeLevelFromTheAnchor) {
  cManSound* sound = MakeSound();
  if (sound != nullptr) {
    AddFile("nudge.wav", SilentWav());
    sound->LoadSFX("nudge", "nudge");
  }
  Var("options_volume_nudge")->SetFloat(0.5f);
  cPhysicsRecord recording;
  recording.resizeFrames(4);
  for (int frame = 0; frame < 3; ++frame) recording.getEntry(frame)->capture(*table->world);  // anchor at rest
  for (uint32_t word : {0u, 1u, 2u, Header(TABLE_INPUT_NUDGE, 3, 2), FloatWord(2), FloatWord(0),
                        Header(TABLE_INPUT_NUDGE, 3, 2), FloatWord(25), FloatWord(0)}) {
    recording.getEntry(0)->addValue(word);
  }
  recording.currentFrame = 3;
  recording.update();
  recording.setMode(REWIND_IDLE);
  SaveAsReplay(recording);
  StartPlayback();
  XThreadTask::RunList(XThreadTask::SoundQueue());

  for (int tick = 0; tick < 3; ++tick) Tick(tick);
  EXPECT_EQ(Int("nudge"), 0);
  Tick(3);
  EXPECT_EQ(Int("nudge"), 1);
  EXPECT_NEAR(table->getMotion().BobVelocity().x, 25.0f, 0.5f) << "the recorded bob, then one spring step";
  for (int tick = 4; tick < 24; ++tick) Tick(tick);
  EXPECT_EQ(Int("nudge"), 1);
  if (sound == nullptr) GTEST_SKIP() << "no OpenAL device";
  sound->Update();
  EXPECT_FLOAT_EQ(sound->GetSFX("nudge")->GetVolume(), 45.0f / 44.0f * 0.5f);
}

// The frame runs the ticks: replaySpeed x frame time at 1/360 s a tick, the
// bodies blended at the phase of the last tick.
TEST_F(ReplayPlayback, TheFrameRunsTicksByPlaybackTimeAndBlendsAtTheLastPhase) {
  RecordDemoGame();
  StartPlayback();
  cSyncLoop& replayLoop = table->getReplay().ReplayLoop();
  replayLoop.accumulator = 0;
  replayLoop.tickCounter = 0;
  table->getReplay().SetReplaySpeed(2.0f);
  table->update(1.0f / 60.0f);
  EXPECT_EQ(replayLoop.tickCounter, 12) << "2 x 1/60 s of ticks";
  EXPECT_NEAR(BallX(), 1.0f, 1e-4f) << "phase 11: the next frame's bodies";

  table->update(0.001f);
  EXPECT_EQ(replayLoop.tickCounter, 12) << "less than a tick: none";
  EXPECT_NEAR(BallX(), 1.0f, 1e-4f) << "the last tick's phase again";

  // A counter that has just wrapped from 359 to 0 blends at phase 11.
  table->onAction(63, 0);
  replayLoop.accumulator = 0;
  replayLoop.tickCounter = 348;
  table->update(1.0f / 60.0f);
  EXPECT_EQ(replayLoop.tickCounter, 0);
  EXPECT_NEAR(BallX(), 1.0f, 1e-4f);

  table->getReplay().SetReplaySpeed(1.0f);
  table->update(5.0f / 360.0f + 1e-5f);
  EXPECT_EQ(replayLoop.tickCounter, 5);
  EXPECT_NEAR(BallX(), 1.0f + 4.0f / 11.0f, 1e-3f) << "phase 4 between frames 1 and 2";
  EXPECT_EQ(CurrentPhysicsStatus(*table), EPHY_STATUS_FINISHED) << "playback posts no physics step";

  // Changes queued for the world run at a playback frame as after a step.
  bool ran = false;
  XThreadTask::AddToList(*table->getTaskList(), [&ran] { ran = true; });
  table->update(1.0f / 60.0f);
  EXPECT_TRUE(ran) << "queued changes wait for a live step";
}

// Replays are downloaded bytes. A file cut short or with counts beyond its
// size loads nothing; inside an entry, a record claiming words past the
// entry ends the walk, an entry without words keeps the last score.
TEST_F(ReplayPlayback, HostileReplaysPlayNothingWrong) {
  RecordDemoGame();
  cPhysicsRecord& ring = *table->replayRing;
  const std::vector<uint8_t> whole = Written(ring);
  ASSERT_GT(whole.size(), 16u);

  auto withInt = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = whole;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  const std::vector<std::vector<uint8_t>> hostile = {
      std::vector<uint8_t>(whole.begin(), whole.begin() + 6),                 // cut in the counts
      std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2),  // cut in a block
      withInt(0, 0x7FFFFFFF),                                                 // absurd frame count
      withInt(0, 0x80000000u),                                                // negative frame count
      withInt(8, 0x7FFFFFF0),                                                 // a block past the end
  };
  for (size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "file " << i);
    RegisterReplay(hostile[i]);
    const int steps = Int("steps");
    StartPlayback();
    EXPECT_EQ(ring.getFrameCount(), 1) << "the ring is left empty";
    for (int tick = 0; tick < 24; ++tick) Tick(tick);
    EXPECT_EQ(Int("steps"), steps);
    EXPECT_EQ(BallX(), -50.0f);
  }

  // Entries written by a hostile hand: one word; none; records running
  // past the entry, a nudge short of its words, a nudge that is not a number.
  cPhysicsRecord crafted;
  crafted.resizeFrames(5);
  crafted.getEntry(0)->addValue(777);
  const float nan = std::nanf("");
  for (uint32_t word :
       {1u, 2u, 3u, Header(TABLE_INPUT_LEFT_DOWN, 1, 0), Header(TABLE_INPUT_NUDGE, 1, 1), 99u,
        Header(TABLE_INPUT_NUDGE, 1, 2), FloatWord(nan), FloatWord(0), Header(TABLE_INPUT_PLUNGER, 1, 0),
        Header(TABLE_INPUT_RIGHT_DOWN, 1, 200), 0u, Header(TABLE_INPUT_LEFT_UP, 1, 0)}) {
    crafted.getEntry(2)->addValue(word);
  }
  crafted.currentFrame = 4;
  crafted.update();
  crafted.setMode(REWIND_IDLE);
  SaveAsReplay(crafted);
  StartPlayback();
  ASSERT_EQ(ring.highestFrame, 4);
  Var("DMD_BALL_SCORE_TEST")->SetInt(5);
  const int64_t seed = table->script->getRandomSeed().m_state;
  Tick(0);
  EXPECT_EQ(Int("DMD_BALL_SCORE_TEST"), 777);
  EXPECT_EQ(table->script->getRandomSeed().m_state, seed) << "fewer than three words: no random state";
  Tick(12);
  EXPECT_EQ(Int("DMD_BALL_SCORE_TEST"), 777) << "no words: the score stays";
  const int left = Int("common_left_flipper"), plunger = Int("kilovo_elore"), nudges = Int("nudge");
  Tick(24);
  Tick(25);
  EXPECT_EQ(Int("common_left_flipper"), left + 1);
  EXPECT_EQ(Int("kilovo_elore"), plunger + 1) << "records that fit still play";
  EXPECT_EQ(Int("nudge"), nudges) << "a nudge without its two numbers is not one";
  EXPECT_TRUE(std::isfinite(table->getMotion().BobVelocity().x));
  EXPECT_EQ(Int("common_right_flipper"), 0) << "a record past its entry ends the walk";
  EXPECT_EQ(Int("common_left_flipper_up"), 0);
}

}  // namespace
