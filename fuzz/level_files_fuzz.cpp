// The minigame's level-file reader and its "difficulty.txt" parser: the first
// byte is the group's level count, the rest the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fs/mem_file.h"
#include "minigame/files/difficulty_file.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/mode_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zqv::antMenu menu;
  menu.selectMinigame("minigame_HillClimb6");
  const char* name = "script/minigame2/level2/lvl_0/difficulty.txt";
  zqv::cFileMan_MemData::RegisterCopy(name, data + 1, static_cast<uint32_t>(size - 1));
  std::string text;
  zqv::readModeLevelFile("lvl_0/difficulty.txt", text);
  zqv::LevelGroupRecord record;
  zqv::applyDifficulty(text, static_cast<int32_t>(data[0]) - 8, record);
  zqv::cFileMan_MemData::Unregister(name);
  return 0;
}
