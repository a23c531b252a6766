// A chain of post effects: the scene is drawn into the first effect's
// target, then every enabled named effect runs in order, each from the
// previous stage's output. The chain can end on the screen, run from any
// given target, and hand any stage's image or depth to texture stages of
// meshes (reflective surfaces sample a blurred scene that way).
//
// The chain owns its effects. Main thread only, inside a screen's drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace zqv {

class cEffectBase;
class cEffectResize;
class cManCamera;
class cManRenderTarget;
class cManShader;
class cManSprite;
class cMesh;
class cRenderTarget;
class cTexture;
class cXD3D;

// A mesh texture stage fed from a chain stage. Names: "last", "base" or an
// effect's name, each optionally followed by "_depth".
struct sEffectBinding {
  std::string name;
  int32_t stage = 0;
  cMesh* mesh = nullptr;
};

// An effect input fed from a named stage of the chain ("last", an effect's
// name), by input index.
struct sEffectInputLink {
  std::string source;
  int32_t index = 0;
  cEffectBase* effect = nullptr;
};

class cEffectChain {
 public:
  using DrawFunction = std::function<void()>;
  using NamedEffect = std::pair<std::string, cEffectBase*>;

  cEffectChain();
  ~cEffectChain();
  cEffectChain(const cEffectChain&) = delete;
  cEffectChain& operator=(const cEffectChain&) = delete;

  // Appends the effect under name (duplicates accepted) and takes it over.
  cEffectBase* AddEffect(const std::string& name, cEffectBase* effect);
  // The first effect added under exactly that name, or null.
  cEffectBase* FindEffect(const std::string& name) const;

  // Draws the scene with draw into the first effect's target (sized to the
  // back buffer), runs the effects and updates the bindings. An empty draw
  // function throws std::bad_function_call.
  void Render(DrawFunction draw);
  // Runs the effects from a target drawn elsewhere and updates the bindings.
  void RenderFrom(cRenderTarget* target);
  // Like Render, but the last enabled effect that is not an anchor draws
  // straight into the target that was current at the call (the screen).
  // The bindings are not updated.
  void RenderToScreen(DrawFunction draw);
  // Sizes and applies every enabled named effect from input, in order.
  void RunEffects(cRenderTarget* input);
  void BindTargetTextures();
  // Draws the current output's colour into the current target with the
  // "standard" shader (a null texture when there is no current output).
  void DrawResult();
  // Forgets target as the current output and empties the bound mesh stages
  // holding its colour texture (depth stages are left alone).
  void DetachTarget(cRenderTarget* target);
  void ClearBindings();
  // Appends (mesh, stage, name) unless exactly that binding is there.
  void AddBinding(cMesh* mesh, int32_t stage, std::string name);
  // Appends (source, index, effect) unless exactly that link is there.
  void AddInput(cEffectBase* effect, int32_t index, const std::string& source);
  // Deletes the effects and empties the bound stages.
  void Release();

  cEffectResize* GetFirst() const { return m_first; }
  cRenderTarget* GetCurrent() const { return m_current; }
  const std::vector<NamedEffect>& GetEffects() const { return m_effects; }
  const std::list<sEffectBinding>& GetBindings() const { return m_bindings; }
  const std::list<sEffectInputLink>& GetInputLinks() const { return m_inputLinks; }

 private:
  // The screen rotation is zeroed while the chain draws into its targets.
  float ZeroRotation();
  void RestoreRotation(float degrees);
  // Sizes the first effect to the back buffer, draws the scene into it and
  // runs the effects.
  void DrawSceneAndRun(DrawFunction& draw);
  // Runs with the rotation zeroed, then makes the target current at the
  // call current again and updates the bindings.
  void RunAndBind(const std::function<void()>& run);
  void DrawStandard(cTexture* texture);

  cXD3D* m_device = nullptr;
  cManRenderTarget* m_targetManager = nullptr;
  cManSprite* m_spriteManager = nullptr;
  cManShader* m_shaderManager = nullptr;
  cManCamera* m_camera = nullptr;
  cRenderTarget* m_current = nullptr;
  cEffectResize* m_first = nullptr;
  std::vector<NamedEffect> m_effects;
  std::list<sEffectBinding> m_bindings;
  std::list<sEffectInputLink> m_inputLinks;
};

}  // namespace zqv
