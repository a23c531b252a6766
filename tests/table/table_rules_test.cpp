// The table's fixed-step rules: the plunger's pull, the rolling sound and
// its two sound tasks on source 3, the script's step and events, the
// players' sums and the lost-ball window.
#include "table/table_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "effects/particle_world.h"
#include "gfx/buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "script/detector_callback.h"
#include "script/lamps.h"
#include "sound/sound_effect.h"
#include "sound/sound_source.h"
#include "support/held_keys.h"
#include "table/internal/ball_rules.h"
#include "table_test_support.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_registry.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

constexpr float kRuleStep = 1.0f / 30.0f;

// A plunger joint standing where the test puts it.
class StandingJoint : public BPhysis_Joint {
 public:
  explicit StandingJoint(BPhysis_Object* object) : BPhysis_Joint(object, 25) {}
  float getPosition() override { return position; }
  void createHinge() override {}
  void createBallJoint() override {}
  void createSlider() override {}
  float position = 0.0f;
};

class TableRules : public TableFixture {
 protected:
  TableRules() {
    std::string events;
    for (const char* id : {"Update", "kilovo_hatra", "lostBall", "resetBall", "f1_button", "tilt_real"}) {
      events += Event("common", id, Add(id));
    }
    LoadScript(events);
    MakeWorld();
    GetLastRollDirections().fill(VECTOR3{0, 0, 0});
    GetTableCatalogueIds() = sTableCatalogueIds();
  }
  ~TableRules() override {
    table.reset();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
  }

  cManSound* SoundWithRollingLoop() {
    cManSound* sound = MakeSound();
    if (sound == nullptr) return nullptr;
    AddFile("ballrolling.wav", SilentWav());
    sound->LoadSFX("ballrolling", "ballrolling");
    return sound;
  }
  cSoundSource& Rolling() { return *kernel->m_manSound->GetSource(kRollingSoundSource).Get(); }
  static void RunSoundStep() { XThreadTask::RunQueue(XThreadTask::SoundQueue()); }

  XPhysis_Ball* Ball(const VECTOR3& position, const VECTOR3& velocity) {
    XPhysis_Ball* ball = AddBall();
    table->ballCount = static_cast<int32_t>(table->balls.size());
    ball->setPosition(position);
    ball->setLinearVelocity(velocity);
    return ball;
  }
  // Opens the window, runs the rule steps that sample it, lets it expire
  // and judges it in the next step.
  void RunWindow(int32_t samplingSteps) {
    for (const char* id : {"lostBall", "resetBall"}) Var(id)->SetInt(0);
    table->onAction(21, 0);
    for (int32_t i = 0; i < samplingSteps; ++i) table->updateRules(kRuleStep);
    kernel->m_clock->SetCountdownState(kLostBallCountdown, 1);
    table->updateRules(kRuleStep);
    table->updateRules(kRuleStep);  // judged once only
  }
};

TEST_F(TableRules, RollingLoudnessFollowsSpeedAndDirection) {
  struct Case {
    VECTOR3 last, velocity;
    float loudness;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 120}, 1.0f},
      {{0, 0, 1}, {0, 0, 240}, 1.0f},
      {{0, 0, 5}, {0, 0, 60}, 0.25f},
      {{0, 0, 1}, {60, 0, 0}, 0.0f},
      {{0, 0, 1}, {-60, 0, -1}, 0.0f},
      {{0, 0, 0}, {0, 0, 120}, 0.0f},
      {{0, 0, 1}, {0, 50, 60}, (50.0f * 50 + 60 * 60) / (120.0f * 120)},  // y counts for speed only
  };
  for (const Case& c : cases) {
    VECTOR3 last = c.last;
    EXPECT_NEAR(RollingLoudness(c.velocity, last), c.loudness, 1e-5f) << c.velocity.x << " " << c.velocity.z;
    EXPECT_EQ(last.y, 0.0f);
    EXPECT_EQ(last.z, c.velocity.z) << "the horizontal velocity is kept";
  }
}

TEST_F(TableRules, TheRollingSoundFollowsTheBallsOnSourceThree) {
  if (SoundWithRollingLoop() == nullptr) GTEST_SKIP() << "no OpenAL device";
  // No ball in play: volume 0; the idle source starts the loop.
  ASSERT_EQ(Rolling().GetEffect().Get(), nullptr);
  table->updateRules(kRuleStep);
  RunSoundStep();
  ASSERT_NE(Rolling().GetEffect().Get(), nullptr);
  EXPECT_EQ(Rolling().GetEffect().Get(), kernel->m_manSound->GetSFX("ballrolling").Get());
  EXPECT_EQ(Rolling().GetVolume(), 0.0f);

  // A ball keeping its direction at 60: a quarter.
  Ball({0, 110, 0}, {0, 0, 60});
  GetLastRollDirections()[0] = {0, 0, 1};
  table->updateRules(kRuleStep);
  RunSoundStep();
  EXPECT_NEAR(Rolling().GetVolume(), 0.25f, 1e-5f);

  // Simulation off: only the mute, and no event.
  table->settings.physicsEnabled = 0;
  table->keys.actionSlots[0].set(2);
  const int32_t updates = Int("Update");
  table->updateRules(kRuleStep);
  RunSoundStep();
  EXPECT_EQ(Rolling().GetVolume(), 0.0f);
  EXPECT_EQ(Int("Update"), updates);
  EXPECT_EQ(Int("kilovo_hatra"), 0);
}

TEST_F(TableRules, BallSlotsFromTenOnAreLeftOutOfTheRollingSound) {
  if (SoundWithRollingLoop() == nullptr) GTEST_SKIP() << "no OpenAL device";
  // Slot 0 rolls straight at full speed; slots 1 to 9 are parked; slot 10
  // is in play but has no direction slot.
  for (int32_t i = 0; i < 11; ++i) {
    Ball({0, 110, 0}, {0, 0, 120});
    if (i > 0 && i < 10) Var("ball_usage[" + std::to_string(i) + "]")->SetInt(1);
  }
  GetLastRollDirections()[0] = {0, 0, 1};
  table->updateRules(kRuleStep);
  RunSoundStep();
  EXPECT_FLOAT_EQ(Rolling().GetVolume(), 1.0f) << "the mean over slot 0 alone";
  for (size_t i = 1; i < kRollingBallSlots; ++i) EXPECT_EQ(GetLastRollDirections()[i].z, 0.0f) << i;
}

TEST_F(TableRules, APausedStepOnlyReadsThePlungerAndSilencesRumble) {
  table->tableId = "t";
  cObjectEntry* main = kernel->m_manObject->Create("t", 0);
  table->content.objects.push_back(main);
  cMesh* rod = main->AddMesh("kilovo", nullptr);
  auto* physics = new XPhysis_Box(table->world, "kilovo", PHY_OBJECT_DYNAMICS, rod);
  rod->SetPhysics(physics);
  auto* joint = new StandingJoint(physics);
  physics->addJoint(joint);
  joint->position = -3.25f;

  kernel->m_controll = new cXControll(kernel);
  auto pads = std::make_unique<cHeldKeys>();
  pads->pads = 1;
  kernel->m_controll->SetInputSource(std::move(pads));
  kernel->m_controll->Update(1.0 / 60.0);
  sControllerProfile* pad = kernel->m_controll->GetConnectedProfiles().front();
  kernel->m_controll->SetProfile(pad);
  kernel->m_controll->SetPadVibration(0.4f, 0.6f);

  table->settings.runState = 1;
  table->keys.actionSlots[0].set(2);
  table->updateRules(kRuleStep);
  EXPECT_FLOAT_EQ(table->plungerPull.get(), 0.5f) << "the joint's travel / -6.5";
  EXPECT_EQ(pad->vibrationLeft, 0.0f);
  EXPECT_EQ(pad->vibrationRight, 0.0f);
  EXPECT_EQ(Int("Update"), 0);
  EXPECT_EQ(Int("kilovo_hatra"), 0);
  EXPECT_EQ(table->playerSums.PlayTime(0), 0.0f);

  table->settings.runState = 0;
  table->updateRules(kRuleStep);
  EXPECT_EQ(Int("Update"), 1);
}

TEST_F(TableRules, EventsOfTheStep) {
  table->dmd = new RecordingDisplay(log);
  // The plunger's fresh press fires in every step until the key pass moves it on.
  table->onAction(0, 1);
  table->updateRules(kRuleStep);
  table->updateRules(kRuleStep);
  EXPECT_EQ(Int("kilovo_hatra"), 2);
  table->onFlipperKey();
  table->updateRules(kRuleStep);
  EXPECT_EQ(Int("kilovo_hatra"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "dmd Update 0"), 3) << "the display steps with the rules";

  // "f1_button" only on the catalogue's table; the request is cleared either way.
  struct Case {
    std::string handler;
    int32_t fired;
  };
  for (const Case& c : {Case{"", 0}, Case{"other", 0}, Case{"t", 1}}) {
    table->tableId = "t";
    GetTableCatalogueIds().f1ButtonTable = c.handler;
    Var("f1_button")->SetInt(0);
    table->onAction(83, 0);
    table->updateRules(kRuleStep);
    EXPECT_EQ(Int("f1_button"), c.fired) << c.handler;
    EXPECT_EQ(table->settings.rightFlipperTap, 0);
  }
}

TEST_F(TableRules, PlayersSumTheirBallsDistanceAndTime) {
  Ball({0, 110, 0}, {0, 0, 30});
  Ball({0, 110, 0}, {0, 0, 90});
  Var("ball_usage[1]")->SetInt(1);  // parked: not counted
  for (int32_t player : {0, 3, 4, -1}) {
    SCOPED_TRACE(player);
    Var("currentPlayer")->SetInt(player);
    Var("ballDistance")->SetFloat(-1.0f);
    table->updateRules(kRuleStep);
    const bool known = player >= 0 && player < 4;
    EXPECT_FLOAT_EQ(Float("ballDistance"), known ? 30.0f * kRuleStep : -1.0f);
    if (known) {
      EXPECT_FLOAT_EQ(table->playerSums.BallDistance(player), 30.0f * kRuleStep);
      EXPECT_FLOAT_EQ(table->playerSums.PlayTime(player), kRuleStep);
    }
  }
  for (int32_t p : {1, 2}) EXPECT_EQ(table->playerSums.PlayTime(p), 0.0f);
}

TEST_F(TableRules, TheLostBallWindowJudgesItsSamplesOnce) {
  XPhysis_Ball* ball = Ball({0, 110, 0}, {9, 0, 0});
  // A left flipper the ball can touch.
  cMesh flipperMesh(nullptr, 0);
  flipperMesh.Name = "kar01";
  flipperMesh.l_pPhySettings.Device = 4;
  auto* flipper = new XPhysis_Box(table->world, "kar01", PHY_OBJECT_DYNAMICS, &flipperMesh);
  flipperMesh.SetPhysics(flipper);
  table->world->getRegistry()->addObject(flipper);
  c_XMLPhy_detector_callback& contacts = *table->script->getDetectorCallback();

  struct Case {
    const char* what;
    float speed;
    VECTOR3 position;
    bool touching;
    int32_t tilt;
    int32_t samples;
    int32_t lost, reset;
  };
  const Case cases[] = {
      {"slow", 9, {0, 110, 0}, false, 0, 3, 1, 0},
      {"slow on a flipper", 9, {0, 110, 0}, true, 0, 3, 0, 0},
      {"fast", 12, {0, 110, 0}, false, 0, 3, 0, 0},
      {"fast out of the box", 12, {97, 110, 0}, false, 0, 3, 1, 0},
      {"tilted", 9, {0, 110, 0}, false, 1, 3, 0, 1},
      {"no samples", 9, {0, 110, 0}, false, 0, 0, 0, 0},
      {"tilted without samples", 9, {0, 110, 0}, false, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ball->setPosition(c.position);
    ball->setLinearVelocity({c.speed, 0, 0});
    Var("eTilt")->SetInt(c.tilt);
    contacts.reset(ball, flipper);
    if (c.touching) {
      contacts.addContact(ball, flipper, sContactPair{});
      contacts.update(0.0f, 1.0f);
    }
    RunWindow(c.samples);
    EXPECT_EQ(table->getBallRules().LostBallSamples(), c.samples);
    EXPECT_EQ(Int("lostBall"), c.lost);
    EXPECT_EQ(Int("resetBall"), c.reset);
    EXPECT_EQ(kernel->m_clock->GetCountdownState(kLostBallCountdown), 2) << "handled";
  }
}

// The table's sparkle world.
class SparkleWorld : public iTableParticleWorld {
 public:
  SparkleWorld() { world.Init(8); }
  void Destroy() override {}
  cParticleWorld* GetParticleWorld() override { return &world; }
  cParticleWorld world;
};

// A prism table whose lamp 0 is one bulb at (1, 2, 3), 2 wide, its texture
// coordinates (0.5, 0.25); the sparkle world the rules fill.
SparkleWorld* PrismBulb(cRivovidTable& table, cXKernel* kernel, cMesh& bulb) {
  auto* sparkle = new SparkleWorld;
  table.particleWorlds[0] = sparkle;
  table.settings.prismLamps = 1;
  bulb.l_pPhySettings.Device = 19;
  MATRIX4 base;
  MatrixTranslation(&base, 1, 2, 3);
  bulb.SetBaseMatrix(base);
  sBoundingBox box;
  box.Set({0, 0, 0}, {2, 0, 0});
  bulb.SetLocalBoundingBox(box);
  bulb.VertexBuffer = new cVertexBuffer(kernel, 1, 0);
  GFXVertexBuffer* vertex = bulb.VertexBuffer->LockElements(BUFFER_LOCK_WRITE);
  EXPECT_NE(vertex, nullptr);
  if (vertex != nullptr) {
    vertex->u = 0.5f;
    vertex->v = 0.25f;
    bulb.VertexBuffer->Unlock();
  }
  XMLEventLamps& lamps = *table.script->getLamps();
  lamps.setFlickerChance(0);
  lamps.addMesh(0, &bulb);
  return sparkle;
}

TEST_F(TableRules, LitPrismLampsSparkleWithTheirTextureCoordinates) {
  cMesh bulb(nullptr, 0);
  SparkleWorld* sparkle = PrismBulb(*table, kernel, bulb);
  XMLEventLamps& lamps = *table->script->getLamps();

  // The script's step writes the lamp's brightness into the bulb first.
  for (const int32_t status : {LAMPS_ON, LAMPS_OFF}) {
    SCOPED_TRACE(status);
    lamps.setStatus(0, status);
    table->updateRules(kRuleStep);
    int32_t live = 0;
    for (int32_t slot = 0; slot < sparkle->world.GetSlotCount(); ++slot) live += sparkle->world.IsFree(slot) ? 0 : 1;
    EXPECT_EQ(live, status == LAMPS_ON ? 2 : 0) << "the step starts from an empty world";
  }
  lamps.setStatus(0, LAMPS_ON);
  table->updateRules(kRuleStep);
  const float k = static_cast<float>(sMeshRenderState::Read(bulb.RenderState->Opacity)) / 255.0f;
  const uint32_t n = static_cast<uint32_t>(std::clamp(k * k, 0.0f, 1.0f) * 255.0f);
  ASSERT_GT(n, 0u);
  // Alpha the low byte of 15 n, blue 0.15 n, green 255 v, red 255 u; the
  // small one alpha and blue n / 2. Sized by the box: 2 x 5 x 0.1.
  const sParticleDesc& glow = sparkle->world.GetParticle(0);
  const sParticleDesc& core = sparkle->world.GetParticle(1);
  EXPECT_NEAR(glow.position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(glow.position.z, 3.0f, 1e-5f);
  EXPECT_NEAR(glow.size, 1.0f, 1e-5f);
  EXPECT_NEAR(core.size, 0.2f, 1e-5f);
  const uint32_t uv = 0x3Fu << 8 | 0x7Fu;
  EXPECT_EQ(glow.colour, ((15 * n) & 0xFF) << 24 | static_cast<uint32_t>(0.15f * static_cast<float>(n)) << 16 | uv);
  EXPECT_EQ(core.colour, (n / 2) << 24 | (n / 2) << 16 | uv);
  table.reset();  // its script still lists the bulb
}

// The rules run on the physics thread beside the frame on the main thread,
// as in play: the bob tilts the table there while the frame counts the tilt
// timers down, the lost-ball window samples there while the main thread
// opens it again, and the sparkle world is refilled there while the frame
// draws it. Each side reaches that state under its lock (this runs under
// ThreadSanitizer as well), and the tilt still comes through.
TEST_F(TableRules, TheRulesBesideTheFrameShareTiltLostBallAndSparkle) {
  Ball({0, 110, 0}, {5, 0, 0});
  cMesh bulb(nullptr, 0);
  SparkleWorld* sparkle = PrismBulb(*table, kernel, bulb);
  table->script->getLamps()->setStatus(0, LAMPS_ON);
  table->world->setPostStepFunction([this](double dt) { table->updatePerPhysics(dt); });
  table->settings.tiltSensitivityFlag = 1;
  Var("script_tilt_sensitivity")->SetFloat(0.01f);
  Var("tilt_real")->SetInt(0);
  for (int32_t frame = 0; frame < 40; ++frame) {
    table->waitPhysicsIdle();
    if (frame % 10 == 0) table->getMotion().SetBobVelocity({40, 0, 0});  // a shove, handed over between steps
    table->update(1.0f / 60.0f);                                         // the step runs on its worker from here
    table->onAction(21, 0);
    sparkle->world.Render(true, 0);
  }
  table->waitPhysicsIdle();
  EXPECT_GE(Int("tilt_real"), 1);
  table.reset();  // its script still lists the bulb
}

}  // namespace
