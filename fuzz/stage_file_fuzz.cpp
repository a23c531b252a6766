// The minigame stage file's readers: the bytes are the file's text, read for
// its scenery ("chunk", "blocklist", "groups") and its "objects" sections;
// the chunk loop then walks 600 columns with the file's chunk settings and
// every group's object count is taken, as a slot build would.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "minigame/world/stage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return 0;
  zqv::StageScenery stage;
  zqv::readStageScenery(doc, 100, stage);
  const auto entries = zqv::readStageObjects(doc);
  for (const zqv::StageObjectEntry& entry : entries) {
    if (entry.count < 0 || entry.count > zqv::kMaxFamilyCount) __builtin_trap();
  }
  constexpr int32_t columns = 600;
  uint32_t seed = static_cast<uint32_t>(size);
  for (int32_t x = 0; x < columns;) {
    const auto draw = static_cast<int32_t>((seed >> 16) & 0x7FFF);
    const int32_t length = zqv::stageChunkLength(stage, x, columns, draw);
    if (length < 1) __builtin_trap();
    for (const zqv::StageGroup& group : stage.groups) {
      const int32_t n = zqv::stageGroupCount(group, draw % 1000, static_cast<float>(length) / 50.0f);
      if (n < 0 || n > zqv::kMaxStageGroupCount) __builtin_trap();
    }
    seed = seed * 214013u + 2531011u;
    x += length;
  }
  return 0;
}
