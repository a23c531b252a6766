// libFuzzer over the figures configuration reader: the input is the
// "_soldier.xml" file, read as a memory file into the plain lists the
// manager applies. libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see src/figures/README.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "figures/figures_config.h"
#include "fs/mem_file.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cFileMan_MemData::Register("script/fuzz/fuzz_soldier.xml", data, static_cast<uint32_t>(size));
  sFiguresConfig config;
  ReadFiguresConfigFile("script/fuzz/fuzz_soldier.xml", &config);
  for (const std::string& name : config.lightningTextures) ParseColor(name);
  cFileMan_MemData::Unregister("script/fuzz/fuzz_soldier.xml");
  return 0;
}
