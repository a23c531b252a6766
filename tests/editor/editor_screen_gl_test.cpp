// The table editor's screen on a real OpenGL context with the content
// package: what Init needs and makes, the camera under held keys, the
// messages of the menu's controls and panels, and saving then reloading.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/held_keys.h"
#include "editor/editor_screen.h"
#include "editor/internal/compose.h"
#include "editor_content_fixture.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "kernel/controll.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "sound/sound_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/files/dialog_loader.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {
namespace {

using editortest::Printed;
using editortest::TempSaveFolder;

// The start yaw of -0.5 degrees tilts W and D by this much.
constexpr float kSin = 0.0087265f;
constexpr float kCos = 0.9999619f;

struct EditorScreenGL : editortest::EditorContentGL {
  std::vector<int32_t> keys;
  std::unique_ptr<c_Editor> screen;
  cHeldKeys* mouse = nullptr;

  // One frame of input with the left button as given at the screen point.
  void Frame(bool down, float x = 0.5f, float y = 0.5f) {
    mouse->mouseDown = down;
    mouse->cursorX = x * 1024.0;
    mouse->cursorY = y * 768.0;
    kernel->m_controll->Update(0.0);
    screen->runPointerTools(108.9f);
  }

  void SetUp() override {
    EditorContentGL::SetUp();
    setenv("ALSOFT_DRIVERS", "null", 1);
    kernel->m_controll = new cXControll(kernel);
    auto source = std::make_unique<cHeldKeys>(&keys, 1024, 768);
    mouse = source.get();
    kernel->m_controll->SetInputSource(std::move(source));
    files.Add("shader/editor/linea.cxsh", test2d::ReadSourceFile("content/shader/editor/linea.cxsh"));
  }
  void TearDown() override {
    screen.reset();
    delete kernel->m_manSound;
    kernel->m_manSound = nullptr;
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    EditorContentGL::TearDown();
  }
  // The device and the screen after Init; false without a display.
  bool Open(bool withSound = true) {
    if (!Start("editor screen test")) return false;
    if (withSound) kernel->m_manSound = new cManSound();
    screen = std::make_unique<c_Editor>("editor");
    Printed([&] { initResult = screen->Init(); });
    return true;
  }
  int Send(const std::string& text) {
    int result = 0;
    Printed([&] { result = screen->OnMessage(text.c_str()); });
    return result;
  }
  static std::string Control(const std::string& name) { return "DIALOG 2 editor_menu " + name + " 1"; }
  // The camera looking straight down on the table, in force at once.
  void TopDownCamera() {
    Send(Control("cam3d_button"));
    kernel->m_controll->Update(0.0);
    screen->updateCamera(0.0f);
    kernel->m_manCamera->Update(0.0f);
  }
  int initResult = -1;
};

#define OPEN_OR_SKIP(...) \
  if (!Open(__VA_ARGS__)) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(EditorScreenGL, InitWithoutTheSoundManagerMakesNothing) {
  OPEN_OR_SKIP(false);
  EXPECT_EQ(initResult, 0);
  EXPECT_EQ(screen->editor(), nullptr);
  EXPECT_EQ(screen->OnMessage("MSG_panel_Move"), 0);
}

TEST_F(EditorScreenGL, InitMakesTheCoreOverTheLibraryWithTheTableSelectedAndTheTargets) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  ASSERT_NE(screen->editor(), nullptr);
  EXPECT_NE(screen->editor()->findPlaced("rivovid") != nullptr || !screen->editor()->placed.empty(), false);
  EXPECT_EQ(screen->editor()->placed.front().groupID, "rivovid");
  EXPECT_NE(targets->Lookup("rtg_indx"), nullptr);
  EXPECT_NE(targets->Lookup("rtg_mask"), nullptr);
  EXPECT_NE(shaders->Lookup("linea"), nullptr);
  EXPECT_NE(screen->editor()->lightmapAtlas, nullptr);
  EXPECT_FLOAT_EQ(screen->pickPlaneHeight(), 108.9f);  // no "playfield" object
}

// One second of camera input with the keys held, from the start values.
TEST_F(EditorScreenGL, HeldKeysMoveTheOrbitCentreAHundredUnitsASecondWithinItsBox) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  const struct {
    int32_t key;
    float seconds;
    VECTOR3 centre;
  } cases[] = {
      {87, 0.5f, {-1.0f - kSin * 50, 175.0f, -122.0f + kCos * 50}},  // W
      {68, 0.5f, {-1.0f + kCos * 50, 175.0f, -122.0f + kSin * 50}},  // D
      {87, 10.0f, {-1.0f - kSin * 1000, 175.0f, 32.67f}},            // W far: held at the far edge
      {83, 10.0f, {-1.0f + kSin * 1000, 175.0f, -196.0f}},           // S far
  };
  for (const auto& c : cases) {
    screen->pitch = 145.0f;
    screen->yaw = -0.5f;
    screen->orbitCentre = {-1.0f, 175.0f, -122.0f};
    keys = {c.key};
    kernel->m_controll->Update(0.0);
    screen->updateCamera(c.seconds);
    EXPECT_NEAR(screen->orbitCentre.x, c.centre.x, 0.02f) << c.key << " " << c.seconds;
    EXPECT_NEAR(screen->orbitCentre.y, c.centre.y, 0.02f) << c.key;
    EXPECT_NEAR(screen->orbitCentre.z, c.centre.z, 0.02f) << c.key << " " << c.seconds;
    EXPECT_FLOAT_EQ(screen->pitch, 145.0f);
    EXPECT_NEAR(screen->yaw, -0.5f, 1e-4f);
  }
  // The 2D view reads pitch 95 and yaw 0 after a frame; the zoom stays.
  screen->editor()->viewFlag = 0;
  keys.clear();
  kernel->m_controll->Update(0.0);
  screen->updateCamera(0.1f);
  EXPECT_EQ(screen->pitch, 95.0f);
  EXPECT_EQ(screen->yaw, 0.0f);
  EXPECT_EQ(screen->zoom, 2.0f);
}

// A right-button drag turns the pitch by 0.2 x H a screen unit of vertical
// movement, within [105, 180]; the wheel zooms the 2D view by 0.1 a unit
// within [1, 6] and lifts the 3D view's centre instead.
TEST_F(EditorScreenGL, RightDragTurnsAndTheWheelZoomsTheTopViewOrLiftsTheOrbit) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cXControll* input = kernel->m_controll;
  const float h = static_cast<float>(kernel->m_d3d->GetHeight());
  mouse->cursorX = 512;
  mouse->cursorY = 384;
  input->Update(0.0);  // the pointer arrives before the button goes down
  mouse->rightDown = true;
  input->Update(0.0);
  screen->updateCamera(0.0f);
  EXPECT_FLOAT_EQ(screen->pitch, 145.0f) << "a held button that does not move turns nothing";
  mouse->cursorY = 384 - 7.68;  // 0.01 of the window up
  input->Update(0.0);
  screen->updateCamera(0.0f);
  EXPECT_NEAR(screen->pitch, 145.0f + 0.01f * h * 0.2f, 1e-3f);
  screen->pitch = 175.0f;
  mouse->cursorY = 0;  // far up: held at the top of the range
  input->Update(0.0);
  screen->updateCamera(0.0f);
  EXPECT_FLOAT_EQ(screen->pitch, 180.0f);
  mouse->rightDown = false;

  const VECTOR3 start = screen->orbitCentre;
  input->AddScroll(0, -1);
  input->Update(0.0);
  screen->updateCamera(0.1f);
  EXPECT_NEAR(screen->orbitCentre.y, std::min(start.y + 10.0f, 180.0f), 1e-3f) << "3D: the wheel lifts";
  EXPECT_EQ(screen->zoom, 2.0f);

  screen->editor()->viewFlag = 0;
  const struct {
    float wheel;
    float zoom;
  } steps[] = {{3, 1.7f}, {-20, 3.7f}, {-100, 6.0f}, {100, 1.0f}};
  for (const auto& step : steps) {
    input->AddScroll(0, step.wheel);
    input->Update(0.0);
    screen->updateCamera(0.0f);
    EXPECT_NEAR(screen->zoom, step.zoom, 1e-4f) << step.wheel;
  }
}

TEST_F(EditorScreenGL, MessagesSwitchTheViewMirrorAndPageTheGrid) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cEditor& e = *screen->editor();
  EXPECT_EQ(Send("applicationDidBecomeActive"), 1);
  EXPECT_EQ(e.diagnosticsCountdown, 3) << "the broadcast touches nothing";

  Send(Control("cam3d_button"));
  EXPECT_EQ(e.viewFlag, 0);
  EXPECT_EQ(screen->orbitCentre.z, -12.0f);
  screen->pitch = 120;
  screen->orbitCentre = {5, 140, 7};
  Send(Control("cam3d_button"));
  EXPECT_EQ(e.viewFlag, 1);
  EXPECT_EQ(screen->pitch, 145.0f);
  EXPECT_EQ(screen->yaw, -0.5f);
  EXPECT_EQ(screen->orbitCentre.x, -1.0f);
  EXPECT_EQ(screen->orbitCentre.y, 175.0f);
  EXPECT_EQ(screen->orbitCentre.z, -122.0f);
  EXPECT_EQ(e.diagnosticsCountdown, 10);

  // Two objects at x 0 and 10 trade places and turn their mirror flag.
  e.selection.clear();
  for (float x : {0.0f, 10.0f}) {
    sPlacedObject object;
    object.placeID = "m" + std::to_string(static_cast<int>(x));
    object.groupID = "posts";
    object.position = {x, 0, 5};
    e.placed.push_back(object);
    e.selection.push_back(&e.placed.back());
  }
  Send("MSG_panel_MirrorX");
  EXPECT_FLOAT_EQ(e.selection[0]->position.x, 10.0f);
  EXPECT_FLOAT_EQ(e.selection[1]->position.x, 0.0f);
  EXPECT_EQ(e.selection[0]->mirroredX, 1);

  // A text with both words runs both tables.
  const std::string both = Printed([&] { screen->OnMessage("DIALOG 2 editor_menu MSG_panel_Move 1"); });
  EXPECT_NE(both.find("DIALOG: MSG_panel_Move \n"), std::string::npos);
  EXPECT_NE(both.find("MSG: DIALOG 2 editor_menu MSG_panel_Move 1 \n"), std::string::npos);

  // Welding with no current polygon still empties the polygon selection.
  e.selectedPoly = kNoPoly;
  e.selectedPolys = {3, 4};
  Send("MSG_panel_Weld_poly");
  EXPECT_TRUE(e.selectedPolys.empty());

  // Placing without a current entry does nothing.
  e.currentEntry = nullptr;
  e.toolName = "none";
  Send("MSG_panel_PlaceMove");
  EXPECT_EQ(e.toolName, "none");

  kernel->m_variableTable->Get("polybase")->SetInt(0);
  e.panelCount = 100;
  Send(Control("gridnextbutton2"));
  EXPECT_EQ(kernel->m_variableTable->Get("polybase")->GetInt(), 40);
}

// Enter sizes the window, loads the menu with its layout for the first
// frame, and sets the field of view; Init's core and targets stay.
TEST_F(EditorScreenGL, EnterSizesTheWindowLaysTheMenuOutAndSetsTheFieldOfView) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  int result = 0;
  Printed([&] { result = screen->Enter(); });
  EXPECT_EQ(result, 1);
  ASSERT_NE(kernel->m_window->GetWindowSettings(), nullptr);
  EXPECT_EQ(kernel->m_window->GetWindowSettings()->width, 1024);
  EXPECT_EQ(kernel->m_window->GetWindowSettings()->height, 768);
  EXPECT_FLOAT_EQ(kernel->m_manCamera->GetFov(), 35.0f);
  EXPECT_FLOAT_EQ(screen->editor()->fieldOfView3D, 35.0f);
  EXPECT_EQ(screen->editor()->diagnosticsCountdown, 3);
  ASSERT_NE(screen->menu(), nullptr);
  // Laid out before any frame ran: the Build button has its place at the
  // top of the right-hand column (in fractions of the window).
  cDialogBase* build = FindDialog("editor_button_Build");
  ASSERT_NE(build, nullptr);
  const sDialogRect rect = build->GetHitRect();
  EXPECT_NEAR(rect.left, 0.86f, 1e-3f);
  EXPECT_NEAR(rect.top, 0.012f, 1e-3f);
  delete screen->menu();
}

// The shipped menu holds every control the editor drives by name: the grid
// cells, the page buttons, the object and polygon panels (the pointer tools
// in radio panels whose third entry is the move tool), and the global
// scripts; "backmenu" leaves the object panels shown.
TEST_F(EditorScreenGL, TheMenuHoldsTheGridThePanelsTheToolRadiosAndTheScripts) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cDialogBase* root = nullptr;
  {
    cDialogLoader loader;
    Printed([&] { root = loader.Load("script/editor/", "qx_menu_editor_menu", screen.get()); });
  }
  ASSERT_NE(root, nullptr);
  std::vector<std::string> names = {
      "select_menu", "render_status_menu", "cam3d_button", "saveload_button_Save", "saveload_button_Load",
      "lightgen_button_Generate", "editor_button_Build", "editor_button_Playfield", "menu_button_back",
      "gridnextbutton1", "gridnextbutton2", "grid_back",
      // object panels
      "panel_Place", "panel_GroupSelect", "panel_MeshSelect", "panel_TextureSelect", "panel_Select", "panel_Move",
      "panel_Rotate", "panel_MirrorX", "panel_MirrorZ", "panel_Delete",
      // polygon panels
      "panel_MirrorY_poly", "panel_Border_poly", "panel_Move_poly", "panel_Rotate_poly", "panel_Scale_poly",
      "panel_Delete_poly", "panel_LayerUp_poly", "panel_LayerDown_poly", "panel_MirrorX_poly", "panel_Color_poly",
      "panel_Wood_poly", "panel_Weld_poly"};
  for (int n = 1; n <= 40; ++n) {
    for (const char* prefix : {"gridDialog", "bord_text_", "bord_textb_"}) names.push_back(prefix + std::to_string(n));
    EXPECT_NE(FindDialogButton(("gridButton" + std::to_string(n)).c_str()), nullptr) << n;
  }
  for (const std::string& name : names) EXPECT_NE(FindDialog(name), nullptr) << name;
  for (const auto& [radio, move] :
       {std::pair{"build_radio2", "panel_Move"}, std::pair{"build_radio", "panel_Move_poly"}}) {
    auto* panel = dynamic_cast<cDialogRadioPanel*>(FindDialogRadioPanel(radio));
    ASSERT_NE(panel, nullptr) << radio;
    ASSERT_GE(panel->GetEntryCount(), 3) << radio;
    EXPECT_STREQ(panel->GetEntry(2)->GetName(), move) << radio;
  }
  for (const char* script : {"backmenu", "sendmessage", "onSelectMesh", "selectmenuvisible", "selectmenuhide"}) {
    EXPECT_NE(FindDialogScript(script), nullptr) << script;
  }
  FindDialog("poly_menu")->SetVisible(true, true);
  FindDialog("object_menu")->SetVisible(false, true);
  ArithmeticExpressionNode ignored;
  FindDialogScript("backmenu")->Execute(ignored);
  EXPECT_TRUE(FindDialog("object_menu")->IsVisible());
  EXPECT_FALSE(FindDialog("poly_menu")->IsVisible());
  EXPECT_FALSE(FindDialog("select_menu")->IsVisible());
  delete root;
}

TEST_F(EditorScreenGL, SavedObjectsComeBackTenFramesAfterLoadWithTheTableSelected) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  TempSaveFolder folder;
  cEditor& e = *screen->editor();
  sPlacedObject post;
  post.placeID = "post1";
  post.groupID = "posts";
  post.position = {12, 0, -30};
  e.placed.push_back(post);
  Send(Control("saveload_button_Save"));
  EXPECT_TRUE(std::filesystem::exists(folder.root + "/editorplaced.dat"));
  EXPECT_TRUE(std::filesystem::exists(folder.root + "/editorpoly.dat"));

  e.findPlaced("post1")->position.x = -20;
  Send(Control("saveload_button_Load"));
  EXPECT_EQ(screen->reloadCountdown, 10);
  Printed([&] {
    for (int frame = 0; frame < 9; ++frame) screen->Update();
  });
  EXPECT_FLOAT_EQ(e.findPlaced("post1")->position.x, -20.0f) << "not before the tenth frame";
  Printed([&] { screen->Update(); });
  ASSERT_NE(e.findPlaced("post1"), nullptr);
  EXPECT_FLOAT_EQ(e.findPlaced("post1")->position.x, 12.0f);
  ASSERT_EQ(e.selection.size(), 1u);
  EXPECT_EQ(e.selection[0]->groupID, "rivovid");
  EXPECT_EQ(e.selectedObject, nullptr);
}

}  // namespace
}  // namespace zqv

namespace zqv {
namespace {

// Polygon pick colours drawn into a target read back as their ids; the
// cleared white is no polygon; outside the texture is 0.
TEST_F(EditorScreenGL, PolygonPickColoursReadBackAsTheirIds) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cEditor& e = *screen->editor();
  cRenderTarget* index = targets->Lookup("rtg_indx");
  ASSERT_NE(index, nullptr);
  const struct {
    int32_t id;
    uint32_t rgb;
  } cases[] = {{1, 0x010103u}, {16643, 0x030507u}, {0, 0xFFFFFFu}};
  for (const auto& c : cases) {
    const uint32_t colour = c.id != 0 ? cEditorCompose::polyPickColor(c.id) & 0xFFFFFFu : 0xFFFFFFu;
    EXPECT_EQ(colour, c.rgb) << c.id;
    device->SetRenderTarget(index);
    device->Clear(3, static_cast<float>(colour >> 16 & 255) / 255.0f, static_cast<float>(colour >> 8 & 255) / 255.0f,
                  static_cast<float>(colour & 255) / 255.0f, 1.0f);
    device->RestoreOriginalRenderTarget();
    uint32_t v = e.readPixel("rtg_indx_tx", 0.5f, 0.5f, false) & 0xFFFFFFu;
    EXPECT_EQ(v, c.rgb) << c.id;
    if (v == 0xFFFFFFu) v = 0;
    EXPECT_EQ(cEditorCompose::polyIdOfPick(v), c.id);
  }
  EXPECT_EQ(e.readPixel("rtg_indx_tx", 1.0f, 0.5f, false), 0u);
  EXPECT_EQ(e.readPixel("rtg_indx_tx", -0.01f, 0.5f, true), 0u);
  EXPECT_EQ(e.readPixel("no_such_tx", 0.5f, 0.5f, false), 0u);
}

// A drag in "select" is a rectangle that replaces the selection (Ctrl keeps
// it); a click on nothing keeps the selection and clears the current object.
TEST_F(EditorScreenGL, SelectDragsARectangleAndAClickOnNothingKeepsTheSelection) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cEditor& e = *screen->editor();
  // The top-down view, so the plane points under the pointer are defined.
  Send(Control("cam3d_button"));
  keys.clear();
  kernel->m_controll->Update(0.0);
  screen->updateCamera(0.0f);
  kernel->m_manCamera->Update(0.0f);
  const VECTOR3 a = e.screenToPlane(108.9f, 0.3f, 0.3f);
  const VECTOR3 b = e.screenToPlane(108.9f, 0.7f, 0.7f);
  sPlacedObject inside;
  inside.placeID = "inside";
  inside.groupID = "posts";
  inside.position = {(a.x + b.x) / 2, 0, (a.z + b.z) / 2};
  e.placed.push_back(inside);
  sPlacedObject outside = inside;
  outside.placeID = "outside";
  outside.position.x = b.x + 3 * (b.x - a.x);
  e.placed.push_back(outside);
  e.selection = {e.findPlaced("outside")};

  e.toolName = "select";
  Frame(false, 0.3f, 0.3f);
  Frame(true, 0.3f, 0.3f);
  EXPECT_TRUE(screen->anchorValid);
  Frame(true, 0.7f, 0.7f);
  Frame(false, 0.7f, 0.7f);
  EXPECT_FALSE(screen->anchorValid);
  ASSERT_EQ(e.selection.size(), 1u);
  EXPECT_EQ(e.selection[0]->placeID, "inside");
  EXPECT_EQ(e.selectedObject, e.findPlaced("inside"));

  // A click beside the table picks nothing.
  screen->orbitCentre = {114.0f, 175.0f, -12.0f};
  screen->updateCamera(0.0f);
  kernel->m_manCamera->Update(0.0f);
  Printed([&] {
    Frame(true, 0.02f, 0.98f);
    Frame(false, 0.02f, 0.98f);
  });
  EXPECT_EQ(e.selection.size(), 1u);
  EXPECT_EQ(e.selectedObject, nullptr);
}

// Turning with Ctrl held snaps to steps of 15 degrees; mirroring both ways
// turns like no mirror, one way the other way round.
TEST_F(EditorScreenGL, RotationWithCtrlSnapsToFifteenDegrees) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cEditor& e = *screen->editor();
  TopDownCamera();
  const VECTOR3 centre = e.screenToPlane(108.9f, 0.5f, 0.5f);
  const struct {
    int32_t mirrorX, mirrorZ;
    float sign;
  } cases[] = {{0, 0, 1.0f}, {1, 1, 1.0f}, {1, 0, -1.0f}};
  for (const auto& c : cases) {
    e.placed.remove_if([](const sPlacedObject& o) { return o.groupID == "posts"; });
    e.selection.clear();
    for (float side : {-1.0f, 1.0f}) {
      sPlacedObject object;
      object.placeID = side < 0 ? "left" : "right";
      object.groupID = "posts";
      object.position = {centre.x + side * 4.0f, 0, centre.z};
      object.mirroredX = c.mirrorX;
      object.mirroredZ = c.mirrorZ;
      e.placed.push_back(object);
      e.selection.push_back(&e.placed.back());
    }
    e.selectedObject = e.selection[1];
    e.toolName = "rotate";
    keys = {341};
    Frame(false, 0.6f, 0.5f);
    Frame(true, 0.6f, 0.5f);
    Frame(true, 0.6f, 0.58f);
    const VECTOR3 a = e.screenToPlane(108.9f, 0.6f, 0.5f);
    const VECTOR3 b = e.screenToPlane(108.9f, 0.6f, 0.58f);
    const float raw = std::atan2(b.z - e.pivot.z, b.x - e.pivot.x) - std::atan2(a.z - e.pivot.z, a.x - e.pivot.x);
    const float step = 3.14159265f / 12.0f;
    const float snapped = std::floor(raw / step) * step;
    EXPECT_NE(raw, snapped);
    EXPECT_NEAR(e.selection[1]->rotationy, -c.sign * snapped, 1e-4f) << c.mirrorX << c.mirrorZ;
    const float turned = std::atan2(e.selection[1]->position.z - e.pivot.z, e.selection[1]->position.x - e.pivot.x);
    EXPECT_NEAR(turned, snapped, 1e-3f);
    Frame(false, 0.6f, 0.58f);
    keys.clear();
  }
}

// The table's floor is in the object view from the start (its edited
// texture, black while the table has no colour, exists once the screen is
// entered), and it shows the shading a bake leaves in the lightmap.
TEST_F(EditorScreenGL, TheTablesFloorIsDrawnFromTheStartAndTakesTheBakedLightmap) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  TempSaveFolder folder;
  // The models' meshes come with the game's "standard" shader, which the
  // editor turns into its "lightmap" shader.
  Printed([&] { shaders->GetShader("shader/", "standard", 1); });
  Printed([&] { ASSERT_EQ(screen->Enter(), 1); });
  cEditor& e = *screen->editor();
  // The red of the object view at the middle of the window: the floor at
  // the middle of the table (the clear colour is 128).
  screen->orbitCentre = {0.0f, 175.0f, 0.0f};
  TopDownCamera();
  const auto floorRed = [&] {
    uint8_t rgba[4] = {0, 0, 0, 0};
    Printed([&] {
      device->BeginScene();
      device->Clear(3, 0.5f, 0.5f, 0.5f, 0.0f);
      e.drawPlacedObject(e.placed.front());
      device->FlushRenderStates();
      glReadPixels(device->GetWidth() / 2, device->GetHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      device->EndScene();
    });
    return static_cast<int>(rgba[0]);
  };
  EXPECT_LT(floorRed(), 40) << "the clear colour shows where the floor is";

  e.placed.front().colorBGRD = 0xFFFFFFFFu;
  e.rebuildAllPolyTextures();
  const int before = floorRed();
  EXPECT_GT(before, 150) << "the white floor under the grey of a fresh lightmap";
  Printed([&] { screen->generateLightmaps(256, true); });
  const int after = floorRed();
  EXPECT_LT(after + 10, before) << "the open floor sees less than the fresh grey";
  EXPECT_GT(after, 100);
  delete screen->menu();
}

// The colour grids of the library's content show a page of palette
// swatches, a cell each: Background in the playfield view, Side colours in
// the object view. A click on Background's third cell gives the table the
// palette's third colour (blue), and its floor is drawn in it.
TEST_F(EditorScreenGL, TheColourGridsShowTheirSwatchesAndABackgroundCellColoursTheFloor) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  Printed([&] { shaders->GetShader("shader/", "standard", 1); });
  Printed([&] { ASSERT_EQ(screen->Enter(), 1); });
  cEditor& e = *screen->editor();
  const auto expectSwatches = [&](const char* page) {
    ASSERT_FALSE(e.panelItems.empty()) << page;
    // The swatches are drawn a few a frame.
    for (int frame = 0; frame < 20 && !e.panelItems.empty(); ++frame) Printed([&] { e.updatePanels(0.016f); });
    ASSERT_TRUE(e.panelItems.empty()) << page;
    for (int n = 1; n <= 40; ++n) {
      const std::string cell = std::to_string(n);
      cDialogBase* dialog = FindDialog("gridDialog" + cell);
      auto* button = static_cast<cDialogButton*>(FindDialogButton(("gridButton" + cell).c_str()));
      ASSERT_TRUE(dialog != nullptr && button != nullptr) << n;
      EXPECT_TRUE(dialog->IsVisible()) << page << ": cell " << n << " has no swatch";
      EXPECT_STREQ(button->GetTexture() != nullptr ? button->GetTexture() : "", ("rtg_icon" + cell + "_tx").c_str())
          << page << ": cell " << n;
    }
  };
  Send("MSG_panel_SideColor");
  expectSwatches("Side colours");
  Send(Control("menu_button_back"));
  EXPECT_FALSE(FindDialog("gridDialog1")->IsVisible());

  Send(Control("editor_button_Playfield"));
  ASSERT_NE(e.selectedObject, nullptr);
  ASSERT_EQ(e.selectedObject->groupID, "rivovid");
  sPlacedObject* table = e.selectedObject;
  Send("MSG_panel_ColorBGRD_poly");
  ASSERT_EQ(e.editMode, "editColorBGRD");
  expectSwatches("Background");

  Send(Control("gridButton3"));
  EXPECT_EQ(table->colorBGRD, e.palette[2]);
  Send("MSG_panel_Render_poly");
  screen->orbitCentre = {0.0f, 175.0f, 0.0f};
  TopDownCamera();
  uint8_t rgba[4] = {0, 0, 0, 0};
  Printed([&] {
    device->BeginScene();
    device->Clear(3, 0.5f, 0.5f, 0.5f, 0.0f);
    e.drawPlacedObject(*table);
    device->FlushRenderStates();
    glReadPixels(device->GetWidth() / 2, device->GetHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    device->EndScene();
  });
  EXPECT_GT(rgba[2], 60) << "the floor is not blue";
  EXPECT_LT(rgba[0] + 40, rgba[2]);
  EXPECT_LT(rgba[1] + 40, rgba[2]);
  delete screen->menu();
}

// A result on the status line (a bake's) stays up, however long the frame
// that made it took, until the designer's next press; the press still held
// when it came up does not count. Load shows "Loading".
TEST_F(EditorScreenGL, TheStatusLineStaysUntilTheNextPress) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cDialogLoader loader;
  Printed([&] { ASSERT_NE(loader.Load("script/editor/", "qx_menu_editor_menu", screen.get()), nullptr); });
  cDialogBase* status = FindDialog("render_status_menu");
  auto* text = static_cast<cDialogText*>(FindDialogText("render_status_text"));
  ASSERT_NE(status, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(status->IsVisible());
  Frame(true);  // the button's press
  screen->showStatusLine("1 lightmap file written for 1 light", true);
  EXPECT_EQ(text->GetLiteralText(), u"1 lightmap file written for 1 light");
  for (bool down : {true, false, false}) {
    Frame(down);
    EXPECT_TRUE(status->IsVisible());
  }
  Frame(true);
  EXPECT_FALSE(status->IsVisible()) << "the next press";
  Frame(false);

  Send(Control("saveload_button_Load"));
  EXPECT_TRUE(status->IsVisible());
  EXPECT_EQ(text->GetLiteralText(), u"Loading");
}

// A press on a library cell is held by the cell's button; dragging on from
// it carries the new item out and it follows the pointer to where it is let
// go. A click on the cell alone places nothing.
TEST_F(EditorScreenGL, ADragStraightFromALibraryCellPutsTheItemWhereThePointerLetsGo) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cEditor& e = *screen->editor();
  TopDownCamera();
  e.selectGroupByName("light");
  ASSERT_NE(e.currentEntry, nullptr);
  e.selectedObject = nullptr;
  const size_t before = e.placed.size();
  // What the cell's press leaves: its item current and the carrying tool.
  const auto pressCell = [&] {
    e.editMode = "editMesh";
    e.toolName = "moveplacenow";
    CaptureDialogPointer(1);
    Frame(true, 0.03f, 0.05f);
  };
  Frame(false, 0.6f, 0.6f);
  pressCell();
  Frame(false, 0.03f, 0.05f);
  EXPECT_EQ(e.placed.size(), before) << "a click on the cell";

  pressCell();
  for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) Frame(true, 0.03f + t * 0.39f, 0.05f + t * 0.47f);
  Printed([&] { Frame(false, 0.42f, 0.52f); });
  ASSERT_EQ(e.placed.size(), before + 1);
  ASSERT_NE(e.selectedObject, nullptr);
  EXPECT_EQ(e.selectedObject->groupID, "light");
  const VECTOR3 target = e.screenToPlane(108.9f, 0.42f, 0.52f);
  EXPECT_NEAR(e.selectedObject->position.x, target.x, 0.5f);
  EXPECT_NEAR(e.selectedObject->position.z, target.z, 0.5f);
}

// A "moveplace" object let go off the table is parked and the tool becomes
// "move"; one let go on it stays.
TEST_F(EditorScreenGL, ReleasingAPlacedObjectOffTheTableParksIt) {
  OPEN_OR_SKIP();
  ASSERT_EQ(initResult, 1);
  cEditor& e = *screen->editor();
  for (const auto& [x, parked] : {std::pair{500.0f, true}, std::pair{5.0f, false}}) {
    sPlacedObject object;
    object.placeID = "p" + std::to_string(static_cast<int>(x));
    object.groupID = "posts";
    object.position = {x, 0, 0};
    e.placed.push_back(object);
    e.selectedObject = &e.placed.back();
    e.toolName = "moveplace";
    e.selection.clear();
    Frame(false);
    // Let go at once: the press put the object under the pointer, so it
    // is moved where it belongs first.
    Frame(true);
    e.selectedObject->position.x = x;
    Frame(false);
    EXPECT_EQ(e.toolName, "move") << x;
    EXPECT_EQ(e.selectedObject->position.x >= kParkedX, parked) << x << " " << e.selectedObject->position.x;
  }
  // A press taken by a panel message changes nothing at its release.
  e.toolName = "moveplace";
  e.selectedObject->position.x = 500.0f;
  screen->pressConsumed = true;
  Frame(true);
  Frame(false);
  EXPECT_EQ(e.toolName, "moveplace");
  EXPECT_FALSE(screen->pressConsumed);
}

}  // namespace
}  // namespace zqv
