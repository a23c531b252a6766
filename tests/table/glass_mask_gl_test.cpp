// The cover glass's mirror image under Xvfb: drawn into a target made like
// the glass chain's, the image reaches only the pixels the glass mesh wrote
// into the stencil this frame; every other pixel keeps what the target held,
// the previous frame's mask (another reference) included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "draw2d/draw2d_test_support.h"
#include "effects/effect_base.h"
#include "gfx/render_target.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_fixture.h"
#include "model/object_gl_fixture.h"
#include "table/setup_passes.h"
#include "table/table.h"

namespace zqv {
namespace {

constexpr int32_t kMaskWidth = 320;
constexpr int32_t kMaskHeight = 240;

struct GlassMaskGL : ObjectGLFixture {
  test2d::MemoryFiles files;
  std::unique_ptr<cRivovidTable> table;
  cRenderTarget* target = nullptr;

  void SetUp() override {
    ObjectGLFixture::SetUp();
    log.reset();  // failures print as usual
    files.Add("shader/posteffect/red.cxsh", test2d::ReadSourceFile("content/shader/posteffect/red.cxsh"));
    // The mirrored scene, told apart from the mask's red.
    files.Add("shader/mirrored_green.cxsh",
              "<shader><vertex>gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));</vertex>"
              "<pixel>gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);</pixel></shader>");
  }
  void TearDown() override {
    table.reset();
    ObjectGLFixture::TearDown();
  }
  bool Start() {
    if (!KernelGLFixture::Start("glass mask test")) return false;
    table = std::make_unique<cRivovidTable>(kernel);
    // The glass chain's first image: colour, depth and stencil.
    target = targets->Add("glass_image", kMaskWidth, kMaskHeight, cEffectResize::TargetTypeForFlags(16));
    kernel->m_variableTable->Get("cabinet_mode")->SetInt(0);
    kernel->m_variableTable->Get("options_background")->SetInt(1);
    return target != nullptr;
  }

  // A flat quad at height y over [-half, half] in x and z; its first
  // triangle faces up.
  cMesh* Quad(cObjectEntry* object, const std::string& name, float y, float half, const char* shader) {
    std::vector<GFXVertexBuffer> corners;
    for (const auto& [x, z] : {std::pair{-half, -half}, {-half, half}, {half, half}, {half, -half}}) {
      corners.push_back(model_test::Vertex(x, y, z, 0, 1, 0));
    }
    cMesh* mesh = object->AddMesh(name, model_test::MakePair(corners, {0, 1, 2, 0, 2, 3}));
    if (shader != nullptr) mesh->SetShader(shaders->GetShader("shader/", shader, 1));
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    sMeshRenderState::Write(mesh->RenderState->Textured, 1);
    return mesh;
  }

  void LookAt(const VECTOR3& eye) {
    IdentityCamera();
    MATRIX4 view;
    XMatrixLookAt(&view, eye, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    MATRIX4 projection;
    XMatrixPerspective(&projection, 1.0f, static_cast<float>(kMaskWidth) / kMaskHeight, 0.1f, 100.0f);
    camera->SetMatrix(cManCamera::MATRIX_VIEW, view.m);
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, projection.m);
  }

  struct sFrame {
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> stencil;
  };
  // One glass image into the target after clearing it as asked (colour to
  // blue); the colour and stencil it holds afterwards.
  sFrame Draw(uint32_t clearFlags) {
    sFrame frame;
    device->BeginScene(0);
    device->SetRenderTarget(target);
    device->Clear(clearFlags, 0.0f, 0.0f, 1.0f, 1.0f);
    camera->UploadProjection();
    table->drawGlassReflection();
    device->FlushRenderStates();
    frame.rgba.resize(static_cast<size_t>(kMaskWidth) * kMaskHeight * 4);
    frame.stencil.resize(static_cast<size_t>(kMaskWidth) * kMaskHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kMaskWidth, kMaskHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    glReadPixels(0, 0, kMaskWidth, kMaskHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, frame.stencil.data());
    device->RestorePreviousRenderTarget();
    device->EndScene();
    return frame;
  }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(GlassMaskGL, MaskedImageChangesNoPixelOutsideTheGlassStencil) {
  REQUIRE_CONTEXT();
  cObjectEntry* glass = objects->Create("glass", 0);
  Quad(glass, "uveg", 0.0f, 1.0f, nullptr);
  table->content.glassModel = glass;
  // A wide ceiling above the glass: its mirror image fills every pixel the
  // glass covers.
  cObjectEntry* ceiling = objects->Create("dmd", 0);
  Quad(ceiling, "ceiling", 2.0f, 50.0f, "mirrored_green");
  table->content.dmdModel = ceiling;

  // Checks one frame against the stencil it left; returns the pixels under
  // this frame's mask.
  auto check = [&](const sFrame& frame, int32_t reference) {
    int32_t masked = 0, outsideChanged = 0, insideMissed = 0;
    for (size_t i = 0; i < frame.stencil.size(); ++i) {
      const uint8_t* p = &frame.rgba[i * 4];
      const bool blue = p[0] == 0 && p[1] == 0 && p[2] == 255;
      const bool green = p[0] == 0 && p[1] == 255 && p[2] == 0;
      if (frame.stencil[i] == reference) {
        ++masked;
        insideMissed += green ? 0 : 1;
      } else {
        outsideChanged += blue ? 0 : 1;
      }
    }
    EXPECT_EQ(outsideChanged, 0) << "pixels changed outside the glass mask " << reference;
    EXPECT_EQ(insideMissed, 0) << "glass pixels without the mirror image " << reference;
    return masked;
  };
  auto at = [](const sFrame& frame, int32_t x, int32_t y) {
    return frame.stencil[static_cast<size_t>(y) * kMaskWidth + x];
  };

  LookAt({0.0f, 3.0f, -3.0f});
  const sFrame first = Draw(7);  // a fresh target: colour, depth and stencil cleared
  ASSERT_EQ(table->setupPasses.glassStencilRef, 1);
  const int32_t glassPixels = check(first, 1);
  EXPECT_GT(glassPixels, kMaskWidth * kMaskHeight / 50) << "the glass covers the middle";
  EXPECT_LT(glassPixels, kMaskWidth * kMaskHeight / 2);
  EXPECT_EQ(at(first, kMaskWidth / 2, kMaskHeight / 2), 1);
  EXPECT_EQ(at(first, 2, 2), 0);

  // The glass seen from the side next frame: the colour is cleared, the
  // stencil is not, and last frame's mask no longer lets the image through.
  LookAt({2.5f, 3.0f, -2.0f});
  const sFrame second = Draw(1);
  ASSERT_EQ(table->setupPasses.glassStencilRef, 2);
  EXPECT_GT(check(second, 2), kMaskWidth * kMaskHeight / 50);
  int32_t stale = 0;
  for (uint8_t s : second.stencil) stale += s == 1 ? 1 : 0;
  EXPECT_GT(stale, 0) << "part of the first mask lies outside the second";
}

}  // namespace
}  // namespace zqv
