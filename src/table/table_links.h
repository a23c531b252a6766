// How the table reaches the parts of the game above it that it owns: the
// display, the table camera, the post-effect chains, the lamp lightmap
// renderers, particle worlds, the balls' fire effects and the figures mode.
// Each area implements its interface; the table deletes what it holds
// through the virtual destructor. Every pointer may be null and the table
// tests each before use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math/vector.h"
#include "table/camera_zone.h"

namespace zqv {

class cEffectChain;
class cLampLightmap;
class cMesh;
class cObjectEntry;
class cParticleWorld;
class cShader;
class cTexture;
class iScriptDisplay;

// The table's dot-matrix display.
class iTableDisplay {
 public:
  virtual ~iTableDisplay() = default;
  // Gives back the display's resources before the table deletes it.
  virtual void Release() = 0;
  // The "DMD_BALL_SCORE" variables back to their start value.
  virtual void ResetBallScores() = 0;
  // Stops the current and queued animations; "default" idles again.
  virtual void ResetAnimations() = 0;
  virtual void Update(float time) = 0;
  // The name of the animation in the current slot; empty when none.
  virtual std::string GetCurrentAnimationName() = 0;
  virtual void PlayAnimation(const std::string& name) = 0;
  // What the loader puts on the model's "dmd" meshes: the dot texture in
  // slot 0, the display's picture in slot 1 and the shader of its mode.
  virtual cTexture* GetDotTexture() { return nullptr; }
  virtual cTexture* GetTargetTexture() { return nullptr; }
  virtual cShader* GetShader() { return nullptr; }
  // What the table's script scores on and plays its display commands on.
  virtual iScriptDisplay* GetScriptDisplay() { return nullptr; }
};

// The table camera.
class iTableCamera {
 public:
  virtual ~iTableCamera() = default;
  // The number of camera records, which bounds the table's camera index.
  virtual int32_t GetCameraCount() = 0;
  // Reads the camera description file again.
  virtual void Reload() = 0;
  // The camera set-ups (the camera number is the index); null when the
  // camera keeps none.
  virtual std::vector<cCameraZone>* GetZones() { return nullptr; }
  // How many set-ups the camera descriptions gave.
  virtual int32_t GetReadZoneCount() const { return 0; }
};

// A post-effect chain of the table scene.
class iTableEffectChain {
 public:
  virtual ~iTableEffectChain() = default;
  // Takes the chain's output textures off the meshes that show them.
  virtual void ClearTextureBindings() = 0;
  // Deletes the chain's effects.
  virtual void Release() = 0;
  // The chain the table's dressing sets up; null for a chain without one.
  virtual cEffectChain* GetEffectChain() { return nullptr; }
  // Draws the chain's final image to the screen; by default through
  // GetEffectChain, nothing without one.
  virtual void DrawResult();
  // Draws the scene (the task) through the chain's effects into its
  // outputs; by default through GetEffectChain, nothing without one.
  virtual void Render(const std::function<void()>& draw);
};

// A lamp lightmap renderer ("table", "env", "blackGlass").
class iTableLampLightmap {
 public:
  virtual ~iTableLampLightmap() = default;
  virtual void RemoveAllMeshes() = 0;
  virtual void SetDirt(float amount) = 0;
  virtual void SetLightForce(float force) = 0;

  // What the table loader gives a renderer; a renderer that has no use for
  // one keeps the default.
  // The playfield's uv rectangle (minimum u, v, maximum u, v), its box and
  // the side it faces (0 down, 1 up, 2 left, 3 right).
  virtual void SetPlayfieldMapping(const VECTOR4& rect, const VECTOR3& minimum, const VECTOR3& maximum, int32_t side) {
    (void)rect, (void)minimum, (void)maximum, (void)side;
  }
  virtual int32_t GetPlayfieldSide() const { return -1; }
  virtual VECTOR4 GetPlayfieldRect() const { return VECTOR4{0, 0, 0, 0}; }
  virtual void SetPrefix(const std::string& prefix) { (void)prefix; }
  // The object's lamp meshes (shape codes 19 and 21) become light sources.
  virtual void AddLamps(cObjectEntry* object) { (void)object; }
  // A mesh that receives the lightmap; null is ignored.
  virtual void AddMesh(cMesh* mesh) { (void)mesh; }
  virtual void RemoveMesh(cMesh* mesh) { (void)mesh; }
  // The receiving meshes, in the order they were added.
  virtual std::vector<cMesh*> GetMeshes() const { return {}; }
  // The base texture the lamps are drawn over.
  virtual void SetTexture(cTexture* texture) { (void)texture; }
  // The texture the receivers show in slot 1; null before it is made.
  virtual cTexture* GetLightmapTexture() { return nullptr; }
  // Makes the render targets again at size x size (the lightmap quality).
  virtual void CreateTargets(int32_t size) { (void)size; }

  // The dynamic light the table hands over before each update. The
  // defaults write the effects area's renderer (GetRenderer); without one
  // they do nothing.
  virtual cLampLightmap* GetRenderer() const { return nullptr; }
  // Flipper centres, rotations (sin a, 0, cos a, 0) and sizes; ball centres.
  // At most 40 entries each; a larger count is cut there.
  virtual void SetFlipperInputs(int32_t count, const VECTOR4* positions, const VECTOR4* rotations,
                                const VECTOR4* sizes);
  virtual void SetBallInputs(int32_t count, const VECTOR4* positions);
  // The named light sphere, made when absent; colour channels 0 to 255.
  virtual void SetLightSphere(const std::string& key, const VECTOR3& position, const VECTOR3& colour, float size);
  virtual void RemoveLightSphere(const std::string& key);
  virtual void SetRenderFlags(int32_t raytraceMode, uint8_t ballLight, uint8_t caustics);
  // Colour mode and colour (0 to 1) of every lamp entry of colour index n.
  virtual void SetColourMode(int32_t n, int32_t mode, const VECTOR3& colour);
  // One update from the inputs (main thread).
  virtual void Render();
  // The light array of the last update and its entry count.
  virtual int32_t GetLightArray(const VECTOR4** entries) const;
};

class iTableParticleWorld {
 public:
  virtual ~iTableParticleWorld() = default;
  virtual void Destroy() = 0;
  // The world the weather sets up; null for a world without one.
  virtual cParticleWorld* GetParticleWorld() { return nullptr; }
};

// One ball's fire-ball particle effect.
class iTableFireEffect {
 public:
  virtual ~iTableFireEffect() = default;
  // Drawn with the ball, after its models are placed.
  virtual void Draw(int32_t zOrder) { (void)zOrder; }
  // The ball's new position; the current one becomes the previous one.
  virtual void Follow(const VECTOR3& position) { (void)position; }
  // Lays the trail between the two positions (while the fire-ball look is on).
  virtual void SpawnParticles() {}
  virtual void Advance(float dt) { (void)dt; }
};

// The figures mode of the tables that have one.
class iTableFigures {
 public:
  virtual ~iTableFigures() = default;
  // Unloads the models and HUD textures the mode loaded.
  virtual void ReleaseResources() = 0;
  virtual void Stop() = 0;
  // Steps the whole mode once, with the scaled frame time.
  virtual void Update(float frameTime) { (void)frameTime; }
  // The figures in the table's scene.
  virtual void Render() {}
  // The figures' weather effects, drawn in reflection layer 1.
  virtual void RenderWeather() {}
  // The figures' share of reflection layer 2.
  virtual void RenderLayer2() {}
  // The mode's HUD, drawn by the play screen after the scene.
  virtual void DrawHud() {}
  // A second overlay, drawn by the play screen after the HUD.
  virtual void DrawOverlay() {}
  // Clears the figures, requests and lists (the play screen leaving).
  virtual void Reset() {}
  // Reads the table's figures configuration (the play screen's load).
  virtual void LoadConfig() {}
  // Takes the oldest message the mode wants delivered to the play screen;
  // false when none waits.
  virtual bool TakeMessage(std::string* text) {
    (void)text;
    return false;
  }
  // The figures as the side-wall depth pass sees them.
  virtual void RenderReflection() {}
  // The rules' step: the balls' hits on the figures.
  virtual void UpdateBallHits(float dt) { (void)dt; }
  // Deletes the physics bodies the mode still holds; the table's unload
  // calls it with the physics thread idle, before the world goes.
  virtual void DeleteBodies() {}
};

}  // namespace zqv
