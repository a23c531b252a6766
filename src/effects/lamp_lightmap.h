// The lamp lightmap renderer: a square picture of the light the table's
// lamps, balls, flippers and point lights throw onto the playfield, handed
// to the receiving meshes in texture slot 1. The table owns three ("table",
// "env", "blackGlass"), builds them on its loading thread (every step that
// touches the render device runs on the main thread, waited for), fills
// their input fields and updates them from its render pass.
//
// Optional and never switched on by the game: the checkerboard mode (two
// half-shaded targets joined by a resolve pass) and a DXT1 compressor whose
// output the meshes then show.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/vector.h"

namespace zqv {

class cGpuDxtCompressor;
class cLampLight;
class cMesh;
class cObjectEntry;
class cRenderTarget;
class cTexture;
class cXKernel;

// A dynamic light of the table, drawn into the ball light map.
struct sPointLight {
  float x = 0.0f, y = 0.0f, z = 0.0f;          // table coordinates
  float red = 0.0f, green = 0.0f, blue = 0.0f;  // 0..255
  float size = 0.0f;                            // radius in 0..1 of the playfield's width
};

class cLampLightmap {
 public:
  static constexpr int32_t kMaxEntries = 40;  // balls, flippers, light array
  static constexpr int32_t kDefaultSize = 512;
  static constexpr int32_t kDirtSize = 128;

  // Runs on any thread: the targets are made on the main thread, waited for.
  cLampLightmap(cXKernel* kernel, const std::string& name);
  ~cLampLightmap();
  cLampLightmap(const cLampLightmap&) = delete;
  cLampLightmap& operator=(const cLampLightmap&) = delete;

  // A lamp light for every "lamp" and "biglamp" mesh of the object.
  void AddLampLights(cObjectEntry* object);
  // Reads the lamp's light list from "script/<name>/"; returns the new light.
  cLampLight* AddLampLight(cMesh* mesh, cTexture* texture);
  // Receiving meshes show GetLightmapTexture in texture slot 1. The same mesh
  // may be added twice; RemoveMesh takes every entry of it.
  void AddMesh(cMesh* mesh);
  void AddMeshes(cObjectEntry* object);
  void RemoveMesh(cMesh* mesh);
  void RemoveMeshes(cObjectEntry* object);
  void RemoveAllMeshes();
  // GetLightmapTexture into slot 1 of every receiving mesh; their count.
  int32_t ApplyLightmapTexture();
  // The compressor's output when one is attached, else the lightmap itself.
  cTexture* GetLightmapTexture() const;
  // The baked base the lamps are drawn over (counted); null starts from black.
  void SetTexture(cTexture* texture);
  // Mode and colour (0..1) of every lamp light of that lamp index.
  void SetLampLightState(int32_t lampIndex, int32_t colourMode, float red, float green, float blue);
  // (Re)makes the lightmap targets at size x size unless they have that
  // size already. Main thread only.
  void CreateTargets(int32_t size);
  // The 128 x 128 dirt target, cleared to white. Main thread only.
  void CreateDirtTarget();

  // Checkerboard mode takes effect at the next CreateTargets of another size.
  void SetCheckerboardMode(int32_t mode) { m_checkerboard = mode; }
  int32_t GetCheckerboardMode() const { return m_checkerboard; }
  // The renderer does not own the compressor; null detaches it.
  void SetCompressor(cGpuDxtCompressor* compressor) { m_compressor = compressor; }
  cGpuDxtCompressor* GetCompressor() const { return m_compressor; }

  cRenderTarget* GetTarget(int32_t slot) const { return slot >= 0 && slot < 3 ? m_targets[slot] : nullptr; }
  cRenderTarget* GetDirtTarget() const { return m_dirtTarget; }
  cTexture* GetDirtTexture() const { return m_dirtTexture; }
  cTexture* GetBaseTexture() const { return m_baseTexture; }
  const std::string& GetName() const { return m_name; }
  const std::vector<cLampLight*>& GetLampLights() const { return m_lampLights; }
  const std::vector<cMesh*>& GetMeshes() const { return m_meshes; }

  // Read by the update; the table writes them before each one.
  std::string m_prefix = "lightmap";  // of the light-list files of later lamps
  std::vector<VECTOR3> m_ballMarks;   // pending marks (x, y used), emptied by each mark pass
  float m_ballMarkStrength = 0.0f;
  int32_t m_ballMarksPending = 0;
  float m_dirtRect[4] = {0, 0, 0, 0};  // left, top, right, bottom of the dirt quad
  float m_playfieldBox[6] = {0, 0, 0, 0, 0, 0};  // minimum x, y, z, maximum x, y, z
  int32_t m_playfieldOrientation = -1;  // -1: no playfield mapping; else 0..3
  float m_dirtAmount = 0.0f;            // 0..1
  float m_lampBrightness = 1.0f;        // all lamps but 155
  int32_t m_ballLightQuality = 1;       // 0 off; 1..5: 2, 4, 8, 16, 32 lamps a ball
  uint8_t m_ballLightMap = 0;           // draw the ball light map
  uint8_t m_ballCaustics = 0;           // "causticsLightBall"
  std::unordered_map<std::string, sPointLight> m_pointLights;
  int32_t m_frameParity = 0;
  // Uniform blocks handed to the shaders as they stand, with their counts.
  VECTOR4 m_ballPos[kMaxEntries] = {};
  int32_t m_ballCount = 0;
  VECTOR4 m_lightArray[kMaxEntries] = {};  // centre and intensity of the lamps nearest to the balls
  int32_t m_lightCount = 0;
  VECTOR4 m_flipperPos[kMaxEntries] = {};   // centre relative to the table's origin
  VECTOR4 m_flipperRot[kMaxEntries] = {};   // (sin a, 0, cos a, 0) of the negated angle
  VECTOR4 m_flipperSize[kMaxEntries] = {};  // two extents
  int32_t m_flipperCount = 0;

 private:
  // A name "_lightMapRT[0x%p][%x]" with the next value of the process-wide
  // counter.
  std::string NextTargetName(const char* pattern);
  // Stencil 1 on one half of the checkerboard of target k.
  void WriteCheckerboardMask(int32_t k, int32_t size);

  std::vector<cLampLight*> m_lampLights;  // owned
  cGpuDxtCompressor* m_compressor = nullptr;
  cTexture* m_lightmapTexture = nullptr;
  cTexture* m_dirtTexture = nullptr;
  cRenderTarget* m_targets[3] = {nullptr, nullptr, nullptr};
  cRenderTarget* m_dirtTarget = nullptr;
  cTexture* m_baseTexture = nullptr;  // counted
  cXKernel* m_kernel = nullptr;
  std::string m_name;
  std::vector<cMesh*> m_meshes;
  int32_t m_checkerboard = 0;
};

}  // namespace zqv
