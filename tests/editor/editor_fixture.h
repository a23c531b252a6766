// Shared pieces of the editor tests: a library held as a memory file, a
// fresh temporary save folder, and a capture of what the editor prints.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"

namespace zqv::editortest {

// The smallest library the editor starts with: the table's own group with
// one entry whose playfield texture is edited.
inline const char* kTableLibrary = R"(<library>
  <group id="rivovid" path="table">
    <entry file="table_model"><mesh id="*playfield*" texture="pf"/></entry>
  </group>
</library>)";

// Registers the text as "<name>.xml" for the life of the object.
class LibraryFile {
 public:
  LibraryFile(const std::string& name, const std::string& text) : m_name(name + ".xml") {
    cFileMan_MemData::RegisterCopy(m_name, text);
  }
  ~LibraryFile() { cFileMan_MemData::Unregister(m_name); }
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

 private:
  std::string m_name;
};

// The save folder is a new temporary folder while the object lives.
class TempSaveFolder {
 public:
  TempSaveFolder() {
    char pattern[] = "/tmp/zqv_editor_test_XXXXXX";
    char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root = made != nullptr ? made : "";
    m_previous = GetSaveFolder();
    GetSaveFolder() = root + "/";
  }
  ~TempSaveFolder() {
    GetSaveFolder() = m_previous;
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  TempSaveFolder(const TempSaveFolder&) = delete;
  TempSaveFolder& operator=(const TempSaveFolder&) = delete;

  std::string root;

 private:
  std::string m_previous;
};

// Standard output of a stretch of code.
template <class Run>
std::string Printed(Run&& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// An editor over the given library text (registered under a name of its own).
inline std::unique_ptr<cEditor> MakeEditor(const std::string& library = kTableLibrary) {
  LibraryFile file("editor_test_library", library);
  return std::make_unique<cEditor>("editor_test_library");
}

// Appends an object of the group at the position under the place id.
inline sPlacedObject& PlaceObject(cEditor& editor, const std::string& group, VECTOR3 position,
                                  const std::string& placeId) {
  sPlacedObject object;
  object.placeID = placeId;
  object.groupID = group;
  object.position = position;
  editor.placed.push_back(object);
  return editor.placed.back();
}

}  // namespace zqv::editortest
