#include "kernel/variable_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "kernel/kernel.h"
#include "kernel/record_field.h"
#include "kernel/text_util.h"

using namespace zqv;

namespace {

class VariableTableTest : public testing::Test {
 protected:
  void SetUp() override {
    table.Get("s")->SetString("Q");
    table.Get("utf")->SetString("\xC3\xA9t\xC3\xA9");
    table.Get("i")->SetInt(7);
    table.Get("neg")->SetInt(-7);
    table.Get("zero")->SetInt(0);
    table.Get("big")->SetInt(1234567);
    table.Get("nine")->SetInt(999);
    table.Get("negbig")->SetInt(-1234567);
    table.Get("f")->SetFloat(2.25f);
    table.Get("negf")->SetFloat(-2.75f);
    table.Get("bigf")->SetFloat(1234567.0f);
    table.Get("n")->SetInt(4);
    table.Get("count")->SetInt(42);
    table.Get("player4")->SetString("P4");
    table.Get("self")->SetString("${self}");
    table.Get("other")->SetString("${s}");
    table.Get("name")->SetString("s");
    cVariable* big64 = table.Get("big64");
    {
      cXScopedLock lock(big64->GetLock());
      big64->GetValue().i = (int64_t{1} << 32) + 7;
    }
    for (const char* name : {"v2", "v3", "v4"}) {
      cVariable* vector = table.Get(name);
      cXScopedLock lock(vector->GetLock());
      vector->sync(name[1] == '2' ? VAR_VECTOR2 : name[1] == '3' ? VAR_VECTOR3 : VAR_VECTOR4);
      for (float& c : vector->GetValue().v) c = 1.0f;
    }
  }

  std::string Expand(const std::string& text) {
    std::string out = "stale";
    table.Expand(text, out);
    return out;
  }
  std::u16string ExpandWide(const std::u16string& text) {
    std::u16string out = u"stale";
    table.ExpandWide(text, out);
    return out;
  }

  cVariableTable table;
};

struct ExpandCase {
  const char* text;
  const char* narrow;
  const char* wide;  // null: the same as narrow
};

const ExpandCase kExpandCases[] = {
    {"a${s}b", "aQb", nullptr},
    {"${s}${s}", "QQ", nullptr},
    {"${5|s}", "Q", nullptr},  // a prefix is ignored for texts
    {"${utf}", "\xC3\xA9t\xC3\xA9", nullptr},
    {"${i}", "7", nullptr},
    {"${3|i}", "007", nullptr},
    {"${3|neg}", "-007", nullptr},
    {"${0|zero}", "0", nullptr},
    {"${5|count}", "00042", nullptr},
    {"${-1|big}", "1.234.567", nullptr},
    {"${-1|nine}", "999", nullptr},
    {"${-1|negbig}", "-1.234.567", nullptr},
    {"${-6|count}", "000.042", nullptr},
    {"${ 2|i}", "07", nullptr},  // "%d" skips white space
    {"${+2|i}", "07", nullptr},
    {"${x|i}", "7", nullptr},  // an unreadable prefix is 0
    {"${2x|i}", "07", nullptr},
    {"${f}", "2.25000000", nullptr},
    {"${1|f}", "2.3", nullptr},
    {"${2|f}", "2.25", nullptr},
    {"${0|f}", "2", nullptr},
    {"${0|negf}", "-2", nullptr},
    {"${-1|bigf}", "1.234.567", nullptr},
    {"${12|f}", "2.25000000", nullptr},  // at most 8 decimals
    {"${big64}", "4294967303", "7"},     // wide texts see 32 bits
    {"${-1|big64}", "4.294.967.303", "7"},
    {"${v2}|${v3}|${v4}", "||", nullptr},  // vectors expand to nothing
    {"${${n}|count}", "0042", nullptr},
    {"${player${n}}", "P4", nullptr},
    {"${${name}}", "Q", nullptr},
    {"${self}", "${self}", nullptr},  // values are never scanned again
    {"${other}", "${s}", nullptr},
    {"$x {x} $", "$x {x} $", nullptr},
    {"}${s}}", "}Q}", nullptr},
    {"a${s", "a${s", nullptr},  // unbalanced: the rest stays as it is
    {"a${b${s}", "a${b${s}", nullptr},
    {"$${s}", "$Q", nullptr},
    {"", "", nullptr},
    {"plain", "plain", nullptr},
};

TEST_F(VariableTableTest, ExpandNarrowAndWide) {
  for (const ExpandCase& c : kExpandCases) {
    EXPECT_EQ(Expand(c.text), c.narrow) << c.text;
    const std::string wide = c.wide != nullptr ? c.wide : c.narrow;
    EXPECT_EQ(ExpandWide(Utf8ToWide(c.text)), Utf8ToWide(wide)) << "wide " << c.text;
  }
}

TEST_F(VariableTableTest, MissingNamesAreCreatedAsZero) {
  EXPECT_FALSE(table.Exists("missing"));
  EXPECT_EQ(Expand("a${missing}b"), "a0b");
  ASSERT_TRUE(table.Exists("missing"));
  EXPECT_EQ(table.Get("missing")->GetType(), VAR_INT);

  EXPECT_FALSE(table.Exists(""));
  EXPECT_EQ(Expand("${}"), "0");
  EXPECT_TRUE(table.Exists("")) << "${} reads the variable with the empty name";

  EXPECT_EQ(Expand(std::string("${s\0tail}", 9)), "Q") << "the name ends at a zero";
  EXPECT_FALSE(table.Exists(std::string("s\0tail", 6)));

  EXPECT_EQ(ExpandWide(u"${\x0173}"), u"Q") << "a wide name keeps the low byte of each unit: 0x73 is 's'";
}

TEST_F(VariableTableTest, DeepNestingEnds) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "${";
  text += "s";
  for (int i = 0; i < 5000; ++i) text += "}";
  std::string out;
  table.Expand(text, out);  // must come back without exhausting the stack
  SUCCEED();
}

TEST_F(VariableTableTest, GetKeepsPointersAndExistsInsertsNothing) {
  cVariable* s = table.Get("s");
  EXPECT_EQ(table.GetCopy("s"), s);
  for (int i = 0; i < 1000; ++i) table.Get(std::to_string(i));
  EXPECT_EQ(table.Get("s"), s) << "pointers survive growth";
  EXPECT_EQ(s->GetString(), "Q");
  EXPECT_FALSE(table.Exists("nope"));
  EXPECT_FALSE(table.Exists("nope"));
  cVariable* fresh = table.Get("nope");
  EXPECT_EQ(fresh->GetType(), VAR_INT);
  EXPECT_EQ(fresh->GetInt(), 0);
}

TEST_F(VariableTableTest, CloneClearAndTakeOver) {
  std::unique_ptr<cVariableTable> snapshot = table.Clone();
  ASSERT_TRUE(snapshot->Exists("s"));
  EXPECT_NE(snapshot->Get("s"), table.Get("s"));
  EXPECT_NE(snapshot->Get("s")->GetLock(), table.Get("s")->GetLock());
  EXPECT_EQ(snapshot->Get("f")->GetType(), VAR_FLOAT);
  EXPECT_EQ(snapshot->Get("big64")->GetString(), "4294967303");

  table.Get("s")->SetString("changed");
  table.Get("added")->SetInt(1);
  EXPECT_EQ(snapshot->Get("s")->GetString(), "Q") << "a snapshot is independent";

  table.TakeOver(snapshot.get());
  EXPECT_EQ(table.Get("s")->GetString(), "Q");
  EXPECT_FALSE(table.Exists("added")) << "the former variables are gone";
  EXPECT_FALSE(snapshot->Exists("s")) << "the snapshot is left empty";

  table.TakeOver(snapshot.get());
  EXPECT_FALSE(table.Exists("s")) << "taking over an empty snapshot empties the table";
  table.TakeOver(nullptr);
  table.TakeOver(&table);

  table.Get("x")->SetInt(1);
  table.Clear();
  EXPECT_FALSE(table.Exists("x"));
}

TEST_F(VariableTableTest, SwapExchangesValuesAndKeepsEveryVariableInPlace) {
  cVariable* s = table.Get("s");
  cVariable* i = table.Get("i");
  std::unique_ptr<cVariableTable> saved = table.Clone();
  s->SetString("changed");
  i->SetFloat(0.5f);
  table.Get("late")->SetString("made after the copy");
  saved->Get("gone")->SetInt(9);

  table.swap(*saved);
  EXPECT_EQ(table.Get("s"), s) << "the storage stays; only values move";
  EXPECT_EQ(s->GetString(), "Q");
  EXPECT_EQ(i->GetType(), VAR_INT);
  EXPECT_EQ(i->GetInt(), 7);
  EXPECT_EQ(table.Get("f")->GetFloat(), 2.25f);
  EXPECT_EQ(table.Get("late")->GetType(), VAR_INT) << "a name the copy lacked reads as a new variable";
  EXPECT_EQ(table.Get("late")->GetString(), "0");
  EXPECT_EQ(table.Get("gone")->GetInt(), 9) << "a name only the copy held arrives";
  EXPECT_EQ(saved->Get("s")->GetString(), "changed");
  EXPECT_EQ(saved->Get("i")->GetFloat(), 0.5f);
  EXPECT_EQ(saved->Get("late")->GetString(), "made after the copy");
  EXPECT_EQ(saved->Get("gone")->GetInt(), 0);

  table.swap(*saved);  // and back
  EXPECT_EQ(s->GetString(), "changed");
  EXPECT_EQ(i->GetFloat(), 0.5f);
  EXPECT_EQ(table.Get("late")->GetString(), "made after the copy");
  EXPECT_EQ(table.Get("gone")->GetInt(), 0);
  EXPECT_EQ(saved->Get("s")->GetString(), "Q");
  EXPECT_NE(saved->Get("s")->GetLock(), s->GetLock()) << "each variable keeps its own lock";

  table.swap(table);
  EXPECT_EQ(s->GetString(), "changed");
}

TEST_F(VariableTableTest, SwapsInBothDirectionsAtOnceDoNotDeadlock) {
  std::unique_ptr<cVariableTable> other = table.Clone();
  other->Get("i")->SetInt(8);
  std::thread there([&] {
    for (int k = 0; k < 500; ++k) table.swap(*other);
  });
  for (int k = 0; k < 501; ++k) other->swap(table);
  there.join();
  EXPECT_EQ(table.Get("i")->GetInt(), 8) << "1001 swaps leave the values exchanged";
  EXPECT_EQ(other->Get("i")->GetInt(), 7);
}

TEST_F(VariableTableTest, ForEachVisitsEveryVariable) {
  table.Clear();
  table.Get("a")->SetInt(1);
  table.Get("b")->SetString("two");
  std::set<std::string> seen;
  table.ForEach([&seen](const std::string& name, cVariable& variable) {
    cXScopedLock lock(variable.GetLock());
    seen.insert(name + "=" + variable.GetString());
  });
  EXPECT_EQ(seen, (std::set<std::string>{"a=1", "b=two"}));
}

TEST(VariableTableKernel, KernelWithTheVariableFlagMakesAndDeletesTheTable) {
  cXKernel kernel;
  const sKernelComponentFactory* factory = kernel.GetComponentFactory(CXKERNEL_FLAG_VARIABLE);
  ASSERT_NE(factory, nullptr) << "the kernel knows its own table";
  ASSERT_NE(factory->create, nullptr);
  ASSERT_NE(factory->destroy, nullptr);
  factory->create(&kernel);
  ASSERT_NE(kernel.m_variableTable, nullptr);
  kernel.m_variableTable->Get("x")->SetInt(1);
  factory->destroy(&kernel);
  EXPECT_EQ(kernel.m_variableTable, nullptr);

  static bool sawTable = false;
  sawTable = false;
  cXKernel* running = GetKernel();
  running->SetConfig(
      CXKERNEL_FLAG_VARIABLE,
      [](cXKernel* k) {
        sawTable = k->m_variableTable != nullptr;
        if (sawTable) k->m_variableTable->Get("graphics.core.d3d.shader")->SetInt(1);
        return true;
      },
      nullptr, nullptr);
  const char* argv[] = {"game"};
  testing::internal::CaptureStdout();
  running->Run(1, argv);  // deletes the kernel and with it the table
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(sawTable);

  cXKernel withoutFlag;
  const char* argv2[] = {"game"};
  testing::internal::CaptureStdout();
  withoutFlag.Init(1, argv2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(withoutFlag.m_variableTable, nullptr);
}

TEST(RecordField, AppendAndRead) {
  char record[kRecordSize] = "";
  EXPECT_TRUE(AppendStringField(record, "abc"));
  EXPECT_TRUE(AppendIntField(record, -8));
  EXPECT_TRUE(AppendStringField(record, ""));
  EXPECT_STREQ(record, "Sabc#I-8#S#");

  const char* text = "#Sabc#I8##";
  char field[kRecordSize];
  size_t cursor = 0;
  ASSERT_TRUE(ReadField(field, text, cursor));
  EXPECT_STREQ(field, "Sabc");
  EXPECT_EQ(cursor, 5u) << "left on the '#' after the field";
  ASSERT_TRUE(ReadField(field, text, cursor));
  EXPECT_STREQ(field, "I8");
  EXPECT_FALSE(ReadField(field, text, cursor)) << "\"##\" ends the record";

  cursor = 0;
  EXPECT_FALSE(ReadField(field, "", cursor));
  cursor = kRecordSize;
  EXPECT_FALSE(ReadField(field, text, cursor));
  cursor = 0;
  ASSERT_TRUE(ReadField(field, "Sx", cursor));
  EXPECT_STREQ(field, "Sx");
  EXPECT_FALSE(ReadField(field, "Sx", cursor));
}

TEST(RecordField, WritersNeverPassTheirBuffer) {
  char buffer[12];
  std::memset(buffer, 'Z', sizeof(buffer));
  buffer[0] = '\0';
  char* record = buffer + 1;  // a 10-byte record between two guard bytes
  buffer[11] = 'G';
  *record = '\0';
  EXPECT_TRUE(AppendStringField(record, 10, "abcdef"));  // "Sabcdef#" + zero = 9 bytes
  EXPECT_FALSE(AppendStringField(record, 10, "x"));      // needs 3 more, 1 left
  EXPECT_FALSE(AppendIntField(record, 10, 1));
  EXPECT_STREQ(record, "Sabcdef#") << "a field that does not fit is not written at all";
  EXPECT_EQ(buffer[11], 'G');

  char exact[5] = "";
  EXPECT_TRUE(AppendIntField(exact, 12));  // "I12#" fills it exactly
  EXPECT_STREQ(exact, "I12#");
  char tooSmall[5] = "";
  EXPECT_FALSE(AppendIntField(tooSmall, -12));
  EXPECT_STREQ(tooSmall, "");

  char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(AppendIntField(unterminated, 1)) << "no end inside the buffer";

  // The reader cuts a long field to its destination but still skips all of it.
  char small[4];
  size_t cursor = 0;
  ASSERT_TRUE(ReadField(small, sizeof(small), "Slongtext#I5##", cursor));
  EXPECT_STREQ(small, "Slo");
  ASSERT_TRUE(ReadField(small, sizeof(small), "Slongtext#I5##", cursor));
  EXPECT_STREQ(small, "I5");

  // A record that fills all 1024 bytes without a zero stops there.
  std::string full(kRecordSize + 10, 'S');
  char field[kRecordSize + 16];
  cursor = 0;
  ASSERT_TRUE(ReadField(field, full.c_str(), cursor));
  EXPECT_EQ(std::string(field).size(), kRecordSize);
  EXPECT_EQ(cursor, kRecordSize);
  EXPECT_FALSE(ReadField(field, full.c_str(), cursor));

  // Appending stops at the record size even in a larger buffer.
  std::string big(kRecordSize + 100, '\0');
  std::string filler(kRecordSize - 4, 'x');
  EXPECT_TRUE(AppendStringField(big.data(), big.size(), filler.substr(0, kRecordSize - 3 - 1).c_str()));
  EXPECT_FALSE(AppendIntField(big.data(), big.size(), 1));
}

}  // namespace
