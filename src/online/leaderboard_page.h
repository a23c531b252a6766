// One page of ten rows of a store leaderboard in a dialog: rank, player
// name and score per row (the player's own row yellow, a suspicious one
// red, a replay button where the entry carries a file), the board's entry
// count, a status line and five paging buttons. A page beyond either end
// walks back towards page 0.
#pragma once

#include <cstdint>
#include <string>

#include "online/steam_leaderboards.h"

namespace zqv {

class CSteamLeaderboardsDownload : public CSteamLeaderboards {
 public:
  static constexpr int32_t kRows = 10;

  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) override;
  void OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) override;

  // The reason no page can be shown, as a text id in the named text control.
  static void ShowStatus(const std::string& controlName);
  void setPage(int32_t value) { page = value; }
  // What a caller shows before each request: rows hidden, the status
  // "downloading", the total hidden, the paging buttons off and grey.
  void ResetView() { ShowDownloading(); }

  int32_t page = 0;
  std::string prefix = "leaderboards";

 private:
  // Rows hidden, status "downloading", total hidden, buttons off and grey.
  void ShowDownloading();
  // The download of the current page for "leaderboards_radio".
  void RequestPage();
  std::string Control(const char* suffix) const { return prefix + suffix; }
  std::string RowControl(const char* suffix, int32_t row) const;
  // OnScoresDownloaded's steps: a row with its entry, a row without one,
  // the paging buttons, and the walk back from a page beyond the end.
  void ShowEntryRow(int32_t row, const LeaderboardEntry_t& entry, const int32_t* details,
                    const platform::store::CSteamID& local, const std::string& scoreText);
  void ShowEmptyRow(int32_t row);
  void EnablePageButtons(int32_t radio);
  void StepBackFromEmptyPage();
};

}  // namespace zqv
