// libFuzzer over what the VR device reads from the runtime: a device's
// string property (a claimed length, and text that need not end where the
// length says) and a hidden-area mesh (any triangle count the bytes hold,
// any coordinates). The runtime is the simulated one with its answers taken
// from the input. Clang builds only (ZQV_FUZZ); see src/vr/README.md.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/object_entry.h"
#include "platform/vr_simulated.h"
#include "vr/openvr_device.h"

using namespace zqv;
namespace vrrt = zqv::platform::vr;

namespace {

// Takes bytes from the front of the input.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint32_t U32() {
    uint32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  std::string Bytes(size_t count) {
    if (count > size) count = size;
    std::string out(reinterpret_cast<const char*>(data), count);
    data += count;
    size -= count;
    return out;
  }
};

struct FuzzSystem : vrrt::cSimulatedVR {
  uint32_t claimed = 0;
  std::string text;
  uint32_t GetStringTrackedDeviceProperty(uint32_t, int32_t, char* buffer, uint32_t size) override {
    if (buffer != nullptr) std::memcpy(buffer, text.data(), size < text.size() ? size : text.size());
    return claimed;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  static FuzzSystem* system = new FuzzSystem();
  system->claimed = in.U32() % 70000;
  system->text = in.Bytes(in.U32() % 70000);
  ReadDeviceStringProperty(system, 1, vrrt::kPropRenderModelName);

  // The rest as corners: as many whole triangles as the bytes hold.
  std::vector<vrrt::sPoint2> corners(in.size / sizeof(vrrt::sPoint2));
  if (!corners.empty()) std::memcpy(corners.data(), in.data, corners.size() * sizeof(vrrt::sPoint2));
  const vrrt::sHiddenAreaMesh mesh{corners.data(), static_cast<uint32_t>(corners.size() / 3)};
  std::unique_ptr<cObjectEntry> object(cXOpenVRConnection::CreateHiddenAreaObject("fuzz", mesh));
  return 0;
}
