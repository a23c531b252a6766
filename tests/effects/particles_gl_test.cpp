// Particle worlds and the fire drawn with the game's point-sprite shader
// under Xvfb. Set ZQV_EFFECTS_DUMP to a folder to get the fire as a PPM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "effects/fire_effect.h"
#include "effects/particle_world.h"

namespace zqv::effects_test {
namespace {

struct ParticlesGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    files.Add("shader/pointsprite.cxsh", test2d::ReadSourceFile("content/shader/pointsprite.cxsh"));
    const std::string png = test2d::ReadSourceFile("content/texture/fire_particle.png");
    files.Add("texture/fire_particle.png", std::vector<uint8_t>(png.begin(), png.end()));
  }
  cShader* PointSprite() { return shaders->GetShader("shader/", "pointsprite", 1); }
  cTexture* FireTexture() { return kernel->m_manTexture->Get("texture/", "fire_particle", 0, MANAGER_STATIC, false); }
  void Dump(const std::string& name) {
    const char* folder = std::getenv("ZQV_EFFECTS_DUMP");
    if (folder == nullptr) return;
    const std::vector<uint8_t> pixels = Pixels();
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (size_t i = 0; i < pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&pixels[i]), 3);
  }
};

#define START() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(ParticlesGL, AParticleDrawsWhereItIsAndLeavesDepthTestingOn) {
  START();
  for (bool depthTest : {false, true}) {
    BeginFrame();
    IdentityCamera();
    cParticleWorld world;
    world.Init(4);
    world.m_shader = PointSprite();
    world.m_textures[0] = FireTexture();
    sParticleDesc particle;
    particle.position = {0.5f, 0.0f, 0.5f};
    particle.life = 1.0f;
    particle.size = 0.1f;
    particle.growth = 0.0f;
    particle.colour = 0xFF00FFFFu;  // yellow
    world.Spawn(particle);
    world.Update(0.0f);
    Device()->SetRenderState(CXD3D_RS_ZENABLE, 0);
    world.Render(depthTest, 0);
    EXPECT_EQ(Device()->GetRenderState(CXD3D_RS_ZENABLE), 1) << "depth test " << depthTest;
    EXPECT_EQ(Device()->GetRenderState(CXD3D_RS_ZWRITE), 1);
    // Clip x 0.5 is pixel 240 of 320; the blob is brightest at its centre.
    const std::vector<uint8_t> centre = Pixel(240, kHeight / 2);
    EXPECT_GT(centre[0], 150) << "depth test " << depthTest;
    EXPECT_GT(centre[1], 150);
    EXPECT_LT(centre[2], 60) << "tinted yellow";
    const std::vector<uint8_t> away = Pixel(80, kHeight / 2);
    EXPECT_EQ(away, test2d::RGBA(0, 0, 0)) << "nothing drawn elsewhere";
    EndFrame();
  }
}

TEST_F(ParticlesGL, AWorldWithoutLiveParticlesDrawsNothing) {
  START();
  BeginFrame();
  IdentityCamera();
  cParticleWorld world;
  world.Init(4);
  world.m_shader = PointSprite();
  world.Update(0.1f);
  world.Render(true, 0);
  const std::vector<uint8_t> pixels = Pixels();
  for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 0) << "pixel " << i / 4;
  EndFrame();
}

TEST_F(ParticlesGL, ABurningBallLeavesATrail) {
  START();
  BeginFrame();
  IdentityCamera();
  {
    cFireEffect fire;
    fire.m_size = 0.12f;
    fire.m_position = {-0.6f, -0.2f, 0.5f};
    // A ball crossing the view for half a second at 60 frames a second.
    for (int32_t frame = 0; frame < 30; ++frame) {
      fire.m_previousPosition = fire.m_position;
      fire.m_position = {-0.6f + 0.04f * static_cast<float>(frame), -0.2f + 0.01f * static_cast<float>(frame), 0.5f};
      fire.Emit();
      fire.Step(1.0f / 60.0f);
    }
    fire.Render(-2);
    Dump("fire");
    // The sparks burn around the ball's last place (pixel 248, 132 or so).
    int32_t lit = 0;
    const std::vector<uint8_t> pixels = Pixels();
    for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 40 ? 1 : 0;
    EXPECT_GT(lit, 200) << "fire on the screen";
  }
  EndFrame();
}

}  // namespace
}  // namespace zqv::effects_test
