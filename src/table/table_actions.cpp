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
#include "table/internal/action_handlers.h"
#include "table/internal/ball_rules.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/sound_tasks.h"
#include "table/table.h"
#include "table/table_frame.h"
#include "table/table_links.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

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

// The flippers, nudges, balls, tilt, game and replay controls.
constexpr void cTableActionHandlers::AddPlayActions(Handlers& on) {
  on[TABLE_ACTION_LEFT_FLIPPER] = [](cRivovidTable& t, int32_t, bool) { PressFlipper(t, 0); };
  on[TABLE_ACTION_RIGHT_FLIPPER] = [](cRivovidTable& t, int32_t, bool) { PressFlipper(t, 1); };
  on[TABLE_ACTION_PHYSICS_ENABLED] = [](cRivovidTable& t, int32_t v, bool fresh) {
    Toggle(t.settings.physicsEnabled, v, fresh);
  };
  on[TABLE_ACTION_NEW_GAME] = [](cRivovidTable& t, int32_t v, bool) { NewGame(t, v); };
  on[TABLE_ACTION_NUDGE_UP] = [](cRivovidTable& t, int32_t, bool) { t.nudge({0, 0, 1}); };
  on[TABLE_ACTION_NUDGE_DOWN] = [](cRivovidTable& t, int32_t, bool) { t.nudge({0, 0, -1}); };
  on[TABLE_ACTION_NUDGE_LEFT] = [](cRivovidTable& t, int32_t, bool) { t.nudge({-1, 0, 0}); };
  on[TABLE_ACTION_NUDGE_RIGHT] = [](cRivovidTable& t, int32_t, bool) { t.nudge({1, 0, 0}); };
  on[TABLE_ACTION_LAUNCH_BALL] = [](cRivovidTable& t, int32_t, bool) { t.fireEvent("LAUNCH_NEW_BALL"); };
  on[TABLE_ACTION_LOST_BALL_WINDOW] = [](cRivovidTable& t, int32_t, bool) {
    t.getBallRules().OpenLostBallWindow(t.kernel != nullptr ? t.kernel->m_clock : nullptr);
  };
  on[TABLE_ACTION_SKIP_BONUS] = [](cRivovidTable& t, int32_t, bool) { SkipBonus(t); };
  on[TABLE_ACTION_TILT_INPUT_0] = [](cRivovidTable& t, int32_t v, bool) { t.settings.tiltInput[0] = v != 0 ? 1 : 0; };
  on[TABLE_ACTION_TILT_INPUT_1] = [](cRivovidTable& t, int32_t v, bool) { t.settings.tiltInput[1] = v != 0 ? 1 : 0; };
  on[TABLE_ACTION_TILT_INPUT_2] = [](cRivovidTable& t, int32_t v, bool) { t.settings.tiltInput[2] = v != 0 ? 1 : 0; };
  on[TABLE_ACTION_INVERT_NUDGE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.invertNudge = v != 0 ? 1 : 0; };
  on[TABLE_ACTION_TILT_SENSITIVITY] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.tiltSensitivityFlag = v != 0 ? 1 : 0;
  };
  on[TABLE_ACTION_RUN_STATE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.runState = v; };
  on[TABLE_ACTION_RUMBLE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.rumbleMode = v; };
  on[TABLE_ACTION_MISSION] = [](cRivovidTable& t, int32_t v, bool) { SetMission(t, v); };
  on[TABLE_ACTION_TIME_SCALE] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.timeScale = std::clamp(static_cast<float>(v) / 1000.0f, 0.01f, 1.0f);
  };
  on[TABLE_ACTION_REPLAY_PLAY] = [](cRivovidTable& t, int32_t, bool) { SwitchReplay(t, TABLE_ACTION_REPLAY_PLAY); };
  on[TABLE_ACTION_REPLAY_STOP] = [](cRivovidTable& t, int32_t, bool) { SwitchReplay(t, TABLE_ACTION_REPLAY_STOP); };
  on[TABLE_ACTION_REPLAY_RECORD] = [](cRivovidTable& t, int32_t, bool) { SwitchReplay(t, TABLE_ACTION_REPLAY_RECORD); };
  on[TABLE_ACTION_REPLAY_LIVE] = [](cRivovidTable& t, int32_t, bool) { SwitchReplay(t, TABLE_ACTION_REPLAY_LIVE); };
  on[TABLE_ACTION_REPLAY_SPEED] = [](cRivovidTable& t, int32_t v, bool) {
    t.getReplay().SetReplaySpeed(static_cast<float>(v));
  };
  on[TABLE_ACTION_FIRE_BALL] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ballKind[0] = v; };
  on[TABLE_ACTION_DISCO_BALL] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ballKind[1] = v; };
  on[TABLE_ACTION_CRYSTAL_BALL] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ballKind[2] = v; };
  on[TABLE_ACTION_LED_BALL] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ballKind[3] = v; };
  on[TABLE_ACTION_BALL_SKIN] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ballSkinChoice = v; };
  on[TABLE_ACTION_RIGHT_FLIPPER_TAP] = [](cRivovidTable& t, int32_t, bool) { t.settings.rightFlipperTap = 1; };
}

// The debug views, the camera, the cabinet, the LEDs and the options page.
constexpr void cTableActionHandlers::AddViewActions(Handlers& on) {
  on[TABLE_ACTION_PHYSICS_DEBUG_VIEW] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.debugViewA = v != 0 ? 1 : 0;
  };
  on[TABLE_ACTION_DEBUG_VIEW_MODE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.debugViewMode = v; };
  on[TABLE_ACTION_CAMERA] = [](cRivovidTable& t, int32_t v, bool fresh) { SetCamera(t, v, fresh); };
  on[TABLE_ACTION_KEEP_FOLLOW_SPEED] = [](cRivovidTable& t, int32_t v, bool) {
    Toggle(t.settings.cameraFlagA, v, true);
  };
  on[TABLE_ACTION_RELOAD_CAMERA] = [](cRivovidTable& t, int32_t, bool) {
    if (t.camera != nullptr) t.camera->Reload();
  };
  on[TABLE_ACTION_CABINET_VIEW] = [](cRivovidTable& t, int32_t v, bool fresh) {
    Toggle(t.settings.cabinetViewFlag, v, fresh);
  };
  on[TABLE_ACTION_FOLLOW_PATH_TARGET] = [](cRivovidTable& t, int32_t, bool) { t.settings.cameraFlagB = 1; };
  on[TABLE_ACTION_MULTI_CAMERA_COUNT] = [](cRivovidTable& t, int32_t v, bool) { t.settings.multiCameraCount = v; };
  on[TABLE_ACTION_LED_MODE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ledMode = v; };
  on[TABLE_ACTION_LED_RED] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ledColor[0] = v; };
  on[TABLE_ACTION_LED_GREEN] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ledColor[1] = v; };
  on[TABLE_ACTION_LED_BLUE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ledColor[2] = v; };
  on[TABLE_ACTION_CABINET_MODE] = [](cRivovidTable& t, int32_t v, bool) {
    const uint8_t cabinet = v != 0 ? 1 : 0;
    if (cabinet != t.settings.cabinetMode) t.settings.cabinetModeChanged = 1;
    t.settings.cabinetMode = cabinet;
  };
  on[TABLE_ACTION_CABINET_PERSPECTIVE] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.cabinetPerspective = static_cast<float>(v) / 255.0f;
  };
  on[TABLE_ACTION_CABINET_PERSPECTIVE_ROTATE] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.cabinetPerspectiveRotate = static_cast<float>(v) / 255.0f;
  };
  on[TABLE_ACTION_OPTIONS_PAGE] = [](cRivovidTable& t, int32_t v, bool) { t.settings.ingameOptionsPage = v; };
  on[TABLE_ACTION_PREVIEW_BALL_X] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.previewBallPosition.x = static_cast<float>(v) / 100.0f;
  };
  on[TABLE_ACTION_PREVIEW_BALL_Z] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.previewBallPosition.z = static_cast<float>(v) / 100.0f;
  };
  on[TABLE_ACTION_WIREFRAME] = [](cRivovidTable& t, int32_t v, bool) { t.settings.debugViewB = v != 0 ? 1 : 0; };
  on[TABLE_ACTION_SHAKE_CAMERA] = [](cRivovidTable& t, int32_t, bool) { t.getMotion().StartShake(); };
}

// The materials, lamps, lightmaps, lights, rain and background.
constexpr void cTableActionHandlers::AddRenderSettings(Handlers& on) {
  on[TABLE_ACTION_LIGHTMAP_REQUEST] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.lightmapRequest = v != 0 ? 1 : 0;
  };
  on[TABLE_ACTION_MATERIAL_VARIANT] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.materialVariant, v, t.settings.materialDirty);
  };
  on[TABLE_ACTION_FLICKER_CHANCE] = [](cRivovidTable& t, int32_t v, bool) { SetFlickerChance(t, v); };
  on[TABLE_ACTION_USED_TABLE] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.usedTableLevel, v, t.settings.usedTableDirty);
  };
  on[TABLE_ACTION_PLAYFIELD_DIRT] = [](cRivovidTable& t, int32_t v, bool) { SetLightmapDirt(t, v); };
  on[TABLE_ACTION_LIGHT_FORCE] = [](cRivovidTable& t, int32_t v, bool) { SetLightForce(t, v); };
  on[TABLE_ACTION_GLOW_SMALL] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.glowSmall, v, t.settings.glowDirty);
  };
  on[TABLE_ACTION_GLOW_SMALL_BALLS] = [](cRivovidTable& t, int32_t v, bool) { t.settings.glowSmallBalls = v; };
  on[TABLE_ACTION_DYNAMIC_LIGHT] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.dynamicLight, v, t.settings.dynamicShaderDirty);
  };
  on[TABLE_ACTION_LIGHTMAP_REFRESH_RATE] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.lightmapRefreshRate = v;
  };
  on[TABLE_ACTION_RAYTRACE] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.raytraceMode = v;
    t.settings.dynamicShaderDirty = 1;
  };
  on[TABLE_ACTION_RAIN_MODE] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.rainMode, v, t.settings.rainModeDirty);
  };
  on[TABLE_ACTION_RAIN_LEVEL] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.rainLevel, v, t.settings.rainLevelDirty);
  };
  on[TABLE_ACTION_MATERIAL_TUNING] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.materialTuning, v, t.settings.materialDirty);
  };
  on[TABLE_ACTION_MATERIALS_CHANGED] = [](cRivovidTable& t, int32_t, bool) { t.settings.materialsChanged = 1; };
  on[TABLE_ACTION_BACKGROUND] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.backgroundMode, v, t.settings.backgroundDirty);
  };
}

// The backglass, the mirror and the reflections.
constexpr void cTableActionHandlers::AddReflectionSettings(Handlers& on) {
  on[TABLE_ACTION_BACKGLASS] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.backglassSetting, v, t.settings.backglassDirty);
  };
  on[TABLE_ACTION_MIRROR] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.mirrorSetting, v, t.settings.mirrorDirty);
  };
  on[TABLE_ACTION_REFLECTION_MODE] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.reflectionMode, v, t.settings.reflectionDirty);
  };
  on[TABLE_ACTION_REFLECTION_OPACITY] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.reflectionOpacity, static_cast<float>(v) / 100.0f, t.settings.reflectionDirty);
  };
  on[TABLE_ACTION_BACKGROUND_REFLECTION] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.backgroundReflection, v, t.settings.backgroundReflectionDirty);
  };
  on[TABLE_ACTION_BACKGROUND_REFLECTION_OPACITY] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.backgroundReflectionOpacity, static_cast<float>(v) / 100.0f,
                   t.settings.backgroundReflectionDirty);
  };
  on[TABLE_ACTION_REFLECTION_QUALITY] = [](cRivovidTable& t, int32_t v, bool) {
    SetWithRefresh(t.settings.reflectionQuality, v, t.settings.reflectionDirty);
  };
  on[TABLE_ACTION_SIDEWALL_REFLECTION] = [](cRivovidTable& t, int32_t v, bool) {
    int32_t changed = 0;
    SetWithRefresh(t.settings.sidewallReflection, v, changed);
    if (changed != 0) t.settings.sidewallReflectionChanged = 1;
  };
  on[TABLE_ACTION_DYNAMIC_REFLECTION] = [](cRivovidTable& t, int32_t v, bool) {
    t.settings.dynamicReflection = v;
    t.settings.dynamicShaderDirty = 1;
  };
}

constexpr cTableActionHandlers::Handlers cTableActionHandlers::MakeHandlers() {
  Handlers handlers{};
  AddPlayActions(handlers);
  AddViewActions(handlers);
  AddRenderSettings(handlers);
  AddReflectionSettings(handlers);
  return handlers;
}

void cRivovidTable::onAction(int32_t code, int32_t value) {
  if (code < 0 || code >= kActionCount) return;
  static constexpr cTableActionHandlers::Handlers kHandlers = cTableActionHandlers::MakeHandlers();
  const bool fresh = keys.slotState(code) == 0;
  if (kHandlers[code] != nullptr) kHandlers[code](*this, value, fresh);
  keys.actionSlots[code].set(2);
}

void cTableActionHandlers::SetMission(cRivovidTable& table, int32_t value) {
  cXKernel* kernel = table.kernel;
  table.settings.missionNumber = value;
  if (kernel != nullptr && kernel->HasSwitch("mission")) {
    table.settings.missionNumber = std::atoi(kernel->GetSwitchValue("mission").c_str());
  }
}

// "options_flashing": the lamp table is the script's, under its lock.
void cTableActionHandlers::SetFlickerChance(cRivovidTable& table, int32_t value) {
  XMLEventBase* script = table.script;
  if (script != nullptr && script->getLamps() != nullptr) {
    cXScopedLock guard(script->getLock());
    script->getLamps()->setFlickerChance(value);
  }
}

void cTableActionHandlers::SetLightmapDirt(cRivovidTable& table, int32_t value) {
  for (iTableLampLightmap* lightmap : table.lampLightmaps) {
    if (lightmap != nullptr) lightmap->SetDirt(static_cast<float>(value) / 100.0f);
  }
}

void cTableActionHandlers::SetLightForce(cRivovidTable& table, int32_t value) {
  for (int32_t i = 0; i < cRivovidTable::kLampLightmaps; ++i) {
    iTableLampLightmap* lightmap = table.lampLightmaps[i];
    if (lightmap == nullptr) continue;
    const float force = static_cast<float>(value) / 100.0f;
    lightmap->SetLightForce(i == 0 ? force * table.lightmapForce : force * 2.0f);
  }
}

void cTableActionHandlers::PressFlipper(cRivovidTable& table, int32_t side) {
  const int32_t code = side == 0 ? TABLE_ACTION_LEFT_FLIPPER : TABLE_ACTION_RIGHT_FLIPPER;
  const bool fresh = table.keys.actionSlots[code].get() == 0;
  cObjectEntry* hand = side == 0 ? table.content.leftHandModel : table.content.rightHandModel;
  if (fresh && hand != nullptr && hand->GetMeshBone() != nullptr) {
    cAnimationControl* control = hand->GetMeshBone()->getAnimationControl();
    control->setAnimation(side == 0 ? "nyom" : "kiloves", true);
    control->setTime(0.0f);
    control->reverse = 0;
    control->clearFinished();
  }
  // Every press keeps the flippers up; only a fresh one is an event.
  const int32_t kicked = table.world != nullptr ? table.world->getRegistry()->kickFlippers(side) : 0;
  if (kicked != 1 || !fresh) return;
  if (side == 0) {
    table.keys.leftFlipperDown = 1;
    table.fireEvent("common_left_flipper");
    table.getReplay().AppendInput(TABLE_INPUT_LEFT_DOWN);
  } else {
    table.keys.rightFlipperDown = 1;
    table.fireEvent("common_right_flipper");
    table.getReplay().AppendInput(TABLE_INPUT_RIGHT_DOWN);
  }
}

void cTableActionHandlers::SetCamera(cRivovidTable& table, int32_t value, bool fresh) {
  const int32_t count = table.camera != nullptr ? table.camera->GetCameraCount() : 0;
  int32_t& cameraIndex = table.settings.cameraIndex;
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
  if (cVariableTable* variables = Variables(table.kernel)) variables->GetCopy("camera")->SetInt(cameraIndex);
}

void cTableActionHandlers::NewGame(cRivovidTable& table, int32_t value) {
  if (value != 0 && value != 3) {
    table.settings.gameStarted = value == 1 ? 0 : 1;
    return;
  }
  if (value == 0 && table.settings.gameStarted != 0) return;

  cXKernel* kernel = table.kernel;
  const int32_t missionNumber = table.settings.missionNumber;
  if (XMLEventBase* script = table.script) {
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
      table.fireEvent(missionNumber != 0 ? "NEW_GAME_MISSION" : "NEW_GAME");
    } else {
      if (table.settings.gameStarted == 0) table.fireEvent("gamespec");
      table.fireEvent("init");
    }
  }
  if (value == 0) {
    WaitForPhysicsStep(table.physicsHandover.Status());
    table.getReplay().SetReplayState(TABLE_REPLAY_NONE);
  }
  table.settings.gameStarted = 1;
}

void cTableActionHandlers::SwitchReplay(cRivovidTable& table, int32_t code) {
  WaitForPhysicsStep(table.physicsHandover.Status());
  table.getReplay().Switch(code, table.replayRing);
}

void cTableActionHandlers::SkipBonus(cRivovidTable& table) {
  iTableDisplay* dmd = table.dmd;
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

int32_t cTableActionHandlers::FreeBallCount(const cRivovidTable& table) {
  int32_t inPlay = 0;
  for (int32_t slot = 0; slot < table.ballCount; ++slot) {
    if (IntVariable(table.kernel, StringFormat("ball_usage[%d]", slot)) == 0) ++inPlay;
  }
  return inPlay;
}

constexpr cTableActionHandlers::Readers cTableActionHandlers::MakeReaders() {
  Readers read{};
  read[TABLE_INFO_PHYSICS_DEBUG_VIEW] = [](cRivovidTable& t) -> int32_t { return t.settings.debugViewA; };
  read[TABLE_INFO_DEBUG_VIEW_MODE] = [](cRivovidTable& t) -> int32_t { return t.settings.debugViewMode; };
  read[TABLE_INFO_PHYSICS_ENABLED] = [](cRivovidTable& t) -> int32_t { return t.settings.physicsEnabled; };
  read[TABLE_INFO_CAMERA] = [](cRivovidTable& t) -> int32_t { return t.settings.cameraIndex; };
  read[TABLE_INFO_GAME_STARTED] = [](cRivovidTable& t) -> int32_t { return t.settings.gameStarted; };
  read[TABLE_INFO_CABINET_VIEW] = [](cRivovidTable& t) -> int32_t { return t.settings.cabinetViewFlag; };
  read[TABLE_INFO_LOST_BALL_COUNTDOWN] = [](cRivovidTable& t) {
    return cTableBallRules::LostBallCountdown(t.kernel != nullptr ? t.kernel->m_clock : nullptr);
  };
  read[TABLE_INFO_MIRROR] = [](cRivovidTable& t) -> int32_t { return t.settings.mirrorSetting; };
  read[TABLE_INFO_FREE_BALLS] = [](cRivovidTable& t) { return FreeBallCount(t); };
  read[TABLE_INFO_TILT_INPUT_0] = [](cRivovidTable& t) -> int32_t { return t.settings.tiltInput[0]; };
  read[TABLE_INFO_TILT_INPUT_1] = [](cRivovidTable& t) -> int32_t { return t.settings.tiltInput[1]; };
  read[TABLE_INFO_TILT_INPUT_2] = [](cRivovidTable& t) -> int32_t { return t.settings.tiltInput[2]; };
  read[TABLE_INFO_INVERT_NUDGE] = [](cRivovidTable& t) -> int32_t { return t.settings.invertNudge; };
  read[TABLE_INFO_REFLECTION_MODE] = [](cRivovidTable& t) -> int32_t { return t.settings.reflectionMode; };
  read[TABLE_INFO_REFLECTION_OPACITY] = [](cRivovidTable& t) {
    return static_cast<int32_t>(t.settings.reflectionOpacity * 100.0f);
  };
  read[TABLE_INFO_BACKGROUND_REFLECTION] = [](cRivovidTable& t) -> int32_t { return t.settings.backgroundReflection; };
  read[TABLE_INFO_BACKGROUND_REFLECTION_OPACITY] = [](cRivovidTable& t) {
    return static_cast<int32_t>(t.settings.backgroundReflectionOpacity * 100.0f);
  };
  read[TABLE_INFO_REFLECTION_QUALITY] = [](cRivovidTable& t) -> int32_t { return t.settings.reflectionQuality; };
  read[TABLE_INFO_MULTI_CAMERA_COUNT] = [](cRivovidTable& t) -> int32_t { return t.settings.multiCameraCount; };
  read[TABLE_INFO_DYNAMIC_LIGHT] = [](cRivovidTable& t) -> int32_t { return t.settings.dynamicLight; };
  read[TABLE_INFO_RUN_STATE] = [](cRivovidTable& t) -> int32_t { return t.settings.runState; };
  read[TABLE_INFO_LIGHTMAP_REFRESH_RATE] = [](cRivovidTable& t) -> int32_t { return t.settings.lightmapRefreshRate; };
  read[TABLE_INFO_RUMBLE] = [](cRivovidTable& t) -> int32_t { return t.settings.rumbleMode; };
  read[TABLE_INFO_MISSION] = [](cRivovidTable& t) -> int32_t { return t.settings.missionNumber; };
  read[TABLE_INFO_CABINET_MODE] = [](cRivovidTable& t) -> int32_t { return t.settings.cabinetMode; };
  read[TABLE_INFO_CABINET_PERSPECTIVE] = [](cRivovidTable& t) {
    return static_cast<int32_t>(t.settings.cabinetPerspective * 255.0f);
  };
  read[TABLE_INFO_CABINET_PERSPECTIVE_ROTATE] = [](cRivovidTable& t) {
    return static_cast<int32_t>(t.settings.cabinetPerspectiveRotate * 255.0f);
  };
  read[TABLE_INFO_DYNAMIC_REFLECTION] = [](cRivovidTable& t) -> int32_t { return t.settings.dynamicReflection; };
  read[TABLE_INFO_TIME_SCALE] = [](cRivovidTable& t) { return static_cast<int32_t>(t.settings.timeScale * 1000.0f); };
  read[TABLE_INFO_REPLAY_LENGTH] = [](cRivovidTable& t) -> int32_t {
    return t.replayRing != nullptr ? std::min(t.replayRing->getFrameCount(), t.replayRing->highestFrame) : 0;
  };
  read[TABLE_INFO_REPLAY_POSITION] = [](cRivovidTable& t) -> int32_t {
    return t.replayRing != nullptr ? t.replayRing->currentFrame : 0;
  };
  read[TABLE_INFO_BACKGROUND] = [](cRivovidTable& t) -> int32_t { return t.settings.backgroundMode; };
  read[TABLE_INFO_WIREFRAME] = [](cRivovidTable& t) -> int32_t { return t.settings.debugViewB; };
  read[TABLE_INFO_FIRE_BALL] = [](cRivovidTable& t) -> int32_t { return t.settings.ballKind[0]; };
  read[TABLE_INFO_DISCO_BALL] = [](cRivovidTable& t) -> int32_t { return t.settings.ballKind[1]; };
  read[TABLE_INFO_CRYSTAL_BALL] = [](cRivovidTable& t) -> int32_t { return t.settings.ballKind[2]; };
  read[TABLE_INFO_LED_BALL] = [](cRivovidTable& t) -> int32_t { return t.settings.ballKind[3]; };
  read[TABLE_INFO_BALL_SKIN] = [](cRivovidTable& t) -> int32_t { return t.settings.ballSkinChoice; };
  return read;
}

int32_t cRivovidTable::getInfo(int32_t id) {
  if (id < 0 || id >= TABLE_INFO_COUNT) return -1;
  static constexpr cTableActionHandlers::Readers kReaders = cTableActionHandlers::MakeReaders();
  return kReaders[id] != nullptr ? kReaders[id](*this) : -1;
}

void cRivovidTable::onFlipperKey() {
  {
    const bool both = keys.slotState(TABLE_ACTION_LEFT_FLIPPER) != 0 && keys.slotState(TABLE_ACTION_RIGHT_FLIPPER) != 0;
    if (keys.latchDoubleFlipper(both) && script != nullptr) {
      fireEvent("common_double_flipper");
      m_replay->AppendInput(TABLE_INPUT_BOTH_HELD);
    }
  }
  if (keys.slotState(TABLE_ACTION_PLUNGER) == 1 && script != nullptr) {
    fireEvent("kilovo_elore");
    m_replay->AppendInput(TABLE_INPUT_PLUNGER);
  }
  if (keys.slotState(TABLE_ACTION_LEFT_FLIPPER) == 1 && keys.leftFlipperDown != 0) {
    keys.leftFlipperDown = 0;
    if (script != nullptr) {
      fireEvent("common_left_flipper_up");
      m_replay->AppendInput(TABLE_INPUT_LEFT_UP);
    }
  }
  if (keys.slotState(TABLE_ACTION_RIGHT_FLIPPER) == 1 && keys.rightFlipperDown != 0) {
    keys.rightFlipperDown = 0;
    if (script != nullptr) {
      fireEvent("common_right_flipper_up");
      m_replay->AppendInput(TABLE_INPUT_RIGHT_UP);
    }
  }
  keys.releaseKeys();
  if (hooks.flipperKeyHook) hooks.flipperKeyHook();
}

void cRivovidTable::nudge(const VECTOR3& directionIn) {
  if (settings.gameStarted == 0) return;
  VECTOR3 direction = directionIn.Scale(FloatVariable(kernel, "script_nudge_force"));
  if (settings.invertNudge != 0) direction = direction.Scale(-1.0f);

  XPhysis_Empty* anchor = world != nullptr ? world->getEmptyObject() : nullptr;
  if (anchor != nullptr) {
    VECTOR3 velocity;
    anchor->getLinearVelocity(velocity);
    anchor->setLinearVelocity(velocity.Add(direction.Scale(45.0f)));
  }
  m_motion->KickBob(direction);
  m_replay->AppendInput(TABLE_INPUT_NUDGE);

  const int32_t magnetBall = IntVariable(kernel, "magnet_ball_id");
  for (int32_t slot = 0; slot < ballCount && slot < static_cast<int32_t>(balls.size()); ++slot) {
    if (slot == magnetBall || IntVariable(kernel, StringFormat("ball_captive_ball[%d]", slot)) == 1) continue;
    VECTOR3 velocity;
    balls[slot]->getLinearVelocity(velocity);
    balls[slot]->setLinearVelocity(velocity.Add(direction));
  }
  if (anchor != nullptr) {
    VECTOR3 velocity;
    anchor->getLinearVelocity(velocity);
    m_motion->KeepAnchorVelocity(velocity);
  }

  if (direction.Length() > 0.1f) {
    m_motion->QueueNudgeSound(kernel);
    fireEvent("nudge");
  }
}

}  // namespace zqv
