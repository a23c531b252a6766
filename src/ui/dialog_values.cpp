#include "ui/dialog_values.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/arithmetic_expression.h"

namespace zqv {

namespace {

// The pieces between commas; runs of commas count as one separator and
// leading or trailing commas give no piece.
std::vector<std::string> SplitPieces(const char* text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ',') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += *c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// One piece: its first result, and for anything that is not taken as a
// vector the numeric field of a second run (so effects of the piece act twice).
struct sPieceValue {
  ArithmeticExpressionNode first;
  float number = 0.0f;
};

template <class TakesVector>
sPieceValue SolvePiece(const std::string& piece, TakesVector takesVector) {
  sPieceValue out;
  ArithmeticExpression expression(piece);
  expression.Solve(out.first);
  if (!takesVector(out.first)) {
    ArithmeticExpressionNode second;
    expression.Solve(second);
    out.number = static_cast<float>(second.value);
  }
  return out;
}

bool IsAnyVector(const ArithmeticExpressionNode& node) { return node.IsAnyVector(); }

// Reads up to four numbers; a vector piece gives all four and ends the text.
void ParseFour(const char* text, float values[4]) {
  std::vector<std::string> pieces = SplitPieces(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    sPieceValue piece = SolvePiece(pieces[i], IsAnyVector);
    if (piece.first.IsAnyVector()) {
      const ArithmeticExpressionNode::Vector& v = piece.first.vector;
      values[0] = v.x;
      values[1] = v.y;
      values[2] = v.z;
      values[3] = v.w;
      return;
    }
    if (i < 4) values[i] = piece.number;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two characters read as a hexadecimal number: the leading hexadecimal
// digits count, a pair that starts with another character reads as 0.
float HexPair(const char* pair) {
  int high = HexDigit(pair[0]);
  if (high < 0) return 0.0f;
  int low = HexDigit(pair[1]);
  if (low < 0) return static_cast<float>(high);
  return static_cast<float>(high * 16 + low);
}

constexpr sAlignWord kControlWords[] = {
    {"LEFT", DIALOG_ALIGN_LEFT},
    {"RIGHT", DIALOG_ALIGN_RIGHT},
    {"TOP", DIALOG_ALIGN_TOP},
    {"BOTTOM", DIALOG_ALIGN_BOTTOM},
    {"BUTTON", DIALOG_ALIGN_BOTTOM},
    {"VCENTER", DIALOG_ALIGN_VCENTER},
    {"HCENTER", DIALOG_ALIGN_HCENTER},
    {"FWIDTH", DIALOG_ALIGN_FWIDTH},
    {"FHEIGHT", DIALOG_ALIGN_FHEIGHT},
    {"CENTER", DIALOG_ALIGN_CENTER},
    {"NOPIXELALIGN", DIALOG_ALIGN_NOPIXELALIGN},
};

}  // namespace

sDialogRect& ParseDimension(sDialogRect& out, const char* text) {
  if (text == nullptr) {
    out = sDialogRect{0.0f, 0.0f, 0.0f, 0.0f};
    return out;
  }
  float values[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  ParseFour(text, values);
  out = sDialogRect{values[0], values[1], values[2], values[3]};
  return out;
}

sDialogPoint& ParseVector(sDialogPoint& out, const char* text) {
  out = sDialogPoint{0.0f, 0.0f};
  if (text == nullptr) return out;
  std::vector<std::string> pieces = SplitPieces(text);
  // Only a 2-vector is taken whole; a longer vector counts as a number.
  auto isVector2 = [](const ArithmeticExpressionNode& node) { return node.isVector2; };
  for (size_t i = 0; i < pieces.size(); ++i) {
    sPieceValue piece = SolvePiece(pieces[i], isVector2);
    if (piece.first.isVector2) {
      out = sDialogPoint{piece.first.vector.x, piece.first.vector.y};
      return out;
    }
    if (i == 0) out.x = piece.number;
    if (i == 1) out.y = piece.number;
  }
  return out;
}

sDialogColor& ParseColor(sDialogColor& out, const char* text) {
  if (text == nullptr) {
    out = sDialogColor{0.0f, 0.0f, 0.0f, 0.0f};
    return out;
  }
  out = sDialogColor{};
  size_t length = std::strlen(text);
  if (text[0] == '#' && (length == 7 || length == 9)) {
    out.r = HexPair(text + 1);
    out.g = HexPair(text + 3);
    out.b = HexPair(text + 5);
    if (length == 9) out.a = HexPair(text + 7);
    return out;
  }
  float values[4] = {out.r, out.g, out.b, out.a};
  ParseFour(text, values);
  out = sDialogColor{values[0], values[1], values[2], values[3]};
  return out;
}

uint32_t ParseAlignFlags(const char* text) {
  return ParseAlignWords(text, kControlWords, sizeof(kControlWords) / sizeof(kControlWords[0]));
}

sDialogRect& RectToRelative(sDialogRect& out, const sDialogRect& a, const sDialogRect& b) {
  float width = a.right - a.left;
  float height = a.bottom - a.top;
  sDialogRect result;
  result.left = width != 0.0f ? (b.left - a.left) / width : 0.0f;
  result.top = height != 0.0f ? (b.top - a.top) / height : 0.0f;
  result.right = width != 0.0f ? (b.right - a.left) / width : 0.0f;
  result.bottom = height != 0.0f ? (b.bottom - a.top) / height : 0.0f;
  out = result;
  return out;
}

}  // namespace zqv
