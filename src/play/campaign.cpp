// The campaign: 168 stages kept as one character each in "stagelocked",
// coins and eight tunings, all in kernel variables and saved as one
// digest-protected record in "stagelockedsave"; the stage map, the tuning
// shop, the seeded missions of a stage's game and the analog nudge that
// tuning 7 weighs.
#include "play/internal/campaign.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fs/xml_helpers.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "play/campaign_links.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/save_text.h"
#include "table/table.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_message.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {

namespace {

// The campaign's links; the kernel keeps them past every screen.
struct sCampaignLinksPart : iKernelApplicationPart {
  CampaignLinkLists links;
};

}  // namespace

CampaignLinkLists& cCampaign::CampaignLinks() {
  return zqv::GetKernel()->GetApplicationPart<sCampaignLinksPart>().links;
}

namespace {

constexpr int32_t kTuningMax[8] = {9, 5, 6, 5, 9, 6, 6, 5};
constexpr int32_t kTuningPrice[10] = {1, 5, 7, 10, 15, 20, 25, 30, 35, 40};

// Extra rewards of a completed stage beyond its three coins.
struct sStageReward {
  int32_t stage;
  const char* achievement;  // null: none
  int32_t coins;
};
constexpr sStageReward kStageRewards[] = {
    {3, "ACH_CAMPAIGN_01", 0},   {19, "ACH_CAMPAIGN_02", 0},  {47, "ACH_CAMPAIGN_03", 0},  {54, "ACH_CAMPAIGN_04", 0},
    {89, "ACH_CAMPAIGN_05", 0},  {100, "ACH_CAMPAIGN_06", 0}, {114, "ACH_CAMPAIGN_07", 0}, {131, "ACH_CAMPAIGN_08", 0},
    {145, "ACH_CAMPAIGN_09", 0}, {158, "ACH_CAMPAIGN_10", 0}, {167, "ACH_CAMPAIGN_01", 0}, {31, nullptr, 5},
    {36, nullptr, 10},           {60, nullptr, 10},           {99, nullptr, 10},           {79, nullptr, 15},
    {112, nullptr, 15},          {129, nullptr, 15},
};

// How a stage's state looks on the map.
struct sStageLook {
  const char* lockTexture;
  float lockSize[2];
  float lockPulse[2];
  bool lockPulseFlag;
  float buttonPulse;
  float buttonRed;
  bool labelShown;
};
constexpr sStageLook kOpenLook{"map_icons_1", {0.7f, 0.37f}, {0.2f, 0.3f}, true, 1.020835f, 0.0f, true};
constexpr sStageLook kLockedLook{"map_icons_2", {0.5f, 0.5f}, {0.61f, 0.61f}, false, 0.816668f, 255.0f, true};
constexpr sStageLook kCompletedLook{"map_icons_0", {0.5f, 0.5f}, {0.6f, 0.6f}, false, 1.020835f, 0.0f, false};

std::string Formatted(const char* format, int32_t a, int32_t b = 0, int32_t c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

void SetControlText(const char* name, const std::string& text) {
  if (cDialogBase* control = FindControl(name, DIALOG_TYPE_TEXT)) control->SetTextUtf8(text);
}

std::string CampaignResetStages() { return "0" + std::string(kCampaignStageCount - 1, '1'); }

}  // namespace

// ---- messages ---------------------------------------------------------------

// The screen's campaign operations run the part's.
int c_pinballtable::OnCampaignMessage(const char* text) { return cCampaign::OnCampaignMessage(*this, text); }
void c_pinballtable::SaveCampaign(const std::string& stages) { cCampaign::SaveCampaign(*this, stages); }
void c_pinballtable::SaveEditorCoins() { cCampaign::SaveEditorCoins(*this); }
void c_pinballtable::LoadCampaignSave(const std::string& saved) { cCampaign::LoadCampaignSave(*this, saved); }
void c_pinballtable::LoadSavedVariables(const std::string& saved) { cCampaign::LoadSavedVariables(*this, saved); }
int32_t c_pinballtable::GetStageState(int32_t stage) { return cCampaign::GetStageState(*this, stage); }
bool c_pinballtable::IsStageLocked(int32_t stage) { return cCampaign::IsStageLocked(*this, stage); }
void c_pinballtable::UpdateCampaignRewards(int32_t stage) { cCampaign::UpdateCampaignRewards(*this, stage); }
void c_pinballtable::ReadCampaignLinks() { cCampaign::ReadCampaignLinks(); }
void c_pinballtable::UpdateCampaignMap(const std::string& stages) { cCampaign::UpdateCampaignMap(*this, stages); }

int cCampaign::OnCampaignMessage(c_pinballtable& s, const char* text) {
  if (text == nullptr || s.variables == nullptr) return 1;
  const std::string message = text;
  auto var = [&s](const std::string& name) { return s.variables->Get(name); };

  if (message == "CampaignSave") {
    SaveCampaign(s, var("stagelocked")->GetString());
    // The record reaches the disk only with the settings file.
    if (cDialogSettings* store = GetDialogFrameworkSettings().store) store->Save();
  } else if (message == "CampaignReset") {
    for (int32_t t = 1; t <= cCampaign::kCampaignTunings; ++t) var(Formatted("tuning%dvalue", t))->SetInt(0);
    for (const char* name :
         {"tuningcoinvalue", "tuninglvlvalue", "campaign_launch", "campaign_time", "campaign_distance"}) {
      var(name)->SetInt(0);
    }
    const std::string stages = CampaignResetStages();
    var("stagelocked")->SetString(stages);
    SaveCampaign(s, stages);
    UpdateCampaignMap(s, stages);
  } else if (message == "CampaignLoad") {
    ReadCampaignLinks();
    for (int32_t t = 1; t <= cCampaign::kCampaignTunings; ++t)
      var(Formatted("tuning%dmax", t))->SetInt(kTuningMax[t - 1]);
    for (int32_t n = 1; n <= 10; ++n) var(Formatted("tuning%dprice", n))->SetInt(kTuningPrice[n - 1]);
    const std::string saved = var("stagelockedsave")->GetString();
    if (saved.size() > 1) LoadCampaignSave(s, saved);
    const std::string stages = var("stagelocked")->GetString();
    if (stages.size() <= 1) s.SendToSelf("CampaignReset");  // no campaign yet
    var("tuninglvlvalue")->SetInt(static_cast<int32_t>(std::count(stages.begin(), stages.end(), '2')));
  } else if (message == "CampaignGameID") {
    cCampaign::BuildCampaignMissions(s);
  } else if (message == "CampaignGameComplete") {
    UpdateCampaignRewards(s, var("campaignCurrentID")->GetInt());
    s.SendToSelf("CampaignSave");
  } else if (message.compare(0, 6, "DIALOG") == 0) {
    const cDialogMessage parsed(text);
    const std::string& control = parsed.GetControlName();
    if (control == "mode_back") {
      s.SendToSelf("CampaignSave");
    } else if (control.find("campaign_reset_ok") != std::string::npos) {
      s.SendToSelf("CampaignReset");
      s.SendToSelf("CampaignSave");
    } else if (control.find("button1_") != std::string::npos) {
      cCampaign::ChooseCampaignStage(s, control);
    } else if (control == "submenu_campaign") {
      s.SendToSelf("CampaignLoad");
      UpdateCampaignMap(s, var("stagelocked")->GetString());
    }
    cCampaign::OnTuningShopControl(s, control);
  }
  return 1;
}

// ---- the saved record -------------------------------------------------------

void cCampaign::SaveCampaign(c_pinballtable& s, const std::string& stages) {
  if (s.variables == nullptr) return;
  auto var = [&s](const std::string& name) { return s.variables->Get(name); };
  cSavedRecord record;
  record.AddString("stagelocked", stages);
  record.AddInt("maxtuning", cCampaign::kCampaignTunings);
  for (int32_t t = 1; t <= cCampaign::kCampaignTunings; ++t) {
    const std::string name = Formatted("tuning%dvalue", t);
    record.AddInt(name, var(name)->GetInt());
  }
  for (const char* name : {"tuningcoinvalue", "tuninglvlvalue", "campaign_launch", "campaign_time"}) {
    record.AddInt(name, var(name)->GetInt());  // the play time without its fraction
  }
  record.AddFloat("campaign_distance", var("campaign_distance")->GetFloat());
  record.AddInt("campaign_table", var("campaign_table")->GetInt());
  std::string saved;
  if (SealSavedRecord(record.Plain(), &saved)) var("stagelockedsave")->SetString(saved);
}

void cCampaign::SaveEditorCoins(c_pinballtable& s) {
  if (s.variables == nullptr) return;
  cSavedRecord record;
  record.AddInt("editorCoinValue", s.variables->Get("editorCoinValue")->GetInt());
  std::string saved;
  if (SealSavedRecord(record.Plain(), &saved)) s.variables->Get("editorCoinValueSave")->SetString(saved);
}

void cCampaign::LoadCampaignSave(c_pinballtable& s, const std::string& saved) {
  if (saved.size() <= 32) return;
  s.LoadSavedVariables(saved);
}

void cCampaign::LoadSavedVariables(c_pinballtable& s, const std::string& saved) {
  if (s.variables == nullptr) return;
  std::vector<sSavedPair> pairs;
  if (!OpenSavedRecord(saved, &pairs)) return;
  for (const sSavedPair& pair : pairs) {
    if (pair.name.type != 'S' || pair.name.text.empty()) continue;
    cVariable* target = s.variables->Get(pair.name.text);
    switch (pair.value.type) {
      case 'S': target->SetString(pair.value.text); break;
      case 'I': target->SetInt(std::atoi(pair.value.text.c_str())); break;
      case 'F': target->SetFloat(static_cast<float>(std::atof(pair.value.text.c_str()))); break;
      default: break;
    }
  }
}

// ---- stages -----------------------------------------------------------------

int32_t cCampaign::GetStageState(c_pinballtable& s, int32_t stage) {
  if (s.variables == nullptr || !IsCampaignStage(stage)) return 0;
  const std::string stages = s.variables->Get("stagelocked")->GetString();
  if (static_cast<size_t>(stage) >= stages.size()) return 0;
  return stages[stage] == '1' ? 1 : stages[stage] == '2' ? 2 : 0;
}

bool cCampaign::IsStageLocked(c_pinballtable& s, int32_t stage) { return GetStageState(s, stage) == 1; }

void cCampaign::UpdateCampaignRewards(c_pinballtable& s, int32_t stage) {
  if (s.variables == nullptr) return;
  if (!IsCampaignStage(stage)) {
    XLog(LOG_WARNING, "c_pinballtable", "campaign stage %d does not exist, nothing completed", stage);
    return;
  }
  auto var = [&s](const std::string& name) { return s.variables->Get(name); };
  std::string stages = var("stagelocked")->GetString();
  if (stages.size() < static_cast<size_t>(kCampaignStageCount)) stages.resize(kCampaignStageCount, '1');
  stages[stage] = '2';
  for (int32_t linked : cCampaign::CampaignLinks()[stage]) {
    if (IsCampaignStage(linked) && stages[linked] == '1') stages[linked] = '0';
  }
  var("stagelocked")->SetString(stages);
  var("tuningcoinvalue")->Add(3);
  var("campaignCoinGet")->SetInt(3);
  for (const sStageReward& reward : kStageRewards) {
    if (reward.stage != stage) continue;
    if (reward.achievement != nullptr) s.GrantAchievement(reward.achievement);
    if (reward.coins != 0) {
      var("tuningcoinvalue")->Add(reward.coins);
      var("campaignCoinGet")->Add(reward.coins);
    }
  }
  if (stage == kCampaignStageCount - 1) var("campaign_table")->SetInt(1);
  SaveCampaign(s, stages);
  UpdateCampaignMap(s, stages);
}

void c_pinballtable::GrantAchievement(const char* name) { cCampaign::GrantAchievement(name); }

void cCampaign::GrantAchievement(const char* name) {
  cManAchievement* achievements = GetKernel()->m_achievements;
  cAchievementsEX* record = achievements != nullptr && name != nullptr ? achievements->Find(name) : nullptr;
  if (record != nullptr) record->SetProgress(100.0f);
}

void cCampaign::ReadCampaignLinks() { ReadCampaignLinksFile(Formatted("links_%d.xml", 1), cCampaign::CampaignLinks()); }

void cCampaign::BuildCampaignMissions(c_pinballtable& s) {
  auto var = [&s](const std::string& name) { return s.variables->Get(name); };
  const int32_t stage = var("campaignCurrentID")->GetInt();
  const int32_t page = var("campaignCurrentPage")->GetInt();
  if (!IsCampaignStage(stage)) {
    XLog(LOG_WARNING, "c_pinballtable", "campaign stage %d does not exist, no missions set up", stage);
    return;
  }
  if (auto* bar = static_cast<cDialogProgressBar*>(FindControl("flipper_status", DIALOG_TYPE_PROGRESSBAR))) {
    bar->SetMaxValue(static_cast<float>(3 * var("tuning1value")->GetInt() + 5));
    bar->SetValue(bar->GetMaxValue());
  }
  if (s.table == nullptr) return;
  std::vector<int32_t> missions;
  for (int32_t list = 1; list <= 3; ++list) {
    const std::vector<int32_t>& modeList = s.table->content.gameModeMissions[list];
    missions.insert(missions.end(), modeList.begin(), modeList.end());
  }
  std::sort(missions.begin(), missions.end());
  missions.erase(std::unique(missions.begin(), missions.end()), missions.end());
  SeededShuffle(missions.data(), static_cast<int32_t>(missions.size()), stage);
  SeededShuffle(missions.data(), static_cast<int32_t>(missions.size()), stage);
  missions.resize(static_cast<size_t>(std::max(page, 0)), 0);
  if (stage == 0) missions = {7};
  if (stage == 18) missions = {7, 2};
  if (stage == 19) missions = {5, 3};
  s.table->content.gameModeMissions[10] = std::move(missions);
}

// ---- the map and the shop ---------------------------------------------------
// The map is looked up whole on every refresh, also where the dialogs lack
// it, so the lookups are the quiet ones that log nothing for a missing
// control.

void cCampaign::UpdateCampaignMap(c_pinballtable& s, const std::string& stages) {
  if (s.variables == nullptr) return;
  auto var = [&s](const std::string& name) { return s.variables->Get(name); };
  for (int32_t i = 0; i < kCampaignStageCount; ++i) {
    const char state = static_cast<size_t>(i) < stages.size() ? stages[i] : '0';
    const sStageLook& look = state == '1' ? kLockedLook : state == '2' ? kCompletedLook : kOpenLook;
    cDialogBase* button = FindControl(Formatted("button1_%03d", i).c_str(), DIALOG_TYPE_BUTTON);
    auto* lock = static_cast<cDialogImage*>(FindControl(Formatted("lock1_%03d_img", i).c_str(), DIALOG_TYPE_IMAGE));
    if (button != nullptr) {
      button->SetShaderName("menu_grayscale");
      DialogEffects().AddPulse(button, look.buttonPulse, look.buttonPulse, false);
      button->SetColor(sDialogColor{look.buttonRed, 255.0f, 255.0f, 255.0f});
      button->selectKey.SetPulse(sDialogPoint{0.95f, 1.0f});
    }
    if (lock != nullptr) {
      lock->SetShaderName("menu_grayscale");
      lock->SetTexture(look.lockTexture);
      lock->SetDimension(look.lockSize[0], look.lockSize[1], 0.0f, 0.0f);
      sPulseEffect* pulse = DialogEffects().AddPulse(lock, look.lockPulse[0], look.lockPulse[1], look.lockPulseFlag);
      lock->SetColor(sDialogColor{63.75f, 255.0f, 255.0f, 255.0f});
      if (pulse != nullptr) pulse->speed = 2.5f;
    }
    cDialogBase* label = FindControl(Formatted("label1_%03d", i).c_str(), DIALOG_TYPE_TEXT);
    if (label != nullptr) label->SetVisible(look.labelShown, true);
  }

  const int32_t coins = var("tuningcoinvalue")->GetInt();
  SetControlText("tuningcoin_text", Formatted(coins <= 1 ? "%d COIN" : "%d COINS", coins));
  const int32_t level = static_cast<int32_t>(std::count(stages.begin(), stages.end(), '2'));
  var("tuninglvlvalue")->SetInt(level);
  SetControlText("tuningLVL_text", Formatted("LEVEL %d", level));

  for (int32_t t = 1; t <= cCampaign::kCampaignTunings; ++t) {
    const int32_t value = var(Formatted("tuning%dvalue", t))->GetInt();
    const int32_t max = var(Formatted("tuning%dmax", t))->GetInt();
    const int32_t price = var(Formatted("tuning%dprice", value + 1))->GetInt();
    const std::string label = Formatted("tuning%d_label", t);
    cDialogBase* button = FindControl(Formatted("tuning%d", t).c_str(), DIALOG_TYPE_BUTTON);
    if (value >= max) {
      SetControlText(label.c_str(), Formatted("%d/%d \n FULL", value + 1, max + 1));
      if (button != nullptr) {
        button->SetEnable(false);
        button->SetColor(sDialogColor{255.0f, 255.0f, 255.0f, 125.0f});
      }
    } else {
      SetControlText(label.c_str(),
                     Formatted(price <= 1 ? "%d/%d \n %d COIN" : "%d/%d \n %d COINS", value + 1, max + 1, price));
      // A tuning that is no longer full (after a reset) can be bought again.
      if (button != nullptr && !button->IsEnabledHere(true)) {
        button->SetEnable(true);
        button->SetAlpha(255.0f);
      }
    }
  }
}

void cCampaign::ChooseCampaignStage(c_pinballtable& s, const std::string& control) {
  int32_t map = 0;
  int32_t stage = -1;
  if (std::sscanf(control.c_str(), "button%d_%03d", &map, &stage) != 2 || !IsCampaignStage(stage)) {
    XLog(LOG_WARNING, "c_pinballtable", "campaign stage button %s names no stage", control.c_str());
    return;
  }
  auto* button = static_cast<cDialogButton*>(FindControl(control.c_str(), DIALOG_TYPE_BUTTON));
  const std::string texture = button != nullptr && button->GetTexture() != nullptr ? button->GetTexture() : "";
  auto* pages = static_cast<cDialogContainer*>(FindControl("cont1", DIALOG_TYPE_CONTAINER));
  const int32_t page = pages != nullptr ? std::max(pages->index, 0) : 0;
  s.variables->Get("campaignCurrentPage")->SetInt(page + 1);
  s.variables->Get("campaignCurrentID")->SetInt(stage);
  // Locked and completed stages do not start, nor a button without a table.
  const int32_t state = s.GetStageState(stage);
  if (state == 1 || state == 2 || texture.size() < 6) return;
  s.SendTo("menu", "campaignStart");
  s.SendTo("menu", ("load_" + texture.substr(6)).c_str());
}

void cCampaign::OnTuningShopControl(c_pinballtable& s, const std::string& control) {
  auto var = [&s](const std::string& name) { return s.variables->Get(name); };
  auto queue = [](const char* name, const char* event) {
    if (cDialogBase* window = FindControl(name)) window->QueueEvent(event);
  };
  if (control.size() == 7 && control.compare(0, 6, "tuning") == 0 && control[6] >= '1' && control[6] <= '8') {
    s.selectedTuning = control;
    const int32_t value = var(control + "value")->GetInt();
    const int32_t price = var(Formatted("tuning%dprice", value + 1))->GetInt();
    if (price <= var("tuningcoinvalue")->GetInt()) {
      queue("tuning_areyousure", "showUp_tuning_areyousure");
    } else {
      queue("tuning_youdonthave", "showUp_tuning_youdonthave");
    }
  } else if (control == "tuning_areyousure_yes" && s.selectedTuning.size() > 1) {
    cVariable* level = var(s.selectedTuning + "value");
    const int32_t value = level->GetInt();
    const int32_t max = var(s.selectedTuning + "max")->GetInt();
    const int32_t price = var(Formatted("tuning%dprice", value + 1))->GetInt();
    const int32_t coins = var("tuningcoinvalue")->GetInt();
    if (price > coins || value >= max) return;
    level->Add(1);
    var("tuningcoinvalue")->SetInt(coins - price);
    const std::string stages = var("stagelocked")->GetString();
    s.SaveCampaign(stages);
    s.UpdateCampaignMap(stages);
  }
}

void c_pinballtable::NudgeTable(const VECTOR3& force) {
  if (table != nullptr) table->nudge(force);
}

}  // namespace zqv
