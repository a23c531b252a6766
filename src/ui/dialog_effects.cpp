#include "ui/dialog_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/number_util.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"
#include "ui/dialog_events.h"
#include "ui/dialog_script.h"

namespace zqv {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFadeRate = 1500.0f;  // alpha units per second at speed 1
constexpr float kFadeDone = 10.0f;
constexpr float kPathDone = 0.001f;
constexpr float kScaleDone = 0.01f;
constexpr float kAngleDone = 1.0f;
constexpr float kPulseEaseBack = 0.2f;  // a removed or ended pulse eases back at this part of its speed

// The keys at the start of a rule: the rule's own work may add or remove
// records of other controls.
template <class Record>
std::vector<cDialogBase*> EffectKeys(const std::map<cDialogBase*, Record>& table) {
  std::vector<cDialogBase*> keys;
  keys.reserve(table.size());
  for (const auto& entry : table) keys.push_back(entry.first);
  return keys;
}

float FadeSign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

// The texture name an animation steps through, empty for other controls.
std::string AnimatedTextureName(cDialogBase* control) {
  if (auto* image = dynamic_cast<cDialogImage*>(control)) return image->GetTexture();
  if (auto* button = dynamic_cast<cDialogButton*>(control)) {
    return button->GetTexture() != nullptr ? button->GetTexture() : "";
  }
  return std::string();
}

void SetAnimatedTextureName(cDialogBase* control, const std::string& name) {
  if (auto* image = dynamic_cast<cDialogImage*>(control)) {
    image->SetTexture(name.c_str());
  } else if (auto* button = dynamic_cast<cDialogButton*>(control)) {
    button->SetTexture(name.c_str());
  }
}

}  // namespace

// --- starting and ending ----------------------------------------------------------

template <class Record>
Record& cDialogEffects::Start(std::map<cDialogBase*, Record>& table, cDialogBase* control, bool lock) {
  auto found = table.find(control);
  bool wasLocked = found != table.end() && found->second.lock;
  Record& record = table[control];
  record = Record{};
  record.lock = lock;
  // effectLock counts the locked records, also across a replacement that
  // changes the lock, so a control never stays locked by an effect gone.
  if (lock && !wasLocked) control->effectCounts.AddLock();
  if (!lock && wasLocked) control->effectCounts.RemoveLock();
  return record;
}

template <class Record>
bool cDialogEffects::Erase(std::map<cDialogBase*, Record>& table, cDialogBase* control) {
  auto found = table.find(control);
  if (found == table.end()) return false;
  if (found->second.lock) control->effectCounts.RemoveLock();
  table.erase(found);
  return true;
}

void cDialogEffects::BeginScaling(cDialogBase* control) {
  int32_t running = 0;
  for (cDialogBase* c = control; c != nullptr; c = c->GetParent()) running += c->effectCounts.Scalings();
  if (running == 0) {
    // Text sizes its font from the scale before the effect while it runs.
    std::vector<cDialogBase*> stack{control};
    while (!stack.empty()) {
      cDialogBase* c = stack.back();
      stack.pop_back();
      c->effectCounts.SetBaseScale(c->GetWorldScale() * c->GetWorldScaleFactor());
      for (cDialogBase* child : c->GetChildren()) stack.push_back(child);
    }
  }
  control->effectCounts.AddScaling();
}

void cDialogEffects::EndScaling(cDialogBase* control) { control->effectCounts.RemoveScaling(); }

void cDialogEffects::End(cDialogBase* control, const sDialogEffect& record) {
  if (record.lock) control->effectCounts.RemoveLock();
  m_pendingCallbacks.push_back(record.callback);
}

sFadeEffect* cDialogEffects::AddVisible(cDialogBase* control, bool visible, bool lock) {
  if (control == nullptr) return nullptr;
  if (m_fades.find(control) == m_fades.end()) {
    if (control->IsVisible() == visible) return nullptr;
    control->SetAlpha(visible ? 0.0f : 255.0f);
  }
  sFadeEffect* fade = AddAlpha(control, visible ? 255.0f : 0.0f, lock);
  fade->finalAlpha = 255.0f;
  return fade;
}

sFadeEffect* cDialogEffects::AddAlpha(cDialogBase* control, float alpha, bool lock) {
  if (control == nullptr) return nullptr;
  sFadeEffect& fade = Start(m_fades, control, lock);
  fade.target = std::clamp(alpha, 0.0f, 255.0f);
  fade.finalAlpha = fade.target;
  return &fade;
}

sScaleEffect* cDialogEffects::AddScale(cDialogBase* control, float target, bool lock) {
  if (control == nullptr) return nullptr;
  // A replaced record is still one running scale effect.
  if (m_scales.find(control) == m_scales.end()) BeginScaling(control);
  sScaleEffect& effect = Start(m_scales, control, lock);
  effect.target = target;
  return &effect;
}

sPulseEffect* cDialogEffects::AddPulse(cDialogBase* control, float low, float high, bool lock) {
  if (control == nullptr) return nullptr;
  auto running = m_pulses.find(control);
  float base = running != m_pulses.end() ? running->second.base : control->GetScale();
  if (running == m_pulses.end()) BeginScaling(control);
  sPulseEffect& pulse = Start(m_pulses, control, lock);
  pulse.low = low;
  pulse.high = high;
  pulse.phase = 0.0f;
  pulse.base = base;
  return &pulse;
}

sPathEffect* cDialogEffects::AddDimension(cDialogBase* control, float x, float y, bool lock) {
  return AddDimensionPath(control, std::vector<sDialogPoint>{sDialogPoint{x, y}}, lock);
}

sPathEffect* cDialogEffects::AddDimensionPath(cDialogBase* control, const std::vector<sDialogPoint>& points,
                                              bool lock) {
  if (control == nullptr) return nullptr;
  sPathEffect& path = Start(m_paths, control, lock);
  path.points = points;
  path.index = 0;
  return &path;
}

sAnimationEffect* cDialogEffects::AddAnimation(cDialogBase* control, float first, float last, bool lock) {
  if (control == nullptr) return nullptr;
  sAnimationEffect& animation = Start(m_animations, control, lock);
  animation.first = first;
  animation.last = last;
  animation.current = first;
  return &animation;
}

sRotateEffect* cDialogEffects::AddRotate(cDialogBase* control, const std::vector<float>& angles, bool lock) {
  if (control == nullptr) return nullptr;
  sRotateEffect& rotation = Start(m_rotations, control, lock);
  rotation.angles = angles;
  rotation.index = 0;
  return &rotation;
}

void cDialogEffects::Remove(cDialogBase* control, const std::string& type) {
  if (control == nullptr) return;
  const bool all = type == "all";
  if (all || type == "animation") Erase(m_animations, control);
  if (all || type == "rotate") Erase(m_rotations, control);
  if (all || type == "dimension") Erase(m_paths, control);
  if (all || type == "visible") Erase(m_fades, control);
  if ((all || type == "scale") && Erase(m_scales, control)) EndScaling(control);
  if (all || type == "pulse") {
    auto found = m_pulses.find(control);
    if (found == m_pulses.end()) return;
    // "all" must leave nothing behind: it also runs for a control that is
    // being destroyed, so no ease-back starts then.
    if (!all) {
      float base = found->second.base;
      float speed = found->second.speed;
      AddScale(control, base, false)->speed = speed * kPulseEaseBack;
    }
    EndScaling(control);
    Erase(m_pulses, control);
  }
}

bool cDialogEffects::Has(cDialogBase* control, const std::string& type) const {
  if (type == "all") {
    return m_scales.count(control) != 0 || m_fades.count(control) != 0 || m_paths.count(control) != 0 ||
           m_animations.count(control) != 0 || m_pulses.count(control) != 0 || m_rotations.count(control) != 0;
  }
  if (type == "scale") return m_scales.count(control) != 0;
  if (type == "visible") return m_fades.count(control) != 0;
  if (type == "dimension") return m_paths.count(control) != 0;
  if (type == "animation") return m_animations.count(control) != 0;
  if (type == "pulse") return m_pulses.count(control) != 0;
  if (type == "rotate") return m_rotations.count(control) != 0;
  return false;
}

sDialogEffect* cDialogEffects::Get(cDialogBase* control, const std::string& type) {
  auto find = [control](auto& table) -> sDialogEffect* {
    auto found = table.find(control);
    return found != table.end() ? &found->second : nullptr;
  };
  if (type == "scale") return find(m_scales);
  if (type == "visible") return find(m_fades);
  if (type == "dimension") return find(m_paths);
  if (type == "animation") return find(m_animations);
  if (type == "pulse") return find(m_pulses);
  if (type == "rotate") return find(m_rotations);
  return nullptr;
}

size_t cDialogEffects::GetEffectCount() const {
  return m_scales.size() + m_fades.size() + m_paths.size() + m_animations.size() + m_pulses.size() + m_rotations.size();
}

// --- the frame step ---------------------------------------------------------------------

void cDialogEffects::Update(float frameTime) {
  UpdateFades(frameTime);
  UpdatePaths(frameTime);
  UpdateScales(frameTime);
  UpdatePulses(frameTime);
  UpdateAnimations(frameTime);
  UpdateRotations(frameTime);
  // Taken out first: a callback may start effects that end in a later frame.
  std::vector<std::string> callbacks;
  callbacks.swap(m_pendingCallbacks);
  for (const std::string& name : callbacks) RunCallbacks(name);
}

void cDialogEffects::RunCallbacks(const std::string& scriptName) {
  if (scriptName.empty()) return;
  cDialogScript* script = FindDialogScript(scriptName);
  if (script == nullptr) return;
  ArithmeticExpressionNode result;
  script->Execute(result);
}

void cDialogEffects::UpdateFades(float dt) {
  std::vector<cDialogBase*> ended;
  for (cDialogBase* control : EffectKeys(m_fades)) {
    auto found = m_fades.find(control);
    if (found == m_fades.end()) continue;
    sFadeEffect& fade = found->second;
    float step = fade.speed * dt;
    float alpha = control->GetColor().a;
    float sign = FadeSign(fade.target - alpha);
    float next = alpha + step * kFadeRate * sign;
    if ((sign > 0.0f && next > fade.target) || (sign < 0.0f && next < fade.target)) next = fade.target;
    if (std::fabs(next - fade.target) < kFadeDone) {
      next = fade.target;
      ended.push_back(control);
    }
    control->SetAlpha(next);
    control->SetVisible(control->GetAlpha() > 0.0f, true);
  }
  std::vector<cDialogBase*> shown;
  std::vector<cDialogBase*> hidden;
  for (cDialogBase* control : ended) {
    auto found = m_fades.find(control);
    if (found == m_fades.end()) continue;
    sFadeEffect fade = found->second;
    m_fades.erase(found);
    End(control, fade);
    (control->GetAlpha() > 1.0f ? shown : hidden).push_back(control);
    control->SetAlpha(fade.finalAlpha);
  }
  for (cDialogBase* control : shown) control->QueueEvent("changeVisibleFullyOn");
  for (cDialogBase* control : hidden) control->QueueEvent("changeVisibleFullyOff");
}

void cDialogEffects::UpdatePaths(float dt) {
  std::vector<cDialogBase*> ended;
  for (cDialogBase* control : EffectKeys(m_paths)) {
    auto found = m_paths.find(control);
    if (found == m_paths.end()) continue;
    sPathEffect& path = found->second;
    if (path.index < 0 || path.index >= static_cast<int32_t>(path.points.size())) continue;

    float step = path.speed * dt;
    const sDialogRect& d = control->GetDimensionRect();
    sDialogPoint position{d.left, d.top};
    sDialogPoint target = path.points[static_cast<size_t>(path.index)];
    float dx = target.x - position.x;
    float dy = target.y - position.y;
    float length2 = dx * dx + dy * dy;
    float length = 0.0f;
    if (length2 > 1e-30f) {
      length = std::sqrt(length2);
      dx /= length;
      dy /= length;
    }
    sDialogPoint moved{position.x + dx * 2.0f * step, position.y + dy * 2.0f * step};
    if (2.0f * step >= length) moved = target;
    float k = std::clamp(std::clamp(4.0f * length2, 0.15f, 4.0f) * step * 100.0f, 0.0f, 1.0f);
    sDialogPoint applied{position.x + (moved.x - position.x) * k, position.y + (moved.y - position.y) * k};

    float rx = target.x - applied.x;
    float ry = target.y - applied.y;
    if (std::sqrt(rx * rx + ry * ry) < kPathDone) {
      ++path.index;
      if (path.index >= static_cast<int32_t>(path.points.size())) {
        path.index = 0;
        if (path.count == 0) {
          applied = target;
          ended.push_back(control);
        } else if (path.count > 0) {
          --path.count;
        }
      }
    }
    control->SetDimension(applied.x, applied.y, 0.0f, 0.0f);
  }
  for (cDialogBase* control : ended) {
    auto found = m_paths.find(control);
    if (found == m_paths.end()) continue;
    sPathEffect path = found->second;
    m_paths.erase(found);
    End(control, path);
  }
}

void cDialogEffects::UpdateScales(float dt) {
  std::vector<cDialogBase*> ended;
  for (cDialogBase* control : EffectKeys(m_scales)) {
    auto found = m_scales.find(control);
    if (found == m_scales.end()) continue;
    sScaleEffect& effect = found->second;
    float k = std::clamp(effect.speed * dt * 10.0f, 0.0f, 1.0f);
    float current = control->GetScale();
    float next = current + (effect.target - current) * k;
    if (std::fabs(next - effect.target) < kScaleDone) {
      next = effect.target;
      ended.push_back(control);
    }
    control->SetScale(next);
  }
  for (cDialogBase* control : ended) {
    auto found = m_scales.find(control);
    if (found == m_scales.end()) continue;
    sScaleEffect effect = found->second;
    m_scales.erase(found);
    EndScaling(control);
    End(control, effect);
  }
}

void cDialogEffects::UpdatePulses(float dt) {
  std::vector<cDialogBase*> ended;
  for (cDialogBase* control : EffectKeys(m_pulses)) {
    auto found = m_pulses.find(control);
    if (found == m_pulses.end()) continue;
    sPulseEffect& pulse = found->second;
    float step = pulse.speed * dt;
    float f = pulse.low > pulse.high ? std::fabs(std::cos(pulse.phase)) : std::fabs(std::sin(pulse.phase));
    f = std::clamp(f, 0.0f, 1.0f);
    float value = pulse.low + (pulse.high - pulse.low) * f;
    if (value <= pulse.low) value = pulse.low;
    if (value >= pulse.high) value = pulse.high;
    float phase = std::fmod(pulse.phase + step, kPi);
    if (pulse.count != -1 && phase < pulse.phase) --pulse.count;
    pulse.phase = phase;
    float current = control->GetScale();
    control->SetScale(current + (value - current) * std::clamp(10.0f * dt, 0.0f, 1.0f));
    if (pulse.count == 0) ended.push_back(control);
  }
  for (cDialogBase* control : ended) {
    auto found = m_pulses.find(control);
    if (found == m_pulses.end()) continue;
    sPulseEffect pulse = found->second;
    m_pulses.erase(found);
    End(control, pulse);
    AddScale(control, pulse.base, false)->speed = pulse.speed * kPulseEaseBack;
    EndScaling(control);
  }
}

void cDialogEffects::UpdateAnimations(float dt) {
  std::vector<cDialogBase*> ended;
  for (cDialogBase* control : EffectKeys(m_animations)) {
    auto found = m_animations.find(control);
    if (found == m_animations.end()) continue;
    sAnimationEffect& animation = found->second;
    float step = animation.speed * dt;
    std::string name = AnimatedTextureName(control);
    size_t underscore = name.rfind('_');
    if (animation.first < 0.0f) {
      animation.first = std::fabs(animation.first);
      // The frame the texture shows now; a name whose end is no number
      // starts at frame 0.
      if (underscore != std::string::npos) {
        animation.current = static_cast<float>(std::atoi(name.c_str() + underscore + 1));
      }
    }
    animation.current += step;
    if (animation.current > animation.last) {
      animation.current = animation.first;
      if (animation.count == 0) {
        ended.push_back(control);
        continue;
      }
      if (animation.count > 0) --animation.count;
    }
    if (underscore == std::string::npos) continue;
    std::string frame = FormatInt(static_cast<int32_t>(animation.current), 3, '0');
    SetAnimatedTextureName(control, name.substr(0, underscore + 1) + frame);
  }
  for (cDialogBase* control : ended) {
    auto found = m_animations.find(control);
    if (found == m_animations.end()) continue;
    sAnimationEffect animation = found->second;
    m_animations.erase(found);
    End(control, animation);
  }
}

void cDialogEffects::UpdateRotations(float dt) {
  std::vector<cDialogBase*> ended;
  std::vector<cDialogBase*> dropped;
  for (cDialogBase* control : EffectKeys(m_rotations)) {
    auto found = m_rotations.find(control);
    if (found == m_rotations.end()) continue;
    sRotateEffect& rotation = found->second;
    auto* image = dynamic_cast<cDialogImage*>(control);
    if (rotation.angles.empty() || image == nullptr) {
      dropped.push_back(control);
      continue;
    }
    float step = rotation.speed * dt;
    int32_t count = static_cast<int32_t>(rotation.angles.size());
    rotation.index = ((rotation.index % count) + count) % count;
    float target = rotation.angles[static_cast<size_t>(rotation.index)];
    float current = image->GetRotation();
    float distance = std::fabs(current - target);
    float k = std::clamp(4.0f * distance * distance, 0.5f, 1.0f);
    if (target > current) {
      current += k * step;
    } else if (current > target) {
      current -= k * step;
    }
    if (std::fabs(current - target) < kAngleDone) {
      ++rotation.index;
      if (rotation.count == 0) {
        current = target;
        ended.push_back(control);
      } else if (rotation.count > 0) {
        --rotation.count;
      }
    }
    image->SetRotation(current);
  }
  // Nothing to turn: gone without a callback.
  for (cDialogBase* control : dropped) Erase(m_rotations, control);
  for (cDialogBase* control : ended) {
    auto found = m_rotations.find(control);
    if (found == m_rotations.end()) continue;
    sRotateEffect rotation = found->second;
    m_rotations.erase(found);
    End(control, rotation);
  }
}

}  // namespace zqv
