// The "emu" start's link list: the input is the "link.xml" an address sends.
// Every path it lists registers as a memory-file source under the address,
// and a source whose URL would split the request is never fetched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fs/file_man.h"
#include "fs/link_list.h"
#include "fs/mem_file.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No server listens on port 9 of the loopback: a fetch that slips through
  // fails at once instead of waiting.
  RegisterLinkList("http://127.0.0.1:9/media", reinterpret_cast<const char*>(data), size);
  cFileMan_MemData::UnregisterAll();
  return 0;
}
