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
  static constexpr int32_t kCampaignTunings = 8;

  // List n: the stages completing stage n opens. Filled by every
  // "CampaignLoad" and never emptied while the process runs: the kernel
  // keeps them (an application part), past every screen.
  static CampaignLinkLists& CampaignLinks();

  static void BuildCampaignMissions(c_pinballtable& s);
  static void ChooseCampaignStage(c_pinballtable& s, const std::string& control);
  // The tuning button pressed last is kept for the purchase.
  static void OnTuningShopControl(c_pinballtable& s, const std::string& control);
};

}  // namespace zqv
