// 3D model animations of the colour screen: a model with a skeleton whose
// named animations play in a small fixed scene drawn into the display
// target. Names follow a convention: "<name>_loop" continues "<name>";
// a transition is a "_in" part and its "_out" counterpart, and its names
// contain "transition".
#include <string>

#include "dmd/dmd.h"
#include "dmd/dmd_animation.h"
#include "effects/draw_query_list.h"
#include "gfx/camera_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_pool.h"
#include "math/matrix.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"

namespace zqv {

namespace {

// The fixed scene: a 2:1 view (the 512 x 256 target) looking at the origin
// from 50 units in front.
constexpr float kModelFieldOfView = 0.91106188f;  // 52.2 degrees
constexpr float kModelAspect = 2.0f;
constexpr float kModelNear = 10.0f;
constexpr float kModelFar = 100.0f;
constexpr int32_t kPickTries = 5;
// Model time runs at fps / 30 of display time.
constexpr float kModelTimeBase = 30.0f;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

void PlayFromStart(cAnimationControl* control, const std::string& name, int32_t loop) {
  control->setAnimation(name, false);
  control->setTime(0.0f);
  control->setLoop(loop);
  control->clearFinished();
}

}  // namespace

std::string cDMDAnimation::PickModelAnimation(bool once) {
  cMeshBone* bone = model != nullptr ? model->GetMeshBone() : nullptr;
  cAnimationLibrary* library = bone != nullptr ? bone->getAnimationLibrary() : nullptr;
  const std::vector<std::string> names = library != nullptr ? library->getNames() : std::vector<std::string>();
  if (names.empty()) return lastPick;
  std::string pick;
  for (int32_t tries = 0; tries < kPickTries; ++tries) {
    pick = names[static_cast<size_t>(owner->RandomInRange(0, static_cast<int32_t>(names.size()) - 1))];
    if (pick.find("transition") != std::string::npos) {
      // A transition always begins with its "_in" part.
      const size_t out = pick.find("_out");
      if (out != std::string::npos) pick = pick.substr(0, out) + "_in";
    } else if (EndsWith(pick, "_loop")) {
      // "<name>_loop" continues "<name>": the pick plays from the intro.
      pick.resize(pick.size() - 5);
    } else if (EndsWith(pick, "loop")) {
      pick.resize(pick.size() - 4);
    }
    if (once || pick != lastPick) break;
  }
  lastPick = pick;
  return pick;
}

void cDMDAnimation::StartModel() {
  cMeshBone* bone = model->GetMeshBone();
  cAnimationControl* control = bone->getAnimationControl();
  if (control == nullptr) return;
  // No job may step the skeleton while its animation is switched.
  WaitModelJobs();
  PlayFromStart(control, PickModelAnimation(false), 0);
}

void cDMDAnimation::WaitModelJobs() {
  std::unique_lock<std::mutex> lock(m_jobMutex);
  m_jobsDone.wait(lock, [this] { return m_pendingJobs == 0; });
}

void cDMDAnimation::PostModelJob(float dt) {
  const float step = static_cast<float>(fps) * dt / kModelTimeBase;
  auto job = [this, step, target = model] {
    cMeshBone* bone = target != nullptr ? target->GetMeshBone() : nullptr;
    if (bone != nullptr) bone->update(step, 0, nullptr);
    modelSemaphore.Modify([](int& count) { count = 10000; });
    // Notified under the lock: the animation may go the moment it is released.
    std::lock_guard<std::mutex> lock(m_jobMutex);
    --m_pendingJobs;
    m_jobsDone.notify_all();
  };
  {
    std::lock_guard<std::mutex> lock(m_jobMutex);
    ++m_pendingJobs;
  }
  if (cThreadPool* pool = owner->GetWorkerPool()) {
    pool->Post(job);
  } else {
    job();
  }
}

uint32_t cDMDAnimation::UpdateModel(float dt, int32_t flags) {
  uint32_t events = 0;
  modelSemaphore.Wait();
  // The last job's skeleton is complete before it is drawn or switched.
  WaitModelJobs();
  owner->DrawModel(model);

  cMeshBone* bone = model->GetMeshBone();
  cAnimationControl* control = bone != nullptr ? bone->getAnimationControl() : nullptr;
  if (control != nullptr) {
    if (control->isFinished() == 1) {
      const std::string current = control->getAnimationName();
      if ((flags & DMD_UPDATE_TRANSITION) != 0) {
        if (current.find("_in") != std::string::npos) {
          // The switch point: the pages change while the "_out" part plays.
          std::string name = PickModelAnimation(true);
          ReplaceAll(name, "_in", "_out");
          PlayFromStart(control, name, 0);
          events |= DMD_EVENT_SWITCH | DMD_EVENT_SWITCHED;
        } else {
          events |= DMD_EVENT_ENDED;
        }
      } else {
        PlayFromStart(control, current + "_loop", 1);
      }
    } else if ((flags & DMD_UPDATE_IDLE) == 0) {
      if (control->loop != 0) {
        time += dt;
        if (static_cast<float>(fps) * time >= holdFrames + delayFrames && finishReported == 0) {
          finishReported = 1;
          events |= DMD_EVENT_ENDED;
        }
      } else if (delayFrames < 0.0f) {
        // A negative delay ends a single pass that many frames early.
        if (control->getTime() >= control->getLength() + delayFrames && finishReported == 0) {
          finishReported = 1;
          events |= DMD_EVENT_ENDED;
        }
      }
    }
  }
  PostModelJob(dt);
  return events;
}

void cDMD::DrawModel(cObjectEntry* model) {
  cManObject* objects = m_kernel != nullptr ? m_kernel->m_manObject : nullptr;
  if (!m_drawingNow || objects == nullptr || m_camera == nullptr) return;
  m_camera->Push(cManCamera::PUSH_2D, 1);
  MATRIX4 projection;
  MATRIX4 view;
  XMatrixPerspective(&projection, kModelFieldOfView, kModelAspect, kModelNear, kModelFar);
  XMatrixLookAt(&view, VECTOR3{0.0f, 0.0f, -50.0f}, VECTOR3{0.0f, 0.0f, 0.0f}, VECTOR3{0.0f, 1.0f, 0.0f});
  m_camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  m_camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);

  if (m_modelDrawList == nullptr) m_modelDrawList = std::make_unique<cDrawQueryList>(objects);
  // The batch queues itself into our list; whatever list was capturing
  // before gets the object manager back afterwards.
  iMeshDrawList* previous = objects->GetDrawQueryList();
  objects->SetDrawQueryList(m_modelDrawList.get());
  m_modelDrawList->Clear();
  m_modelDrawList->m_sortType = cDrawQueryList::SORT_Z;
  if (cObjectOptimization* batch = FindModelBatch(model)) {
    if (batch->dynamics != 0) batch->update(true);
    batch->render();
  }
  m_modelDrawList->Render(true);
  objects->SetDrawQueryList(previous);
  m_camera->Pop();
}

}  // namespace zqv
