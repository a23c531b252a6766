// libFuzzer over the model readers. An input is split into a MAT and a DAT
// file (its first four bytes, little-endian, give the MAT file's size modulo
// what is left), both registered as memory files and read by cDATObject::Load
// into a fresh entry, with a texture manager to resolve what the materials
// name. libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see src/model/README.md.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fs/mem_file.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/dat_object.h"
#include "model/object_entry.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static cManTexture* textures = [] {
    auto* manager = new cManTexture();
    GetKernel()->m_manTexture = manager;
    return manager;
  }();
  const uint32_t head = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                        static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  const size_t rest = size - 4;
  const size_t matSize = head % (rest + 1);
  cFileMan_MemData::Register("fuzz/model.mat", data + 4, static_cast<uint32_t>(matSize));
  cFileMan_MemData::Register("fuzz/model.dat", data + 4 + matSize, static_cast<uint32_t>(rest - matSize));
  {
    auto entry = std::make_unique<cObjectEntry>();
    cDATObject reader(GetKernel(), entry.get());
    reader.Load("fuzz/", "model", 0);
  }
  cFileMan_MemData::Unregister("fuzz/model.mat");
  cFileMan_MemData::Unregister("fuzz/model.dat");
  // Failed texture loads wait for the collection.
  textures->GC();
  return 0;
}
