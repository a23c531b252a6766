// libFuzzer over what the VR device reads from the runtime: a device's
// string property (a claimed length, and text that need not end where the
// length says), a render model's part (any vertex and triangle counts the
// bytes hold, any indices, any values) turned into a mesh, its texture turned
// into a TGA image and read back, and a hidden-area mesh. The runtime's
// answers are taken from the input; what it hands over is as long as it
// says. libFuzzer with clang (ZQV_FUZZ), a replay
// program otherwise; see src/vr/README.md.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/object_entry.h"
#include "model/procedural_mesh.h"
#include "platform/vr_simulated.h"
#include "vr/openvr_device.h"
#include "vr/render_model_data.h"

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
  template <class T>
  std::vector<T> Records(size_t count) {
    if (count > size / sizeof(T)) count = size / sizeof(T);
    std::vector<T> out(count);
    if (count != 0) std::memcpy(out.data(), data, count * sizeof(T));
    data += count * sizeof(T);
    size -= count * sizeof(T);
    return out;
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

  // A part: its vertices and triangles as many as claimed and held.
  const std::vector<vrrt::sRenderModelVertex> vertices = in.Records<vrrt::sRenderModelVertex>(in.U32() % 512);
  const std::vector<uint16_t> indices = in.Records<uint16_t>((in.U32() % 512) * 3);
  const vrrt::sRenderModel model{vertices.empty() ? nullptr : vertices.data(), static_cast<uint32_t>(vertices.size()),
                                 indices.empty() ? nullptr : indices.data(), static_cast<uint32_t>(indices.size() / 3),
                                 0};
  sRenderModelArrays arrays;
  if (CopyRenderModelArrays(model, &arrays)) {
    cObjectEntry entry;
    CreateMeshFromArrays(&entry, "part", arrays.positions, arrays.normals, arrays.texCoords, arrays.indices);
  }

  // Its texture, read back through the TGA reader.
  static cManTexture* textures = [] {
    auto* manager = new cManTexture();
    GetKernel()->m_manTexture = manager;
    return manager;
  }();
  const uint32_t sides = in.U32();
  const auto width = static_cast<uint16_t>(sides % 64);
  const auto height = static_cast<uint16_t>((sides >> 8) % 64);
  const std::string rgba = in.Bytes(static_cast<size_t>(width) * height * 4);
  if (rgba.size() == static_cast<size_t>(width) * height * 4) {
    const vrrt::sRenderModelTexture texture{width, height, reinterpret_cast<const uint8_t*>(rgba.data())};
    const std::vector<uint8_t> image = MakeRenderModelTGA(texture);
    if (!image.empty()) {
      cFileMan_MemData::RegisterCopy("fuzz_diffuse.tga", image);
      textures->ClearUp(textures->Get("", "fuzz_diffuse", 0, MANAGER_STATIC, false));
      textures->GC();
      cFileMan_MemData::Unregister("fuzz_diffuse.tga");
    }
  }

  // The rest as corners: as many whole triangles as the bytes hold.
  std::vector<vrrt::sPoint2> corners(in.size / sizeof(vrrt::sPoint2));
  if (!corners.empty()) std::memcpy(corners.data(), in.data, corners.size() * sizeof(vrrt::sPoint2));
  const vrrt::sHiddenAreaMesh mesh{corners.data(), static_cast<uint32_t>(corners.size() / 3)};
  std::unique_ptr<cObjectEntry> object(cXOpenVRConnection::CreateHiddenAreaObject("fuzz", mesh));
  return 0;
}
