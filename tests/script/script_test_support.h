// Pieces the script tests share: stand-ins for the physics objects, the
// display, sound, table camera and debug server, and a fixture that gives
// the process kernel a variable table and loads scripts from memory files.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fs/mem_file.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "script/event_base.h"
#include "script/script_links.h"

namespace zqv::scripttest {

// A physics object as the stand-in physics sees it.
struct FakeBody {
  std::string name;
  int32_t shape = 25;  // a box; 3 is a ball
  cMesh* mesh = nullptr;
  int32_t kind = 0;  // static
  std::string material = "";
  VECTOR3 position{1.0f, 2.0f, 3.0f};
  VECTOR3 velocity{4.0f, 5.0f, 6.0f};
  uint32_t group = 99;
  uint32_t mask = 99;

  BPhysis_Object* object() { return reinterpret_cast<BPhysis_Object*>(this); }
};

class FakePhysics : public iScriptPhysics {
 public:
  static FakeBody* Body(const BPhysis_Object* object) {
    return reinterpret_cast<FakeBody*>(const_cast<BPhysis_Object*>(object));
  }
  std::string GetName(const BPhysis_Object* object) override { return Body(object)->name; }
  int32_t GetShape(const BPhysis_Object* object) override { return Body(object)->shape; }
  cMesh* GetMesh(const BPhysis_Object* object) override { return Body(object)->mesh; }
  int32_t GetPhysicsType(const BPhysis_Object* object) override { return Body(object)->kind; }
  std::string GetMaterialName(const BPhysis_Object* object) override { return Body(object)->material; }
  VECTOR3 GetPosition(BPhysis_Object* object) override { return Body(object)->position; }
  VECTOR3 GetLinearVelocity(BPhysis_Object* object) override { return Body(object)->velocity; }
  void SetPosition(BPhysis_Object* object, const VECTOR3& position) override { Body(object)->position = position; }
  void SetLinearVelocity(BPhysis_Object* object, const VECTOR3& velocity) override {
    Body(object)->velocity = velocity;
  }
  void SetCollisionBits(BPhysis_Object* object, uint32_t group, uint32_t mask) override {
    Body(object)->group = group;
    Body(object)->mask = mask;
  }
  void SetDetectorCallback(XPhysis* world, c_XMLPhy_detector_callback* callback) override {
    installed.emplace_back(world, callback);
  }

  std::vector<std::pair<XPhysis*, c_XMLPhy_detector_callback*>> installed;
};

class RecordingDisplay : public iScriptDisplay {
 public:
  struct Score {
    int64_t points;
    int32_t multiplier;
    bool force;
  };
  void AddBallScore(int64_t points, int32_t multiplier, bool force) override {
    scores.push_back({points, multiplier, force});
    if (onScore) onScore();
  }
  std::vector<Score> scores;
  std::function<void()> onScore;
};

class RecordingSound : public iScriptSound {
 public:
  int32_t GetMusicPlayState() override { return state; }
  bool PlayOnFreeSource(const std::string& effect, const VECTOR3& position, float volume) override {
    played.push_back({effect, position, volume});
    return sourceFree;
  }

  struct Played {
    std::string effect;
    VECTOR3 position;
    float volume;
  };
  int32_t state = 4;
  bool sourceFree = true;
  std::vector<Played> played;
};

class RecordingCamera : public iScriptTableCamera {
 public:
  void SetActionCameraActive(bool active) override { calls.push_back(active); }
  std::vector<bool> calls;
};

class RecordingDebugServer : public iScriptDebugServer {
 public:
  void SetCurrentScript(XMLEventBase* script) override { scripts.push_back(script); }
  std::vector<XMLEventBase*> scripts;
};

// An event of a group, as the text of the group element.
inline std::string Event(const std::string& group, const std::string& id, const std::string& body) {
  return "<" + group + "><event id=\"" + id + "\">" + body + "</event></" + group + ">";
}

// Adds 1 to the variable.
inline std::string Add(const std::string& name) {
  return "<do type=\"variable\"><add id=\"" + name + "\" value=\"1\"/></do>";
}

// Appends a digit to "order": order := order * 10 + digit.
inline std::string Step(int digit) {
  return "<do type=\"variable\"><set id=\"order\" value=\"${order}*10+" + std::to_string(digit) + "\"/></do>";
}

// A mesh of no object, with a name.
struct NamedMesh : cMesh {
  explicit NamedMesh(const std::string& name) : cMesh(nullptr, 0) { Name = name; }
};

// Each test gets a fresh variable table, services with the stand-in physics
// and an empty memory-file table.
class ScriptFixture : public testing::Test {
 protected:
  ScriptFixture() : kernel(GetKernel()) {
    kernel->m_variableTable = new cVariableTable();
    GetScriptServices() = sScriptServices();
    GetScriptServices().physics = &physics;
  }
  ~ScriptFixture() override {
    script.reset();
    GetScriptServices() = sScriptServices();
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    cFileMan_MemData::UnregisterAll();
  }

  static void AddFile(const std::string& name, const std::string& text) { cFileMan_MemData::RegisterCopy(name, text); }

  // "t_events.xml" holding the given groups under <events>, and
  // "t_point.xml" holding the given groups under <points> when not empty.
  XMLEventBase& Load(const std::string& groups, const std::string& pointGroups = std::string()) {
    AddFile("t_events.xml", "<events>" + groups + "</events>");
    if (!pointGroups.empty()) AddFile("t_point.xml", "<points>" + pointGroups + "</points>");
    script = std::make_unique<XMLEventBase>(kernel, "t");
    return *script;
  }

  cVariable* Var(const std::string& name) { return kernel->m_variableTable->GetCopy(name); }
  int32_t Int(const std::string& name) { return Var(name)->GetInt(); }
  float Float(const std::string& name) { return Var(name)->GetFloat(); }

  cXKernel* kernel;
  FakePhysics physics;
  std::unique_ptr<XMLEventBase> script;
};

}  // namespace zqv::scripttest
