// The open artwork editor's frame without a GL device: input gathered from
// the gamepads, the help labels, the cameras' limits, the pointer events
// and the polygon transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../editor/editor_fixture.h"
#include "../ui/dialog_fixture.h"
#include "../vr/vr_test_support.h"
#include "artwork_input_source.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "gfx/camera_manager.h"
#include "kernel/controll.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "math/matrix.h"
#include "platform/store_client.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_pointer.h"
#include "vr/base_vr.h"
#include "vr/openvr_device.h"

namespace zqv {
namespace {

using editortest::Printed;

using artworktest::ScriptedSource;
using artworktest::sScript;

struct ArtworkInput : DialogFixture {
  std::unique_ptr<editortest::TempSaveFolder> folder;
  std::unique_ptr<cArtworkEditorHost> host;
  cEditor2* editor = nullptr;
  cXControll* input = nullptr;
  sScript script;
  std::set<int32_t>& keys = script.keys;
  cDialog* page = nullptr;
  // Gamepad state put on the profiles after each input update.
  struct sPad {
    int32_t slot = 0;
    sInputPair left, right;
    std::set<int32_t> held, pressed;
  };
  std::vector<sPad> pads;

  void SetUp() override {
    DialogFixture::SetUp();
    folder = std::make_unique<editortest::TempSaveFolder>();
    m_kernel->m_controll = new cXControll(m_kernel);
    input = m_kernel->m_controll;
    input->SetInputSource(std::make_unique<ScriptedSource>(&script));
    m_kernel->m_manCamera = new cManCamera(m_kernel);
    m_kernel->m_manCamera->Push(cManCamera::PUSH_3D, 0);  // as a started device does
    page = MakeRoot("artwork_page");
    host = std::make_unique<cArtworkEditorHost>();
    Printed([&] { host->Init(); });
    editor = host->editor();
    editor->tableId = "artwork";
    editor->setCurrentGroup("0");
    host->loadPending = 0;
    host->active = true;
    host->updateState = sArtworkUpdateState();
  }
  void TearDown() override {
    host.reset();
    ReleaseAllDialogPointers();
    delete m_kernel->m_manCamera;
    m_kernel->m_manCamera = nullptr;
    delete m_kernel->m_controll;
    m_kernel->m_controll = nullptr;
    folder.reset();
    DialogFixture::TearDown();
  }
  void FeedInput() {
    input->Update(1.0 / 60.0);
    for (const sPad& pad : pads) {
      sControllerProfile* profile = input->GetProfileSlot(pad.slot);
      profile->deviceKind = CONTROLLER_JOYSTICK;
      profile->processed[0] = pad.left;
      profile->processed[1] = pad.right;
      for (int32_t& state : profile->published) state = INPUT_UP;
      for (int32_t control : pad.held) profile->published[control] = INPUT_HELD;
      for (int32_t control : pad.pressed) profile->published[control] = INPUT_PRESSED;
    }
  }
  // One frame: the input, then the editor.
  void Step() {
    FeedInput();
    Printed([&] { host->Update(1.0f / 60.0f); });
  }
  sArtworkPoly& AddPoly(VECTOR3 position, int32_t id) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.position = position;
    poly.polyID = id;
    poly.layer = 2;
    // Room kept so the references handed out earlier in a test stay valid.
    editor->currentGroup->reserve(64);
    editor->currentGroup->push_back(poly);
    return (*editor->currentGroup)[editor->currentGroup->size() - 1];
  }
  sArtworkPoly& Poly(int32_t id) { return (*editor->currentGroup)[editor->findPoly(id)]; }
  void Select(std::initializer_list<int32_t> ids) {
    editor->selectedPolys.clear();
    for (int32_t id : ids) editor->selectedPolys.push_back(id);
    editor->selectedPoly = *ids.begin();
  }
  // A straight look down on the playfield plane, as the top view places it.
  void TopCamera() {
    cManCamera* camera = m_kernel->m_manCamera;
    camera->SetMode(cManCamera::MODE_FREE);
    camera->SetUp({0, 0, 1});
    camera->SetEyeInput({0, 400, 0});
    camera->SetTargetInput({0, 0, 0});
    camera->SetFov(30.0f);
    camera->Snap();
    camera->Update(0.01f);
    camera->UpdatePerspective();
  }
  // Where a point of the placing plane shows, in screen fractions (the
  // straight look down maps the screen onto the plane affinely).
  sInputPair ScreenOf(float x, float z) { return artworktest::ScreenOfPlanePoint(*editor, host->placeHeight, x, z); }
  void PointAt(float x, float z) {
    const sInputPair s = ScreenOf(x, z);
    host->pointer[0] = s.x;
    host->pointer[1] = s.y;
  }
  // Left control held (its state reads held from the second frame).
  // Pointer 0 down at (x, y) or up, through the next input update.
  void Touch(float x, float y) {
    script.button = true;
    script.cursor[0] = x;
    script.cursor[1] = y;
    input->Update(1.0 / 60.0);
  }
  void Lift() {
    script.button = false;
    input->Update(1.0 / 60.0);
  }
  void HoldControl() {
    keys.insert(341);
    input->Update(1.0 / 60.0);
    input->Update(1.0 / 60.0);
  }
};

TEST_F(ArtworkInput, StickDirectionsGiveTheirEdgeOnceAndTheModifierTurnsTheCamera) {
  struct {
    sInputPair right;
    bool modifier;
    int32_t direction, edges;
  } frames[] = {
      {{0.75f, 0.0f}, false, 0, 0},    // the threshold itself is no push
      {{0.7501f, 0.0f}, false, 8, 8},  // first frame of a push
      {{0.7501f, 0.0f}, false, 8, 0},  // held
      {{0.0f, 0.8f}, false, 2, 0},     // another direction without the centre
      {{0.0f, 0.0f}, false, 0, 0},     // centre
      {{-0.9f, -0.9f}, false, 5, 5},   // two bits at once
      {{0.5f, -0.9f}, true, 0, 0},     // the modifier: no bits
  };
  pads.push_back({});
  int32_t frame = 0;
  for (const auto& f : frames) {
    pads[0].right = f.right;
    pads[0].held.clear();
    if (f.modifier) pads[0].held.insert(GAMEPAD_LT);
    Step();
    EXPECT_EQ(host->direction, f.direction) << frame;
    EXPECT_EQ(host->directionEdges, f.edges) << frame;
    ++frame;
  }
  EXPECT_EQ(host->gamepadActive, 1);
  EXPECT_FLOAT_EQ(host->turnInput[0], 10.0f) << "the right stick x 20";
  EXPECT_FLOAT_EQ(host->turnInput[1], -18.0f);
}

TEST_F(ArtworkInput, GamepadsAddTheirSticksAndButtonsSetZoomAndConfirm) {
  pads.resize(2);
  pads[0].slot = 0;
  pads[0].left = {0.3f, 0.2f};
  pads[1].slot = 3;
  pads[1].left = {0.5f, 0.0f};
  pads[0].held = {GAMEPAD_LB, GAMEPAD_RB};
  pads[1].held = {GAMEPAD_A};
  FeedInput();
  host->gatherInput();
  EXPECT_FLOAT_EQ(host->moveInput[0], 0.4f) << "(0.3 + 0.5) x 0.5";
  EXPECT_FLOAT_EQ(host->moveInput[1], 0.1f);
  EXPECT_EQ(host->zoomButtons, 1) << "button 9 wins over button 8";
  EXPECT_EQ(host->triggerHeld, 1);
  EXPECT_EQ(host->controllerConfirm, 0) << "held, not pressed";
  pads[1].pressed = {GAMEPAD_A};
  FeedInput();
  host->gatherInput();
  EXPECT_EQ(host->controllerConfirm, 1);
  pads.clear();
  FeedInput();
  host->gatherInput();
  EXPECT_EQ(host->controllerConfirm, 1) << "cleared only by the one acting on it";
  EXPECT_EQ(host->triggerHeld, 0);
  EXPECT_EQ(host->zoomButtons, 0);
}

TEST_F(ArtworkInput, HelpLabelsFollowTheDeviceAndToggleOncePerPressOrRelease) {
  for (const char* name : {"editHelp_label1", "editHelp_label2", "editHelp_label3", "editHelp_label4"}) {
    AddTo<cDialogText>(page, name);
  }
  auto shown = [] {
    std::string which;
    for (int k = 1; k <= 4; ++k) {
      if (FindDialogText(("editHelp_label" + std::to_string(k)).c_str())->IsVisible()) which += std::to_string(k);
    }
    return which;
  };
  struct {
    int32_t gamepad, help;
    const char* label;
  } rows[] = {{1, 1, "1"}, {1, 0, "2"}, {0, 1, "3"}, {0, 0, "4"}};
  for (const auto& row : rows) {
    host->gamepadActive = row.gamepad;
    host->helpVisible = row.help;
    host->refreshHelp();
    EXPECT_EQ(shown(), row.label) << row.gamepad << row.help;
  }

  // "H" toggles on its release, once.
  keys.insert(72);
  Step();
  Step();
  EXPECT_EQ(host->helpVisible, 0) << "not on the press";
  keys.erase(72);
  Step();
  EXPECT_EQ(host->helpVisible, 1);
  EXPECT_EQ(shown(), "3");
  Step();
  EXPECT_EQ(host->helpVisible, 1);

  // Button 7 twice: the gamepad's short help again.
  pads.push_back({});
  pads[0].right = {0.9f, 0.0f};
  Step();
  EXPECT_EQ(shown(), "1") << "the gamepad in use";
  pads[0].right = {};
  for (int k = 0; k < 2; ++k) {
    pads[0].pressed = {GAMEPAD_Y};
    Step();
    pads[0].pressed.clear();
    Step();
  }
  EXPECT_EQ(shown(), "1");
  pads[0].pressed = {GAMEPAD_Y};
  Step();
  EXPECT_EQ(shown(), "2");
}

TEST_F(ArtworkInput, AClosedEditorRunsNothing) {
  AddTo<cDialogText>(page, "coinValue_label");
  m_kernel->m_variableTable->Get("editorCoinValue")->SetFloat(12.9f);
  host->active = false;
  pads.push_back({});
  pads[0].right = {0.9f, 0.0f};
  const float target[3] = {host->cameraTarget[0], host->cameraTarget[1], host->cameraTarget[2]};
  Step();
  EXPECT_EQ(host->direction, 0);
  EXPECT_EQ(host->gamepadActive, 0);
  EXPECT_EQ(static_cast<cDialogText*>(FindDialogText("coinValue_label"))->GetText(), u"") << "no panels";
  EXPECT_EQ(m_kernel->m_manCamera->GetMode(), cManCamera::MODE_FREE) << "the camera stays the table's";
  host->active = true;
  Step();
  EXPECT_EQ(static_cast<cDialogText*>(FindDialogText("coinValue_label"))->GetText(), u"12");
  for (int a = 0; a < 3; ++a) EXPECT_EQ(host->cameraTarget[a], target[a]) << "no input, no move";
}

TEST_F(ArtworkInput, TheCamerasMoveWithinTheirLimits) {
  // "W" with "S" cancels.
  keys = {87, 83};
  const float z = host->cameraTarget[2];
  Step();
  EXPECT_EQ(host->cameraTarget[2], z);
  keys.clear();

  struct {
    float yaw, pitch, x, z;
    float storedYaw, storedPitch, storedX, storedZ;
  } views[] = {
      {300, 145, 0, 0, -60, 145, 0, 0},
      {200, 90, 500, 100, -75, 105, 114.68f, 32.67f},
      {-10, 200, -500, -400, -10, 180, -114.68f, -196},
      {90, 170, 10, -20, 75, 170, 10, -20},
  };
  for (const auto& v : views) {
    host->cameraAngles[1] = v.yaw;
    host->cameraAngles[0] = v.pitch;
    host->cameraTarget[0] = v.x;
    host->cameraTarget[2] = v.z;
    Step();
    EXPECT_NEAR(host->cameraAngles[1], v.storedYaw, 1e-3f) << v.yaw;
    EXPECT_NEAR(host->cameraAngles[0], v.storedPitch, 1e-3f) << v.pitch;
    EXPECT_NEAR(host->cameraTarget[0], v.storedX, 1e-3f);
    EXPECT_NEAR(host->cameraTarget[2], v.storedZ, 1e-3f);
  }
  EXPECT_EQ(m_kernel->m_manCamera->GetMode(), cManCamera::MODE_LOOKFROM);

  // The top view: the wheel and the zoom buttons change the field of view
  // only, held to 1 .. 6; the height stays in 130 .. 200.
  editor->view3d = 0;
  host->cameraTarget[1] = 300.0f;
  editor->scale2d = 2.0f;
  input->AddScroll(0.0f, 5.0f);
  Step();
  EXPECT_FLOAT_EQ(editor->scale2d, 1.5f);
  EXPECT_FLOAT_EQ(host->cameraTarget[1], 200.0f);
  EXPECT_FLOAT_EQ(host->cameraAngles[0], 95.0f);
  EXPECT_FLOAT_EQ(host->cameraAngles[1], 0.0f);
  input->AddScroll(0.0f, 100.0f);
  Step();
  EXPECT_FLOAT_EQ(editor->scale2d, 1.0f);
  input->AddScroll(0.0f, -100.0f);
  Step();
  EXPECT_FLOAT_EQ(editor->scale2d, 6.0f);
  pads.push_back({});
  pads[0].held = {GAMEPAD_LB};
  Step();
  EXPECT_FLOAT_EQ(editor->scale2d, 6.0f);
  pads[0].held = {GAMEPAD_RB};
  editor->scale2d = 3.0f;
  host->cameraTarget[1] = 100.0f;
  Step();
  EXPECT_FLOAT_EQ(editor->scale2d, 2.92f);
  EXPECT_FLOAT_EQ(host->cameraTarget[1], 130.0f);
  EXPECT_EQ(m_kernel->m_manCamera->GetFov(), editor->scale2d);
}

TEST_F(ArtworkInput, AReleaseOfACapturedPointerIsNoPlayfieldRelease) {
  Touch(0.4f, 0.4f);
  CaptureDialogPointer(1);
  cArtworkEditorHost::sPointerEvents events = host->readPointer();
  EXPECT_EQ(events.pressed, 0);
  EXPECT_EQ(events.held, 0);
  input->Update(1.0 / 60.0);
  events = host->readPointer();
  EXPECT_EQ(events.held, 0) << "the capture holds until the release";
  Lift();
  events = host->readPointer();
  ReleaseDialogPointer(1);  // as the control does on the release
  EXPECT_EQ(events.released, 0);
  EXPECT_EQ(events.placementRelease, 1);

  // The next touch is the playfield's again.
  Touch(0.25f, 0.75f);
  events = host->readPointer();
  EXPECT_EQ(events.pressed, 1);
  EXPECT_FLOAT_EQ(events.position[0], 0.25f);
  EXPECT_FLOAT_EQ(events.position[1], 0.75f);
  Lift();
  events = host->readPointer();
  EXPECT_EQ(events.released, 1);
}

TEST_F(ArtworkInput, AHeldPointerTakesOverFromTheGamepadAndRefreshesTheHelpOnce) {
  for (const char* name : {"editHelp_label1", "editHelp_label2", "editHelp_label3", "editHelp_label4"}) {
    AddTo<cDialogText>(page, name);
  }
  host->gamepadActive = 1;
  host->readPointer();
  EXPECT_TRUE(FindDialogText("editHelp_label2")->IsVisible());
  Touch(0.5f, 0.5f);
  host->readPointer();
  EXPECT_EQ(host->gamepadActive, 0);
  EXPECT_TRUE(FindDialogText("editHelp_label4")->IsVisible());
  // Refreshed on the change only: a label shown by hand stays.
  FindDialogText("editHelp_label1")->SetVisible(true, false);
  Touch(0.5f, 0.5f);
  host->readPointer();
  EXPECT_TRUE(FindDialogText("editHelp_label1")->IsVisible());
}

TEST_F(ArtworkInput, AControllerConfirmMakesGridChoicesCloseTheMenuUntilThePointerIsUsed) {
  cDialogBase* menu = AddTo<cDialogText>(page, "select_menu");
  editor->editMode = "editColorBGRD";  // free: a grid choice applies at once
  auto choose = [&] {
    DialogEffects().Remove(menu, "all");
    Printed([&] { host->OnMessage("DIALOG 2 artwork_page gridButton3 0"); });
    return DialogEffects().Has(menu, "visible");
  };
  EXPECT_FALSE(choose()) << "the mouse chose";
  pads.resize(1);
  pads[0].pressed = {GAMEPAD_A};
  FeedInput();
  host->gatherInput();
  EXPECT_EQ(host->controllerChoice, 1);
  EXPECT_TRUE(choose()) << "chosen with the controller: the menu closes";
  pads.clear();
  FeedInput();
  host->gatherInput();
  EXPECT_TRUE(choose()) << "still the controller's";
  Touch(0.5f, 0.5f);
  host->readPointer();
  EXPECT_EQ(host->controllerChoice, 0);
  EXPECT_FALSE(choose()) << "the pointer took over";
}

// ---- the transforms ------------------------------------------------------------------

TEST_F(ArtworkInput, RotationAboutThePivotScaleAndTheirLimits) {
  const float a = 0.5f;
  struct {
    VECTOR3 position;
    int32_t mirrorX, mirrorY;
    float rotate;
  } cases[] = {
      {{4, 0, 6}, 0, 0, -a},  // on the pivot: only the rotation changes
      {{7, 0, 6}, 0, 0, -a},  // three units east of it
      {{7, 0, 6}, 1, 0, a},   // one mirror turns the other way
      {{7, 0, 6}, 1, 1, -a},  // two like none
  };
  editor->polyPivot = {4, 0, 6};
  for (const auto& c : cases) {
    editor->currentGroup->clear();
    sArtworkPoly& poly = AddPoly(c.position, 11);
    poly.mirroredX = c.mirrorX;
    poly.mirroredY = c.mirrorY;
    Select({11, 424242});  // an id not in the layer is skipped
    host->snapshotSelection();
    host->rotateSelection(a);
    const float r = c.position.x - 4.0f;
    EXPECT_NEAR(Poly(11).position.x, 4.0f + r * std::cos(a), 1e-5f);
    EXPECT_NEAR(Poly(11).position.z, 6.0f + r * std::sin(a), 1e-5f);
    EXPECT_EQ(Poly(11).position.y, 0.0f);
    EXPECT_NEAR(Poly(11).rotate, c.rotate, 1e-6f) << c.mirrorX << c.mirrorY;
  }
  host->scaleSelection(10.0f);
  EXPECT_EQ(Poly(11).scale, 4.0f);
  host->scaleSelection(-0.5f);
  EXPECT_EQ(Poly(11).scale, 3.5f);
  host->scaleSelection(-10.0f);
  EXPECT_EQ(Poly(11).scale, 0.15f);
  editor->selectedPoly = kNoPoly;
  host->scaleSelection(1.0f);
  EXPECT_EQ(Poly(11).scale, 0.15f) << "nothing without an active polygon";
}

TEST_F(ArtworkInput, PointerDragsSnapRotationsAndLockAnAxisWithControl) {
  TopCamera();
  editor->polyPivot = {0, host->placeHeight, 0};
  AddPoly({10, host->placeHeight, 0}, 21);
  Select({21});
  auto press = [&](float x, float z) {
    PointAt(x, z);
    cArtworkEditorHost::sPointerEvents events;
    events.pressed = events.held = 1;
    events.position[0] = host->pointer[0];
    events.position[1] = host->pointer[1];
    host->pressPointer(events);
  };
  auto drag = [&](float x, float z) {
    PointAt(x, z);
    cArtworkEditorHost::sPointerEvents events;
    events.held = 1;
    events.position[0] = host->pointer[0];
    events.position[1] = host->pointer[1];
    host->dragPointer(events);
  };
  HoldControl();
  constexpr float kDeg = 3.14159265f / 180.0f;
  struct {
    float degrees, applied;
  } turns[] = {{20, 15}, {-5, -15}, {44, 30}};
  editor->tool = "rotate_poly";
  for (const auto& t : turns) {
    Poly(21).position = {10, host->placeHeight, 0};
    Poly(21).rotate = 0;
    press(10, 0);
    EXPECT_EQ(editor->keepLinkMeshes, 0) << "off while turning";
    drag(10 * std::cos(t.degrees * kDeg), 10 * std::sin(t.degrees * kDeg));
    EXPECT_NEAR(Poly(21).rotate, -t.applied * kDeg, 1e-3f) << t.degrees;
  }

  editor->tool = "move_poly";
  struct {
    float dx, dz;
    VECTOR3 moved;
  } moves[] = {{2, 5, {0, 0, 5}}, {-1, -4, {0, 0, -4}}, {6, -1, {6, 0, 0}}};
  for (const auto& m : moves) {
    Poly(21).position = {10, host->placeHeight, 0};
    press(10, 0);
    drag(10 + m.dx, m.dz);
    EXPECT_NEAR(Poly(21).position.x, 10 + m.moved.x, 1e-3f) << m.dx << " " << m.dz;
    EXPECT_NEAR(Poly(21).position.z, m.moved.z, 1e-3f);
  }
}

TEST_F(ArtworkInput, GamepadAndVRMoveTheSelection) {
  AddPoly({1, 0, 2}, 31);
  Select({31, 424242});
  editor->tool = "move_poly";
  // The first frame of gamepad use moves the cursor only.
  host->gamepadActive = 1;
  host->lastGamepadActive = 0;
  host->stick[0] = 1.0f;
  host->transformByGamepad(1.0f / 60.0f);
  EXPECT_EQ(Poly(31).position.x, 1.0f);
  EXPECT_EQ(Poly(31).position.z, 2.0f);
  host->lastGamepadActive = 1;
  host->transformByGamepad(1.0f / 60.0f);
  VECTOR3 right, forward;
  host->cameraGroundAxes(right, forward);
  EXPECT_NEAR(Poly(31).position.x, 1.0f + right.x, 1e-5f);
  EXPECT_NEAR(Poly(31).position.z, 2.0f + right.z, 1e-5f);

  // Scaling by the stick's sum, off while the stick is pushed.
  editor->tool = "scale_poly";
  host->transformByGamepad(1.0f);
  EXPECT_NEAR(Poly(31).scale, 2.0f, 1e-5f) << "1 + 1 x 0.1 x 1 x 10";
  EXPECT_EQ(editor->keepLinkMeshes, 0);
  host->stick[0] = 0.0f;
  host->transformByGamepad(1.0f);
  EXPECT_EQ(editor->keepLinkMeshes, 1);

  // A VR controller puts the selection where it pointed, every frame.
  editor->tool = "move_poly";
  host->vrActive = 1;
  host->vrPoint = {3, 108, 4};
  host->transformByVR();
  EXPECT_EQ(Poly(31).position.x, 3.0f);
  EXPECT_EQ(Poly(31).position.z, 4.0f);
  Poly(31).position = {0, 0, 0};
  host->transformByVR();
  EXPECT_EQ(Poly(31).position.z, 4.0f);
}

// ---- placing ------------------------------------------------------------------------------

TEST_F(ArtworkInput, APanelShapeWaitsForAPressAwayFromTheDragReferenceThenFollowsTheDrag) {
  TopCamera();
  const float h = host->placeHeight;
  AddPoly({0, h, 0}, 41);
  Select({41});
  editor->tool = "moveplacenow_poly";
  host->pressConsumed = 1;
  sArtworkUpdateState& state = host->updateState;
  auto events = [&](float x, float z, int32_t pressed, int32_t released) {
    PointAt(x, z);
    cArtworkEditorHost::sPointerEvents e;
    e.pressed = pressed;
    e.held = 1;
    e.released = released;
    e.position[0] = host->pointer[0];
    e.position[1] = host->pointer[1];
    if (pressed != 0) {
      state.lastPress[0] = e.position[0];
      state.lastPress[1] = e.position[1];
    }
    return e;
  };

  // A release still in "moveplacenow_poly" only ends the panel's press.
  cArtworkEditorHost::sPointerEvents release;
  release.placementRelease = 1;
  host->updateEditModes(release, 0.0f);
  EXPECT_EQ(editor->tool, "moveplacenow_poly");

  // A press exactly on the drag reference waits for movement.
  state.dragReference[0] = state.lastPress[0] = 0.3f;
  state.dragReference[1] = state.lastPress[1] = 0.3f;
  host->startPanelPlacement();
  EXPECT_EQ(editor->tool, "moveplacenow_poly");
  EXPECT_EQ(editor->currentGroup->size(), 2u) << "the rainbow and the shape";

  // The first press away from it places a copy there.
  Printed([&] { host->updateEditModes(events(5, 10, 1, 0), 0.0f); });
  EXPECT_EQ(editor->tool, "moveplace_poly");
  EXPECT_EQ(host->pressConsumed, 1);
  ASSERT_EQ(editor->currentGroup->size(), 3u);
  const int32_t copy = editor->selectedPoly;
  EXPECT_NE(copy, 41);
  EXPECT_NEAR(Poly(copy).moveOrigin.x, 5.0f, 1e-3f);
  EXPECT_NEAR(Poly(copy).moveOrigin.z, 10.0f, 1e-3f);

  // It follows the held pointer, and its release ends in "move_poly".
  Printed([&] { host->updateEditModes(events(8, 14, 0, 0), 0.0f); });
  EXPECT_NEAR(Poly(copy).position.x, 8.0f, 1e-3f);
  EXPECT_NEAR(Poly(copy).position.z, 14.0f, 1e-3f);
  Printed([&] { host->updateEditModes(release, 0.0f); });
  EXPECT_EQ(editor->tool, "move_poly");
  EXPECT_NE(editor->findPoly(copy), kNoPoly) << "inside the area: kept";

  // Dragged out of the area and let go: removed.
  Printed([&] { host->pressPointer(events(8, 14, 1, 0)); });
  Printed([&] { host->dragPointer(events(60, 14, 0, 0)); });
  Printed([&] { host->releasePointer(events(60, 14, 0, 1)); });
  EXPECT_EQ(editor->findPoly(copy), kNoPoly);
}

TEST_F(ArtworkInput, APlacingPressMovesLinkedCopiesByTheirAnchorAndUnlinkedOnesOntoThePoint) {
  TopCamera();
  const float h = host->placeHeight;
  AddPoly({1, h, 1}, 51).linkGroup = 7;
  AddPoly({3, h, 1}, 52).linkGroup = 7;
  AddPoly({9, h, 9}, 53);
  Select({51, 53});
  editor->tool = "moveplace_poly";
  PointAt(20, 20);
  cArtworkEditorHost::sPointerEvents press;
  press.pressed = press.held = 1;
  Printed([&] { host->pressPointer(press); });
  ASSERT_EQ(editor->selectedPolys.size(), 3u) << "the copies: the linked pair and the single one";
  std::vector<VECTOR3> placed;
  for (int32_t id : editor->selectedPolys) {
    EXPECT_TRUE(id != 51 && id != 52 && id != 53);
    placed.push_back(Poly(id).position);
  }
  std::sort(placed.begin(), placed.end(), [](const VECTOR3& a, const VECTOR3& b) { return a.x < b.x; });
  EXPECT_NEAR(placed[0].x, 20.0f, 1e-3f);
  EXPECT_NEAR(placed[0].z, 20.0f, 1e-3f);
  EXPECT_NEAR(placed[1].x, 20.0f, 1e-3f) << "the single one on the point";
  EXPECT_NEAR(placed[2].x, 22.0f, 1e-3f) << "the pair keeps its shape";
  EXPECT_NEAR(placed[2].z, 20.0f, 1e-3f);
}

TEST_F(ArtworkInput, AControllerTriggerGoingDownConfirmsAndMarksThePointItIndicates) {
  vrtest::SimulatedRuntime runtime;
  m_kernel->m_d3d->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);  // drawing for the headset
  m_kernel->m_d3d->SetVRDevice(std::make_unique<cXOpenVR>());
  auto* headset = dynamic_cast<cXBaseVR*>(m_kernel->m_d3d->GetVRDevice());
  ASSERT_NE(headset, nullptr);
  headset->GetDevices(false);
  host->gatherInput();
  EXPECT_EQ(host->vrActive, 1) << "the hands are there";
  EXPECT_EQ(host->triggerHeld, 0);

  // The right hand's trigger goes down (as the frame's refresh records it).
  sVRController* hand = nullptr;
  for (sVRController* device : headset->GetDevices(true)) {
    if (device->kind == 'C' && device->hand == 2) hand = device;
  }
  ASSERT_NE(hand, nullptr);
  hand->previousPressed = 0;
  hand->pressed = kVRButtonTrigger;
  host->gatherInput();
  EXPECT_EQ(host->triggerHeld, 1);
  EXPECT_EQ(host->controllerConfirm, 1);
  const float* m = hand->pose.m;
  EXPECT_NEAR(host->vrPoint.x, m[12] - 0.03f * m[4] + 0.02f * m[8], 1e-5f);
  EXPECT_NEAR(host->vrPoint.y, m[13] - 0.03f * m[5] + 0.02f * m[9], 1e-5f);
  EXPECT_NEAR(host->vrPoint.z, m[14] - 0.03f * m[6] + 0.02f * m[10], 1e-5f);
  EXPECT_NE(host->vrPoint.y, 0.0f);

  // Held down: no new point.
  hand->previousPressed = kVRButtonTrigger;
  host->vrPoint = {0, 0, 0};
  host->gatherInput();
  EXPECT_EQ(host->triggerHeld, 0);
  EXPECT_EQ(host->vrPoint.x, 0.0f);
  m_kernel->m_d3d->SetVRDevice(nullptr);
  m_kernel->m_d3d->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
}

// One store controller (handle 11) on the editor's action set; the
// digital actions named in `down` are down.
class cEditStore final : public platform::store::ControllerApi {
 public:
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void RunFrame() override {}
  int32_t GetConnectedControllers(uint64_t* handles) override {
    for (int32_t i = 0; i < kMaxControllers; ++i) handles[i] = 0;
    handles[0] = 11;
    return 1;
  }
  uint64_t GetActionSetHandle(const char*) override { return 100; }
  uint64_t GetDigitalActionHandle(const char* name) override { return Handle(name); }
  uint64_t GetAnalogActionHandle(const char* name) override { return Handle(name); }
  uint64_t GetCurrentActionSet(uint64_t) override { return 100; }
  void ActivateActionSet(uint64_t, uint64_t) override {}
  bool GetDigitalActionData(uint64_t, uint64_t action) override {
    for (const std::string& name : down) {
      if (Handle(name.c_str()) == action) return true;
    }
    return false;
  }
  AnalogData GetAnalogActionData(uint64_t, uint64_t action) override {
    return action == Handle("txEdit_axisL") ? AnalogData{0.4f, 0.0f, true} : AnalogData{};
  }
  void TriggerVibration(uint64_t, uint16_t, uint16_t) override {}

  std::set<std::string> down;

 private:
  uint64_t Handle(const char* name) { return std::hash<std::string>()(name) | 1; }
};

TEST_F(ArtworkInput, TheStoreControllersActionsEnterZoomModifierAndSticks) {
  cEditStore store;
  platform::store::SetController(&store);
  input->SetStoreInputActive(true);
  input->AddActionSet("TxEditControls");
  for (const char* name : {"txEdit_enter", "txEdit_help", "txEdit_zoomin", "txEdit_zoomout", "txEdit_select"}) {
    input->GetActionSet("TxEditControls")->AddDigitalAction(name);
  }
  input->GetActionSet("TxEditControls")->AddAnalogAction("txEdit_axisL");
  input->GetActionSet("TxEditControls")->AddAnalogAction("txEdit_axisR");

  store.down = {"txEdit_enter", "txEdit_zoomin", "txEdit_select"};
  FeedInput();
  host->gatherInput();
  EXPECT_EQ(host->controllerConfirm, 1) << "pressed this frame";
  EXPECT_EQ(host->controllerChoice, 1) << "the store controller chooses too";
  EXPECT_EQ(host->triggerHeld, 1);
  EXPECT_EQ(host->zoomButtons, -1);
  EXPECT_EQ(host->buttonFlags, 2);
  EXPECT_FLOAT_EQ(host->moveInput[0], 0.2f) << "the left axis, halved";
  host->controllerConfirm = 0;
  FeedInput();
  host->gatherInput();
  EXPECT_EQ(host->controllerConfirm, 0) << "held: no new confirm";
  EXPECT_EQ(host->triggerHeld, 1);

  // The help toggles on the press only.
  store.down = {"txEdit_help"};
  for (int k = 0; k < 3; ++k) {
    FeedInput();
    host->gatherInput();
  }
  EXPECT_EQ(host->helpVisible, 1);
  input->SetStoreInputActive(false);
  platform::store::SetController(nullptr);
}

}  // namespace
}  // namespace zqv
