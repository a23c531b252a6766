// The table's option codes, and the codes of the option pages that move the
// room camera, change the slider look or preview the camera.
#include "play/pinball_table_option_codes.h"

#include <algorithm>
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
#include "play/pinball_table.h"
#include "play/segment_display.h"
#include "table/table.h"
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
    {90, 82, "options_ball_color"},           {93, 59, "options_dynamicreflection"},
    {98, 38, "options_reflection_quality"},   {101, 47, "options_glowsmallballs"},
    {102, 48, "options_sidewall_reflection"}, {104, 14, "options_flashing"},
    {105, 15, "options_afterglow"},           {107, 52, "options_raytrace"},
    {132, 41, "options_multicamnum"},
};

// The room views of codes 58 to 73, in code order.
constexpr const char* kRoomViewNames[] = {
    "decor",     "floor",   "wall",      "couch",    "pillow", "pictures",   "carpet",   "comode",
    "tableskin", "weather", "roomlight", "panorama", "lights", "posteffect", "graphics", "tableskin",
};

// The slider looks of codes 74 to 78, in code order.
constexpr const char* kSliderLookAtlases[] = {
    "qx_ui_elements_sliders_small",  "qx_ui_elements_sliders_small_mobile", "qx_ui_elements_sliders",
    "qx_ui_elements_sliders_mobile", "qx_ui_elements_sliders_cont",
};

// Codes the option pages queue that change nothing by themselves: their
// values are read where they are used.
constexpr int32_t kQuietOptionCodes[] = {7, 10, 14, 29, 81, 86, 88, 99, 103, 106, 111, 113, 133};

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

bool ApplyOptionCode(int32_t code, cVariableTable& variables, iOptionTarget& target) {
  for (const sPlainOptionAction& plain : kPlainOptionActions) {
    if (plain.code != code) continue;
    target.Action(plain.action, OptionInt(variables, plain.option));
    return true;
  }
  if (code >= 115 && code <= 126) {
    const int32_t simulation = OptionInt(variables, "options_simulation_2");
    target.Action(13, simulation);
    target.SetPhysicsTimeScale(simulation == 1 ? 1.248 : 1.2);
    return true;
  }
  switch (code) {
    case 83: {
      const bool cabinet = OptionInt(variables, "cabinet_mode") != 0;
      target.Action(75, cabinet ? 0 : OptionInt(variables, "options_background"));
      target.Action(34, OptionInt(variables, "options_reflection") != 0 ? 3 : 0);
      return true;
    }
    case 84:
      target.Action(36, OptionInt(variables, "options_background_reflection"));
      target.Action(37, OptionScaled(variables, "options_background_reflection_opa", 100.0f));
      target.ApplyPlayfieldReflection();
      return true;
    case 85:
      // Room entry 0 is the bright room.
      target.ReloadRoomCubes(OptionInt(variables, "options_room") == 0 ? "cubes" : "cubes2");
      return true;
    case 87:
      target.SetDisplayHue(360.0f - variables.Get("options_dmd_color")->GetFloat(),
                           variables.Get("options_dmd_saturation")->GetFloat());
      return true;
    case 89:
      target.Action(26, OptionInt(variables, "options_glass_quality"));
      target.Action(74, 1);
      return true;
    case 91: {
      // One special ball at most: the others are switched off, so that a
      // new choice never leaves the previous one on.
      const int32_t kind = OptionInt(variables, "options_balltype");
      for (int32_t entry = 1; entry <= 3; ++entry) target.Action(77 + entry, kind == entry ? 1 : 0);
      return true;
    }
    case 92:
      target.Action(49, OptionInt(variables, "options_dynamiclight"));
      target.ApplyDynamicShaders();
      return true;
    case 94:
      target.Action(22, OptionScaled(variables, "options_usedtable", 255.0f));
      target.ApplyUsedMaterial();
      target.Action(23, OptionScaled(variables, "options_playfield_dirt", 100.0f));
      return true;
    case 95:
      target.Action(60, OptionInt(variables, "rain_enabled"));
      target.Action(61, OptionInt(variables, "options_switch_rain"));
      return true;
    case 97: target.Action(35, OptionScaled(variables, "options_reflection_opa", 100.0f)); return true;
    case 100:
      target.Action(46, OptionInt(variables, "options_glowsmall"));
      target.ApplyGlowLampVisibility();
      return true;
    case 108: {
      // Ray tracing draws every frame; otherwise every (rate + 1)th.
      const bool raytrace = OptionInt(variables, "options_raytrace") != 0;
      target.Action(51, raytrace ? 1 : OptionInt(variables, "options_lightmap_refresh_rate") + 1);
      return true;
    }
    case 109: {
      const int32_t quality = OptionInt(variables, "options_lightmap_qua_rate");
      if (quality >= 0 && quality <= 4) target.RefreshLightmaps(kLightmapSizesByQuality[quality]);
      return true;
    }
    case 110: {
      target.Action(42, OptionInt(variables, "options_ledmod"));
      int32_t rgb[3];
      HueSaturationToRgb(variables.Get("options_led_coloring_hue")->GetFloat(),
                         variables.Get("options_led_coloring_saturation")->GetFloat(), rgb);
      for (int32_t i = 0; i < 3; ++i) target.Action(43 + i, rgb[i]);
      return true;
    }
    case 112: target.Action(27, OptionScaled(variables, "options_lightmap_force", 100.0f)); return true;
    case 114:
      target.SetTextureQuality(2 - std::clamp(OptionInt(variables, "options_texture_qua_rate"), 0, 3));
      return true;
    case 128: {
      const int32_t tilt = OptionInt(variables, "options_tilt_type");
      for (int32_t bit = 0; bit < 3; ++bit) target.Action(30 + bit, (tilt >> bit) & 1);
      target.Action(33, OptionInt(variables, "options_tilt_inv_type"));
      return true;
    }
    case 135:
      target.Action(55, OptionInt(variables, "cabinet_mode"));
      target.Action(56, OptionInt(variables, "cabinet_perspective"));
      target.Action(57, OptionInt(variables, "cabinet_perspective_rotate"));
      return true;
    case 138: {
      // The radio's entries 0, 1, 2 play at 1x, 2x and 4x.
      const int32_t entry = std::clamp(OptionInt(variables, "options_replay_bar_radio"), 0, 2);
      target.Action(69, 1 << entry);
      return true;
    }
    default: return false;
  }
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

bool c_pinballtable::RefreshOptionCode(int32_t code) {
  if (code == 11) {
    cameraPreviewActive = 1;
    roomViewShown = 0;
    return true;
  }
  if (code >= 58 && code <= 73) {
    ShowRoomView(kRoomViewNames[code - 58]);
    return true;
  }
  if (code >= 74 && code <= 78) {
    ChangeSliderLook(code - 74);
    return true;
  }
  for (int32_t quiet : kQuietOptionCodes) {
    if (quiet == code) return true;
  }
  if (code >= 139 && code <= 148) return true;
  if (variables == nullptr) return false;
  if (optionTarget != nullptr) return ApplyOptionCode(code, *variables, *optionTarget);
  cTexture* cubes = textures != nullptr ? textures->Search("cubes") : nullptr;
  cTableOptionTarget target(table.get(), GetTableDmd(), hudTexts.data(), kHudTexts, cubes);
  return ApplyOptionCode(code, *variables, target);
}

void c_pinballtable::ShowRoomView(const char* view) {
  cameraPreviewActive = 0;
  if (AimRoomCamera(view, true)) roomViewShown = 1;
}

bool c_pinballtable::AimRoomCamera(const std::string& view, bool logMissing) {
  if (variables != nullptr && variables->Get("cabinet_mode")->GetInt() != 0) return false;
  if (objects == nullptr || camera == nullptr) return false;
  cObjectEntry* env = objects->Search("env");
  if (env == nullptr) return false;
  const std::string name = "cam_" + view;
  cMesh* eye = env->GetMesh(name + "_eye");
  cMesh* target = env->GetMesh(name + "_target");
  if (eye == nullptr || target == nullptr) {
    if (logMissing) XLog(LOG_INFO, "c_pinballtable", "No room view %s", view.c_str());
    return false;
  }
  // The free mode glides from where the camera is to the new inputs.
  camera->SetMode(cManCamera::MODE_FREE);
  camera->SetEyeInput(eye->GetCenter());
  camera->SetTargetInput(target->GetCenter());
  camera->SetFov(30.0f);
  camera->SetFollowSpeed(5.0f, 5.0f);
  return true;
}

void c_pinballtable::ChangeSliderLook(int32_t look) {
  if (atlases == nullptr || look < 0 || look >= 5) return;
  const std::string chosen = kSliderLookAtlases[look];
  bool loaded = false;
  std::vector<cAtlasMap*> others;
  atlases->ForEach([&](cAtlasMap* atlas) {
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
  for (cAtlasMap* other : others) atlases->ClearUp(other);
  if (atlases->Load("texture/menu/", chosen, 0) == nullptr) {
    XLog(LOG_WARNING, "c_pinballtable", "Slider look %s not loaded", chosen.c_str());
  }
  ReloadAllDialogResources();
}

}  // namespace zqv
