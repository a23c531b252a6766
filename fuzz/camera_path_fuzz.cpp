// libFuzzer over the camera path readers: with the first byte even the rest
// is a binary path file read into a camera's track, with it odd a text export
// that the converter turns into a path file (written into a temporary
// folder). libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see fuzz/README.md.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "kernel/kernel.h"
#include "play/camera_path.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool folder = [] {
    char pattern[] = "/tmp/zqv_fuzz_camera_XXXXXX";
    const char* made = mkdtemp(pattern);
    GetBaseFolder() = std::string(made != nullptr ? made : "/tmp") + "/";
    return true;
  }();
  (void)folder;
  if (size < 1) return 0;
  cManCamera camera(GetKernel());
  const bool text = (data[0] & 1) != 0;
  const char* name = text ? "path.txt" : "path.dat";
  cFileMan_MemData::Register(name, data + 1, static_cast<uint32_t>(size - 1));
  if (text) {
    ConvertCameraPathText("~path.txt", &camera);
  } else {
    ReadCameraPath("path.dat", &camera);
  }
  cFileMan_MemData::Unregister(name);
  return 0;
}
