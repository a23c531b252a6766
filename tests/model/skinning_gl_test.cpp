// Skinning on a real OpenGL context (a hidden window; Xvfb with Mesa on test
// machines): the shader preparation hands the palette over before the
// owner's callbacks, and the generated arm drawn CPU-skinned and
// shader-skinned gives the same picture. With ZQV_MODEL_DUMP set to a path
// prefix the two pictures are also written there (P6 PPM), to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dat_fixture.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "model/animation_control.h"
#include "model/mesh_bone.h"
#include "object_gl_fixture.h"
#include "skinning_fixture.h"

namespace skinning_gl_cases {

using namespace dat_test;

struct SkinningGL : ObjectGLFixture {
  std::vector<std::string> files;

  void TearDown() override {
    objects->SetCurrentMesh(nullptr);
    ObjectGLFixture::TearDown();
    for (const std::string& file : files) cFileMan_MemData::Unregister(file);
  }
  cShader* Shader(const std::string& name, const std::string& text) {
    const std::string file = "skin/" + name + ".cxsh";
    cFileMan_MemData::Unregister(file);
    cFileMan_MemData::RegisterCopy(file, text);
    files.push_back(file);
    return shaders->GetShader("skin/", name, 1);
  }
  static MATRIX4 Element(cShader* shader, int32_t index) {
    MATRIX4 out = Identity();
    shader->findVariable("SkinningMatrix")->getMatrix(out.m, index);
    return out;
  }
};

// Records element 0 of "SkinningMatrix" as the owner callback finds it.
class cRecordingCallback : public iXShaderCallback {
 public:
  void setShaderUniforms(cShader* shader) override { seen.push_back(SkinningGL::Element(shader, 0).m[12]); }
  std::vector<float> seen;
};

TEST_F(SkinningGL, PreparationWritesThePaletteBeforeTheCallbacks) {
  if (!Start("skinning prepare test")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  SkinnedObject object;
  object.Bones({"bone"});
  cMesh* mesh = object.Mesh("skin", {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)});
  SkinnedObject::Weigh(mesh, "bone", {{0, 1.0f}}, Translation(1, 0, 0));
  object.Pose("bone", Translation(4, 0, 0));
  sBonePose* other = object.skeleton->findOrCreateAnimationControl("other")->getPose("bone");
  other->world = Translation(9, 0, 0);
  other->worldValid = true;
  cObjectEntry plain;
  cMesh* unskinned = plain.AddMesh("plain", MakePair({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}));

  cShader* shader = Shader("prepare", R"(<shader>
    <vertex>gl_Position = mul(SkinningMatrix[0], vec4(get_position, 1.0));</vertex>
    <pixel>gl_FragColor = vec4(1.0);</pixel>
  </shader>)");
  ASSERT_NE(shader, nullptr);
  ASSERT_NE(shader->findVariable("SkinningMatrix"), nullptr);
  cRecordingCallback owner;
  std::vector<float> perDraw;
  shader->setCallback(&owner);
  shader->setDrawCallback([&perDraw](cShader* s) {
    perDraw.push_back(Element(s, 0).m[12]);
    return true;
  });

  struct Case {
    const char* name;
    std::function<void()> arrange;
    float seen;  // x of palette entry 0 (the offset's 1 plus the pose's); 0: nothing written
  };
  const Case cases[] = {
      {"no mesh being drawn", [&] { objects->SetCurrentMesh(nullptr); }, 0.0f},
      {"an entry without skeleton", [&] { objects->SetCurrentMesh(unskinned); }, 0.0f},
      {"the default control, the block naming none",
       [&] {
         objects->SetCurrentMesh(mesh);
         mesh->RenderState->Name.clear();
       },
       5.0f},
      {"the control the block names", [&] { mesh->RenderState->Name = "other"; }, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.seen.clear();
    perDraw.clear();
    c.arrange();
    shader->prepare(kGFXVertexFormat);
    ASSERT_EQ(owner.seen.size(), 1u);
    ASSERT_EQ(perDraw.size(), 1u);
    EXPECT_EQ(owner.seen[0], c.seen) << "seen by the owner callback";
    EXPECT_EQ(perDraw[0], c.seen) << "seen by the per-draw callback";
  }
  shader->setCallback(nullptr);
  shader->setDrawCallback(nullptr);
}

constexpr int32_t kSize = 96;

// Pixels 0x00BBGGRR, rows as read.
void DumpPixels(const std::vector<uint32_t>& pixels, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kSize << " " << kSize << "\n255\n";
  for (uint32_t c : pixels) {
    const char rgb[3] = {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16)};
    out.write(rgb, 3);
  }
}

// The arm's normals as colour; the skinning variant reads position and
// normal through the bone palette.
std::string ArmShader(bool skinning) {
  return std::string("<shader>") + (skinning ? "<options><ShaderSkinning/></options>" : "") +
         R"(<varyings><vec3 name="shade"/></varyings>
    <vertex>
      gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
      shade = get_normal;
    </vertex>
    <pixel>gl_FragColor = vec4(abs(shade) * 0.8 + vec3(0.2), 1.0);</pixel>
  </shader>)";
}

TEST_F(SkinningGL, OnePoseDrawnOnTheProcessorAndInTheShaderLooksTheSame) {
  if (!Start("skinning picture test")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  SetModelReader(GetDATModelReader());
  cObjectEntry* arm = objects->Load("object/test/", "arm", "", 0, 0);
  SetModelReader(nullptr);
  ASSERT_NE(arm, nullptr);
  cMesh* mesh = arm->GetMesh("arm");
  cMeshBone* skeleton = arm->GetMeshBone();
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(skeleton, nullptr);
  cShader* onProcessor = Shader("arm_cpu", ArmShader(false));
  cShader* inShader = Shader("arm_gpu", ArmShader(true));
  ASSERT_NE(onProcessor, nullptr);
  ASSERT_NE(inShader, nullptr);

  cAnimationControl* control = skeleton->getAnimationControl();
  control->setAnimation("bend", false);
  control->clearFinished();
  control->setTime(6.5f);

  // Scaled into the view: the arm stands two units tall.
  const float fit[16] = {0.45f, 0, 0, 0, 0, 0.45f, 0, 0, 0, 0, 0.45f, 0, 0, 0, 0, 1};
  auto draw = [&](const char* name, cShader* shader) {
    cRenderTarget* target = targets->Add(name, kSize, kSize, 0x2);
    device->BeginScene(0);
    device->SetRenderTarget(target);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
    IdentityCamera();
    camera->SetMatrix(cManCamera::MATRIX_PROJECTION, fit);
    mesh->SetShader(shader);
    arm->Render();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        pixels.push_back(target->GetPixel(2, static_cast<float>(x), static_cast<float>(y), false) & 0xFFFFFF);
      }
    }
    device->RestoreOriginalRenderTarget();
    device->EndScene();
    return pixels;
  };

  skeleton->update(0.0f, ANIM_UPDATE_NO_ADVANCE | ANIM_UPDATE_FORCE_SAMPLE, nullptr);
  const std::vector<uint32_t> cpu = draw("arm_cpu", onProcessor);
  skeleton->update(0.0f, ANIM_UPDATE_NO_ADVANCE | ANIM_UPDATE_FORCE_SAMPLE | ANIM_UPDATE_SHADER_SKINNING, nullptr);
  ASSERT_TRUE(skeleton->shaderSkinningReady);
  const std::vector<uint32_t> gpu = draw("arm_gpu", inShader);
  if (const char* dump = std::getenv("ZQV_MODEL_DUMP")) {
    DumpPixels(cpu, std::string(dump) + "_cpu.ppm");
    DumpPixels(gpu, std::string(dump) + "_gpu.ppm");
  }

  auto close = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
    }
    return true;
  };
  // Every pixel of one picture is found in the other at most a pixel away.
  auto unmatched = [&](const std::vector<uint32_t>& from, const std::vector<uint32_t>& in) {
    int32_t count = 0;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        const uint32_t colour = from[static_cast<size_t>(y * kSize + x)];
        bool found = false;
        for (int32_t dy = -1; dy <= 1 && !found; ++dy) {
          for (int32_t dx = -1; dx <= 1 && !found; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
            found = close(colour, in[static_cast<size_t>(ny * kSize + nx)]);
          }
        }
        count += found ? 0 : 1;
      }
    }
    return count;
  };
  int32_t covered = 0, left = 0;
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize / 2 - 8; ++x) left += cpu[static_cast<size_t>(y * kSize + x)] != 0 ? 1 : 0;
  }
  for (uint32_t colour : cpu) covered += colour != 0 ? 1 : 0;
  EXPECT_GT(covered, 300) << "the arm is drawn";
  EXPECT_GT(left, 50) << "the lower arm is bent to the left";
  EXPECT_EQ(unmatched(cpu, gpu), 0);
  EXPECT_EQ(unmatched(gpu, cpu), 0);
  const std::string text = log->Take();
  EXPECT_EQ(LogCapture::Count(text, "Compile error"), 0u) << text;
}

}  // namespace skinning_gl_cases
