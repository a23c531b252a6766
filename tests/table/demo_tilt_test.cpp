// The demo table's answers to the tilt events that the table's frame fires
// from the per-step hook's timers.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <sstream>
#include <string>

#include "script/event_index.h"
#include "table_test_support.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

std::string ReadContent(const std::string& name) {
  std::ifstream file(std::string(ZQV_CONTENT_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class DemoTilt : public TableFixture {
 protected:
  DemoTilt() {
    for (const char* name : {"script/demo/demo_events.xml", "script/demo/demo_point.xml"}) {
      const std::string text = ReadContent(name);
      EXPECT_FALSE(text.empty()) << name;
      AddFile(name, text);
    }
    table->script = new XMLEventBase(kernel, "script/demo/demo");
  }
};

TEST_F(DemoTilt, ARealTiltLosesTheBallsScoreAndBonusUntilTheNextGame) {
  table->onAction(9, 0);
  EXPECT_EQ(Int("eTilt"), 0);
  table->script->callEvent("tilt_real", nullptr, nullptr);
  EXPECT_EQ(Int("eTilt"), 1);
  EXPECT_EQ(Int("eBonusTilt"), 1);

  table->onAction(9, 1);
  table->onAction(9, 0);
  EXPECT_EQ(Int("eTilt"), 0);
  EXPECT_EQ(Int("eBonusTilt"), 0);
}

TEST_F(DemoTilt, AWarningGoesToTheDisplayOnly) {
  const tinyxml2::XMLElement* warning = table->script->getEventIndex()->find("common", "tilt_warning");
  ASSERT_NE(warning, nullptr);
  const tinyxml2::XMLElement* command = warning->FirstChildElement("do");
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->Attribute("type"), "dmd");
  const tinyxml2::XMLElement* animation = command->FirstChildElement("animation");
  ASSERT_NE(animation, nullptr);
  EXPECT_STREQ(animation->Attribute("value"), "tilt_warning");
  table->script->callEvent("tilt_warning", nullptr, nullptr);
  EXPECT_EQ(Int("eTilt"), 0);
}

}  // namespace
