// The campaign's links file ("links_1.xml"): the stages that completing a
// stage opens. The file is outside input: every stage number is checked
// before it names a list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

inline constexpr int32_t kCampaignStageCount = 168;
inline constexpr int32_t kCampaignLinkListCount = 256;
// List n: the stages completing stage n opens.
using CampaignLinkLists = std::array<std::vector<int32_t>, kCampaignLinkListCount>;

bool IsCampaignStage(int32_t stage);
// "button%d_%03d": the stage index, 0 when the name does not match.
int32_t StageOfName(const char* name);
// Appends the file's links to the lists. The entries are the first "button"
// and every element after it, whatever its name; the same for the links of
// an entry. A stage outside 0..167 is skipped with a warning; a missing
// file warns and appends nothing.
void ReadCampaignLinksFile(const std::string& file, CampaignLinkLists& links);

}  // namespace zqv
