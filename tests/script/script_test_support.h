// Pieces the script tests share: stand-ins for the display, sound, table
// camera and debug server, and a fixture that gives the process kernel a
// variable table, has a physics world for the objects a test makes, and
// loads scripts from memory files.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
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
#include "tablephy/physics_object.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv::scripttest {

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

// A file of the source tree's content folder, whole; empty when missing.
inline std::string ReadContent(const std::string& name) {
  std::ifstream file(std::string(ZQV_CONTENT_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A mesh of no object, with a name.
struct NamedMesh : cMesh {
  explicit NamedMesh(const std::string& name) : cMesh(nullptr, 0) { Name = name; }
};

// Each test gets a fresh variable table, empty services, a physics world and
// an empty memory-file table.
class ScriptFixture : public testing::Test {
 protected:
  ScriptFixture() : kernel(GetKernel()) {
    kernel->m_variableTable = new cVariableTable();
    GetScriptServices() = sScriptServices();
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

  // A mesh the fixture keeps until after the world: objects forget their
  // mesh when they go.
  cMesh* Mesh(const std::string& name) {
    meshes.push_back(std::make_unique<NamedMesh>(name));
    return meshes.back().get();
  }
  // A ball (shape 3, a body, material "golyo"); the world deletes it.
  XPhysis_Ball* Ball(const std::string& name) { return new XPhysis_Ball(&world, name, PHY_OBJECT_DYNAMICS); }
  // A named object of box shape without body or geom; the world deletes it.
  XPhysis_Box* Box(const std::string& name, cMesh* mesh = nullptr, int32_t kind = PHY_OBJECT_STATIC) {
    return new XPhysis_Box(&world, name, kind, mesh);
  }
  static VECTOR3 Position(BPhysis_Object* object) {
    VECTOR3 position{0, 0, 0};
    object->getPosition(position);
    return position;
  }
  static VECTOR3 Velocity(BPhysis_Object* object) {
    VECTOR3 velocity{0, 0, 0};
    object->getLinearVelocity(velocity);
    return velocity;
  }

  // Runs one command element given as text under the script lock with the
  // collided pair (a, b); what the command leaves of the pair stays.
  int32_t RunWithPair(const std::string& text, BPhysis_Object* a, BPhysis_Object* b) {
    script->setCollided(a, b);
    command.Clear();
    EXPECT_EQ(command.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    cXScopedLock lock(script->getLock());
    return script->runCommand(command.RootElement());
  }

  cVariable* Var(const std::string& name) { return kernel->m_variableTable->GetCopy(name); }
  int32_t Int(const std::string& name) { return Var(name)->GetInt(); }
  float Float(const std::string& name) { return Var(name)->GetFloat(); }

  cXKernel* kernel;
  std::vector<std::unique_ptr<NamedMesh>> meshes;
  XPhysis world;  // outlives the script, which unhooks its callback from it
  std::unique_ptr<XMLEventBase> script;
  tinyxml2::XMLDocument command;  // the last RunWithPair's element
};

}  // namespace zqv::scripttest
