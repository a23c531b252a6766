// Small dialogs of images, a button and a border, and of the option
// controls, drawn for real into a render target (Mesa under Xvfb) and read
// back. With ZQV_UI_DUMP set to a folder, the targets are also written
// there ("widgets.tga", "options.tga", "texts.tga") for a look.
#include <cstdlib>
#include <fstream>

#include "draw2d/draw2d_gl_support.h"
#include "draw2d/font_manager.h"
#include "gfx/render_target.h"
#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_dyn_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"
#include "ui/settings/dialog_settings.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

struct WidgetsGL : Draw2DGL {
  void TearDown() override {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    GetDialogFrameworkSettings() = sDialogFrameworkSettings{};
    Draw2DGL::TearDown();
  }
  // Rows from the top, as Pixels gives them, written as a 32-bit TGA.
  static void Dump(const std::vector<uint8_t>& rgba, const char* name) {
    const char* folder = std::getenv("ZQV_UI_DUMP");
    if (folder == nullptr) return;
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    uint8_t header[18] = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWidth & 0xFF, kWidth >> 8, kHeight & 0xFF, kHeight >> 8, 32, 0x28};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      const char bgra[4] = {static_cast<char>(rgba[i + 2]), static_cast<char>(rgba[i + 1]), static_cast<char>(rgba[i]),
                            static_cast<char>(rgba[i + 3])};
      out.write(bgra, 4);
    }
  }
  // Off-screen targets are drawn flipped against the back buffer (ready to
  // be sampled as a texture), so their first stored row is the top.
  static std::vector<uint8_t> TargetRows() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }
  cDialog* MakeRoot() {
    cDialog* root = new cDialog("root");
    TopLevelDialogs().push_back(root);
    root->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    return root;
  }
  // The root drawn into a fresh target; the pixels, rows from the top.
  std::vector<uint8_t> DrawIntoTarget(cDialog* root, const char* targetName) {
    cRenderTarget* target = kernel->m_manRenderTarget->Add(targetName, kWidth, kHeight, 2);
    EXPECT_NE(target, nullptr);
    if (target == nullptr) return {};
    BeginFrame();
    root->RenderDialogToTarget(1.0f / 60.0f, target);
    Device()->SetRenderTarget(target);
    std::vector<uint8_t> pixels = TargetRows();
    Device()->RestorePreviousRenderTarget();
    EndFrame();
    return pixels;
  }
  static std::vector<uint8_t> At(const std::vector<uint8_t>& rgba, int32_t x, int32_t y) {
    auto at = rgba.begin() + (static_cast<ptrdiff_t>(y) * kWidth + x) * 4;
    return std::vector<uint8_t>(at, at + 4);
  }
};

TEST_F(WidgetsGL, ImagesAButtonAndABorderDrawIntoATarget) {
  REQUIRE_CONTEXT();
  SolidTexture("back", 20, 30, 60);
  SolidTexture("red", 255, 0, 0, 255, 64);
  SolidTexture("green", 0, 255, 0, 255, 64);
  SolidTexture("up", 255, 255, 0, 255, 64);
  for (const char* corner : {"frameLT", "frameRT", "frameLB", "frameRB"}) SolidTexture(corner, 255, 255, 255, 255, 32);
  for (const char* edge : {"frameMT", "frameMB", "frameLC", "frameRC"}) SolidTexture(edge, 128, 128, 128, 255, 32);
  SolidTexture("frameMC", 0, 0, 255);

  cDialog* root = MakeRoot();
  auto* back = new cDialogImage("back");
  root->AddChild(back, true);
  back->SetStretch(true);
  back->SetTexture("back");
  // 320 x 240 against the 1024 x 768 reference: 64 texels are 20 pixels.
  auto* red = new cDialogImage("red");
  root->AddChild(red, true);
  red->SetTexture("red");
  red->SetDimension(0.1f, 0.1f, 1.0f, 1.0f);
  auto* turned = new cDialogImage("turned");
  root->AddChild(turned, true);
  turned->SetTexture("green");
  turned->SetDimension(0.1f, 0.5f, 1.0f, 1.0f);
  turned->SetRotation(45.0f);
  auto* dimmed = new cDialogImage("dimmed");
  root->AddChild(dimmed, true);
  dimmed->SetTexture("red");
  dimmed->SetDimension(0.3f, 0.1f, 1.0f, 1.0f);
  dimmed->SetDisabled(true);
  auto* button = new cDialogButton("play");
  root->AddChild(button, true);
  button->SetTexture("up");
  button->SetDimension(0.3f, 0.5f, 1.0f, 1.0f);
  auto* border = new cDialogBorder("frame");
  root->AddChild(border, true);
  border->SetTexture("frame");
  border->SetDimension(0.5f, 0.25f, 0.9f, 0.75f);

  std::vector<uint8_t> pixels = DrawIntoTarget(root, "ui");
  ASSERT_FALSE(pixels.empty());
  Dump(pixels, "widgets.tga");

  EXPECT_EQ(At(pixels, 5, 230), RGBA(20, 30, 60)) << "the stretched background";
  EXPECT_EQ(At(pixels, 32 + 10, 24 + 10), RGBA(255, 0, 0)) << "the red square, 20 pixels from (32, 24)";
  EXPECT_EQ(At(pixels, 32 + 25, 24 + 10), RGBA(20, 30, 60)) << "and nothing past its 20 pixels";
  EXPECT_EQ(At(pixels, 96 + 10, 24 + 10), RGBA(127, 0, 0)) << "the disabled one at half brightness";
  EXPECT_EQ(At(pixels, 96 + 10, 120 + 10), RGBA(255, 255, 0)) << "the button's normal picture";
  // The green square turned 45 degrees about its centre (42, 130): a
  // diamond reaching 14 pixels out along the axes.
  EXPECT_EQ(At(pixels, 42 + 12, 130), RGBA(0, 255, 0));
  EXPECT_EQ(At(pixels, 32 + 1, 120 + 1), RGBA(20, 30, 60)) << "the square's old corner is empty";
  // The border spans (160, 60) to (288, 180) with 10-pixel corners.
  EXPECT_EQ(At(pixels, 162, 62), RGBA(255, 255, 255)) << "top-left corner";
  EXPECT_EQ(At(pixels, 285, 177), RGBA(255, 255, 255)) << "bottom-right corner";
  EXPECT_EQ(At(pixels, 224, 63), RGBA(128, 128, 128)) << "top edge";
  EXPECT_EQ(At(pixels, 224, 120), RGBA(0, 0, 255)) << "centre";
  EXPECT_EQ(At(pixels, 295, 120), RGBA(20, 30, 60)) << "outside the frame";
  EXPECT_EQ(Sprites()->GetLayer(), 0) << "the dialog layer is lowered again";
}

TEST_F(WidgetsGL, ProgressBarSliderAndCheckboxDrawIntoATarget) {
  REQUIRE_CONTEXT();
  SolidTexture("bar_back", 90, 90, 90, 255, 16);
  SolidTexture("bar_fill", 0, 200, 0, 255, 16);
  SolidTexture("on", 255, 255, 0, 255, 64);
  SolidTexture("off", 80, 0, 0, 255, 64);
  cDialog* root = MakeRoot();
  // 256 x 32 texels stretched over the bar's rectangle: 80 x 10 pixels.
  auto* bar = new cDialogProgressBar("bar");
  root->AddChild(bar, true);
  bar->SetDimension(0.1f, 0.1f, 0.35f, 0.1f + 10.0f / kHeight);
  for (cDialogImage* image : {bar->GetBackground(), bar->GetForeground()}) {
    image->SetStretch(true);
    image->SetDimension(0.0f, 0.0f, 0.25f, 10.0f / kHeight);
  }
  bar->GetBackground()->SetTexture("bar_back");
  bar->GetForeground()->SetTexture("bar_fill");
  bar->SetValue(0.5f);

  auto* slider = new cDialogSlider("volume");
  root->AddChild(slider, true);
  slider->SetDimension(0.1f, 0.5f, 1.0f, 1.0f);
  slider->GetLineBackground()->SetStretch(true);
  slider->GetLineBackground()->SetDimension(0.0f, 0.0f, 0.5f, 6.0f / kHeight);
  slider->GetLineBackground()->SetTexture("bar_back");
  slider->GetKnob()->SetTexture("on");
  slider->SetValue(5.0f, false, false);

  auto* box = new cDialogCheckbox("box");
  root->AddChild(box, true);
  box->SetDimension(0.6f, 0.1f, 1.0f, 1.0f);
  box->GetCheckImage()->SetTexture("on");
  box->GetNotCheckImage()->SetTexture("off");
  box->SetChecked(true, false, false);
  auto* unchecked = new cDialogCheckbox("unchecked");
  root->AddChild(unchecked, true);
  unchecked->SetDimension(0.8f, 0.1f, 1.0f, 1.0f);
  unchecked->GetCheckImage()->SetTexture("on");
  unchecked->GetNotCheckImage()->SetTexture("off");
  unchecked->SetChecked(false, false, false);

  // The slider places its knob in one frame; it is laid out there in the next.
  BeginFrame();
  root->UpdateFrame(1.0f / 60.0f);
  Sprites()->Render(true, false);
  EndFrame();
  std::vector<uint8_t> pixels = DrawIntoTarget(root, "options");
  ASSERT_FALSE(pixels.empty());
  Dump(pixels, "options.tga");

  EXPECT_EQ(At(pixels, 32 + 10, 24 + 5), RGBA(0, 200, 0)) << "the filled half of the bar";
  EXPECT_EQ(At(pixels, 32 + 70, 24 + 5), RGBA(90, 90, 90)) << "the empty half";
  // The line runs from 32 to 192 at y 120; the 20-pixel knob sits at the
  // middle of its travel, x 112.
  EXPECT_EQ(At(pixels, 112, 122), RGBA(255, 255, 0)) << "the knob at 5 of 10";
  EXPECT_EQ(At(pixels, 40, 122), RGBA(90, 90, 90)) << "the line";
  EXPECT_EQ(At(pixels, 192 + 10, 24 + 10), RGBA(255, 255, 0)) << "checked";
  EXPECT_EQ(At(pixels, 256 + 10, 24 + 10), RGBA(80, 0, 0)) << "not checked";
}

// Labels in an outline font (DejaVu Sans from the installed package) and a
// dynamic button with its caption.
TEST_F(WidgetsGL, LabelsAndADynamicButtonDrawTheirTexts) {
  REQUIRE_CONTEXT();
  if (!AddDejaVu("DejaVuSans.ttf", "sans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  kernel->m_manFont = new cManFont();
  ASSERT_NE(kernel->m_manFont->CreateFont("fonts/", "sans"), nullptr);
  SolidTexture("back", 20, 30, 60);
  for (const char* piece : {"btnLT", "btnRT", "btnLB", "btnRB", "btnMT", "btnMB", "btnLC", "btnRC"}) {
    SolidTexture(piece, 200, 200, 200, 255, 16);
  }
  SolidTexture("btnMC", 0, 90, 0);

  cDialog* root = MakeRoot();
  root->SetDefaultFontName("sans");
  auto* back = new cDialogImage("back");
  root->AddChild(back, true);
  back->SetStretch(true);
  back->SetTexture("back");
  auto* title = new cDialogText("title");
  root->AddChild(title, true);
  title->SetDimension(0.05f, 0.05f, 0.95f, 0.3f);
  title->SetText(u"Rivovid ^1Pinball");
  title->SetScale(2.0f);
  title->SetColor(sDialogColor{255.0f, 255.0f, 0.0f, 255.0f});
  auto* play = new cDialogDynButton("play");
  root->AddChild(play, true);
  play->SetPixelSize(512.0f, 192.0f);
  play->SetDimension(0.25f, 0.5f, 0.75f, 0.75f);
  play->SetTexture("btn");
  play->SetLabel("PLAY");
  play->GetLabel()->SetAlign(0x30);
  play->GetLabel()->SetDimension(0.5f, 0.5f, 1.0f, 1.0f);

  // The button's borders lay their pieces out in the first frame.
  BeginFrame();
  root->UpdateFrame(1.0f / 60.0f);
  Sprites()->Render(true, false);
  EndFrame();
  std::vector<uint8_t> pixels = DrawIntoTarget(root, "texts");
  ASSERT_FALSE(pixels.empty());
  Dump(pixels, "texts.tga");

  // Glyph pixels: the colour's channels above 200 where it has them, the
  // others below 60 (edges are smoothed).
  auto count = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::vector<uint8_t>& colour) {
    int32_t found = 0;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) {
        std::vector<uint8_t> p = At(pixels, x, y);
        bool match = true;
        for (int32_t c = 0; c < 3; ++c) match = match && (colour[c] == 255 ? p[c] > 200 : p[c] < 60);
        found += match ? 1 : 0;
      }
    }
    return found;
  };
  EXPECT_GT(count(16, 12, 95, 40, RGBA(255, 255, 0)), 20) << "the yellow title";
  EXPECT_GT(count(100, 12, 180, 40, RGBA(255, 0, 0)), 20) << "its red second word";
  EXPECT_EQ(count(100, 12, 180, 40, RGBA(255, 255, 0)), 0) << "after the colour code";
  // The button spans (80, 120) to (240, 180) with a 5-pixel frame.
  EXPECT_GT(count(140, 140, 180, 160, RGBA(255, 255, 255)), 10) << "the white caption over the button";
  EXPECT_EQ(At(pixels, 100, 130), RGBA(0, 90, 0)) << "the button's centre piece";
  EXPECT_EQ(At(pixels, 82, 150), RGBA(200, 200, 200)) << "its frame";
  delete kernel->m_manFont;
  kernel->m_manFont = nullptr;
}

}  // namespace
