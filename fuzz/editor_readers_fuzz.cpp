// libFuzzer over the table editor's readers of outside bytes. The first byte
// of an input chooses the reader, the rest is its text: 0 the placed-objects
// file, 1 the polygons file, 2 a curve file, 3 the object library (read by a
// fresh editor), 4 the placed-objects file through the save container
// (decoding included), 5 a curve file through the whole outline pipeline
// (flattening, union with itself, triangulation, strokes). The process-wide id registries are emptied after
// each input. libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see src/editor/README.md.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/curve_file.h"
#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/internal/files.h"
#include "editor/poly_shape.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "fs/save_container.h"

using namespace zqv;

namespace {

const char* kLibrary = R"(<library>
  <group id="rivovid"><entry file="t"><mesh id="*playfield*" texture="pf"/></entry></group>
  <group id="bumper"><entry file="b1"/><base file="b0"/></group>
</library>)";

cEditor& SharedEditor() {
  static cEditor* editor = [] {
    cFileMan_MemData::RegisterCopy("fuzz/library.xml", kLibrary);
    return new cEditor("fuzz/library");
  }();
  return *editor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  cEditor& editor = SharedEditor();
  switch (data[0] % 6) {
    case 0: cEditorFiles::readPlaced(editor, text, length); break;
    case 1: cEditorFiles::readPoly(editor, text, length); break;
    case 2: {
      qvector<std::string> tokens;
      ReadCurvePoints(tokens, text, length);
      break;
    }
    case 3: {
      cFileMan_MemData::Register("fuzz/input.xml", text, static_cast<uint32_t>(length));
      { cEditor fresh("fuzz/input"); }
      cFileMan_MemData::Unregister("fuzz/input.xml");
      break;
    }
    case 4: {
      char* decoded = nullptr;
      uint32_t decodedSize = 0;
      cSaveContainer container(cEditorFiles::kPlacedFile);
      if (SaveContainerDecode(container, text, static_cast<uint32_t>(length), &decoded, &decodedSize)) {
        cEditorFiles::readPlaced(editor, decoded, decodedSize);
      }
      delete[] decoded;
      break;
    }
    case 5: {
      cPolyShape shape;
      if (!ReadCurvePoints(shape.tokens, text, length)) break;
      shape.flattenPath(16);
      shape.recentre();
      qvector<sPolyContour> united;
      cPolyShape::unite(united, shape.contours, shape.contours);
      shape.contours.insert(shape.contours.end(), united.begin(), united.end());
      qvector<VECTOR3> vertices;
      std::vector<uint32_t> indices;
      shape.triangulate(vertices, indices);
      for (uint32_t index : indices) {
        if (index >= vertices.size()) __builtin_trap();
      }
      qvector<VECTOR3> ribbon;
      for (size_t c = 0; c < shape.contours.size(); ++c) {
        shape.strokeContour(static_cast<int32_t>(c), ribbon, 30.0f);
        shape.strokeContourOpposite(static_cast<int32_t>(c), ribbon, 15.0f, false);
      }
      break;
    }
  }
  // Ids are never given back; across millions of inputs they would pile up.
  PolyIdRegistry().clear();
  return 0;
}
