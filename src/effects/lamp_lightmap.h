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
class cManShader;
class cMesh;
class cObjectEntry;
class cRenderTarget;
class cShader;
class cTexture;
class cXKernel;

// A dynamic light of the table, drawn into the ball light map.
struct sPointLight {
  float x = 0.0f, y = 0.0f, z = 0.0f;           // table coordinates
  float red = 0.0f, green = 0.0f, blue = 0.0f;  // 0..255
  float size = 0.0f;                            // radius in 0..1 of the playfield's width
};

// One lit big lamp of an update, ordered by its distance to the nearest ball.
struct sLightRecord {
  float intensity = 0.0f;
  int32_t lampIndex = 0;
  float distance = 0.0f;               // to the nearest ball, 1000 without balls
  float x = 0.0f, y = 0.0f, z = 0.0f;  // centre, table coordinates
};
// True when a is nearer to a ball than b (the light array's stable sort).
bool CompareLightsByBallDistance(const sLightRecord& a, const sLightRecord& b);

// The lamp programs every update looks up, shared by all renderers; the
// slots in the order the cache is filled.
enum LAMP_SHADER : int32_t {
  LAMP_SHADER_CHECKERBOARDRESOLV,
  LAMP_SHADER_LAMPS3_THUNDER,
  LAMP_SHADER_LAMPS,
  LAMP_SHADER_LAMPS3,
  LAMP_SHADER_SPHERE,
  LAMP_SHADER_SPHERE_BASE,
  LAMP_SHADER_SPHERE_THUNDER,
  LAMP_SHADER_LAMPS_THUNDER,
  LAMP_SHADER_COLORCORRECTION,
  LAMP_SHADER_DIRTCORRECTION,
  LAMP_SHADER_COUNT,
};
const char* LampShaderName(int32_t slot);

// What an update draws for one lamp light.
struct sLampSpriteChoice {
  bool lit = false;  // a big lamp brighter than 0.001 after its scaling
  float intensity = 0.0f;
  float red = 0.0f, green = 0.0f, blue = 0.0f;  // the lamp colour before quantisation
  bool found = false;                           // among the light-array records the quality allows
  int32_t slot = 0;                             // its place there (0 when not found)
  float alphaCode = 0.0f;                       // (colour mode x 64 + slot) / 255
  int32_t shader = -1;                          // LAMP_SHADER slot; -1: no sprite (not lit or no parts)
  int32_t drawOrder = 0;                        // 1 when found
  uint32_t colour = 0;                          // the quantised colour, 0xAABBGGRR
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

  // One lightmap update from the input fields: the ball marks, the ball
  // light map, the base (or black), the dirt, the lamps and the post light.
  // Leaves the camera levels, the sprite layer and the render target as it
  // found them. Main thread only; returns 1.
  int32_t Render();
  // Stamps the pending ball marks into the dirt target; returns 1.
  int32_t RenderBallMarks();
  // Moves the ball's track head to q (normalised playfield x, y and the
  // ball's speed), leaving a mark every 0.05 of the way while the speed is
  // above 20; a jump of 100 or more leaves none. Nothing without dirt.
  void TrackBall(const VECTOR3& q);
  // The light array from the lamps' intensities and the balls.
  void BuildLightArray();
  // The sprite choice for the lamp light at position (of GetLampLights),
  // with the clock's run time in seconds. Needs the light array.
  sLampSpriteChoice ChooseLampSprite(size_t position, double runTime) const;

  // Where a point of the table lands in the ball light map: u, v in 0..1 of
  // the playfield box (v from its far end), the height code (y - 100 in
  // 0..255) and the box's aspect (width / depth).
  void PlayfieldSpot(const float point[3], float* u, float* v, int32_t* height, float* aspect) const;
  // A ball mark's centre in the dirt target for a playfield orientation.
  static void BallMarkPosition(int32_t orientation, float a, float b, float* x, float* y);
  // White with the alpha of a ball-mark strength.
  static uint32_t BallMarkColour(float strength);
  // White with the alpha of 1 - the dirt amount.
  static uint32_t DirtColour(float amount);

  // This lightmap's lamp programs: a slot is looked up by name while it is
  // empty; a deferred-sphere program is prepared for "ballNum" 0 to 4 when it
  // enters (with a running device). Since the end of any shader manager the
  // cache answers null until it is filled again.
  cShader* GetCachedShader(int32_t slot) const;
  void FillShaderCache(cManShader* shaders, bool prepare);

  // The loader's playfield mapping: the playfield's uv rectangle (minimum
  // u, v, maximum u, v), the mapped box and the side the playfield faces
  // (0 down, 1 up, 2 left, 3 right).
  void SetPlayfieldMapping(const VECTOR4& rect, const VECTOR3& minimum, const VECTOR3& maximum, int32_t side);
  // The file prefix of the light lists of lamps added from now on.
  void SetPrefix(const std::string& prefix) { m_prefix = prefix; }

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
  const std::vector<sLightRecord>& GetLightRecords() const { return m_lightRecords; }

  // Read by the update; the table writes them before each one.
  std::string m_prefix = "lightmap";  // of the light-list files of later lamps
  std::vector<VECTOR3> m_ballMarks;   // pending marks (x, y used), emptied by each mark pass
  float m_ballMarkStrength = 0.0f;
  int32_t m_ballMarksPending = 0;
  VECTOR3 m_trackHead{0, 0, 0};                  // the ball's last tracked point
  float m_dirtRect[4] = {0, 0, 0, 0};            // left, top, right, bottom of the dirt quad
  float m_playfieldBox[6] = {0, 0, 0, 0, 0, 0};  // minimum x, y, z, maximum x, y, z
  int32_t m_playfieldOrientation = -1;           // -1: no playfield mapping; else 0..3
  VECTOR4 m_playfieldRect{0, 0, 0, 0};           // the playfield's uv rectangle
  float m_dirtAmount = 0.0f;                     // 0..1
  float m_lampBrightness = 1.0f;                 // all lamps but 155
  int32_t m_ballLightQuality = 1;                // 0 off; 1..5: 2, 4, 8, 16, 32 lamps a ball
  uint8_t m_ballLightMap = 0;                    // draw the ball light map
  uint8_t m_ballCaustics = 0;                    // "causticsLightBall"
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
  // A name "_lightMapRT[0x%p][%x]" with the next value of the kernel's
  // lightmap target counter.
  std::string NextTargetName(const char* pattern);
  // Stencil 1 on one half of the checkerboard of target k.
  void WriteCheckerboardMask(int32_t k, int32_t size);
  // Empties the program cache when a shader manager has ended since it was
  // filled.
  void DropStaleShaders();
  // The update's passes, in the order they run.
  void RenderBallLightMap(cRenderTarget* ballLight);
  void QueueBaseLayer(cRenderTarget* ballRender);
  void RenderDirtLayer();
  void QueueLampSprites(cRenderTarget* ballRender);
  void SetSphereUniforms();
  void RenderPostLight(cRenderTarget* ballLight, cRenderTarget* ballRender);
  void ResolveCheckerboard();
  int32_t BallCount() const;
  int32_t FlipperCount() const;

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
  // The lamp programs as looked up, and the shader manager generation they
  // were looked up in.
  cShader* m_lampShaders[LAMP_SHADER_COUNT] = {};
  uint32_t m_lampShaderGeneration = 0;
  std::vector<sLightRecord> m_lightRecords;  // this update's, nearest first
};

}  // namespace zqv
