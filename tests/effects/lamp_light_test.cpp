// Lamp lights over light-list files in memory, and the lamp lightmap
// renderer without drawing: construction from a loading thread, receiving
// meshes, the base texture, lamp states and the target rebuilds.
#include "effects/lamp_light.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/lamp_lightmap.h"
#include "kernel/thread_task.h"
#include "lightmap_test_support.h"
#include "model/atlas_item.h"

namespace zqv::effects_test {
namespace {

// --- lamp lights ---

TEST_F(LampKernel, BigLampNamesGiveLampIndexAndFileName) {
  struct Case {
    const char* mesh;
    const char* prefix;
    int32_t index;
    const char* file;
  };
  const Case cases[] = {
      {"biglamp105", "lightmap", 5, "lightmap05"},  {"biglamp255", "lightmap", 155, "lightmap155"},
      {"biglamp100", "lightmap", 0, "lightmap00"},  {"biglamp100", "env", 0, "env00"},
      {"biglamp7", "lightmap", -93, "lightmap-93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh);
    cLampLight light("script/table", c.prefix, BigLamp(c.mesh), nullptr);
    EXPECT_EQ(light.m_lampIndex, c.index);
    EXPECT_EQ(light.m_fileName, c.file);
    // No light-list file: one default part over the whole lightmap.
    ASSERT_EQ(light.m_parts.size(), 1u);
    EXPECT_EQ(light.m_parts[0]->m_imageName, c.file);
    EXPECT_EQ(std::vector<float>(light.m_parts[0]->m_rect, light.m_parts[0]->m_rect + 4),
              (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(light.m_vertexList, nullptr);
    EXPECT_EQ(light.m_colourMode, 0);
  }
}

TEST_F(LampKernel, OnlyBigLampsWithANumberReadALightList) {
  cLampLight lamp("script/table", "lightmap", Mesh("biglamp105", kLampDeviceLamp), nullptr);
  EXPECT_TRUE(lamp.m_parts.empty()) << "a \"lamp\" mesh has no parts";
  EXPECT_TRUE(lamp.m_fileName.empty());
  EXPECT_EQ(lamp.m_lampIndex, kNoLampIndex);
  cLampLight unnamed("script/table", "lightmap", BigLamp("bulb105"), nullptr);
  EXPECT_EQ(unnamed.m_lampIndex, INT_MIN) << "never a real lamp index";
  EXPECT_TRUE(unnamed.m_parts.empty());
  EXPECT_TRUE(unnamed.m_fileName.empty());
  cLampLight none("script/table", "lightmap", nullptr, nullptr);
  EXPECT_TRUE(none.m_parts.empty());
}

TEST_F(LampKernel, LightListPartsAtlasItemsTexturesAndTheVertexList) {
  Atlas("first", {"glowA", "glowB"});
  Atlas("second", {"glowC"});
  cTexture* plain = Texture("plainGlow");
  LightList("table", "lightmap12",
            "<lights>"
            "<part file=\"glowA\" x=\"0.1\" y=\"0.2\" z=\"0.3\" w=\"0.4\"/>"
            "<part file=\"glowC\" x=\"0\" y=\"0\" z=\"1\" w=\"1\"/>"   // another atlas texture
            "<part file=\"glowB\" x=\"0.5\" y=\"0.5\" w=\"1\"/>"       // no z: skipped
            "<other file=\"glowB\" x=\"0\" y=\"0\" z=\"1\" w=\"1\"/>"  // not a part
            "<part file=\"plainGlow\" x=\"0\" y=\"0\" z=\"0.5\" w=\"0.5\"/>"
            "<part x=\"0\" y=\"0\" z=\"1\" w=\"1\"/>"  // no file
            "<part file=\"glowB\" x=\"0.5\" y=\"0.6\" z=\"0.7\" w=\"0.8\"/>"
            "</lights>");
  cLampLight light("script/table", "lightmap", BigLamp("biglamp112"), nullptr);
  ASSERT_EQ(light.m_parts.size(), 5u);
  const char* names[] = {"glowA", "glowC", "plainGlow", "", "glowB"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(light.m_parts[i]->m_imageName, names[i]) << i;
  EXPECT_EQ(light.m_parts[0]->m_atlasItem, kernel->m_manAtlasMap->FindItem("glowA"));
  EXPECT_EQ(light.m_parts[0]->m_rect[3], 0.4f);
  EXPECT_EQ(light.m_parts[2]->m_atlasItem, nullptr);
  EXPECT_EQ(light.m_parts[2]->m_texture, plain);
  EXPECT_EQ(light.m_parts[3]->m_atlasItem, nullptr) << "a part without a file draws nothing";
  EXPECT_EQ(light.m_parts[3]->m_texture, nullptr);

  // Only the quads on the first part's atlas texture: glowA and glowB.
  ASSERT_NE(light.m_vertexList, nullptr);
  EXPECT_EQ(light.m_vertexList->texture, light.m_parts[0]->m_atlasItem->texture);
  ASSERT_EQ(light.m_vertexList->vertices.size(), 8u);
  EXPECT_FLOAT_EQ(light.m_vertexList->vertices[4].x, 2 * 0.5f - 1);
  EXPECT_FLOAT_EQ(light.m_vertexList->vertices[4].y, -(2 * 0.6f - 1));
  EXPECT_EQ(light.m_vertexList->vertices[0].a, 1.0f) << "white";
  EXPECT_EQ(light.m_vertexList->shader, nullptr);
}

TEST_F(LampKernel, AListWithoutPartsGivesNoPartsAndNoVertexList) {
  LightList("table", "lightmap03", "<lights><light file=\"x\" x=\"0\" y=\"0\" z=\"1\" w=\"1\"/></lights>");
  LightList("env", "lightmap04", "<lights/>");
  cLampLight light("script/table", "lightmap", BigLamp("biglamp103"), nullptr);
  EXPECT_TRUE(light.m_parts.empty()) << "the file loaded: no default part";
  EXPECT_EQ(light.m_vertexList, nullptr);
  cLampLight empty("script/env", "lightmap", BigLamp("biglamp104"), nullptr);
  EXPECT_TRUE(empty.m_parts.empty());
}

TEST_F(LampKernel, CombinedSubstitutesOnlyWhenTheImageIsNotLoaded) {
  cTexture* combined = Texture("lightmap_base_combine");
  cTexture* light = Texture("light_combine");
  cLampLightPart missing("lightmap155", 0, 0, 1, 1);
  EXPECT_EQ(missing.m_texture, combined);
  EXPECT_EQ(missing.m_substituted, 1);
  cLampLightPart env("xenv155x", 0, 0, 1, 1);
  EXPECT_EQ(env.m_texture, light);
  EXPECT_EQ(env.m_substituted, 1);
  cLampLightPart other("lightmap154", 0, 0, 1, 1);
  EXPECT_EQ(other.m_texture, nullptr);
  EXPECT_EQ(other.m_substituted, 0);

  cTexture* own = Texture("lightmap155");
  cLampLightPart loaded("lightmap155", 0, 0, 1, 1);
  EXPECT_EQ(loaded.m_texture, own) << "a loaded texture of that name is used unchanged";
  EXPECT_EQ(loaded.m_substituted, 0);
}

TEST_F(LampKernel, TheDemoTablesLightListsShowTheAtlasLamp) {
  for (const char* name : {"demo_atlas.png", "demo_atlas.xml"}) {
    const std::string bytes = test2d::ReadSourceFile(std::string("content/texture/demo/") + name);
    files.Add(std::string("texture/demo/") + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  ASSERT_NE(kernel->m_manAtlasMap->Load("texture/demo/", "demo_atlas", 0), nullptr);
  for (int32_t lamp = 1; lamp <= 6; ++lamp) {
    const std::string file = "lightmap0" + std::to_string(lamp);
    SCOPED_TRACE(file);
    files.Add("script/demo/" + file + ".xml", test2d::ReadSourceFile("content/script/demo/" + file + ".xml"));
    cLampLight light("script/demo", "lightmap", BigLamp("biglamp10" + std::to_string(lamp)), nullptr);
    ASSERT_EQ(light.m_parts.size(), 1u);
    EXPECT_EQ(light.m_parts[0]->m_atlasItem, kernel->m_manAtlasMap->FindItem("lamp"));
    const float* r = light.m_parts[0]->m_rect;
    EXPECT_TRUE(r[0] >= 0 && r[0] < r[2] && r[2] <= 1 && r[1] >= 0 && r[1] < r[3] && r[3] <= 1);
    ASSERT_NE(light.m_vertexList, nullptr);
    EXPECT_EQ(light.m_vertexList->vertices.size(), 4u);
  }
}

// --- the renderer ---

class Lightmaps : public LampKernel {
 protected:
  // Made on the test's (main) thread.
  std::unique_ptr<cLampLightmap> Make(const std::string& name = "table") {
    return std::make_unique<cLampLightmap>(kernel, name);
  }
  bool Marked(cRenderTarget* target) { return target != nullptr && target->IsMarkedForClearUp(); }
};

TEST_F(Lightmaps, BuiltOnALoadingThreadWithTheTargetsMadeOnTheMainThread) {
  ASSERT_TRUE(XThreadTask::IsMainThread());
  std::atomic<bool> built{false};
  std::unique_ptr<cLampLightmap> map;
  std::thread loader([&] {
    map = Make("table");
    built = true;
  });
  // The loader waits for the main thread's targets.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(built) << "construction did not wait for the main thread";
  while (!built) {
    XThreadTask::RunQueued(true);
    std::this_thread::yield();
  }
  loader.join();
  cRenderTarget* target = map->GetTarget(0);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(SizeOf(target), std::make_pair(512, 512));
  EXPECT_EQ(target->GetName().rfind("_lightMapRT[0x", 0), 0u) << target->GetName();
  EXPECT_EQ(map->GetTarget(1), nullptr);
  EXPECT_EQ(map->GetTarget(2), nullptr);
  EXPECT_EQ(map->GetLightmapTexture(), target->GetColorTexture());
  ASSERT_NE(map->GetDirtTarget(), nullptr);
  EXPECT_EQ(SizeOf(map->GetDirtTarget()), std::make_pair(128, 128));
  EXPECT_EQ(map->GetDirtTarget()->GetName().rfind("_lightMapDirtRT[0x", 0), 0u);
  EXPECT_EQ(map->GetDirtTexture(), map->GetDirtTarget()->GetColorTexture());
  // The construction values.
  EXPECT_EQ(map->m_prefix, "lightmap");
  EXPECT_EQ(map->m_playfieldOrientation, -1);
  EXPECT_EQ(map->m_ballLightQuality, 1);
  EXPECT_EQ(map->m_lampBrightness, 1.0f);
  EXPECT_EQ(map->m_pointLights.bucket_count() >= 8, true);

  cRenderTarget* dirt = map->GetDirtTarget();
  map.reset();
  EXPECT_TRUE(Marked(target)) << "released to the manager's collection";
  EXPECT_TRUE(Marked(dirt));
}

TEST_F(Lightmaps, ReceivingMeshesShowTheLightmapInSlotOne) {
  auto map = Make();
  cTexture* lightmap = map->GetTarget(0)->GetColorTexture();
  cObjectEntry object;
  cMesh* first = Mesh("floor", 0, &object);
  cMesh* second = Mesh("wall", 0, &object);
  first->Next = second;
  object.SetFirstMesh(first);

  map->AddMesh(first);
  map->AddMesh(first);
  map->AddMesh(nullptr);
  EXPECT_EQ(first->GetTexture(1), lightmap) << "the lightmap before the first update";
  EXPECT_EQ(map->GetMeshes().size(), 2u);
  map->AddMeshes(&object);
  EXPECT_EQ(map->ApplyLightmapTexture(), 4);
  map->RemoveMesh(first);
  EXPECT_EQ(map->GetMeshes(), (std::vector<cMesh*>{second})) << "one call takes every entry";
  EXPECT_EQ(first->GetTexture(1), nullptr);
  map->RemoveMesh(nullptr);
  map->AddMeshes(&object);
  map->RemoveMeshes(&object);
  EXPECT_TRUE(map->GetMeshes().empty());
  map->AddMeshes(&object);
  map->RemoveAllMeshes();
  EXPECT_TRUE(map->GetMeshes().empty());
  EXPECT_EQ(second->GetTexture(1), nullptr);
  EXPECT_EQ(lightmap->GetRefCount() >= 1, true);
}

TEST_F(Lightmaps, LampLightsOfAnObjectAndTheirStates) {
  auto map = Make("env");
  cObjectEntry object;
  cMesh* big = Mesh("biglamp110", kLampDeviceBigLamp, &object);
  cMesh* glow = Mesh("glowlamp1", kLampDeviceGlowLamp, &object);
  cMesh* lamp = Mesh("lamp2", kLampDeviceLamp, &object);
  cMesh* other = Mesh("biglamp111", kLampDeviceBigLamp, &object);
  big->Next = glow;
  glow->Next = lamp;
  lamp->Next = other;
  object.SetFirstMesh(big);
  LightList("env", "lightmap10", "<l/>");
  map->AddLampLights(&object);
  map->m_prefix = "env";
  map->AddLampLight(Mesh("biglamp110", kLampDeviceBigLamp), nullptr);
  ASSERT_EQ(map->GetLampLights().size(), 4u) << "big lamps and lamps, not glow lamps";
  EXPECT_EQ(map->GetLampLights()[0]->m_mesh, big);
  EXPECT_EQ(map->GetLampLights()[1]->m_mesh, lamp);
  EXPECT_EQ(map->GetLampLights()[0]->m_fileName, "lightmap10");
  EXPECT_EQ(map->GetLampLights()[3]->m_fileName, "env10") << "the prefix counts for later lamps";

  map->SetLampLightState(12345, 3, 1, 1, 1);
  for (const cLampLight* light : map->GetLampLights()) EXPECT_EQ(light->m_colourMode, 0);
  map->SetLampLightState(10, 3, 0.25f, 0.5f, 0.75f);
  EXPECT_EQ(map->GetLampLights()[0]->m_colourMode, 3);
  EXPECT_EQ(map->GetLampLights()[3]->m_blue, 0.75f);
  EXPECT_EQ(map->GetLampLights()[2]->m_colourMode, 0) << "lamp 11";
}

TEST_F(Lightmaps, TheBaseTextureIsHeldByOneReference) {
  auto map = Make();
  cTexture* base = Texture("baked");
  const int32_t before = base->GetRefCount();
  map->SetTexture(base);
  map->SetTexture(base);
  EXPECT_EQ(base->GetRefCount(), before + 1);
  map->SetTexture(nullptr);
  EXPECT_EQ(base->GetRefCount(), before);
  EXPECT_EQ(map->GetBaseTexture(), nullptr);
  map->SetTexture(base);
  map.reset();
  EXPECT_EQ(base->GetRefCount(), before) << "released with the renderer";
}

TEST_F(Lightmaps, TargetsAreRebuiltOnlyForAnotherSize) {
  auto map = Make();
  cMesh* floor = Mesh("floor", 0);
  map->AddMesh(floor);
  cRenderTarget* first = map->GetTarget(0);
  const std::string firstName = first->GetName();
  floor->SetTexture(1, nullptr);
  map->CreateTargets(512);
  EXPECT_EQ(map->GetTarget(0), first);
  EXPECT_FALSE(Marked(first));
  EXPECT_EQ(floor->GetTexture(1), first->GetColorTexture()) << "only re-applied";

  map->CreateTargets(128);
  cRenderTarget* second = map->GetTarget(0);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Marked(first));
  EXPECT_NE(second->GetName(), firstName);
  EXPECT_EQ(SizeOf(second), std::make_pair(128, 128));
  EXPECT_EQ(floor->GetTexture(1), second->GetColorTexture());
  map->RemoveAllMeshes();
}

TEST_F(Lightmaps, ConstructionLoadsTheLampShadersAndNeutralColourCorrection) {
  ContentShaders({"colorcorrection", "deffered_sphare_base", "postolight"});
  auto map = Make();
  cManShader* shaders = kernel->m_manShader;
  for (const char* name : {"colorcorrection", "deffered_sphare_base", "postolight"}) {
    EXPECT_NE(shaders->Search(name), nullptr) << name;
  }
  for (const char* name : {"colorcorrection", "deffered_sphare_base"}) {
    cShader* shader = shaders->Search(name);
    float contrast = 0.0f;
    ASSERT_NE(shader->findVariable("Contrast"), nullptr) << name;
    shader->findVariable("Contrast")->getFloat(&contrast, 0);
    EXPECT_EQ(contrast, 1.0f) << name;
  }
}

TEST_F(Lightmaps, TheBallTrackLeavesAMarkEveryStepOfAFastBallOnly) {
  auto map = Make();
  // Without dirt nothing moves.
  map->TrackBall(VECTOR3{0.5f, 0.5f, 30.0f});
  EXPECT_EQ(map->m_trackHead.x, 0.0f);

  map->m_dirtAmount = 0.5f;
  map->m_trackHead = VECTOR3{0.32f, 0.5f, 30.0f};
  map->TrackBall(VECTOR3{0.0f, 0.5f, 30.0f});
  ASSERT_EQ(map->m_ballMarks.size(), 5u);
  const float expected[5] = {0.27f, 0.22f, 0.17f, 0.12f, 0.07f};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(map->m_ballMarks[i].x, expected[i], 1e-5f) << i;
  EXPECT_EQ(map->m_ballMarksPending, 1);
  EXPECT_EQ(map->m_trackHead.x, 0.0f);

  // A slow ball moves the head without marks; so does a jump of 100.
  map->m_ballMarks.clear();
  map->m_trackHead = VECTOR3{0.32f, 0.5f, 20.0f};
  map->TrackBall(VECTOR3{0.0f, 0.5f, 20.0f});
  EXPECT_TRUE(map->m_ballMarks.empty());
  EXPECT_EQ(map->m_trackHead.x, 0.0f);
  map->TrackBall(VECTOR3{0.0f, 200.0f, 30.0f});
  EXPECT_TRUE(map->m_ballMarks.empty());
  EXPECT_EQ(map->m_trackHead.y, 200.0f);
}

}  // namespace
}  // namespace zqv::effects_test
