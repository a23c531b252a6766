#include "shaderc/uniform_names.h"

namespace zqv {

namespace {

constexpr const char* kBuiltinUniformNames[kBuiltinUniformCount] = {
    "ModelViewProjectionMatrix",
    "ModelViewMatrix",
    "ModelMatrix",
    "ProjectionMatrix",
    "ViewMatrix",
    "ViewProjectionMatrix",
    "ModelInv",
    "ViewInv",
    "ViewProjectionInv",
    "CameraPos",
    "Texture0",
    "Texture1",
    "Texture2",
    "Texture3",
    "Texture4",
    "Texture5",
    "Texture6",
    "Texture7",
    "Time",
    "TimePi",
    "Opacity",
    "StereoEye",
    "SelectedEye",
    "RenderSize",
    "AtlasDimension",
    "AtlasDelta",
    "AtlasSize",
};

}  // namespace

const char* GetUniformNameByType(int32_t type) {
  const uint32_t index = static_cast<uint32_t>(type);
  return index < kBuiltinUniformCount ? kBuiltinUniformNames[index] : "";
}

}  // namespace zqv
