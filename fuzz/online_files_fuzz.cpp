// libFuzzer over the online area's XML readers: the first byte picks the
// local leaderboard file ("@leaderboards.xml", scrambled), the achievement
// definitions ("achievement.xml") or the local achievement progress
// ("@achievement.xml", scrambled); the rest is the file. The save folder is
// a fresh temporary folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "kernel/kernel.h"
#include "online/achievements.h"
#include "online/leaderboard_store.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    char pattern[] = "/tmp/zqv_online_fuzz_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr) abort();
    GetSaveFolder() = std::string(folder) + "/";
    GetKernel();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 3;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  const uint32_t scrambled = FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE;
  if (kind == 0) {
    // Written through the scrambler, so the reader sees the input's bytes.
    if (!WriteFileReplacing("@leaderboards.xml", scrambled, data + 1, length)) abort();
    cLeaderboardStore boards;
    boards.Load();
    boards.GetState("x", 0xFF);
    boards.MarkForCheck("y");
  } else if (kind == 1) {
    cFileMan_MemData::RegisterCopy("achievement.xml", data + 1, length);
    cManAchievement achievements;
    cFileMan_MemData::Unregister("achievement.xml");
    achievements.GetAverageProgress();
    achievements.Update();
  } else {
    if (!WriteFileReplacing("@achievement.xml", scrambled, data + 1, length)) abort();
    cManAchievement achievements;
    achievements.Add("A", "");
    achievements.Add("B", "STORE_B");
    achievements.LoadProgress();
    achievements.ListUnlockedTogether();
  }
  return 0;
}
