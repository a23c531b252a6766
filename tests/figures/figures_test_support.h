// Pieces the figures tests share: a fake table that records what the mode
// asks of it, and a fixture that gives the process kernel a variable table
// and a figures manager over the fake table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/particle_world.h"
#include "figures/figures_table.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/animation_library.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "platform/platform.h"

namespace zqv::figurestest {

class FakeTable : public iFiguresTable {
 public:
  std::string GetTableId() const override { return id; }
  cObjectEntry* GetOrLoadObject(const std::string& path, const std::string& file, const std::string& name) override {
    calls.push_back("load " + path + " " + file + " " + name);
    return loader ? loader(path, file) : nullptr;
  }
  void UnloadObject(const std::string& name) override { unloaded.push_back(name); }
  void DetachObject(const std::string& name) override { calls.push_back("detach " + name); }
  void AddLampLightmapMeshes(cObjectEntry* object, int32_t index) override {
    (void)object;
    calls.push_back("lightmap " + std::to_string(index));
  }
  void GetPlayfieldBox(VECTOR3* minimum, VECTOR3* maximum) const override {
    *minimum = boxMin;
    *maximum = boxMax;
  }
  void ReleaseTexture(const std::string& name) override { released.push_back(name); }
  XPhysis* GetWorld() const override { return world; }
  int32_t GetBallCount() const override { return static_cast<int32_t>(balls.size()); }
  XPhysis_Ball* GetBall(int32_t slot) const override {
    return slot >= 0 && static_cast<size_t>(slot) < balls.size() ? balls[static_cast<size_t>(slot)] : nullptr;
  }
  int32_t GetPauseState() const override { return pause; }
  float GetTimeFactor() const override { return 1.0f; }
  MATRIX4 GetPlacement() const override { return placement; }
  int32_t GetInfo(int32_t id) const override {
    auto found = info.find(id);
    return found != info.end() ? found->second : 0;
  }
  bool HasLights() const override { return hasLights; }
  void SetLight(const std::string& name, const VECTOR3& position, const VECTOR3& colour, float size) override {
    if (hasLights) lights[name] = {position, colour, size};
  }
  void RemoveLight(const std::string& name) override {
    if (hasLights) lights.erase(name);
  }
  bool IsTouching(XPhysis_Ball* body, XPhysis_Ball* ball) const override {
    for (const auto& pair : touching) {
      if (pair.first == body && pair.second == ball) return true;
    }
    return false;
  }
  int32_t GetLampStatus(int32_t lamp) const override {
    auto found = lamps.find(lamp);
    return found != lamps.end() ? found->second : 0;
  }
  void CallEvent(const std::string& name) override {
    events.push_back(name);
    if (onEvent) onEvent(name);
  }
  // Held for the test to run, as the game's table holds them for its step's safe point.
  void RunAtSafePoint(const std::function<void()>& job) override {
    if (holdSafePointJobs) {
      safePointJobs.push_back(job);
    } else {
      job();
    }
  }

  std::string id = "fake";
  VECTOR3 boxMin{-25, 0, -50};
  VECTOR3 boxMax{25, 2, 50};
  XPhysis* world = nullptr;
  std::vector<XPhysis_Ball*> balls;
  int32_t pause = 0;
  MATRIX4 placement{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  std::map<int32_t, int32_t> lamps;  // lamp -> status
  struct Light {
    VECTOR3 position;
    VECTOR3 colour;
    float size;
  };
  std::map<int32_t, int32_t> info{{9, 1}};  // table state values
  bool hasLights = false;
  std::map<std::string, Light> lights;
  std::vector<std::pair<XPhysis_Ball*, XPhysis_Ball*>> touching;  // (figure body, ball) in contact
  bool holdSafePointJobs = false;
  std::vector<std::function<void()>> safePointJobs;
  // The held jobs, in the order they came, as the table's safe point runs them.
  void RunSafePointJobs() {
    std::vector<std::function<void()>> jobs;
    jobs.swap(safePointJobs);
    for (const std::function<void()>& job : jobs) job();
  }
  std::function<void(const std::string&)> onEvent;  // called by CallEvent, as the script runs an event
  std::function<cObjectEntry*(const std::string&, const std::string&)> loader;
  std::vector<std::string> calls;
  std::vector<std::string> unloaded;
  std::vector<std::string> released;
  std::vector<std::string> events;
};

// The kernel's variable table for the test's life.
class FiguresFixture : public testing::Test {
 protected:
  FiguresFixture() : kernel(GetKernel()) {
    kernel->m_variableTable = new cVariableTable();
    platform::SetMessageBoxAnswer(platform::MessageBoxResult::Continue);
  }
  ~FiguresFixture() override {
    manager.reset();
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    platform::ClearMessageBoxAnswer();
  }

  // The old manager goes first, as the table's unload deletes it before the
  // next load makes one.
  cSoldierManager& MakeManager() {
    manager.reset();
    manager = std::make_unique<cSoldierManager>(&table);
    return *manager;
  }
  cVariable* Var(const std::string& name) { return kernel->m_variableTable->Get(name); }
  // The manager's pending events' names, emptied.
  std::vector<std::string> TakeEvents() { return TakeEventsOf(*manager); }
  static std::vector<std::string> TakeEventsOf(cSoldierManager& figures) {
    std::vector<std::string> names(figures.events.pendingEventNames.begin(), figures.events.pendingEventNames.end());
    figures.events.pendingEventNames.clear();
    figures.events.pendingEventArgs.clear();
    return names;
  }

  cXKernel* kernel;
  FakeTable table;
  std::unique_ptr<cSoldierManager> manager;
};

// A model in the object manager; with animations (name, frame count) it
// gets a skeleton that holds them.
inline cObjectEntry* MakeModel(const std::string& name,
                               std::initializer_list<std::pair<const char*, int32_t>> animations, bool skeleton) {
  cObjectEntry* model = GetKernel()->m_manObject->Create(name, 0);
  if (!skeleton) return model;
  auto* bone = new cMeshBone(model);
  for (const auto& [animation, frames] : animations) bone->animationLibrary->getOrAdd(animation)->setFrameCount(frames);
  model->SetMeshBone(bone);
  return model;
}

// A mesh of a unit box around the origin placed by the matrix (base, local
// and model matrix), appended to the object.
inline cMesh* AddMesh(cObjectEntry* object, const std::string& name, const MATRIX4& matrix) {
  int32_t count = 0;
  cMesh* last = nullptr;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    last = mesh;
    ++count;
  }
  auto* mesh = new cMesh(object, count);
  mesh->Name = name;
  mesh->SetBaseMatrix(matrix);
  mesh->SetLocalMatrix(matrix);
  mesh->SetMatrix(matrix);
  sBoundingBox box;
  box.Set({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  mesh->SetLocalBoundingBox(box);
  if (last == nullptr) {
    object->SetFirstMesh(mesh);
  } else {
    last->Next = mesh;
  }
  object->RebuildMeshIndex();
  return mesh;
}

}  // namespace zqv::figurestest
