// The in-game option codes: what each sends to the table (actions and direct
// calls, in order), the room views, the slider looks and the camera preview.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "game_screen_fixture.h"
#include "gfx/camera_manager.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_camera.h"
#include "play/pinball_table_option_codes.h"
#include "ui/dialog.h"

using namespace zqv;
using zqv::testsupport::GameScreenFixture;

class RecordingOptionTarget : public iOptionTarget {
 public:
  void Action(int32_t code, int32_t value) override { Add(std::to_string(code) + ":" + std::to_string(value)); }
  void ApplyPlayfieldReflection() override { Add("applyPlayfieldReflection"); }
  void ApplyUsedMaterial() override { Add("applyUsedMaterial"); }
  void ApplyDynamicShaders() override { Add("applyDynamicShaders"); }
  void ApplyGlowLampVisibility() override { Add("applyGlowLampVisibility"); }
  void RefreshLightmaps(int32_t size) override { Add("refreshLightmaps:" + std::to_string(size)); }
  void SetTextureQuality(int32_t level) override { Add("setTextureQuality:" + std::to_string(level)); }
  void SetPhysicsTimeScale(double scale) override {
    char text[32];
    std::snprintf(text, sizeof text, "timeScale:%.3f", scale);
    Add(text);
  }
  void SetDisplayHue(float angle, float length) override {
    char text[48];
    std::snprintf(text, sizeof text, "hue:%.1f,%.2f", angle, length);
    Add(text);
  }
  void ReloadRoomCubes(const char* image) override { Add(std::string("cubes:") + image); }

  void Add(const std::string& call) { calls.push_back(call); }
  std::vector<std::string> calls;
};

namespace {

struct sOptionCase {
  int32_t code;
  std::map<std::string, float> options;
  std::vector<std::string> calls;
};

std::vector<std::string> Apply(const sOptionCase& row, bool* taken = nullptr) {
  cVariableTable variables;
  for (const auto& [name, value] : row.options) variables.Get(name)->SetFloat(value);
  RecordingOptionTarget target;
  const bool result = ApplyOptionCode(row.code, variables, target);
  if (taken != nullptr) *taken = result;
  return target.calls;
}

}  // namespace

TEST(OptionCodes, EachCodeSendsItsActionsAndDirectCallsInOrder) {
  const sOptionCase cases[] = {
      {83, {{"options_background", 2}, {"options_reflection", 1}}, {"75:2", "34:3"}},
      {83, {{"options_background", 2}, {"options_reflection", 0}, {"cabinet_mode", 1}}, {"75:0", "34:0"}},
      {84,
       {{"options_background_reflection", 1}, {"options_background_reflection_opa", 0.35f}},
       {"36:1", "37:35", "applyPlayfieldReflection"}},
      {85, {{"options_room", 0}}, {"cubes:cubes"}},
      {85, {{"options_room", 2}}, {"cubes:cubes2"}},
      {87, {{"options_dmd_color", 90}, {"options_dmd_saturation", 0.5f}}, {"hue:270.0,0.50"}},
      {89, {{"options_glass_quality", 2}}, {"26:2", "74:1"}},
      {90, {{"options_ball_color", 3}}, {"82:3"}},
      {91, {{"options_balltype", 2}}, {"78:0", "79:1", "80:0"}},
      {91, {{"options_balltype", 0}}, {"78:0", "79:0", "80:0"}},
      {92, {{"options_dynamiclight", 1}}, {"49:1", "applyDynamicShaders"}},
      {93, {{"options_dynamicreflection", 1}}, {"59:1"}},
      {94, {{"options_usedtable", 1.0f}, {"options_playfield_dirt", 0.5f}}, {"22:255", "applyUsedMaterial", "23:50"}},
      {95, {{"rain_enabled", 1}, {"options_switch_rain", 2}}, {"60:1", "61:2"}},
      {97, {{"options_reflection_opa", 0.8f}}, {"35:80"}},
      {98, {{"options_reflection_quality", 2}}, {"38:2"}},
      {100, {{"options_glowsmall", 1}}, {"46:1", "applyGlowLampVisibility"}},
      {101, {{"options_glowsmallballs", 1}}, {"47:1"}},
      {102, {{"options_sidewall_reflection", 1}}, {"48:1"}},
      {104, {{"options_flashing", 7}}, {"14:7"}},
      {105, {{"options_afterglow", 3}}, {"15:3"}},
      {107, {{"options_raytrace", 1}}, {"52:1"}},
      {108, {{"options_lightmap_refresh_rate", 2}}, {"51:3"}},
      {108, {{"options_lightmap_refresh_rate", 2}, {"options_raytrace", 1}}, {"51:1"}},
      {109, {{"options_lightmap_qua_rate", 0}}, {"refreshLightmaps:64"}},
      {109, {{"options_lightmap_qua_rate", 4}}, {"refreshLightmaps:1024"}},
      {109, {{"options_lightmap_qua_rate", 5}}, {}},
      {109, {{"options_lightmap_qua_rate", -1}}, {}},
      {110,
       {{"options_ledmod", 2}, {"options_led_coloring_hue", 120}, {"options_led_coloring_saturation", 1}},
       {"42:2", "43:0", "44:255", "45:0"}},
      {110,
       {{"options_ledmod", 0}, {"options_led_coloring_hue", 0}, {"options_led_coloring_saturation", 0}},
       {"42:0", "43:255", "44:255", "45:255"}},
      {112, {{"options_lightmap_force", 1.5f}}, {"27:150"}},
      {114, {{"options_texture_qua_rate", -1}}, {"setTextureQuality:2"}},
      {114, {{"options_texture_qua_rate", 0}}, {"setTextureQuality:2"}},
      {114, {{"options_texture_qua_rate", 3}}, {"setTextureQuality:-1"}},
      {114, {{"options_texture_qua_rate", 7}}, {"setTextureQuality:-1"}},
      {115, {{"options_simulation_2", 1}}, {"13:1", "timeScale:1.248"}},
      {126, {{"options_simulation_2", 0}}, {"13:0", "timeScale:1.200"}},
      {128, {{"options_tilt_type", 5}, {"options_tilt_inv_type", 1}}, {"30:1", "31:0", "32:1", "33:1"}},
      {132, {{"options_multicamnum", 3}}, {"41:3"}},
      {135,
       {{"cabinet_mode", 1}, {"cabinet_perspective", 128}, {"cabinet_perspective_rotate", 64}},
       {"55:1", "56:128", "57:64"}},
      {138, {{"options_replay_bar_radio", 0}}, {"69:1"}},
      {138, {{"options_replay_bar_radio", 2}}, {"69:4"}},
  };
  for (const sOptionCase& row : cases) {
    bool taken = false;
    EXPECT_EQ(Apply(row, &taken), row.calls) << "code " << row.code;
    EXPECT_TRUE(taken) << "code " << row.code;
  }
}

TEST(OptionCodes, CodesOfOtherGroupsCallNothing) {
  for (int32_t code : {4, 7, 9, 58, 74, 82, 86, 96, 127, 139, 149}) {
    bool taken = true;
    EXPECT_TRUE(Apply({code, {}, {}}, &taken).empty()) << "code " << code;
    EXPECT_FALSE(taken) << "code " << code;
  }
}

TEST(OptionCodes, HueAndSaturationMakeAColourAtFullValue) {
  struct sRow {
    float hue, saturation;
    int32_t rgb[3];
  };
  const sRow rows[] = {{0, 1, {255, 0, 0}},    {240, 1, {0, 0, 255}},       {360, 1, {255, 0, 0}},
                       {-120, 1, {0, 0, 255}}, {60, 0.5f, {255, 255, 128}}, {30, 2, {255, 128, 0}}};
  for (const sRow& row : rows) {
    int32_t rgb[3] = {-1, -1, -1};
    HueSaturationToRgb(row.hue, row.saturation, rgb);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], row.rgb[i]) << row.hue << "/" << row.saturation << " [" << i << "]";
  }
}

// --- the screen's own codes ---

class CountingReloadDialog : public cDialog {
 public:
  using cDialog::cDialog;
  bool LoadResources() override {
    ++loads;
    return cDialog::LoadResources();
  }
  int32_t loads = 0;
};

struct OptionScreenFixture : GameScreenFixture {
  cManCamera camera{kernel};
  cManObject objects;
  cManAtlasMap atlases;
  RecordingOptionTarget target;

  void SetUp() override {
    GameScreenFixture::SetUp();
    screen->camera = &camera;
    screen->objects = &objects;
    screen->atlases = &atlases;
    screen->optionTarget = &target;
    camera.SetMode(cManCamera::MODE_TRACK);
    camera.SetFov(60.0f);
  }
  void TearDown() override {
    screen->camera = nullptr;
    screen->objects = nullptr;
    screen->atlases = nullptr;
    screen->optionTarget = nullptr;
    GameScreenFixture::TearDown();
  }
  void AddMarker(cObjectEntry* env, const std::string& name, const VECTOR3& low, const VECTOR3& high) {
    cMesh* mesh = env->AddMesh(name, nullptr);
    sBoundingBox box;
    box.Min = low;
    box.Max = high;
    mesh->SetLocalBoundingBox(box);
  }
  void Register(const std::string& name) {
    cAtlasMap* atlas = nullptr;
    ASSERT_TRUE(atlases.BeginLoad(name, atlas, MANAGER_STATIC, [](cAtlasMap*) { return false; }));
    atlas = new cAtlasMap(MANAGER_STATIC);
    atlases.FinishLoad("texture/menu/", name, atlas, MANAGER_STATIC, 0, false);
  }
  bool Marked(const std::string& name) {
    bool marked = false;
    atlases.ForEach([&](cAtlasMap* atlas) {
      if (atlas->GetName() == name) marked = atlas->IsMarkedForClearUp();
      return true;
    });
    return marked;
  }
};

namespace {

void ExpectVector(const VECTOR3& got, const VECTOR3& want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

}  // namespace

TEST_F(OptionScreenFixture, RoomViewsGlideTheCameraToTheirMarkers) {
  cObjectEntry* env = objects.Create("env", MANAGER_STATIC);
  AddMarker(env, "cam_tableskin_eye", {0, 10, 0}, {2, 12, 4});
  AddMarker(env, "cam_tableskin_target", {-4, 0, 0}, {0, 0, 0});
  const std::pair<const char*, int32_t> views[] = {{"EVENT_BG_BALLTYPE", 66}, {"EVENT_BG_TABLESKIN", 73}};
  for (const auto& [message, code] : views) {
    screen->OnMessage(message);
    EXPECT_EQ(screen->Drain(), std::vector<int32_t>{code}) << message;
    camera.SetMode(cManCamera::MODE_TRACK);
    camera.SetFov(60.0f);
    screen->GetRoomCamera().cameraPreviewActive = 1;
    EXPECT_TRUE(screen->RefreshOptionCode(code));
    EXPECT_EQ(screen->GetRoomCamera().cameraPreviewActive, 0) << message;
    EXPECT_EQ(camera.GetMode(), cManCamera::MODE_FREE) << message;
    ExpectVector(camera.State().eyeInput, {1, 11, 2}, message);
    ExpectVector(camera.State().targetInput, {-2, 0, 0}, message);
    EXPECT_FLOAT_EQ(camera.GetFov(), 30.0f) << message;
    EXPECT_FLOAT_EQ(camera.State().followSpeed, 5.0f) << message;
    EXPECT_FLOAT_EQ(camera.State().followGrowth, 5.0f) << message;
  }
}

TEST_F(OptionScreenFixture, RoomViewsLeaveTheCameraInCabinetModeOrWithoutMarkers) {
  cObjectEntry* env = objects.Create("env", MANAGER_STATIC);
  AddMarker(env, "cam_floor_eye", {0, 10, 0}, {2, 12, 4});
  AddMarker(env, "cam_floor_target", {0, 0, 0}, {0, 0, 0});
  AddMarker(env, "cam_wall_eye", {0, 10, 0}, {2, 12, 4});  // no target

  Var("cabinet_mode")->SetInt(1);
  screen->GetRoomCamera().cameraPreviewActive = 1;
  EXPECT_TRUE(screen->RefreshOptionCode(59));
  EXPECT_EQ(screen->GetRoomCamera().cameraPreviewActive, 0);
  EXPECT_EQ(camera.GetMode(), cManCamera::MODE_TRACK) << "cabinet mode";

  Var("cabinet_mode")->SetInt(0);
  EXPECT_TRUE(screen->RefreshOptionCode(60));
  EXPECT_EQ(camera.GetMode(), cManCamera::MODE_TRACK) << "the wall lacks its target marker";
  EXPECT_TRUE(screen->RefreshOptionCode(58));
  EXPECT_EQ(camera.GetMode(), cManCamera::MODE_TRACK) << "no decor markers";
  EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);

  EXPECT_TRUE(screen->RefreshOptionCode(59));
  EXPECT_EQ(camera.GetMode(), cManCamera::MODE_FREE) << "the floor has both";
}

// A table camera of no views: the waiting table's camera step aims at the
// origin.
struct NoViews : iTableCamera {
  int32_t GetCameraCount() override { return 0; }
  void Reload() override {}
};

TEST_F(OptionScreenFixture, ARoomViewKeepsTheCameraFromTheWaitingTableUntilAPreviewOrAGame) {
  cObjectEntry* env = objects.Create("env", MANAGER_STATIC);
  AddMarker(env, "cam_floor_eye", {0, 10, 0}, {2, 12, 4});
  AddMarker(env, "cam_floor_target", {-4, 0, 0}, {0, 0, 0});
  screen->table->camera = new NoViews();  // the table owns it
  kernel->m_manCamera = &camera;
  auto frames = [&] {
    for (int i = 0; i < 3; ++i) screen->UpdateInGameMenu(1.0f / 60.0f);
  };
  frames();
  ExpectVector(camera.State().eyeInput, {0, 0, 0}, "no view: the waiting table's aim");

  EXPECT_TRUE(screen->RefreshOptionCode(59));
  frames();
  ExpectVector(camera.State().eyeInput, {1, 11, 2}, "the view holds over the waiting table");
  EXPECT_FLOAT_EQ(camera.GetFov(), 30.0f);

  EXPECT_TRUE(screen->RefreshOptionCode(11));       // the camera page's preview
  screen->GetRoomCamera().cameraPreviewActive = 0;  // and its end
  frames();
  ExpectVector(camera.State().eyeInput, {0, 0, 0}, "the preview took the camera back");

  EXPECT_TRUE(screen->RefreshOptionCode(59));
  screen->table->settings.gameStarted = 1;
  frames();
  screen->table->settings.gameStarted = 0;
  EXPECT_EQ(screen->GetRoomCamera().roomViewShown, 0) << "a game took the camera";
  kernel->m_manCamera = nullptr;
}

// Minigame play frames the cabinet's screen by the room's minigame view
// ("options_minigamecam" + 1, else the first) and keeps it there: the
// waiting table's camera step does not take it back.
TEST_F(OptionScreenFixture, MinigamePlayFramesTheCabinetScreenByItsView) {
  cObjectEntry* env = objects.Create("env", MANAGER_STATIC);
  AddMarker(env, "cam_minigame1_eye", {0, 80, -2}, {0, 80, 2});
  AddMarker(env, "cam_minigame1_target", {-2, 110, 30}, {2, 110, 30});
  AddMarker(env, "cam_minigame2_eye", {10, 50, 0}, {10, 50, 0});
  AddMarker(env, "cam_minigame2_target", {10, 110, 30}, {10, 110, 30});
  screen->table->camera = new NoViews();  // the table owns it
  kernel->m_manCamera = &camera;
  screen->GetModes().minigameMode = 1;
  screen->refresherRuns = true;

  struct sRow {
    float chosen;
    VECTOR3 eye, target;
    const char* what;
  };
  const sRow rows[] = {{0, {0, 80, 0}, {0, 110, 30}, "the first view"},
                       {1, {10, 50, 0}, {10, 110, 30}, "the second view"},
                       {4, {0, 80, 0}, {0, 110, 30}, "a view the room lacks: the first"}};
  for (const sRow& row : rows) {
    Var("options_minigamecam")->SetFloat(row.chosen);
    camera.SetMode(cManCamera::MODE_TRACK);
    camera.SetFov(60.0f);
    screen->RefreshUI(16);
    EXPECT_EQ(camera.GetMode(), cManCamera::MODE_FREE) << row.what;
    ExpectVector(camera.State().eyeInput, row.eye, row.what);
    ExpectVector(camera.State().targetInput, row.target, row.what);
    EXPECT_FLOAT_EQ(camera.GetFov(), 30.0f) << row.what;
  }

  Var("options_minigamecam")->SetFloat(0);
  screen->RefreshUI(16);
  for (int i = 0; i < 3; ++i) screen->UpdateInGameMenu(1.0f / 60.0f);
  ExpectVector(camera.State().eyeInput, {0, 80, 0}, "the waiting table's step leaves the minigame's view");
  kernel->m_manCamera = nullptr;
}

TEST_F(OptionScreenFixture, RoomViewsWithoutTheRoomObjectLeaveTheCamera) {
  EXPECT_TRUE(screen->RefreshOptionCode(73));
  EXPECT_EQ(camera.GetMode(), cManCamera::MODE_TRACK);
}

TEST_F(OptionScreenFixture, SliderLookReplacesTheOtherFourAndReloadsDialogsOnce) {
  auto* dialog = new CountingReloadDialog("counting");
  TopLevelDialogs().push_back(dialog);
  for (const char* name : {"qx_ui_elements_sliders_small", "qx_ui_elements_sliders", "qx_ui_elements_sliders_cont"}) {
    Register(name);
  }

  // The full look is loaded: nothing changes.
  screen->OnMessage("CHANGE_SLIDERS_FULL");
  EXPECT_EQ(screen->Drain(), std::vector<int32_t>{76});
  EXPECT_TRUE(screen->RefreshOptionCode(76));
  EXPECT_EQ(dialog->loads, 0);
  EXPECT_FALSE(Marked("qx_ui_elements_sliders_small"));

  // The small look (loaded too) is kept; the others are released.
  Register("qx_ui_elements_sliders_small_mobile");
  EXPECT_TRUE(screen->RefreshOptionCode(75));
  EXPECT_EQ(dialog->loads, 0) << "already loaded";

  EXPECT_TRUE(screen->RefreshOptionCode(77));  // the full mobile look, not registered
  EXPECT_EQ(dialog->loads, 1);
  for (const char* name : {"qx_ui_elements_sliders_small", "qx_ui_elements_sliders_small_mobile",
                           "qx_ui_elements_sliders", "qx_ui_elements_sliders_cont"}) {
    EXPECT_TRUE(Marked(name)) << name;
  }

  // Choosing a released look loads it again and keeps it.
  EXPECT_TRUE(screen->RefreshOptionCode(74));
  EXPECT_EQ(dialog->loads, 2);
  EXPECT_FALSE(Marked("qx_ui_elements_sliders_small"));
  EXPECT_TRUE(screen->RefreshOptionCode(74));
  EXPECT_EQ(dialog->loads, 2) << "the same look twice";
}

TEST_F(OptionScreenFixture, CameraPageAndQuietCodes) {
  screen->GetRoomCamera().cameraPreviewActive = 0;
  EXPECT_TRUE(screen->RefreshOptionCode(11));
  EXPECT_EQ(screen->GetRoomCamera().cameraPreviewActive, 1);

  for (int32_t code : {7, 10, 14, 29, 81, 86, 88, 99, 103, 106, 111, 113, 133, 139, 148}) {
    EXPECT_TRUE(screen->RefreshOptionCode(code)) << code;
  }
  EXPECT_TRUE(target.calls.empty());
  EXPECT_FALSE(screen->RefreshOptionCode(4));
  EXPECT_FALSE(screen->RefreshOptionCode(149));

  Var("options_usedtable")->SetFloat(0.5f);
  EXPECT_TRUE(screen->RefreshOptionCode(94));
  const std::vector<std::string> expected = {"22:127", "applyUsedMaterial", "23:0"};
  EXPECT_EQ(target.calls, expected);
}

TEST_F(OptionScreenFixture, WithoutARecorderTheCodesReachTheScreensTable) {
  screen->optionTarget = nullptr;
  Var("options_tilt_type")->SetInt(6);
  Var("options_reflection_opa")->SetFloat(0.8f);
  Var("options_dmd_color")->SetFloat(90.0f);
  for (int32_t code : {128, 97, 87, 85, 115, 109}) EXPECT_TRUE(screen->RefreshOptionCode(code)) << code;
  EXPECT_EQ(screen->table->getInfo(30), 0);
  EXPECT_EQ(screen->table->getInfo(31), 1);
  EXPECT_EQ(screen->table->getInfo(32), 1);
  EXPECT_EQ(screen->table->getInfo(35), 80);
}

TEST_F(OptionScreenFixture, TheRefresherHandsTheOptionCodesOn) {
  screen->refresherRuns = true;
  Var("options_glowsmall")->SetInt(1);
  screen->RefreshUI(100);
  screen->RefreshUI(11);
  const std::vector<std::string> expected = {"46:1", "applyGlowLampVisibility"};
  EXPECT_EQ(target.calls, expected);
  EXPECT_EQ(screen->GetRoomCamera().cameraPreviewActive, 1);
}
