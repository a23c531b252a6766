#include "dmd/dmd.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "dmd/dmd_animation.h"
#include "dmd/internal/animation_file.h"
#include "dmd/internal/score.h"
#include "dmd/internal/settings.h"
#include "dmd/internal/text_message.h"
#include "effects/draw_query_list.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"
#include "kernel/kernel.h"
#include "kernel/thread_pool.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "script/event_base.h"

namespace zqv {

// --- the display lock -------------------------------------------------------

struct cDMD::cLock::sShared {
  cXCriticalSection lock;
  int32_t depth = 0;                 // holds on the thread that has the lock
  std::vector<std::string> pending;  // events waiting for the lock to go
  bool alive = true;
  XMLEventBase* script = nullptr;
  EventSink sink;
};

cDMD::cLock::cLock(const cDMD* display) : cLock(display->m_shared) {}

cDMD::cLock::cLock(std::shared_ptr<sShared> shared) : m_shared(std::move(shared)) {
  m_shared->lock.Lock();
  ++m_shared->depth;
}

cDMD::cLock::~cLock() {
  std::vector<std::string> events;
  EventSink sink;
  XMLEventBase* script = nullptr;
  if (--m_shared->depth == 0) {
    if (m_shared->alive) events.swap(m_shared->pending);
    m_shared->pending.clear();
    if (!events.empty()) {
      sink = m_shared->sink;
      script = m_shared->script;
    }
  }
  m_shared->lock.Unlock();
  // Outside the lock: the event may run script commands that call back in,
  // and the script thread takes the script lock before ours.
  for (const std::string& name : events) {
    if (sink) {
      sink(name);
    } else if (script != nullptr) {
      script->callEvent(name.c_str(), nullptr, nullptr);
    }
  }
}

bool cDMD::cLock::Alive() const { return m_shared->alive; }

void cDMD::QueueEvent(const std::string& name) const {
  cLock lock(this);
  m_shared->pending.push_back(name);
}

void cDMD::SetEventSink(EventSink sink) {
  cLock lock(this);
  m_shared->sink = std::move(sink);
}

void cDMD::RunOnMainThread(std::function<void()> body, bool drawing) const {
  std::shared_ptr<cLock::sShared> shared = m_shared;
  XThreadTask::RunOnMainThread([shared, drawing, body = std::move(body)] {
    // Drawing takes the render device's lock before ours, as Update does.
    cXScopedLock device(drawing ? &cXD3D::GetLock() : nullptr);
    cLock lock(shared);
    if (lock.Alive()) body();
  });
}

// --- construction -----------------------------------------------------------

cDMD::cDMD(cXKernel* kernel, XMLEventBase* script) : m_kernel(kernel), m_script(script) {
  m_shared = std::make_shared<cLock::sShared>();
  m_settings = std::make_unique<cDMDSettings>(*this);
  m_textMessage = std::make_unique<cDMDTextMessage>(*this);
  m_score = std::make_unique<cDMDScore>(*this);
  m_shared->script = script;
  m_randomState = static_cast<int64_t>(std::time(nullptr));

  if (kernel != nullptr) {
    m_device = kernel->m_d3d;
    m_sprites = kernel->m_manSprite;
    m_fonts = kernel->m_manFont;
    m_sound = kernel->m_manSound;
    m_camera = kernel->m_manCamera;
    m_clock = kernel->m_clock;
    m_variables = kernel->m_variableTable;
  }

  cManShader* shaders = kernel != nullptr ? kernel->m_manShader : nullptr;
  if (m_device != nullptr && m_device->UsesShaders() != 0 && shaders != nullptr) {
    // The display keeps a reference on each, so a shader it uses stays.
    auto take = [shaders](const char* name) {
      cShader* shader = shaders->GetShader("shader/", name, 0);
      if (shader != nullptr) shader->RefAdd();
      return shader;
    };
    m_standardShader = take("standard_dmd");
    m_dmdShader = take("dmd");
    m_dmdBigShader = take("dmd_big");
    m_dmdLcdShader = take("dmd_lcd");
    if (m_dmdBigShader != nullptr) {
      if (cShaderVariable* colour = m_dmdBigShader->findVariable("colorDMD"))
        colour->setFloat3(m_settings->GetColorDMD(), 1);
      if (cShaderVariable* enable = m_dmdBigShader->findVariable("colorDMDEnable")) {
        const int32_t on = 1;
        enable->setInt(&on, 1);
      }
    }
  }

  cManTexture* textures = kernel != nullptr ? kernel->m_manTexture : nullptr;
  if (textures != nullptr) {
    // The score fonts' pages show dots one to one.
    for (const char* name : {"small_font_0", "score_0"}) {
      if (cTexture* texture = textures->Lookup(name)) texture->SetFilter(1, 1);
    }
    m_dotTexture = textures->Get("texture/", "dotmatrix2", 0, MANAGER_STATIC, false);
    textures->Get("texture/", "dotmatrixLCD", 0, MANAGER_STATIC, false);
  }

  if (m_variables != nullptr) m_variables->Get("iDMDTimer")->SetInt(-1);
  ClearText();
  ResetBallScores();
  m_debugCursor = m_animations.begin();
  m_workerPool = std::make_unique<cThreadPool>(4, -1);
}

cDMD::~cDMD() {
  {
    // Work still queued for the main thread finds the display gone.
    cLock lock(this);
    m_shared->alive = false;
    m_slots[0] = m_slots[1] = nullptr;
    m_idleAnimation = nullptr;
    m_transitionAnimation = nullptr;
  }
  m_animations.clear();
  m_modelDrawList.reset();

  ReleaseShader(m_dmdShader);
  ReleaseShader(m_dmdBigShader);
  ReleaseShader(m_dmdLcdShader);
  cManRenderTarget* targets = m_kernel != nullptr ? m_kernel->m_manRenderTarget : nullptr;
  if (targets != nullptr) {
    targets->ClearUp(m_displayTarget);
    // The text layer is the display's own as well; it would stay registered
    // for the whole run otherwise.
    targets->ClearUp(m_textLayerTarget);
  }
  m_displayTarget = nullptr;
  m_textLayerTarget = nullptr;
  m_displayTexture = nullptr;
  m_workerPool.reset();
  if (m_standardShader != nullptr) {
    m_standardShader->setDrawCallback(nullptr);
    m_standardShader->RefSub();
    m_standardShader = nullptr;
  }
  m_modelBatches.clear();
}

void cDMD::ReleaseShader(cShader*& shader) {
  if (shader == nullptr) return;
  shader->RefSub();
  if (cManShader* shaders = m_kernel != nullptr ? m_kernel->m_manShader : nullptr) shaders->ClearUp(shader);
  shader = nullptr;
}

// --- loading ----------------------------------------------------------------

void cDMD::StoreAnimation(std::unique_ptr<cDMDAnimation> animation) {
  if (animation == nullptr) return;
  const std::string name = animation->name;
  bool taken = false;
  {
    cLock lock(this);
    taken = m_animations.count(name) != 0;
  }
  // The box waits for an answer; not under the display lock.
  if (taken) EngineAssertCheck(false, "(false)", __FILE__, __LINE__, __PRETTY_FUNCTION__, name.c_str());
  cLock lock(this);
  auto found = m_animations.find(name);
  if (found != m_animations.end()) {
    cDMDAnimation* old = found->second.get();
    for (cDMDAnimation*& slot : m_slots) {
      if (slot == old) slot = nullptr;
    }
    if (m_idleAnimation == old) m_idleAnimation = nullptr;
    if (m_transitionAnimation == old) m_transitionAnimation = nullptr;
    m_animations.erase(found);
  }
  m_animations.emplace(name, std::move(animation));
  m_debugCursor = m_animations.begin();
}

void cDMD::CreateRenderTargets() {
  XThreadTask::RunOnMainThreadAndWait([this] { CreateRenderTargetsNow(); });
}

// --- the rules step ---------------------------------------------------------

void cDMD::Update(float dt) {
  cXScopedLock deviceLock(cXD3D::GetLock());
  if (m_dmdBigShader != nullptr) {
    if (cShaderVariable* colour = m_dmdBigShader->findVariable("colorDMD"))
      colour->setFloat3(m_settings->GetColorDMD(), 1);
  }
  const int32_t mode = GetDisplayMode();
  if (mode != DMD_MODE_DMD && mode != DMD_MODE_LCD) return;
  if (m_kernel != nullptr && m_kernel->HasSwitch("debug")) RunOnMainThread([this] { DebugKeys(); }, false);
  if (mode == DMD_MODE_DMD) {
    RunOnMainThread([this, dt] { RedrawDMD(dt); }, true);
  } else {
    RunOnMainThread([this, dt] { RedrawLCD(dt); }, true);
  }
}

void cDMD::SetHue(float a, float s) { m_settings->SetHue(a, s); }

bool cDMD::LoadAnimations(const std::string& folder, const std::string& table) {
  return cDMDAnimationFile::Load(*this, folder, table);
}

std::unique_ptr<cDMDAnimation> cDMD::CreateAnimation(const std::string& id, const std::string& path,
                                                     const std::string& file, int32_t nframe, int32_t fps) {
  return cDMDAnimationFile::CreateAnimation(*this, id, path, file, nframe, fps);
}

// --- text message ---------------------------------------------------------

void cDMD::ClearText() { m_textMessage->Clear(); }

void cDMD::SetText(const std::string& text) { m_textMessage->SetText(text); }

void cDMD::SetTextAndNumber(const std::string& text, int32_t number) { m_textMessage->SetTextAndNumber(text, number); }

void cDMD::SetTextNumberText(const std::string& text, int32_t number, const std::string& text2) {
  m_textMessage->SetTextNumberText(text, number, text2);
}

// --- 3D model batches ---------------------------------------------------------

void cDMD::StoreModelBatch(cObjectEntry* model, std::unique_ptr<cObjectOptimization> batch) {
  if (model == nullptr || batch == nullptr) return;
  cLock lock(this);
  m_modelBatches[model] = std::move(batch);
}

cObjectOptimization* cDMD::FindModelBatch(cObjectEntry* model) const {
  cLock lock(this);
  auto found = m_modelBatches.find(model);
  if (found != m_modelBatches.end()) return found->second.get();
  for (const auto& [entry, batch] : m_modelBatches) {
    if (batch->getGeneratedObject() == model) return batch.get();
  }
  return nullptr;
}

bool cDMD::HasModelBatch(cObjectEntry* model) const {
  cLock lock(this);
  return m_modelBatches.count(model) != 0;
}

void cDMD::ReleaseModel(cObjectEntry* model) {
  cLock lock(this);
  auto found = m_modelBatches.find(model);
  if (found == m_modelBatches.end()) return;
  model->RefSub();
  if (model->GetRefCount() != 0) return;
  if (cManObject* objects = m_kernel != nullptr ? m_kernel->m_manObject : nullptr) objects->ClearUp(model);
  m_modelBatches.erase(found);
}

}  // namespace zqv
