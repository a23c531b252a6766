// The mesh command and the move and animation lists, over objects built in
// code, registered in an object manager, with real physics objects.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "phy/body.h"
#include "script/lamps.h"
#include "script/mesh_events.h"
#include "script/mesh_lists.h"
#include "script/script_test_support.h"
#include "script/table_model_support.h"
#include "support/log_capture.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_registry.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

// Records the override shader each queued mesh would be drawn with.
class RecordingDrawList : public iMeshDrawList {
 public:
  explicit RecordingDrawList(cManShader* shaders) : m_shaders(shaders) {}
  void AddMesh(cMesh* mesh) override { drawn.push_back({mesh, m_shaders->GetOverride()}); }
  struct Drawn {
    cMesh* mesh;
    cShader* shader;
  };
  std::vector<Drawn> drawn;

 private:
  cManShader* m_shaders;
};

class MeshCommands : public ScriptFixture {
 protected:
  MeshCommands() {
    kernel->m_manShader = new cManShader();
    kernel->m_manTexture = new cManTexture();
  }
  ~MeshCommands() override {
    script.reset();
    // Physics objects read their mesh when they go: those the meshes own go
    // with them, the others (made by the tests) first.
    Objects().ForEach([](cObjectEntry* object) {
      for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->ReleasePhysics();
      return true;
    });
    const std::vector<BPhysis_Object*> objects = world.getObjectList();
    for (BPhysis_Object* object : objects) {
      if (object->getMesh() != nullptr) delete object;
    }
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
  }

  cManObject& Objects() { return model.objects(); }
  cObjectEntry* Object(const std::string& name) { return model.Object(name); }

  // A box mesh from lo to hi added to the object, with the physics settings
  // (its physics object is built by the test).
  cMesh* BoxMesh(cObjectEntry* object, const std::string& name, const VECTOR3& lo, const VECTOR3& hi,
                 int32_t device = 0, int32_t physics = MESH_PHYSICS_NONE) {
    cMesh* mesh = model.Box(object, name, lo, hi, physics);
    mesh->l_pPhySettings.Device = device;
    mesh->l_pPhySettings.Mass = 1.0f;
    return mesh;
  }
  // A movable part on a hinge: a dynamic mesh of shape code 16.
  cMesh* Hinged(cObjectEntry* object, const std::string& name) {
    cMesh* mesh = BoxMesh(object, name, {0, 0, 0}, {4, 1, 1}, 16, MESH_PHYSICS_DYNAMICS);
    mesh->RecreatePhysics(&world);
    return mesh;
  }

  int32_t Run(const std::string& text) {
    m_document.Clear();
    EXPECT_EQ(m_document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    return script->runCommand(m_document.RootElement());
  }
  int32_t Mesh(const std::string& children) { return Run("<do type=\"mesh\">" + children + "</do>"); }
  static std::string Set(const std::string& object, const std::string& mesh) {
    return "<set object=\"" + object + "\" mesh=\"" + mesh + "\"/>";
  }
  TableModel model;  // the object manager; goes before the world

  static std::vector<float> Components(const VECTOR3& v) { return {v.x, v.y, v.z}; }
  static int32_t Visible(cMesh* mesh) { return sMeshRenderState::Read(mesh->RenderState->Visible); }
  static int32_t Opacity(cMesh* mesh) { return sMeshRenderState::Read(mesh->RenderState->Opacity); }
  static float TurnOf(cMesh* mesh) {
    MATRIX4 m;
    mesh->GetMatrix(&m);
    return std::atan2(-m.m[2], m.m[0]) * 57.29578f;
  }

 private:
  tinyxml2::XMLDocument m_document;
};

// --- the target list ---

TEST_F(MeshCommands, TheTargetListStartsWithTheHitMesh) {
  cObjectEntry* object = Object("targets");
  cMesh* hit = BoxMesh(object, "t1", {0, 0, 0}, {1, 1, 1});
  cMesh* other = BoxMesh(object, "t2", {0, 0, 0}, {1, 1, 1});
  Load(Event("standard", "hide", "<do type=\"mesh\"><visible value=\"false\"/></do>"));
  BPhysis_Object* ball = Ball("ball");
  BPhysis_Object* target = Box("t1", hit);

  script->callEvent("hide", nullptr, nullptr);  // no collision: an empty list
  EXPECT_EQ(Visible(hit), 1);
  script->callEvent("hide", ball, target);  // the ball's partner, whichever side it is on
  EXPECT_EQ(Visible(hit), 0);
  EXPECT_EQ(Visible(other), 1);
  sMeshRenderState::Write(hit->RenderState->Visible, 1);
  script->callEvent("hide", target, ball);
  EXPECT_EQ(Visible(hit), 0) << "the first object is no ball: its own mesh";

  // A hit object without a mesh stops every mesh command until a set, even
  // with meshes added behind it.
  Load(Event("standard", "hit",
             "<do type=\"mesh\"><add object=\"targets\" mesh=\"t*\"/><visible value=\"false\"/>" +
                 Set("targets", "t2") + "<alpha value=\"128\"/></do>"));
  sMeshRenderState::Write(hit->RenderState->Visible, 1);
  script->callEvent("hit", ball, Box("bare"));
  EXPECT_EQ(Visible(hit), 1);
  EXPECT_EQ(Visible(other), 1);
  EXPECT_EQ(Opacity(other), 128);
}

TEST_F(MeshCommands, AddSubAndSetShapeTheList) {
  cObjectEntry* first = Object("post_a");
  Object("wall");
  cObjectEntry* second = Object("post_b");
  cMesh* a1 = BoxMesh(first, "pin1", {0, 0, 0}, {1, 1, 1});
  cMesh* a2 = BoxMesh(first, "cap", {0, 0, 0}, {1, 1, 1});
  cMesh* b1 = BoxMesh(second, "pin2", {0, 0, 0}, {1, 1, 1});
  Load("");

  // Each entry turns its mesh once: duplicates turn twice.
  Mesh("<add object=\"post_*\" mesh=\"*\"/><add object=\"post_?\" mesh=\"pin?\"/><rotate angle=\"10\"/>");
  EXPECT_NEAR(TurnOf(a1), 20.0f, 1e-3);
  EXPECT_NEAR(TurnOf(a2), 10.0f, 1e-3);
  EXPECT_NEAR(TurnOf(b1), 20.0f, 1e-3);

  Mesh(
      "<add object=\"post_*\" mesh=\"*\"/><add object=\"post_a\" mesh=\"pin1\"/><sub mesh=\"pin1\"/>"
      "<sub mesh=\"nothing\"/><sub/><rotate angle=\"10\"/>");
  EXPECT_NEAR(TurnOf(a1), 20.0f, 1e-3) << "every occurrence removed";
  EXPECT_NEAR(TurnOf(a2), 20.0f, 1e-3);

  // set empties the list first; one without both patterns changes nothing.
  Mesh("<add object=\"post_*\" mesh=\"*\"/>" + Set("post_b", "pin2") +
       "<set object=\"post_a\"/><rotate angle=\"10\"/>");
  EXPECT_NEAR(TurnOf(b1), 40.0f, 1e-3);
  EXPECT_NEAR(TurnOf(a1), 20.0f, 1e-3);
}

TEST_F(MeshCommands, SetToEventEndsTheCommandAndNamesTheNewPartner) {
  cObjectEntry* object = Object("gate");
  cMesh* door = BoxMesh(object, "door", {0, 0, 0}, {1, 1, 1});
  cMesh* frame = BoxMesh(object, "frame", {0, 0, 0}, {1, 1, 1});
  BPhysis_Object* ball = Ball("ball");
  BPhysis_Object* doorPhysics = Box("door", door);
  door->SetPhysics(doorPhysics);
  Load(Event(
      "standard", "hit",
      "<do type=\"mesh\"><set_to_event object=\"gate\" mesh=\"missing\"/><set_to_event object=\"gate\" mesh=\"door\"/>"
      "<visible value=\"false\"/></do>"
      "<do type=\"mesh\"><alpha value=\"7\"/></do>"));
  script->callEvent("hit", ball, Box("frame", frame));
  EXPECT_EQ(Visible(frame), 1) << "nothing after set_to_event";
  EXPECT_EQ(Opacity(door), 7) << "the next command starts with the new partner's mesh";
  door->SetPhysics(nullptr);
}

// --- object commands ---

TEST_F(MeshCommands, LoadReusesARegisteredObjectAndRereadsItsProperties) {
  LogCapture log;
  cObjectEntry* object = Object("inserts");
  cMesh* insert = BoxMesh(object, "lamp3", {0, 0, 0}, {1, 1, 1});
  Load("");
  Mesh(
      "<load type=\"object\" path=\"models/\" name=\"inserts_file\" objectName=\"inserts\"/>"
      "<load type=\"object\" name=\"x\"/><load type=\"object\" path=\"models/\"/>");
  EXPECT_EQ(Objects().Search("inserts"), object);
  EXPECT_EQ(Objects().SearchNext("*", object), nullptr) << "nothing new registered";
  EXPECT_EQ(LogCapture::Count(log.Take(), "Already loaded [inserts]"), 1u);

  AddFile("inserts_object.xml", "<object><mesh name='lamp*'><type property='lamp'/></mesh></object>");
  Var("which")->SetString("inserts");
  Mesh("<load type=\"script\" path=\"./\" name=\"${which}\" objectName=\"${which}\"/>");
  EXPECT_EQ(script->getLamps()->getLamp(3)->meshes, std::vector<cMesh*>{insert});
}

TEST_F(MeshCommands, CreateUpdateAndDeletePhysics) {
  cObjectEntry* object = Object("block");
  cMesh* mesh = BoxMesh(object, "body", {-1, -1, -1}, {1, 1, 1}, 0, MESH_PHYSICS_STATIC);
  Load("");
  script->setPhysics(&world);
  Mesh("<create type=\"physics\" objectName=\"block\"/>");
  BPhysis_Object* physics = mesh->GetPhysics();
  ASSERT_NE(physics, nullptr);
  EXPECT_TRUE(world.containsObject(physics));

  physics->setPosition({3, 4, 5});
  physics->syncGeom();
  physics->storeTransform();
  Mesh("<update type=\"physics\" objectName=\"block\"/>");
  MATRIX4 model;
  mesh->GetMatrix(&model);
  EXPECT_EQ(std::vector<float>({model.m[12], model.m[13], model.m[14]}), (std::vector<float>{3, 4, 5}));

  // Deleting the physics takes its moves and mesh events along.
  cObjectEntry* goal = Object("goal");
  BoxMesh(goal, "spot", {0, 0, 0}, {1, 1, 1});
  Mesh(Set("block", "body") + "<physics type=\"move\" object=\"goal\" mesh=\"spot\" speed=\"1\"/>");
  ASSERT_EQ(script->getMoveList()->getMoves().size(), 1u);
  XMLEventMeshEvent fade;
  fade.mesh = mesh;
  fade.type = MESHEVENT_FADE;
  script->getMeshEvents()->add(fade);
  Mesh("<delete type=\"physics\" objectName=\"block\"/>");
  EXPECT_EQ(mesh->GetPhysics(), nullptr);
  EXPECT_FALSE(world.containsObject(physics));
  EXPECT_TRUE(script->getMoveList()->getMoves().empty());
  script->getMeshEvents()->process(0.0f);
  EXPECT_EQ(script->getMeshEvents()->getActiveCount(), 0u);
}

TEST_F(MeshCommands, DeletingTheHitMeshsPhysicsClearsThePairForLaterChildren) {
  cObjectEntry* object = Object("drop");
  cMesh* target = BoxMesh(object, "target", {-1, -1, -1}, {1, 1, 1}, 25, MESH_PHYSICS_STATIC);
  cMesh* other = BoxMesh(object, "other", {-1, -1, -1}, {1, 1, 1}, 25, MESH_PHYSICS_STATIC);
  Load(Event("standard", "hit",
             "<do type=\"mesh\"><delete type=\"physics\"/><alpha value=\"9\"/></do>"
             "<do type=\"mesh\"><alpha value=\"3\"/></do>"));
  script->setPhysics(&world);
  object->RecreatePhysics(&world);
  script->callEvent("hit", Ball("ball"), target->GetPhysics());
  EXPECT_EQ(target->GetPhysics(), nullptr);
  EXPECT_NE(other->GetPhysics(), nullptr);
  EXPECT_EQ(Opacity(target), 9) << "the list keeps the mesh";
  BPhysis_Object* a = nullptr;
  BPhysis_Object* b = nullptr;
  script->getCollided(a, b);
  EXPECT_EQ(b, nullptr);

  // A named object's physics goes, then every target's.
  other->RecreatePhysics(&world);
  Mesh(Set("drop", "other") + "<delete type=\"physics\" objectName=\"nothing\"/>");
  EXPECT_EQ(other->GetPhysics(), nullptr);
}

TEST_F(MeshCommands, DeleteObjectAndCallbacks) {
  cObjectEntry* object = Object("temp");
  cMesh* mesh = BoxMesh(object, "m", {0, 0, 0}, {1, 1, 1});
  Load("");
  script->setPhysics(&world);
  XPhysis_Ball* ball = Ball("ball");
  script->getMoveList()->add({ball, mesh, object, 1.0f, "arrived"});
  script->getAnimList()->add({object, "done"});
  XMLEventMeshEvent delay;
  delay.mesh = mesh;
  delay.type = MESHEVENT_DELAY;
  delay.value = 100.0f;
  script->getMeshEvents()->add(delay);
  script->getMeshEvents()->process(0.0f);
  ASSERT_EQ(script->getMeshEvents()->getActiveCount(), 1u);

  Mesh("<delete type=\"callback\" objectName=\"temp\"/>");
  script->getMeshEvents()->process(0.0f);
  EXPECT_EQ(script->getMeshEvents()->getActiveCount(), 0u);
  EXPECT_FALSE(object->IsMarkedForClearUp());

  Mesh("<delete type=\"object\" objectName=\"temp\"/>");
  EXPECT_TRUE(object->IsMarkedForClearUp());
  EXPECT_TRUE(script->getMoveList()->getMoves().empty());
  EXPECT_TRUE(script->getAnimList()->getAnims().empty());
}

TEST_F(MeshCommands, RenderDrawsWithTheOverrideAndClearsIt) {
  cObjectEntry* object = Object("preview");
  cMesh* mesh = BoxMesh(object, "m", {0, 0, 0}, {1, 1, 1});
  cShader* glow = nullptr;
  ASSERT_TRUE(kernel->m_manShader->BeginLoad("glow", glow, MANAGER_STATIC, [](cShader*) { return false; }));
  glow = new cShader();
  kernel->m_manShader->FinishLoad("", "glow", glow, MANAGER_STATIC, 0, false);
  RecordingDrawList list(kernel->m_manShader);
  Objects().SetDrawQueryList(&list);
  Load("");

  Mesh("<render objectName=\"preview\" overrideShader=\"glow\"/><render objectName=\"preview\"/><render/>");
  Objects().SetDrawQueryList(nullptr);
  ASSERT_EQ(list.drawn.size(), 2u);
  EXPECT_EQ(list.drawn[0].mesh, mesh);
  EXPECT_EQ(list.drawn[0].shader, glow);
  EXPECT_EQ(list.drawn[1].shader, nullptr);
  EXPECT_EQ(kernel->m_manShader->GetOverride(), nullptr);
}

TEST_F(MeshCommands, AnimationChildren) {
  cObjectEntry* object = Object("figure");
  auto* bone = new cMeshBone(object);
  object->SetMeshBone(bone);
  bone->getAnimationLibrary()->getOrAdd("open")->setFrameCount(10);
  bone->getAnimationLibrary()->getOrAdd("close")->setFrameCount(5);
  cAnimationControl* control = bone->getAnimationControl();
  Load(Event("standard", "opened", Add("opened")));
  auto anim = [&](const std::string& attributes) { Mesh("<animation object=\"figure\" " + attributes + "/>"); };

  anim("animset=\"open\" loop=\"true\" speed=\"2\" callback=\"opened\"");
  EXPECT_EQ(control->getAnimationName(), "open");
  EXPECT_EQ(control->loop, 1);
  EXPECT_EQ(control->time, 0.0f);
  EXPECT_EQ(control->reverse, 0);
  EXPECT_EQ(control->speed, 2.0f);
  EXPECT_EQ(control->isFinished(), 0);
  ASSERT_EQ(script->getAnimList()->getAnims().size(), 1u);
  EXPECT_EQ(script->getAnimList()->getAnims()[0].callback, "opened");

  anim("animset=\"close\" reverse=\"true\" status=\"pause\" interpolation=\"false\"");
  EXPECT_EQ(control->getAnimationName(), "close");
  EXPECT_EQ(control->time, 4.0f);
  EXPECT_EQ(control->reverse, 1);
  EXPECT_EQ(control->loop, 0);
  EXPECT_EQ(control->speed, 1.0f);
  EXPECT_EQ(control->isFinished(), 1);

  anim("animset=\"close\" ifAnimSetChange=\"true\" status=\"play\"");
  EXPECT_EQ(control->isFinished(), 1) << "already playing that set: nothing";
  anim("animset=\"open\" queue=\"true\" reverse=\"yes\" loop=\"true\" speed=\"3\"");
  ASSERT_EQ(control->queue.size(), 1u);
  EXPECT_EQ(control->queue[0].name, "open");
  EXPECT_EQ(control->queue[0].startTime, 9.0f);
  EXPECT_EQ(control->queue[0].reverse, 1);
  EXPECT_TRUE(control->queue[0].loop);
  EXPECT_EQ(control->queue[0].speed, 3.0f);
  EXPECT_TRUE(script->getAnimList()->getAnims().empty()) << "the watched entry is replaced, without a callback";

  // One setting at a time.
  anim("type=\"name\" value=\"open\"");
  EXPECT_EQ(control->getAnimationName(), "open");
  anim("type=\"loop\" value=\"true\"");
  EXPECT_EQ(control->loop, 1);
  anim("type=\"direction\" value=\"up\"");
  EXPECT_EQ(control->reverse, 0);
  anim("type=\"direction\" value=\"down\"");
  EXPECT_EQ(control->reverse, 1);
  anim("type=\"position\" value=\"6\"");
  EXPECT_EQ(control->time, 6.0f);
  anim("type=\"speed\" value=\"0.5\"");
  EXPECT_EQ(control->speed, 0.5f);
  anim("type=\"speed\"");
  EXPECT_EQ(control->speed, 1.0f);
  anim("type=\"status\" value=\"play\" callback=\"opened\"");
  EXPECT_EQ(control->isFinished(), 0);
  EXPECT_EQ(script->getAnimList()->getAnims().size(), 1u);
  anim("type=\"status\" value=\"stop\"");
  EXPECT_EQ(control->isFinished(), 1);

  // The finished animation calls back once.
  script->getAnimList()->update(0.0f);
  EXPECT_EQ(Int("opened"), 1);
  EXPECT_TRUE(script->getAnimList()->getAnims().empty());
  Mesh("<animation object=\"nobody\" animset=\"open\"/>");
}

// The watched animations' step holds the script lock and then a bone's
// lock, so an animation command takes the script lock before the bone's,
// whoever calls it. Another thread holds the bone: the command, waiting for
// it, already holds the script lock.
TEST_F(MeshCommands, AnAnimationCommandHoldsTheScriptLockBeforeTheBones) {
  cObjectEntry* object = Object("figure");
  auto* bone = new cMeshBone(object);
  object->SetMeshBone(bone);
  bone->getAnimationLibrary()->getOrAdd("open")->setFrameCount(10);
  Load(Event("standard", "opened", Add("opened")));

  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    cXScopedLock hold(bone->lock);
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  std::thread command([this] { Mesh("<animation object=\"figure\" animset=\"open\" callback=\"opened\"/>"); });
  bool scriptHeld = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!scriptHeld && std::chrono::steady_clock::now() < deadline) {
    if (script->getLock().TryLock()) {
      script->getLock().Unlock();
      std::this_thread::yield();
    } else {
      scriptHeld = true;
    }
  }
  release.set_value();
  holder.join();
  command.join();
  EXPECT_TRUE(scriptHeld) << "the command waited for the bone without the script lock";
  ASSERT_EQ(script->getAnimList()->getAnims().size(), 1u);
  EXPECT_EQ(script->getAnimList()->getAnims()[0].callback, "opened");
}

// --- mesh commands ---

TEST_F(MeshCommands, MeshChildrenAsATable) {
  cObjectEntry* object = Object("parts");
  cMesh* mesh = BoxMesh(object, "part", {0, 0, 0}, {1, 1, 1});
  cMesh* place = BoxMesh(object, "place", {0, 0, 0}, {1, 1, 1});
  MATRIX4 placeLocal, placeBase;
  MatrixIdentity(&placeLocal);
  placeLocal.m[0] = 2.0f;
  placeLocal.m[12] = 7.0f;
  placeLocal.m[13] = 8.0f;
  placeLocal.m[14] = 9.0f;
  place->SetLocalMatrix(placeLocal);
  MatrixRotationY(&placeBase, 0.5f);
  placeBase.m[12] = 1.0f;
  place->SetBaseMatrix(placeBase);
  Load("");

  struct Case {
    std::string children;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"<rotate angle=\"90\"/>",
       [&] {
         MATRIX4 m;
         mesh->GetMatrix(&m);
         const float c = std::cos(90.0f * 0.017453292f);
         const float s = std::sin(90.0f * 0.017453292f);
         EXPECT_EQ(std::vector<float>(m.m, m.m + 16),
                   (std::vector<float>{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}));
       }},
      {"<alpha value=\"0.5\"/>",
       [&] {
         EXPECT_EQ(Visible(mesh), 0);
         EXPECT_EQ(Opacity(mesh), 0);
       }},
      {"<alpha value=\"255\"/>",
       [&] {
         EXPECT_EQ(Visible(mesh), 1);
         EXPECT_EQ(Opacity(mesh), 255);
       }},
      {"<alpha value=\"${x}\"/>", [&] { EXPECT_EQ(Opacity(mesh), 100) << "a plain float: not read"; }},
      {"<visible value=\"false\"/>", [&] { EXPECT_EQ(Visible(mesh), 0); }},
      {"<visible value=\"true\"/>", [&] { EXPECT_EQ(Visible(mesh), 1); }},
      {"<visible value=\"yes\"/>", [&] { EXPECT_EQ(Visible(mesh), 0); }},
      {"<visible/>", [&] { EXPECT_EQ(Visible(mesh), 1); }},
      {"<replaceFTMPos object=\"parts\" mesh=\"place\"/>",
       [&] {
         MATRIX4 local, base;
         mesh->GetLocalMatrix(&local);
         mesh->GetBaseMatrix(&base);
         EXPECT_EQ(std::vector<float>({local.m[0], local.m[12], local.m[13], local.m[14]}),
                   (std::vector<float>{1, 7, 8, 9}));
         EXPECT_EQ(std::vector<float>(base.m, base.m + 16), std::vector<float>(placeBase.m, placeBase.m + 16));
       }},
      {"<replaceFTMPos object=\"parts\" mesh=\"nowhere\"/><unknown/>",
       [&] {
         MATRIX4 local;
         mesh->GetLocalMatrix(&local);
         EXPECT_EQ(local.m[12], 0.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    mesh->ResetPlacement();
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    sMeshRenderState::Write(mesh->RenderState->Opacity, 100);
    Mesh(Set("parts", "part") + c.children);
    c.check();
  }
}

TEST_F(MeshCommands, AlphaStepsFadeWithOrWithoutACallback) {
  cObjectEntry* object = Object("ghost");
  cMesh* mesh = BoxMesh(object, "g", {0, 0, 0}, {1, 1, 1});
  Load(Event("standard", "faded", Add("faded")) +
       Event("standard", "hit", "<do type=\"mesh\"><alpha step=\"-1000\" callback=\"faded\"/></do>"));
  Mesh(Set("ghost", "g") + "<alpha step=\"-1000\" value=\"255\"/>");
  for (int i = 0; i < 5; ++i) script->getMeshEvents()->process(0.1f);
  EXPECT_EQ(Opacity(mesh), 0);
  EXPECT_EQ(Int("faded"), 0) << "no callback: a silent fade";

  sMeshRenderState::Write(mesh->RenderState->Opacity, 255);
  script->callEvent("hit", Ball("ball"), Box("g", mesh));
  for (int i = 0; i < 5; ++i) script->getMeshEvents()->process(0.1f);
  EXPECT_EQ(Int("faded"), 1);
}

TEST_F(MeshCommands, TextureIdLoadsFromTheGivenPathOrTheCurrentFolder) {
  cObjectEntry* object = Object("sign");
  cMesh* mesh = BoxMesh(object, "s", {0, 0, 0}, {1, 1, 1});
  cTexture* old = kernel->m_manTexture->Create("old", 1, 4, 4, MANAGER_STATIC);
  cTexture* ready = kernel->m_manTexture->Create("ready", 1, 4, 4, MANAGER_STATIC);
  mesh->SetTexture(0, old);
  Load("");
  Mesh(Set("sign", "s") + "<texture_id value=\"missing\"/>");
  EXPECT_EQ(mesh->GetTexture(0), old) << "a texture that does not load leaves the old one";
  Mesh(Set("sign", "s") + "<texture_id value=\"ready\" path=\"elsewhere/\"/>");
  EXPECT_EQ(mesh->GetTexture(0), ready);
  mesh->SetTexture(0, nullptr);
}

// --- physics types, on a hinged part ---

TEST_F(MeshCommands, PhysicsTypesAsATable) {
  cObjectEntry* object = Object("machine");
  cMesh* arm = Hinged(object, "arm");
  auto* physics = dynamic_cast<XPhysis_Object*>(arm->GetPhysics());
  ASSERT_NE(physics, nullptr);
  BPhysis_Joint* joint = GetObjectJoint(physics);
  ASSERT_NE(joint, nullptr);
  Load("");
  script->setPhysics(&world);

  struct Case {
    std::string physics;
    std::function<void()> before;
    std::function<void()> check;
  };
  auto nothing = [] {};
  const Case cases[] = {
      {"type=\"join\" min=\"-10\" max=\"${x}+30\"", [&] { physics->disable(); },
       [&] {
         EXPECT_TRUE(joint->areLimitsEnabled());
         EXPECT_EQ(joint->getLowLimit(), -10.0f);
         EXPECT_EQ(joint->getHighLimit(), 30.0f);
         EXPECT_EQ(physics->getBody()->awake, 1);
       }},
      {"type=\"join\" min=\"-10\"", [&] { joint->setLimits(false, 1, 2); },
       [&] { EXPECT_FALSE(joint->areLimitsEnabled()); }},
      {"type=\"lifter\" action=\"up\"", nothing,
       [&] {
         EXPECT_TRUE(joint->isMotorEnabled());
         EXPECT_EQ(joint->getMotorVelocity(), 20.0f);
         EXPECT_EQ(joint->getMotorForce(), 50.0f);
       }},
      {"type=\"lifter\" action=\"down\"", nothing,
       [&] {
         EXPECT_EQ(joint->getMotorVelocity(), -20.0f);
         EXPECT_EQ(joint->getMotorForce(), 50.0f);
       }},
      {"type=\"lifter\" action=\"release\" force=\"7\"", nothing,
       [&] {
         EXPECT_EQ(joint->getMotorVelocity(), 0.0f);
         EXPECT_EQ(joint->getMotorForce(), 7.0f);
       }},
      {"type=\"lifter\" action=\"hold\"", nothing, [&] { EXPECT_EQ(joint->getMotorForce(), 7.0f); }},
      {"type=\"collusionGroup\" id=\"0\"", nothing,
       [&] {
         uint32_t group = 0, mask = 9;
         physics->getCollisionBits(group, mask);
         EXPECT_EQ(mask, 2u);
       }},
      {"type=\"collusionGroup\" id=\"1\"", nothing,
       [&] {
         uint32_t group = 0, mask = 9;
         physics->getCollisionBits(group, mask);
         EXPECT_EQ(mask, 0u);
       }},
      {"type=\"sleep\"", nothing, [&] { EXPECT_EQ(physics->getBody()->awake, 0); }},
      {"type=\"wakeup\"", nothing, [&] { EXPECT_EQ(physics->getBody()->awake, 1); }},
      {"type=\"velocity\" x=\"1\" y=\"2\" z=\"3\"", nothing,
       [&] {
         EXPECT_EQ(Components(Velocity(physics)), (std::vector<float>{1, 2, 3}));
       }},
      {"type=\"velocity\" x=\"4\" y=\"5\"", nothing,
       [&] {
         EXPECT_EQ(Components(Velocity(physics)), (std::vector<float>{1, 2, 3}));
       }},
      {"type=\"motorLimit\" enable=\"1\" min=\"5\" max=\"6\"", nothing,
       [&] {
         EXPECT_TRUE(joint->areLimitsEnabled());
         EXPECT_EQ(joint->getLowLimit(), 5.0f);
         EXPECT_EQ(joint->getHighLimit(), 6.0f);
       }},
      {"type=\"motorLimit\" enable=\"0\" min=\"1\" max=\"2\"", nothing,
       [&] { EXPECT_FALSE(joint->areLimitsEnabled()); }},
      {"type=\"motor\" velocity=\"3\"", nothing,
       [&] {
         EXPECT_TRUE(joint->isMotorEnabled());
         EXPECT_EQ(joint->getMotorVelocity(), 3.0f);
         EXPECT_EQ(joint->getMotorForce(), 50.0f);
       }},
      {"type=\"motor\" velocity=\"-2\" force=\"-20\" enable=\"false\"", nothing,
       [&] {
         EXPECT_FALSE(joint->isMotorEnabled());
         EXPECT_EQ(joint->getMotorVelocity(), -2.0f);
         EXPECT_EQ(joint->getMotorForce(), 20.0f);
       }},
      {"type=\"other\"", nothing, [&] { EXPECT_EQ(joint->getMotorForce(), 20.0f); }},
  };
  Var("x")->SetInt(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.physics);
    c.before();
    Mesh(Set("machine", "arm") + "<physics " + c.physics + "/>");
    c.check();
  }

  // The joint's angle in degrees: swing the arm first.
  joint->setLimits(false, 0, 0);
  physics->setMotor(5.0f, 500.0f, 1);
  for (int i = 0; i < 10; ++i) world.update(1.0f / 60.0f);
  ASSERT_GT(std::fabs(joint->getPosition()), 0.01f);
  Mesh(Set("machine", "arm") + "<physics type=\"getJoint\" variable=\"angle\" getType=\"angle\"/>" +
       "<physics type=\"getJoint\" variable=\"other\" getType=\"speed\"/>");
  EXPECT_FLOAT_EQ(Float("angle"), joint->getPosition() * 57.29578f);
  EXPECT_EQ(Var("other")->GetType(), VAR_INT);

  // A mesh without physics object is skipped.
  BoxMesh(object, "plain", {0, 0, 0}, {1, 1, 1});
  Mesh(Set("machine", "plain") + "<physics type=\"velocity\" x=\"9\" y=\"9\" z=\"9\"/>");
}

TEST_F(MeshCommands, FlipperChangesOnlyItsOwnRecord) {
  cObjectEntry* flippers = Object("flipper");
  cMesh* left = BoxMesh(flippers, "kar01", {0, 0, -0.5f}, {6, 1, 0.5f}, 4, MESH_PHYSICS_DYNAMICS);
  cMesh* right = BoxMesh(flippers, "kar02", {-6, 0, -0.5f}, {0, 1, 0.5f}, 5, MESH_PHYSICS_DYNAMICS);
  flippers->RecreatePhysics(&world);
  BPhysis_Registry* registry = world.getRegistry();
  ASSERT_EQ(registry->findFlipper(left->GetPhysics())->mode, 0);
  Load("");
  Mesh(Set("flipper", "kar01") + "<physics type=\"flipper\" enable=\"2.9\"/>");
  EXPECT_EQ(registry->findFlipper(left->GetPhysics())->mode, 2);
  EXPECT_EQ(registry->findFlipper(right->GetPhysics())->mode, 0);
  // Not a flipper: nothing.
  cMesh* arm = Hinged(Object("machine"), "arm");
  Mesh(Set("machine", "arm") + "<physics type=\"flipper\" enable=\"1\"/>");
  EXPECT_EQ(registry->findFlipper(arm->GetPhysics()), nullptr);
}

// --- moves and watched animations ---

class MeshLists : public MeshCommands {
 protected:
  MeshLists() {
    Load(Event("standard", "first", Add("first")) + Event("standard", "second", Add("second")));
    script->setPhysics(&world);
    goal = Object("goal");
    spot = BoxMesh(goal, "spot", {0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f});  // centre (1, 0, 0)
    far = BoxMesh(goal, "far", {9, 0, 0}, {11, 0, 0});                       // centre (10, 0, 0)
    ball = Ball("ball");
    ball->setPosition({0, 0, 0});
  }
  XMLEventMeshMoveList& Moves() { return *script->getMoveList(); }

  cObjectEntry* goal = nullptr;
  cMesh* spot = nullptr;
  cMesh* far = nullptr;
  XPhysis_Ball* ball = nullptr;
};

TEST_F(MeshLists, AMoveCallsBackOnTheUpdateThatFindsItArrived) {
  Mesh(Set("goal", "spot") + "<physics type=\"move\" object=\"g*\" mesh=\"s*\" speed=\"2\" callback=\"first\"/>");
  EXPECT_TRUE(Moves().getMoves().empty()) << "the goal's mesh has no physics object to move";
  Moves().add({ball, spot, goal, 2.0f, "first"});
  Moves().update(0.25f);
  EXPECT_NEAR(Position(ball).x, 0.5f, 1e-5);
  Moves().update(0.25f);  // brings it onto the target: no call yet
  EXPECT_NEAR(Position(ball).x, 1.0f, 1e-5);
  EXPECT_EQ(Int("first"), 0);
  Moves().update(0.25f);
  EXPECT_EQ(Int("first"), 1);
  EXPECT_TRUE(Moves().getMoves().empty());
  EXPECT_NEAR(Position(ball).x, 1.0f, 1e-5);
}

TEST_F(MeshLists, ASecondMoveReplacesTheFirst) {
  Moves().add({ball, far, goal, 1.0f, "first"});
  Moves().add({ball, spot, goal, 4.0f, "second"});
  ASSERT_EQ(Moves().getMoves().size(), 1u);
  for (int i = 0; i < 10; ++i) Moves().update(0.25f);
  EXPECT_EQ(Int("first"), 0);
  EXPECT_EQ(Int("second"), 1);

  // copyTo makes an equal list; clear empties without calling back.
  Moves().add({ball, far, goal, 1.0f, "first"});
  XMLEventMeshMoveList aside(script.get());
  Moves().copyTo(aside);
  ASSERT_EQ(aside.getMoves().size(), 1u);
  EXPECT_EQ(aside.getMoves()[0].target, far);
  Moves().clear();
  Moves().update(1.0f);
  EXPECT_EQ(Int("first"), 0);
}

TEST_F(MeshLists, AMoveWithoutSpeedNeverArrives) {
  cObjectEntry* machine = Object("machine");
  cMesh* arm = Hinged(machine, "arm");
  Mesh(Set("machine", "arm") + "<physics type=\"move\" object=\"goal\" mesh=\"spot\" callback=\"first\"/>");
  ASSERT_EQ(Moves().getMoves().size(), 1u);
  EXPECT_EQ(Moves().getMoves()[0].speed, 0.0f);
  EXPECT_EQ(Moves().getMoves()[0].object, arm->GetPhysics());
  EXPECT_EQ(Moves().getMoves()[0].targetObject, goal);
  for (int i = 0; i < 20; ++i) script->update(0.5f);
  EXPECT_EQ(Int("first"), 0);
  EXPECT_EQ(Moves().getMoves().size(), 1u);
}

TEST_F(MeshLists, AJointedObjectMovesItsAnchor) {
  cMesh* arm = Hinged(Object("machine"), "arm");
  auto* physics = dynamic_cast<XPhysis_Object*>(arm->GetPhysics());
  physics->setJointAnchor({0, 0, 0});
  Moves().add({physics, far, goal, 20.0f, "first"});
  Moves().update(0.25f);
  EXPECT_NEAR(physics->getJointAnchor().x, 5.0f, 1e-5);
  Moves().update(0.25f);
  Moves().update(0.25f);
  EXPECT_EQ(Int("first"), 1);
}

TEST_F(MeshLists, StaleMovesAreDropped) {
  // The moving object is destroyed.
  Moves().add({ball, far, goal, 1.0f, "first"});
  delete ball;
  Moves().update(0.25f);
  EXPECT_TRUE(Moves().getMoves().empty());

  // The target's object is collected, or no longer holds the mesh.
  XPhysis_Ball* other = Ball("other");
  cObjectEntry* temporary = Object("temporary");
  cMesh* mark = BoxMesh(temporary, "mark", {0, 0, 0}, {1, 1, 1});
  Moves().add({other, mark, temporary, 1.0f, "first"});
  Moves().update(0.25f);
  ASSERT_EQ(Moves().getMoves().size(), 1u);
  Objects().ClearUp(temporary);
  Objects().GC();
  Moves().update(0.25f);
  EXPECT_TRUE(Moves().getMoves().empty());
  Moves().add({other, far, nullptr, 1.0f, "first"});
  Moves().add({Ball("third"), spot, Object("unrelated"), 1.0f, "first"});
  Moves().update(0.25f);
  EXPECT_TRUE(Moves().getMoves().empty());
  EXPECT_EQ(Int("first"), 0);
}

TEST_F(MeshLists, FinishedAnimationsCallBackOnce) {
  cObjectEntry* figure = Object("figure");
  auto* bone = new cMeshBone(figure);
  figure->SetMeshBone(bone);
  cObjectEntry* silent = Object("silent");
  silent->SetMeshBone(new cMeshBone(silent));
  cObjectEntry* still = Object("still");
  still->SetMeshBone(new cMeshBone(still));
  still->GetMeshBone()->getAnimationControl()->clearFinished();
  XMLEventMeshAnimList& anims = *script->getAnimList();
  anims.add({figure, "second"});
  anims.add({figure, "first"});  // replaces the callback
  anims.add({silent, ""});
  anims.add({still, "second"});
  anims.add({Object("boneless"), "second"});
  ASSERT_EQ(anims.getAnims().size(), 4u);
  bone->getAnimationControl()->clearFinished();
  anims.update(0.0f);
  EXPECT_EQ(Int("first"), 0);
  EXPECT_EQ(anims.getAnims().size(), 3u) << "the silent one went without a call";

  bone->getAnimationControl()->setFinished();
  anims.update(0.0f);
  EXPECT_EQ(Int("first"), 1);
  EXPECT_EQ(Int("second"), 0);
  anims.update(0.0f);
  EXPECT_EQ(Int("first"), 1);

  // A collected object leaves the list.
  Objects().ClearUp(still);
  Objects().GC();
  anims.update(0.0f);
  EXPECT_EQ(anims.getAnims().size(), 1u);
  anims.remove(Objects().Search("boneless"));
  EXPECT_TRUE(anims.getAnims().empty());
}

// --- the demo table's flippers ---

TEST_F(MeshCommands, TheDemoSwitchesTheFlippersOnForAGame) {
  cObjectEntry* flippers = Object("flipper");
  BoxMesh(flippers, "kar01", {0, 0, -0.5f}, {6, 1, 0.5f}, 4, MESH_PHYSICS_DYNAMICS);
  BoxMesh(flippers, "kar02", {-6, 0, -0.5f}, {0, 1, 0.5f}, 5, MESH_PHYSICS_DYNAMICS);
  flippers->RecreatePhysics(&world);
  AddDemoScript();
  script = std::make_unique<XMLEventBase>(kernel, "script/demo/demo");
  BPhysis_Registry* registry = world.getRegistry();
  ASSERT_EQ(registry->getLeftFlippers().size(), 1u);
  ASSERT_EQ(registry->getRightFlippers().size(), 1u);
  EXPECT_EQ(registry->kickFlippers(0), 0) << "the keys do nothing before a game";

  script->fireEvent("NEW_GAME");
  EXPECT_EQ(registry->getLeftFlippers().front()->mode, 1);
  EXPECT_EQ(registry->getRightFlippers().front()->mode, 1);
  EXPECT_EQ(registry->kickFlippers(0), 1);
  EXPECT_EQ(registry->kickFlippers(1), 1);

  script->fireEvent("game_over");
  EXPECT_EQ(registry->getLeftFlippers().front()->mode, 0);
  EXPECT_EQ(registry->kickFlippers(1), 0);
}

}  // namespace
