#include "online/leaderboard_page.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "fs/user_profiles.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "online/score_check.h"
#include "platform/store_api.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace store = platform::store;

namespace {

constexpr sDialogColor kWhite{255.0f, 255.0f, 255.0f, 255.0f};
constexpr sDialogColor kOwnRow{255.0f, 255.0f, 0.0f, 255.0f};
constexpr sDialogColor kSuspicious{255.0f, 0.0f, 0.0f, 255.0f};
constexpr sDialogColor kGrey{127.0f, 127.0f, 127.0f, 127.0f};
constexpr const char* kButtons[] = {"_player_first", "_player_min10", "_player_me", "_player_plus10", "_player_last"};
constexpr int32_t kDetailWords = 3;

cVariable* Variable(const char* name) {
  cVariableTable* variables = GetKernel()->m_variableTable;
  return variables != nullptr ? variables->Get(name) : nullptr;
}

int32_t IntVariable(const char* name) {
  cVariable* variable = Variable(name);
  return variable != nullptr ? variable->GetInt() : 0;
}

// The page's numbers are player input: computed wide, then held to int32.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void SetTextId(const std::string& name, const char* id) {
  if (auto* text = static_cast<cDialogText*>(FindDialogText(name.c_str()))) text->SetTextID(id);
}

void SetText(cDialogBase* control, const std::string& text) {
  if (control != nullptr && control->GetType() == DIALOG_TYPE_TEXT) control->SetTextUtf8(text);
}

void Show(cDialogBase* control, bool visible) {
  if (control != nullptr) control->SetVisible(visible, true);
}

void Colour(cDialogBase* control, const sDialogColor& colour) {
  if (control != nullptr) control->SetColor(colour);
}

// The rank column: a text, or an image that is only shown and hidden.
cDialogBase* FindStat(const std::string& name) {
  cDialogBase* control = FindDialogText(name.c_str());
  return control != nullptr ? control : FindDialogImage(name.c_str());
}

}  // namespace

std::string CSteamLeaderboardsDownload::RowControl(const char* suffix, int32_t row) const {
  char number[16];
  std::snprintf(number, sizeof(number), "%02d", row);
  return prefix + suffix + number;
}

void CSteamLeaderboardsDownload::ShowStatus(const std::string& controlName) {
  const char* id = "leaderboards.info.disabled";
  if (IntVariable("options_network") == 1) {
    const sUserProfile* profile = GetUserProfiles()->GetCurrentProfile();
    switch (profile != nullptr ? profile->type : 0) {
      case 1: id = "leaderboards.info.age"; break;
      case 2: id = "leaderboards.info.os.update"; break;
      case 3: id = "leaderboards.info.app.update"; break;
      case 4: id = "leaderboards.info.not.signed.up"; break;
      case 5: id = "leaderboards.info.unknown"; break;
      default: id = "leaderboards.info.error"; break;
    }
  }
  SetTextId(controlName, id);
}

void CSteamLeaderboardsDownload::ShowDownloading() {
  SetTextId(Control("_info"), "leaderboards.info.download");
  for (int32_t row = 1; row <= kRows; ++row) {
    Show(FindStat(RowControl("_player_stat_", row)), false);
    Show(FindDialogText(RowControl("_player_name_", row).c_str()), false);
    Show(FindDialogText(RowControl("_player_point_", row).c_str()), false);
  }
  Show(FindDialogText(Control("_info").c_str()), true);
  Show(FindDialogText(Control("_player_total").c_str()), false);
  for (const char* button : kButtons) {
    cDialogBase* control = FindDialogButton(Control(button).c_str());
    if (control == nullptr) continue;
    control->SetEnable(false);
    control->SetColor(kGrey);
  }
}

void CSteamLeaderboardsDownload::RequestPage() {
  const int32_t radio = IntVariable("leaderboards_radio");
  const int64_t first = static_cast<int64_t>(page) * kRows;
  if (radio == 1) {
    DownloadEntries(store::k_ELeaderboardDataRequestGlobalAroundUser, ClampToInt32(first - 4), ClampToInt32(first + 5));
  } else if (radio == 2) {
    DownloadEntries(store::k_ELeaderboardDataRequestFriends, ClampToInt32(first + 1), ClampToInt32(first + kRows));
  } else {
    DownloadEntries(store::k_ELeaderboardDataRequestGlobal, ClampToInt32(first + 1), ClampToInt32(first + kRows));
  }
}

void CSteamLeaderboardsDownload::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
  if (result->found == 0 || ioFailure) {
    ShowStatus(Control("_info"));
    return;
  }
  ShowDownloading();
  handle = result->leaderboard;
  RequestPage();
}

void CSteamLeaderboardsDownload::OnScoresDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
  if (ioFailure) {
    ShowStatus(Control("_info"));
    return;
  }
  const store::CSteamID local = store::User()->GetSteamID();
  const int32_t radio = IntVariable("leaderboards_radio");
  entries.clear();
  // The friends list arrives whole and is paged here.
  const int64_t offset = radio == 2 ? static_cast<int64_t>(page) * kRows : 0;
  const int32_t held = std::clamp(result->entryCount, 0, kRows);
  cVariable* separatorVariable = Variable("options_dmd_separator");
  const std::string separator = separatorVariable != nullptr ? separatorVariable->GetString() : "";
  const bool achievementsBoard = name == "Achievements";
  cManAchievement* achievements = GetKernel()->m_achievements;
  const int32_t achievementCount = achievements != nullptr ? achievements->GetCount() : 0;

  for (int32_t i = 0; i < held; ++i) {
    const int32_t row = i + 1;
    const int64_t index = offset + i;
    LeaderboardEntry_t entry;
    int32_t details[kDetailWords] = {};
    // A row whose entry cannot be read stays hidden.
    if (index > std::numeric_limits<int32_t>::max() ||
        !store::UserStats()->GetDownloadedLeaderboardEntry(result->entries, static_cast<int32_t>(index), &entry,
                                                           details, kDetailWords)) {
      continue;
    }
    entries.push_back(entry);
    std::string scoreText = FormatNumberGrouped(entry.score, 0, separator);
    if (achievementsBoard) {
      // Without achievement records there is no share: "(0#)".
      const float share =
          achievementCount > 0 ? static_cast<float>(entry.score) / static_cast<float>(achievementCount) * 100.0f : 0.0f;
      char percent[24];
      std::snprintf(percent, sizeof(percent), "(%d#)", ClampToInt32(static_cast<int64_t>(share)));
      scoreText += percent;
    }
    ShowEntryRow(row, entry, details, local, scoreText);
  }
  for (int32_t row = held + 1; row <= kRows; ++row) ShowEmptyRow(row);
  heldEntries = static_cast<int32_t>(entries.size());

  cDialogBase* total = FindDialogText(Control("_player_total").c_str());
  SetText(total, FormatInt(totalEntries, 0, '0'));
  Show(total, true);
  Show(FindDialogText(Control("_info").c_str()), false);
  EnablePageButtons(radio);

  // A page beyond either end: one page back towards 0 per answer.
  if (heldEntries == 0 && page != 0) StepBackFromEmptyPage();
}

void CSteamLeaderboardsDownload::ShowEntryRow(int32_t row, const LeaderboardEntry_t& entry, const int32_t* details,
                                              const store::CSteamID& local, const std::string& scoreText) {
  const std::string rankText = FormatInt(entry.globalRank, 0, '0') + ".";
  const std::string playerName = store::Friends()->GetFriendPersonaName(entry.userId);

  cDialogBase* stat = FindStat(RowControl("_player_stat_", row));
  cDialogBase* nameText = FindDialogText(RowControl("_player_name_", row).c_str());
  cDialogBase* point = FindDialogText(RowControl("_player_point_", row).c_str());
  SetText(stat, rankText);
  SetText(nameText, playerName);
  SetText(point, scoreText);
  Show(stat, true);
  Show(nameText, true);
  Show(point, true);
  sDialogColor colour = entry.userId == local ? kOwnRow : kWhite;
  if (entry.detailCount >= 1 && (details[0] & 1) != 0) colour = kSuspicious;
  if (entry.detailCount >= 2 && details[1] != ScoreCheckValue(entry.score)) colour = kSuspicious;
  if (stat != nullptr && stat->GetType() == DIALOG_TYPE_TEXT) Colour(stat, colour);
  Colour(nameText, colour);
  Colour(point, colour);
  Show(FindDialogButton(RowControl("_player_replay_", row).c_str()), entry.ugc != store::k_UGCHandleInvalid);
}

void CSteamLeaderboardsDownload::ShowEmptyRow(int32_t row) {
  cDialogBase* stat = FindStat(RowControl("_player_stat_", row));
  cDialogBase* nameText = FindDialogText(RowControl("_player_name_", row).c_str());
  cDialogBase* point = FindDialogText(RowControl("_player_point_", row).c_str());
  for (cDialogBase* control : {stat, nameText, point}) {
    SetText(control, "-");
    Show(control, true);
    if (control != nullptr && control->GetType() == DIALOG_TYPE_TEXT) Colour(control, kWhite);
  }
  Show(FindDialogButton(RowControl("_player_replay_", row).c_str()), false);
}

void CSteamLeaderboardsDownload::EnablePageButtons(int32_t radio) {
  auto button = [this](const char* suffix) { return FindDialogButton(Control(suffix).c_str()); };
  auto enable = [](cDialogBase* control, bool white) {
    if (control == nullptr) return;
    control->SetEnable(true);
    if (white) control->SetColor(kWhite);
  };
  enable(button("_player_first"), true);
  if (heldEntries > 0 && entries.front().globalRank != 1) enable(button("_player_min10"), true);
  enable(button("_player_me"), true);
  if (heldEntries == kRows && (radio == 2 || entries[kRows - 1].globalRank != totalEntries)) {
    enable(button("_player_plus10"), true);
  }
  enable(button("_player_last"), true);
}

void CSteamLeaderboardsDownload::StepBackFromEmptyPage() {
  ShowDownloading();
  for (int32_t row = 1; row <= kRows; ++row) {
    Show(FindDialogButton(RowControl("_player_replay_", row).c_str()), false);
  }
  cVariable* pageVariable = Variable("LEADERBOARD_PAGE");
  const int64_t stored = pageVariable != nullptr ? pageVariable->GetInt() : page;
  page = ClampToInt32(page > 0 ? stored - 1 : stored + 1);
  if (pageVariable != nullptr) pageVariable->SetInt(page);
  RequestPage();
}

}  // namespace zqv
