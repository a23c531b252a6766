#include "ui/controls/dialog_border.h"

#include <string>

#include "ui/controls/dialog_image.h"
#include "ui/dialog_values.h"

namespace zqv {

namespace {

const char* const kPieceNames[cDialogBorder::PIECE_COUNT] = {"LT", "RT", "MT", "LB", "RB", "MB", "LC", "RC", "MC"};

const uint32_t kPieceAlign[cDialogBorder::PIECE_COUNT] = {
    DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP,        DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_TOP,
    DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_TOP,     DIALOG_ALIGN_LEFT | DIALOG_ALIGN_BOTTOM,
    DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_BOTTOM,    DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_BOTTOM,
    DIALOG_ALIGN_LEFT | DIALOG_ALIGN_VCENTER,    DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_VCENTER,
    DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER,
};

// Edges and centre stretch; corners keep their natural size.
bool PieceStretches(int32_t piece) { return piece == cDialogBorder::MT || piece >= cDialogBorder::MB; }

}  // namespace

const char* cDialogBorder::PieceName(PIECE piece) { return kPieceNames[piece]; }

cDialogBorder::cDialogBorder() { Construct(); }

cDialogBorder::cDialogBorder(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogBorder::Construct() {
  for (int32_t i = 0; i < PIECE_COUNT; ++i) {
    auto* piece = new cDialogImage(kPieceNames[i]);
    piece->SetAlign(kPieceAlign[i]);
    piece->SetStretch(PieceStretches(i));
    pieces[i] = piece;
    AddChild(piece, false);
  }
  SetFocusFlag(false);
  SetEnable(true);
  borderType = DIALOG_BORDER_CLOSE;
}

int32_t cDialogBorder::Update(float frameTime) {
  (void)frameTime;
  return 0;
}

void cDialogBorder::SetTexture(const char* baseName) {
  if (textureName.Equals(baseName)) return;
  // Without a base name the pieces show nothing.
  for (int32_t i = 0; i < PIECE_COUNT; ++i) {
    pieces[i]->SetTexture(baseName != nullptr ? (std::string(baseName) + kPieceNames[i]).c_str() : "");
  }
  QueueEvent("changed");
  QueueEvent("onChangedTexture");
  textureName.Set(baseName);
}

bool cDialogBorder::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (kind == DIALOG_PROPERTY_TEXT && (property == "image" || property == "texture")) {
    SetTexture(static_cast<const char*>(value));
    return true;
  }
  return false;
}

void cDialogBorder::Place(PIECE piece, float x0, float y0, float x1, float y1) {
  pieces[piece]->SetDimension(x0, y0, x1, y1);
  pieces[piece]->UpdateDimension(false);
}

sDialogRect cDialogBorder::Scaled(PIECE piece, float w, float h) {
  sDialogRect r;
  RectToRelative(r, baseRect, pieces[piece]->GetBaseDimension());
  return sDialogRect{r.left * w, r.top * h, r.right * w, r.bottom * h};
}

void cDialogBorder::UpdateLayout() {
  const sDialogRect& d = dimension;
  const float w = d.right - d.left;
  const float h = d.bottom - d.top;

  if ((borderType & DIALOG_BORDER_CENTER) != 0) {
    for (int32_t i = 0; i < PIECE_COUNT; ++i) pieces[i]->SetVisible(i == MC, true);
    if ((borderType & DIALOG_BORDER_CLOSE) != 0) {
      Place(MC, d.left, d.top, d.right, d.bottom);
    } else if ((borderType & DIALOG_BORDER_OPEN) != 0) {
      Place(MC, -w, 0.0f, 2.0f * w, h);
    }
    return;
  }

  if ((borderType & DIALOG_BORDER_CLOSE) != 0) {
    sCorners c = PlaceCorners(0.0f, w, w, h);
    Place(MT, c.lt.right, c.lt.top, c.rt.left, c.rt.bottom);
    Place(LC, c.lt.left, c.lt.bottom, c.lb.right, c.lb.top);
    Place(RC, c.rt.left, c.rt.bottom, c.rb.right, c.rb.top);
    Place(MC, c.lt.right, c.lt.bottom, c.rb.left, c.rb.top);
    Place(MB, c.lb.right, c.rb.top, c.rb.left, c.rb.bottom);
    return;
  }

  if ((borderType & DIALOG_BORDER_OPEN) != 0) {
    // The corners sit outside the frame, so the band reaches past its sides.
    sCorners c = PlaceCorners(-w, 2.0f * w, w, h);
    Place(MT, c.lt.left, c.lt.top, c.rt.right, c.rt.bottom);
    Place(MC, c.lt.left, c.lt.bottom, c.rb.right, c.rb.top);
    Place(MB, c.lb.left, c.rb.top, c.rb.right, c.rb.bottom);
    for (PIECE hidden : {LT, RT, LB, RB, LC, RC}) pieces[hidden]->SetVisible(false, true);
  }
}

cDialogBorder::sCorners cDialogBorder::PlaceCorners(float left, float right, float w, float h) {
  Place(LT, left, 0.0f, w, h);
  Place(RT, right, 0.0f, w, h);
  Place(LB, left, h, w, h);
  Place(RB, right, h, w, h);
  return sCorners{Scaled(LT, w, h), Scaled(RT, w, h), Scaled(LB, w, h), Scaled(RB, w, h)};
}

}  // namespace zqv
