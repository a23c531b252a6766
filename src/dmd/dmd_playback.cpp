// Which animation is on screen: the current one (slot 0), the one waiting
// behind it (slot 1, LCD only), the idle page and the LCD's transition.
// On a DMD an accepted animation replaces the current one at once; on an
// LCD it waits until a transition brings it to the front.
#include <cstdlib>

#include "dmd/dmd.h"
#include "dmd/dmd_animation.h"
#include "kernel/random.h"

namespace zqv {

cDMDAnimation* cDMD::FindAnimation(const std::string& name) const {
  cLock lock(this);
  auto found = m_animations.find(name);
  return found != m_animations.end() ? found->second.get() : nullptr;
}

cDMDAnimation* cDMD::GetCurrentAnimation() const {
  cLock lock(this);
  return m_slots[0];
}

bool cDMD::GetCurrentAnimationInfo(std::string* name, int32_t* fps, float* elapsed) const {
  cLock lock(this);
  const cDMDAnimation* current = m_slots[0];
  if (current == nullptr) return false;
  *name = current->name;
  *fps = current->fps;
  *elapsed = current->time;
  return true;
}

cDMDAnimation* cDMD::GetNextAnimation() const {
  cLock lock(this);
  return m_slots[1];
}

cDMDAnimation* cDMD::GetIdleAnimation() const {
  cLock lock(this);
  return m_idleAnimation;
}

cDMDAnimation* cDMD::GetTransitionAnimation() const {
  cLock lock(this);
  return m_transitionAnimation;
}

int32_t cDMD::GetTransitionState() const {
  cLock lock(this);
  return m_transitionState;
}

float cDMD::GetPageTime() const {
  cLock lock(this);
  return m_pageTime;
}

void cDMD::PlayAnimation(const std::string& name) {
  cLock lock(this);
  cDMDAnimation* wanted = FindAnimation(name);
  const int32_t mode = GetDisplayMode();
  if (wanted == nullptr) {
    // A DMD shows nothing it does not know: the current page goes.
    if (mode == DMD_MODE_DMD) StopAnimations();
    return;
  }
  if (mode == DMD_MODE_LCD) {
    if (wanted == m_slots[0]) {
      wanted->Restart();
      return;
    }
    const bool beatsNext = m_slots[1] == nullptr || wanted->priority >= m_slots[1]->priority;
    const bool beatsCurrent = m_slots[0] == nullptr || wanted->priority >= m_slots[0]->priority;
    if (beatsNext && beatsCurrent) m_slots[1] = wanted;
  } else if (mode == DMD_MODE_DMD) {
    // The displaced animation keeps its sound and fires no callback.
    if (m_slots[0] == nullptr || wanted->priority >= m_slots[0]->priority) {
      m_slots[0] = wanted;
      wanted->Start();
    }
  }
}

void cDMD::SetIdleAnimation(const std::string& name) {
  const int32_t mode = GetDisplayMode();
  if (mode != DMD_MODE_DMD && mode != DMD_MODE_LCD) return;
  cLock lock(this);
  cDMDAnimation* idle = FindAnimation(name);
  if (idle == nullptr) idle = FindAnimation("default");
  if (idle == m_idleAnimation) return;
  m_idleAnimation = idle;
  if (idle != nullptr) idle->Start();
}

void cDMD::StopAnimations() {
  cLock lock(this);
  cDMDAnimation* current = m_slots[0];
  m_slots[0] = m_slots[1] = nullptr;
  m_pageTime = 0.0f;
  if (current != nullptr) current->Stop(true, false);
}

void cDMD::ResetToIdle() {
  cLock lock(this);
  cDMDAnimation* current = m_slots[0];
  m_slots[0] = m_slots[1] = nullptr;
  m_pageTime = 0.0f;
  if (current != nullptr) current->Stop(false, true);
  SetIdleAnimation("default");
}

void cDMD::SkipAnimation() {
  cLock lock(this);
  cDMDAnimation* current = m_slots[0];
  if (current == nullptr || current->skipable == 0) return;
  QueueEvent("dmd_" + current->name + "_dmdskip");
  const std::string next = current->next;
  const int32_t mode = GetDisplayMode();
  if (mode == DMD_MODE_DMD) {
    StopAnimations();  // its sound goes on
  } else if (mode == DMD_MODE_LCD) {
    current->Stop(true, true);  // stays current until the transition's switch
  } else {
    return;
  }
  if (!next.empty()) PlayAnimation(next);
  StartTransition();
}

void cDMD::StartTransition() {
  if (GetDisplayMode() != DMD_MODE_LCD) return;
  cLock lock(this);
  cDMDAnimation* transition = FindAnimation("transitions");
  if (transition == nullptr) return;
  if (m_transitionState == DMD_TRANSITION_NONE) {
    m_transitionState = DMD_TRANSITION_RUNNING;
    m_transitionAnimation = transition;
    transition->Start();
  } else if (m_transitionState == DMD_TRANSITION_SWITCHED) {
    m_transitionState = DMD_TRANSITION_AGAIN;
  }
}

int32_t cDMD::RandomInRange(int32_t a, int32_t b) {
  int64_t state = 0;
  {
    cLock lock(this);
    cRandomSeed step;
    step.m_state = m_randomState;
    m_randomState = state = step.next();
  }
  // A generator of its own seeded with the new state draws the value.
  cRandomSeed draw;
  draw.m_state = state;
  const int64_t v = draw.next();
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int64_t span = std::llabs(static_cast<int64_t>(b) - static_cast<int64_t>(a)) + 1;
  return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(magnitude % static_cast<uint64_t>(span)));
}

}  // namespace zqv
