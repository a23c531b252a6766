// The nine-slice border: the pieces' names, the closed frame keeping its
// corners' pixel size, the open band and the centre piece alone.
#include "ui/controls/dialog_border.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "ui/controls/dialog_image.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogBorder : public WidgetFixture {
 protected:
  // 16 x 16 corners, 8-pixel edges, a 4 x 4 centre.
  void MakePieces(const std::string& base, bool withCentre = true) {
    for (const char* corner : {"LT", "RT", "LB", "RB"}) MakeTexture(base + corner, 16, 16);
    for (const char* edge : {"MT", "MB", "LC", "RC"}) MakeTexture(base + edge, 8, 8);
    if (withCentre) MakeTexture(base + "MC", 4, 4);
  }
  cDialogBorder* AddBorder(const sDialogRect& rect) {
    auto* border = AddTo<cDialogBorder>(m_root, "frame");
    border->SetDimension(rect);
    return border;
  }
  sDialogRect Drawn(cDialogBorder* border, cDialogBorder::PIECE piece) {
    return border->GetPiece(piece)->GetBaseDimension();
  }
};

TEST_F(DialogBorder, NinePiecesNamedAfterTheBaseAndOneMissing) {
  MakePieces("box", false);
  cDialogBorder* border = AddBorder({0.25f, 0.25f, 0.75f, 0.75f});
  NoteEvents(border, {"changed", "onChangedTexture"});
  LogCapture log(LOG_WARNING);
  border->SetTexture("box");
  border->SetTexture("box");
  for (int32_t i = 0; i < cDialogBorder::PIECE_COUNT; ++i) {
    auto piece = static_cast<cDialogBorder::PIECE>(i);
    EXPECT_EQ(border->GetChild(i), border->GetPiece(piece));
    EXPECT_EQ(border->GetPiece(piece)->GetTexture(), std::string("box") + cDialogBorder::PieceName(piece));
    EXPECT_EQ(border->GetPiece(piece)->HasPicture(), piece != cDialogBorder::MC);
  }
  Frame();
  EXPECT_EQ(TakeNotes(), (Lines{"frame.changed", "frame.onChangedTexture"})) << "once for the same name";
  // Once when set and once more at each frame's retry, for that piece only.
  std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "cDialogImage]Search failed"), 2u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "cDialogImage]Search failed [boxMC]"), 2u) << lines;
}

TEST_F(DialogBorder, AClosedFrameKeepsItsCornersWhenResized) {
  MakePieces("box");
  cDialogBorder* border = AddBorder({0.25f, 0.25f, 0.75f, 0.75f});
  border->SetTexture("box");
  for (const sDialogRect& rect : {sDialogRect{0.25f, 0.25f, 0.75f, 0.75f}, sDialogRect{0.125f, 0.5f, 0.875f, 0.625f}}) {
    border->SetDimension(rect);
    Frame();
    const std::string at = "frame at " + std::to_string(rect.left) + "," + std::to_string(rect.top);
    ExpectRect(Drawn(border, cDialogBorder::LT), {rect.left, rect.top, rect.left + 16 * kPx, rect.top + 16 * kPy},
               at + " LT");
    ExpectRect(Drawn(border, cDialogBorder::RB),
               {rect.right - 16 * kPx, rect.bottom - 16 * kPy, rect.right, rect.bottom}, at + " RB");
    ExpectRect(Drawn(border, cDialogBorder::MC),
               {rect.left + 16 * kPx, rect.top + 16 * kPy, rect.right - 16 * kPx, rect.bottom - 16 * kPy}, at + " MC");
    ExpectRect(Drawn(border, cDialogBorder::MT),
               {rect.left + 16 * kPx, rect.top, rect.right - 16 * kPx, rect.top + 16 * kPy}, at + " MT");
    ExpectRect(Drawn(border, cDialogBorder::LC),
               {rect.left, rect.top + 16 * kPy, rect.left + 16 * kPx, rect.bottom - 16 * kPy}, at + " LC");
    EXPECT_EQ(Quads().size(), 9u);
  }
}

TEST_F(DialogBorder, CentreAloneAndTheOpenBand) {
  MakePieces("box");
  const sDialogRect rect{0.25f, 0.25f, 0.5f, 0.5f};
  cDialogBorder* border = AddBorder(rect);
  border->SetTexture("box");
  border->SetBorderType(DIALOG_BORDER_CENTER | DIALOG_BORDER_CLOSE);
  Frame();
  std::vector<sQueuedQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 1u) << "the centre piece alone";
  ExpectRect(border->GetPiece(cDialogBorder::MC)->GetDimensionRect(), rect, "with the border's own dimension");

  auto* open = AddTo<cDialogBorder>(m_root, "band");
  open->SetDimension(0.25f, 0.75f, 0.5f, 0.875f);
  open->SetTexture("box");
  open->SetBorderType(DIALOG_BORDER_OPEN);
  border->SetVisible(false, false);
  Frame();
  EXPECT_EQ(Quads().size(), 3u) << "top, centre and bottom of the band";
  for (auto hidden : {cDialogBorder::LT, cDialogBorder::RT, cDialogBorder::LB, cDialogBorder::RB, cDialogBorder::LC,
                      cDialogBorder::RC}) {
    EXPECT_FALSE(open->GetPiece(hidden)->IsVisible()) << cDialogBorder::PieceName(hidden);
  }
  // The band reaches one frame width past each side.
  sDialogRect band = Drawn(open, cDialogBorder::MC);
  EXPECT_NEAR(band.left, 0.0f, 1e-5f);
  EXPECT_NEAR(band.right, 0.75f, 1e-5f);
  EXPECT_FALSE(open->SetProperty("texture", &band.left, DIALOG_PROPERTY_NUMBER));
  EXPECT_TRUE(open->SetProperty("image", "frame", DIALOG_PROPERTY_TEXT));
  EXPECT_STREQ(open->GetTexture(), "frame");
}

}  // namespace
}  // namespace zqv
