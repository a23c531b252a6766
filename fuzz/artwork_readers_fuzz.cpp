// libFuzzer over the artwork editor's readers of outside bytes. The first
// byte of an input chooses the reader, the rest is its text: 0 the slot
// file, 1 the owned-items file, 2 the slot file through the save container
// (decoding included), 3 the texture library, 4 the table list, 5 a
// lamp-size file (the last three read as memory files by a fresh editor).
// The process-wide id registry is emptied after each input. libFuzzer with
// clang (ZQV_FUZZ), a replay program otherwise; see
// src/editor/artwork/README.md.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/catalogues.h"
#include "editor/artwork/internal/poly_files.h"
#include "editor/editor_ids.h"
#include "fs/mem_file.h"
#include "fs/save_container.h"

using namespace zqv;

namespace {

cEditor2& SharedEditor() {
  static cEditor2* editor = new cEditor2("fuzz/none", "fuzz/none");
  return *editor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  const std::string bytes(text, length);
  cEditor2& editor = SharedEditor();
  switch (data[0] % 6) {
    case 0: cArtworkPolyFiles::readPolyText(editor, text, length); break;
    case 1: cArtworkPolyFiles::readOwnedText(editor, text, length); break;
    case 2: {
      char* decoded = nullptr;
      uint32_t decodedSize = 0;
      cSaveContainer container(editor.polyFileName());
      if (SaveContainerDecode(container, text, static_cast<uint32_t>(length), &decoded, &decodedSize)) {
        cArtworkPolyFiles::readPolyText(editor, decoded, decodedSize);
      }
      delete[] decoded;
      break;
    }
    case 3: {
      cFileMan_MemData::RegisterCopy("fuzz/library.xml", bytes);
      cEditor2 fresh("fuzz/library", "fuzz/none");
      cFileMan_MemData::Unregister("fuzz/library.xml");
      break;
    }
    case 4: {
      cFileMan_MemData::RegisterCopy("fuzz/tables.xml", bytes);
      cEditor2 fresh("fuzz/none", "fuzz/tables");
      fresh.coverName("1");
      cFileMan_MemData::Unregister("fuzz/tables.xml");
      break;
    }
    default: {
      cFileMan_MemData::RegisterCopy("script/editorcommon/fuzz_editorlamp.xml", bytes);
      editor.tableId = "fuzz";
      cArtworkCatalogues::loadLampSizes(editor);
      cFileMan_MemData::Unregister("script/editorcommon/fuzz_editorlamp.xml");
      break;
    }
  }
  PolyIdRegistry().clear();
  return 0;
}
