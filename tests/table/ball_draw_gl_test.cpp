// The demo table loaded on a real OpenGL context (a hidden window; Xvfb with
// Mesa on test machines): the shared ball model arrives with its shader and
// reflection map, and a frame's ball pass draws the ball where ball 0 is.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "demo_gl_support.h"
#include "gfx/kernel_gl_support.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "load_test_support.h"
#include "model/dat_object.h"
#include "model/device_hooks.h"
#include "model/mesh.h"
#include "model/model_reader.h"
#include "model/object_manager.h"
#include "script/script_links.h"
#include "support/package_mount.h"
#include "table/table.h"
#include "tablephy/mesh_link.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

struct BallDrawGL : DemoGLFixture {
  // Looks straight down at point from 30 units above it.
  void LookDownAt(const VECTOR3& point) {
    IdentityCamera();
    MATRIX4 view;
    XMatrixLookAt(&view, {point.x, point.y + 30.0f, point.z}, point, {0.0f, 0.0f, 1.0f});
    MATRIX4 projection;
    XMatrixPerspective(&projection, 45.0f * 3.14159265f / 180.0f, static_cast<float>(kWidth) / kHeight, 1.0f, 500.0f);
    camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
    m_viewProjection = view * projection;
  }
  // Where a world point lands in the window, from its top-left corner.
  void ToPixel(const VECTOR3& point, int32_t* x, int32_t* y) const {
    const float* m = m_viewProjection.m;
    const float cx = point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12];
    const float cy = point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13];
    const float cw = point.x * m[3] + point.y * m[7] + point.z * m[11] + m[15];
    *x = static_cast<int32_t>((cx / cw + 1.0f) * 0.5f * kWidth);
    *y = static_cast<int32_t>((1.0f - cy / cw) * 0.5f * kHeight);
  }
  // One frame of the ball pass over magenta; the pixels, rows from the top.
  std::vector<uint8_t> DrawBallFrame() {
    device->BeginScene(0);
    device->Clear(3, 1.0f, 0.0f, 1.0f, 1.0f);
    camera->UploadProjection();
    table->renderBalls(false);
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    device->EndScene();
    std::vector<uint8_t> rows(rgba.size());
    for (int32_t y = 0; y < kHeight; ++y) {
      std::copy_n(rgba.begin() + static_cast<ptrdiff_t>(y) * kWidth * 4, kWidth * 4,
                  rows.begin() + static_cast<ptrdiff_t>(kHeight - 1 - y) * kWidth * 4);
    }
    return rows;
  }
  static bool Magenta(const std::vector<uint8_t>& rows, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
    return rows[at] == 255 && rows[at + 1] == 0 && rows[at + 2] == 255;
  }
  // A pixel of the ball: its skin, lit (neither the clear colour nor the
  // shadow's black).
  static bool BallPixel(const std::vector<uint8_t>& rows, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
    const int r = rows[at], g = rows[at + 1], b = rows[at + 2];
    return !Magenta(rows, x, y) && r + g + b > 60;
  }
  // The chosen skin is coloured; the reflection map it replaces is grey.
  static bool Grey(const std::vector<uint8_t>& rows, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
    const int r = rows[at], g = rows[at + 1], b = rows[at + 2];
    return std::abs(r - g) < 20 && std::abs(b - g) < 20;
  }
  VECTOR3 BallPosition() {
    MATRIX4 m;
    table->getBallMatrix(&m, 0);
    return {m.m[12], m.m[13], m.m[14]};
  }

 private:
  MATRIX4 m_viewProjection{};
};

TEST_F(BallDrawGL, OneFrameDrawsTheBallWhereBallZeroIs) {
  if (!Start("ball draw")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;
  // The game loads its default shader at start; every new mesh takes it.
  ASSERT_NE(shaders->GetShader("shader/", "standard", 1), nullptr);
  table = std::make_unique<cRivovidTable>(kernel);
  RunLoadOnWorker([&] { table->load("demo"); });

  // The shared ball model with its property file: no collider, the "ball"
  // shader, the reflection map in stage 2.
  ASSERT_NE(table->content.ballModel, nullptr);
  ASSERT_NE(table->content.ballShadowModel, nullptr);
  cMesh* ball = table->content.ballModel->GetMesh("standard_ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->l_pPhySettings.Physics, 5) << "no physics object";
  EXPECT_EQ(ball->ShaderName, "ball");
  // The lit ball shaders need the lamp lightmap; with dynamic lighting off
  // the dressing gives the ball its own shader back.
  table->onAction(49, 0);
  table->applyMaterialChanges();
  EXPECT_EQ(ball->GetShader(), shaders->Search("ball"));
  ASSERT_NE(ball->GetShader(), nullptr);
  ASSERT_NE(ball->GetTexture(2), nullptr);
  EXPECT_EQ(ball->GetTexture(2)->GetName(), "ReflectionMap");
  ASSERT_EQ(table->balls.size(), 1u);

  kernel->m_variableTable->GetCopy("ball_usage[0]")->SetInt(0);  // served
  // The first skin is light steel, as grey as the reflection map: a
  // coloured one shows which of the two is drawn.
  table->settings.ballSkinChoice = 1;
  for (const VECTOR3& at : {VECTOR3{0.0f, 109.0f, 0.0f}, VECTOR3{8.0f, 109.0f, -20.0f}}) {
    table->balls[0]->setMatrix(MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1}});
    table->world->storeTransforms();
    const VECTOR3 centre = BallPosition();
    LookDownAt({0.0f, 109.0f, -10.0f});
    const std::vector<uint8_t> frame = DrawBallFrame();

    int32_t x = 0, y = 0;
    ToPixel(centre, &x, &y);
    ASSERT_TRUE(x > 10 && x < kWidth - 10 && y > 10 && y < kHeight - 10) << x << ", " << y;
    EXPECT_TRUE(BallPixel(frame, x, y)) << "the ball at (" << x << ", " << y << ") for " << at.x << ", " << at.z;
    EXPECT_FALSE(Grey(frame, x, y)) << "the skin, not the reflection map";
    // Where the other position's ball would be, nothing.
    const VECTOR3 other = at.x == 0.0f ? VECTOR3{8.0f, centre.y, -20.0f} : VECTOR3{0.0f, centre.y, 0.0f};
    ToPixel(other, &x, &y);
    EXPECT_TRUE(Magenta(frame, x, y)) << "nothing at (" << x << ", " << y << ")";
  }
}

}  // namespace
