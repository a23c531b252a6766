#include "play/campaign_links.h"

#include <tinyxml2.h>

#include <cstdio>
#include <memory>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"

namespace zqv {

bool IsCampaignStage(int32_t stage) { return stage >= 0 && stage < kCampaignStageCount; }

int32_t StageOfName(const char* name) {
  int32_t map = 0;
  int32_t stage = 0;
  if (name != nullptr) std::sscanf(name, "button%d_%03d", &map, &stage);
  return stage;
}

void ReadCampaignLinksFile(const std::string& file, CampaignLinkLists& links) {
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(file, nullptr, false));
  const tinyxml2::XMLElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
  if (root == nullptr) {
    XLog(LOG_WARNING, "c_pinballtable", "campaign links %s missing, no stage opens another", file.c_str());
    return;
  }
  for (const tinyxml2::XMLElement* entry = root->FirstChildElement("button"); entry != nullptr;
       entry = entry->NextSiblingElement()) {
    const int32_t stage = StageOfName(entry->Attribute("name"));
    (void)entry->Attribute("type");
    if (!IsCampaignStage(stage)) {
      XLog(LOG_WARNING, "c_pinballtable", "campaign links: stage %d skipped", stage);
      continue;
    }
    for (const tinyxml2::XMLElement* link = entry->FirstChildElement("linkto"); link != nullptr;
         link = link->NextSiblingElement()) {
      const int32_t linked = StageOfName(link->Attribute("name"));
      if (!IsCampaignStage(linked)) {
        XLog(LOG_WARNING, "c_pinballtable", "campaign links: link %d of stage %d skipped", linked, stage);
        continue;
      }
      links[static_cast<size_t>(stage)].push_back(linked);
    }
  }
}

}  // namespace zqv
