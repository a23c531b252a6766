// The campaign's steps that only the screen's campaign messages run: the
// seeded missions of a stage's game, the stage chosen on the map and the
// tuning shop's buttons; and the links between the stages.
#pragma once

#include <cstdint>
#include <string>

#include "play/campaign_links.h"

namespace zqv {

class c_pinballtable;

class cCampaign {
 public:
  // Raises a known achievement to 100 %; unknown names are skipped.
  static void GrantAchievement(const char* name);
  static constexpr int32_t kCampaignTunings = 8;

  // List n: the stages completing stage n opens. Filled by every
  // "CampaignLoad" and never emptied while the process runs: the kernel
  // keeps them (an application part), past every screen.
  static CampaignLinkLists& CampaignLinks();

  // The campaign's own messages and the map's and shop's control messages;
  // every other text is ignored. Always 1.
  static int OnCampaignMessage(c_pinballtable& s, const char* text);
  // The campaign record of this stage text and the current variables into
  // "stagelockedsave" (memory only; "CampaignSave" writes the settings file).
  static void SaveCampaign(c_pinballtable& s, const std::string& stages);
  // "editorCoinValue" as a saved record into "editorCoinValueSave".
  static void SaveEditorCoins(c_pinballtable& s);
  // A saved campaign text (ignored up to 32 characters) sets the variables
  // its record names through the screen's LoadSavedVariables.
  static void LoadCampaignSave(c_pinballtable& s, const std::string& saved);
  // Sets the variables a saved record names; a wrong digest changes nothing.
  static void LoadSavedVariables(c_pinballtable& s, const std::string& saved);
  // By the stage's character of "stagelocked": '1' locked; state 0 open,
  // 1 locked, 2 completed.
  static int32_t GetStageState(c_pinballtable& s, int32_t stage);
  static bool IsStageLocked(c_pinballtable& s, int32_t stage);
  // Completes the stage: its links opened, the coins and extra rewards, the
  // record and the map. A stage outside 0..167 does nothing.
  static void UpdateCampaignRewards(c_pinballtable& s, int32_t stage);
  // Appends the links of "links_1.xml" to CampaignLinks().
  static void ReadCampaignLinks();
  // Every stage's button, lock and label by its state, the coins, the level
  // and the tuning labels.
  static void UpdateCampaignMap(c_pinballtable& s, const std::string& stages);

  static void BuildCampaignMissions(c_pinballtable& s);
  static void ChooseCampaignStage(c_pinballtable& s, const std::string& control);
  // The tuning button pressed last is kept for the purchase.
  static void OnTuningShopControl(c_pinballtable& s, const std::string& control);
};

}  // namespace zqv
