// The object manager: entries created and loaded once by name, the folder
// order, failed attempts, loads racing on two threads, reference errors,
// and the fields the drawing code meets through (current mesh, line batch,
// the render device's hooks).
#include "model/object_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/draw_device.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "model/device_hooks.h"
#include "object_fixture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

std::string Line(LogLevel level, const char* tag, const std::string& text) {
  return cXDebug::BuildLine(level, tag, text.c_str());
}

struct ObjectManagerTest : testing::Test {
  FakeModelReader reader;
  std::unique_ptr<ReaderScope> scope;
  std::unique_ptr<cManObject> objects;

  void SetUp() override {
    scope = std::make_unique<ReaderScope>(&reader);
    objects = std::make_unique<cManObject>();
  }
  void TearDown() override {
    objects.reset();
    scope.reset();
  }
};

TEST_F(ObjectManagerTest, SecondLoadReturnsTheSameEntryAndReadsOnce) {
  reader.folders["table/"] = {1, {"flipper"}, false};
  LogCapture log(LOG_TRACE);
  cObjectEntry* first = objects->Load("table/", "flippers", "", 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "flippers") << "the file name when no registration name is given";
  EXPECT_EQ(first->GetFolder(), "table/");
  EXPECT_TRUE(first->IsStatic());
  EXPECT_EQ(objects->Search("flippers"), first);

  EXPECT_EQ(objects->Load("elsewhere/", "flippers", "", 0, 0), first) << "whatever folder the caller gives";
  EXPECT_EQ(reader.Calls(), (std::vector<std::string>{"table/flippers"}));
  EXPECT_EQ(
      LogCapture::Count(log.Take(), Line(LOG_WARNING, "cManagerThreadSafe", "Already loaded [flippers], skipped...")),
      1u);

  // Registered under another name, the same file is read again.
  cObjectEntry* renamed = objects->Load("table/", "flippers", "left_flippers", 7, 0);
  ASSERT_NE(renamed, nullptr);
  EXPECT_NE(renamed, first);
  EXPECT_EQ(renamed->GetName(), "left_flippers");
  EXPECT_EQ(renamed->GetCreationValue(), 7) << "the kind word";
  EXPECT_EQ(reader.kinds.back(), 0) << "the kind word is set only when the entry is registered";
}

TEST_F(ObjectManagerTest, CallersFolderFirstThenTheSearchFolders) {
  reader.folders["shared/"] = {1, {"from_shared"}, false};
  reader.folders["mine/"] = {1, {"from_mine"}, false};
  objects->AddSearchFolder("missing/");
  objects->AddSearchFolder("shared/");

  cObjectEntry* own = objects->Load("mine/", "bumper", "", 0, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->GetMesh("from_mine"), nullptr) << "present in both: read from the caller's folder";
  EXPECT_EQ(reader.Calls(), (std::vector<std::string>{"mine/bumper"}));

  cObjectEntry* found = objects->Load("nowhere/", "ramp", "", 0, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(reader.Calls(), (std::vector<std::string>{"mine/bumper", "nowhere/ramp", "missing/ramp", "shared/ramp"}));
  EXPECT_NE(found->GetMesh("from_shared"), nullptr);
  EXPECT_EQ(found->GetFolder(), "nowhere/") << "the caller's folder is the path";
  EXPECT_EQ(found->GetSharedBufferIndex(), 2) << "one slot per attempt";
}

TEST_F(ObjectManagerTest, AFailedAttemptLeavesNothingBesideTheNextOne) {
  reader.folders["broken/"] = {0, {"truncated_a", "truncated_b"}, true};
  reader.folders["good/"] = {1, {"whole"}, false};
  objects->AddSearchFolder("good/");
  const size_t before = LiveBufferCount();

  cObjectEntry* entry = objects->Load("broken/", "spinner", "", 0, 0);
  ASSERT_NE(entry, nullptr);
  std::vector<std::string> names;
  for (const cMesh* mesh = entry->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) names.push_back(mesh->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"whole"}));
  EXPECT_EQ(entry->GetMesh("truncated_a"), nullptr);
  EXPECT_EQ(entry->GetMeshBone(), nullptr) << "the failed attempt's skeleton went with it";

  objects->ClearUp(entry);
  objects->GC();
  EXPECT_EQ(objects->Search("spinner"), nullptr);
  EXPECT_EQ(LiveBufferCount(), before);
}

TEST_F(ObjectManagerTest, NoFolderYieldsTheModel) {
  reader.folders["broken/"] = {0, {"half"}, false};
  LogCapture log(LOG_INFO);
  const size_t before = LiveBufferCount();
  EXPECT_EQ(objects->Load("broken/", "gate", "", 0, 0), nullptr);
  EXPECT_EQ(objects->Load("broken/", "gate", "", 0, 0), nullptr) << "a failed name stays free for another try";
  EXPECT_EQ(reader.Calls().size(), 2u);
  objects->GC();
  EXPECT_EQ(LiveBufferCount(), before) << "the failed entries are deleted by the collection";
  EXPECT_EQ(LogCapture::Count(log.Take(), Line(LOG_INFO, "cManagerThreadSafe", "Failed gate")), 2u);
}

TEST_F(ObjectManagerTest, TwoThreadsLoadingOneNameReadItOnce) {
  reader.folders["table/"] = {1, {"body"}, false};
  reader.delay = std::chrono::milliseconds(50);
  cObjectEntry* results[2] = {};
  std::thread first([&] { results[0] = objects->Load("table/", "kicker", "", 0, 0); });
  std::thread second([&] { results[1] = objects->Load("table/", "kicker", "", 0, 0); });
  first.join();
  second.join();
  ASSERT_NE(results[0], nullptr);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(reader.Calls().size(), 1u);
}

TEST_F(ObjectManagerTest, CreateRegistersAnEmptyEntryOnce) {
  LogCapture log(LOG_WARNING);
  cObjectEntry* created = objects->Create("openvr_obj_controller", 0);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetFirstMesh(), nullptr);
  EXPECT_EQ(created->GetFolder(), "");
  EXPECT_TRUE(created->IsStatic());
  EXPECT_EQ(objects->Create("openvr_obj_controller", 0), created);
  EXPECT_EQ(objects->Load("x/", "openvr_obj_controller", "", 0, 0), created) << "one registry for both";
  EXPECT_TRUE(reader.Calls().empty());
  EXPECT_EQ(LogCapture::Count(log.Take(), "Already loaded [openvr_obj_controller], skipped..."), 2u);
}

TEST_F(ObjectManagerTest, ReferencesAndCollection) {
  LogCapture log(LOG_FATAL);
  cObjectEntry* entry = objects->Create("line_mesh", 0);
  entry->RefSub();
  EXPECT_EQ(entry->GetRefCount(), 0) << "kept at 0";
  EXPECT_NE(log.Take().find(Line(LOG_FATAL, "cShaderEx", "RefSub [line_mesh]")), std::string::npos);

  // Releasing references never frees a static entry; a clean-up does.
  entry->RefAdd();
  entry->RefSub();
  objects->GC();
  EXPECT_EQ(objects->Search("line_mesh"), entry);
  entry->RefAdd();
  objects->ClearUpByName("line_mesh");
  objects->GC();
  EXPECT_EQ(objects->Search("line_mesh"), entry) << "still referenced";
  entry->RefSub();
  objects->GC();
  EXPECT_EQ(objects->Search("line_mesh"), nullptr);
}

TEST_F(ObjectManagerTest, DrawingFieldsStartEmpty) {
  EXPECT_EQ(objects->GetDrawQueryList(), nullptr);
  EXPECT_EQ(objects->GetCurrentMesh(), nullptr);
  EXPECT_FALSE(objects->GetTextureDebug()) << "the application does not register \"texdebug\"";
  EXPECT_EQ(objects->GetNormalsLineBatch(), nullptr) << "no line batch maker registered";
}

TEST_F(ObjectManagerTest, DeletedMeshClearsTheCurrentMesh) {
  cXKernel* kernel = GetKernel();
  kernel->m_manObject = objects.get();
  cObjectEntry* entry = objects->Create("drawn", 0);
  entry->AddMesh("board", nullptr);
  cMesh* mesh = entry->GetMesh("board");
  sMeshRenderState::Write(mesh->RenderState->ZOrder, 3);
  objects->SetCurrentMesh(mesh);

  sDrawnMesh drawn;
  ASSERT_TRUE(GetDrawnMeshOf(kernel, &drawn));
  EXPECT_EQ(drawn.name, "board");
  EXPECT_EQ(drawn.parent, entry);
  EXPECT_EQ(drawn.parentName, "drawn");
  EXPECT_EQ(drawn.order, 3);

  // The render device asks through its hook.
  cXD3D device(kernel);
  InstallObjectDeviceHooks(&device);
  sDrawnMesh hooked;
  ASSERT_NE(device.Hooks().drawnMesh, nullptr);
  EXPECT_TRUE(device.Hooks().drawnMesh(kernel, &hooked));
  EXPECT_EQ(hooked.name, "board");

  objects->ClearUp(entry);
  objects->GC();
  EXPECT_EQ(objects->GetCurrentMesh(), nullptr);
  EXPECT_FALSE(GetDrawnMeshOf(kernel, &drawn));
  kernel->m_manObject = nullptr;
}

TEST_F(ObjectManagerTest, TextureDebugKeepsTheErrorTextureLoaded) {
  // A 1 x 1 red TGA as "texture/xerror".
  const unsigned char tga[22] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 0, 0, 255, 255};
  cFileMan_MemData::RegisterCopy("texture/xerror.tga", std::string(reinterpret_cast<const char*>(tga), sizeof tga));
  cXKernel* kernel = GetKernel();
  cManTexture textures;
  kernel->m_manObject = objects.get();
  kernel->m_manTexture = &textures;

  LoadTextureDebug(kernel);
  EXPECT_EQ(textures.Search("xerror"), nullptr) << "flag clear: nothing loaded";
  objects->SetTextureDebug(true);
  LoadTextureDebug(kernel);
  cTexture* error = textures.Search("xerror");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetFolder(), "texture/");
  EXPECT_TRUE(error->IsStatic());

  kernel->m_manTexture = nullptr;
  kernel->m_manObject = nullptr;
  cFileMan_MemData::Unregister("texture/xerror.tga");
}

}  // namespace
