#include "kernel/number_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace zqv;

namespace {

TEST(NumberUtil, WriteIntPaddedAndWriteUIntPadded) {
  struct Case {
    uint32_t value;
    int width;  // an int, so widths above 255 show that only the low 8 bits count
    char fill;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, '0', "0"},
      {0, 1, '0', "0"},
      {0, 3, '0', "000"},
      {0, 3, ' ', "  0"},
      {0, 30, '0', "000000000000000000000000000000"},  // no cap for zero
      {42, 5, ' ', "   42"},
      {42, 5, '*', "***42"},
      {123, 2, '0', "123"},
      {7, 30, '0', "000000000000000000007"},  // capped at 21
      {7, 256 + 3, '0', "007"},
      {2147483647, 0, '0', "2147483647"},
  };
  for (const Case& c : cases) {
    std::string text = "old";
    WriteIntPadded(text, static_cast<int32_t>(c.value), static_cast<uint8_t>(c.width), c.fill);
    EXPECT_EQ(text, c.expected) << c.value << " width " << c.width;
    text = "old";
    WriteUIntPadded(text, c.value, static_cast<uint8_t>(c.width), c.fill);
    EXPECT_EQ(text, c.expected) << c.value << " width " << c.width;
  }
  std::string text;
  WriteUIntPadded(text, 4294967295u, 12, '0');
  EXPECT_EQ(text, "004294967295");
}

TEST(NumberUtil, FormatIntPutsTheSignOutsideTheWidth) {
  struct Case {
    int32_t value;
    uint8_t width;
    char fill;
    const char* expected;
  };
  const Case cases[] = {
      {0, 3, '0', "000"},
      {0, 0, '0', "0"},
      {42, 5, ' ', "   42"},
      {7, 30, '0', "000000000000000000007"},
      {-7, 0, '0', "-7"},
      {-5, 3, '0', "-005"},
      {-5, 3, ' ', "-  5"},
      {-123, 2, '0', "-123"},
      {std::numeric_limits<int32_t>::max(), 0, '0', "2147483647"},
      {std::numeric_limits<int32_t>::min(), 0, '0', "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatInt(c.value, c.width, c.fill), c.expected) << c.value;
    std::string destination;
    IntToStringPadded(destination, c.value, c.width, c.fill);
    EXPECT_EQ(destination, c.expected) << c.value;
  }
}

TEST(NumberUtil, FormatInt64) {
  struct Case {
    int64_t value;
    uint8_t width;
    const char* expected;
  };
  const Case cases[] = {
      {-9000000000LL, 0, "-9000000000"},
      {4294967303LL, 0, "4294967303"},
      {42, 5, "00042"},
      {-42, 5, "-00042"},
      {std::numeric_limits<int64_t>::max(), 0, "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), 0, "-9223372036854775808"},
      {1, 25, "000000000000000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatInt64(c.value, c.width, '0'), c.expected) << c.value;
}

TEST(NumberUtil, FloatToStringPaddedRoundsHalfUpAndCarries) {
  struct Case {
    float value;
    uint8_t width;
    char fill;
    uint32_t decimals;
    const char* expected;
  };
  const Case cases[] = {
      {1.5f, 0, '0', 4, "1.5000"},
      {3.0f, 0, '0', 4, "3.0000"},
      {0.05f, 0, '0', 4, "0.0500"},
      {2.5f, 0, '0', 4, "2.5000"},
      {-0.25f, 0, '0', 4, "-0.2500"},
      {2.99996f, 0, '0', 4, "3.0000"},  // the fraction carries into the integer
      {-2.99996f, 0, '0', 4, "-3.0000"},
      {-0.99996f, 0, '0', 4, "-1.0000"},
      {9.96f, 0, '0', 1, "10.0"},
      {0.0f, 0, '0', 4, "0.0000"},
      {-0.0f, 0, '0', 4, "0.0000"},
      {2.4f, 0, '0', 0, "2."},
      {2.5f, 0, '0', 0, "3."},
      {2.25f, 0, '0', 1, "2.3"},
      {1.5f, 0, '0', 8, "1.50000000"},
      {123.25f, 0, '0', 2, "123.25"},
      {1.05f, 0, '0', 2, "1.05"},
      {1.5f, 3, '0', 2, "001.50"},  // the width pads the integer part only
      {1.5f, 3, ' ', 2, "  1.50"},
      {-1.5f, 3, '0', 1, "-001.5"},
      {1.5f, 0, '0', 12, "1.50000000"},  // at most 8 decimals
      {16777216.0f, 0, '0', 2, "16777216.00"},
  };
  for (const Case& c : cases) {
    std::string text;
    FloatToStringPadded(text, c.value, c.width, c.fill, c.decimals);
    EXPECT_EQ(text, c.expected) << c.value << " with " << c.decimals << " decimals";
    EXPECT_EQ(FormatFloat(c.value, c.width, c.fill, c.decimals), c.expected) << c.value;
  }
}

TEST(NumberUtil, FloatToStringFixedUsesDoublePrecision) {
  struct Case {
    double value;
    uint32_t decimals;
    const char* expected;
  };
  const Case cases[] = {
      {1.5, 4, "1.5000"},
      {2.99996, 4, "3.0000"},
      {-2.99996, 4, "-3.0000"},
      {-0.25, 4, "-0.2500"},
      {0.0, 4, "0.0000"},
      {2.5, 0, "3."},
      {123456789.125, 3, "123456789.125"},  // beyond a float's precision
      {0.12345678, 8, "0.12345678"},
  };
  for (const Case& c : cases) {
    std::string text;
    FloatToStringFixed(text, c.value, 0, '0', c.decimals);
    EXPECT_EQ(text, c.expected) << c.value;
  }
}

TEST(NumberUtil, FloatFormattingOfValuesOutOfRangeStaysDefined) {
  std::string text;
  FloatToStringPadded(text, std::numeric_limits<float>::quiet_NaN(), 0, '0', 2);
  EXPECT_EQ(text, "0.00");
  FloatToStringPadded(text, 1e10f, 0, '0', 1);
  EXPECT_EQ(text, "10000000000.0");
  FloatToStringPadded(text, std::numeric_limits<float>::infinity(), 0, '0', 1);
  EXPECT_EQ(text, "9223372036854775807.0");
}

TEST(NumberUtil, FormatNumberGroupedTruncatesOrGroups) {
  struct Case {
    int64_t value;
    int32_t width;
    const char* separator;
    const char* expected;
  };
  const Case cases[] = {
      {42, 5, "", "00042"},
      {123456, 3, "", "456"},
      {-1234, 3, "", "-234"},  // the remainder keeps the sign
      {-42, 5, "", "00-42"},   // stream padding goes in front of the sign
      {5, 10, "", "0000000005"},
      {9876543210LL, 10, "", "9876543210"},
      {1234, 0, ".", "1.234"},
      {-123, 0, ".", "-123"},
      {1234567, 0, ".", "1.234.567"},
      {1234567, 1, ".", "1.234.567"},
      {123, 0, ".", "123"},
      {999, 1, ".", "999"},
      {-123456, 0, ".", "-123.456"},
      {1000, 0, ".", "1.000"},
      {42, 5, ".", "00.042"},
      {1234567, 0, ",", "1,234,567"},
      {1234567, 0, "'", "1'234'567"},
      {4294967303LL, 0, ".", "4.294.967.303"},
      // The score formatter's own list.
      {123456, 0, ".", "123.456"},
      {999, 0, ".", "999"},
      {0, 0, ".", "0"},
      {1234567, 6, "", "234567"},
      {42, 6, "", "000042"},
      {42, 6, ".", "000.042"},
      {1234567, 0, ", ", "1, 234, 567"},
      // Left open by the rules: an empty separator with a width of 0 or
      // above 10 is not cut; a negative width pads nothing.
      {1234567, 0, "", "1234567"},
      {1234567, 12, "", "000001234567"},
      {1234567, -3, ".", "1.234.567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumberGrouped(c.value, c.width, c.separator), c.expected)
        << c.value << " width " << int(c.width) << " separator '" << c.separator << "'";
  }
}

TEST(NumberUtil, Lerp) {
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(Lerp(4.0f, -4.0f, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(Lerp(1.0f, 3.0f, 2.0f), 5.0f);
}

}  // namespace
