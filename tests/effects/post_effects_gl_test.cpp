// The post effects drawn with the game's own shaders under Xvfb: what the
// passes leave in their targets, which images they bind, the uniforms each
// pass runs with, and the play screen's main chain. Set ZQV_EFFECTS_DUMP to
// a folder to get every target of the main chain and of the weather as PPM
// images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "effects_test_support.h"
#include "gfx/shader.h"

namespace zqv::effects_test {
namespace {

using test2d::RGBA;

// Paints its one target a fixed colour: a second constant image.
class cPaintEffect : public cEffectBase {
 public:
  cPaintEffect(float r, float g, float b) : m_colour{r, g, b} { AddTarget(1.0f, 1.0f, TYPE_RT_COLOR_TEXTURE); }
  void Apply(cRenderTarget*) override {
    if (MakeCurrent(0)) m_device->Clear(1, m_colour[0], m_colour[1], m_colour[2], 1.0f);
  }
  float m_colour[3];
};

// Reads a uniform of the shader before each of its draws.
class cUniformRecorder : public iXShaderCallback {
 public:
  explicit cUniformRecorder(std::function<void(cShader*)> read) : m_read(std::move(read)) {}
  void setShaderUniforms(cShader* shader) override { m_read(shader); }

 private:
  std::function<void(cShader*)> m_read;
};

struct EffectsGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(std::string(ZQV_SOURCE_DIR) + "/content/shader/posteffect")) {
      const std::string name = entry.path().filename().string();
      files.Add("shader/posteffect/" + name, test2d::ReadSourceFile("content/shader/posteffect/" + name));
    }
    files.Add("shader/glow.cxsh", test2d::ReadSourceFile("content/shader/glow.cxsh"));
  }

  // The frame end collects released targets: the device must not be left
  // bound to one of them (reading a target back makes it current).
  void EndFrame() {
    Device()->SetRenderTarget(Screen());
    Draw2DGL::EndFrame();
  }

  // Every pixel of a target, rows from the top.
  std::vector<uint8_t> ReadTarget(cRenderTarget* target) {
    Device()->SetRenderTarget(target);
    return Pixels(target->GetWidth(), target->GetHeight());
  }
  cRenderTarget* Screen() const { return dynamic_cast<cRenderTarget*>(Device()->GetOriginalRenderTarget()); }

  // True when every pixel is within 2 of the colour; the first miss is told.
  ::testing::AssertionResult AllPixels(cRenderTarget* target, const std::vector<uint8_t>& rgba) {
    if (target == nullptr) return ::testing::AssertionFailure() << "no target";
    const std::vector<uint8_t> pixels = ReadTarget(target);
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (std::abs(pixels[i] - rgba[i % 4]) > 2) {
        return ::testing::AssertionFailure() << target->GetName() << " pixel " << i / 4 << " channel " << i % 4
                                             << " is " << int(pixels[i]) << ", expected " << int(rgba[i % 4]);
      }
    }
    return ::testing::AssertionSuccess();
  }

  // With ZQV_EFFECTS_DUMP set, the target as <folder>/<name>.ppm.
  void Dump(cRenderTarget* target, const std::string& name) {
    const char* folder = std::getenv("ZQV_EFFECTS_DUMP");
    if (folder == nullptr || target == nullptr) return;
    const std::vector<uint8_t> pixels = ReadTarget(target);
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << target->GetWidth() << " " << target->GetHeight() << "\n255\n";
    for (size_t i = 0; i < pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&pixels[i]), 3);
  }

  // A picture with something to blur and to glow: dark blue ground, a white
  // square left of the middle, red stripes on the right, a green mark in
  // the top-left corner (to see the orientation).
  cTexture* TestPicture() {
    const int32_t size = 64;
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < size; ++y) {
      for (int32_t x = 0; x < size; ++x) {
        uint8_t r = 20, g = 20, b = 80;
        if (x >= 16 && x < 28 && y >= 26 && y < 38) r = g = b = 255;
        if (x >= 40 && (x / 4) % 2 == 0) r = 220, g = 30, b = 30;
        if (x < 8 && y < 8) r = 0, g = 230, b = 0;
        rgba.insert(rgba.end(), {r, g, b, 255});
      }
    }
    files.Add("solid/picture.tga", test2d::MakeTGA(size, size, rgba));
    return kernel->m_manTexture->Get("solid/", "picture", 0, MANAGER_STATIC, false);
  }
  void DrawPicture(cTexture* picture) {
    Device()->Clear(3, 0, 0, 0, 1);
    Sprites()->DrawFullscreenPass(0, shaders->GetShader("shader/", "standard", 1), picture);
  }
};

#define START() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(EffectsGL, AConstantColourStaysThroughBlurGlowBlurAndAnchor) {
  START();
  BeginFrame();
  {
    cEffectChain chain;
    auto* blur = chain.AddEffect("blur", new cEffectBlur(1.0f));
    auto* glowBlur = chain.AddEffect("glowBlur", new cEffectGlowBlur(0.5f));
    auto* anchor = chain.AddEffect("anchor", new cEffectAnchor());
    chain.Render([&] { Device()->Clear(3, 0.2f, 0.6f, 0.4f, 1.0f); });
    const std::vector<uint8_t> colour = RGBA(51, 153, 102);
    EXPECT_TRUE(AllPixels(chain.GetFirst()->GetOutput(), colour));
    for (cRenderTarget* target : blur->GetTargets()) EXPECT_TRUE(AllPixels(target, colour));
    for (cRenderTarget* target : glowBlur->GetTargets()) EXPECT_TRUE(AllPixels(target, colour));
    EXPECT_EQ(anchor->GetOutput(), glowBlur->GetOutput());
    EXPECT_TRUE(AllPixels(chain.GetCurrent(), colour));
  }
  EndFrame();
}

TEST_F(EffectsGL, AddGivesTheSumTimesStrengthAndBlendMixes) {
  START();
  struct Case {
    bool add;
    float strength;
    std::vector<uint8_t> expected;
  };
  // Scene A = (0.2, 0.4, 0.1), painted B = (0.4, 0.2, 0.5).
  const Case cases[] = {
      {true, 1.0f, RGBA(153, 153, 153)}, {true, 0.5f, RGBA(77, 77, 77)},   {false, 1.0f, RGBA(102, 51, 128)},
      {false, 0.0f, RGBA(51, 102, 26)},  {false, 0.25f, RGBA(64, 89, 51)},
  };
  for (const Case& c : cases) {
    BeginFrame();
    {
      cEffectChain chain;
      chain.AddEffect("paint", new cPaintEffect(0.4f, 0.2f, 0.5f));
      cEffectCombine* combine = c.add ? static_cast<cEffectCombine*>(new cEffectAdd()) : new cEffectBlend();
      chain.AddEffect("combine", combine);
      combine->m_inputs["color"] = chain.GetFirst();
      combine->m_strength = c.strength;
      chain.Render([&] { Device()->Clear(3, 0.2f, 0.4f, 0.1f, 1.0f); });
      std::vector<uint8_t> expected = c.expected;
      if (c.add) expected[3] = static_cast<uint8_t>(std::min(255.0f, 510.0f * c.strength + 0.5f));
      EXPECT_TRUE(AllPixels(chain.GetCurrent(), expected)) << (c.add ? "add " : "blend ") << c.strength;

      // Without "color" nothing is drawn: the target keeps the last image.
      combine->m_inputs.erase("color");
      static_cast<cPaintEffect*>(chain.FindEffect("paint"))->m_colour[0] = 1.0f;
      chain.Render([&] { Device()->Clear(3, 0.9f, 0.9f, 0.9f, 1.0f); });
      EXPECT_TRUE(AllPixels(chain.GetCurrent(), expected)) << "kept";
    }
    EndFrame();
  }
}

TEST_F(EffectsGL, EveryEffectDisabledShowsTheFirstImageOnTheScreen) {
  START();
  BeginFrame(1, 0, 0);
  {
    cEffectChain chain;
    chain.AddEffect("blur", new cEffectBlur(1.0f))->SetEnabled(false);
    chain.AddEffect("anchor", new cEffectAnchor());
    chain.RenderToScreen([&] { Device()->Clear(3, 0.0f, 0.8f, 0.2f, 1.0f); });
    EXPECT_EQ(Device()->GetRenderTarget(), Screen());
    EXPECT_TRUE(AllPixels(Screen(), RGBA(0, 204, 51)));
  }
  EndFrame();
}

// The picture reaches the screen the way up it was drawn, whether the
// first image is copied there or the last pass draws there.
TEST_F(EffectsGL, TheScreenShowsThePictureUpright) {
  START();
  for (bool copied : {true, false}) {
    BeginFrame();
    {
      cEffectChain chain;
      chain.AddEffect("camera", new cEffectShader("camera"))->SetEnabled(!copied);
      cTexture* picture = TestPicture();
      chain.RenderToScreen([&] { DrawPicture(picture); });
      Device()->SetRenderTarget(Screen());
      const std::vector<uint8_t> topLeft = Pixel(4, 4);
      const std::vector<uint8_t> bottomLeft = Pixel(4, kHeight - 5);
      EXPECT_GT(topLeft[1], 150) << (copied ? "copied" : "last pass");
      EXPECT_LT(topLeft[0], 40);
      EXPECT_LT(bottomLeft[1], 60) << (copied ? "copied" : "last pass");
      if (!copied) Dump(Screen(), "screen_camera");
    }
    EndFrame();
  }
}

TEST_F(EffectsGL, AnAnchorAtTheEndLeavesTheLastPassOnTheScreen) {
  START();
  BeginFrame(1, 0, 0);
  {
    cEffectChain chain;
    auto* blur = chain.AddEffect("blur", new cEffectBlur(1.0f));
    blur->SetLevels(1);
    auto* anchor = chain.AddEffect("anchor", new cEffectAnchor());
    chain.RenderToScreen([&] { Device()->Clear(3, 0.2f, 0.6f, 0.4f, 1.0f); });
    EXPECT_EQ(anchor->GetOutput(), Screen());
    EXPECT_EQ(blur->GetExternalOutput(), nullptr);
    EXPECT_TRUE(AllPixels(Screen(), RGBA(51, 153, 102)));
  }
  EndFrame();
}

TEST_F(EffectsGL, DrawResultWithoutACurrentOutputDrawsANullTexture) {
  START();
  BeginFrame();
  {
    cEffectChain chain;
    cEffectBase* glow = chain.AddEffect("glow", new cEffectGlow(1.0f));
    chain.Render([&] { Device()->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f); });
    Device()->SetRenderTarget(Screen());
    Device()->Clear(1, 0.0f, 0.0f, 1.0f, 1.0f);
    chain.DrawResult();
    EXPECT_TRUE(AllPixels(Screen(), RGBA(255, 255, 255))) << "white is bright enough to glow fully";

    glow->SetEnabled(false);
    ASSERT_EQ(chain.GetCurrent(), nullptr);
    Device()->SetRenderTarget(Screen());
    Device()->Clear(1, 0.0f, 0.0f, 1.0f, 1.0f);
    chain.DrawResult();
    EXPECT_TRUE(AllPixels(Screen(), RGBA(0, 0, 0))) << "an empty stage samples black";
  }
  EndFrame();
}

TEST_F(EffectsGL, DepthOfFieldReadsItsBlursInputAndTargetNByThree) {
  START();
  BeginFrame();
  {
    cEffectChain chain;
    auto* blur = chain.AddEffect("blur", new cEffectBlur(1.0f));
    auto* dof = static_cast<cEffectDOF*>(chain.AddEffect("dof", new cEffectDOF()));
    dof->m_inputs["depth"] = chain.GetFirst();
    dof->m_inputs["color"] = blur;
    chain.Render([&] { Device()->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f); });
    auto stage = [&](int32_t i) { return Device()->GetTexture(i); };
    EXPECT_EQ(stage(0), blur->GetOutputColorTexture()) << "the input: the blur's result";
    EXPECT_EQ(stage(1), chain.GetFirst()->GetOutputColorTexture()) << "the image the blur blurred";
    EXPECT_EQ(stage(2), dof->GetTarget(2)->GetColorTexture());
    EXPECT_EQ(stage(3), blur->GetTarget(2)->GetColorTexture()) << "six targets: target 2";
    EXPECT_EQ(dof->GetFocusIndex(), 1);
    EXPECT_TRUE(AllPixels(dof->GetOutput(), RGBA(128, 128, 128)));

    // A disabled blur has no target n / 3 and no input: nothing is bound.
    blur->SetEnabled(false);
    chain.Render([&] { Device()->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f); });
    EXPECT_EQ(stage(1), nullptr);
    EXPECT_EQ(stage(3), nullptr);
    EXPECT_EQ(dof->GetFocusIndex(), 0);

    // Without "depth" the frame draws nothing and keeps the focus index.
    dof->m_inputs.erase("depth");
    chain.Render([] {});
    EXPECT_EQ(dof->GetFocusIndex(), 0);
  }
  EndFrame();
}

TEST_F(EffectsGL, BlurStepsFollowTheBackBufferAndGlowBlurStepsTheSource) {
  START();
  BeginFrame();
  {
    cEffectChain chain;
    auto* blur = static_cast<cEffectBlur*>(chain.AddEffect("blur", new cEffectBlur(0.5f)));
    blur->m_spread = 2.0f;
    auto* glowBlur = chain.AddEffect("glowBlur", new cEffectGlowBlur(1.0f));
    std::vector<std::vector<float>> blurSteps, glowSteps;
    cUniformRecorder blurRecorder([&](cShader* shader) {
      std::vector<float> value(3);
      shader->findVariable("screenSize")->getFloat3(value.data(), 0);
      blurSteps.push_back(value);
    });
    cUniformRecorder glowRecorder([&](cShader* shader) {
      std::vector<float> value(2);
      shader->findVariable("screenSize")->getFloat2(value.data(), 0);
      glowSteps.push_back(value);
    });
    shaders->Search("blurVH")->setCallback(&blurRecorder);
    shaders->Search("blurGlow")->setCallback(&glowRecorder);
    chain.Render([&] { Device()->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f); });
    shaders->Search("blurVH")->setCallback(nullptr);
    shaders->Search("blurGlow")->setCallback(nullptr);

    ASSERT_EQ(blurSteps.size(), 6u);
    for (const auto& step : blurSteps) EXPECT_EQ(step, (std::vector<float>{1.0f / kWidth, 1.0f / kHeight, 2.0f}));

    ASSERT_EQ(glowSteps.size(), 6u);
    cRenderTarget* source = blur->GetOutput();
    for (int32_t pass = 0; pass < 6; ++pass) {
      const float k = static_cast<float>(std::min(pass, 3));
      const std::vector<float> expected = pass % 2 == 0 ? std::vector<float>{k / source->GetWidth(), 0.0f}
                                                        : std::vector<float>{0.0f, k / source->GetHeight()};
      EXPECT_EQ(glowSteps[pass], expected) << "pass " << pass;
      source = glowBlur->GetTarget(pass);
    }
    EXPECT_EQ(glowSteps[0], (std::vector<float>{0.0f, 0.0f}));
  }
  EndFrame();
}

TEST_F(EffectsGL, WeatherDrawsOnARaisedSpriteLayerAndRestoresIt) {
  START();
  for (bool snow : {false, true}) {
    BeginFrame();
    {
      cEffectChain chain;
      auto* rain = static_cast<cEffectRain*>(chain.AddEffect("rain", new cEffectRain(1.0f)));
      rain->m_snow = snow;
      rain->m_density = 1.75f;
      const char* program = snow ? "snow_add" : "rain_add";
      int32_t drawnOnLayer = -1;
      float intensity = 0, density = 0;
      cUniformRecorder recorder([&](cShader* shader) {
        drawnOnLayer = Sprites()->GetLayer();
        shader->findVariable("rainIntensity")->getFloat(&intensity, 0);
        if (cShaderVariable* variable = shader->findVariable("rainDensity")) variable->getFloat(&density, 0);
      });
      for (const char* name : {"rain_pre", "rain_add", "rain_greenmask", "snow_add", "rain_glass", "snow_glass"}) {
        EXPECT_NE(shaders->Search(name), nullptr) << name << " is loaded for the glass materials";
      }
      shaders->Search(program)->setCallback(&recorder);
      Sprites()->SetLayer(2);
      cTexture* picture = TestPicture();
      chain.Render([&] { DrawPicture(picture); });
      shaders->Search(program)->setCallback(nullptr);
      EXPECT_EQ(drawnOnLayer, 3) << program;
      EXPECT_EQ(Sprites()->GetLayer(), 2);
      EXPECT_FLOAT_EQ(intensity, 1.2f);
      if (!snow) {
        EXPECT_FLOAT_EQ(density, 1.75f);
      }
      Dump(rain->GetOutput(), snow ? "weather_snow" : "weather_rain");
      Sprites()->SetLayer(0);
    }
    EndFrame();
  }
}

// The play screen's main chain: glow, depth of field, camera look, motion
// blur, an anchor and the menu blur over it.
TEST_F(EffectsGL, TheMainChainMakesTheTargetsItsEffectsPredict) {
  START();
  BeginFrame();
  {
    cEffectChain chain;
    cEffectBase* first = chain.GetFirst();
    chain.AddEffect("glow_step1", new cEffectGlow(0.5f));
    chain.AddEffect("glow_step2", new cEffectGlowBlur(0.5f));
    chain.AddEffect("glow_step3", new cEffectAdd())->m_inputs["color"] = first;
    cEffectBase* dofBlur = chain.AddEffect("dof_step1", new cEffectBlur(0.5f));
    cEffectBase* dof = chain.AddEffect("dof_step2", new cEffectDOF());
    dof->m_inputs["depth"] = first;
    dof->m_inputs["color"] = dofBlur;
    chain.AddEffect("camera", new cEffectShader("camera"));
    cEffectBase* motion = chain.AddEffect("motionblur", new cEffectMontionBlur());
    motion->m_inputs["depth"] = first;
    int32_t velocityDraws = 0;
    // No motion: the velocity image's weight is 0.
    motion->m_prepare = [&] {
      ++velocityDraws;
      Device()->Clear(1, 0.5f, 0.5f, 0.0f, 1.0f);
    };
    cEffectBase* anchor = chain.AddEffect("lastAnchor", new cEffectAnchor());
    chain.AddEffect("menuBlur", new cEffectBlur(1.0f))->SetLevels(2);
    auto* blend = static_cast<cEffectBlend*>(chain.AddEffect("menuBlurBlend", new cEffectBlend()));
    blend->m_inputs["color"] = anchor;
    blend->m_strength = 0.5f;

    cTexture* picture = TestPicture();
    chain.Render([&] { DrawPicture(picture); });

    using Sizes = std::vector<std::pair<int32_t, int32_t>>;
    const std::vector<std::pair<std::string, Sizes>> expected = {
        {"glow_step1", {{160, 120}}},
        {"glow_step2", {{80, 120}, {80, 60}, {40, 60}, {40, 30}, {20, 30}, {20, 15}}},
        {"glow_step3", {{320, 240}}},
        {"dof_step1", {{160, 120}, {160, 120}, {80, 60}, {80, 60}, {40, 30}, {40, 30}}},
        {"dof_step2", {{3, 2}, {3, 2}, {160, 120}, {320, 240}}},
        {"camera", {{320, 240}}},
        {"motionblur", {{320, 240}, {320, 240}, {320, 240}}},
        {"lastAnchor", {}},
        {"menuBlur", {{320, 240}, {320, 240}, {160, 120}, {160, 120}}},
        {"menuBlurBlend", {{320, 240}}},
    };
    EXPECT_EQ(SizeOf(first->GetOutput()), std::make_pair(kWidth, kHeight));
    size_t predicted = 1;
    for (const auto& [name, sizes] : expected) {
      cEffectBase* effect = chain.FindEffect(name);
      ASSERT_NE(effect, nullptr) << name;
      Sizes actual;
      for (cRenderTarget* target : effect->GetTargets()) actual.push_back(SizeOf(target));
      EXPECT_EQ(actual, sizes) << name;
      predicted += sizes.size();
      for (size_t i = 0; i < effect->GetTargets().size(); ++i) {
        Dump(effect->GetTargets()[i], "main_" + name + "_" + std::to_string(i));
      }
    }
    EXPECT_EQ(predicted, 28u);
    EXPECT_EQ(EffectTargets(kernel->m_manRenderTarget).size(), predicted);
    EXPECT_EQ(velocityDraws, 1);
    EXPECT_EQ(anchor->GetOutput(), motion->GetOutput());
    EXPECT_EQ(chain.GetCurrent(), chain.FindEffect("menuBlurBlend")->GetOutput());
    Dump(first->GetOutput(), "main_first");

    // The same frame size again re-creates nothing.
    chain.Render([&] { DrawPicture(picture); });
    EXPECT_EQ(EffectTargets(kernel->m_manRenderTarget).size(), predicted);
  }
  EndFrame();
}

}  // namespace
}  // namespace zqv::effects_test
