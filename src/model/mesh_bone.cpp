#include "model/mesh_bone.h"

#include <algorithm>
#include <cmath>

#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/bone_weights.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr const char* kDefaultControl = "default";
constexpr const char* kCacheControl = "generateCache";

MATRIX4 PoseIdentity() {
  MATRIX4 m;
  MatrixIdentity(&m);
  return m;
}

// floor(t) taken in double, rounded to float, truncated: the frame a time
// stands in.
int32_t FrameOf(float t) { return static_cast<int32_t>(static_cast<float>(std::floor(static_cast<double>(t)))); }

// A fraction by 1.0 in double, rounded to float.
float FractionOf(float t) { return static_cast<float>(std::fmod(static_cast<double>(t), 1.0)); }

MATRIX4 BuildAxisConversion() {
  const double angleX = -1.5707963705062866;  // -pi/2 as a float
  const double angleY = 3.1415927410125732;   // pi as a float
  const float c1 = static_cast<float>(std::cos(angleX));
  const float s1 = static_cast<float>(std::sin(angleX));
  const float c2 = static_cast<float>(std::cos(angleY));
  const float s2 = static_cast<float>(std::sin(angleY));
  MATRIX4 a = PoseIdentity();
  a.m[4] = 0.0f, a.m[5] = c1, a.m[6] = s1, a.m[7] = 0.0f;
  a.m[8] = 0.0f, a.m[9] = -s1, a.m[10] = c1, a.m[11] = 0.0f;
  MATRIX4 b = PoseIdentity();
  b.m[0] = c2, b.m[1] = 0.0f, b.m[2] = -s2, b.m[3] = 0.0f;
  b.m[8] = s2, b.m[9] = 0.0f, b.m[10] = c2, b.m[11] = 0.0f;
  MATRIX4 c = a * b;
  c.m[0] = -c.m[0];
  c.m[1] = -c.m[1];
  c.m[2] = -c.m[2];
  return c;
}

}  // namespace

const MATRIX4& cMeshBone::AxisConversion() {
  static const MATRIX4 conversion = BuildAxisConversion();
  return conversion;
}

cMeshBone::cMeshBone(cObjectEntry* owner) : owner(owner), animationLibrary(std::make_unique<cAnimationLibrary>()) {
  defaultControl = findOrCreateAnimationControl(kDefaultControl);
}

cMeshBone::~cMeshBone() = default;

// --- bones ---

sBone* cMeshBone::addBone(int32_t id, const std::string& name, int32_t parentId) {
  auto [it, added] = bones.try_emplace(name);
  if (added) {
    it->second.id = id;
    it->second.parentId = parentId;
    it->second.name = name;
    m_boneIndexStale = true;
  }
  return &it->second;
}

sBone* cMeshBone::findBone(const std::string& name) {
  auto found = bones.find(name);
  return found != bones.end() ? &found->second : nullptr;
}

void cMeshBone::RefreshBoneIndex() {
  m_boneById.clear();
  for (auto& [name, bone] : bones) m_boneById.try_emplace(bone.id, &bone);  // the first in map order wins
  m_boneIndexStale = false;
}

sBone* cMeshBone::findBoneById(int32_t id) {
  if (id < 0) return nullptr;
  if (m_boneIndexStale) RefreshBoneIndex();
  auto found = m_boneById.find(id);
  return found != m_boneById.end() ? found->second : nullptr;
}

// --- controls ---

cAnimationControl* cMeshBone::findOrCreateAnimationControl(const std::string& name) {
  cXScopedLock guard(lock);
  std::unique_ptr<cAnimationControl>& slot = controls[name];
  if (!slot) slot = std::make_unique<cAnimationControl>(this);
  return slot.get();
}

void cMeshBone::setDefaultControl(const std::string& name) {
  cXScopedLock guard(lock);
  defaultControl = findOrCreateAnimationControl(name);
}

void cMeshBone::replaceDefaultControl(cAnimationControl* control) {
  if (control == nullptr) return;
  cXScopedLock guard(lock);
  defaultControl = control;
}

std::string cMeshBone::getDefaultControlName() {
  cXScopedLock guard(lock);
  for (const auto& [name, control] : controls) {
    if (control.get() == defaultControl) return name;
  }
  return std::string();
}

void cMeshBone::removeAnimationControl(const std::string& name) {
  if (name == kDefaultControl) return;
  cXScopedLock guard(lock);
  auto found = controls.find(name);
  if (found == controls.end()) return;
  const bool wasDefault = found->second.get() == defaultControl;
  controls.erase(found);
  if (wasDefault) defaultControl = findOrCreateAnimationControl(kDefaultControl);
}

// --- posing ---

MATRIX4 cMeshBone::computeBoneMatrix(cMesh* mesh, const sBonePose* pose, const sBoneWeights* weights) {
  MATRIX4 r = pose != nullptr ? pose->world : PoseIdentity();
  if (weights != nullptr) r = weights->offset * r;
  if (mesh->FileVersion >= 4) {
    sMeshRenderState::Write(mesh->RenderState->TransformMode, -1);
    // The pivot factors cancel up to rounding; the order is kept all the same.
    r = r * mesh->FileInverse;
    r = mesh->BakedInverse * r;
    r = r * mesh->FileMatrix;
    r = r * AxisConversion();
  } else {
    r = mesh->BakedInverse * r;
  }
  return r;
}

void cMeshBone::resetPose(cAnimationControl* control) {
  for (const auto& [name, bone] : bones) {
    sBonePose* entry = control->getPose(name);
    entry->local = bone.local;
    entry->worldValid = false;
  }
}

void cMeshBone::sampleAnimation(const cAnimation* animation, cAnimationControl* control) {
  cXScopedLock guard(lock);
  resetPose(control);
  const float t = control->time;
  const int32_t frame = FrameOf(t);
  const float f = FractionOf(t);
  const int32_t next = animation->getLength() < frame + 1 ? (control->loop != 0 ? 0 : frame) : frame + 1;
  const bool blending = control->blending == 1;
  const float g = FractionOf(control->blendProgress);

  for (const auto& [name, track] : animation->tracks) {
    sBonePose* entry = control->getPose(name);
    const MATRIX4* k0 = track->getKey(frame);
    const MATRIX4* k1 = track->getKey(next);
    // A missing key is never read: with one key that key stands, with none
    // the bind pose from resetPose does.
    MATRIX4 m = entry->local;
    if (k0 != nullptr && k1 != nullptr) {
      XMatrixInterpolate(&m, *k0, *k1, f);
    } else if (k0 != nullptr || k1 != nullptr) {
      m = k0 != nullptr ? *k0 : *k1;
    }
    if (blending) {
      if (const MATRIX4* previous = control->getPreviousPose(name)) {
        const MATRIX4 current = m;
        XMatrixInterpolate(&m, *previous, current, g);
      }
    }
    entry->local = m;
  }
  ComputeWorldMatrices(control);
}

void cMeshBone::ComputeWorldMatrices(cAnimationControl* control) {
  for (const auto& [name, first] : bones) {
    m_walk.clear();
    m_walked.clear();
    MATRIX4 start = PoseIdentity();
    const sBone* bone = &first;
    for (;;) {
      sBonePose* entry = control->getPose(bone->name);
      if (entry->worldValid) {
        start = entry->world;
        break;
      }
      m_walk.push_back(entry);
      m_walked.push_back(bone);
      if (bone->parentId < 0) break;
      const sBone* parent = findBoneById(bone->parentId);
      // A missing parent makes a root; so does one already on this walk (a
      // malformed file's cycle), so the walk always ends.
      if (parent == nullptr || std::find(m_walked.begin(), m_walked.end(), parent) != m_walked.end()) break;
      bone = parent;
    }
    for (auto it = m_walk.rbegin(); it != m_walk.rend(); ++it) {
      (*it)->world = (*it)->local * start;
      (*it)->worldValid = true;
      start = (*it)->world;
    }
  }
}

void cMeshBone::update(float elapsed, int32_t flags, cAnimationControl* control) {
  cXScopedLock guard(lock);
  if (control == nullptr) control = defaultControl;
  if (control == nullptr) return;

  const cAnimation* animation = animationLibrary->find(control->animationName);
  if (animation == nullptr) {
    if (animationLibrary->names.empty()) return;
    control->setAnimation(animationLibrary->names.front(), true);
    control->setTime(0.0f);
    animation = animationLibrary->find(control->animationName);
    if (animation == nullptr) return;
    flags |= ANIM_UPDATE_NO_ADVANCE | ANIM_UPDATE_FORCE_SAMPLE;
  }

  if (control->finished != 0 || (flags & ANIM_UPDATE_NO_ADVANCE) != 0) {
    if (control->finished == 1 && (flags & ANIM_UPDATE_FORCE_SAMPLE) == 0) {
      // A time set since the last update earns one more sample.
      if (control->timeChanged) {
        control->timeChanged = false;
      } else {
        flags |= ANIM_UPDATE_SKIP_SAMPLE;
      }
    }
  } else {
    const bool wasBlending = control->blending == 1;
    if (wasBlending && control->blendProgress == 0.0f) {
      // First update of a blend: poses that already agree need none.
      const int32_t frame = static_cast<int32_t>(control->time);
      float diff = 0.0f;
      for (const auto& [name, track] : animation->tracks) {
        const MATRIX4* key = track->getKey(frame);
        const MATRIX4* previous = control->getPreviousPose(name);
        if (key != nullptr && previous != nullptr) {
          for (int i = 0; i < 16; ++i) diff += std::fabs(key->m[i] - previous->m[i]);
        }
        if (diff > 0.2) break;
      }
      if (diff < 0.2) control->blending = 0;
    }
    if (wasBlending) {
      control->blendProgress += elapsed * cAnimationControl::kFramesPerSecond * control->speed /
                                cAnimationControl::kFramesPerSecond / control->blendTime * 0.5f;
      if (control->blendProgress > 1.0f) {
        control->blendProgress = 0.0f;
        control->blending = 0;
      }
    }
    const float step = elapsed * cAnimationControl::kFramesPerSecond * control->speed;
    control->setTime(control->reverse != 0 ? control->time - step : control->time + step);
    control->timeChanged = false;
  }

  if ((flags & ANIM_UPDATE_SKIP_SAMPLE) == 0) {
    sampleAnimation(animation, control);
    poseValid = true;
  }

  if (owner != nullptr) {
    for (cMesh* mesh = owner->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->GetVertexBufferAnimation() != nullptr) {
        if ((flags & ANIM_UPDATE_NO_SKINNING) == 0 && poseValid) skinMesh(mesh, flags, control);
      } else {
        attachRigidMesh(mesh, control);
      }
      applyCachedBounds(mesh);
    }
  }

  if ((flags & ANIM_UPDATE_NO_SKINNING) == 0) {
    poseValid = false;
    shaderSkinningReady = (flags & ANIM_UPDATE_SHADER_SKINNING) != 0;
  }
}

// --- meshes ---

MATRIX4 cMeshBone::RigidMatrix(cMesh* mesh, cAnimationControl* control) {
  if (control == nullptr) control = defaultControl;
  return computeBoneMatrix(mesh, control != nullptr ? control->getPose(mesh->Name) : nullptr, nullptr);
}

void cMeshBone::attachRigidMesh(cMesh* mesh, cAnimationControl* control) {
  if (mesh->GetVertexBufferAnimation() != nullptr) return;
  // The pose lookup may add an entry: not while an update runs elsewhere.
  cXScopedLock guard(lock);
  mesh->SetMatrix(RigidMatrix(mesh, control));
}

void cMeshBone::attachRigidMeshes(cAnimationControl* control) {
  if (owner == nullptr) return;
  cXScopedLock guard(lock);
  for (cMesh* mesh = owner->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) attachRigidMesh(mesh, control);
}

void cMeshBone::attachRigidMeshesByName(const std::string& name) {
  cXScopedLock guard(lock);
  attachRigidMeshes(name.empty() ? defaultControl : findOrCreateAnimationControl(name));
}

void cMeshBone::writeRigidMeshMatrix(cMesh* mesh, cAnimationControl* control, sMeshRenderState* block) {
  if (mesh->GetVertexBufferAnimation() != nullptr || block == nullptr) return;
  cXScopedLock guard(lock);
  block->ModelMatrix = RigidMatrix(mesh, control);
}

void cMeshBone::skinMesh(cMesh* mesh, int32_t flags, cAnimationControl* control) {
  if ((flags & ANIM_UPDATE_SHADER_SKINNING) == 0) {
    createCPUSkinning(mesh, control);
  } else if (!shaderSkinningReady) {
    createShaderSkinning(mesh);
  }
}

// --- bounds cache ---

void cMeshBone::generateCache() {
  boundsCache.clear();
  boundsCacheReady = false;
  if (owner == nullptr) return;
  for (cMesh* mesh = owner->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->GetVertexBufferAnimation() != nullptr) boundsCache[mesh->Name];
  }
  if (boundsCache.empty()) return;

  cAnimationControl* control = findOrCreateAnimationControl(kCacheControl);
  // A control of this name left by a caller must not wrap or switch, or the
  // frame walk below would never reach the end.
  control->loop = 0;
  control->clearQueue();
  for (const std::string& name : animationLibrary->getNames()) {
    control->setAnimation(name, false);
    control->setTime(0.0f);
    while (control->getLength() > control->time) {
      control->setTime(control->time + 1.0f);
      update(0.0f, ANIM_UPDATE_NO_ADVANCE | ANIM_UPDATE_FORCE_SAMPLE, control);
      for (auto& [meshName, animations] : boundsCache) {
        const cMesh* mesh = owner->GetMesh(meshName);
        if (mesh != nullptr) animations[name].push_back(mesh->LocalBounds);
      }
    }
  }
  removeAnimationControl(kCacheControl);
  boundsCacheReady = true;
}

void cMeshBone::applyCachedBounds(cMesh* mesh) {
  if (!boundsCacheReady || defaultControl == nullptr) return;
  auto forMesh = boundsCache.find(mesh->Name);
  if (forMesh == boundsCache.end()) return;
  auto boxes = forMesh->second.find(defaultControl->animationName);
  if (boxes == forMesh->second.end()) return;
  const int32_t frame = FrameOf(defaultControl->time);
  const int32_t length = static_cast<int32_t>(std::lround(defaultControl->getLength()));
  if (frame >= 0 && frame < length && static_cast<size_t>(frame) < boxes->second.size()) {
    mesh->SetLocalBoundingBox(boxes->second[static_cast<size_t>(frame)]);
  }
}

}  // namespace zqv
