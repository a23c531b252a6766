// The stage file's readers (see stage_file.h).
#include "minigame/world/stage_file.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "kernel/debug.h"

namespace zqv {

std::vector<std::string> splitStageNames(const char* text) {
  std::vector<std::string> names;
  if (text == nullptr) return names;
  std::string line;
  for (const char* c = text;; ++c) {
    if (*c == '\n' || *c == '\r' || *c == '\0') {
      if (!line.empty()) names.push_back(line);
      line.clear();
      if (*c == '\0') break;
    } else if (*c != ' ' && *c != '\t') {
      line += *c;
    }
  }
  return names;
}

void readStageScenery(const tinyxml2::XMLDocument& doc, int32_t quality, StageScenery& out) {
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    const std::string name = e->Name();
    if (name == "chunk") {
      out.chunkMin = e->IntAttribute("min", out.chunkMin);
      out.chunkMax = e->IntAttribute("max", out.chunkMax);
      out.chunkGroups = e->IntAttribute("group", out.chunkGroups);
    } else if (name == "blocklist") {
      for (std::string& entry : splitStageNames(e->GetText())) out.blockList.push_back(std::move(entry));
    } else if (name == "groups") {
      for (const tinyxml2::XMLElement* g = e->FirstChildElement(); g != nullptr; g = g->NextSiblingElement()) {
        StageGroup group;
        group.names = splitStageNames(g->GetText());
        group.min = g->IntAttribute("min", 0);
        group.max = g->IntAttribute("max", 0);
        group.size = g->FloatAttribute("size", 0.0f);
        group.distance = g->FloatAttribute("distance", 0.0f);
        group.always = g->BoolAttribute("always", false);
        group.collGroup = g->IntAttribute("collGroup", -1);
        group.fit = g->IntAttribute("fit", 0);
        group.minz = g->FloatAttribute("minz", 0.0f);
        group.maxz = g->FloatAttribute("maxz", 0.0f);
        group.normaly = g->FloatAttribute("normaly", 0.9f);
        group.distance += static_cast<float>(quality * 2) / 100.0f;
        out.groups.push_back(std::move(group));
      }
    }
  }
}

std::vector<StageObjectEntry> readStageObjects(const tinyxml2::XMLDocument& doc) {
  std::vector<StageObjectEntry> entries;
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  if (root == nullptr) return entries;
  for (const tinyxml2::XMLElement* section = root->FirstChildElement("objects"); section != nullptr;
       section = section->NextSiblingElement("objects")) {
    for (const tinyxml2::XMLElement* item = section->FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
      const char* folder = item->Attribute("path");
      const char* name = item->Attribute("name");
      if (folder == nullptr || name == nullptr) continue;
      const int32_t count = item->IntAttribute("num", 0);
      if (count < 0 || count > kMaxFamilyCount) {
        XLog(LOG_WARNING, "jzvrender", "stage objects: count %d of \"%s\" out of range", count, name);
        continue;
      }
      entries.push_back({folder, name, count});
    }
  }
  return entries;
}

int32_t stageChunkLength(const StageScenery& stage, int32_t x, int32_t columns, int32_t draw) {
  const int64_t range = stage.chunkRange();
  const int64_t length = static_cast<int64_t>(stage.chunkMin) + (range != 0 ? draw % range : 0);
  int64_t l = length;
  if (static_cast<int64_t>(x) + l >= columns) l = static_cast<int64_t>(x) + l - columns;
  if (l < 1) l = 1;
  if (l > columns && columns > 0) l = columns;
  return static_cast<int32_t>(l);
}

int32_t stageGroupCount(const StageGroup& group, int32_t draw, float density) {
  // The file's counts are held in range before they become ints.
  const float span = static_cast<float>(group.max) - static_cast<float>(group.min);
  const float c = std::trunc(static_cast<float>(group.min) + static_cast<float>(draw) / 1000.0f * span);
  if (c == 0) return 0;
  const float n = std::roundf(density * c);
  if (!(n > 0)) return 0;
  return static_cast<int32_t>(std::min(n, static_cast<float>(kMaxStageGroupCount)));
}

}  // namespace zqv
