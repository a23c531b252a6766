// The base of every post effect: the render targets it draws into, made
// lazily from size requests when a chain first runs it and re-made only
// when its size, its requests or its dirty mark say so.
//
// Targets are named "cEffectBase_RT[%p][%d]" (the effect's address and a
// process-wide counter) and handed back to the render-target manager's
// collection, never deleted here. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zqv {

class cEffectChain;
class cManRenderTarget;
class cManShader;
class cManSprite;
class cRenderTarget;
class cShader;
class cTexture;
class cXD3D;

// The back buffer's size: the device's "_ORIGINAL_RT" while it has one (the
// device's own size follows whichever target is bound), else the device's.
void GetBackBufferSize(const cXD3D* device, int32_t* width, int32_t* height);

// One render target an effect wants, as fractions of the effect's size.
struct sEffectTargetRequest {
  float widthScale = 1.0f;
  float heightScale = 1.0f;
  int32_t flags = 0;  // TYPE_RT bits for cManRenderTarget::Add
};

class cEffectBase {
 public:
  cEffectBase();
  virtual ~cEffectBase();
  cEffectBase(const cEffectBase&) = delete;
  cEffectBase& operator=(const cEffectBase&) = delete;

  virtual void SetLevels(int32_t levels) { m_levels = levels; }
  virtual bool IsAnchor() const { return false; }
  // Draws the effect's passes from input into its own targets.
  virtual void Apply(cRenderTarget* input) = 0;
  // Own target i; the external output stands in for the last one. Null for
  // an index the effect has no target for.
  virtual cRenderTarget* GetTarget(int32_t index);
  // The external output when set, else the last own target (or null).
  virtual cRenderTarget* GetOutput();
  // The last own target's textures (the external output is not considered).
  virtual cTexture* GetOutputColorTexture();
  virtual cTexture* GetOutputDepthTexture();

  void AddTarget(float widthScale, float heightScale, int32_t flags);
  // Sizes the effect to (width, height), at least 4 x 4, times its scale,
  // and re-makes its targets when needed.
  void SetSize(float width, float height);
  // Hands every own target to the manager's collection; the requests stay.
  void ReleaseTargets();
  void SetEnabled(bool enabled);
  // The strength of an effect that has one (the options set it); the
  // others keep nothing.
  virtual void setStrength(float) {}

  bool IsEnabled() const { return m_enabled; }
  bool IsDirty() const { return m_dirty; }
  bool IsChanged() const { return m_changed; }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  int32_t GetLevels() const { return m_levels; }
  cEffectChain* GetOwner() const { return m_owner; }
  void SetOwner(cEffectChain* owner) { m_owner = owner; }
  cRenderTarget* GetInput() const { return m_input; }
  void SetInput(cRenderTarget* input) { m_input = input; }
  cRenderTarget* GetExternalOutput() const { return m_externalOutput; }
  void SetExternalOutput(cRenderTarget* target) { m_externalOutput = target; }
  const std::vector<cRenderTarget*>& GetTargets() const { return m_targets; }
  const std::vector<sEffectTargetRequest>& GetRequests() const { return m_requests; }
  // The named input of that name; an absent name is added with null.
  cEffectBase* GetInputEffect(const std::string& name) { return m_inputs[name]; }

  // The name the next own target will get (the counter is the kernel's).
  std::string NextTargetName() const;

  // Written by users directly. Whoever changes scale or samples sets dirty
  // as well, and only when the value differs.
  float m_scale = 1.0f;
  int32_t m_samples = 0;  // given to the first own target when it is made
  bool m_dirty = false;
  std::map<std::string, cEffectBase*> m_inputs;  // "depth", "color"; not owned
  std::function<void()> m_prepare;               // drawn by the motion blur before its pass

 protected:
  // Loads a shader program as a kept entry of the shader manager.
  void LoadShader(const std::string& folder, const std::string& name);
  // The registered shader of that name (null, logged once, when missing).
  cShader* FindShader(const std::string& name) const;
  // Makes target index current; false when there is no such target.
  bool MakeCurrent(int32_t targetIndex);
  // One full-screen pass with blend mode 0 into the current target. Nothing
  // is drawn without a shader: the pass would run whichever program
  // happened to be current.
  void Draw(cShader* shader, cTexture* t0, cTexture* t1 = nullptr, cTexture* t2 = nullptr, cTexture* t3 = nullptr);
  // MakeCurrent, then Draw; nothing is drawn without the target, since the
  // pass would land in whichever target was current.
  void DrawPass(int32_t targetIndex, cShader* shader, cTexture* t0, cTexture* t1 = nullptr, cTexture* t2 = nullptr,
                cTexture* t3 = nullptr);
  // Drops all requests and the targets made from them.
  void ClearRequests();
  // A scale given to a constructor; dirty when it is not 1.
  void SetInitialScale(float scale) {
    m_scale = scale;
    if (scale != 1.0f) m_dirty = true;
  }

  static cTexture* ColorOf(cRenderTarget* target);
  static cTexture* DepthOf(cRenderTarget* target);
  // Uniform setters that skip a uniform the shader lacks (a content error
  // that must not crash the pass).
  static void SetFloat(cShader* shader, const char* name, float value);
  static void SetFloat2(cShader* shader, const char* name, float x, float y);
  static void SetFloat3(cShader* shader, const char* name, float x, float y, float z);

  cEffectChain* m_owner = nullptr;
  cXD3D* m_device = nullptr;
  cManRenderTarget* m_targetManager = nullptr;
  cManSprite* m_spriteManager = nullptr;
  cManShader* m_shaderManager = nullptr;
  cRenderTarget* m_input = nullptr;
  cRenderTarget* m_externalOutput = nullptr;
  std::vector<cRenderTarget*> m_targets;
  std::vector<sEffectTargetRequest> m_requests;
  float m_width = 0.0f;
  float m_height = 0.0f;
  int32_t m_levels = 1;
  bool m_enabled = true;
  bool m_changed = true;
};

// The chain's first effect: the target the scene is drawn into.
class cEffectResize : public cEffectBase {
 public:
  cEffectResize();
  ~cEffectResize() override = default;

  // Flag bits: 0x2 colour only; 0x8 24-bit depth; 0x10 24-bit depth with
  // stencil; none of these: colour and 16-bit depth; 0x20 (with any but
  // 0x2) keeps depth out of the multisample resolve.
  void SetTargetFlags(int32_t flags);
  int32_t GetTargetFlags() const { return m_flags; }
  // The TYPE_RT value the flags ask for.
  static int32_t TargetTypeForFlags(int32_t flags);

  void Apply(cRenderTarget* input) override;

 private:
  int32_t m_flags = 4;
};

}  // namespace zqv
