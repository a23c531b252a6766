// The selection panel's icons: the camera an object is seen from, what a
// call renders and what it puts on the grid cells, recorded through the
// object manager's draw list; and the side-wall colours reaching their
// shaders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/internal/icons.h"
#include "editor_content_fixture.h"
#include "grid_cells.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"

namespace zqv {
namespace {

using editortest::Printed;
using editortest::RecordingList;

TEST(IconView, TheCameraFollowsTheBoxAndTheGroupsIconCamera) {
  struct Case {
    VECTOR3 size;
    int32_t iconCamera;
    VECTOR3 eye;
    float fieldOfView;
    const char* text;
  };
  const float small = std::atan2(6.8f, std::sqrt(50.0f * 50.0f + 20.0f * 20.0f)) * 57.29578f;
  const Case cases[] = {
      {{10, 2, 30}, 0, {0, 12, -30}, 70.0f, "10x30"},    // flat: from the front
      {{30, 10, 2}, 0, {0, 12, -30}, 70.0f, "30x2"},     // thin in z: from the front
      {{20, 30, 25}, 0, {30, 12, 0}, 70.0f, "20x25"},    // from the right
      {{4, 4, 4}, 0, {50, 20, 0}, small, "4x4"},         // small: a narrow view
      {{20, 20, 20}, 1, {0, 20, -8}, 70.0f, "20x20"},    // top
      {{20, 20, 20}, 2, {0, -20, -8}, 70.0f, "20x20"},   // bottom
      {{20, 20, 20}, 4, {0, 8, 20}, 70.0f, "20x20"},     // back
      {{20, 20, 20}, 6, {-20, 8, 0}, 70.0f, "20x20"},    // left
      {{10.2f, 1, 0.5f}, 5, {50, 20, 0}, 0.0f, "11x1"},  // sizes rounded up
  };
  for (const Case& c : cases) {
    const float box[6] = {-c.size.x / 2, 0, -c.size.z / 2, c.size.x / 2, c.size.y, c.size.z / 2};
    VECTOR3 eye;
    float fieldOfView = 0;
    std::string text;
    cEditorIcons::iconView(box, c.iconCamera, eye, fieldOfView, text);
    EXPECT_NEAR(eye.x, c.eye.x, 1e-4f) << c.text;
    EXPECT_NEAR(eye.y, c.eye.y, 1e-4f) << c.text;
    EXPECT_NEAR(eye.z, c.eye.z, 1e-4f) << c.text;
    if (c.fieldOfView > 0) {
      EXPECT_NEAR(fieldOfView, c.fieldOfView, 1e-3f) << c.text;
    }
    EXPECT_EQ(text, c.text);
  }
  EXPECT_NEAR(small, 7.2f, 0.05f);
}

struct IconsGL : editortest::EditorContentGL {
  std::unique_ptr<RecordingList> recorder;
  cDialog* root = nullptr;

  bool Begin() {
    if (!BeginWith(editortest::kContentLibrary)) return false;
    recorder = std::make_unique<RecordingList>(editor.get(), shaders.get());
    root = new cDialog("icon_root");
    TopLevelDialogs().push_back(root);
    return true;
  }
  void TearDown() override {
    objects->SetDrawQueryList(nullptr);
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    DialogMessageQueue().clear();
    EditorContentGL::TearDown();
  }
  // The cell's button, window and two texts.
  void AddCell(int32_t n) { editortest::AddGridCell(root, n); }
  static std::u16string TextOf(const std::string& name) {
    auto* text = static_cast<cDialogText*>(FindDialogText(name.c_str()));
    return text != nullptr ? text->GetLiteralText() : u"(none)";
  }
  static const char* ButtonTexture(const std::string& name) {
    auto* button = static_cast<cDialogButton*>(FindDialogButton(name.c_str()));
    return button != nullptr && button->GetTexture() != nullptr ? button->GetTexture() : "";
  }
  // Items of the group's first entry, numbered from..to.
  void Queue(const std::string& group, int32_t from, int32_t to) {
    sLibraryGroup& g = editor->groups[group];
    for (int32_t n = from; n <= to; ++n) {
      sPanelItem item;
      item.number = n;
      item.group = &g;
      item.entry = &g.entries[0];
      editor->panelItems.push_back(item);
    }
  }
  void Render(int32_t most) {
    recorder->draws.clear();
    objects->SetDrawQueryList(recorder.get());
    Printed([&] { editor->renderIcons(most, 0.016f); });
    objects->SetDrawQueryList(nullptr);
  }
};

#define BEGIN_OR_SKIP() \
  if (!Begin()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(IconsGL, AnObjectIconIsSeenByItsBoxAndLandsOnItsCell) {
  BEGIN_OR_SKIP();
  AddCell(1);
  AddCell(2);
  editor->editMode = "editMesh";
  editor->polyMode = false;
  // "big" is 20 x 2 x 10: flat, seen from the front; "cap" is a half-unit
  // cube, seen from the right through a narrow view.
  Queue("lamp", 1, 1);
  Queue("cap", 2, 2);
  editor->panelItems[0].label = "Lamp";
  Render(7);
  EXPECT_TRUE(editor->panelItems.empty());
  const editortest::sDraw* big = recorder->Find("body");
  ASSERT_NE(big, nullptr);
  EXPECT_NEAR(big->eye.y, 8.0f, 1e-3f);
  EXPECT_NEAR(big->eye.z, -20.0f, 1e-3f);
  EXPECT_FLOAT_EQ(big->fieldOfView, 70.0f);
  EXPECT_EQ(big->shader, "ed_icon");
  const editortest::sDraw* cap = recorder->Find("cap");
  ASSERT_NE(cap, nullptr);
  EXPECT_NEAR(cap->eye.x, 50.0f, 1e-3f);
  EXPECT_LT(cap->fieldOfView, 1.0f);
  // The cells show their targets, the label given and the sizes.
  EXPECT_STREQ(ButtonTexture("gridButton1"), "rtg_icon1_tx");
  EXPECT_STREQ(ButtonTexture("gridButton2"), "rtg_icon2_tx");
  EXPECT_TRUE(FindDialog("gridDialog1")->IsVisible());
  EXPECT_EQ(TextOf("bord_text_1"), u"Lamp");
  EXPECT_EQ(TextOf("bord_textb_1"), u"20x10");
  EXPECT_EQ(TextOf("bord_text_2"), u"");
  EXPECT_NE(targets->Lookup("rtg_icon2"), nullptr);
  // The editor's view camera is back.
  EXPECT_EQ(camera->GetMode(), cManCamera::MODE_LOOKFROM);
  EXPECT_FLOAT_EQ(camera->GetFov(), editor->fieldOfView3D);
  EXPECT_EQ(shaders->GetOverride(), nullptr);
}

// The demo's parts stand on the table, their feet at the playfield's
// height: the camera is lifted to the foot and sees the part as one made at
// the origin (from 50 to its side and 20 up).
TEST_F(IconsGL, APartStandingOnTheTableIsSeenFromItsFoot) {
  BEGIN_OR_SKIP();
  AddCell(1);
  editor->editMode = "editMesh";
  editor->polyMode = false;
  sLibraryEntry entry;
  entry.path = "parts";
  entry.group = "posts";
  entry.file = "post";
  editor->groups["posts"].entries.push_back(entry);
  Queue("posts", 1, 1);
  Render(7);
  const editortest::sDraw* post = recorder->Find("post");
  ASSERT_NE(post, nullptr);
  EXPECT_NEAR(post->eye.x, 50.0f, 1e-3f);
  EXPECT_NEAR(post->eye.y, 20.0f + 108.9f, 1e-3f);
}

TEST_F(IconsGL, AFewItemsACallFromTheBack) {
  BEGIN_OR_SKIP();
  editor->editMode = "editMesh";
  const int32_t level = camera->GetLevel();
  // Nothing pending: the camera is not touched.
  camera->SetMode(cManCamera::MODE_TOPDOWN);
  Render(7);
  EXPECT_EQ(camera->GetMode(), cManCamera::MODE_TOPDOWN);
  // A share of 0 draws nothing but leaves the view camera set, where it was.
  editor->setViewCamera();
  camera->SetEyeInput({3, 40, -60});
  camera->SetPitch(30.0f);
  camera->Snap();
  const VECTOR3 eye = camera->GetEye();
  Queue("cap", 1, 40);
  Render(0);
  EXPECT_NEAR(camera->GetEye().Sub(eye).Length(), 0.0f, 1e-4f);
  EXPECT_TRUE(recorder->draws.empty());
  EXPECT_EQ(editor->panelItems.size(), 40u);
  EXPECT_EQ(camera->GetMode(), cManCamera::MODE_LOOKFROM);
  EXPECT_EQ(camera->GetLevel(), level);
  // 40 items take six calls of 7, the last numbers first.
  int32_t calls = 0;
  std::vector<int32_t> left;
  while (!editor->panelItems.empty() && calls < 10) {
    Render(7);
    ++calls;
    left.push_back(static_cast<int32_t>(editor->panelItems.size()));
  }
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(left, (std::vector<int32_t>{33, 26, 19, 12, 5, 0}));
  EXPECT_NEAR(camera->GetEye().Sub(eye).Length(), 0.0f, 1e-4f);
  EXPECT_EQ(camera->GetLevel(), level);
}

TEST_F(IconsGL, ItemsBeyondThePageAreDrawnButTouchNoCell) {
  BEGIN_OR_SKIP();
  AddCell(41);
  editor->editMode = "editMesh";
  Queue("cap", 41, 41);
  Render(7);
  EXPECT_FALSE(recorder->Named("cap").empty());
  EXPECT_STREQ(ButtonTexture("gridButton41"), "");
  EXPECT_FALSE(FindDialog("gridDialog41")->IsVisible());
  EXPECT_EQ(TextOf("bord_textb_41"), u"");
}

TEST_F(IconsGL, FlatIconsShowTheCellsColourOrTheirPicture) {
  files.Add("object/editor/shapes/square.sv", R"(<svg><curve><point value="M"/><point value="0"/>
    <point value="0"/><point value="L"/><point value="100"/><point value="0"/><point value="L"/><point value="100"/>
    <point value="100"/><point value="Z"/></curve></svg>)");
  files.Add("object/editor/pictures/pf_512x512_b.tga", test2d::MakeTGA(8, 8));
  std::string library = R"(<library><group id="rivovid" path="fixture"><entry file="table"/></group>
    <paint id="playfield" path="pictures"><entry file="pf_512x512_b"/></paint><paint id="shape" path="shapes">)";
  for (int32_t i = 0; i < 9; ++i) library += R"(<entry file="square"/>)";
  library += "</paint></library>";
  if (!BeginWith(library)) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  recorder = std::make_unique<RecordingList>(editor.get(), shaders.get());
  editor->ensureSimpleQuad(512, 512);
  editor->polyMode = true;
  // A colour page: shape 8 in the palette colour of the item's value.
  editor->editMode = "editColorBGRD";
  sPanelItem item;
  item.number = 1;
  item.value = 5;
  editor->panelItems.push_back(item);
  Render(7);
  const editortest::sDraw* fill = recorder->Find("poly8_msh");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->shader, "linecol");
  const uint32_t colour = editor->palette[5];
  EXPECT_FLOAT_EQ(fill->lineColor[0], static_cast<float>((colour >> 16) & 255) / 256.0f);
  EXPECT_FLOAT_EQ(fill->lineColor[2], static_cast<float>(colour & 255) / 256.0f);
  // Laid in the x-z plane, turned to face the camera down the z axis.
  EXPECT_FLOAT_EQ(fill->matrix.m[0], 10.0f);
  EXPECT_FLOAT_EQ(fill->matrix.m[6], -10.0f);
  EXPECT_FLOAT_EQ(fill->matrix.m[9], 10.0f);
  EXPECT_FLOAT_EQ(fill->eye.z, -130.0f);
  const editortest::sDraw* border = recorder->Find("poly8_stroke_1_msh");
  ASSERT_NE(border, nullptr);
  EXPECT_FLOAT_EQ(border->lineColor[0], 0.0f);
  EXPECT_FLOAT_EQ(border->lineColor[3], 0.99609375f);
  // An artwork page: the picture on its quad, in white.
  editor->editMode = "editArtwork";
  item.value = 0;
  editor->panelItems.push_back(item);
  Render(7);
  const editortest::sDraw* picture = recorder->Find("simpleQuad512x512_msh");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->shader, "linetx");
  EXPECT_FLOAT_EQ(picture->lineColor[1], 255.0f / 256.0f);
  // A page item without a picture is dropped without costing the call.
  item.value = 7;
  editor->panelItems.push_back(item);
  editor->panelItems.push_back(item);
  Render(1);
  EXPECT_TRUE(editor->panelItems.empty());
}

TEST_F(IconsGL, SideWallColoursReachTheirShadersByTheByte) {
  BEGIN_OR_SKIP();
  const std::string wall = R"(<?xml version="1.0" encoding="utf-8"?>
<shader><uniforms><vec4 name="color1"/><vec4 name="color2"/><vec4 name="color3"/></uniforms>
  <vertex>gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));</vertex>
  <pixel>gl_FragColor = color1 + color2 + color3;</pixel></shader>)";
  files.Add("shader/sidewall2.cxsh", wall);
  cShader* shader = shaders->GetShader("shader/", "sidewall2", 1);
  ASSERT_NE(shader, nullptr);
  editor->sideBoxColors[1][0] = 0xFFFF0000u;
  editor->sideBoxColors[1][2] = 0x80000001u;
  editor->updatePanels(0.016f);
  float value[4] = {};
  ASSERT_TRUE(shader->findVariable("color1")->getFloat4(value, 0));
  EXPECT_FLOAT_EQ(value[0], 0.99609375f);
  EXPECT_FLOAT_EQ(value[1], 0.0f);
  EXPECT_FLOAT_EQ(value[3], 0.99609375f);
  ASSERT_TRUE(shader->findVariable("color3")->getFloat4(value, 0));
  EXPECT_FLOAT_EQ(value[2], 0.00390625f);
  EXPECT_FLOAT_EQ(value[3], 0.5f);
}

}  // namespace
}  // namespace zqv
