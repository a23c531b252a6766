// The table's option codes, and the codes of the option pages that move the
// room camera, change the slider look or preview the camera.
#include "play/pinball_table_option_codes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dmd/dmd.h"
#include "draw2d/atlas_map.h"
#include "gfx/camera_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "play/internal/room_camera.h"
#include "play/internal/room_options.h"
#include "play/internal/score_box.h"
#include "play/pinball_table.h"
#include "play/segment_display.h"
#include "table/table.h"
#include "table/table_codes.h"
#include "tablephy/xphysics_world.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

int32_t OptionInt(cVariableTable& variables, const char* name) { return variables.Get(name)->GetInt(); }

// Options the action divides again: the slider's value scaled, truncated.
int32_t OptionScaled(cVariableTable& variables, const char* name, float scale) {
  return static_cast<int32_t>(variables.Get(name)->GetFloat() * scale);
}

// A plain option straight into its action.
struct sPlainOptionAction {
  int32_t code;
  int32_t action;
  const char* option;
};
constexpr sPlainOptionAction kPlainOptionActions[] = {
    {UI_REFRESH_BALL_COLOUR, TABLE_ACTION_BALL_SKIN, "options_ball_color"},
    {UI_REFRESH_DYNAMIC_REFLECTION, TABLE_ACTION_DYNAMIC_REFLECTION, "options_dynamicreflection"},
    {UI_REFRESH_REFLECTION_QUALITY, TABLE_ACTION_REFLECTION_QUALITY, "options_reflection_quality"},
    {UI_REFRESH_GLOW_SMALL_BALLS, TABLE_ACTION_GLOW_SMALL_BALLS, "options_glowsmallballs"},
    {UI_REFRESH_SIDEWALL_REFLECTION, TABLE_ACTION_SIDEWALL_REFLECTION, "options_sidewall_reflection"},
    {UI_REFRESH_FLASHING, TABLE_ACTION_FLICKER_CHANCE, "options_flashing"},
    {UI_REFRESH_AFTERGLOW, TABLE_ACTION_AFTERGLOW, "options_afterglow"},
    {UI_REFRESH_RAYTRACE, TABLE_ACTION_RAYTRACE, "options_raytrace"},
    {UI_REFRESH_MULTI_CAMERA, TABLE_ACTION_MULTI_CAMERA_COUNT, "options_multicamnum"},
};

// The room views of their codes, in code order.
constexpr const char* kRoomViewNames[] = {
    "decor",     "floor",   "wall",      "couch",    "pillow", "pictures",   "carpet",   "comode",
    "tableskin", "weather", "roomlight", "panorama", "lights", "posteffect", "graphics", "tableskin",
};

// The slider looks of their codes, in code order.
constexpr const char* kSliderLookAtlases[] = {
    "qx_ui_elements_sliders_small",  "qx_ui_elements_sliders_small_mobile", "qx_ui_elements_sliders",
    "qx_ui_elements_sliders_mobile", "qx_ui_elements_sliders_cont",
};

// Codes the option pages queue that change nothing by themselves: their
// values are read where they are used.
constexpr int32_t kQuietOptionCodes[] = {
    UI_REFRESH_FREE_CAMERA,      UI_REFRESH_CAMERA_WINDOW,  UI_REFRESH_SETTINGS_PAGE,   UI_REFRESH_CAMERA_PAGE,
    UI_REFRESH_ANISOTROPY,       UI_REFRESH_FLIPPER_COLOUR, UI_REFRESH_RUBBER_COLOUR,   UI_REFRESH_GLASS_LOOK,
    UI_REFRESH_BACKGROUND_TYPE,  UI_REFRESH_LIGHTMAP,       UI_REFRESH_LIGHT_COLOURING, UI_REFRESH_LIGHT,
    UI_REFRESH_FLIPPER_TAP_PASS,
};

constexpr int32_t kLightmapSizesByQuality[] = {64, 128, 256, 512, 1024};

}  // namespace

void HueSaturationToRgb(float hue, float saturation, int32_t rgb[3]) {
  float h = std::fmod(hue, 360.0f);
  if (h < 0.0f) h += 360.0f;
  const float s = std::clamp(saturation, 0.0f, 1.0f);
  const float sector = h / 60.0f;
  const int32_t index = std::min(static_cast<int32_t>(sector), 5);
  const float f = sector - static_cast<float>(index);
  const float p = 1.0f - s;
  const float q = 1.0f - s * f;
  const float t = 1.0f - s * (1.0f - f);
  const float table[6][3] = {{1, t, p}, {q, 1, p}, {p, 1, t}, {p, q, 1}, {t, p, 1}, {1, p, q}};
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int32_t>(std::lround(table[index][i] * 255.0f));
}

namespace {

// One option code's calls, from its variables.
using OptionApplier = void (*)(cVariableTable& variables, iOptionTarget& target);
using OptionAppliers = std::array<OptionApplier, UI_REFRESH_COUNT>;

// The room, the reflections, the glass, the balls and the display.
constexpr void AddLookOptions(OptionAppliers& on) {
  on[UI_REFRESH_REFLECTION] = [](cVariableTable& variables, iOptionTarget& target) {
    const bool cabinet = OptionInt(variables, "cabinet_mode") != 0;
    target.Action(TABLE_ACTION_BACKGROUND, cabinet ? 0 : OptionInt(variables, "options_background"));
    target.Action(TABLE_ACTION_REFLECTION_MODE, OptionInt(variables, "options_reflection") != 0 ? 3 : 0);
  };
  on[UI_REFRESH_BACKGROUND_REFLECTION] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_BACKGROUND_REFLECTION, OptionInt(variables, "options_background_reflection"));
    target.Action(TABLE_ACTION_BACKGROUND_REFLECTION_OPACITY,
                  OptionScaled(variables, "options_background_reflection_opa", 100.0f));
    target.ApplyPlayfieldReflection();
  };
  on[UI_REFRESH_ROOM] = [](cVariableTable& variables, iOptionTarget& target) {
    // Room entry 0 is the bright room.
    target.ReloadRoomCubes(OptionInt(variables, "options_room") == 0 ? "cubes" : "cubes2");
  };
  on[UI_REFRESH_DMD_COLOUR] = [](cVariableTable& variables, iOptionTarget& target) {
    target.SetDisplayHue(360.0f - variables.Get("options_dmd_color")->GetFloat(),
                         variables.Get("options_dmd_saturation")->GetFloat());
  };
  on[UI_REFRESH_GLASS] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_MIRROR, OptionInt(variables, "options_glass_quality"));
    target.Action(TABLE_ACTION_MATERIALS_CHANGED, 1);
  };
  on[UI_REFRESH_BALL_TYPE] = [](cVariableTable& variables, iOptionTarget& target) {
    // One special ball at most: the others are switched off, so that a
    // new choice never leaves the previous one on.
    const int32_t kind = OptionInt(variables, "options_balltype");
    for (int32_t entry = 1; entry <= 3; ++entry) target.Action(TABLE_ACTION_FIRE_BALL + entry, kind == entry ? 1 : 0);
  };
  on[UI_REFRESH_USED_TABLE] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_USED_TABLE, OptionScaled(variables, "options_usedtable", 255.0f));
    target.ApplyUsedMaterial();
    target.Action(TABLE_ACTION_PLAYFIELD_DIRT, OptionScaled(variables, "options_playfield_dirt", 100.0f));
  };
  on[UI_REFRESH_RAIN] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_RAIN_MODE, OptionInt(variables, "rain_enabled"));
    target.Action(TABLE_ACTION_RAIN_LEVEL, OptionInt(variables, "options_switch_rain"));
  };
  on[UI_REFRESH_REFLECTION_OPACITY] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_REFLECTION_OPACITY, OptionScaled(variables, "options_reflection_opa", 100.0f));
  };
  on[UI_REFRESH_TEXTURE_QUALITY] = [](cVariableTable& variables, iOptionTarget& target) {
    target.SetTextureQuality(2 - std::clamp(OptionInt(variables, "options_texture_qua_rate"), 0, 3));
  };
}

// The lights: dynamic light, glow, lightmaps and LEDs.
constexpr void AddLightOptions(OptionAppliers& on) {
  on[UI_REFRESH_DYNAMIC_LIGHT] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_DYNAMIC_LIGHT, OptionInt(variables, "options_dynamiclight"));
    target.ApplyDynamicShaders();
  };
  on[UI_REFRESH_GLOW_SMALL] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_GLOW_SMALL, OptionInt(variables, "options_glowsmall"));
    target.ApplyGlowLampVisibility();
  };
  on[UI_REFRESH_LIGHTMAP_REFRESH_RATE] = [](cVariableTable& variables, iOptionTarget& target) {
    // Ray tracing draws every frame; otherwise every (rate + 1)th.
    const bool raytrace = OptionInt(variables, "options_raytrace") != 0;
    target.Action(TABLE_ACTION_LIGHTMAP_REFRESH_RATE,
                  raytrace ? 1 : OptionInt(variables, "options_lightmap_refresh_rate") + 1);
  };
  on[UI_REFRESH_LIGHTMAP_QUALITY] = [](cVariableTable& variables, iOptionTarget& target) {
    const int32_t quality = OptionInt(variables, "options_lightmap_qua_rate");
    if (quality >= 0 && quality <= 4) target.RefreshLightmaps(kLightmapSizesByQuality[quality]);
  };
  on[UI_REFRESH_LED] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_LED_MODE, OptionInt(variables, "options_ledmod"));
    int32_t rgb[3];
    HueSaturationToRgb(variables.Get("options_led_coloring_hue")->GetFloat(),
                       variables.Get("options_led_coloring_saturation")->GetFloat(), rgb);
    for (int32_t i = 0; i < 3; ++i) target.Action(TABLE_ACTION_LED_RED + i, rgb[i]);
  };
  on[UI_REFRESH_LIGHTMAP_FORCE] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_LIGHT_FORCE, OptionScaled(variables, "options_lightmap_force", 100.0f));
  };
}

// The physics, the tilt, the cabinet and the replay.
constexpr void AddGameOptions(OptionAppliers& on) {
  for (int32_t code = UI_REFRESH_SIMULATION_FIRST; code <= UI_REFRESH_SIMULATION_LAST; ++code) {
    on[code] = [](cVariableTable& variables, iOptionTarget& target) {
      const int32_t simulation = OptionInt(variables, "options_simulation_2");
      target.Action(TABLE_ACTION_MATERIAL_VARIANT, simulation);
      target.SetPhysicsTimeScale(simulation == 1 ? 1.248 : 1.2);
    };
  }
  on[UI_REFRESH_TILT] = [](cVariableTable& variables, iOptionTarget& target) {
    const int32_t tilt = OptionInt(variables, "options_tilt_type");
    for (int32_t bit = 0; bit < 3; ++bit) target.Action(TABLE_ACTION_TILT_INPUT_0 + bit, (tilt >> bit) & 1);
    target.Action(TABLE_ACTION_INVERT_NUDGE, OptionInt(variables, "options_tilt_inv_type"));
  };
  on[UI_REFRESH_CABINET] = [](cVariableTable& variables, iOptionTarget& target) {
    target.Action(TABLE_ACTION_CABINET_MODE, OptionInt(variables, "cabinet_mode"));
    target.Action(TABLE_ACTION_CABINET_PERSPECTIVE, OptionInt(variables, "cabinet_perspective"));
    target.Action(TABLE_ACTION_CABINET_PERSPECTIVE_ROTATE, OptionInt(variables, "cabinet_perspective_rotate"));
  };
  on[UI_REFRESH_REPLAY_SPEED] = [](cVariableTable& variables, iOptionTarget& target) {
    // The radio's entries 0, 1, 2 play at 1x, 2x and 4x.
    const int32_t entry = std::clamp(OptionInt(variables, "options_replay_bar_radio"), 0, 2);
    target.Action(TABLE_ACTION_REPLAY_SPEED, 1 << entry);
  };
}

constexpr OptionAppliers MakeOptionAppliers() {
  OptionAppliers appliers{};
  AddLookOptions(appliers);
  AddLightOptions(appliers);
  AddGameOptions(appliers);
  return appliers;
}

constexpr OptionAppliers kOptionAppliers = MakeOptionAppliers();

}  // namespace

bool ApplyOptionCode(int32_t code, cVariableTable& variables, iOptionTarget& target) {
  for (const sPlainOptionAction& plain : kPlainOptionActions) {
    if (plain.code != code) continue;
    target.Action(plain.action, OptionInt(variables, plain.option));
    return true;
  }
  if (code < 0 || code >= UI_REFRESH_COUNT || kOptionAppliers[code] == nullptr) return false;
  kOptionAppliers[code](variables, target);
  return true;
}

// --- the play screen's target ---

void cTableOptionTarget::Action(int32_t code, int32_t value) {
  if (m_table != nullptr) m_table->onAction(code, value);
}
void cTableOptionTarget::ApplyPlayfieldReflection() {
  if (m_table != nullptr) m_table->applyPlayfieldReflection();
}
void cTableOptionTarget::ApplyUsedMaterial() {
  if (m_table != nullptr) m_table->applyUsedMaterial();
}
void cTableOptionTarget::ApplyDynamicShaders() {
  if (m_table != nullptr) m_table->applyDynamicShaders();
}
void cTableOptionTarget::ApplyGlowLampVisibility() {
  if (m_table != nullptr) m_table->applyGlowLampVisibility();
}
void cTableOptionTarget::RefreshLightmaps(int32_t size) {
  if (m_table != nullptr) m_table->refreshLightmaps(size);
}
void cTableOptionTarget::SetTextureQuality(int32_t level) {
  if (m_table != nullptr) m_table->setTextureQuality(level);
}
void cTableOptionTarget::SetPhysicsTimeScale(double scale) {
  if (m_table != nullptr && m_table->world != nullptr) m_table->world->setTimeScale(scale);
}
void cTableOptionTarget::SetDisplayHue(float angle, float length) {
  if (m_display != nullptr) {
    m_display->SetHue(angle, length);
    m_display->Update(0.0f);
  }
  for (int32_t i = 0; i < m_segmentCount; ++i) {
    if (m_segments[i] != nullptr) m_segments[i]->Redraw();
  }
}
void cTableOptionTarget::ReloadRoomCubes(const char* image) { ReloadTextureImage(m_cubes, image); }

// --- the screen's side ---

bool c_pinballtable::RefreshOptionCode(int32_t code) { return cRoomOptions::RefreshOptionCode(*this, code); }

bool cRoomOptions::RefreshOptionCode(c_pinballtable& s, int32_t code) {
  if (code == UI_REFRESH_CAMERA_PREVIEW) {
    s.GetRoomCamera().cameraPreviewActive = 1;
    s.GetRoomCamera().roomViewShown = 0;
    return true;
  }
  if (code >= UI_REFRESH_ROOM_VIEW_FIRST && code <= UI_REFRESH_ROOM_VIEW_LAST) {
    ShowRoomView(s, kRoomViewNames[code - UI_REFRESH_ROOM_VIEW_FIRST]);
    return true;
  }
  if (code >= UI_REFRESH_SLIDER_LOOK_FIRST && code <= UI_REFRESH_SLIDER_LOOK_LAST) {
    ChangeSliderLook(s, code - UI_REFRESH_SLIDER_LOOK_FIRST);
    return true;
  }
  for (int32_t quiet : kQuietOptionCodes) {
    if (quiet == code) return true;
  }
  if (code >= UI_REFRESH_ROOM_TYPE && code <= UI_REFRESH_OPTIONS_LAST) return true;
  if (s.variables == nullptr) return false;
  if (s.optionTarget != nullptr) return ApplyOptionCode(code, *s.variables, *s.optionTarget);
  cTexture* cubes = s.textures != nullptr ? s.textures->Search("cubes") : nullptr;
  cTableOptionTarget target(s.table.get(), s.GetTableDmd(), s.GetScoreBox().hudTexts.data(), cScoreBox::kHudTexts,
                            cubes);
  return ApplyOptionCode(code, *s.variables, target);
}

void cRoomOptions::ShowRoomView(c_pinballtable& s, const char* view) {
  s.GetRoomCamera().cameraPreviewActive = 0;
  if (AimRoomCamera(s, view, true)) s.GetRoomCamera().roomViewShown = 1;
}

bool cRoomOptions::AimRoomCamera(c_pinballtable& s, const std::string& view, bool logMissing) {
  if (s.variables != nullptr && s.variables->Get("cabinet_mode")->GetInt() != 0) return false;
  if (s.objects == nullptr || s.camera == nullptr) return false;
  cObjectEntry* env = s.objects->Search("env");
  if (env == nullptr) return false;
  const std::string name = "cam_" + view;
  cMesh* eye = env->GetMesh(name + "_eye");
  cMesh* target = env->GetMesh(name + "_target");
  if (eye == nullptr || target == nullptr) {
    if (logMissing) XLog(LOG_INFO, "c_pinballtable", "No room view %s", view.c_str());
    return false;
  }
  // The free mode glides from where the camera is to the new inputs.
  s.camera->SetMode(cManCamera::MODE_FREE);
  s.camera->SetEyeInput(eye->GetCenter());
  s.camera->SetTargetInput(target->GetCenter());
  s.camera->SetFov(30.0f);
  s.camera->SetFollowSpeed(5.0f, 5.0f);
  return true;
}

void cRoomOptions::ChangeSliderLook(c_pinballtable& s, int32_t look) {
  if (s.atlases == nullptr || look < 0 || look >= 5) return;
  const std::string chosen = kSliderLookAtlases[look];
  bool loaded = false;
  std::vector<cAtlasMap*> others;
  s.atlases->ForEach([&](cAtlasMap* atlas) {
    for (const char* name : kSliderLookAtlases) {
      if (atlas->GetName() != name || atlas->IsMarkedForClearUp()) continue;
      if (chosen == name) {
        loaded = true;
      } else {
        others.push_back(atlas);
      }
    }
    return true;
  });
  if (loaded) return;
  for (cAtlasMap* other : others) s.atlases->ClearUp(other);
  if (s.atlases->Load("texture/menu/", chosen, 0) == nullptr) {
    XLog(LOG_WARNING, "c_pinballtable", "Slider look %s not loaded", chosen.c_str());
  }
  ReloadAllDialogResources();
}

}  // namespace zqv
