// libFuzzer over the online area's file readers: the first byte picks the
// local leaderboard file ("@leaderboards.xml", scrambled), the achievement
// definitions ("achievement.xml"), the local achievement progress
// ("@achievement.xml", scrambled) or the local scoreboard ("scoreboard.sav"
// for a ranked or a medal component); the rest is the file. The save and
// base folders are one fresh temporary folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "fs/scramble.h"
#include "kernel/kernel.h"
#include "online/achievements.h"
#include "online/leaderboard_store.h"
#include "online/score_board.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    char pattern[] = "/tmp/zqv_online_fuzz_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr) abort();
    GetSaveFolder() = std::string(folder) + "/";
    GetBaseFolder() = GetSaveFolder();
    GetKernel();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 5;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  // Scrambled as the game writes them, so the reader sees the input's bytes.
  std::vector<uint8_t> scrambled(data + 1, data + size);
  if (length > 0) ScrambleContent(scrambled.data(), 0, length);
  if (kind == 0) {
    cFileMan_MemData::RegisterCopy("leaderboards.xml", scrambled);
    cLeaderboardStore boards;
    boards.Load();
    cFileMan_MemData::Unregister("leaderboards.xml");
    boards.GetState("x", 0xFF);
    boards.MarkForCheck("y");
  } else if (kind == 1) {
    cFileMan_MemData::RegisterCopy("achievement.xml", data + 1, length);
    cManAchievement achievements;
    cFileMan_MemData::Unregister("achievement.xml");
    achievements.GetAverageProgress();
    achievements.Update();
  } else if (kind == 2) {
    // The progress file is read only from the disk.
    {
      std::ofstream out(GetSaveFolder() + "achievement.xml", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(length));
    }
    cManAchievement achievements;
    achievements.Add("A", "");
    achievements.Add("B", "STORE_B");
    achievements.LoadProgress();
    achievements.ListUnlockedTogether();
  } else {
    {
      std::ofstream out(GetBaseFolder() + cxScoreBoard::kFileName, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(length));
    }
    cxScoreBoard board;
    board.Init();
    board.SetMode(kind == 3 ? SCOREBOARD_RANKED : SCOREBOARD_MEDAL);
    board.CreateBoards(3, 5);
    board.ResetBoards();
    if (board.Load()) {
      char name[cxScoreBoard::kNameBytes];
      int64_t score = 0;
      int32_t lastBoard = 0;
      int32_t lastRank = 0;
      board.GetLastSubmit(&lastBoard, &lastRank);
      if (lastBoard < -1 || lastBoard > 2 || lastRank < -1 || lastRank >= board.GetEntriesPerBoard()) abort();
      for (int32_t b = 0; b < 3; ++b) {
        board.SetCurrentBoard(b);
        for (int32_t i = 0; board.GetEntry(i, name, &score); ++i) {
          if (std::char_traits<char>::length(name) >= static_cast<size_t>(cxScoreBoard::kNameBytes)) abort();
        }
      }
    }
  }
  return 0;
}
