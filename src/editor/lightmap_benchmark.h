// Times the lightmap-combining shader on a table's playfield model: 100
// draws into an off-screen target give a frame rate and a quality level
// (0, 1 or 2). Nothing creates it on its own; a caller constructs it and
// calls Run. Main thread.
#pragma once

#include <cstdint>

namespace zqv {

class cShader;
class cTexture;
class cObjectEntry;
class cRenderTarget;

class cLightmapBenchmark {
 public:
  // The table whose model and textures are timed.
  static constexpr const char* kTableId = "demo";

  // Loads the shader, both textures and the model and prepares its meshes.
  cLightmapBenchmark();
  // The measurement; fills frameRate and qualityLevel.
  void Run();
  // Hands every resource still held to its manager once.
  void Release();

  // Draws per second for a run of that many seconds (1000 for none).
  static int32_t FrameRateOf(double elapsed);
  // 2 above 100, 1 above 60, else 0.
  static int32_t QualityOf(int32_t frameRate);

  int32_t frameRate = -1;
  int32_t qualityLevel = -1;
  cShader* shader = nullptr;
  cTexture* baseTexture = nullptr;
  cTexture* lightmapTexture = nullptr;
  cObjectEntry* model = nullptr;
  cRenderTarget* target = nullptr;
};

}  // namespace zqv
