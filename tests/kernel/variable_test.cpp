#include "kernel/variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kernel/variable_table.h"

using namespace zqv;

namespace {

// Puts a vector value into a variable the way engine code does: under the
// variable's lock, make the type current, then write the components.
void SetVector(cVariable& variable, VAR_TYPE type, std::initializer_list<float> components) {
  cXScopedLock lock(variable.GetLock());
  variable.sync(type);
  int i = 0;
  for (float c : components) variable.GetValue().v[i++] = c;
}

// prefix followed by the number (built without operator+ on a literal, which
// GCC 12 at -O3 flags with a false -Wrestrict).
std::string Numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

void SetInt64(cVariable& variable, int64_t value) {
  cXScopedLock lock(variable.GetLock());
  variable.sync(VAR_INT);
  variable.GetValue().i = value;
}

TEST(Variable, StartsAsIntegerZero) {
  cVariable variable;
  EXPECT_EQ(variable.GetType(), VAR_INT);
  EXPECT_EQ(variable.GetInt(), 0);
  EXPECT_EQ(variable.GetFloat(), 0.0f);
  EXPECT_EQ(variable.GetString(), "0");
}

TEST(Variable, ReadsConvertWithoutChangingTheVariable) {
  cVariable variable;
  variable.SetFloat(2.75f);
  EXPECT_EQ(variable.GetInt(), 2);
  variable.SetFloat(-2.75f);
  EXPECT_EQ(variable.GetInt(), -2);
  variable.SetFloat(1.5f);
  EXPECT_EQ(variable.GetString(), "1.5000");
  EXPECT_EQ(variable.GetType(), VAR_FLOAT) << "a read converts nothing in place";
  variable.SetFloat(-0.25f);
  EXPECT_EQ(variable.GetString(), "-0.2500");

  variable.SetInt(-3);
  EXPECT_EQ(variable.GetFloat(), -3.0f);
  EXPECT_EQ(variable.GetString(), "-3");
  EXPECT_EQ(variable.GetType(), VAR_INT);

  SetInt64(variable, (int64_t{1} << 32) + 7);
  EXPECT_EQ(variable.GetInt(), 7) << "the low 32 bits";
  EXPECT_EQ(variable.GetString(), "4294967303");
  EXPECT_EQ(variable.GetFloat(), 4294967303.0f);
}

TEST(Variable, FloatsOutsideTheIntegerRangeReadAsTheLowestInteger) {
  cVariable variable;
  for (float f : {3e9f, -3e9f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    variable.SetFloat(f);
    EXPECT_EQ(variable.GetInt(), std::numeric_limits<int32_t>::min()) << f;
  }
  variable.SetFloat(-2147483648.0f);
  EXPECT_EQ(variable.GetInt(), std::numeric_limits<int32_t>::min());
  variable.SetFloat(2147483520.0f);  // the largest float below 2^31
  EXPECT_EQ(variable.GetInt(), 2147483520);
}

TEST(Variable, TextsAndVectorsReadAsZeroNumbers) {
  cVariable variable;
  variable.SetFloat(7.5f);
  variable.SetString("12");
  EXPECT_EQ(variable.GetInt(), 0) << "a text is never read as a number, nor are stale bytes";
  EXPECT_EQ(variable.GetFloat(), 0.0f);
  EXPECT_EQ(variable.GetString(), "12");

  SetVector(variable, VAR_VECTOR3, {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(variable.GetInt(), 0);
  EXPECT_EQ(variable.GetFloat(), 0.0f);
  EXPECT_EQ(variable.GetString(), "") << "a vector has no text form";
}

TEST(Variable, SetterKeepsTheOtherStorage) {
  cVariable variable;
  variable.SetInt(5);
  EXPECT_EQ(variable.SetString("any"), "any");
  EXPECT_EQ(variable.GetType(), VAR_STRING);
  variable.sync(VAR_INT);
  EXPECT_EQ(variable.GetInt(), 5) << "the number bytes survive a text";

  variable.SetFloat(2.9f);
  variable.Add(1);
  EXPECT_EQ(variable.GetType(), VAR_INT);
  EXPECT_EQ(variable.GetInt(), 3);
  variable.Sub(5);
  EXPECT_EQ(variable.GetInt(), -2);

  variable.SetInt(7);
  variable.sync(VAR_STRING);
  EXPECT_EQ(variable.GetText(), "7") << "sync leaves the text form behind";
  variable.sync(VAR_FLOAT);
  EXPECT_EQ(variable.GetType(), VAR_FLOAT) << "sync sets the type even when nothing converts";
}

TEST(Variable, AddAndSubWrapAround) {
  cVariable variable;
  variable.SetInt(std::numeric_limits<int32_t>::max());
  variable.Add(1);
  EXPECT_EQ(variable.GetString(), "2147483648") << "64-bit arithmetic";
  EXPECT_EQ(variable.GetInt(), std::numeric_limits<int32_t>::min()) << "read as 32 bits";

  SetInt64(variable, std::numeric_limits<int64_t>::max());
  variable.Add(1);
  EXPECT_EQ(variable.GetString(), "-9223372036854775808");
  variable.Sub(1);
  EXPECT_EQ(variable.GetString(), "9223372036854775807");
}

TEST(Variable, SixtyFourBitAccessorsKeepTheWholeInteger) {
  cVariable variable;
  variable.SetString("text");
  variable.SetInt64(int64_t{5} << 32);
  EXPECT_EQ(variable.GetType(), VAR_INT) << "setting makes int current";
  EXPECT_EQ(variable.GetInt64(), int64_t{5} << 32);
  EXPECT_EQ(variable.GetInt(), 0) << "the 32-bit reader keeps the low half";
  variable.AddInt64(int64_t{1} << 33);
  EXPECT_EQ(variable.GetString(), "30064771072");

  variable.SetInt64(std::numeric_limits<int64_t>::max());
  variable.AddInt64(1);
  EXPECT_EQ(variable.GetInt64(), std::numeric_limits<int64_t>::min()) << "wraps";

  variable.SetFloat(-2.75f);
  EXPECT_EQ(variable.GetInt64(), -2) << "read through the int conversion";
  variable.AddInt64(10);
  EXPECT_EQ(variable.GetType(), VAR_INT);
  EXPECT_EQ(variable.GetInt64(), 8) << "adding converts first";
  variable.SetString("12");
  EXPECT_EQ(variable.GetInt64(), 0) << "a text reads as 0";
}

TEST(Variable, VectorConversions) {
  cVariable variable;
  SetVector(variable, VAR_VECTOR2, {1.0f, 2.0f});
  {
    cXScopedLock lock(variable.GetLock());
    cVariableData data;
    data.value.v[2] = 9.0f;
    data.value.v[3] = 9.0f;
    variable.peek(data, VAR_VECTOR3);
    EXPECT_EQ(data.value.v[0], 1.0f);
    EXPECT_EQ(data.value.v[1], 2.0f);
    EXPECT_EQ(data.value.v[2], 0.0f) << "a widened component is 0";
    EXPECT_EQ(data.value.v[3], 9.0f) << "further components are left alone";
  }
  variable.GetValue().v[2] = 7.0f;  // stale bytes that widening must clear
  variable.GetValue().v[3] = 7.0f;
  variable.sync(VAR_VECTOR4);
  EXPECT_EQ(variable.GetType(), VAR_VECTOR4);
  const float widened[4] = {1, 2, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(variable.GetValue().v[i], widened[i]) << i;

  SetVector(variable, VAR_VECTOR4, {1.0f, 2.0f, 3.0f, 4.0f});
  cVariableData data;
  data.value.v[3] = 9.0f;
  variable.peek(data, VAR_VECTOR3);
  EXPECT_EQ(data.value.v[2], 3.0f);
  EXPECT_EQ(data.value.v[3], 9.0f) << "narrowing writes only the wanted components";
  variable.sync(VAR_VECTOR2);
  EXPECT_EQ(variable.GetValue().v[3], 4.0f) << "narrowing keeps the storage";
  variable.sync(VAR_INT);
  EXPECT_EQ(variable.GetType(), VAR_INT);
  EXPECT_EQ(variable.GetValue().v[0], 1.0f) << "a vector to a number converts nothing";
}

TEST(Variable, CopiesAndAssignHaveTheirOwnLock) {
  cVariable source;
  source.SetString("text");
  cVariable copy(source);
  EXPECT_NE(copy.GetLock(), source.GetLock());
  EXPECT_EQ(copy.GetType(), VAR_STRING);
  EXPECT_EQ(copy.GetString(), "text");

  cVariable target;
  target.SetFloat(1.0f);
  target.Assign(source);
  EXPECT_EQ(target.GetType(), VAR_STRING);
  EXPECT_EQ(target.GetString(), "text");
  cVariable& same = target;
  target = same;  // self-assignment takes no second lock and changes nothing
  EXPECT_EQ(target.GetString(), "text");
  source.SetInt(3);
  EXPECT_EQ(target.GetString(), "text") << "copies are independent";
}

// Many threads changing and reading shared variables; meant to be run under
// ThreadSanitizer too.
TEST(Variable, ThreadsReadAndWriteSharedVariables) {
  cVariableTable table;
  constexpr int kThreads = 6;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&table, t] {
      cVariable* counter = table.Get("counter");
      cVariable* mixed = table.Get("mixed");
      const std::string ownName = Numbered("own", t);
      const std::string ownReference = "${counter}/${mixed}/${2|mixed}/${" + ownName + "}";
      std::string out;
      for (int i = 0; i < kRounds; ++i) {
        counter->Add(1);
        switch ((i + t) % 4) {
          case 0: mixed->SetInt(i); break;
          case 1: mixed->SetFloat(static_cast<float>(i) + 0.5f); break;
          case 2: mixed->SetString(Numbered("s", i)); break;
          default: {
            cXScopedLock lock(mixed->GetLock());
            mixed->sync(VAR_VECTOR2);
            mixed->GetValue().v[0] = 1.0f;
          }
        }
        (void)mixed->GetString();
        (void)mixed->GetFloat();
        table.Expand(ownReference, out);
        table.Get(ownName)->SetInt(i);
        if (i % 200 == 0) {
          auto snapshot = table.Clone();
          cVariable copy;
          copy.Assign(*mixed);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(table.Get("counter")->GetInt(), kThreads * kRounds);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(table.Get(Numbered("own", t))->GetInt(), kRounds - 1);
}

}  // namespace
