// The ball's look at load time: every skin texture preloaded, and on
// prism-lamp tables the lamp glow cube map as the ball's light layer.
#include "table/internal/ball_skin_jobs.h"

#include <iterator>
#include <string>

#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "table/table.h"

namespace zqv {

namespace {

constexpr const char* kBallDynamicShaders[] = {"ball_dynamics", "ball_disco_dynamics", "ball_glass_2_dynamics",
                                               "ball_glass_dynamics", "ball_glass_led_dynamics"};
constexpr uint32_t kLightLayerSlot = 4;

}  // namespace

bool cRivovidTable::getBallSkinName(int32_t n, std::string* name, int32_t* materialClass) {
  return cTableBallSkinJobs::getBallSkinName(n, name, materialClass);
}
void cRivovidTable::preloadBallSkins() { m_ballSkinJobs->preloadBallSkins(); }
void cRivovidTable::setupBallMaterials() { m_ballSkinJobs->setupBallMaterials(); }

bool cTableBallSkinJobs::getBallSkinName(int32_t n, std::string* name, int32_t* materialClass) {
  struct sGroup {
    const char* stem;
    int32_t materialClass;
  };
  static constexpr sGroup kGroups[] = {{"b_vas", 0}, {"b_gum", 1}, {"b_vas", 2}, {"b_wood", 3}, {"b_logo", 0}};
  const int32_t group = n >= 0 ? n / 6 : -1;
  const int32_t place = n >= 0 ? n % 6 + 1 : 1;
  const bool known = group >= 0 && group < static_cast<int32_t>(std::size(kGroups));
  const char digits[3] = {static_cast<char>('0' + place / 10), static_cast<char>('0' + place % 10), '\0'};
  if (name != nullptr) *name = std::string(known ? kGroups[group].stem : "unknown") + digits;
  if (materialClass != nullptr) *materialClass = known ? kGroups[group].materialClass : -1;
  return known;
}

void cTableBallSkinJobs::preloadBallSkins() {
  std::string name;
  int32_t materialClass = 0;
  // One texture per main-thread task: the loading screen keeps drawing between them.
  for (int32_t number = 0; getBallSkinName(number, &name, &materialClass); ++number) {
    XThreadTask::RunOnMainThreadAndWait([this, name] { loadBallSkinTexture(name); });
  }
}

void cTableBallSkinJobs::loadBallSkinTexture(const std::string& name) {
  cXKernel* kernel = table.kernel;
  // The manager keeps it; a change of skin in play then finds it loaded.
  if (kernel != nullptr && kernel->m_manTexture != nullptr) {
    kernel->m_manTexture->Get("texture/ball/", name, 0, MANAGER_STATIC, false);
  }
}

void cTableBallSkinJobs::setupBallMaterials() {
  cXKernel* kernel = table.kernel;
  if (kernel == nullptr) return;
  const int32_t layer = table.settings.prismLamps == 1 ? 1 : 0;
  if (layer == 1) {
    cRenderTarget* glow =
        kernel->m_manRenderTarget != nullptr ? kernel->m_manRenderTarget->Search("cube_ball_reflection") : nullptr;
    cTexture* texture = glow != nullptr ? glow->GetColorTexture() : nullptr;
    if (table.content.ballModel != nullptr) {
      for (cMesh* mesh = table.content.ballModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        mesh->SetTexture(kLightLayerSlot, texture);
      }
    }
  }
  // The shaders are shared between tables: every load writes the value again.
  cManShader* shaders = kernel->m_manShader;
  if (shaders == nullptr) return;
  for (const char* name : kBallDynamicShaders) {
    cShader* shader = shaders->Search(name);
    if (shader == nullptr) continue;
    if (cShaderVariable* variable = shader->findVariable("LightLayer")) variable->setInt(&layer, 1);
  }
}

}  // namespace zqv
