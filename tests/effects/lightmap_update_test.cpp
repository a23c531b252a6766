// The lamp lightmap update without drawing: the light array, the choice of
// sprite, program, colour and alpha code per lamp, the playfield mappings,
// and the uniforms handed to the deferred-sphere programs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/lamp_light.h"
#include "effects/lamp_lightmap.h"
#include "gfx/camera_manager.h"
#include "gfx/shader.h"
#include "lightmap_test_support.h"
#include "math/vector.h"

namespace zqv::effects_test {
namespace {

class LightmapUpdate : public LampKernel {
 protected:
  void SetUp() override {
    LampKernel::SetUp();
    kernel->m_manCamera = new cManCamera(kernel);
    kernel->m_manCamera->Push(cManCamera::PUSH_COPY, 1);
    map = std::make_unique<cLampLightmap>(kernel, "table");
  }
  void TearDown() override {
    map.reset();
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
    LampKernel::TearDown();
  }
  // A big lamp (or another device) of the renderer with its intensity word
  // and a box around centre.
  cLampLight* Lamp(int32_t number, int32_t intensity, VECTOR3 centre, int32_t device = kLampDeviceBigLamp) {
    cMesh* mesh = Mesh("biglamp" + std::to_string(number), device);
    sMeshRenderState::Write(mesh->RenderState->Opacity, intensity);
    mesh->LocalBounds.Set({centre.x - 1, centre.y - 1, centre.z - 1}, {centre.x + 1, centre.y + 1, centre.z + 1});
    return map->AddLampLight(mesh, nullptr);
  }
  void Balls(std::initializer_list<VECTOR3> balls) {
    map->m_ballCount = 0;
    for (const VECTOR3& b : balls) map->m_ballPos[map->m_ballCount++] = VECTOR4(b.x, b.y, b.z, 0);
  }
  std::vector<int32_t> ArrayLamps() const {
    std::vector<int32_t> lamps;
    for (const sLightRecord& record : map->GetLightRecords()) lamps.push_back(record.lampIndex);
    return lamps;
  }
  // The value of an int uniform of a registered shader (-999 without it).
  int32_t IntOf(const char* shader, const char* name) {
    cShader* found = kernel->m_manShader->Search(shader);
    cShaderVariable* variable = found != nullptr ? found->findVariable(name) : nullptr;
    int32_t value = -999;
    if (variable != nullptr) variable->getInt(&value, 0);
    return value;
  }
  VECTOR4 Vector(const char* shader, const char* name, int32_t index) {
    VECTOR4 value(-1, -1, -1, -1);
    kernel->m_manShader->Search(shader)->findVariable(name)->getFloat4(&value.x, index);
    return value;
  }

  std::unique_ptr<cLampLightmap> map;
};

// --- the light array ---

TEST_F(LightmapUpdate, TheLightArrayHoldsLitBigLampsNearestToTheBallsFirst) {
  Lamp(110, 255, {0, 0, 0});                    // 10
  Lamp(111, 0, {5, 0, 0});                      // 11: dark
  Lamp(112, 128, {0, 0, 50});                   // 12
  Lamp(113, 255, {0, 0, 20}, kLampDeviceLamp);  // 13: a "lamp" mesh never enters
  Lamp(255, 64, {500, 500, 500});               // 155: the fixed lamp
  Lamp(114, 255, {0, 0, 50});                   // 14: as far as 12
  map->BuildLightArray();
  EXPECT_EQ(ArrayLamps(), (std::vector<int32_t>{10, 12, 155, 14})) << "no balls: lamp order";
  for (const sLightRecord& record : map->GetLightRecords()) EXPECT_EQ(record.distance, 1000.0f);
  EXPECT_EQ(map->m_lightCount, 4);
  // Lamp 155 sits at its fixed place, raised like every centre.
  EXPECT_EQ(map->m_lightArray[2].x, -108.0f);
  EXPECT_FLOAT_EQ(map->m_lightArray[2].y, 231.2f);
  EXPECT_EQ(map->m_lightArray[2].z, 106.0f);
  EXPECT_FLOAT_EQ(map->m_lightArray[2].w, 64 / 255.0f) << "the array keeps the full intensity";
  EXPECT_FLOAT_EQ(map->m_lightArray[0].y, 1.2f);
  EXPECT_FLOAT_EQ(map->m_lightArray[1].w, 128 / 255.0f);

  Balls({{0, 1.2f, 45}, {0, 1.2f, 100}});
  map->BuildLightArray();
  EXPECT_EQ(ArrayLamps(), (std::vector<int32_t>{12, 14, 10, 155})) << "nearest first, ties in lamp order";
  EXPECT_FLOAT_EQ(map->GetLightRecords()[0].distance, 5.0f);
  EXPECT_FLOAT_EQ(map->GetLightRecords()[2].distance, 45.0f);
  Balls({{0, 1.2f, 0}});
  map->BuildLightArray();
  EXPECT_EQ(map->GetLightRecords()[0].distance, 0.0f) << "a ball at the centre";
}

TEST_F(LightmapUpdate, OnlyTheFortyNearestLampsAreKept) {
  for (int32_t i = 0; i < 45; ++i) Lamp(100 + i, 255, {0, 0, static_cast<float>(100 - i)});
  Balls({{0, 1.2f, 0}});
  map->BuildLightArray();
  ASSERT_EQ(map->m_lightCount, 40);
  EXPECT_EQ(map->GetLightRecords().front().lampIndex, 44);
  EXPECT_EQ(map->GetLightRecords().back().lampIndex, 5);
  EXPECT_FLOAT_EQ(map->m_lightArray[39].z, 95.0f);
}

// --- the lamp sprites ---

TEST_F(LightmapUpdate, TheNearestLampsGoToTheDeferredSphereWithTheirSlots) {
  ContentShaders({"deffered_sphare", "lightmaplamps", "lightmaplamps3"});
  for (const char* name : {"deffered_sphare", "lightmaplamps", "lightmaplamps3"}) {
    kernel->m_manShader->GetShader("shader/", name, 1);
  }
  map->FillShaderCache(kernel->m_manShader, false);
  Lamp(110, 255, {0, 0, 30});
  Lamp(111, 255, {0, 0, 10});
  Lamp(112, 255, {0, 0, 20});
  map->SetLampLightState(12, 3, 1, 1, 1);
  Balls({{0, 1.2f, 0}});
  map->m_ballLightQuality = 1;
  map->BuildLightArray();
  const sLampSpriteChoice far = map->ChooseLampSprite(0, 0.0);
  const sLampSpriteChoice nearest = map->ChooseLampSprite(1, 0.0);
  const sLampSpriteChoice second = map->ChooseLampSprite(2, 0.0);
  EXPECT_TRUE(nearest.found);
  EXPECT_EQ(nearest.shader, LAMP_SHADER_SPHERE);
  EXPECT_EQ(nearest.slot, 0);
  EXPECT_EQ(nearest.drawOrder, 1);
  EXPECT_FLOAT_EQ(nearest.alphaCode, 0.0f);
  EXPECT_EQ(second.shader, LAMP_SHADER_SPHERE);
  EXPECT_EQ(second.slot, 1);
  EXPECT_FLOAT_EQ(second.alphaCode, (3 * 64 + 1) / 255.0f);
  EXPECT_EQ(second.colour >> 24, 3u * 64u + 1u) << "the alpha code survives the quantisation";
  EXPECT_FALSE(far.found) << "quality 1: two lamps a ball";
  EXPECT_EQ(far.shader, LAMP_SHADER_LAMPS);
  EXPECT_EQ(far.drawOrder, 0);

  map->m_ballLightQuality = 2;
  EXPECT_EQ(map->ChooseLampSprite(0, 0.0).shader, LAMP_SHADER_SPHERE);
  map->m_ballLightQuality = 0;
  EXPECT_EQ(map->ChooseLampSprite(1, 0.0).shader, LAMP_SHADER_LAMPS);
}

TEST_F(LightmapUpdate, CachedLampProgramsDoNotOutliveTheirShaderManager) {
  ContentShaders({"deffered_sphare"});
  kernel->m_manShader->GetShader("shader/", "deffered_sphare", 1);
  map->FillShaderCache(kernel->m_manShader, false);
  ASSERT_NE(map->GetCachedShader(LAMP_SHADER_SPHERE), nullptr);

  // Any manager's end drops the cache (the pointers may have been its);
  // the live manager fills it again.
  delete new cManShader();
  EXPECT_EQ(map->GetCachedShader(LAMP_SHADER_SPHERE), nullptr);
  map->FillShaderCache(kernel->m_manShader, false);
  EXPECT_NE(map->GetCachedShader(LAMP_SHADER_SPHERE), nullptr) << "refilled from the live manager";
}

TEST_F(LightmapUpdate, ColourModesIntensityAndQuantisation) {
  Lamp(110, 255, {0, 0, 0});
  Lamp(111, 255, {0, 0, 0});
  Lamp(112, 255, {0, 0, 0});
  cLampLight* fixed = Lamp(255, 255, {0, 0, 0});
  map->SetLampLightState(10, 3, 0.5f, 0.5f, 0.5f);
  map->SetLampLightState(11, 2, 0, 0, 0);
  map->m_lampBrightness = 0.5f;
  map->BuildLightArray();

  map->m_lampBrightness = 1.0f;
  const sLampSpriteChoice own = map->ChooseLampSprite(0, 0.0);
  EXPECT_EQ(own.shader, LAMP_SHADER_LAMPS3);
  EXPECT_EQ(own.colour & 0xFFFFFFu, 0x7F7F7Fu) << "0.5 at intensity 1: bytes of 127";
  EXPECT_EQ(own.colour >> 24, 3u * 64u);

  // Lamp at position 1: phase = run time x 0.01 + 0.1. Run time 15 gives
  // 0.25: halfway from yellow to green.
  const sLampSpriteChoice cycle = map->ChooseLampSprite(1, 15.0);
  EXPECT_NEAR(cycle.red, 0.5f, 1e-5f);
  EXPECT_NEAR(cycle.green, 1.0f, 1e-5f);
  EXPECT_NEAR(cycle.blue, 0.0f, 1e-5f);
  const sLampSpriteChoice cycleLater = map->ChooseLampSprite(1, 15.0 + 100.0);
  EXPECT_NEAR(cycleLater.red, 0.5f, 1e-4f) << "one cycle per 100 seconds";

  const sLampSpriteChoice white = map->ChooseLampSprite(2, 0.0);
  EXPECT_EQ(white.colour, 0x00FFFFFFu) << "mode 0: white, code 0";

  map->m_lampBrightness = 0.25f;
  EXPECT_FLOAT_EQ(map->ChooseLampSprite(2, 0.0).intensity, 0.25f);
  EXPECT_FLOAT_EQ(map->ChooseLampSprite(3, 0.0).intensity, 0.5f) << "lamp 155: half, whatever the brightness";
  EXPECT_EQ(fixed->m_lampIndex, 155);

  // Exactly 0.001 after the scaling is not lit.
  const float one = static_cast<float>(1.0 / 255.0);
  float brightness = 0.001f / one;
  while (one * brightness < 0.001f) brightness = std::nextafter(brightness, 1.0f);
  while (one * brightness > 0.001f) brightness = std::nextafter(brightness, 0.0f);
  ASSERT_EQ(one * brightness, 0.001f);
  sMeshRenderState::Write(map->GetLampLights()[2]->m_mesh->RenderState->Opacity, 1);
  map->m_lampBrightness = brightness;
  EXPECT_FALSE(map->ChooseLampSprite(2, 0.0).lit);
  map->m_lampBrightness = std::nextafter(brightness, 1.0f);
  EXPECT_TRUE(map->ChooseLampSprite(2, 0.0).lit);
}

TEST_F(LightmapUpdate, ASubstitutedFirstPartPicksTheThunderPrograms) {
  ContentShaders({"deffered_sphare"});
  kernel->m_manShader->GetShader("shader/", "deffered_sphare", 1);
  map->FillShaderCache(kernel->m_manShader, false);
  Texture("lightmap_base_combine");
  cLampLight* combined = Lamp(255, 255, {0, 0, 0});  // "lightmap155": substituted
  ASSERT_EQ(combined->m_parts.size(), 1u);
  ASSERT_EQ(combined->m_parts[0]->m_substituted, 1);
  map->m_ballLightQuality = 0;  // no lamp counts as near a ball
  map->BuildLightArray();
  EXPECT_EQ(map->ChooseLampSprite(0, 0.0).shader, LAMP_SHADER_LAMPS_THUNDER);
  map->SetLampLightState(155, 1, 1, 1, 1);
  EXPECT_EQ(map->ChooseLampSprite(0, 0.0).shader, LAMP_SHADER_LAMPS3_THUNDER);
  Balls({{0, 0, 0}});
  map->m_ballLightQuality = 1;
  map->BuildLightArray();
  EXPECT_EQ(map->ChooseLampSprite(0, 0.0).shader, LAMP_SHADER_SPHERE_THUNDER);
  EXPECT_EQ(map->GetCachedShader(LAMP_SHADER_SPHERE_THUNDER), nullptr)
      << "not loaded: the lamp is queued with a null shader (the sprite manager's standard one)";

  cLampLight* parts = Lamp(120, 255, {0, 0, 0});
  LightList("table", "lightmap21", "<l/>");
  cLampLight* empty = Lamp(121, 255, {0, 0, 0});
  EXPECT_EQ(parts->m_parts.size(), 1u);
  EXPECT_TRUE(empty->m_parts.empty());
  EXPECT_TRUE(map->ChooseLampSprite(2, 0.0).lit);
  EXPECT_EQ(map->ChooseLampSprite(2, 0.0).shader, -1) << "no parts: no sprite";
}

// --- the playfield mappings ---

TEST_F(LightmapUpdate, PlayfieldSpotsMarksAndDirtColours) {
  const float box[6] = {-50, 0, 100, 50, 10, 300};
  std::copy(box, box + 6, map->m_playfieldBox);
  float u = -1, v = -1, aspect = 0;
  int32_t height = -1;
  const float corner[3] = {-50, 100, 100};
  map->PlayfieldSpot(corner, &u, &v, &height, &aspect);
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(height, 0);
  EXPECT_NEAR(aspect, 0.5f, 1e-5f);
  const float high[3] = {50, 355, 300};
  map->PlayfieldSpot(high, &u, &v, &height, &aspect);
  EXPECT_NEAR(u, 1.0f, 1e-5f);
  EXPECT_NEAR(v, 0.0f, 1e-5f);
  EXPECT_EQ(height, 255);
  const float mid[3] = {0, 150.7f, 200};
  map->PlayfieldSpot(mid, &u, &v, &height, &aspect);
  EXPECT_EQ(height, 50) << "truncated";

  EXPECT_EQ(cLampLightmap::BallMarkColour(300) >> 24, 12u) << "min(0.5, 0.5) x 0.1 = 0.05";
  EXPECT_EQ(cLampLightmap::BallMarkColour(300) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(cLampLightmap::BallMarkColour(-10) >> 24, 0u);
  EXPECT_EQ(cLampLightmap::DirtColour(1.0f) >> 24, 0u);
  EXPECT_EQ(cLampLightmap::DirtColour(0.25f) >> 24, 191u);

  struct Case {
    int32_t orientation;
    float x, y;
  };
  const Case cases[] = {{0, 0.29f, 0.58f}, {1, 0.71f, 0.42f}, {2, 0.61f, 0.32f},
                        {3, 0.39f, 0.68f}, {4, 0, 0},         {-1, 0, 0}};
  for (const Case& c : cases) {
    float x = -1, y = -1;
    cLampLightmap::BallMarkPosition(c.orientation, 0.3f, 0.4f, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-6f) << c.orientation;
    EXPECT_NEAR(y, c.y, 1e-6f) << c.orientation;
  }
}

TEST_F(LightmapUpdate, ThePlayfieldMappingAndPrefixAreStoredAsGiven) {
  EXPECT_EQ(map->m_playfieldOrientation, -1) << "no mapping before the loader gives one";
  map->SetPlayfieldMapping(VECTOR4(0.1f, 0.2f, 0.9f, 0.8f), VECTOR3{-50, 0, 100}, VECTOR3{50, 10, 300}, 2);
  EXPECT_EQ(map->m_playfieldRect.x, 0.1f);
  EXPECT_EQ(map->m_playfieldRect.w, 0.8f);
  EXPECT_EQ(map->m_playfieldOrientation, 2);
  float u = -1, v = -1, aspect = 0;
  int32_t height = -1;
  const float corner[3] = {-50, 100, 100};
  map->PlayfieldSpot(corner, &u, &v, &height, &aspect);
  EXPECT_EQ(u, 0.0f) << "the box is the one the spots are mapped over";
  EXPECT_EQ(v, 1.0f);
  map->SetPrefix("env");
  EXPECT_EQ(map->m_prefix, "env");
}

// --- the uniforms of an update ---

class LightmapUniforms : public LightmapUpdate {
 protected:
  void SetUp() override {
    LightmapUpdate::SetUp();
    ContentShaders({"deffered_sphare", "deffered_sphare_base", "deffered_sphare_thunder"});
    for (const char* name : {"deffered_sphare", "deffered_sphare_base", "deffered_sphare_thunder"}) {
      kernel->m_manShader->GetShader("shader/", name, 1);
    }
    Balls({{1, 2, 3}, {4, 5, 6}});
    map->m_flipperCount = 2;
    map->m_flipperPos[1] = VECTOR4(7, 8, 9, 0);
    map->m_ballCaustics = 1;
  }
  void BallRender() { Targets()->Add("ballRender", 64, 64, TYPE_RT_COLOR_TEXTURE); }
};

TEST_F(LightmapUniforms, QualityOneToFourHideTheFlippersFiveHandsThemOver) {
  BallRender();
  for (int32_t quality = 1; quality <= 5; ++quality) {
    SCOPED_TRACE(quality);
    map->m_ballLightQuality = quality;
    map->Render();
    EXPECT_EQ(map->m_ballLightQuality, quality);
    for (const char* shader : {"deffered_sphare", "deffered_sphare_thunder"}) {
      EXPECT_EQ(IntOf(shader, "flipperNum"), quality == 5 ? 2 : 0) << shader;
      EXPECT_EQ(IntOf(shader, "ballNum"), 2) << shader;
      EXPECT_EQ(Vector(shader, "ballPos", 1).y, 5.0f) << shader;
      EXPECT_EQ(IntOf(shader, "causticsLightBall"), 1) << shader;
    }
    EXPECT_EQ(IntOf("deffered_sphare_base", "ballNum"), 2);
  }
  EXPECT_EQ(Vector("deffered_sphare", "flipperPos", 1).z, 9.0f);
}

TEST_F(LightmapUniforms, WithoutTheBallPictureTheQualityDropsForTheUpdate) {
  map->m_ballLightQuality = 3;
  map->Render();
  EXPECT_EQ(map->m_ballLightQuality, 0);
  for (const char* shader : {"deffered_sphare", "deffered_sphare_base", "deffered_sphare_thunder"}) {
    EXPECT_EQ(IntOf(shader, "ballNum"), 0) << shader << ": no ball uniform written";
  }
  for (const char* shader : {"deffered_sphare", "deffered_sphare_thunder"}) {
    EXPECT_EQ(IntOf(shader, "causticsLightBall"), 0) << shader;
  }
}

TEST_F(LightmapUniforms, TwoRenderersCacheTheSameProgramAndTheLastOneSetsTheUniforms) {
  BallRender();
  cLampLightmap other(kernel, "env");
  other.m_ballLightQuality = 1;
  other.m_ballCount = 1;
  other.m_ballPos[0] = VECTOR4(40, 41, 42, 0);
  map->m_ballLightQuality = 1;
  map->Render();
  cShader* sphere = map->GetCachedShader(LAMP_SHADER_SPHERE);
  ASSERT_EQ(sphere, kernel->m_manShader->Search("deffered_sphare"));
  EXPECT_EQ(other.GetCachedShader(LAMP_SHADER_SPHERE), nullptr) << "each lightmap fills its own cache";
  other.Render();
  EXPECT_EQ(other.GetCachedShader(LAMP_SHADER_SPHERE), sphere);
  EXPECT_EQ(map->GetCachedShader(LAMP_SHADER_SPHERE), sphere);
  EXPECT_EQ(IntOf("deffered_sphare", "ballNum"), 1);
  EXPECT_EQ(Vector("deffered_sphare", "ballPos", 0).x, 40.0f);
}

TEST_F(LightmapUniforms, AnUpdateLeavesCameraLayerAndTargetAsItFoundThem) {
  BallRender();
  cManCamera* camera = kernel->m_manCamera;
  const int32_t level = camera->GetLevel();
  kernel->m_manSprite->SetLayer(2);
  iRenderTarget* before = kernel->m_d3d->GetRenderTarget();
  map->m_playfieldOrientation = 0;
  map->m_ballMarksPending = 1;
  map->m_ballMarks.push_back({0.5f, 0.5f, 0});
  map->m_pointLights["spark"] = sPointLight{0, 0, 0, 255, 0, 0, 0.1f};
  Targets()->Add("cube_ball_light", 64, 64, TYPE_RT_COLOR_TEXTURE);
  EXPECT_EQ(map->Render(), 1);
  EXPECT_EQ(camera->GetLevel(), level);
  EXPECT_EQ(kernel->m_manSprite->GetLayer(), 2);
  EXPECT_EQ(kernel->m_d3d->GetRenderTarget(), before);
  EXPECT_TRUE(map->m_ballMarks.empty());
  EXPECT_EQ(map->m_ballMarksPending, 0);
}

}  // namespace
}  // namespace zqv::effects_test
