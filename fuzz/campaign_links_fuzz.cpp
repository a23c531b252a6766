// The campaign's links file: the input is "links_1.xml", read into the
// link lists; every link kept names a stage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fs/mem_file.h"
#include "play/campaign_links.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cFileMan_MemData::Register("links_1.xml", data, static_cast<uint32_t>(size));
  CampaignLinkLists links;
  ReadCampaignLinksFile("links_1.xml", links);
  for (const auto& list : links) {
    for (int32_t stage : list) {
      if (!IsCampaignStage(stage)) std::abort();
    }
  }
  cFileMan_MemData::Unregister("links_1.xml");
  return 0;
}
