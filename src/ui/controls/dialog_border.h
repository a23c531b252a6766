// The border: a frame of any size from nine pictures named after one base
// name. The corners keep their natural size; the edges and the centre
// stretch between them. "open" lets the band reach past the frame's sides,
// "center" shows the centre piece alone.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;

// Bits of a border's type.
enum DIALOG_BORDER_TYPE : uint32_t {
  DIALOG_BORDER_OPEN = 0x2,
  DIALOG_BORDER_CLOSE = 0x4,
  DIALOG_BORDER_CENTER = 0x8,
};

class cDialogBorder : public cDialogProxy<cDialogBorder, DIALOG_TYPE_BORDER> {
 public:
  // The pieces in child order.
  enum PIECE : int32_t { LT, RT, MT, LB, RB, MB, LC, RC, MC, PIECE_COUNT };

  cDialogBorder();
  explicit cDialogBorder(const char* controlName);

  void UpdateLayout() override;
  int32_t Update(float frameTime) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Each piece shows the base name followed by the piece's name ("LT" ...);
  // a new name queues "changed" and "onChangedTexture".
  void SetTexture(const char* baseName);
  const char* GetTexture() const { return textureName.Get(); }
  void SetBorderType(uint32_t value) { borderType = value; }
  uint32_t GetBorderType() const { return borderType; }
  cDialogImage* GetPiece(PIECE piece) const { return pieces[piece]; }

  static const char* PieceName(PIECE piece);

  cOwnedText textureName;
  cDialogImage* pieces[PIECE_COUNT] = {};
  uint32_t borderType = DIALOG_BORDER_CLOSE;

 private:
  void Construct();
  // Gives the piece its dimension and lays it out at once.
  void Place(PIECE piece, float x0, float y0, float x1, float y1);
  // A piece's drawn rectangle as fractions of the border times w and h.
  sDialogRect Scaled(PIECE piece, float w, float h);
  // The four corners at the given left and right offsets, laid out, and
  // their drawn rectangles scaled as above.
  struct sCorners {
    sDialogRect lt, rt, lb, rb;
  };
  sCorners PlaceCorners(float left, float right, float w, float h);
};

}  // namespace zqv
