// The minigame's content XML readers: the first byte chooses, the rest is
// the file. Even: the terrain's "terrain_base_ext.xml" (tier starts and fuel
// zones) read through a front end; odd: a car's body file
// ("<car>_collusion.xml"), each "body" read into a car definition with its
// bounds and default settings, as a scene loads its cars.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fs/mem_file.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/car_definition.h"

namespace {

void ReadTerrainExt(const uint8_t* data, size_t size) {
  const char* name = "script/minigame3/level3/terrain_base_ext.xml";
  zqv::cFileMan_MemData::RegisterCopy(name, data, static_cast<uint32_t>(size));
  zqv::antMenu menu;
  menu.loadTerrainExt();
  if (menu.levels().tierEnds.size() != menu.levels().tierStarts.size()) std::abort();
  zqv::cFileMan_MemData::Unregister(name);
}

void ReadCarBodies(const uint8_t* data, size_t size) {
  tinyxml2::XMLDocument document;
  if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return;
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  int32_t index = 0;
  for (const tinyxml2::XMLElement* body = root != nullptr ? root->FirstChildElement() : nullptr; body != nullptr;
       body = body->NextSiblingElement()) {
    if (std::string(body->Name()) != "body") continue;
    zqv::CarDefinition row;
    row.index = index++;
    if (!zqv::readCarBody(body, row)) return;
    row.computeBounds();
    row.loadDefaultSettings();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The readers print what they read: keep the run's output short.
  static std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  if ((data[0] & 1) == 0) {
    ReadTerrainExt(data + 1, size - 1);
  } else {
    ReadCarBodies(data + 1, size - 1);
  }
  return 0;
}
