// Pieces the script tests share: stand-ins for the display, sound, table
// camera and debug server, and a fixture that gives the process kernel a
// variable table, has a physics world for the objects a test makes, and
// loads scripts from memory files.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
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

// A display that writes every call but the ball scores into a log, in
// order, and keeps the ball scores apart.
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
  void ResetBallScores() override { Log("ResetBallScores"); }
  void ShowBonusCount(int32_t multiplier) override { Log("ShowBonusCount " + std::to_string(multiplier)); }
  bool GetCurrentAnimationInfo(std::string* name, int32_t* fps, float* elapsed) const override {
    if (current.empty()) return false;
    *name = current;
    *fps = currentFps;
    *elapsed = currentTime;
    return true;
  }
  void PlayAnimation(const std::string& name) override { Log("PlayAnimation " + name); }
  void SetIdleAnimation(const std::string& name) override { Log("SetIdleAnimation " + name); }
  void SkipAnimation() override { Log("SkipAnimation"); }
  void StopAnimations() override { Log("StopAnimations"); }
  void ClearText() override { Log("ClearText"); }
  void SetText(const std::string& text) override { Log("SetText " + text); }
  void SetTextAndNumber(const std::string& text, int32_t number) override {
    Log("SetTextAndNumber " + text + " " + std::to_string(number));
  }
  void SetTextNumberText(const std::string& text, int32_t number, const std::string& text2) override {
    Log("SetTextNumberText " + text + " " + std::to_string(number) + " " + text2);
  }

  std::vector<Score> scores;
  std::function<void()> onScore;
  std::vector<std::string> calls;
  std::string current;  // the animation on screen; empty: none
  int32_t currentFps = 0;
  float currentTime = 0.0f;

 private:
  void Log(const std::string& call) { calls.push_back(call); }
};

// A sound layer of a few sources that plays nothing: it keeps what each
// source holds and writes every call into a log, in order.
class RecordingSound : public iScriptSound {
 public:
  struct Effect : iScriptSoundEffect {
    std::string name;
  };
  struct Source {
    std::string effect;  // empty: idle
    int32_t priority = 0;
    std::vector<std::string> queue;
    VECTOR3 position{0, 0, 0};
    bool tracking = false;
  };
  struct Played {
    std::string effect;
    VECTOR3 position;
    float volume;
  };

  explicit RecordingSound(size_t sourceCount = 6) : sources(sourceCount) {}

  // A definition; channel -1 lets the command pick.
  Effect& Define(const std::string& name, int32_t priority = 0, int32_t channel = -1, int32_t overwrite = 1) {
    auto effect = std::make_shared<Effect>();
    effect->name = name;
    effect->priority = priority;
    effect->channel = channel;
    effect->overwrite = overwrite;
    effects[name] = effect;
    return *effect;
  }
  // The source holds the effect, as if it were playing.
  void Busy(int32_t source, const std::string& effect, int32_t priority = 0) {
    sources[source].effect = effect;
    sources[source].priority = priority;
  }

  int32_t GetMusicPlayState() override { return state; }
  bool PlayOnFreeSource(const std::string& effect, const VECTOR3& position, float volume) override {
    played.push_back({effect, position, volume});
    return sourceFree;
  }
  void PlayMusic(const std::string& track, bool loop) override { Log("music " + track + (loop ? " loop" : "")); }
  void ResumeMusic() override { Log("resume"); }
  void PauseMusic() override { Log("pause"); }

  std::shared_ptr<iScriptSoundEffect> GetSFX(const std::string& name) override {
    auto found = effects.find(name);
    return found != effects.end() ? found->second : nullptr;
  }
  int32_t GetSource(int32_t index) override { return Valid(index) ? index : -1; }
  int32_t GetFreeSource() override {
    for (size_t i = 0; i + 1 < sources.size(); ++i) {
      if (sources[i].effect.empty()) return static_cast<int32_t>(i);
    }
    return -1;
  }
  int32_t FindSourcePlaying(const iScriptSoundEffect& effect) override {
    return FindSourcePlayingName(static_cast<const Effect&>(effect).name);
  }
  int32_t FindSourcePlayingName(const std::string& name) override {
    for (size_t i = 0; i < sources.size(); ++i) {
      if (!name.empty() && sources[i].effect == name) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The last source is the music's.
  int32_t GetEffectSourceCount() override { return static_cast<int32_t>(sources.size()) - 1; }
  void StopSource(int32_t source) override {
    Log("stop " + std::to_string(source));
    if (Valid(source)) sources[source].effect.clear();
  }
  void StopSourceEffect(int32_t source) override {
    Log("stopEffect " + std::to_string(source));
    Source& s = sources[source];
    s.effect.clear();
    if (!s.queue.empty()) {
      s.effect = s.queue.front();
      s.queue.erase(s.queue.begin());
    }
  }
  int32_t GetSourceStatus(int32_t source) override { return sources[source].effect.empty() ? 0 : 1; }
  bool GetSourceEffectPriority(int32_t source, int32_t* priority) override {
    if (sources[source].effect.empty()) return false;
    *priority = sources[source].priority;
    return true;
  }
  void ClearSourceQueue(int32_t source) override {
    if (Valid(source)) sources[source].queue.clear();
  }
  void QueueOnSource(int32_t source, const iScriptSoundEffect& effect, int32_t loop) override {
    const Effect& e = static_cast<const Effect&>(effect);
    Log("queue " + std::to_string(source) + " " + e.name + (loop != 0 ? " loop" : ""));
    sources[source].queue.push_back(e.name);
  }
  void PlayOnSource(int32_t source, const iScriptSoundEffect& effect, int32_t loop, const VECTOR3& position,
                    bool start) override {
    const Effect& e = static_cast<const Effect&>(effect);
    Log("play " + std::to_string(source) + " " + e.name + (loop != 0 ? " loop" : "") + (start ? "" : " bound"));
    sources[source].effect = e.name;
    sources[source].priority = e.priority;
    playPositions.push_back(position);
  }
  void SetSourcePosition(int32_t source, const VECTOR3& position, const VECTOR3&) override {
    Log("place " + std::to_string(source));
    sources[source].position = position;
    sources[source].tracking = false;
  }
  void SetSourceTracking(int32_t source, bool track) override {
    Log((track ? "track " : "untrack ") + std::to_string(source));
    sources[source].tracking = track;
  }

  int32_t state = 4;
  bool sourceFree = true;
  std::vector<Played> played;
  std::map<std::string, std::shared_ptr<Effect>> effects;
  std::vector<Source> sources;
  std::vector<std::string> calls;
  std::vector<VECTOR3> playPositions;

 private:
  bool Valid(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < sources.size(); }
  void Log(const std::string& call) { calls.push_back(call); }
};

// The scoreboard's entries, and every achievement progress asked for.
class RecordingScores : public iScriptScores {
 public:
  bool GetMedalName(int32_t rank, std::string* name, int64_t* score) override {
    if (rank < 0 || static_cast<size_t>(rank) >= board.size()) return false;
    *name = board[rank].first;
    *score = board[rank].second;
    return true;
  }
  bool SetAchievementProgress(const std::string& name, float percent) override {
    calls.emplace_back(name, percent);
    return true;
  }
  std::vector<std::pair<std::string, int64_t>> board;
  std::vector<std::pair<std::string, float>> calls;
};

class RecordingCamera : public iScriptTableCamera {
 public:
  void SetActionCameraActive(bool active) override { calls.push_back(active); }
  void SetActionEye(const VECTOR3& point) override { eye = point; }
  void SetActionLook(const VECTOR3& point) override { look = point; }
  void SetActionMaxBall(int32_t balls) override { maxBall = balls; }
  std::vector<bool> calls;  // the active flag, each time it is set
  VECTOR3 eye{0, 0, 0};
  VECTOR3 look{0, 0, 0};
  int32_t maxBall = 1;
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

// A file of the source tree, whole; empty when missing.
inline std::string ReadSourceFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A file of the source tree's content folder, whole; empty when missing.
inline std::string ReadContent(const std::string& name) {
  return ReadSourceFile(std::string(ZQV_CONTENT_DIR) + "/" + name);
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
  // Files of a source folder as memory files under their own names; a
  // missing or empty one fails the test.
  static void AddSourceFiles(const std::string& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const std::string text = ReadSourceFile(folder + "/" + name);
      EXPECT_FALSE(text.empty()) << name;
      AddFile(name, text);
    }
  }
  // The demo table's script, found by the prefix "script/demo/demo".
  static void AddDemoScript() {
    AddSourceFiles(ZQV_CONTENT_DIR, {"script/demo/demo_events.xml", "script/demo/demo_point.xml"});
  }

  // Balls "ball0", "ball1", ... in the script's slots 0 upward.
  template <size_t N>
  void GiveBalls(BPhysis_Object* (&balls)[N]) {
    for (uint32_t slot = 0; slot < N; ++slot) {
      balls[slot] = Ball("ball" + std::to_string(slot));
      script->setBall(slot, balls[slot]);
    }
  }

  // Physics and the rules' script step, a frame of 1/60 s at a time.
  void RunFrames(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
      world.update(1.0f / 60.0f);
      script->update(1.0f / 60.0f);
    }
  }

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
