// libFuzzer over the bitmap font descriptor reader: the input is the ".fnt"
// file, served as a memory file beside one small page ("page_0.tga") that a
// descriptor may name. libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see fuzz/README.md.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw2d/font.h"
#include "fs/mem_file.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

using namespace zqv;

namespace {

// A 2 x 2 grey TGA, top row first.
const std::vector<uint8_t> kPage = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20, 1, 2, 3, 4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static cManTexture* textures = [] {
    auto* manager = new cManTexture();
    GetKernel()->m_manTexture = manager;
    cFileMan_MemData::Register("fuzz/page_0.tga", kPage.data(), static_cast<uint32_t>(kPage.size()));
    return manager;
  }();
  cFileMan_MemData::Register("fuzz/font.fnt", data, static_cast<uint32_t>(size));
  {
    cFont font(1);
    font.LoadBMFont("fuzz/", "font");
  }
  cFileMan_MemData::Unregister("fuzz/font.fnt");
  textures->GC();
  return 0;
}
