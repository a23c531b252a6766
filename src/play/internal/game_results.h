// The play screen's end of a game: the campaign statistics added once, the
// turn test of "end_game", and the results window filled with one column
// per player (classic and 90-second games, ranked) or one column of the
// mode's counts. The screen's OnEndOfGameMessage runs its steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class c_pinballtable;
struct sResultPlayer;

class cGameResults {
 public:
  // The score the display keeps for a ball (0: the total); 0 without it.
  static int64_t GetResultBallScore(const c_pinballtable& s, int32_t ball);
  // "check_stat", "end_game" and "instant_end_game"; others give 0.
  static int OnEndOfGameMessage(c_pinballtable& s, const char* text);
  // distance / 100 with two decimals and " Meter"; minutes ":" seconds.
  static std::string ResultDistanceText(float distance);
  static std::string ResultTimeText(float seconds);
  // "1st\n" ... "4th\n".
  static std::string ResultRankText(int32_t rank);

  // "check_stat": the campaign's distance and time, once a game.
  static void CheckStat(c_pinballtable& s);
  // "end_game": 1 while a later player's turn is still to come, else the
  // script record captured and "instant_end_game" sent.
  static int EndGame(c_pinballtable& s);
  // "instant_end_game": the results window filled and shown.
  static void InstantEndGame(c_pinballtable& s);

 private:
  static void CloseInGameMenus(c_pinballtable& s);
  static void OpenResultWindow(c_pinballtable& s);
  static void ShowResultButtons(c_pinballtable& s, int32_t mode);
  static void ShowCampaignResult(c_pinballtable& s, int32_t mode);
  static void StopGameRecord(c_pinballtable& s);
  static void ResetAfterResults(c_pinballtable& s, bool newBest);
  static bool FillModeResults(c_pinballtable& s, int32_t mode, int32_t last);  // true: a new best
  static bool FillPlayerResults(c_pinballtable& s, int32_t last);              // true: a new best
  static std::vector<sResultPlayer> CollectPlayerResults(c_pinballtable& s, int32_t last, const std::string& separator,
                                                         int64_t localBest, int64_t globalBest);
  static void ShowPlayerRanking(const c_pinballtable& s, const std::vector<sResultPlayer>& records, int32_t local);
  static bool SubmitPlayerBest(c_pinballtable& s, const sResultPlayer& selected, int64_t localBest);
  // The tournament's score with the table's record as its replay: the
  // buttons wait for the upload, which searches "Tournament4" first.
  static void StartTournamentUpload(c_pinballtable& s, int64_t total);
  static float PlayerDistance(const c_pinballtable& s, int32_t player);
  static float PlayerPlayTime(const c_pinballtable& s, int32_t player);
};

}  // namespace zqv
