// libFuzzer over the image readers. The first byte chooses the reader (TGA,
// PNG, DDS or HDR); the rest is the file, served as a memory file. A read
// that succeeds must hold a whole level 0. libFuzzer with clang
// (ZQV_FUZZ), a replay program otherwise; see fuzz/README.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fs/mem_file.h"
#include "gfx/image/image_formats.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::unique_ptr<cTexture_Plugin_Base> reader;
  switch (data[0] % 4) {
    case 0: reader = std::make_unique<cTexture_TGA>(); break;
    case 1: reader = std::make_unique<cTexture_PNG>(); break;
    case 2: reader = std::make_unique<cTexture_DDS>(); break;
    default: reader = std::make_unique<cTexture_HDR>(); break;
  }
  cFileMan_MemData::Register("fuzz/image", data + 1, static_cast<uint32_t>(size - 1));
  if (reader->Open("fuzz/image") == 1) {
    // Touch the first and the last byte of every level it claims.
    for (int32_t level = 0; level < reader->GetLevelCount(); ++level) {
      const uint8_t* pixels = reader->GetPixels(level);
      const int32_t bytes = reader->GetLevelSize(level);
      if (pixels == nullptr || bytes < 0) std::abort();
      if (bytes > 0) {
        volatile uint8_t touched = static_cast<uint8_t>(pixels[0] ^ pixels[bytes - 1]);
        (void)touched;
      }
    }
  }
  cFileMan_MemData::Unregister("fuzz/image");
  return 0;
}
