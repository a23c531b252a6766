// The stage file's readers: the scenery settings ("chunk", "blocklist",
// "groups") and the model families of its "objects" sections. Both read a
// parsed document and never trust its numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

namespace zqv {

// One scenery group of a stage file, kept only while a slot is built.
struct StageGroup {
  std::vector<std::string> names;
  int32_t min = 0;  // objects per 50 samples of chunk
  int32_t max = 0;
  float size = 0;
  float distance = 0;  // world units, raised by the quality
  bool always = false;
  int32_t collGroup = -1;  // -1 none, 0 or 1
  int32_t fit = 0;         // 10 disables the group
  float minz = 0;
  float maxz = 0;
  float normaly = 0.9f;
};

struct StageScenery {
  int32_t chunkMin = 50;  // chunk length in height samples
  int32_t chunkMax = 30;
  int32_t chunkGroups = 0;  // optional groups drawn per chunk
  std::vector<std::string> blockList;
  std::vector<StageGroup> groups;
  // max - min: the draw's modulus (negative by default, as written).
  int64_t chunkRange() const { return static_cast<int64_t>(chunkMax) - chunkMin; }
};

// A model family an "objects" section asks for.
struct StageObjectEntry {
  std::string folder;
  std::string name;
  int32_t count = 0;  // 0: one model under the plain name
};

// The largest family a stage file may ask for ("%s%02d").
inline constexpr int32_t kMaxFamilyCount = 99;

// Lines of text with every space and tab removed; empty lines skipped.
std::vector<std::string> splitStageNames(const char* text);
// The root's "chunk", "blocklist" and "groups" children; each group's
// distance gains quality x 2 / 100.
void readStageScenery(const tinyxml2::XMLDocument& doc, int32_t quality, StageScenery& out);
// Every "objects" section's items with a "path" and a "name", in file
// order; a count outside 0..99 is logged and the item skipped.
std::vector<StageObjectEntry> readStageObjects(const tinyxml2::XMLDocument& doc);
// The chunk length at x: min + draw mod range (min itself when the range is
// 0); past the columns it becomes x + L - columns. Never below 1, so the
// chunk loop always ends.
int32_t stageChunkLength(const StageScenery& stage, int32_t x, int32_t columns, int32_t draw);

// The objects of one group in one chunk: c = min + draw / 1000 x (max -
// min) truncated, then round(density x c); 0 to kMaxStageGroupCount.
inline constexpr int32_t kMaxStageGroupCount = 10000;
int32_t stageGroupCount(const StageGroup& group, int32_t draw, float density);

}  // namespace zqv
