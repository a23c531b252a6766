// The table loader's jobs run straight on a table object: the physics world
// they set up, the object jobs with their property files and lists (also on
// two workers at once), the ball fire task, and the script job's scan for
// meshes the script shows and hides.
#include "table/load_jobs.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "effects/fire_effect.h"
#include "kernel/thread_pool.h"
#include "model/animation_library.h"
#include "model/dat_fixture.h"
#include "model/dat_object.h"
#include "model/object_properties.h"
#include "model/skinning_fixture.h"
#include "support/log_capture.h"
#include "table/ball_fire_effect.h"
#include "table_test_support.h"
#include "tablephy/tablephy_test_util.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

// --- the physics world ---

class PhysicsJob : public TableFixture {
 protected:
  PhysicsJob() {
    LoadScript(Event("common", "UpdatePerPhysics", Add("steps")));
    setupPhysicsJob(table.get());
  }
};

TEST_F(PhysicsJob, TheWorldGetsThePinballConstants) {
  ASSERT_NE(table->world, nullptr);
  // Each factor rounded to float before the float product.
  const float angle = 0.08726646f;
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const VECTOR3 gravity = table->world->getGravity();
  EXPECT_EQ(gravity.x, 0.0f);
  EXPECT_EQ(gravity.y, c * -990.0f);
  EXPECT_EQ(gravity.z, s * -990.0f);
  EXPECT_NEAR(gravity.y, -986.2328f, 1e-3f);
  EXPECT_NEAR(gravity.z, -86.28418f, 1e-4f);
  EXPECT_EQ(table->world->getSubsteps(), 6);
  EXPECT_EQ(table->world->getTimeScale(), 1.2);
  EXPECT_EQ(table->world->getDetectorConversion(), 1);

  ASSERT_NE(table->replayRing, nullptr);
  EXPECT_EQ(table->replayRing->mode, REWIND_RECORD);
  EXPECT_EQ(table->replayRing->currentFrame, 0);
  EXPECT_EQ(table->replayRing->getFramesPerChunk(), 15);
  EXPECT_EQ(table->getReplay().ReplayState(), TABLE_REPLAY_NONE) << "live play without recording";
  EXPECT_EQ(table->getReplay().ReplayCurrent(), nullptr);
  EXPECT_EQ(table->getReplay().ReplayNext(), nullptr);
}

TEST_F(PhysicsJob, EveryStepRunsTheTableAndContactsAreRecordedOnlyWhileRecording) {
  tablephy_test::RecordingDetector detector;
  table->world->setDetectorCallback(&detector);
  new tablephy_test::GeomObject(table->world, "grid", PHY_OBJECT_STATIC, tablephy_test::MakeGrid(20));
  XPhysis_Ball* ball = AddBall();
  ball->setPosition({3, 0.99f, 2});

  table->world->update(4.0f / 360.0f + 1e-6f);
  const int32_t steps = table->world->getStepsThisCall();
  ASSERT_GT(steps, 0);
  EXPECT_EQ(Int("steps"), steps) << "the per-step function fires \"UpdatePerPhysics\"";
  EXPECT_EQ(table->getReplay().StepPhase(), steps);
  ASSERT_FALSE(detector.contacts.empty()) << "the ball lies on the grid";
  EXPECT_TRUE(table->replayRing->getCurrentEntry()->getState()->contacts.empty());

  table->getReplay().SetReplayState(TABLE_REPLAY_RECORD);
  table->world->update(2.0f / 360.0f + 1e-6f);
  EXPECT_FALSE(table->replayRing->getCurrentEntry()->getState()->contacts.empty())
      << "the contact function is the table's";
  table->world->setDetectorCallback(nullptr);
}

// --- the object jobs ---

class ObjectJobs : public TableFixture {
 protected:
  ObjectJobs() { SetModelReader(GetDATModelReader()); }
  ~ObjectJobs() override { SetModelReader(nullptr); }

  // A model of one triangle per mesh name.
  void Model(const std::string& path, const std::vector<std::string>& meshes) {
    std::vector<dat_test::DatRecord> records;
    for (const std::string& name : meshes) {
      records.emplace_back();
      records.back().name = name;
    }
    files.Put(path + ".dat", dat_test::DatFile(records));
  }
  // A property file giving each mesh a material.
  static void Properties(const std::string& path, const std::vector<std::pair<std::string, std::string>>& materials) {
    std::string body;
    for (const auto& [mesh, material] : materials) {
      body += "<mesh name='" + mesh + "'><material property='" + material + "'/></mesh>";
    }
    AddFile(path + "_object.xml", "<object>" + body + "</object>");
  }
  sObjectLoadJob Job(const std::string& id, const std::string& file) {
    sObjectLoadJob job;
    job.lock = &lock;
    job.table = table.get();
    job.path = "object/t/";
    job.file = file;
    job.id = id;
    return job;
  }
  static std::string Material(cObjectEntry* entry, const char* mesh) {
    return entry->GetMesh(mesh)->l_pPhySettings.Material;
  }

  dat_test::MemFiles files;
  cXCriticalSection lock;
};

TEST_F(ObjectJobs, EveryLoadLogsItsLineAndOnlyALoadedModelIsListed) {
  Model("object/t/flipper", {"kar01"});
  LogCapture capture(LOG_INFO);
  loadObjectJob(Job("gone", "missing"));
  EXPECT_TRUE(table->content.objects.empty());
  EXPECT_TRUE(table->content.batchObjects.empty());
  loadObjectJob(Job("flipper", "flipper"));
  ASSERT_EQ(table->content.objects.size(), 1u);
  EXPECT_EQ(table->content.objects[0], kernel->m_manObject->Search("flipper"));
  const std::string text = capture.Take();
  EXPECT_NE(text.find(cXDebug::BuildLine(LOG_INFO, "RivovidTable", "(loadobject) gone:object/t/missing")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(cXDebug::BuildLine(LOG_INFO, "RivovidTable", "(loadobject) flipper:object/t/flipper")),
            std::string::npos)
      << text;
}

TEST_F(ObjectJobs, OnlyADrawListOfFalseKeepsTheObjectOutOfTheScene) {
  Model("object/t/m", {"a"});
  struct Case {
    const char* id;
    std::optional<std::string> text;
    bool value;
    bool drawn;
  };
  const Case cases[] = {
      {"absent", std::nullopt, true, true}, {"no", "false", false, false}, {"yes", "true", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    table->content.objects.clear();
    table->content.batchObjects.clear();
    sObjectLoadJob job = Job(c.id, "m");
    job.drawListText = c.text;
    job.drawList = c.value;
    loadObjectJob(job);
    ASSERT_EQ(table->content.objects.size(), 1u);
    EXPECT_EQ(table->content.batchObjects.size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(ObjectJobs, PropertyFilesComeFromTheScriptFolderAndTheBallReadsTheCommonOneToo) {
  Model("object/t/ball", {"core", "shell"});
  Model("object/t/bumper", {"cap"});
  Properties("script/t/ball", {{"core", "own"}});
  Properties("script/common/ball_common", {{"shell", "common"}});
  Properties("script/t/bumper", {{"cap", "by file"}});
  Properties("script/t/custom", {{"cap", "by script"}});

  loadObjectJob(Job("ball", "ball"));
  cObjectEntry* ball = kernel->m_manObject->Search("ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(Material(ball, "core"), "own");
  EXPECT_EQ(Material(ball, "shell"), "common");

  loadObjectJob(Job("spare", "ball"));
  EXPECT_EQ(Material(kernel->m_manObject->Search("spare"), "shell"), "lap")
      << "only the id \"ball\" reads the common file";

  loadObjectJob(Job("bumper", "bumper"));
  EXPECT_EQ(Material(kernel->m_manObject->Search("bumper"), "cap"), "by file");
  sObjectLoadJob named = Job("bumper2", "bumper");
  named.script = "custom";
  loadObjectJob(named);
  EXPECT_EQ(Material(kernel->m_manObject->Search("bumper2"), "cap"), "by script");
}

TEST_F(ObjectJobs, TheShippedCommonBallFileReads) {
  std::ifstream in(std::string(ZQV_CONTENT_DIR) + "/script/common/ball_common_object.xml");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  AddFile("script/common/ball_common_object.xml", text.str());
  EXPECT_TRUE(LoadObjectXML("script/common/", "ball_common", nullptr, nullptr));
}

TEST_F(ObjectJobs, OneIdTwiceSharesTheModelAndIsListedTwice) {
  Model("object/t/post", {"p"});
  loadObjectJob(Job("post", "post"));
  loadObjectJob(Job("post", "post"));
  cObjectEntry* post = kernel->m_manObject->Search("post");
  EXPECT_EQ(table->content.objects, (std::vector<cObjectEntry*>{post, post}));
  EXPECT_EQ(table->content.batchObjects, (std::vector<cObjectEntry*>{post, post}));
}

TEST_F(ObjectJobs, JobsOnTwoWorkersKeepEachJobsAppendsTogether) {
  Model("object/t/part", {"a", "b"});
  Properties("script/t/part", {{"a", "rubber"}});
  constexpr int kJobs = 200;
  {
    cThreadPool pool(2, -1);
    lock.Lock();  // the loader's lock held: models load, nothing is listed
    for (int i = 0; i < kJobs; ++i) {
      pool.Post([this, i] { loadObjectJob(Job("part" + std::to_string(i), "part")); }, "object");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(table->content.objects.empty() && table->content.batchObjects.empty())
        << "appends wait for the loader's lock";
    lock.Unlock();
    pool.WaitIdle();
  }
  ASSERT_EQ(table->content.objects.size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(table->content.batchObjects, table->content.objects) << "both lists in one completion order";
  std::set<cObjectEntry*> distinct(table->content.objects.begin(), table->content.objects.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kJobs));
  for (cObjectEntry* entry : table->content.objects) EXPECT_EQ(Material(entry, "a"), "rubber");
}

TEST_F(ObjectJobs, TheFireTaskFillsItsSlotOnly) {
  table->ballFireEffects.resize(2);
  createFireBallEffectTask(table.get(), 1);
  createFireBallEffectTask(table.get(), 2);
  createFireBallEffectTask(table.get(), -1);
  ASSERT_EQ(table->ballFireEffects.size(), 2u);
  EXPECT_EQ(table->ballFireEffects[0], nullptr);
  auto* fire = dynamic_cast<cTableFireEffect*>(table->ballFireEffects[1]);
  ASSERT_NE(fire, nullptr);
  EXPECT_NE(fire->GetEffect(), nullptr);
}

TEST_F(ObjectJobs, TheSkinningTaskCachesAndPosesEveryAnimatedObjectForTheShader) {
  model_test::SkinnedObject animated;
  animated.Bones({"bone"});
  cMesh* skin =
      animated.Mesh("skin", {model_test::Vertex(1, 0, 0), model_test::Vertex(0, 1, 0), model_test::Vertex(0, 0, 1)});
  model_test::SkinnedObject::Weigh(skin, "bone", {{0, 1.0f}});
  cAnimation* clip = animated.skeleton->getAnimationLibrary()->getOrAdd("clip");
  cAnimationTrack* track = clip->addTrack("bone");
  for (int32_t frame = 0; frame < 3; ++frame)
    *track->getOrCreateKey(frame) = model_test::Translation(1.0f * frame, 0, 0);
  clip->setFrameCount(3);
  cObjectEntry still;  // no skeleton: passed over
  table->content.objects = {&still, &animated.entry};

  setupSkinningTask(table.get());
  EXPECT_TRUE(animated.skeleton->boundsCacheReady);
  EXPECT_TRUE(animated.skeleton->shaderSkinningReady) << "the first pose laid out for the vertex shader";
  EXPECT_EQ(skin->GetBuffers()->GetVertexBuffer(), skin->GetVertexBufferAnimation());
  table->content.objects.clear();
}

// --- the script job and the visibility scan ---

MeshNamePairs Scan(const std::string& xml) {
  tinyxml2::XMLDocument document;
  EXPECT_EQ(document.Parse(("<event>" + xml + "</event>").c_str()), tinyxml2::XML_SUCCESS);
  MeshNamePairs pairs;
  ScanMeshVisibility(document.RootElement(), pairs);
  SortMeshVisibility(pairs);
  return pairs;
}

std::string Pair(const char* tag, const std::string& object, const std::string& mesh) {
  return std::string("<") + tag + " object='" + object + "' mesh='" + mesh + "'/>";
}
std::string Mesh(const std::string& body) { return "<do type='mesh'>" + body + "</do>"; }

TEST(VisibilityScan, WhatAMeshCommandShows) {
  const std::string visible = "<visible value='1'/>";
  struct Case {
    const char* name;
    std::string xml;
    MeshNamePairs expected;
  };
  const std::vector<Case> cases = {
      {"set A, add B, visible, set C, visible",
       Mesh(Pair("set", "A", "a") + Pair("add", "B", "b") + visible + Pair("set", "C", "c") + visible),
       {{"A", "a"}, {"B", "b"}, {"C", "c"}}},
      {"add without visible", Mesh(Pair("add", "A", "a") + Pair("add", "B", "b")), {}},
      {"the selection ends with its command", Mesh(Pair("add", "A", "a")) + Mesh(visible), {}},
      {"inside conditions and loops",
       "<if><then>" + Mesh(Pair("set", "A", "a") + visible) + "</then></if><loop>" +
           Mesh(Pair("set", "B", "b") + visible) + "</loop>",
       {{"A", "a"}, {"B", "b"}}},
      {"not inside another command", "<do type='timer'>" + Mesh(Pair("set", "A", "a") + visible) + "</do>", {}},
      {"not in a command of another type or none",
       "<do type='lamp'>" + Pair("set", "A", "a") + visible + "</do><do>" + Pair("set", "B", "b") + visible + "</do>",
       {}},
      {"a set or add without both names adds nothing",
       Mesh(Pair("set", "A", "a") + "<add object='B'/><set mesh='c'/>" + visible),
       {{"A", "a"}}},
      {"repeats collapse",
       Mesh(Pair("set", "A", "a") + visible) + "<if>" + Mesh(Pair("set", "A", "a") + visible) + "</if>",
       {{"A", "a"}}},
      {"sorted by object name only, equal objects in scan order",
       Mesh(Pair("set", "B", "z") + Pair("add", "A", "y") + Pair("add", "B", "x") + visible),
       {{"A", "y"}, {"B", "z"}, {"B", "x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.xml), c.expected) << c.name;
}

class ScriptJob : public TableFixture {};

TEST_F(ScriptJob, TheScriptJobCreatesTheScriptAndScansEveryDocument) {
  table->filePrefix = "demo";
  AddFile("script/demo/demo_events.xml", "<events include='script/common/lib'>" +
                                             Event("common", "show", Mesh(Pair("set", "glass", "top") + "<visible/>")) +
                                             "</events>");
  AddFile("script/common/lib_events.xml",
          "<events>" + Event("common", "hide", Mesh(Pair("set", "bumper", "cap") + "<visible/>")) + "</events>");
  MeshNamePairs pairs;
  loadScriptJob(table.get(), "script/demo/", pairs);
  ASSERT_NE(table->script, nullptr);
  EXPECT_EQ(table->script->getDocuments().size(), 2u);
  EXPECT_EQ(pairs, (MeshNamePairs{{"bumper", "cap"}, {"glass", "top"}}));
}

}  // namespace
