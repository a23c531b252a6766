// The VR menu panel in front of the table with the simulated headset, its
// buttons scripted packet by packet: who holds the laser, the menu button,
// where the beam ends and what it clicks, and where the panel stands.
#include "play/internal/vr_menu_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw2d/line_batch.h"
#include "effects/particle_world.h"
#include "game_screen_fixture.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/vertex_buffer.h"
#include "kernel/controll.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "platform/platform.h"
#include "platform/vr_runtime.h"
#include "platform/vr_simulated.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_particles.h"
#include "support/held_keys.h"
#include "tablephy/mesh_link.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_world.h"
#include "ui/builtins/dialog_expression.h"
#include "ui/dialog_script.h"
#include "vr/openvr_device.h"

using namespace zqv;
using namespace zqv::testsupport;
namespace vrrt = zqv::platform::vr;

namespace {

constexpr int8_t kLeft = 1;   // hand 1
constexpr int8_t kRight = 2;  // hand 2

// The dialogs cover the left half of the target; the right half is clear.
class PanelScreen : public GameUnderTest {
 public:
  uint32_t ReadDialogTexel(float u, float) override { return u < 0.5f ? 0xff202020u : 0x00ffffffu; }
};

// A double-sided quad in the XY plane, 100 x 60, its corners at u, v 0 and 1.
cMesh* AddQuadMesh(cObjectEntry* entry, const std::string& name) {
  auto* mesh = new cMesh(entry, 0);
  entry->SetFirstMesh(mesh);
  mesh->Name = name;
  const float corners[4][4] = {{-50, -30, 0, 1}, {50, -30, 1, 1}, {50, 30, 1, 0}, {-50, 30, 0, 0}};
  auto* vertices = new cVertexBuffer(GetKernel(), 4, 2);
  GFXVertexBuffer* v = vertices->LockElements(BUFFER_LOCK_WRITE);
  for (int32_t i = 0; i < 4; ++i) {
    v[i] = GFXVertexBuffer{};
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
  }
  vertices->Unlock();
  const unsigned int order[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  auto* indices = new cIndexBuffer(GetKernel(), 12, 2);
  unsigned int* t = indices->LockElements(BUFFER_LOCK_WRITE);
  for (int32_t i = 0; i < 12; ++i) t[i] = order[i];
  indices->Unlock();
  mesh->SetBuffers(new cDrawBuffer(GetKernel(), vertices, indices));
  mesh->VertexCount = 4;
  mesh->ComputeBoundingBox();
  return mesh;
}

struct VRMenuPanel : GameScreenFixture {
  std::unique_ptr<cXD3D> device;
  std::unique_ptr<cManCamera> camera;
  std::unique_ptr<cManObject> objects;
  std::unique_ptr<cXControll> input;
  cXOpenVR* vr = nullptr;  // the device's
  cObjectEntry* panel = nullptr;
  cMesh* panelMesh = nullptr;
  cObjectEntry* wall = nullptr;

  GameUnderTest* MakeScreen() override { return new PanelScreen(); }
  void SetUp() override {
    vrrt::SetRuntimeBackend("simulated");
    vrrt::Simulated().Reset();
    platform::ClearMessageBoxAnswer();
    RegisterTablePhysics();
    GameScreenFixture::SetUp();
    device = std::make_unique<cXD3D>(kernel);
    device->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
    camera = std::make_unique<cManCamera>(kernel);
    camera->SetNearFar(0.01f, 1000.0f);
    kernel->m_d3d = device.get();
    kernel->m_manCamera = camera.get();
    auto owned = std::make_unique<cXOpenVR>();
    vr = owned.get();
    device->SetVRDevice(std::move(owned));
    objects = std::make_unique<cManObject>();
    input = std::make_unique<cXControll>(kernel);
    input->SetInputSource(std::make_unique<cHeldKeys>());
    screen->device = device.get();
    screen->objects = objects.get();
    screen->input = input.get();
    screen->table->world = new XPhysis();

    panel = objects->Create("vr_menu_panel", MANAGER_STATIC);
    panelMesh = AddQuadMesh(panel, "panel");
    panelMesh->SetPhysics(new XPhysis_Mesh(screen->table->world, "vr_menu_panel", PHY_OBJECT_STATIC, panelMesh));
    screen->GetVRMenuPanel().vrPanelIndex = -1;
    screen->GetVRMenuPanel().vrPanelItem = 0;
    screen->GetVRMenuPanel().vrPanelState = 0;
    screen->menuDevicePrefer = 0;
  }
  void TearDown() override {
    delete screen->table->world;  // takes the bodies off the meshes
    screen->table->world = nullptr;
    screen->device = nullptr;
    screen->objects = nullptr;
    screen->input = nullptr;
    GameScreenFixture::TearDown();
    device->SetVRDevice(nullptr);
    kernel->m_manCamera = nullptr;
    kernel->m_d3d = nullptr;
    camera.reset();
    device.reset();
    objects.reset();
    input.reset();
    vrrt::Simulated().Reset();
    vrrt::SetRuntimeBackend("none");
  }

  // Another object 50 in front of the panel, as far to the side as x.
  void AddWallAt(float x) {
    wall = objects->Create("wall", MANAGER_STATIC);
    cMesh* mesh = AddQuadMesh(wall, "wall");
    auto* body = new XPhysis_Mesh(screen->table->world, "wall", PHY_OBJECT_STATIC, mesh);
    mesh->SetPhysics(body);
    MATRIX4 place;
    MatrixTranslation(&place, x, 135.0f, -50.0f);
    body->setMatrix(place);
    body->storeTransform();
  }
  // A new packet of a controller with these buttons down.
  void Press(int8_t index, uint64_t buttons) {
    vrrt::sControllerState& state = vrrt::Simulated().devices[index].state;
    ++state.packetNumber;
    state.pressed = buttons;
  }
  // The device's next frame, both controllers aiming down -z from x, then
  // the panel's body at the frame's safe point and one panel update.
  void Frame(float leftX = -20.0f, float rightX = -20.0f) {
    vr->updateDue = true;
    vr->GetDevices(false);
    const float xs[3] = {0.0f, leftX, rightX};
    for (int8_t index : {kLeft, kRight}) {
      sVRController& record = vr->deviceRecords[static_cast<size_t>(index)];
      record.position = {xs[index], 135.0f, 0.0f};
      record.forward = {0.0f, 0.0f, 1.0f};
      record.pointer = {0.0f, 0.0f, -1.0f};
    }
    screen->GetParticles().effectParticles->Clear();
    screen->PlaceVRMenuPanel();
    screen->UpdateVRMenuPanel();
  }
  int32_t Particles() {
    int32_t live = 0;
    for (int32_t slot = 0; slot < screen->GetParticles().effectParticles->GetSlotCount(); ++slot) {
      if (!screen->GetParticles().effectParticles->IsFree(slot)) ++live;
    }
    return live;
  }
  // The far end of the update's last beam; false without a beam.
  bool BeamEnd(VECTOR3* end) {
    float start[3];
    cLineBatch* lines = screen->GetVRMenuPanel().vrLaserBatch.get();
    return lines != nullptr && lines->GetLine(lines->GetVertexCount() / 2 - 1, start, &end->x);
  }
  VECTOR3 PanelPlace() {
    const MATRIX4& m = panelMesh->RenderState->ModelMatrix;
    return {m.m[12], m.m[13], m.m[14]};
  }
  // What the input takes from the queue at its next update.
  bool Clicked() {
    input->Update(0.016);
    return input->GetMouseButtonState(0) != 8;
  }
};

TEST_F(VRMenuPanel, AnOpenedPanelActsOpenAtTheNextUpdateAndItsMenuButtonDoesNotReopenIt) {
  screen->GetVRMenuPanel().vrPanelState = 1;
  screen->GetVRMenuPanel().vrPanelIndex = -2;
  Frame();
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 3);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, kLeft) << "the preferred hand 0 skips the right hand";
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelItem, 2);
  VECTOR3 end{};
  ASSERT_TRUE(BeamEnd(&end)) << "the holder's laser shows at once";

  Press(kLeft, kVRButtonMenu);
  screen->refreshed.clear();
  Frame();
  EXPECT_TRUE(screen->refreshed.empty()) << "no second opening";
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 3);
}

TEST_F(VRMenuPanel, TheMenuButtonOfAClosedPanelRunsTheOptionsButtonAndOpensTheMenu) {
  RegisterDialogExpressionBuiltins();
  cDialogBase* options = Add("menu_ingame_options");
  std::vector<std::string> lines = SplitScriptLines(PrepareScriptText("setControl('menu_ingame_options','visible',0)"));
  auto* script = new cDialogScript();
  ParseDialogScript(lines, 0, lines.size(), script, options, DIALOG_SCRIPT_TOP);
  options->AddEvent("onClickUp", script);

  Frame();
  VECTOR3 end{};
  EXPECT_FALSE(BeamEnd(&end)) << "closed: no laser";
  Press(kRight, kVRButtonMenu);
  Frame();
  EXPECT_FALSE(Shown("menu_ingame_options")) << "its click hid it";
  EXPECT_EQ(screen->refreshed, std::vector<int32_t>{25});
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 3);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, kRight);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelItem, 2);
  EXPECT_EQ(screen->menuDevicePrefer, 1);
}

TEST_F(VRMenuPanel, TheOtherControllersTriggerOnAnOpaqueTexelTakesTheLaserAndClicksThere) {
  screen->GetVRMenuPanel().vrPanelState = 3;
  screen->GetVRMenuPanel().vrPanelIndex = kLeft;
  screen->GetVRMenuPanel().vrPanelItem = 2;
  Frame();  // the panel takes its place
  Press(kRight, kVRButtonTrigger);
  Frame(20.0f, -20.0f);  // the left hand points at the clear half
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, kRight);
  EXPECT_EQ(screen->menuDevicePrefer, 1);
  VECTOR3 end{};
  ASSERT_TRUE(BeamEnd(&end));
  EXPECT_NEAR(end.x, -20.0f, 1e-3f);
  EXPECT_NEAR(end.z, -100.0f, 1e-3f) << "stopped by the panel";
  EXPECT_EQ(Particles(), 10 + 12) << "the old holder's beam came first in list order, then this one with two sparks";
  EXPECT_TRUE(Clicked());
  EXPECT_NEAR(input->GetPointerPosition().x, 0.3f, 1e-4f);
  EXPECT_NEAR(input->GetPointerPosition().y, 0.5f, 1e-4f);
}

TEST_F(VRMenuPanel, TheBeamPassesAClearTexelAndStopsWithSparksButNoInputAtAnotherObject) {
  screen->GetVRMenuPanel().vrPanelState = 3;
  screen->GetVRMenuPanel().vrPanelIndex = kLeft;
  screen->GetVRMenuPanel().vrPanelItem = 2;
  Frame(20.0f);
  Press(kLeft, kVRButtonTrigger);
  Frame(20.0f);
  VECTOR3 end{};
  ASSERT_TRUE(BeamEnd(&end));
  EXPECT_NEAR(end.z, -4010.0f, 1e-2f) << "the full 4000 from 10 behind the controller";
  EXPECT_EQ(Particles(), 10) << "no sparks";
  EXPECT_FALSE(Clicked());

  AddWallAt(-20.0f);
  Press(kLeft, 0);
  Frame(-20.0f);
  Press(kLeft, kVRButtonTrigger);
  Frame(-20.0f);
  ASSERT_TRUE(BeamEnd(&end));
  EXPECT_NEAR(end.z, -50.0f, 1e-3f);
  EXPECT_EQ(Particles(), 12);
  EXPECT_FALSE(Clicked()) << "only the panel takes input";
}

TEST_F(VRMenuPanel, AChoiceTakesThePreferredHandThenAnyAndASwitchedOffHolderIsReplaced) {
  screen->GetVRMenuPanel().vrPanelState = 3;
  screen->GetVRMenuPanel().vrPanelIndex = -2;
  screen->menuDevicePrefer = 1;
  Frame();
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, kRight);
  EXPECT_EQ(screen->menuDevicePrefer, 1);

  vrrt::Simulated().devices[kRight].connected = false;
  Frame();
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, kLeft) << "the only hand left";
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelItem, 2);
  EXPECT_EQ(screen->menuDevicePrefer, 0);
}

TEST_F(VRMenuPanel, ThePanelStandsInFrontOfTheTableOrTheCabinetAndNothingHappensWithoutVR) {
  Frame();
  VECTOR3 at = PanelPlace();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_EQ(at.y, 135.0f);
  EXPECT_EQ(at.z, -100.0f);
  screen->GetModes().minigameMode = 1;
  Frame();
  at = PanelPlace();
  EXPECT_EQ(at.x, 102.5f);
  EXPECT_EQ(at.y, 125.0f);
  EXPECT_EQ(at.z, -25.0f);

  screen->GetModes().minigameMode = 0;
  screen->GetVRMenuPanel().vrPanelState = 1;
  screen->GetVRMenuPanel().vrPanelIndex = -2;
  device->UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
  const int32_t lines = screen->GetVRMenuPanel().vrLaserBatch->GetVertexCount();
  Frame();
  EXPECT_EQ(PanelPlace().x, 102.5f) << "not placed";
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelState, 1);
  EXPECT_EQ(screen->GetVRMenuPanel().vrPanelIndex, -2);
  EXPECT_EQ(screen->GetVRMenuPanel().vrLaserBatch->GetVertexCount(), lines) << "nothing queued";
}

// The scene draw runs beside the physics step: the panel's body, in the
// table's world, is made and placed only at the frame's safe point.
TEST_F(VRMenuPanel, TheSceneDrawLeavesThePanelsBodyToTheFramesSafePoint) {
  MATRIX4 aside;
  MatrixTranslation(&aside, 7.0f, 8.0f, 9.0f);
  panelMesh->GetPhysics()->setMatrix(aside);
  panelMesh->GetPhysics()->storeTransform();
  panel->SyncWithPhysics(false);
  screen->UpdateVRMenuPanel();
  EXPECT_EQ(PanelPlace().x, 7.0f) << "placed beside the step";
  screen->PlaceVRMenuPanel();
  EXPECT_EQ(PanelPlace().x, 0.0f);
  EXPECT_EQ(PanelPlace().z, -100.0f);
}

TEST_F(VRMenuPanel, TheVRPageSetsTheEyesTheScaleTheOriginAndThePanelsMatrixAndCode54Recentres) {
  screen->refresherRuns = true;
  screen->RefreshUI(136);
  EXPECT_EQ(vr->separationFactor, 1.0f) << "settings never made keep the device's";
  EXPECT_EQ(vr->worldScale, 100.0f);
  Var("options_vr_eye")->SetFloat(0.5f);
  Var("options_vr_roomscale")->SetFloat(256.0f);
  Var("options_vr_x")->SetFloat(10.0f);
  Var("options_vr_seatheight")->SetFloat(20.0f);
  Var("options_vr_z")->SetFloat(30.0f);
  MATRIX4 scaled;
  MatrixScaling(&scaled, 3.0f, 3.0f, 3.0f);
  panel->SetMatrix(scaled);
  screen->RefreshUI(136);
  EXPECT_EQ(vr->separationFactor, 0.5f);
  EXPECT_EQ(vr->worldScale, 2.0f);
  EXPECT_EQ(vr->trackingOrigin.x, 10.0f);
  EXPECT_EQ(vr->trackingOrigin.y, 20.0f);
  EXPECT_EQ(vr->trackingOrigin.z, 30.0f);
  MATRIX4 own;
  panel->GetMatrix(&own);
  EXPECT_EQ(own.m[0], 1.0f) << "the panel model's own size";
  Var("options_vr_roomscale")->SetFloat(0.0f);
  screen->RefreshUI(136);
  EXPECT_EQ(vr->worldScale, 2.0f) << "no scale of 0";

  vr->standing = 0;
  screen->RefreshUI(54);
  EXPECT_EQ(vrrt::Simulated().seatedResets, 1);
}

}  // namespace
