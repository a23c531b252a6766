#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "script/event_index.h"
#include "script/script_test_support.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

TEST(EventIndex, HashIsFnv1a) {
  EXPECT_EQ(HashFnv1a(""), 2166136261u);
  EXPECT_EQ(HashFnv1a("a"), 0xE40C292Cu);
  EXPECT_EQ(HashFnv1a("foobar"), 0xBF9CF968u);
}

TEST(EventIndex, MapStartsWithEightBucketsAndKeepsLoadAtMostOne) {
  cFnvHashMap<int> map;
  EXPECT_EQ(map.bucketCount(), 8u);
  int* first = nullptr;
  for (int i = 0; i < 8; ++i) {
    auto [value, added] = map.insert("key" + std::to_string(i), i);
    EXPECT_TRUE(added);
    if (i == 0) first = value;
  }
  EXPECT_EQ(map.bucketCount(), 8u);
  map.insert("key8", 8);
  EXPECT_EQ(map.bucketCount(), 16u);
  // Values stay where they were and every key is still found.
  EXPECT_EQ(map.find("key0"), first);
  for (int i = 0; i < 9; ++i) ASSERT_NE(map.find("key" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(*map.find("key5"), 5);
  EXPECT_EQ(map.find("Key5"), nullptr);  // byte for byte

  // A second insert of a key keeps the first value.
  auto [value, added] = map.insert("key3", 33);
  EXPECT_FALSE(added);
  EXPECT_EQ(*value, 3);
}

class EventDocuments : public ScriptFixture {
 protected:
  // Names of the loaded documents' roots, in load order.
  std::vector<std::string> DocumentNames() {
    std::vector<std::string> names;
    for (tinyxml2::XMLDocument* document : script->getDocuments()) {
      const tinyxml2::XMLElement* root = document->RootElement();
      names.push_back(root != nullptr && root->Attribute("name") != nullptr ? root->Attribute("name") : "-");
    }
    return names;
  }
  // An event that sets "<id>" to 1, in group "standard".
  static std::string Marker(const std::string& id) {
    return "<standard><event id=\"" + id + "\"><do type=\"variable\"><set id=\"" + id +
           "\" value=\"1\"/></do></event></standard>";
  }
};

TEST_F(EventDocuments, IncludesLoadDepthFirstAndGroupsMerge) {
  AddFile("a_events.xml",
          "<events name=\"A\" include=\"b\"><includes><include src=\"d\"/><other src=\"x\"/>"
          "<include/></includes>" +
              Marker("evA") + "</events>");
  AddFile("b_events.xml", "<events name=\"B\" include=\"c\">" + Marker("evB") + "</events>");
  AddFile("c_events.xml", "<events name=\"C\">" + Marker("evC") + "</events>");
  AddFile("d_events.xml", "<events name=\"D\">" + Marker("evD") + "</events>");
  script = std::make_unique<XMLEventBase>(kernel, "a");

  EXPECT_EQ(DocumentNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
  // The four files' "standard" groups are one group.
  for (const char* id : {"evA", "evB", "evC", "evD"}) {
    script->fireEvent(id);
    EXPECT_EQ(Int(id), 1) << id;
  }
  // "includes" is indexed as a group without events.
  ASSERT_NE(script->getEventIndex()->findGroup("includes"), nullptr);
  EXPECT_EQ(script->getEventIndex()->findGroup("includes")->size(), 0u);
}

TEST_F(EventDocuments, DuplicateIdAssertsAndTheFirstDefinitionRuns) {
  platform::ClearMessageBoxAnswer();  // unattended: Continue
  AddFile("a_events.xml",
          "<events include=\"b\"><standard><event id=\"hit\"><do type=\"variable\">"
          "<set id=\"x\" value=\"1\"/></do></event></standard></events>");
  AddFile("b_events.xml",
          "<events><standard><event id=\"hit\"><do type=\"variable\">"
          "<set id=\"x\" value=\"2\"/></do></event></standard></events>");
  testing::internal::CaptureStderr();
  script = std::make_unique<XMLEventBase>(kernel, "a");
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(box.find("Assertion '(tmp->find(name2) == tmp->end())' failed\nin file XMLEventBase, line 160"),
            std::string::npos)
      << box;
  EXPECT_NE(box.find("with message :group: standard\nentry: hit"), std::string::npos) << box;

  script->fireEvent("hit");
  EXPECT_EQ(Int("x"), 1);
}

TEST_F(EventDocuments, DocumentWithoutRootStaysAndGivesNoEvents) {
  AddFile("a_events.xml", "<!-- nothing here -->");
  script = std::make_unique<XMLEventBase>(kernel, "a");
  EXPECT_EQ(script->getDocuments().size(), 1u);
  EXPECT_EQ(script->getEventIndex()->groupCount(), 0u);
  EXPECT_EQ(script->loadEvents("a"), 1);
}

TEST_F(EventDocuments, MissingFilesFailWithoutStoppingTheirParent) {
  AddFile("a_events.xml",
          "<events name=\"A\"><includes><include src=\"missing\"/><include src=\"broken\"/>"
          "<include src=\"d\"/></includes></events>");
  AddFile("broken_events.xml", "<events><unclosed></events>");
  AddFile("d_events.xml", "<events name=\"D\"/>");
  script = std::make_unique<XMLEventBase>(kernel, "a");
  EXPECT_EQ(DocumentNames(), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(script->loadEvents("missing"), 0);
  EXPECT_EQ(script->getDocuments().size(), 2u);

  // No events file at all: every call finds nothing.
  script = std::make_unique<XMLEventBase>(kernel, "nothing");
  EXPECT_TRUE(script->getDocuments().empty());
  script->fireEvent("first_init");
}

TEST_F(EventDocuments, IncludeCycleLoadsEachFileOnceButSharedIncludesTwice) {
  LogCapture log(LOG_ERROR);
  AddFile("a_events.xml", "<events name=\"A\" include=\"b\"/>");
  AddFile("b_events.xml", "<events name=\"B\"><includes><include src=\"a\"/><include src=\"b\"/></includes></events>");
  script = std::make_unique<XMLEventBase>(kernel, "a");
  EXPECT_EQ(DocumentNames(), (std::vector<std::string>{"A", "B"}));
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "[  ERROR][        XMLEventBase]Include cycle, skipped [a]"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "Include cycle, skipped [b]"), 1u) << lines;

  AddFile("p_events.xml", "<events name=\"P\"><includes><include src=\"q\"/><include src=\"r\"/></includes></events>");
  AddFile("q_events.xml", "<events name=\"Q\" include=\"s\"/>");
  AddFile("r_events.xml", "<events name=\"R\" include=\"s\"/>");
  AddFile("s_events.xml", "<events name=\"S\"/>");
  script = std::make_unique<XMLEventBase>(kernel, "p");
  EXPECT_EQ(DocumentNames(), (std::vector<std::string>{"P", "Q", "S", "R", "S"}));
}

TEST_F(EventDocuments, OnlyDirectEventChildrenWithAnIdAreEvents) {
  Load(
      "<standard>"
      "<wrapper><event id=\"nested\"><do type=\"variable\"><set id=\"nested\" value=\"1\"/></do></event></wrapper>"
      "<event><do type=\"variable\"><set id=\"anonymous\" value=\"1\"/></do></event>"
      "<event id=\"plain\"/>"
      "</standard>");
  const XMLEventSpeed* index = script->getEventIndex();
  EXPECT_EQ(index->find("standard", "nested"), nullptr);
  EXPECT_NE(index->find("standard", "plain"), nullptr);
  EXPECT_EQ(index->findGroup("standard")->size(), 1u);
  EXPECT_EQ(index->find("Standard", "plain"), nullptr);
  EXPECT_EQ(index->find("nogroup", "plain"), nullptr);
}

}  // namespace
