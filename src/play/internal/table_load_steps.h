// The steps of the screen's LoadTable: the HUD fonts, the achievement lists,
// the previous table torn down, the game kind's controls, the camera
// selector, the attract mode and the kind's start message; and the loader's
// wait for a job on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "play/pinball_table.h"

namespace zqv {

class cSemaphore;

class cTableLoadSteps {
 public:
  // The table object's own load, the effect sources back to full volume.
  static void LoadTableObject(c_pinballtable& s, const std::string& id);
  // The ids of the achievements component's records in order; none
  // without the component.
  static std::vector<std::string> AchievementNames();
  // The achievement names of the table: list 0 all, then one list by the
  // first marker each name holds (see AchievementList). The lists are
  // emptied first; extraTable's names are also looked up with "82_".
  static void SortAchievements(const std::vector<std::string>& names, const std::string& id,
                               const std::string& extraTable,
                               std::array<std::vector<std::string>, c_pinballtable::kAchievementLists>& lists);
  // The UI code queued after 5: 2 in a minigame game, 1 in any other kind
  // or with a mission chosen, else 5.
  static int32_t GetLoadModeCode(c_pinballtable& s);
  // Posts the job to the main thread and waits until it sets the
  // semaphore's count to 10000.
  static void RunLoaderJob(const std::function<void(cSemaphore*)>& job);

  static void SetHudFonts(const std::string& id);
  static void TearDownLoadedTable(c_pinballtable& s);
  static void ShowGameKindControls(c_pinballtable& s);
  static void PadCameraZones(c_pinballtable& s);
  static void CycleCameraSelector(c_pinballtable& s);
  static void StartAttractMode(c_pinballtable& s);
  static void SendStartMessages(c_pinballtable& s);

 private:
  // The list (1 to 9) an achievement of the table goes to besides list 0.
  static int32_t AchievementList(const std::string& name);
};

}  // namespace zqv
