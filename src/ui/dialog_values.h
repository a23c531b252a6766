// Readers of the value texts of the dialog files: rectangles, vectors and
// colours whose numeric pieces are expressions, and alignment words.
#pragma once

#include <cstdint>

#include "draw2d/text_align.h"
#include "ui/dialog_geometry.h"

namespace zqv {

// Alignment bits of controls, sprites and texts. The dialog files add the
// ratio modes and a few words of their own.
enum DIALOG_ALIGN : uint32_t {
  DIALOG_ALIGN_LEFT = 0x1,
  DIALOG_ALIGN_RIGHT = 0x2,
  DIALOG_ALIGN_TOP = 0x4,
  DIALOG_ALIGN_BOTTOM = 0x8,
  DIALOG_ALIGN_VCENTER = 0x10,
  DIALOG_ALIGN_HCENTER = 0x20,
  DIALOG_ALIGN_SAMEW = 0x40,          // text: tabular figures
  DIALOG_ALIGN_FWIDTH = 0x80,         // layout ratio from the width
  DIALOG_ALIGN_FHEIGHT = 0x100,       // layout ratio from the height; text: forced size
  DIALOG_ALIGN_CENTER = 0x200,        // the grid's sort order
  DIALOG_ALIGN_NOPIXELALIGN = 0x400,  // sprites keep unsnapped coordinates
};

// "a,b,c,d": each piece an expression. Null gives 0,0,0,0; a text without
// pieces 0,0,1,1; a piece that yields a vector gives all four values at once.
sDialogRect& ParseDimension(sDialogRect& out, const char* text);
// "x,y", or a piece that yields a 2-vector. Null gives 0,0.
sDialogPoint& ParseVector(sDialogPoint& out, const char* text);
// "#RRGGBB", "#RRGGBBAA" or "r,g,b,a" on the 0..255 scale, not clamped.
// Null gives 0,0,0,0; missing pieces stay 255.
sDialogColor& ParseColor(sDialogColor& out, const char* text);
// Words joined by "|", any case; unknown words add nothing. Null gives 0.
uint32_t ParseAlignFlags(const char* text);
// ParseTextAlignFlags, for texts, lives with the text drawing.
// b as fractions of a; a component over a zero span is 0.
sDialogRect& RectToRelative(sDialogRect& out, const sDialogRect& a, const sDialogRect& b);

}  // namespace zqv
