// Pieces the table tests share: recording stand-ins for the parts of the
// game above the table, and a fixture that gives the process kernel a
// variable table, a clock, texture, render-target and object managers,
// builds one table object and loads its script from memory files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "script/script_links.h"
#include "sound/sound_manager.h"
#include "support/wav_bytes.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/internal/room.h"
#include "table/table.h"
#include "table/table_frame.h"
#include "table/table_links.h"
#include "tablephy/mesh_link.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv::tabletest {

// OpenAL reads its driver list once, at its first call: the null driver
// unless the test's environment names another.
inline const bool kNullSoundDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// A second of silence, 16-bit mono WAV.
inline std::string SilentWav() { return soundtest::SilenceWavString(8000, 8000); }

// Every stand-in writes "<name> <call>" into one shared log.
using CallLog = std::vector<std::string>;

class RecordingDisplay : public iTableDisplay {
 public:
  explicit RecordingDisplay(CallLog& log) : m_log(log) {}
  ~RecordingDisplay() override { m_log.push_back("dmd deleted"); }
  void Release() override { m_log.push_back("dmd Release"); }
  void ResetBallScores() override { m_log.push_back("dmd ResetBallScores"); }
  void ResetAnimations() override { m_log.push_back("dmd ResetAnimations"); }
  void Update(float time) override { m_log.push_back("dmd Update " + std::to_string(static_cast<int>(time))); }
  std::string GetCurrentAnimationName() override { return current; }
  void PlayAnimation(const std::string& name) override { m_log.push_back("dmd Play " + name); }

  std::string current;

 private:
  CallLog& m_log;
};

class RecordingCamera : public iTableCamera {
 public:
  RecordingCamera(CallLog& log, int32_t count) : m_log(log), m_count(count) {}
  ~RecordingCamera() override { m_log.push_back("camera deleted"); }
  int32_t GetCameraCount() override { return m_count; }
  void Reload() override { m_log.push_back("camera Reload"); }

 private:
  CallLog& m_log;
  int32_t m_count;
};

class RecordingChain : public iTableEffectChain {
 public:
  RecordingChain(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~RecordingChain() override { m_log.push_back(m_name + " deleted"); }
  void ClearTextureBindings() override { m_log.push_back(m_name + " ClearTextureBindings"); }
  void Release() override { m_log.push_back(m_name + " Release"); }

 private:
  CallLog& m_log;
  std::string m_name;
};

class RecordingLightmap : public iTableLampLightmap {
 public:
  RecordingLightmap(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~RecordingLightmap() override { m_log.push_back(m_name + " deleted"); }
  void RemoveAllMeshes() override { m_log.push_back(m_name + " RemoveAllMeshes"); }
  void SetDirt(float amount) override { dirt = amount; }
  void SetLightForce(float value) override { force = value; }

  float dirt = -1.0f;
  float force = -1.0f;

 private:
  CallLog& m_log;
  std::string m_name;
};

class RecordingParticles : public iTableParticleWorld {
 public:
  RecordingParticles(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~RecordingParticles() override { m_log.push_back(m_name + " deleted"); }
  void Destroy() override { m_log.push_back(m_name + " Destroy"); }

 private:
  CallLog& m_log;
  std::string m_name;
};

class RecordingFireEffect : public iTableFireEffect {
 public:
  explicit RecordingFireEffect(CallLog& log) : m_log(log) {}
  ~RecordingFireEffect() override { m_log.push_back("fire deleted"); }

 private:
  CallLog& m_log;
};

class RecordingFigures : public iTableFigures {
 public:
  explicit RecordingFigures(CallLog& log) : m_log(log) {}
  ~RecordingFigures() override { m_log.push_back("figures deleted"); }
  void ReleaseResources() override { m_log.push_back("figures ReleaseResources"); }
  void Stop() override { m_log.push_back("figures Stop"); }

 private:
  CallLog& m_log;
};

// The physics step's status as it stands, without waiting.
inline EPHY_STATUS CurrentPhysicsStatus(cRivovidTable& table) {
  EPHY_STATUS seen = EPHY_STATUS_FINISHED;
  WaitPhysicsStatus(table.physicsHandover.Status(), [&](const EPHY_STATUS& status) {
    seen = status;
    return true;
  });
  return seen;
}

// A turn about the x axis, rows (1, 0, 0), (0, c, s), (0, -s, c).
inline MATRIX4 TurnX(float degrees) {
  const float a = degrees * 0.017453292f;
  MATRIX4 m;
  MatrixIdentity(&m);
  m.m[5] = std::cos(a);
  m.m[6] = std::sin(a);
  m.m[9] = -std::sin(a);
  m.m[10] = std::cos(a);
  return m;
}

// An event of a group, as the text of the group element.
inline std::string Event(const std::string& group, const std::string& id, const std::string& body) {
  return "<" + group + "><event id=\"" + id + "\">" + body + "</event></" + group + ">";
}

// Adds 1 to the variable.
inline std::string Add(const std::string& name) {
  return "<do type=\"variable\"><add id=\"" + name + "\" value=\"1\"/></do>";
}

class TableFixture : public testing::Test {
 protected:
  TableFixture() : kernel(GetKernel()) {
    // The sound queue is the process's: what an earlier test left there is
    // not this table's.
    XThreadTask::RunList(XThreadTask::SoundQueue());
    RegisterTablePhysics();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_clock = new cXClock();
    kernel->m_manTexture = new cManTexture();
    kernel->m_manRenderTarget = new cManRenderTarget(kernel->m_manTexture);
    kernel->m_manObject = new cManObject();
    GetScriptServices() = sScriptServices();
    table = std::make_unique<cRivovidTable>(kernel);
  }
  ~TableFixture() override {
    table.reset();
    XThreadTask::RunList(XThreadTask::SoundQueue());
    delete kernel->m_manSound;
    kernel->m_manSound = nullptr;
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manRenderTarget;
    kernel->m_manRenderTarget = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    cFileMan_MemData::UnregisterAll();
  }

  // The table and every model, before a manager whose entries the meshes
  // still reference (shaders, atlases) goes: a manager frees only what
  // nothing references, so the kernel deletes the models first too.
  void ReleaseModels() {
    table.reset();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
  }

  // The shaders something still references, as "<name> <count>". None may
  // be left once the table and the models are gone: the manager frees only
  // unreferenced ones, so a held shader would outlive it.
  static std::vector<std::string> HeldShaders(cManShader& shaders) {
    std::vector<std::string> held;
    shaders.ForEach([&held](cShader* shader) {
      if (shader->GetRefCount() > 0) held.push_back(shader->GetName() + " " + std::to_string(shader->GetRefCount()));
      return true;
    });
    return held;
  }

  static void AddFile(const std::string& name, const std::string& text) { cFileMan_MemData::RegisterCopy(name, text); }

  // The table's script from "t_events.xml" holding the groups.
  XMLEventBase& LoadScript(const std::string& groups) {
    AddFile("t_events.xml", "<events>" + groups + "</events>");
    // A second load replaces the first script.
    delete table->script;
    table->script = new XMLEventBase(kernel, "t");
    if (table->world != nullptr) table->script->setPhysics(table->world);
    return *table->script;
  }
  // The table's world, linked to its script when there is one.
  XPhysis& MakeWorld() {
    table->world = new XPhysis();
    if (table->script != nullptr) table->script->setPhysics(table->world);
    return *table->world;
  }
  // A sound manager on the null driver; null when OpenAL opens no device.
  cManSound* MakeSound() {
    kernel->m_manSound = new cManSound();
    return kernel->m_manSound->HasDevice() ? kernel->m_manSound : nullptr;
  }
  // A table ball in slot order, known to the script.
  XPhysis_Ball* AddBall() {
    auto* ball = new XPhysis_Ball(table->world, "ball" + std::to_string(table->balls.size()), PHY_OBJECT_DYNAMICS);
    if (table->script != nullptr) table->script->setBall(static_cast<uint32_t>(table->balls.size()), ball);
    table->balls.push_back(ball);
    return ball;
  }

  cVariable* Var(const std::string& name) { return kernel->m_variableTable->GetCopy(name); }
  int32_t Int(const std::string& name) { return Var(name)->GetInt(); }
  float Float(const std::string& name) { return Var(name)->GetFloat(); }
  bool Exists(const std::string& name) { return kernel->m_variableTable->Exists(name); }

  std::vector<uint8_t> InputLog() { return table->getReplay().Inputs(); }
  static VECTOR3 Velocity(BPhysis_Object* object) {
    VECTOR3 velocity{0, 0, 0};
    object->getLinearVelocity(velocity);
    return velocity;
  }

  cXKernel* kernel;
  CallLog log;
  std::unique_ptr<cRivovidTable> table;
};

}  // namespace zqv::tabletest
