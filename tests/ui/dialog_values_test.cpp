#include "ui/dialog_values.h"

#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "kernel/arithmetic_expression.h"
#include "kernel/variable.h"

namespace zqv {
namespace {

using DialogValues = DialogFixture;

struct sRectCase {
  const char* text;
  sDialogRect expected;
};

TEST_F(DialogValues, DimensionPieces) {
  const sRectCase cases[] = {
      {"0.1,0.2", {0.1f, 0.2f, 1.0f, 1.0f}},
      {"", {0.0f, 0.0f, 1.0f, 1.0f}},
      {",,,", {0.0f, 0.0f, 1.0f, 1.0f}},
      {nullptr, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"1,2,3,4,5", {1.0f, 2.0f, 3.0f, 4.0f}},
      {",0.5,,0.25,", {0.5f, 0.25f, 1.0f, 1.0f}},
      {"0.5-0.1,2*0.25", {0.4f, 0.5f, 1.0f, 1.0f}},
      {"a_name_only", {0.0f, 0.0f, 1.0f, 1.0f}},
  };
  for (const sRectCase& c : cases) {
    sDialogRect out{9.0f, 9.0f, 9.0f, 9.0f};
    ExpectRect(ParseDimension(out, c.text), c.expected, c.text != nullptr ? c.text : "(null)");
  }
}

TEST_F(DialogValues, VectorPieceGivesAllFourAndStops) {
  ArithmeticExpressionNode vector;
  vector.SetVector(0.1f, 0.2f, 0.3f, 0.4f);
  ArithmeticExpression::StoreVariable("box", vector);
  ArithmeticExpressionNode pair;
  pair.SetVector2(0.7f, 0.8f);
  ArithmeticExpression::StoreVariable("pair", pair);

  sDialogRect out;
  ExpectRect(ParseDimension(out, "9,box+box,5"), {0.2f, 0.4f, 0.6f, 0.8f}, "vector after a number");
  ExpectRect(ParseDimension(out, "pair*1"), {0.7f, 0.8f, 0.0f, 0.0f}, "a 2-vector fills z and w with 0");

  sDialogPoint point;
  ParseVector(point, "pair*1,3");
  EXPECT_FLOAT_EQ(point.x, 0.7f);
  EXPECT_FLOAT_EQ(point.y, 0.8f);
  // A four-component vector is no 2-vector: it counts as a number.
  ParseVector(point, "box+box,3");
  EXPECT_FLOAT_EQ(point.x, 0.0f);
  EXPECT_FLOAT_EQ(point.y, 3.0f);
  ParseVector(point, nullptr);
  EXPECT_FLOAT_EQ(point.x, 0.0f);
  ParseVector(point, "0.25,0.5,99");
  EXPECT_FLOAT_EQ(point.x, 0.25f);
  EXPECT_FLOAT_EQ(point.y, 0.5f);
}

TEST_F(DialogValues, APieceWithAnAssignmentRunsTwice) {
  sDialogRect out;
  ParseDimension(out, "n=n+1,0,0,0,m=m+1");
  EXPECT_FLOAT_EQ(out.left, 2.0f) << "the second run's value counts";
  EXPECT_EQ(m_kernel->m_variableTable->Get("n")->GetInt(), 2);
  EXPECT_EQ(m_kernel->m_variableTable->Get("m")->GetInt(), 2) << "a fifth piece is still solved";
}

struct sColorCase {
  const char* text;
  sDialogColor expected;
};

TEST_F(DialogValues, Colors) {
  const sColorCase cases[] = {
      {"#FF000080", {255.0f, 0.0f, 0.0f, 128.0f}},
      {"#ff0000", {255.0f, 0.0f, 0.0f, 255.0f}},
      {"#12aBcD", {18.0f, 171.0f, 205.0f, 255.0f}},
      {"#FF00", {0.0f, 255.0f, 255.0f, 255.0f}},  // comma form: "#FF00" solves to nothing
      {"128,128,128", {128.0f, 128.0f, 128.0f, 255.0f}},
      {"300,0,0,255", {300.0f, 0.0f, 0.0f, 255.0f}},
      {"", {255.0f, 255.0f, 255.0f, 255.0f}},
      {nullptr, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"#GG0000", {0.0f, 0.0f, 0.0f, 255.0f}},
      {"#F_0000", {15.0f, 0.0f, 0.0f, 255.0f}},
  };
  for (const sColorCase& c : cases) {
    sDialogColor out;
    ParseColor(out, c.text);
    std::string what = c.text != nullptr ? c.text : "(null)";
    EXPECT_FLOAT_EQ(out.r, c.expected.r) << what;
    EXPECT_FLOAT_EQ(out.g, c.expected.g) << what;
    EXPECT_FLOAT_EQ(out.b, c.expected.b) << what;
    EXPECT_FLOAT_EQ(out.a, c.expected.a) << what;
  }
}

struct sAlignCase {
  const char* text;
  uint32_t control;
  uint32_t text_;
};

TEST(DialogAlignWords, BothTables) {
  const sAlignCase cases[] = {
      {"left|hcenter", 0x21, 0x21},
      {"CENTER", 0x200, 0},
      {"LEFT | TOP", 0, 0},
      {"Top|Bottom|button", 0xC, 0xC},
      {"|RIGHT||VCENTER|", 0x12, 0x12},
      {"FWIDTH|FHEIGHT", 0x180, 0},
      {"NOPIXELALIGN", 0x400, 0},
      {"SAMEW|FORCESMALL", 0, 0x140},
      {"FORCEBIG", 0, 0x100},
      {"", 0, 0},
      {"nonsense", 0, 0},
      {nullptr, 0, 0},
  };
  for (const sAlignCase& c : cases) {
    const char* what = c.text != nullptr ? c.text : "(null)";
    EXPECT_EQ(ParseAlignFlags(c.text), c.control) << what;
    EXPECT_EQ(ParseTextAlignFlags(c.text), c.text_) << what;
  }
}

TEST(DialogRectToRelative, FractionsOfTheReference) {
  sDialogRect out;
  sDialogRect reference{0.2f, 0.4f, 0.6f, 0.8f};
  ExpectRect(RectToRelative(out, reference, reference), {0.0f, 0.0f, 1.0f, 1.0f}, "same rectangle");
  ExpectRect(RectToRelative(out, reference, {0.3f, 0.5f, 0.4f, 0.6f}), {0.25f, 0.25f, 0.5f, 0.5f}, "inside");
  ExpectRect(RectToRelative(out, {0.5f, 0.0f, 0.5f, 1.0f}, {0.1f, 0.25f, 0.9f, 0.5f}), {0.0f, 0.25f, 0.0f, 0.5f},
             "zero-width reference");
}

}  // namespace
}  // namespace zqv
