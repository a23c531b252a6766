// Named animations on the figures' and towers' shared models, each on an
// animation control of its own.
#include <string>
#include <vector>

#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

std::vector<std::string> AnimationNames(const cMeshBone* bone) {
  const cAnimationLibrary* library = bone != nullptr ? bone->getAnimationLibrary() : nullptr;
  return library != nullptr ? library->getNames() : std::vector<std::string>();
}

// From its start, forward, on the named control; the skeleton posed once.
void StartAnimation(cMeshBone* bone, const std::string& controlName, const std::string& animation, bool loop) {
  cAnimationControl* control = bone->findOrCreateAnimationControl(controlName);
  control->setAnimation(animation, false);
  control->setLoop(loop ? 1 : 0);
  control->setTime(0.0f);
  control->reverse = 0;
  control->clearFinished();
  bone->update(0.0f, cSoldierManager::kAnimationUpdateFlags, control);
}

// The last name that contains the pattern; -1 when none does.
int32_t LastMatch(const std::vector<std::string>& names, const std::string& pattern) {
  for (size_t i = names.size(); i > 0; --i) {
    if (names[i - 1].find(pattern) != std::string::npos) return static_cast<int32_t>(i - 1);
  }
  return -1;
}

}  // namespace

void cSoldierManager::PlayFigureAnimation(int32_t figure, const std::string& pattern, bool loop, int32_t model) {
  PlayAnimation(figure, pattern, loop, model, false);
}

void cSoldierManager::PlayFigureAnimationB(int32_t figure, const std::string& pattern, bool loop, int32_t model) {
  PlayAnimation(figure, pattern, loop, model, true);
}

void cSoldierManager::PlayAnimation(int32_t figure, const std::string& pattern, bool loop, int32_t model, bool second) {
  // Held throughout (the update calls with it held anyway): the lists and
  // the shared skeleton's controls stay apart from the other threads.
  cXScopedLock guard(lock);
  if (figure < 0 || static_cast<size_t>(figure) >= figures.size()) return;
  cSoldier& target = *figures[static_cast<size_t>(figure)];
  if (!second) target.endAnim = 1;
  // The ice animations ("ice_in", "ice_out") play on the freeze object,
  // where the ice step advances and the render pass reads them; the body
  // animations on the figure's model.
  const std::vector<std::string>& models = second ? freezeObjects : enemyObjects;
  auto modelObject = [&]() -> cObjectEntry* {
    if (model < 0 || static_cast<size_t>(model) >= models.size()) return nullptr;
    return FindModeObject(models[static_cast<size_t>(model)]);
  };
  if (models.empty() || modelObject() == nullptr) LoadConfig();
  // Still missing after the read (or a figure without a model): no animation.
  cObjectEntry* object = modelObject();
  cMeshBone* bone = object != nullptr ? object->GetMeshBone() : nullptr;
  const std::vector<std::string> names = AnimationNames(bone);
  const int32_t k = LastMatch(names, pattern);
  if (k >= 0)
    StartAnimation(bone, second ? target.controlNameB : target.controlName, names[static_cast<size_t>(k)], loop);
}

void cSoldierManager::PlayTowerAnimation(int32_t tower, const std::string& pattern, bool loop) {
  if (tower < 0 || static_cast<size_t>(tower) >= towers.size()) return;
  const TowerRecord& record = towers[static_cast<size_t>(tower)];
  cObjectEntry* object = FindModeObject(record.objectName);
  cMeshBone* bone = object != nullptr ? object->GetMeshBone() : nullptr;
  const std::vector<std::string> names = AnimationNames(bone);
  const int32_t k = LastMatch(names, pattern);
  if (k >= 0) StartAnimation(bone, record.controlName, names[static_cast<size_t>(k)], loop);
}

void cSoldierManager::CollectTowerLookAnimations(int32_t tower) {
  if (tower < 0 || static_cast<size_t>(tower) >= towers.size()) return;
  TowerRecord& record = towers[static_cast<size_t>(tower)];
  cObjectEntry* object = FindModeObject(record.objectName);
  record.lookAnimations.clear();
  for (const std::string& name : AnimationNames(object != nullptr ? object->GetMeshBone() : nullptr)) {
    if (name.find("look") != std::string::npos) record.lookAnimations.push_back(name);
  }
}

}  // namespace zqv
