// A lamp mesh of the table tied to the picture its light leaves in a lamp
// lightmap. A big lamp reads its light-list file: image parts (atlas items
// or textures) placed in rectangles of the lightmap, prebuilt as one sprite
// vertex list. Made on the table's loading thread; read on the main thread
// once loading is over.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class cMesh;
class cTexture;
struct sAtlasItem;
struct sSpriteVertexList;

// Device type codes of lamp meshes (the object description's "type").
inline constexpr int32_t kLampDeviceLamp = 19;
inline constexpr int32_t kLampDeviceGlowLamp = 20;
inline constexpr int32_t kLampDeviceBigLamp = 21;

// The lamp index of a lamp whose mesh name carries none: no real lamp has it.
inline constexpr int32_t kNoLampIndex = INT_MIN;

// One image of a lamp's light.
class cLampLightPart {
 public:
  // Looks the image up as an atlas item, else as a loaded texture, else
  // (names holding "lightmap155" or "env155") as the combined substitutes.
  // An empty name finds nothing.
  cLampLightPart(const std::string& imageName, float left, float top, float right, float bottom);

  std::string m_imageName;
  uint8_t m_substituted = 0;  // 1: "lightmap_base_combine" or "light_combine" stands in
  sAtlasItem* m_atlasItem = nullptr;
  cTexture* m_texture = nullptr;   // not counted
  float m_rect[4] = {0, 0, 0, 0};  // left, top, right, bottom in 0..1 of the lightmap
};

class cLampLight {
 public:
  // folder: "script/" + the renderer's name; the texture is not used. Only a
  // big lamp named "biglamp" and a number N gets lamp index N - 100 and
  // reads folder/<prefix><index as two digits at least>.xml.
  cLampLight(const std::string& folder, const std::string& prefix, cMesh* mesh, cTexture* texture);
  ~cLampLight();
  cLampLight(const cLampLight&) = delete;
  cLampLight& operator=(const cLampLight&) = delete;

  int32_t m_lampIndex = kNoLampIndex;
  int32_t m_colourMode = 0;  // 2 colour cycle, 3 own colour, other white
  float m_red = 0.0f;
  float m_green = 0.0f;
  float m_blue = 0.0f;
  cMesh* m_mesh = nullptr;
  std::string m_fileName;                // empty unless a big lamp
  std::vector<cLampLightPart*> m_parts;  // owned, in file order
  // Built when the light-list file gave a part: only the quads on the first
  // atlas texture (a list holds one texture).
  sSpriteVertexList* m_vertexList = nullptr;  // owned
};

}  // namespace zqv
