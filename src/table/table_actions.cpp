// The table's control surface: numbered actions from the play screen and the
// options, settings read back, the per-frame key pass and the nudge.
#include <algorithm>
#include <cstdlib>

#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/animation_control.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "table/sound_tasks.h"
#include "table/table.h"
#include "table/table_frame.h"
#include "table/table_links.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr int32_t kLostBallSlot = 15;  // the clock's countdown slot of the manual ball-out window

// value -1 flips the flag (on a fresh press when asked); any other value sets it.
template <class T>
void Toggle(T& flag, int32_t value, bool fresh) {
  if (value == -1) {
    if (fresh) flag = flag != 0 ? 0 : 1;
  } else {
    flag = value != 0 ? 1 : 0;
  }
}

// Stores a new value and raises its refresh flag only when it changed.
template <class T>
void SetWithRefresh(T& setting, T value, int32_t& refresh) {
  if (setting == value) return;
  setting = value;
  refresh = 1;
}

cVariableTable* Variables(cXKernel* kernel) { return kernel != nullptr ? kernel->m_variableTable : nullptr; }

int32_t IntVariable(cXKernel* kernel, const std::string& name) {
  cVariableTable* variables = Variables(kernel);
  return variables != nullptr ? variables->Get(name)->GetInt() : 0;
}

// The replay state, the ring and the substep phase belong to the step while
// one runs (every substep reads them): they change between steps only.
void WaitForPhysicsStep(sPhysicsStatus& physicsStatus) {
  WaitPhysicsStatus(physicsStatus, [](const EPHY_STATUS& status) { return status == EPHY_STATUS_FINISHED; });
}

float FloatVariable(cXKernel* kernel, const std::string& name) {
  cVariableTable* variables = Variables(kernel);
  return variables != nullptr ? variables->Get(name)->GetFloat() : 0.0f;
}

}  // namespace

int32_t cRivovidTable::slotState(int32_t code) const { return actionSlots[code].get(); }

void cRivovidTable::appendInput(uint8_t event) {
  cXScopedLock lock(inputEventLock);
  inputEventLog.push_back(event);
}

void cRivovidTable::onAction(int32_t code, int32_t value) {
  if (code < 0 || code >= kActionCount) return;
  const bool fresh = slotState(code) == 0;
  // 0 (the plunger key) and the codes that only mark their slot fall through all four.
  if (!applyPlayAction(code, value, fresh) && !applyViewAction(code, value, fresh) &&
      !applyRenderSetting(code, value)) {
    applyReflectionSetting(code, value);
  }
  actionSlots[code].set(2);
}

// The flippers, nudges, balls, tilt, game and replay controls.
bool cRivovidTable::applyPlayAction(int32_t code, int32_t value, bool fresh) {
  switch (code) {
    case 1:
    case 2: pressFlipper(code - 1, value); break;
    case 5: Toggle(physicsEnabled, value, fresh); break;
    case 9: newGame(value); break;
    case 16: nudge({0, 0, 1}); break;
    case 17: nudge({0, 0, -1}); break;
    case 18: nudge({-1, 0, 0}); break;
    case 19: nudge({1, 0, 0}); break;
    case 20: fireEvent("LAUNCH_NEW_BALL"); break;
    case 21: openLostBallWindow(); break;
    case 28: skipBonus(); break;
    case 30:
    case 31:
    case 32: tiltInput[code - 30] = value != 0 ? 1 : 0; break;
    case 33: invertNudge = value != 0 ? 1 : 0; break;
    case 39: tiltSensitivityFlag = value != 0 ? 1 : 0; break;
    case 50: runState = value; break;
    case 53: rumbleMode = value; break;
    case 54:
      missionNumber = value;
      if (kernel != nullptr && kernel->HasSwitch("mission")) {
        missionNumber = std::atoi(kernel->GetSwitchValue("mission").c_str());
      }
      break;
    case 62: timeScale = std::clamp(static_cast<float>(value) / 1000.0f, 0.01f, 1.0f); break;
    case 63:
    case 64:
    case 65:
    case 66: setReplayState(code); break;
    case 69: replaySpeed = static_cast<float>(value); break;
    case 77:
    case 78:
    case 79:
    case 80: ballKind[code - 77] = value; break;
    case 82: ballSkinChoice = value; break;
    case 83: rightFlipperTap = 1; break;
    default: return false;
  }
  return true;
}

// The debug views, the camera, the cabinet, the LEDs and the options page.
bool cRivovidTable::applyViewAction(int32_t code, int32_t value, bool fresh) {
  switch (code) {
    case 3: debugViewA = value != 0 ? 1 : 0; break;
    case 4: debugViewMode = value; break;
    case 6: setCamera(value, fresh); break;
    case 7: Toggle(cameraFlagA, value, true); break;
    case 8:
      if (camera != nullptr) camera->Reload();
      break;
    case 10: Toggle(cabinetViewFlag, value, fresh); break;
    case 12: cameraFlagB = 1; break;
    case 41: multiCameraCount = value; break;
    case 42: ledMode = value; break;
    case 43:
    case 44:
    case 45: ledColor[code - 43] = value; break;
    case 55: {
      const uint8_t on = value != 0 ? 1 : 0;
      if (on != cabinetMode) cabinetModeChanged = 1;
      cabinetMode = on;
      break;
    }
    case 56: cabinetPerspective = static_cast<float>(value) / 255.0f; break;
    case 57: cabinetPerspectiveRotate = static_cast<float>(value) / 255.0f; break;
    case 70: ingameOptionsPage = value; break;
    case 71: previewBallPosition.x = static_cast<float>(value) / 100.0f; break;
    case 72: previewBallPosition.z = static_cast<float>(value) / 100.0f; break;
    case 76: debugViewB = value != 0 ? 1 : 0; break;
    case 81: shakeCamera(); break;
    default: return false;
  }
  return true;
}

// The materials, lamps, lightmaps, lights, rain and background.
bool cRivovidTable::applyRenderSetting(int32_t code, int32_t value) {
  switch (code) {
    case 11: lightmapRequest = value != 0 ? 1 : 0; break;
    case 13: SetWithRefresh(materialVariant, value, materialDirty); break;
    case 14:
      // "options_flashing": the lamp table is the script's, under its lock.
      if (script != nullptr && script->getLamps() != nullptr) {
        cXScopedLock guard(script->getLock());
        script->getLamps()->setFlickerChance(value);
      }
      break;
    case 22: SetWithRefresh(usedTableLevel, value, usedTableDirty); break;
    case 23:
      for (iTableLampLightmap* lightmap : lampLightmaps) {
        if (lightmap != nullptr) lightmap->SetDirt(static_cast<float>(value) / 100.0f);
      }
      break;
    case 27:
      for (int32_t i = 0; i < kLampLightmaps; ++i) {
        if (lampLightmaps[i] == nullptr) continue;
        const float force = static_cast<float>(value) / 100.0f;
        lampLightmaps[i]->SetLightForce(i == 0 ? force * lightmapForce : force * 2.0f);
      }
      break;
    case 46: SetWithRefresh(glowSmall, value, glowDirty); break;
    case 47: glowSmallBalls = value; break;
    case 49: SetWithRefresh(dynamicLight, value, dynamicShaderDirty); break;
    case 51: lightmapRefreshRate = value; break;
    case 52:
      raytraceMode = value;
      dynamicShaderDirty = 1;
      break;
    case 60: SetWithRefresh(rainMode, value, rainModeDirty); break;
    case 61: SetWithRefresh(rainLevel, value, rainLevelDirty); break;
    case 73: SetWithRefresh(materialTuning, value, materialDirty); break;
    case 74: materialsChanged = 1; break;
    case 75: SetWithRefresh(backgroundMode, value, backgroundDirty); break;
    default: return false;
  }
  return true;
}

// The backglass, the mirror and the reflections.
bool cRivovidTable::applyReflectionSetting(int32_t code, int32_t value) {
  switch (code) {
    case 24: SetWithRefresh(backglassSetting, value, backglassDirty); break;
    case 26: SetWithRefresh(mirrorSetting, value, mirrorDirty); break;
    case 34: SetWithRefresh(reflectionMode, value, reflectionDirty); break;
    case 35: SetWithRefresh(reflectionOpacity, static_cast<float>(value) / 100.0f, reflectionDirty); break;
    case 36: SetWithRefresh(backgroundReflection, value, backgroundReflectionDirty); break;
    case 37:
      SetWithRefresh(backgroundReflectionOpacity, static_cast<float>(value) / 100.0f, backgroundReflectionDirty);
      break;
    case 38: SetWithRefresh(reflectionQuality, value, reflectionDirty); break;
    case 48: {
      int32_t changed = 0;
      SetWithRefresh(sidewallReflection, value, changed);
      if (changed != 0) sidewallReflectionChanged = 1;
      break;
    }
    case 59:
      dynamicReflection = value;
      dynamicShaderDirty = 1;
      break;
    default: return false;
  }
  return true;
}

// The manual ball-out window: the lost-ball counters cleared, the clock's
// countdown started.
void cRivovidTable::openLostBallWindow() {
  {
    cXScopedLock rules(ruleStateLock);
    lostBallSpeedSum = 0;
    lostBallSamples = 0;
    lostBallFlag = 0;
    ballOutOfBounds = 0;
    ballTouchingFlipper = 0;
  }
  if (cXClock* clock = kernel != nullptr ? kernel->m_clock : nullptr) {
    clock->ResetCountdown(kLostBallSlot, 3.0f);
    clock->SetCountdownLength(kLostBallSlot, 0.0f);
    clock->SetCountdownUserData(kLostBallSlot, 1);
    clock->SetCountdownState(kLostBallSlot, 3);
  }
}

void cRivovidTable::pressFlipper(int32_t side, int32_t value) {
  (void)value;
  const int32_t code = side + 1;
  const bool fresh = slotState(code) == 0;
  cObjectEntry* hand = side == 0 ? leftHandModel : rightHandModel;
  if (fresh && hand != nullptr && hand->GetMeshBone() != nullptr) {
    cAnimationControl* control = hand->GetMeshBone()->getAnimationControl();
    control->setAnimation(side == 0 ? "nyom" : "kiloves", true);
    control->setTime(0.0f);
    control->reverse = 0;
    control->clearFinished();
  }
  // Every press keeps the flippers up; only a fresh one is an event.
  const int32_t kicked = world != nullptr ? world->getRegistry()->kickFlippers(side) : 0;
  if (kicked != 1 || !fresh) return;
  if (side == 0) {
    leftFlipperDown = 1;
    fireEvent("common_left_flipper");
    appendInput(TABLE_INPUT_LEFT_DOWN);
  } else {
    rightFlipperDown = 1;
    fireEvent("common_right_flipper");
    appendInput(TABLE_INPUT_RIGHT_DOWN);
  }
}

void cRivovidTable::setCamera(int32_t value, bool fresh) {
  const int32_t count = camera != nullptr ? camera->GetCameraCount() : 0;
  if (count <= 0) {
    // No camera to choose: the first, whatever was asked.
    cameraIndex = 0;
  } else if (value == -1) {
    if (fresh) cameraIndex = (cameraIndex + 1) % count;
  } else if (value == -2) {
    if (fresh) cameraIndex = cameraIndex <= 0 ? count - 1 : cameraIndex - 1;
  } else {
    cameraIndex = std::clamp(value, 0, count - 1);
  }
  if (cVariableTable* variables = Variables(kernel)) variables->GetCopy("camera")->SetInt(cameraIndex);
}

void cRivovidTable::newGame(int32_t value) {
  if (value != 0 && value != 3) {
    gameStarted = value == 1 ? 0 : 1;
    return;
  }
  if (value == 0 && gameStarted != 0) return;

  if (script != nullptr) {
    if (kernel != nullptr && kernel->HasSwitch("player")) {
      if (cVariableTable* variables = Variables(kernel)) {
        variables->GetCopy("playerNumber")->SetInt(std::atoi(kernel->GetSwitchValue("player").c_str()) - 1);
      }
    }
    script->setCommonRoot("");
    if (missionNumber != 0) {
      script->setRoot(StringFormat("mission%02d", missionNumber).c_str());
      script->setCommonRoot("mission_common");
    } else if (value == 0) {
      script->setRoot("standard");
    }
    if (value == 0) {
      fireEvent(missionNumber != 0 ? "NEW_GAME_MISSION" : "NEW_GAME");
    } else {
      if (gameStarted == 0) fireEvent("gamespec");
      fireEvent("init");
    }
  }
  if (value == 0) {
    WaitForPhysicsStep(physicsStatus);
    replayState = TABLE_REPLAY_NONE;
  }
  gameStarted = 1;
}

void cRivovidTable::skipBonus() {
  if (dmd == nullptr) return;
  const std::string page = dmd->GetCurrentAnimationName();
  for (const char* bonus :
       {"end-sensorbonus", "end-targetbonus", "end-combobonus", "end-totalbonus", "end-xmultiplies"}) {
    if (page == bonus) {
      dmd->PlayAnimation("end-totalscore");
      return;
    }
  }
}

void cRivovidTable::shakeCamera() {
  float draws[6];
  for (float& draw : draws) draw = static_cast<float>(NextRandom() % 1000) / 100.0f + 1.0f;
  shakeAmplitude = VECTOR3{draws[2], draws[1], draws[0]}.Scale(0.25f);
  shakeFrequency = VECTOR3{draws[5], draws[4], draws[3]}.Scale(10.0f);
}

void cRivovidTable::setReplayState(int32_t code) {
  WaitForPhysicsStep(physicsStatus);
  replayCurrent = nullptr;
  replayNext = nullptr;
  if (code != 64) stepPhase = 0;
  switch (code) {
    case 63:
      replayState = TABLE_REPLAY_PLAY;
      if (replayRing != nullptr) {
        replayRing->clear();
        replayRing->setMode(REWIND_PLAYBACK);
        replayRing->loadFromFile("replay");
      }
      break;
    case 65:
      replayState = TABLE_REPLAY_RECORD;
      if (replayRing != nullptr) {
        replayRing->clear();
        replayRing->setMode(REWIND_RECORD);
        replayRing->setFrame(0);
      }
      break;
    default:  // 64 and 66: live play without recording
      replayState = TABLE_REPLAY_NONE;
      if (replayRing != nullptr) replayRing->setMode(REWIND_IDLE);
      break;
  }
}

int32_t cRivovidTable::getInfo(int32_t id) {
  switch (id) {
    case 3: return debugViewA;
    case 4: return debugViewMode;
    case 5: return physicsEnabled;
    case 6: return cameraIndex;
    case 9: return gameStarted;
    case 10: return cabinetViewFlag;
    case 21: {
      cXClock* clock = kernel != nullptr ? kernel->m_clock : nullptr;
      if (clock == nullptr || clock->GetCountdownState(kLostBallSlot) != 3) return -1;
      return static_cast<int32_t>(clock->GetCountdownValue(kLostBallSlot));
    }
    case 26: return mirrorSetting;
    case 29: {
      int32_t inPlay = 0;
      for (int32_t slot = 0; slot < ballCount; ++slot) {
        if (IntVariable(kernel, StringFormat("ball_usage[%d]", slot)) == 0) ++inPlay;
      }
      return inPlay;
    }
    case 30:
    case 31:
    case 32: return tiltInput[id - 30];
    case 33: return invertNudge;
    case 34: return reflectionMode;
    case 35: return static_cast<int32_t>(reflectionOpacity * 100.0f);
    case 36: return backgroundReflection;
    case 37: return static_cast<int32_t>(backgroundReflectionOpacity * 100.0f);
    case 38: return reflectionQuality;
    case 41: return multiCameraCount;
    case 49: return dynamicLight;
    case 50: return runState;
    case 51: return lightmapRefreshRate;
    case 53: return rumbleMode;
    case 54: return missionNumber;
    case 55: return cabinetMode;
    case 56: return static_cast<int32_t>(cabinetPerspective * 255.0f);
    case 57: return static_cast<int32_t>(cabinetPerspectiveRotate * 255.0f);
    case 59: return dynamicReflection;
    case 62: return static_cast<int32_t>(timeScale * 1000.0f);
    case 67: return replayRing != nullptr ? std::min(replayRing->getFrameCount(), replayRing->highestFrame) : 0;
    case 68: return replayRing != nullptr ? replayRing->currentFrame : 0;
    case 75: return backgroundMode;
    case 76: return debugViewB;
    case 77:
    case 78:
    case 79:
    case 80: return ballKind[id - 77];
    case 82: return ballSkinChoice;
    default: return -1;
  }
}

void cRivovidTable::onFlipperKey() {
  {
    const bool both = slotState(1) != 0 && slotState(2) != 0;
    if (both) {
      if (doubleFlipperLatch == 0 && script != nullptr) {
        fireEvent("common_double_flipper");
        appendInput(TABLE_INPUT_BOTH_HELD);
      }
      doubleFlipperLatch = 1;
    } else {
      doubleFlipperLatch = 0;
    }
  }
  if (slotState(0) == 1 && script != nullptr) {
    fireEvent("kilovo_elore");
    appendInput(TABLE_INPUT_PLUNGER);
  }
  if (slotState(1) == 1 && leftFlipperDown != 0) {
    leftFlipperDown = 0;
    if (script != nullptr) {
      fireEvent("common_left_flipper_up");
      appendInput(TABLE_INPUT_LEFT_UP);
    }
  }
  if (slotState(2) == 1 && rightFlipperDown != 0) {
    rightFlipperDown = 0;
    if (script != nullptr) {
      fireEvent("common_right_flipper_up");
      appendInput(TABLE_INPUT_RIGHT_UP);
    }
  }
  // Held keys let go, then fresh presses become held.
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t from = pass == 0 ? 1 : 2;
    for (int32_t code = 0; code < 3; ++code) {
      cXScopedLock lock(actionSlots[code].getLock());
      if (actionSlots[code].value() == from) actionSlots[code].value() = from - 1;
    }
  }
  if (flipperKeyHook) flipperKeyHook();
}

void cRivovidTable::nudge(const VECTOR3& directionIn) {
  if (gameStarted == 0) return;
  VECTOR3 direction = directionIn.Scale(FloatVariable(kernel, "script_nudge_force"));
  if (invertNudge != 0) direction = direction.Scale(-1.0f);

  XPhysis_Empty* anchor = world != nullptr ? world->getEmptyObject() : nullptr;
  if (anchor != nullptr) {
    VECTOR3 velocity;
    anchor->getLinearVelocity(velocity);
    anchor->setLinearVelocity(velocity.Add(direction.Scale(45.0f)));
  }
  bobVelocity = bobVelocity.Add(direction.Scale(25.0f));
  appendInput(TABLE_INPUT_NUDGE);

  const int32_t magnetBall = IntVariable(kernel, "magnet_ball_id");
  for (int32_t slot = 0; slot < ballCount && slot < static_cast<int32_t>(balls.size()); ++slot) {
    if (slot == magnetBall || IntVariable(kernel, StringFormat("ball_captive_ball[%d]", slot)) == 1) continue;
    VECTOR3 velocity;
    balls[slot]->getLinearVelocity(velocity);
    balls[slot]->setLinearVelocity(velocity.Add(direction));
  }
  if (anchor != nullptr) anchor->getLinearVelocity(anchorVelocity);

  if (direction.Length() > 0.1f) {
    m_nudgeSoundVelocity->set(anchorVelocity);
    QueueNudgeSoundLevel(kernel, m_nudgeSoundVelocity);
    fireEvent("nudge");
  }
}

}  // namespace zqv
