#include "tablephy/name_id.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using zqv::cNameId;

TEST(NameIdTest, HashesAreFnv1aAndTheLowByteOfDjb2) {
  // FNV-1a of "a" is 0xe40c292c; djb2 of "a" is 5381 * 33 + 97 = 177670 (0x2b606).
  EXPECT_EQ(cNameId::HashOf("a"), 0xe40c292cu);
  EXPECT_EQ(cNameId::CheckOf("a"), 0x06);
  EXPECT_EQ(cNameId::HashOf(""), 2166136261u);
  const cNameId empty("");
  EXPECT_EQ(empty.getHash(), 0u);
  EXPECT_EQ(empty.getCheck(), 0);
  EXPECT_FALSE(empty.isRegistered());
}

TEST(NameIdTest, DuplicatesAreRegisteredAndTheFirstHolderHandsOver) {
  auto first = std::make_unique<cNameId>("flipper_left");
  cNameId second("flipper_left");
  EXPECT_TRUE(first->isFirstHolder());
  EXPECT_TRUE(first->isRegistered());
  EXPECT_FALSE(second.isFirstHolder());
  EXPECT_TRUE(second.isRegistered());
  const uint32_t hash = second.getHash();
  const uint8_t check = second.getCheck();
  EXPECT_EQ(cNameId::CountHolders(hash, check), 2u);
  EXPECT_EQ(cNameId::Lookup(hash, check), "flipper_left");

  first.reset();
  EXPECT_TRUE(second.isFirstHolder());
  EXPECT_EQ(cNameId::CountHolders(hash, check), 1u);

  second.assign("other_name");
  EXPECT_EQ(cNameId::CountHolders(hash, check), 0u);
  EXPECT_EQ(cNameId::Lookup(hash, check), "");
  EXPECT_TRUE(second.isFirstHolder());
}

TEST(NameIdTest, AHashCollisionStaysOutOfTheRegistry) {
  // Found offline: both share the FNV-1a hash and the djb2 check byte.
  cNameId holder("obj2162788");
  cNameId intruder("obj2379193");
  ASSERT_EQ(holder.getHash(), intruder.getHash());
  ASSERT_EQ(holder.getCheck(), intruder.getCheck());
  EXPECT_TRUE(holder.isRegistered());
  EXPECT_FALSE(intruder.isRegistered());
  EXPECT_FALSE(intruder.isFirstHolder());
  EXPECT_EQ(cNameId::Lookup(holder.getHash(), holder.getCheck()), "obj2162788");
  EXPECT_EQ(cNameId::CountHolders(holder.getHash(), holder.getCheck()), 1u);
}

TEST(NameIdTest, ACopyIsAnotherHolder) {
  cNameId a("spinner");
  {
    cNameId b(a);
    EXPECT_EQ(b.getName(), "spinner");
    EXPECT_TRUE(b.isRegistered());
    EXPECT_EQ(cNameId::CountHolders(a.getHash(), a.getCheck()), 2u);
  }
  EXPECT_EQ(cNameId::CountHolders(a.getHash(), a.getCheck()), 1u);
}

}  // namespace
