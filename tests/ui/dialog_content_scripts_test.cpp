// Every event script of the project's dialog sets, those in content/ and
// those the build generates, runs as the expression language reads it: one
// statement a line, every function name known.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/dialog_script.h"

namespace zqv {
namespace {

void CheckEvents(const tinyxml2::XMLElement* element, const std::string& file, std::vector<std::string>& faults) {
  for (; element != nullptr; element = element->NextSiblingElement()) {
    if (std::string(element->Name()) == "events") {
      for (const tinyxml2::XMLElement* event = element->FirstChildElement(); event != nullptr;
           event = event->NextSiblingElement()) {
        if (event->GetText() == nullptr) continue;
        std::vector<std::string> lines = SplitScriptLines(PrepareScriptText(event->GetText()));
        cDialogScript script;
        std::vector<sDialogScriptFault> found;
        ParseDialogScript(lines, 0, lines.size(), &script, nullptr, DIALOG_SCRIPT_TOP, &found);
        for (const sDialogScriptFault& fault : found) {
          faults.push_back(file + " line " + std::to_string(event->GetLineNum() + static_cast<int>(fault.line)) + ": " +
                           fault.text + " (" + fault.reason + ")");
        }
      }
    }
    CheckEvents(element->FirstChildElement(), file, faults);
  }
}

TEST(DialogContentScripts, EveryLineOfEveryDialogSetCanRun) {
  std::vector<std::string> faults;
  size_t sets = 0;
  for (const char* folder : {ZQV_SOURCE_DIR "/content", ZQV_GENERATED_CONTENT}) {
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.path().extension() != ".xml") continue;
      tinyxml2::XMLDocument document;
      if (document.LoadFile(entry.path().c_str()) != tinyxml2::XML_SUCCESS) continue;
      const tinyxml2::XMLElement* root = document.RootElement();
      // Dialog sets only: the tables' event scripts are another language.
      if (root == nullptr || std::string(root->Name()) == "events" || root->FirstChildElement("menu") == nullptr) {
        continue;
      }
      ++sets;
      CheckEvents(root, entry.path().lexically_relative(folder).string(), faults);
    }
  }
  EXPECT_GE(sets, 4u) << "the in-game, network, board and landscape sets at least";
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace zqv
