// The light list of a big lamp: the input is the lamp's "<prefix>NN.xml"
// (its parts: rectangles and images), read as the lamp lightmap reads it
// for a "biglamp" mesh; then the parts are walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "effects/lamp_light.h"
#include "fs/mem_file.h"
#include "model/mesh.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cFileMan_MemData::Register("script/fuzz/light01.xml", data, static_cast<uint32_t>(size));
  cMesh mesh(nullptr, 0);
  mesh.Name = "biglamp101";
  mesh.l_pPhySettings.Device = kLampDeviceBigLamp;
  {
    cLampLight light("script/fuzz", "light", &mesh, nullptr);
    if (light.m_lampIndex != 1 || (light.m_vertexList != nullptr && light.m_parts.empty())) std::abort();
  }
  cFileMan_MemData::Unregister("script/fuzz/light01.xml");
  return 0;
}
