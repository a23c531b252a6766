// libFuzzer over the offline store's file readers: the first byte picks the
// boards, achievements, shared files or personas reader, the rest is the
// file. An image that reads must write back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/store_files.h"

using namespace zqv::platform::store;

namespace {

void SameImage(const std::vector<uint8_t>& written, const uint8_t* data, size_t size) {
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 4;
  ++data;
  --size;
  if (kind == 0) {
    StoredBoards boards;
    if (ReadBoards(data, size, &boards)) SameImage(WriteBoards(boards), data, size);
  } else if (kind == 1) {
    std::vector<StoredAchievement> achievements;
    if (ReadAchievements(data, size, &achievements)) SameImage(WriteAchievements(achievements), data, size);
  } else if (kind == 2) {
    StoredFiles files;
    if (ReadFiles(data, size, &files)) SameImage(WriteFiles(files), data, size);
  } else {
    for (const Persona& persona : ReadPersonas(reinterpret_cast<const char*>(data), size)) {
      if (persona.id == 0 || persona.name.empty() || persona.name.size() > kMaxPersonaNameBytes) std::abort();
    }
  }
  return 0;
}
