// The progress file on disk, apart from the text so the reader's fuzz target
// needs no file layer.

#include "fs/file_man.h"
#include "fs/save_container.h"
#include "kernel/debug.h"
#include "minigame/files/level_files.h"
#include "minigame/game_object/progress_file.h"

namespace zqv {

namespace {

constexpr const char* kProgressFile = "savegamenew.dat";
constexpr const char* kLegacyProgressFile = "savegame.dat";

}  // namespace

int32_t saveProgressFile(const MinigameProgress& progress) {
  const std::string text = writeProgressText(progress);
  if (!cSaveContainer(kProgressFile).Save(text.data(), static_cast<uint32_t>(text.size()))) {
    XLog(LOG_ERROR, "Minigame", "Progress not saved [%s]", kProgressFile);
  }
  return 1;
}

int32_t loadProgressFile(MinigameProgress& progress) {
  const cSaveContainer container(kProgressFile);
  std::string text;
  readAtFile(kLegacyProgressFile, text);
  if (!text.empty()) {
    // The plain file goes only once the container holds its text: a failed
    // save keeps it for the next start.
    if (container.Save(text.data(), static_cast<uint32_t>(text.size()))) {
      cFileMan::deleteFile(std::string("@") + kLegacyProgressFile);
    }
  } else {
    text = loadContainerText(container);
  }
  return readProgressText(text, progress);
}

}  // namespace zqv
