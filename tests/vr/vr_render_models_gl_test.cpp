// The runtime's render models as engine objects: loading, textures, the
// failure boxes, drawing a device with its parts posed, and the hand model.
// Run under xvfb-run.
#include "draw2d/draw2d_gl_support.h"
// GLEW first.
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"
#include "model/device_hooks.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/procedural_mesh.h"
#include "model/render_state.h"
#include "vr/openvr_device.h"
#include "vr/render_model_data.h"
#include "vr_test_support.h"

using namespace zqv;
using namespace zqv::test2d;
using namespace zqv::vrtest;
namespace vrrt = zqv::platform::vr;

namespace {

struct VRModels : Draw2DGL {
  SimulatedRuntime runtime;
  std::unique_ptr<cManObject> objects;
  std::unique_ptr<cXOpenVR> vr;

  void SetUp() override {
    Draw2DGL::SetUp();
    objects = std::make_unique<cManObject>();
    kernel->m_manObject = objects.get();
    InstallObjectDeviceHooks(device.get());
    runtime->loadingAnswers = 0;
  }
  void TearDown() override {
    device->SetVRDevice(nullptr);
    vr.reset();
    kernel->m_manObject = nullptr;
    objects.reset();
    Draw2DGL::TearDown();
  }
  // The context, the standard shader every new mesh takes, and a started device.
  bool StartVR() {
    if (!Start()) return false;
    shaders->GetShader("shader/", "standard", 1);
    vr = std::make_unique<cXOpenVR>();
    return vr->IsReady();
  }
  cObjectEntry* Load(const std::string& name) {
    RenderModelEntry* entry = vr->connection->LoadDeviceModel(name);
    return entry != nullptr ? entry->object : nullptr;
  }
  static std::vector<std::string> MeshNames(cObjectEntry* object) {
    std::vector<std::string> names;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) names.push_back(mesh->Name);
    return names;
  }
  static int32_t Word(cMesh* mesh, RenderWord sMeshRenderState::*word) {
    return sMeshRenderState::Read(mesh->RenderState->*word);
  }
};

#define REQUIRE_VR() \
  if (!StartVR()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

void ExpectMatrixNear(const MATRIX4& actual, const MATRIX4& expected, const char* what) {
  for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-6f) << what << " element " << i;
}

MATRIX4 Diagonal(float x, float y, float z) {
  MATRIX4 m;
  MatrixScaling(&m, x, y, z);
  return m;
}

TEST_F(VRModels, AModelWithoutComponentsIsOneMeshNamedAfterIt) {
  REQUIRE_VR();
  cObjectEntry* object = Load("sim_basestation");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(objects->Search("openvr_obj_sim_basestation"), object);
  ASSERT_EQ(MeshNames(object), std::vector<std::string>{"sim_basestation"});
  cMesh* mesh = object->GetFirstMesh();
  EXPECT_EQ(mesh->SecondName, "sim_basestation");
  EXPECT_EQ(Word(mesh, &sMeshRenderState::Culling), 0);
  EXPECT_EQ(Word(mesh, &sMeshRenderState::Textured), 1);
  EXPECT_EQ(Word(mesh, &sMeshRenderState::Alpha), 1) << "alpha blending";
  EXPECT_EQ(mesh->GetTexture(0), kernel->m_manTexture->Lookup("openvr_tex_2_diffuse"));
  ASSERT_NE(mesh->GetTexture(0), nullptr);
  ExpectMatrixNear(mesh->LocalMatrix, Diagonal(1, 1, -1), "the model mirror");
  EXPECT_EQ(runtime->modelsHeld, 0) << "every model handed back";
  EXPECT_EQ(runtime->texturesHeld, 0);
}

TEST_F(VRModels, AControllersPartsAreItsComponentsWithTheirOwnModels) {
  REQUIRE_VR();
  cObjectEntry* object = Load("sim_controller");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(MeshNames(object), (std::vector<std::string>{"body", "trigger", "trackpad", "status"}))
      << "the reference point \"tip\" has no mesh";
  cMesh* body = object->GetMesh("body");
  cMesh* trigger = object->GetMesh("trigger");
  cMesh* trackpad = object->GetMesh("trackpad");
  EXPECT_EQ(body->SecondName, "sim_controller_body");
  EXPECT_EQ(trigger->SecondName, "sim_controller_trigger");
  EXPECT_EQ(Word(trigger, &sMeshRenderState::Textured), 0) << "a part without a texture";
  EXPECT_EQ(trigger->GetTexture(0), nullptr);
  EXPECT_EQ(body->GetTexture(0), trackpad->GetTexture(0)) << "one texture per id";
  EXPECT_EQ(runtime->modelsHeld, 0);

  const size_t requests = runtime->modelRequests.size();
  EXPECT_EQ(vr->connection->LoadDeviceModel("sim_controller")->object, object);
  EXPECT_EQ(runtime->modelRequests.size(), requests) << "loaded once per name";
  EXPECT_EQ(vr->connection->renderModels.size(), 1u);
}

TEST_F(VRModels, LoadingIsAskedAgainEvery50MillisecondsUntilReady) {
  REQUIRE_VR();
  runtime->loadingAnswers = 2;
  const auto start = std::chrono::steady_clock::now();
  Load("sim_basestation");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Two loading answers, the ready one, and one more request.
  EXPECT_EQ(runtime->modelRequests.size(), 4u);
  EXPECT_EQ(runtime->textureRequests.size(), 4u);
  EXPECT_GE(seconds, 0.19);
}

TEST_F(VRModels, TheTextureIsAnInMemoryTgaOfTheRuntimesPixels) {
  REQUIRE_VR();
  Load("sim_controller");
  cFileMan file("openvr_tex_1_diffuse.tga", FILEMAN_READ | FILEMAN_BINARY);
  ASSERT_TRUE(file.IsOpen());
  uint8_t header[18] = {};
  ASSERT_EQ(file.Read(header, sizeof(header)), 18);
  const uint8_t expected[18] = {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0x00, 0x20, 0x20};
  for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(header[i], expected[i]) << "header byte " << i;

  cTexture* texture = kernel->m_manTexture->Lookup("openvr_tex_1_diffuse");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 256);
  EXPECT_EQ(texture->GetHeight(), 128);
  const std::vector<uint8_t>& rgba = runtime->textures[1].rgba;
  for (const auto& [x, y] : {std::pair{10, 20}, {200, 3}, {255, 127}}) {
    const size_t at = (static_cast<size_t>(y) * 256 + x) * 4;
    const uint32_t runtimeTexel =
        rgba[at] | rgba[at + 1] << 8 | rgba[at + 2] << 16 | static_cast<uint32_t>(rgba[at + 3]) << 24;
    EXPECT_EQ(texture->GetPixel(static_cast<float>(x), static_cast<float>(y), false), runtimeTexel) << x << ", " << y;
  }

  // Another model of the same texture id takes the texture already made.
  vrrt::sSimulatedModel other = runtime->models["sim_basestation"];
  other.textureId = 1;
  runtime->models["other"] = other;
  EXPECT_EQ(Load("other")->GetFirstMesh()->GetTexture(0), texture);
}

TEST_F(VRModels, TgaImagesAreRefusedWithoutPixelsOrBeyondTheLimit) {
  const uint8_t pixel[4] = {1, 2, 3, 4};
  struct Case {
    uint16_t width, height;
    const uint8_t* rgba;
    size_t size;  // 0: refused
  };
  for (const Case& c : {Case{1, 1, pixel, 22}, Case{1, 1, nullptr, 0}, Case{0, 1, pixel, 0}, Case{4097, 1, pixel, 0},
                        Case{1, 4097, pixel, 0}}) {
    const std::vector<uint8_t> tga = MakeRenderModelTGA({c.width, c.height, c.rgba});
    EXPECT_EQ(tga.size(), c.size) << c.width << " x " << c.height;
  }
  EXPECT_EQ(MakeRenderModelTGA({1, 1, pixel})[18 + 2], 3) << "the pixels as given";
}

TEST_F(VRModels, FailuresAreToldSkipThePartKeepTheOthersAndAreNotAskedAgain) {
  struct Case {
    const char* what;
    void (*inject)(vrrt::cSimulatedVR&);
    std::vector<std::string> boxes;
    std::vector<std::string> meshes;
    int32_t bodyTextured;
  };
  const Case cases[] = {
      {"a model fails",
       [](vrrt::cSimulatedVR& s) { s.models["sim_controller_trackpad"].fails = true; },
       {"LoadRenderModel_Async Failed: Unable to load render model: sim_controller_trackpad"},
       {"body", "trigger", "status"},
       1},
      {"a texture fails",
       [](vrrt::cSimulatedVR& s) { s.textures[1].fails = true; },
       {"LoadTexture_Async Failed: Unable to load render texture id : 1 for render model sim_controller_body",
        "LoadTexture_Async Failed: Unable to load render texture id : 1 for render model sim_controller_trackpad"},
       {"trigger", "status"},
       0},
      {"no geometry",
       [](vrrt::cSimulatedVR& s) { s.models["sim_controller_trigger"].withoutData = true; },
       {"Invalid rVertexData or rIndexData: Unable to load render model: sim_controller_trigger"},
       {"body", "trackpad", "status"},
       1},
      {"a texture without pixels",
       [](vrrt::cSimulatedVR& s) { s.textures[1].rgba.clear(); },
       {},
       {"body", "trigger", "trackpad", "status"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    runtime->Reset();
    runtime->loadingAnswers = 0;
    REQUIRE_VR();
    c.inject(*runtime);
    BoxCapture boxes;
    cObjectEntry* object = Load("sim_controller");
    EXPECT_EQ(boxes.Take(), c.boxes);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(MeshNames(object), c.meshes);
    EXPECT_EQ(runtime->modelsHeld, 0) << "a failed part hands its model back";
    EXPECT_EQ(runtime->texturesHeld, 0);
    if (cMesh* body = object->GetMesh("body")) {
      EXPECT_EQ(Word(body, &sMeshRenderState::Textured), c.bodyTextured);
    }
    const size_t requests = runtime->modelRequests.size();
    vr->connection->LoadDeviceModel("sim_controller");
    EXPECT_EQ(runtime->modelRequests.size(), requests) << "the name is never asked for again";
  }
}

TEST_F(VRModels, TheDeviceUpdateLoadsAControllersModelWhenItsNameIsNew) {
  REQUIRE_VR();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  vr->GetDevices(false);
  EXPECT_EQ(vr->connection->renderModels.size(), 1u) << "both controllers, one model";
  ASSERT_NE(objects->Search("openvr_obj_sim_controller"), nullptr);
  EXPECT_EQ(objects->Lookup("openvr_obj_sim_basestation"), nullptr) << "base stations load nothing";
  runtime->devices[1].renderModelName = "sim_basestation";
  vr->updateDue = true;
  vr->GetDevices(false);
  EXPECT_EQ(vr->connection->renderModels.size(), 2u);
  EXPECT_NE(objects->Lookup("openvr_obj_sim_basestation"), nullptr);
}

TEST_F(VRModels, DrawingADevicePosesItsPartsAsTheRuntimeReports) {
  REQUIRE_VR();
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  runtime->devices[1].state.axes[1] = {0.5f, 0.0f};  // the left trigger half pulled
  runtime->devices[1].state.packetNumber = 2;
  const std::vector<sVRController*> devices = vr->GetDevices(false);
  cObjectEntry* object = objects->Search("openvr_obj_sim_controller");
  ASSERT_NE(object, nullptr);
  // A mesh the runtime does not know keeps its matrix and is shown.
  const std::vector<VECTOR3> points = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
  const std::vector<VECTOR3> normals(3, VECTOR3{0, 0, 1});
  const std::vector<sMeshTexCoord> uv(3, sMeshTexCoord{0, 0});
  cMesh* extra = CreateMeshFromArrays(object, "extra", points, normals, uv, std::vector<uint32_t>{0, 1, 2});
  object->RebuildMeshIndex();
  const MATRIX4 kept = Diagonal(2, 2, 2);
  extra->SetMatrix(kept);
  sMeshRenderState::Write(extra->RenderState->Visible, 0);

  sVRController& left = vr->deviceRecords[1];
  sVRController& right = vr->deviceRecords[2];
  vr->DrawDevice(&left);
  MATRIX4 placed;
  object->GetMatrix(&placed);
  ExpectMatrixNear(placed, left.pose, "the left controller's pose");
  cMesh* trigger = object->GetMesh("trigger");
  cMesh* status = object->GetMesh("status");
  vrrt::sComponentState expected{};
  runtime->GetComponentState("sim_controller", "trigger", &runtime->devices[1].state, nullptr, &expected);
  ExpectMatrixNear(*trigger->GetMatrixPtr(), ConvertPoseMatrix(expected.trackingToComponentRenderModel), "trigger");
  EXPECT_NE(trigger->GetMatrixPtr()->m[5], 1.0f) << "turned by the pull";
  EXPECT_EQ(Word(trigger, &sMeshRenderState::TransformMode), 4);
  EXPECT_EQ(Word(status, &sMeshRenderState::Visible), 0) << "the status light is off without the menu button";
  ExpectMatrixNear(*extra->GetMatrixPtr(), kept, "an unknown part keeps its matrix");
  EXPECT_EQ(Word(extra, &sMeshRenderState::Visible), 1);

  // The right controller shares the object: it moves there for its draw.
  runtime->devices[2].state.pressed = kVRButtonMenu;
  vr->DrawDevice(&right);
  object->GetMatrix(&placed);
  ExpectMatrixNear(placed, right.pose, "the right controller's pose");
  EXPECT_NE(Word(status, &sMeshRenderState::Visible), 0) << "shown with the menu button down";
  ExpectMatrixNear(*trigger->GetMatrixPtr(), Diagonal(1, 1, 1), "the right trigger is not pulled");

  // A base station draws its model when it has one; other kinds draw nothing.
  Load("sim_basestation");
  sVRController station;
  station.kind = 'T';
  station.renderModelName = "sim_basestation";
  station.pose = Diagonal(3, 3, 3);
  vr->DrawDevice(&station);
  objects->Search("openvr_obj_sim_basestation")->GetMatrix(&placed);
  ExpectMatrixNear(placed, station.pose, "the base station");
  station.kind = 'H';
  station.pose = Diagonal(4, 4, 4);
  vr->DrawDevice(&station);
  objects->Search("openvr_obj_sim_basestation")->GetMatrix(&placed);
  EXPECT_EQ(placed.m[0], 3.0f);
}

}  // namespace

namespace {

// The parts of a hand model, each a small triangle under its name.
struct HandModel {
  cObjectEntry object;
  HandModel() {
    const std::vector<VECTOR3> points = {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}};
    const std::vector<VECTOR3> normals(3, VECTOR3{0, 0, 1});
    const std::vector<sMeshTexCoord> uv(3, sMeshTexCoord{0, 0});
    for (const char* name : {"trigger_group1", "status_group1", "l_gripper_group1", "r_gripper_group1",
                             "menu_but_group1", "trackpad_group1", "trackpadball", "thumb"}) {
      CreateMeshFromArrays(&object, name, points, normals, uv, std::vector<uint32_t>{0, 1, 2});
    }
    object.RebuildMeshIndex();
  }
  cMesh* Part(const char* name) { return object.GetMesh(name); }
  // Every part at a marker matrix with transform mode 7 and shown.
  void Mark() {
    for (cMesh* mesh = object.GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      mesh->SetMatrix(Diagonal(9, 9, 9));
      sMeshRenderState::Write(mesh->RenderState->TransformMode, 7);
      sMeshRenderState::Write(mesh->RenderState->Visible, 5);
    }
  }
};

MATRIX4 RotX(float a) {
  return MATRIX4{{1, 0, 0, 0, 0, std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1}};
}
MATRIX4 RotY(float a) {
  return MATRIX4{{std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1}};
}
MATRIX4 RotZ(float a) {
  return MATRIX4{{std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}
MATRIX4 Move(float x, float y, float z) { return MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

TEST_F(VRModels, AHandModelIsPosedFromTheControllersButtonsAndAxes) {
  REQUIRE_VR();
  cTexture* leftHand = SolidTexture("vr_hand_l", 255, 0, 0);
  cTexture* rightHand = SolidTexture("vr_hand_r", 0, 0, 255);
  const float degree5 = 5.0f * 0.017453292f;
  const MATRIX4 marker = Diagonal(9, 9, 9);
  const MATRIX4 identity = Diagonal(1, 1, 1);
  struct Expect {
    const char* part;
    MATRIX4 matrix;
    int32_t mode;
    int32_t visible;
  };
  struct Case {
    const char* what;
    sVRController controller;
    std::vector<Expect> parts;
  };
  sVRController idle;
  idle.pose = Move(1, 2, 3);
  auto with = [&](auto change) {
    sVRController c = idle;
    change(c);
    return c;
  };
  const MATRIX4 pad = RotX(-0.5f * degree5) * RotZ(-(0.5f * degree5)) * Move(0, -0.001f, 0);
  const MATRIX4 ball = Move(0.5f * 0.1f * 0.25f * 0.7f, 0, -0.5f * 0.1f * 0.25f * 0.7f) * RotX(-0.10471975803375244f);
  const std::vector<Case> cases = {
      {"idle, no hand",
       idle,
       {{"trigger_group1", marker, 7, 5},
        {"status_group1", marker, 7, 0},
        {"l_gripper_group1", identity, 7, 5},
        {"r_gripper_group1", identity, 7, 5},
        {"menu_but_group1", identity, 7, 5},
        {"trackpad_group1", identity, 4, 5},
        {"trackpadball", marker, 7, 0},
        {"thumb", marker, 7, 5}}},
      {"trigger at 0.4, grip and menu pressed, left hand",
       with([](sVRController& c) {
         c.axisSamples[sVRController::kAxisTrigger] = {{0.4f, 0.0f}};
         c.pressed = kVRButtonGrip | kVRButtonMenu;
         c.hand = 1;
       }),
       {{"trigger_group1", RotX(0.1f), 4, 5},
        {"status_group1", marker, 7, 1},
        {"l_gripper_group1", RotY(-0.0872664600610733f), 4, 5},
        {"r_gripper_group1", RotY(0.0872664600610733f), 4, 5},
        {"menu_but_group1", Move(0, -0.001f, 0), 4, 5}}},
      {"trackpad pressed at (0.5, -0.5)",
       with([](sVRController& c) {
         c.axisSamples[sVRController::kAxisTrackpad] = {{0.5f, -0.5f}};
         c.pressed = kVRButtonTrackpad;
         c.hand = 2;
       }),
       {{"trackpad_group1", pad, 4, 5}, {"trackpadball", marker, 7, 0}, {"status_group1", marker, 7, 1}}},
      {"trackpad touched",
       with([](sVRController& c) {
         c.axisSamples[sVRController::kAxisTrackpad] = {{0.5f, -0.5f}};
         c.touched = kVRButtonTrackpad;
       }),
       {{"trackpad_group1", identity, 4, 5}, {"trackpadball", ball, 4, 1}}},
      {"trackpad touched and pressed",
       with([](sVRController& c) {
         c.axisSamples[sVRController::kAxisTrackpad] = {{0.5f, -0.5f}};
         c.pressed = c.touched = kVRButtonTrackpad;
       }),
       {{"trackpad_group1", pad, 4, 5}, {"trackpadball", ball * pad, 4, 1}}},
      {"trackpad touched and pressed without a sample",
       with([](sVRController& c) { c.pressed = c.touched = kVRButtonTrackpad; }),
       {{"trackpad_group1", marker, 7, 5}, {"trackpadball", marker, 7, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandModel hand;
    hand.Mark();
    c.controller.PoseHandModel(&hand.object);
    MATRIX4 placed;
    hand.object.GetMatrix(&placed);
    ExpectMatrixNear(placed, idle.pose, "the object at the pose");
    for (const Expect& e : c.parts) {
      cMesh* part = hand.Part(e.part);
      ExpectMatrixNear(*part->GetMatrixPtr(), e.matrix, e.part);
      EXPECT_EQ(Word(part, &sMeshRenderState::TransformMode), e.mode) << e.part;
      EXPECT_EQ(Word(part, &sMeshRenderState::Visible), e.visible) << e.part;
    }
    if (c.controller.hand == 1 || c.controller.hand == 2) {
      EXPECT_EQ(hand.Part("status_group1")->GetTexture(0), c.controller.hand == 1 ? leftHand : rightHand);
    }
  }
}

}  // namespace
