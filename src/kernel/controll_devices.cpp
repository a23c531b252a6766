// Reading the gamepad devices of "controller.xml".
#include <tinyxml2.h>

#include <cctype>
#include <cstring>
#include <utility>

#include "kernel/controll.h"

namespace zqv {

// The Linux build is the desktop build, so it answers to the desktop's
// platform name and existing files keep working unchanged.
const char* const kControllerPlatform = "win32";

namespace {

struct sElementMapping {
  const char* name;
  int32_t digital;  // -1: no button mapping
  int32_t analog;   // -1: no axis mapping
};

const sElementMapping kMappings[] = {
    {"UP", GAMEPAD_UP, -1},
    {"DOWN", GAMEPAD_DOWN, -1},
    {"LEFT", GAMEPAD_LEFT, -1},
    {"RIGHT", GAMEPAD_RIGHT, -1},
    {"A", GAMEPAD_A, -1},
    {"B", GAMEPAD_B, -1},
    {"X", GAMEPAD_X, -1},
    {"Y", GAMEPAD_Y, -1},
    {"LB", GAMEPAD_LB, -1},
    {"RB", GAMEPAD_RB, -1},
    {"LT", GAMEPAD_LS_PRESS, -1},
    {"RT", GAMEPAD_RS_PRESS, -1},
    {"BACK", GAMEPAD_BACK, -1},
    {"START", GAMEPAD_START, -1},
    {"LEFT_PAD", -1, GAMEPAD_LEFT_PAD},
    {"RIGHT_PAD", -1, GAMEPAD_RIGHT_PAD},
    {"LEFT_TRIGGER", GAMEPAD_LT, GAMEPAD_LEFT_TRIGGER},
    {"RIGHT_TRIGGER", GAMEPAD_RT, GAMEPAD_RIGHT_TRIGGER},
};

std::string UpperCase(const char* text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

void ReadDevice(const tinyxml2::XMLElement* element, sControllerDevice* device) {
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* name = child->Name();
    if (std::strcmp(name, "name") == 0) {
      if (const char* text = child->GetText()) device->names.push_back(UpperCase(text));
      continue;
    }
    if (std::strcmp(name, "platform") == 0) {
      if (const char* text = child->GetText()) device->platforms.emplace_back(text);
      continue;
    }
    for (const sElementMapping& mapping : kMappings) {
      if (std::strcmp(name, mapping.name) != 0) continue;
      int button = 0;
      if (mapping.digital >= 0 && child->QueryIntAttribute("digital", &button) == tinyxml2::XML_SUCCESS) {
        device->digital.push_back({mapping.digital, button});
      }
      int x = 0;
      int y = 0;
      if (mapping.analog >= 0 && child->QueryIntAttribute("analogX", &x) == tinyxml2::XML_SUCCESS &&
          child->QueryIntAttribute("analogY", &y) == tinyxml2::XML_SUCCESS) {
        device->analog.push_back({mapping.analog, x, y});
      }
      break;
    }
  }
}

}  // namespace

bool ReadControllerDevices(const std::string& xml, std::vector<sControllerDevice>* devices) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr) return false;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    if (std::strcmp(element->Name(), "device") != 0) continue;
    sControllerDevice device;
    ReadDevice(element, &device);
    devices->push_back(std::move(device));
  }
  return true;
}

}  // namespace zqv
