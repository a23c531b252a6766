// The artwork editor's page in the play screen's dialog set, as the built
// package holds it: every control the editor's commands name is there, and
// each grid cell names itself before it sends its panel message.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <set>
#include <string>

#include "fs/xml_helpers.h"
#include "support/package_mount.h"

namespace zqv {
namespace {

void CollectNames(const tinyxml2::XMLElement* element, std::set<std::string>& names) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    if (const char* name = element->Attribute("name")) names.insert(name);
    CollectNames(element->FirstChildElement(), names);
  }
}

const tinyxml2::XMLElement* Named(const tinyxml2::XMLElement* element, const std::string& name) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    const char* own = element->Attribute("name");
    if (own != nullptr && name == own) return element;
    if (const tinyxml2::XMLElement* found = Named(element->FirstChildElement(), name)) return found;
  }
  return nullptr;
}

TEST(ArtworkPage, HoldsEveryControlTheCommandsName) {
  testsupport::PackageMount package(ZQV_CONTENT_PACKAGE);
  if (!package.present) GTEST_SKIP() << "no content package";
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc("script/qx_menu_ingame", ".xml", false));
  ASSERT_NE(document, nullptr);
  std::set<std::string> names;
  CollectNames(document->RootElement(), names);
  for (const char* name : {"main_button_artwork",
                           "artwork_button_back",
                           "select_menu",
                           "playfield_menu",
                           "freecam_button_back",
                           "gridnextbutton1",
                           "gridnextbutton2",
                           "grid_back",
                           "cover_radio",
                           "build_radio",
                           "cam3d_button",
                           "saveload_button_Save",
                           "saveload_button_Load",
                           "button_A_slot",
                           "button_B_slot",
                           "button_C_slot",
                           "areyousureTXEdit_menu",
                           "button_yes_TXEdit",
                           "button_no_TXEdit",
                           "areyousureNomoney_menu",
                           "button_ok_Nomoney",
                           "coinValue_label",
                           "coinValue_label2",
                           "editHelp_label1",
                           "editHelp_label2",
                           "editHelp_label3",
                           "editHelp_label4",
                           "playfield",
                           "cover1",
                           "panel_Weld_poly"}) {
    EXPECT_EQ(names.count(name), 1u) << name;
  }
  for (int32_t n = 1; n <= 72; ++n) {
    const std::string cell = std::to_string(n);
    for (const std::string prefix : {"gridButton", "gridDialog", "bord_text_", "bord_textb_"}) {
      EXPECT_EQ(names.count(prefix + cell), 1u) << prefix + cell;
    }
    const tinyxml2::XMLElement* button = Named(document->RootElement(), "gridButton" + cell);
    ASSERT_NE(button, nullptr);
    const tinyxml2::XMLElement* event = button->FirstChildElement("events");
    event = event != nullptr ? event->FirstChildElement("event") : nullptr;
    ASSERT_NE(event, nullptr) << cell;
    const std::string script = event->GetText() != nullptr ? event->GetText() : "";
    EXPECT_NE(script.find("thisDialog = 'gridButton" + cell + "'"), std::string::npos) << cell;
    EXPECT_NE(script.find("sendMessage('game','MSG_panel_PlaceMoveNow_pre')"), std::string::npos) << cell;
  }
  const tinyxml2::XMLElement* unused = Named(document->RootElement(), "ingame_menu_unused");
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(Named(unused->FirstChildElement(), "main_button_artwork"), nullptr) << "in the main panel now";
}

}  // namespace
}  // namespace zqv
