#include "minigame/state/game_base.h"

#include "gfx/camera_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "minigame/render/line_mesh.h"

namespace zqv {

GameBase::GameBase(const char* name) : iBaseEventEntry(name) {}

GameBase::~GameBase() {
  delete lineMesh;
  lineMesh = nullptr;
}

int GameBase::Init() {
  cXKernel* kernel = GetKernel();
  if (kernel == nullptr) return 0;
  services.window = kernel->m_window;
  services.d3d = kernel->m_d3d;
  services.texture = kernel->m_manTexture;
  services.sprite = kernel->m_manSprite;
  services.camera = kernel->m_manCamera;
  services.object = kernel->m_manObject;
  services.shader = kernel->m_manShader;
  services.font = kernel->m_manFont;
  services.clock = kernel->m_clock;
  services.input = kernel->m_controll;
  services.variables = kernel->m_variableTable;
  services.sound = kernel->m_manSound;
  services.atlas = kernel->m_manAtlasMap;
  services.achievements = kernel->m_achievements;
  services.renderTarget = kernel->m_manRenderTarget;
  if (hasServices() == 0 || services.sound == nullptr) return 0;
  // A second Init keeps the renderer of the first.
  if (lineMesh == nullptr) lineMesh = new LineMesh(services.shader);
  return 1;
}

int GameBase::Enter() {
  if (hasServices() == 0) return 0;
  services.clock->Reset();
  services.clock->Update();
  return 1;
}

int GameBase::hasServices() const {
  const GameServices& s = services;
  return s.window != nullptr && s.d3d != nullptr && s.texture != nullptr && s.sprite != nullptr &&
                 s.camera != nullptr && s.object != nullptr && s.shader != nullptr && s.clock != nullptr &&
                 s.input != nullptr && s.variables != nullptr && s.renderTarget != nullptr
             ? 1
             : 0;
}

float GameBase::getCameraFov() const { return services.camera != nullptr ? services.camera->GetFov() : 0.0f; }

void GameBase::setCameraEyeTarget(const VECTOR3& eye, const VECTOR3& target) {
  if (services.camera == nullptr) return;
  services.camera->SetEyeInput(eye);
  services.camera->SetTargetInput(target);
}

void GameBase::getCameraEyeTarget(VECTOR3* eye, VECTOR3* target) const {
  if (services.camera == nullptr) return;
  if (eye != nullptr) *eye = services.camera->GetEye();
  if (target != nullptr) *target = services.camera->GetTarget();
}

}  // namespace zqv
