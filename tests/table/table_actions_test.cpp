// The numbered actions, the settings read back, the per-frame key pass and
// the nudge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "script/lamps.h"
#include "table/internal/ball_rules.h"
#include "table_test_support.h"
#include "tablephy/physics_registry.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;
using tablephy_test::Near;

namespace {

// Every flipper and plunger event counts itself; "order" lists them.
std::string CountingEvents() {
  std::string body;
  for (const char* name : {"common_left_flipper", "common_left_flipper_up", "common_right_flipper",
                           "common_right_flipper_up", "common_double_flipper", "kilovo_elore", "LAUNCH_NEW_BALL",
                           "nudge", "NEW_GAME", "NEW_GAME_MISSION", "gamespec", "init"}) {
    body += Event("common", name, Add(name));
  }
  return body;
}

// A flipper record on each side, in the mode that kicks on request.
class TableActions : public TableFixture {
 protected:
  TableActions() {
    LoadScript(CountingEvents());
    MakeWorld();
    for (int32_t device : {4, 5}) {
      auto mesh = std::make_unique<cMesh>(nullptr, 0);
      mesh->Name = device == 4 ? "kar01" : "kar02";
      mesh->l_pPhySettings.Device = device;
      auto* flipper = new XPhysis_Box(table->world, mesh->Name, PHY_OBJECT_DYNAMICS, mesh.get());
      table->world->getRegistry()->addObject(flipper);
      meshes.push_back(std::move(mesh));
    }
    for (const auto& record : table->world->getRegistry()->getLeftFlippers()) record->mode = 1;
    for (const auto& record : table->world->getRegistry()->getRightFlippers()) record->mode = 1;
  }
  ~TableActions() override { table.reset(); }

  // One frame of the play screen: the actions it sends, then the key pass.
  void Frame(std::initializer_list<int32_t> codes) {
    for (int32_t code : codes) table->onAction(code, 0);
    table->onFlipperKey();
  }
  // Lets the slot count as released again, as the frame's decay does.
  void Release(int32_t code) { table->keys.actionSlots[code].set(0); }

  std::vector<std::unique_ptr<cMesh>> meshes;  // outlive the world's objects
};

TEST_F(TableActions, HoldingAFlipperKeyFiresItsEventsOncePerPress) {
  for (int frame = 0; frame < 4; ++frame) Frame({1});
  EXPECT_EQ(Int("common_left_flipper"), 1);
  EXPECT_EQ(Int("common_left_flipper_up"), 0);
  EXPECT_EQ(table->keys.leftFlipperDown, 1);
  EXPECT_TRUE(table->world->getRegistry()->getLeftFlippers().front()->kick) << "every press keeps it up";

  Frame({});
  EXPECT_EQ(Int("common_left_flipper_up"), 1) << "the first pass without the key";
  EXPECT_EQ(table->keys.leftFlipperDown, 0);
  Frame({});
  EXPECT_EQ(Int("common_left_flipper_up"), 1);
  EXPECT_EQ(table->keys.actionSlots[1].get(), 0);
  EXPECT_EQ(InputLog(), (std::vector<uint8_t>{5, 2}));

  Frame({2});
  Frame({});
  EXPECT_EQ(Int("common_right_flipper"), 1);
  EXPECT_EQ(Int("common_right_flipper_up"), 1);
  EXPECT_EQ(Int("common_left_flipper"), 1);
  EXPECT_EQ(InputLog(), (std::vector<uint8_t>{5, 2, 6, 3}));
}

TEST_F(TableActions, AKeyWithoutAFlipperToKickFiresNothing) {
  for (const auto& record : table->world->getRegistry()->getLeftFlippers()) record->mode = 0;
  Frame({1});
  Frame({});
  EXPECT_EQ(Int("common_left_flipper"), 0);
  EXPECT_EQ(Int("common_left_flipper_up"), 0);
  EXPECT_TRUE(InputLog().empty());
}

TEST_F(TableActions, BothKeysHeldFireTheDoubleFlipperOncePerDoublePress) {
  for (int frame = 0; frame < 3; ++frame) Frame({1, 2});
  EXPECT_EQ(Int("common_double_flipper"), 1);
  Frame({1});
  Frame({1});  // the right key went: the latch clears
  Frame({1, 2});
  EXPECT_EQ(Int("common_double_flipper"), 2);
  EXPECT_EQ(InputLog(), (std::vector<uint8_t>{5, 6, 4, 3, 6, 4}));
}

TEST_F(TableActions, ThePlungerFiresWhenItsKeyIsLetGo) {
  Frame({0});
  Frame({0});
  EXPECT_EQ(Int("kilovo_elore"), 0);
  Frame({});
  EXPECT_EQ(Int("kilovo_elore"), 1);
  Frame({});
  EXPECT_EQ(Int("kilovo_elore"), 1);
  EXPECT_EQ(InputLog(), (std::vector<uint8_t>{7}));
}

TEST_F(TableActions, TheFlipperPassCallsItsHook) {
  int calls = 0;
  table->hooks.flipperKeyHook = [&] { ++calls; };
  Frame({});
  Frame({1});
  EXPECT_EQ(calls, 2);
}

TEST_F(TableActions, AFreshPressStartsTheHandAnimation) {
  cObjectEntry* hand = kernel->m_manObject->Create("left_hand", 0);
  auto* bone = new cMeshBone(hand);
  hand->SetMeshBone(bone);
  bone->getAnimationLibrary()->getOrAdd("nyom")->setFrameCount(10);
  table->content.leftHandModel = hand;
  cAnimationControl* control = bone->getAnimationControl();

  Frame({1});
  EXPECT_EQ(control->getAnimationName(), "nyom");
  EXPECT_EQ(control->isFinished(), 0);
  control->setTime(5.0f);
  Frame({1});
  EXPECT_EQ(control->getTime(), 5.0f) << "held, not pressed again";
}

TEST_F(TableActions, CameraChoiceCyclesStepsBackAndClamps) {
  table->camera = new RecordingCamera(log, 3);
  struct Case {
    int32_t from;
    int32_t value;
    int32_t to;
  };
  const Case cases[] = {{0, -1, 1}, {1, -1, 2}, {2, -1, 0}, {0, -2, 2}, {2, -2, 1},
                        {0, 7, 2},  {2, -5, 0}, {1, 0, 0},  {0, 1, 1}};
  for (const Case& c : cases) {
    table->settings.cameraIndex = c.from;
    Release(6);
    table->onAction(6, c.value);
    EXPECT_EQ(table->settings.cameraIndex, c.to) << "from " << c.from << " with " << c.value;
    EXPECT_EQ(Int("camera"), c.to);
    EXPECT_EQ(table->getInfo(6), c.to);
  }
  table->settings.cameraIndex = 0;
  Release(6);
  table->onAction(6, -1);
  table->onAction(6, -1);  // no fresh press: the slot is still marked
  EXPECT_EQ(table->settings.cameraIndex, 1);

  table->onAction(8, 0);
  EXPECT_EQ(log, (CallLog{"camera Reload"}));
}

TEST_F(TableActions, CameraChoiceWithoutCamerasStaysAtTheFirst) {
  for (int32_t value : {-1, -2, 5}) {
    Release(6);
    table->settings.cameraIndex = 1;
    table->onAction(6, value);
    EXPECT_EQ(table->settings.cameraIndex, 0) << value;
  }
  table->onAction(8, 0);  // no camera to reload
}

TEST_F(TableActions, TimeScaleIsClampedAndReadBackInThousandths) {
  const std::pair<int32_t, float> cases[] = {{5, 0.01f}, {2000, 1.0f}, {500, 0.5f}, {-3, 0.01f}, {10, 0.01f}};
  for (const auto& [value, scale] : cases) {
    table->onAction(62, value);
    EXPECT_FLOAT_EQ(table->settings.timeScale, scale) << value;
  }
  table->onAction(62, 2000);
  EXPECT_EQ(table->getInfo(62), 1000);
}

TEST_F(TableActions, NewGameStartsOnceAndChoosesItsRootGroup) {
  table->getReplay().SetReplayState(TABLE_REPLAY_RECORD);
  table->onAction(9, 0);
  table->onAction(9, 0);
  EXPECT_EQ(Int("NEW_GAME"), 1);
  EXPECT_EQ(table->script->getRoot(), "standard");
  EXPECT_EQ(table->getInfo(9), 1);
  EXPECT_EQ(table->getReplay().ReplayState(), TABLE_REPLAY_NONE);

  table->onAction(9, 1);
  EXPECT_EQ(table->settings.gameStarted, 0);
  table->settings.missionNumber = 7;
  table->onAction(9, 0);
  EXPECT_EQ(Int("NEW_GAME_MISSION"), 1);
  EXPECT_EQ(Int("NEW_GAME"), 1);
  EXPECT_EQ(table->script->getRoot(), "mission07");
  EXPECT_EQ(table->script->getCommonRoot(), "mission_common");
}

TEST_F(TableActions, GameSpecStartsWithoutTheNewGameEvent) {
  table->script->setRoot("demo");
  table->getReplay().SetReplayState(TABLE_REPLAY_RECORD);
  table->onAction(9, 3);
  table->onAction(9, 3);
  EXPECT_EQ(Int("gamespec"), 1);
  EXPECT_EQ(Int("init"), 2);
  EXPECT_EQ(Int("NEW_GAME"), 0);
  EXPECT_EQ(table->script->getRoot(), "demo") << "no mission: the root stays";
  EXPECT_EQ(table->getReplay().ReplayState(), TABLE_REPLAY_RECORD);
  EXPECT_EQ(table->settings.gameStarted, 1);
  table->onAction(9, 1);
  table->onAction(9, 2);
  EXPECT_EQ(table->settings.gameStarted, 1);
}

TEST_F(TableActions, BonusSkipJumpsOnlyFromTheBonusPages) {
  auto* display = new RecordingDisplay(log);
  table->dmd = display;
  const std::pair<const char*, bool> cases[] = {
      {"end-sensorbonus", true}, {"end-targetbonus", true}, {"end-combobonus", true}, {"end-totalbonus", true},
      {"end-xmultiplies", true}, {"end-totalscore", false}, {"default", false},       {"", false}};
  for (const auto& [page, jumps] : cases) {
    log.clear();
    display->current = page;
    table->onAction(28, 0);
    EXPECT_EQ(log, jumps ? CallLog{"dmd Play end-totalscore"} : CallLog{}) << page;
  }
}

TEST_F(TableActions, CodesOutsideTheTableDoNothing) {
  for (int32_t code : {-1, 84, 1000}) table->onAction(code, 1);
  for (int32_t code = 0; code < cRivovidTable::kActionCount; ++code) EXPECT_EQ(table->keys.actionSlots[code].get(), 0);
  EXPECT_EQ(Int("common_left_flipper"), 0);
  table->onAction(0, 0);
  EXPECT_EQ(table->keys.actionSlots[0].get(), 2) << "code 0 only marks its slot";
}

TEST_F(TableActions, TogglesFlipOnAFreshPressOrTakeTheValue) {
  using Field = std::function<int32_t()>;
  const std::tuple<int32_t, Field, bool> toggles[] = {
      {5, [&] { return table->settings.physicsEnabled; }, true},
      {10, [&] { return table->settings.cabinetViewFlag; }, true},
      {7, [&] { return table->settings.cameraFlagA; }, false},
  };
  for (const auto& [code, field, freshOnly] : toggles) {
    Release(code);
    table->onAction(code, 0);
    EXPECT_EQ(field(), 0) << code;
    table->onAction(code, 3);
    EXPECT_EQ(field(), 1) << code;
    table->onAction(code, -1);  // the slot is marked: only a toggle without the fresh test flips
    EXPECT_EQ(field(), freshOnly ? 1 : 0) << code;
    Release(code);
    table->onAction(code, -1);
    EXPECT_EQ(field(), freshOnly ? 0 : 1) << code;
  }
}

TEST_F(TableActions, SettingsWithARefreshFlagRaiseItOnlyOnAChange) {
  cRivovidTable& t = *table;
  const std::tuple<int32_t, int32_t*, int32_t*> cases[] = {
      {13, &t.settings.materialVariant, &t.settings.materialDirty},
      {22, &t.settings.usedTableLevel, &t.settings.usedTableDirty},
      {24, &t.settings.backglassSetting, &t.settings.backglassDirty},
      {26, &t.settings.mirrorSetting, &t.settings.mirrorDirty},
      {34, &t.settings.reflectionMode, &t.settings.reflectionDirty},
      {36, &t.settings.backgroundReflection, &t.settings.backgroundReflectionDirty},
      {38, &t.settings.reflectionQuality, &t.settings.reflectionDirty},
      {46, &t.settings.glowSmall, &t.settings.glowDirty},
      {49, &t.settings.dynamicLight, &t.settings.dynamicShaderDirty},
      {60, &t.settings.rainMode, &t.settings.rainModeDirty},
      {61, &t.settings.rainLevel, &t.settings.rainLevelDirty},
      {73, &t.settings.materialTuning, &t.settings.materialDirty},
      {75, &t.settings.backgroundMode, &t.settings.backgroundDirty},
  };
  for (const auto& [code, setting, refresh] : cases) {
    *refresh = 0;
    const int32_t before = *setting;
    table->onAction(code, before);
    EXPECT_EQ(*refresh, 0) << code << " unchanged";
    table->onAction(code, before + 3);
    EXPECT_EQ(*refresh, 1) << code;
    EXPECT_EQ(*setting, before + 3) << code;
  }
  t.settings.reflectionDirty = 0;
  table->onAction(35, 100);
  EXPECT_EQ(t.settings.reflectionDirty, 0) << "opacity 1.0 already";
  table->onAction(35, 40);
  EXPECT_FLOAT_EQ(t.settings.reflectionOpacity, 0.4f);
  EXPECT_EQ(t.settings.reflectionDirty, 1);
  table->onAction(37, 25);
  EXPECT_EQ(t.settings.backgroundReflectionDirty, 1);
  EXPECT_EQ(table->getInfo(35), 40);
  EXPECT_EQ(table->getInfo(37), 25);

  table->onAction(48, 2);
  EXPECT_EQ(t.settings.sidewallReflectionChanged, 1);
  t.settings.sidewallReflectionChanged = 0;
  table->onAction(48, 2);
  EXPECT_EQ(t.settings.sidewallReflectionChanged, 0);
  table->onAction(55, 1);
  EXPECT_EQ(t.settings.cabinetModeChanged, 1);
  t.settings.cabinetModeChanged = 0;
  table->onAction(55, 4);
  EXPECT_EQ(t.settings.cabinetModeChanged, 0) << "still on";
  for (int32_t code : {52, 59}) {
    t.settings.dynamicShaderDirty = 0;
    table->onAction(code, 0);
    EXPECT_EQ(t.settings.dynamicShaderDirty, 1) << code;
  }
}

TEST_F(TableActions, PlainSettingsAreReadBack) {
  const std::pair<int32_t, int32_t> cases[] = {
      {3, 1},  {4, 3},  {26, 2}, {30, 0}, {31, 1}, {32, 1}, {33, 1}, {34, 3}, {36, 1},
      {38, 2}, {41, 2}, {49, 1}, {50, 2}, {51, 4}, {53, 3}, {54, 5}, {55, 1}, {59, 1},
      {75, 0}, {76, 1}, {77, 1}, {78, 0}, {79, 1}, {80, 1}, {82, 6},
  };
  for (const auto& [code, value] : cases) {
    table->onAction(code, value);
    EXPECT_EQ(table->getInfo(code), value) << code;
  }
  table->onAction(56, 0);
  EXPECT_EQ(table->getInfo(56), 0);
  table->onAction(57, 255);
  EXPECT_EQ(table->getInfo(57), 255);
  EXPECT_FLOAT_EQ(table->settings.cabinetPerspectiveRotate, 1.0f);
  for (int32_t id : {-1, 0, 1, 2, 7, 8, 11, 12, 83, 84, 200}) EXPECT_EQ(table->getInfo(id), -1) << id;
}

TEST_F(TableActions, BallsInPlayAreCountedFromTheirUsageVariables) {
  table->ballCount = 3;
  for (int slot = 0; slot < 4; ++slot) Var("ball_usage[" + std::to_string(slot) + "]")->SetInt(slot == 1 ? 1 : 0);
  EXPECT_EQ(table->getInfo(29), 2) << "slot 3 lies beyond the ball count";
}

TEST_F(TableActions, TheManualBallOutWindowOpensOnClockSlot15) {
  EXPECT_EQ(table->getInfo(21), -1);
  cTableBallRules& rules = table->getBallRules();
  for (int i = 0; i < 4; ++i) rules.Sample(true, 0.5f, false);
  table->onAction(21, 0);
  cXClock& clock = *kernel->m_clock;
  EXPECT_EQ(clock.GetCountdownState(15), 3);
  EXPECT_EQ(clock.GetCountdownStart(15), 3.0f);
  EXPECT_EQ(clock.GetCountdownLength(15), 0.0f);
  EXPECT_EQ(clock.GetCountdownUserData(15), 1);
  EXPECT_EQ(table->getInfo(21), 3);
  EXPECT_EQ(rules.LostBallSamples(), 0);
  EXPECT_EQ(rules.LostBallSpeedSum(), 0.0f);
  EXPECT_FALSE(rules.BallTouchingFlipper());
}

TEST_F(TableActions, LightmapDirtAndForceReachEveryRenderer) {
  RecordingLightmap* renderers[] = {new RecordingLightmap(log, "table"), nullptr, new RecordingLightmap(log, "glass")};
  for (int i = 0; i < 3; ++i) table->lampLightmaps[i] = renderers[i];
  table->lightmapForce = 0.5f;
  table->onAction(23, 30);
  table->onAction(27, 80);
  EXPECT_FLOAT_EQ(renderers[0]->dirt, 0.3f);
  EXPECT_FLOAT_EQ(renderers[2]->dirt, 0.3f);
  EXPECT_FLOAT_EQ(renderers[0]->force, 0.4f);
  EXPECT_FLOAT_EQ(renderers[2]->force, 1.6f);
}

TEST_F(TableActions, ShakeDrawsSixRandomsInReverseAxisOrder) {
  SetRandomSeed(1234);
  float draws[6];
  for (float& draw : draws) draw = static_cast<float>(NextRandom() % 1000) / 100.0f + 1.0f;
  SetRandomSeed(1234);
  table->onAction(81, 0);
  EXPECT_TRUE(Near(table->getMotion().ShakeAmplitude(), VECTOR3{draws[2], draws[1], draws[0]}.Scale(0.25f)));
  EXPECT_TRUE(Near(table->getMotion().ShakeFrequency(), VECTOR3{draws[5], draws[4], draws[3]}.Scale(10.0f), 1e-4f));
}

TEST_F(TableActions, ReplayActionsSetTheStateAndTheRing) {
  table->replayRing = new cPhysicsRecord();
  table->replayRing->currentFrame = 3;
  table->getReplay().SetStepPhase(5);
  table->onAction(65, 0);
  EXPECT_EQ(table->getReplay().ReplayState(), TABLE_REPLAY_RECORD);
  EXPECT_EQ(table->replayRing->mode, REWIND_RECORD);
  EXPECT_EQ(table->replayRing->currentFrame, 0);
  EXPECT_EQ(table->getReplay().StepPhase(), 0);
  table->getReplay().SetStepPhase(5);
  table->onAction(64, 0);
  EXPECT_EQ(table->getReplay().ReplayState(), TABLE_REPLAY_NONE);
  EXPECT_EQ(table->replayRing->mode, REWIND_IDLE);
  EXPECT_EQ(table->getReplay().StepPhase(), 5);
  table->onAction(66, 0);
  EXPECT_EQ(table->getReplay().StepPhase(), 0);
  table->onAction(63, 0);  // no recording named "replay": the ring stays empty
  EXPECT_EQ(table->getReplay().ReplayState(), TABLE_REPLAY_PLAY);
  EXPECT_EQ(table->replayRing->mode, REWIND_PLAYBACK);
  EXPECT_EQ(table->getInfo(68), 0);
}

TEST_F(TableActions, EventActionsAndFlags) {
  table->onAction(20, 0);
  EXPECT_EQ(Int("LAUNCH_NEW_BALL"), 1);
  table->onAction(83, 0);
  EXPECT_EQ(table->settings.rightFlipperTap, 1);
  table->onAction(12, 0);
  EXPECT_EQ(table->settings.cameraFlagB, 1);
  table->onAction(74, 0);
  EXPECT_EQ(table->settings.materialsChanged, 1);
  table->onAction(71, 250);
  table->onAction(72, -125);
  EXPECT_TRUE(Near(table->settings.previewBallPosition, {2.5f, 0, -1.25f}));
  table->onAction(69, 4);
  EXPECT_EQ(table->getReplay().ReplaySpeed(), 4.0f);
}

// A nudge pushes the anchor, the bob and every free ball.
class Nudge : public TableActions {
 protected:
  Nudge() {
    for (int i = 0; i < 3; ++i) AddBall();
    table->ballCount = 3;
    Var("script_nudge_force")->SetFloat(2.0f);
    Var("magnet_ball_id")->SetInt(1);
    Var("ball_captive_ball[2]")->SetInt(1);
  }
  VECTOR3 Anchor() { return Velocity(table->world->getEmptyObject()); }
};

TEST_F(Nudge, NothingHappensBeforeTheGame) {
  table->onAction(16, 0);
  EXPECT_TRUE(Near(Anchor(), {0, 0, 0}));
  EXPECT_TRUE(Near(table->getMotion().BobVelocity(), {0, 0, 0}));
  EXPECT_TRUE(InputLog().empty());
  EXPECT_EQ(Int("nudge"), 0);
  EXPECT_EQ(XThreadTask::SoundQueue().GetCount(), 0u) << "not even the sound";
}

TEST_F(Nudge, PushesAnchorBobAndFreeBallsButNotMagnetOrCaptiveBalls) {
  table->settings.gameStarted = 1;
  table->onAction(16, 0);
  EXPECT_TRUE(Near(Anchor(), {0, 0, 90}));
  EXPECT_TRUE(Near(table->getMotion().AnchorVelocity(), {0, 0, 90}));
  EXPECT_TRUE(Near(table->getMotion().BobVelocity(), {0, 0, 50}));
  EXPECT_TRUE(Near(Velocity(table->balls[0]), {0, 0, 2}));
  EXPECT_TRUE(Near(Velocity(table->balls[1]), {0, 0, 0})) << "held by the magnet";
  EXPECT_TRUE(Near(Velocity(table->balls[2]), {0, 0, 0})) << "captive";
  EXPECT_EQ(InputLog(), (std::vector<uint8_t>{1}));
  EXPECT_EQ(Int("nudge"), 1);
  EXPECT_EQ(XThreadTask::SoundQueue().GetCount(), 1u);

  table->onAction(33, 1);
  table->onAction(18, 0);
  EXPECT_TRUE(Near(Velocity(table->balls[0]), {2, 0, 2})) << "mirrored";
}

TEST_F(Nudge, ATinyNudgeMakesNoSoundAndNoEvent) {
  table->settings.gameStarted = 1;
  Var("script_nudge_force")->SetFloat(0.05f);
  table->onAction(19, 0);
  EXPECT_TRUE(Near(Velocity(table->balls[0]), {0.05f, 0, 0}));
  EXPECT_EQ(Int("nudge"), 0);
  EXPECT_EQ(XThreadTask::SoundQueue().GetCount(), 0u);
}

TEST_F(TableActions, FlashingOptionSetsTheLampTablesFlickerChance) {
  table->onAction(14, 300);  // no script yet: nothing to set, nothing breaks
  XMLEventBase& script = LoadScript("<group name='common'/>");
  ASSERT_NE(script.getLamps(), nullptr);
  table->onAction(14, 300);
  EXPECT_EQ(script.getLamps()->getFlickerChance(), 300);
  table->onAction(14, -70);
  EXPECT_EQ(script.getLamps()->getFlickerChance(), 70) << "the lamp table keeps the absolute value";
}

}  // namespace
