// The image control through the quads it queues: pictures found by name
// (atlas items first), natural size and stretching, colour, flips, the
// pivot, flashing, and the pointer limited to opaque texels.
#include "ui/controls/dialog_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/clock.h"
#include "support/log_capture.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogImage : public WidgetFixture {
 protected:
  cDialogImage* AddImage(const char* picture, const sDialogRect& rect, cDialogBase* parent = nullptr) {
    auto* image = AddTo<cDialogImage>(parent != nullptr ? parent : m_root, "pic");
    image->SetTexture(picture);
    image->SetDimension(rect);
    return image;
  }
  // The one quad of the frame.
  sQueuedQuad OnlyQuad() {
    std::vector<sQueuedQuad> quads = Quads();
    EXPECT_EQ(quads.size(), 1u);
    return quads.empty() ? sQueuedQuad{} : quads.front();
  }
};

TEST_F(DialogImage, ATextureDrawsAtItsNaturalSizeAndHoldsOneReference) {
  cTexture* texture = MakeTexture("tex", 64, 32);
  const int32_t loaded = texture->GetRefCount();
  cDialogImage* image = AddImage("tex", {0.25f, 0.25f, 0.5f, 0.5f});
  EXPECT_EQ(texture->GetRefCount(), loaded + 1);
  Frame();
  sQueuedQuad quad = OnlyQuad();
  ExpectRect(quad.rect, {0.25f, 0.25f, 0.25f + 64.0f / 1024, 0.25f + 32.0f / 768}, "natural size");
  EXPECT_EQ(quad.colour, 0xFFFFFFFFu);
  EXPECT_EQ(quad.sprite->GetTexture(0), texture);
  EXPECT_EQ(quad.sprite->GetBlendMode(), 1) << "the dialog sets' blend type";
  ExpectRect(image->GetBaseDimension(), quad.rect, "the drawn rectangle");

  // The same name again does not load again.
  EXPECT_EQ(image->flags, 0u);
  EXPECT_TRUE(image->SetTexture("tex"));
  EXPECT_EQ(image->flags, 0u) << "no layout was asked for";
  ClearQueued();
  EXPECT_EQ(texture->GetRefCount(), loaded + 1);

  image->SetScale(2.0f);
  Frame();
  EXPECT_NEAR(OnlyQuad().rect.Width(), 128.0f / 1024, 1e-6f) << "scaled with the world scale";

  ClearQueued();
  m_root->RemoveChild(image);
  delete image;
  EXPECT_EQ(texture->GetRefCount(), loaded) << "the destructor releases the texture";
}

TEST_F(DialogImage, ADirectTextureIsDrawnInPlaceOfTheNamedOneAtItsSize) {
  MakeTexture("tex", 64, 32);
  cTexture* picture = MakeTexture("picture", 8, 8);
  const int32_t held = picture->GetRefCount();
  cDialogImage* image = AddImage("tex", {0.25f, 0.25f, 0.5f, 0.5f});
  image->SetDirectTexture(picture);
  Frame();
  sQueuedQuad quad = OnlyQuad();
  EXPECT_EQ(quad.sprite->GetTexture(0), picture);
  ExpectRect(quad.rect, {0.25f, 0.25f, 0.25f + 64.0f / 1024, 0.25f + 32.0f / 768}, "the named picture's size");
  ClearQueued();
  EXPECT_EQ(picture->GetRefCount(), held) << "not held by the control";
  image->SetDirectTexture(nullptr);
  Frame();
  EXPECT_NE(OnlyQuad().sprite->GetTexture(0), picture);
  ClearQueued();
}

TEST_F(DialogImage, NoImageAndEmptyNames) {
  MakeTexture("tex", 8, 8);
  LogCapture log(LOG_WARNING);
  cDialogImage* image = AddImage("tex", {0.25f, 0.25f, 0.5f, 0.5f});
  Frame();
  sDialogRect drawn = image->GetBaseDimension();

  EXPECT_FALSE(image->SetTexture("noimage"));
  EXPECT_FALSE(image->HasPicture());
  Frame();
  EXPECT_TRUE(Quads().empty());
  ExpectRect(image->GetBaseDimension(), drawn, "kept");
  image->Update(0.0f);
  EXPECT_EQ(PostUpdateCallbacks().size(), 1u) << "\"noimage\" still takes part in the pointer handling";
  PostUpdateCallbacks().clear();

  EXPECT_FALSE(image->SetTexture(""));
  image->flashingAngle = 1.0f;
  image->Update(0.5f);
  EXPECT_TRUE(PostUpdateCallbacks().empty()) << "an empty name does not";
  EXPECT_EQ(image->flashingAngle, 1.0f) << "and does not advance its flashing";
  std::string lines = log.Take();
  EXPECT_EQ(lines.find("Search failed"), std::string::npos) << lines;
}

TEST_F(DialogImage, AMissingPictureLogsAndIsTriedAgainLazily) {
  LogCapture log(LOG_WARNING);
  cDialogImage* image = AddImage("later", {0.25f, 0.25f, 0.5f, 0.5f});
  EXPECT_FALSE(image->HasPicture());
  Frame();
  EXPECT_TRUE(Quads().empty());
  MakeTexture("later", 16, 16);
  Frame();
  EXPECT_TRUE(image->HasPicture()) << "the update loads it once it exists";
  EXPECT_EQ(Quads().size(), 1u);
  std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "cDialogImage]Search failed [later]"), 2u) << "at the set and at each retry\n"
                                                                                << lines;
}

TEST_F(DialogImage, AtlasItemsComeFirstAndHoldTheirAtlas) {
  MakeTexture("shared", 4, 4);
  cAtlasMap* atlas = MakeAtlas("atlas", "atlas_page", 256, 128, {{"shared", 64, 32, 32, 16}});
  ASSERT_NE(atlas, nullptr);
  cDialogImage* image = AddImage("shared", {0.5f, 0.5f, 0.75f, 0.75f});
  EXPECT_NE(image->GetAtlasItem(), nullptr) << "the atlas wins over a texture of the same name";
  EXPECT_EQ(atlas->GetRefCount(), 1);
  Frame();
  sQueuedQuad quad = OnlyQuad();
  ExpectRect(quad.rect, {0.5f, 0.5f, 0.5f + 32.0f / 1024, 0.5f + 16.0f / 768}, "item at its natural size");
  EXPECT_NEAR(quad.uLeft, 64.0f / 256, 1e-6f);
  EXPECT_NEAR(quad.vTop, 32.0f / 128, 1e-6f);
  EXPECT_NEAR(quad.uRight, 96.0f / 256, 1e-6f);
  EXPECT_NEAR(quad.vBottom, 48.0f / 128, 1e-6f);

  // A picture on its way out is not taken.
  m_kernel->m_manAtlasMap->ClearUp(atlas);
  EXPECT_FALSE(image->LoadResources());
  EXPECT_EQ(atlas->GetRefCount(), 0) << "released when loading again";

  cTexture* texture = MakeTexture("plain", 4, 4);
  m_kernel->m_manTexture->ClearUp(texture);
  EXPECT_FALSE(image->SetTexture("plain"));
}

TEST_F(DialogImage, AtlasItemsSizeControlsAndAnswerTheOpaqueTest) {
  // A 4 x 2 page: the left half transparent, the right half opaque; the
  // atlas was authored for a 512 x 384 screen.
  std::vector<uint8_t> page;
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) page.insert(page.end(), {255, 255, 255, static_cast<uint8_t>(x < 2 ? 0 : 255)});
  }
  MakeAtlas("small", "small_page", 4, 2, {{"clear", 0, 0, 2, 2}, {"solid", 2, 0, 2, 2}}, page,
            "width=\"512\" height=\"384\"");
  cDialog* sized = AddTo<cDialog>(m_root, "sized");
  sized->SetTextureDimension("solid", 1.5f);
  sPixelDimension pixels = sized->GetPixelSettings();
  EXPECT_EQ(pixels.width, 6.0f) << "2 pixels on a screen half as wide as the reference, times 1.5";
  EXPECT_EQ(pixels.height, 6.0f);
  sized->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
  Frame();
  EXPECT_TRUE(sized->IsOpaqueAt(sDialogPoint{0.001f, 0.001f}));
  sized->SetTextureDimension("clear", 1.0f);
  EXPECT_FALSE(sized->IsOpaqueAt(sDialogPoint{0.001f, 0.001f}));
  sized->SetTextureDimension("nothing", 1.0f);
  EXPECT_TRUE(sized->IsOpaqueAt(sDialogPoint{0.001f, 0.001f})) << "no picture: no test";
}

TEST_F(DialogImage, FlipTextsAndTheirQuads) {
  MakeTexture("tex", 8, 8);
  cDialogImage* image = AddImage("tex", {0.25f, 0.25f, 0.5f, 0.5f});
  struct Case {
    const char* text;
    int32_t bits;
  };
  for (const Case& c : {Case{"horizontal", 1}, Case{"vertical", 2}, Case{"vertical|horizontal", 3}, Case{"normal", 0},
                        Case{"sideways", 0}}) {
    image->SetFlip(7);
    EXPECT_TRUE(image->SetProperty("flip", c.text, DIALOG_PROPERTY_TEXT));
    EXPECT_EQ(image->GetFlip(), c.bits) << c.text;
  }
  image->SetFlip(DIALOG_FLIP_VERTICAL);
  Frame();
  sQueuedQuad quad = OnlyQuad();
  EXPECT_EQ(quad.uLeft, 1.0f) << "vertical mirrors left to right";
  EXPECT_EQ(quad.uRight, 0.0f);
  image->SetFlip(DIALOG_FLIP_HORIZONTAL);
  Frame();
  quad = OnlyQuad();
  EXPECT_EQ(quad.vTop, 1.0f) << "horizontal turns it upside down";
  EXPECT_EQ(quad.uLeft, 0.0f);
}

TEST_F(DialogImage, PropertiesByKind) {
  MakeTexture("a", 8, 8);
  MakeTexture("b", 8, 8);
  cDialogImage* image = AddImage("a", {0.25f, 0.25f, 0.5f, 0.5f});
  EXPECT_TRUE(image->SetProperty("texture", "b", DIALOG_PROPERTY_TEXT));
  EXPECT_EQ(image->GetTexture(), "b");
  float number = 0.5f;
  EXPECT_TRUE(image->SetProperty("image", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(image->GetScale(), 0.5f) << "a number under \"image\" is the scale";
  number = 30.0f;
  EXPECT_TRUE(image->SetProperty("rotate", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(image->GetRotation(), 30.0f);
  number = 99.0f;
  EXPECT_TRUE(image->SetProperty("alpha", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_EQ(image->GetAlpha(), 99.0f);
  EXPECT_FALSE(image->SetProperty("texture", &number, DIALOG_PROPERTY_NUMBER));
  EXPECT_FALSE(image->SetProperty("rotate", "5", DIALOG_PROPERTY_TEXT));
  float vector[4] = {1, 2, 3, 4};
  EXPECT_FALSE(image->SetProperty("image", vector, DIALOG_PROPERTY_VECTOR));
}

TEST_F(DialogImage, StretchScalesAboutTheCentreAndFitsTheRatio) {
  MakeTexture("wide", 200, 100);
  // 384 x 384 pixels: a square rectangle, the picture twice as wide.
  const sDialogRect rect{0.25f, 0.25f, 0.625f, 0.75f};
  cDialogImage* image = AddImage("wide", rect);
  image->SetStretch(true);
  Frame();
  ExpectRect(OnlyQuad().rect, rect, "scale 1 fills the rectangle");

  image->SetScale(0.5f);
  Frame();
  sQueuedQuad quad = OnlyQuad();
  EXPECT_NEAR(quad.rect.Width(), 0.0f, 1e-6f) << "scale 0.5 leaves nothing";
  EXPECT_NEAR(quad.rect.Height(), 0.0f, 1e-6f);

  image->SetScale(1.1f);
  Frame();
  quad = OnlyQuad();
  EXPECT_NEAR(quad.rect.Width(), rect.Width() * 1.2f, 1e-5f) << "the edges move, so the size grows by 2s - 1";
  EXPECT_NEAR(quad.rect.left + quad.rect.right, rect.left + rect.right, 1e-5f);

  image->SetScale(1.0f);
  image->SetStretchType(1);
  Frame();
  ExpectRect(OnlyQuad().rect, {0.25f, 0.375f, 0.625f, 0.625f}, "inside: the width kept, half the height, centred");
  image->SetStretchType(2);
  Frame();
  ExpectRect(OnlyQuad().rect, {0.0625f, 0.25f, 0.8125f, 0.75f}, "outside: twice the width");
  image->SetStretchAspectRatio(1.0f);
  Frame();
  ExpectRect(OnlyQuad().rect, rect, "a given ratio replaces the picture's");
}

TEST_F(DialogImage, ColourMultipliesDownAndDisabledHalvesTheColourOnly) {
  MakeTexture("tex", 8, 8);
  cDialog* parent = AddTo<cDialog>(m_root, "parent");
  cDialogImage* image = AddImage("tex", {0.25f, 0.25f, 0.5f, 0.5f}, parent);
  parent->SetColor(sDialogColor{255, 255, 255, 127.5f});
  image->SetColor(sDialogColor{200, 100, 50, 255});
  Frame();
  EXPECT_EQ(OnlyQuad().colour, 0x7F3264C8u);

  parent->SetDisabled(true);
  Frame();
  EXPECT_EQ(OnlyQuad().colour, 0x7F193264u) << "red, green and blue halved, alpha kept";

  parent->SetDisabled(false);
  image->SetBlend(1);
  Frame();
  sQueuedQuad quad = OnlyQuad();
  EXPECT_EQ(quad.colour, 0x7F193264u) << "blend premultiplies by alpha";
  EXPECT_EQ(quad.sprite->GetBlendMode(), 4);
}

TEST_F(DialogImage, RotationTurnsAboutThePivotAndTheRectangleFollows) {
  MakeTexture("tex", 64, 64);
  cDialogImage* image = AddImage("tex", {0.5f, 0.5f, 0.75f, 0.75f});
  image->SetRotation(90.0f);
  image->SetAxis(0.0f, 0.0f);
  Frame();
  // Counter-clockwise on screen about the top-left corner: the square now
  // stands above its old top edge.
  const sDialogRect turned{0.5f, 0.5f - 64.0f / 768, 0.5f + 64.0f / 1024, 0.5f};
  ExpectRect(OnlyQuad().rect, turned, "quad");
  ExpectRect(image->GetBaseDimension(), turned, "the rectangle after the draw");

  image->SetAxis(0.5f, 0.5f);
  image->SetRotation(180.0f);
  Frame();
  ExpectRect(OnlyQuad().rect, {0.5f, 0.5f, 0.5f + 64.0f / 1024, 0.5f + 64.0f / 768}, "about the centre");
}

TEST_F(DialogImage, FlashingFollowsTheClocksPhase) {
  MakeTexture("tex", 8, 8);
  m_kernel->m_clock = new cXClock();
  // The phase starts wherever the clock's first reading left it: frames of
  // 0.4 s move it on until it is large enough for the flash-out below.
  float phase = 0.0f;
  for (int i = 0; i < 10 && !(phase > 0.32f); ++i) {
    m_kernel->m_clock->SetFrameTime(0.4);
    m_kernel->m_clock->SetAccumulator(0.4);
    m_kernel->m_clock->Update();
    phase = m_kernel->m_clock->GetPhase();
  }
  ASSERT_GT(phase, 0.32f);

  cDialogImage* image = AddImage("tex", {0.25f, 0.25f, 0.5f, 0.5f});
  image->SetFlashing(true);
  Frame();
  float factor = std::fabs(std::cos(std::fmod(phase * 5.0f, 3.14f)));
  EXPECT_NEAR(image->GetFlashingFactor(), factor, 1e-5f);
  EXPECT_EQ(OnlyQuad().colour >> 24, static_cast<uint32_t>(255.0f * factor)) << "alpha times the factor";

  image->SetFlashingSpeed(2);
  Frame();
  EXPECT_NEAR(image->GetFlashingFactor(), std::fabs(std::cos(std::fmod(phase * 2.0f, 3.14f))), 1e-5f);

  // Switched off, it flashes out: the angle runs at ten times the phase
  // until it passes the half turn, then rests at 0.
  image->SetFlashing(false);
  Frame();
  EXPECT_NEAR(image->flashingAngle, 0.0f, 1e-6f) << "phase x 10 is past 3.14";
  EXPECT_EQ(image->GetFlashingFactor(), 1.0f);
  delete m_kernel->m_clock;
  m_kernel->m_clock = nullptr;
}

TEST_F(DialogImage, AlphaCheckTakesOnlyOpaqueTexels) {
  // Left texel transparent, right texel alpha 129.
  MakeTexture("half", 2, 1, {255, 0, 0, 0, 0, 255, 0, 129});
  cDialogImage* image = AddImage("half", {0.2f, 0.2f, 0.6f, 0.6f});
  image->SetStretch(true);
  image->pointerPress.SetClickable(true);
  image->SetAlphaCheck(true);
  NoteEvents(image, {"onClick", "onClickUp"});
  Frame();

  Click(0.3f, 0.4f);
  EXPECT_TRUE(TakeNotes().empty()) << "a transparent texel is not the picture";
  Click(0.5f, 0.4f);
  EXPECT_EQ(TakeNotes(), (Lines{"pic.onClick", "pic.onClickUp"}));

  image->SetAlphaCheck(false);
  Click(0.3f, 0.4f);
  EXPECT_EQ(TakeNotes(), (Lines{"pic.onClick", "pic.onClickUp"})) << "without alphaCheck the rectangle counts";
  cDialogImage bare;
  bare.SetAlphaCheck(true);
  EXPECT_FALSE(bare.HitTestAlpha(0.5f, 0.5f)) << "without a picture nothing is opaque";
}

TEST_F(DialogImage, HiddenWhilePressedLosesThePointer) {
  MakeTexture("tex", 8, 8);
  cDialogImage* image = AddImage("tex", {0.2f, 0.2f, 0.6f, 0.6f});
  image->SetStretch(true);
  image->pointerPress.SetClickable(true);
  NoteEvents(image, {"onClick", "onLostFocus", "onClickUp"});
  Frame();
  Touch(0, 0.4f, 0.4f);
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"pic.onClick"}));
  EXPECT_NE(image->pointerPress.CapturedPointer(), 0);

  image->SetVisible(false, true);
  EXPECT_EQ(image->pointerPress.CapturedPointer(), 0);
  EXPECT_TRUE(CapturedPointers().empty()) << "released at once";
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"pic.onLostFocus"}));

  image->SetVisible(true, true);
  Lift(0);
  Frame();
  Touch(0, 0.4f, 0.4f);
  Frame();
  ASSERT_NE(image->pointerPress.CapturedPointer(), 0);
  image->OnPropertyChanged(image, "reset", nullptr);
  EXPECT_EQ(image->pointerPress.CapturedPointer(), 0);
  EXPECT_FALSE(CapturedPointers().empty()) << "a reset forgets the pointer without releasing it";
}

}  // namespace
}  // namespace zqv
