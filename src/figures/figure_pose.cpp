// What the render pass draws of the figures, made once a frame: the ends
// of their one-shot animations, the removal of the dead, the smoothed pose,
// model matrix and animation speed, the ice model's animation and the fire
// points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "figures/internal/poses.h"
#include "figures/mode_helpers.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/engine_assert.h"
#include "model/animation_control.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr float kSpinDegree = 0.017453292f;
// Body animations: advanced with skinning for the shader; a held pose is
// sampled without advancing.
constexpr int32_t kAdvanceFlags = ANIM_UPDATE_FORCE_SAMPLE | ANIM_UPDATE_SHADER_SKINNING;
constexpr int32_t kHoldFlags = ANIM_UPDATE_NO_ADVANCE | ANIM_UPDATE_FORCE_SAMPLE | ANIM_UPDATE_SHADER_SKINNING;
constexpr float kIceRate = 0.7f;

}  // namespace

cObjectEntry* cFiguresPoses::FigureModel(const cSoldier& figure) const {
  if (figure.modelIndex < 0 || static_cast<size_t>(figure.modelIndex) >= s_.enemyObjects.size()) return nullptr;
  return cSoldierManager::FindModeObject(s_.enemyObjects[static_cast<size_t>(figure.modelIndex)]);
}

cObjectEntry* cFiguresPoses::IceModel() const {
  return s_.freezeObjects.empty() ? nullptr : cSoldierManager::FindModeObject(s_.freezeObjects.front());
}

void cFiguresPoses::EndOneShotAnimations() {
  cObjectEntry* ice = IceModel();
  cMeshBone* iceBone = ice != nullptr ? ice->GetMeshBone() : nullptr;
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    cSoldier& figure = *entry;
    if (figure.used == 0) continue;
    if (figure.endAnim == 1) {
      cObjectEntry* model = FigureModel(figure);
      cMeshBone* bone = model != nullptr ? model->GetMeshBone() : nullptr;
      if (bone != nullptr && bone->findOrCreateAnimationControl(figure.controlName)->isFinished() != 0) {
        figure.endAnim = 2;
      }
    }
    if (!s_.freezeObjects.empty() && !s_.freezeObjects.front().empty() && figure.endAnim2 == 1 && iceBone != nullptr &&
        iceBone->findOrCreateAnimationControl(figure.controlNameB)->isFinished() != 0) {
      figure.endAnim2 = 2;
      if (figure.freezeStage == 4) figure.state.secondAnimActive = 0;
    }
  }
}

void cFiguresPoses::RemoveDeadFigures() {
  for (size_t i = 0; i < s_.figures.size();) {
    if (s_.figures[i]->used != 0) {
      ++i;
      continue;
    }
    s_.figures[i]->ReleaseBody();
    s_.figures[i] = std::move(s_.figures.back());
    s_.figures.pop_back();
    std::printf("delete soldiers size %d \n", static_cast<int32_t>(s_.figures.size()));
    i = 0;
  }
}

void cFiguresPoses::UpdatePoses(float dt) {
  const bool playing = s_.IsPlaying();
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    cSoldier& figure = *entry;
    if (figure.visible == 0) continue;
    cObjectEntry* model = FigureModel(figure);
    cMeshBone* bone = model != nullptr ? model->GetMeshBone() : nullptr;
    if (bone == nullptr) continue;

    const float a = ((figure.spin * 360.0f) / 5.0f - 180.0f) * kSpinDegree;
    MATRIX4 spin;
    MatrixIdentity(&spin);
    spin.m[0] = std::cos(a);
    spin.m[2] = -std::sin(a);
    spin.m[8] = std::sin(a);
    spin.m[10] = std::cos(a);

    MATRIX4 pose;
    figure.GetPathPose(figure.splinePhase, &pose);
    if (figure.faceHitSource == 0) {
      MATRIX4 eased;
      XMatrixInterpolate(&eased, figure.orientation, pose, std::clamp(dt * 10.0f, 0.0f, 1.0f));
      pose = eased;
    } else {
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) pose.m[row * 4 + column] = figure.hitPose.m[row * 4 + column];
      }
    }
    // A playfield above height 100 would fail every pose on its
    // translation, which is only tested for being finite.
    cFiguresRenderPass::CheckPlacement(&pose);
    figure.orientation = pose;

    MATRIX4 scale;
    MatrixScaling(&scale, figure.scale, figure.scale, figure.scale);
    MATRIX4 placement = spin * scale * pose;
    const auto centre = s_.objectCenters.find(s_.enemyObjects[static_cast<size_t>(figure.modelIndex)]);
    const VECTOR3 c = centre != s_.objectCenters.end() ? centre->second : VECTOR3{0, 0, 0};
    placement.m[12] -= c.x * figure.scale;
    placement.m[13] -= c.y * figure.scale;
    placement.m[14] -= c.z * figure.scale;
    figure.placement = placement;
    figure.placed = 1;

    cAnimationControl* control = bone->findOrCreateAnimationControl(figure.controlName);
    if (!playing) continue;
    float rate = 0.7f;
    if (figure.walkAnim != 0) rate = (0.7f / figure.scale) * figure.walkSpeed;
    const float step = 2.0f * (rate * dt);
    if (figure.animName == "walk" || figure.animName == "idle") {
      const float length = control->getLength();
      float g = 40.0f / length;
      g *= 1.2f;
      control->speed = figure.freezeStage == 0 ? (((figure.walkSpeed - 0.4f) * 0.3f) / 1.4f + 0.6f) * g : 0.01f;
    } else {
      control->speed = 1.0f;
    }
    if (figure.playAnim != 0) {
      bone->update(step, kAdvanceFlags, control);
    } else {
      bone->update(0.0f, kHoldFlags, control);
    }
  }
}

void cFiguresPoses::UpdateIceAnimations(float dt) {
  const bool playing = s_.IsPlaying();
  cObjectEntry* ice = IceModel();
  cMeshBone* bone = ice != nullptr ? ice->GetMeshBone() : nullptr;
  if (bone == nullptr) return;
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    const cSoldier& figure = *entry;
    if (figure.visible == 0 || figure.freezeStage == 0 || figure.state.secondAnimActive == 0) continue;
    cAnimationControl* control = bone->findOrCreateAnimationControl(figure.controlNameB);
    if (playing) bone->update(dt * kIceRate, kAdvanceFlags, control);
  }
}

void cFiguresPoses::UpdateFirePoints() {
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    cSoldier& figure = *entry;
    figure.towerTargeted = 0;
    if (figure.fireType == 0) continue;
    cObjectEntry* model = FigureModel(figure);
    if (model == nullptr) continue;
    figure.firePoint = figure.position;
    cMesh* mesh = model->FindMesh("fire_*", nullptr);
    if (mesh == nullptr) continue;
    // A mesh without a box keeps the figure's position.
    const sBoundingBox box = mesh->GetBoundingBox(false);
    if (!figuresmode::IsValidBox(box)) continue;
    const VECTOR3 c{(box.Min.x + box.Max.x) * 0.5f, (box.Min.y + box.Max.y) * 0.5f, (box.Min.z + box.Max.z) * 0.5f};
    TransformPoint(&figure.firePoint, c, figure.placement);
  }
}

}  // namespace zqv
