// The game's saves in a fresh temporary folder for a scope, so a run of the
// whole game starts as a first start and reads nothing an earlier run
// saved: the documents folder the save folder is made in points there while
// the scope lasts, and the folder is removed at its end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zqv::testsupport {

struct FreshSaveFolder {
  FreshSaveFolder() {
    char pattern[] = "/tmp/zqv_saves_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder = pattern;
    made = true;
    const char* previous = std::getenv("XDG_DOCUMENTS_DIR");
    hadPrevious = previous != nullptr;
    if (hadPrevious) kept = previous;
    setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  }
  ~FreshSaveFolder() {
    if (!made) return;
    if (hadPrevious) {
      setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
    } else {
      unsetenv("XDG_DOCUMENTS_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  FreshSaveFolder(const FreshSaveFolder&) = delete;
  FreshSaveFolder& operator=(const FreshSaveFolder&) = delete;

  bool made = false;
  bool hadPrevious = false;
  std::string folder;
  std::string kept;
};

}  // namespace zqv::testsupport
