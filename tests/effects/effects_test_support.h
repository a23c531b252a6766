// What the post-effect tests share: a kernel with the texture and
// render-target managers and an unstarted render device of a chosen size
// (targets are made and named, nothing is drawn), and an effect that only
// records how it was run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "gfx/recording_gl.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

namespace zqv::effects_test {

// An effect whose passes draw nothing: it records its inputs.
class cRecordingEffect : public cEffectBase {
 public:
  // One 1 x 1 colour target by default.
  explicit cRecordingEffect(int32_t flags = TYPE_RT_COLOR_TEXTURE, int32_t targets = 1) {
    for (int32_t i = 0; i < targets; ++i) AddTarget(1.0f, 1.0f, flags);
  }
  ~cRecordingEffect() override {
    if (deleted != nullptr) *deleted = true;
  }
  void Apply(cRenderTarget* input) override {
    inputs.push_back(input);
    outputs.push_back(GetOutput());
    sizes.push_back({GetWidth(), GetHeight()});
  }
  bool* deleted = nullptr;
  std::vector<cRenderTarget*> inputs;
  std::vector<cRenderTarget*> outputs;  // where the last pass went
  std::vector<std::pair<float, float>> sizes;
};

// Width and height of a target, for comparisons.
inline std::pair<int32_t, int32_t> SizeOf(const cRenderTarget* target) {
  return target != nullptr ? std::make_pair(target->GetWidth(), target->GetHeight()) : std::make_pair(-1, -1);
}

// The registered effect targets (named "cEffectBase_RT[...").
inline std::vector<cRenderTarget*> EffectTargets(cManRenderTarget* manager) {
  std::vector<cRenderTarget*> found;
  manager->ForEach([&](cRenderTarget* target) {
    if (target->GetName().rfind("cEffectBase_RT[", 0) == 0 && !target->IsMarkedForClearUp()) found.push_back(target);
    return true;
  });
  return found;
}

// The process kernel with the two managers and a device that has never
// started, whose GL calls are only written down: targets exist with their
// sizes and can be made current, and nothing is drawn.
class HeadlessEffects : public testing::Test {
 protected:
  void SetUp() override {
    kernel = GetKernel();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_d3d->SetGLCalls(&gl);
    kernel->m_d3d->OnTargetBound(640, 480);
  }
  void TearDown() override {
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
    delete kernel->m_manRenderTarget;
    kernel->m_manRenderTarget = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
  }
  cManRenderTarget* Targets() const { return kernel->m_manRenderTarget; }

  RecordingGL gl;
  cXKernel* kernel = nullptr;
};

}  // namespace zqv::effects_test
