#include "minigame/components/ai_components.h"

#include "kernel/random.h"

namespace zqv {

// --- AIControl ------------------------------------------------------------------

AIControl::~AIControl() { delete tree; }

void AIControl::update(double frameTime) {
  timeStep = frameTime;
  if (tree == nullptr) return;
  status = tree->tick(frameTime);
  if (status != behave::Running) {
    behave::Behavior* finished = tree;
    tree = nullptr;
    delete finished;
  }
}

// --- AnimState --------------------------------------------------------------------

AnimState::~AnimState() {
  for (auto& [name, tree] : trees) delete tree;
  trees.clear();
  delete onFinished;
}

void AnimState::setBehavior(const std::string& name, behave::Behavior* tree) {
  auto found = trees.find(name);
  behave::Behavior* previous = found != trees.end() ? found->second : nullptr;
  if (previous == tree && tree != nullptr) return;  // storing it again must not delete it
  if (tree == nullptr) {
    if (found != trees.end()) trees.erase(found);
  } else {
    trees[name] = tree;
  }
  delete previous;
}

void AnimState::update(double frameTime) {
  timeStep = frameTime;
  // Ended trees are taken out after the walk, and only if the entry still
  // holds them (a tree's action may have replaced an entry meanwhile).
  std::vector<std::pair<std::string, behave::Behavior*>> ended;
  for (auto& [name, tree] : trees) {
    if (tree == nullptr) continue;
    if (tree->tick(frameTime) != behave::Running) ended.emplace_back(name, tree);
  }
  for (auto& [name, tree] : ended) {
    auto found = trees.find(name);
    if (found == trees.end() || found->second != tree) continue;
    trees.erase(found);
    delete tree;
  }
  if (trees.empty() && onFinished != nullptr) {
    util::FunctorImpl<void()>* callback = onFinished->clone();
    delete onFinished;
    onFinished = nullptr;
    callback->call();
    delete callback;
  }
}

// --- AITankControl ----------------------------------------------------------------

namespace {

// base + base * 0.05 * r / 10000 with r = NextRandom mod 10000.
float drawnAbove(float base) {
  const int32_t r = NextRandom() % 10000;
  return base + base * 0.05f * static_cast<float>(r) / 10000.0f;
}

}  // namespace

AITankControl::AITankControl(const util::Handle<ecs::Entity>& tank) {
  actors.first = tank;
  value1 = drawnAbove(base1);
  value2 = drawnAbove(base2);
  value3 = drawnAbove(base3);
}

// --- BehaviorState ----------------------------------------------------------------

BehaviorState::~BehaviorState() {
  for (auto& [name, pairs] : lists) {
    for (Pair& pair : pairs) {
      delete pair.first;
      delete pair.second;
    }
  }
}

void BehaviorState::update(double frameTime) {
  timeStep = frameTime;
  std::vector<std::string> emptied;
  for (auto& [name, pairs] : lists) {
    for (Pair& pair : pairs) {
      if (pair.first == nullptr || pair.first->tick(frameTime) == behave::Running) continue;
      if (pair.second != nullptr) pair.second->call();
      delete pair.first;
      pair.first = nullptr;
    }
    if (pairs.empty()) {
      emptied.push_back(name);
      continue;
    }
    std::vector<Pair> kept;
    for (const Pair& pair : pairs) {
      if (pair.first != nullptr) kept.emplace_back(pair.first, pair.second != nullptr ? pair.second->clone() : nullptr);
    }
    for (Pair& pair : pairs) delete pair.second;
    pairs.swap(kept);
  }
  for (const std::string& name : emptied) lists.erase(name);
}

}  // namespace zqv
