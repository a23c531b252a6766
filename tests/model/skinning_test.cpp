// Skinning: the CPU pass against a plain GLM reference, its edge cases and
// refusals, the shader packing with its palette, the uniforms a shader gets,
// and the bounds cache over skinned boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/draw_buffer.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "model/animation_library.h"
#include "model/object_manager.h"
#include "platform/platform.h"
#include "shader_device.h"
#include "skinning_fixture.h"

using namespace zqv;
using namespace model_test;

namespace {

glm::mat4 ToGlm(const MATRIX4& m) { return glm::make_mat4(m.m); }

// An affine matrix with random rows in -1..1 and a translation in -3..3.
MATRIX4 RandomAffine(std::mt19937& random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  MATRIX4 m = Identity();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) m.m[4 * row + column] = unit(random);
  }
  for (int i = 12; i < 15; ++i) m.m[i] = 3.0f * unit(random);
  return m;
}

struct CPUSkinning : testing::Test, SkinnedObject {};

TEST_F(CPUSkinning, MatchesAPlainReferenceOnARandomMesh) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  constexpr int kVertices = 300;
  constexpr int kBones = 9;
  std::vector<GFXVertexBuffer> vertices;
  for (int i = 0; i < kVertices; ++i) {
    GFXVertexBuffer v = Vertex(unit(random), unit(random), unit(random), unit(random), unit(random), unit(random),
                               unit(random), unit(random));
    v.u2 = unit(random);
    v.v2 = unit(random);
    vertices.push_back(v);
  }
  cMesh* mesh = Mesh("skin", vertices);
  mesh->BakedInverse = RandomAffine(random);  // the rest correction comes first

  // Three distinct bones a vertex with random weights.
  std::vector<std::vector<std::pair<int32_t, float>>> perBone(kBones);
  std::vector<std::vector<std::pair<int, float>>> perVertex(kVertices);
  std::uniform_real_distribution<float> weight(0.05f, 1.0f);
  for (int v = 0; v < kVertices; ++v) {
    std::vector<int> bones(kBones);
    for (int b = 0; b < kBones; ++b) bones[static_cast<size_t>(b)] = b;
    std::shuffle(bones.begin(), bones.end(), random);
    for (int k = 0; k < 3; ++k) {
      const float w = weight(random);
      perBone[static_cast<size_t>(bones[static_cast<size_t>(k)])].push_back({v, w});
      perVertex[static_cast<size_t>(v)].push_back({bones[static_cast<size_t>(k)], w});
    }
  }
  std::vector<glm::mat4> reference(kBones);
  for (int b = 0; b < kBones; ++b) {
    const std::string name = "bone" + std::to_string(b);
    const MATRIX4 world = RandomAffine(random);
    const MATRIX4 offset = RandomAffine(random);
    Weigh(mesh, name, perBone[static_cast<size_t>(b)], offset);
    Pose(name, world);
    // Column vectors: the rest correction, then the offset, then the pose.
    reference[static_cast<size_t>(b)] = ToGlm(world) * ToGlm(offset) * ToGlm(mesh->BakedInverse);
  }

  skeleton->createCPUSkinning(mesh, nullptr);

  const std::vector<GFXVertexBuffer> out = Skinned(mesh);
  const std::vector<GFXVertexBuffer> in = Vertices(*mesh);
  ASSERT_EQ(out.size(), static_cast<size_t>(kVertices));
  for (int v = 0; v < kVertices; ++v) {
    const GFXVertexBuffer& s = in[static_cast<size_t>(v)];
    glm::vec3 position(0.0f), normal(0.0f);
    for (const auto& [bone, w] : perVertex[static_cast<size_t>(v)]) {
      const glm::mat4& m = reference[static_cast<size_t>(bone)];
      position += w * glm::vec3(m * glm::vec4(s.x, s.y, s.z, 1.0f));
      normal += w * (glm::mat3(m) * glm::vec3(s.nx, s.ny, s.nz));
    }
    const GFXVertexBuffer& d = out[static_cast<size_t>(v)];
    SCOPED_TRACE("vertex " + std::to_string(v));
    ExpectVectorNear({d.x, d.y, d.z}, {position.x, position.y, position.z}, 2e-4f, "position");
    ExpectVectorNear({d.nx, d.ny, d.nz}, {normal.x, normal.y, normal.z}, 2e-4f, "normal");
    EXPECT_EQ(d.u, s.u);
    EXPECT_EQ(d.v, s.v);
    EXPECT_EQ(d.u2, s.u2);
    EXPECT_EQ(d.v2, s.v2);
    EXPECT_EQ(d.r + d.g + d.b + d.a + d.tx + d.ty + d.tz, 0.0f) << "colour and tangent stay zero";
  }
}

TEST_F(CPUSkinning, TranslationMovesUninfluencedGoesToTheOriginAndTheMeshDrawsTheResult) {
  cMesh* mesh = Mesh(
      "skin", {Vertex(1, 2, 3, 0, 1, 0, 0.25f, 0.75f), Vertex(4, 5, 6, 1, 0, 0, 0.5f, 0.5f), Vertex(0, 0, 1, 0, 0, 1)});
  Weigh(mesh, "move", {{0, 1.0f}, {2, 1.0f}});
  Pose("move", Translation(10, 20, 30));
  mesh->SetMatrix(Translation(5, 5, 5));

  skeleton->createCPUSkinning(mesh, nullptr);

  const std::vector<GFXVertexBuffer> out = Skinned(mesh);
  ExpectVectorNear({out[0].x, out[0].y, out[0].z}, {11, 22, 33}, 1e-5f, "moved by the translation");
  ExpectVectorNear({out[0].nx, out[0].ny, out[0].nz}, {0, 1, 0}, 1e-6f, "normal kept");
  ExpectVectorNear({out[1].x, out[1].y, out[1].z}, {0, 0, 0}, 0, "no bone: the origin");
  ExpectVectorNear({out[1].nx, out[1].ny, out[1].nz}, {0, 0, 0}, 0, "no bone: zero normal");
  EXPECT_EQ(out[1].u, 0.5f) << "coordinates copied all the same";

  ExpectMatrixNear(mesh->RenderState->ModelMatrix, Identity(), 0, "model matrix");
  EXPECT_EQ(mesh->GetBuffers()->GetVertexBuffer(), mesh->GetVertexBufferAnimation());
  EXPECT_EQ(mesh->GetVertexBufferAnimation()->GetLockCount(), 0);
  EXPECT_EQ(mesh->GetVertexBuffer()->GetLockCount(), 0);
  VECTOR3 lo, hi;
  mesh->GetLocalMinMax(&lo, &hi);
  ExpectVectorNear(hi, {11, 22, 33}, 1e-5f, "bounds of the skinned vertices");
  ExpectVectorNear(lo, {0, 0, 0}, 1e-5f, "bounds of the skinned vertices");
}

TEST_F(CPUSkinning, RefusedLocksAndOutsideEntriesWriteNothing) {
  cMesh* mesh = Mesh("skin", {Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(0, 0, 1)});
  Weigh(mesh, "bone", {{-1, 1.0f}, {0, 1.0f}, {3, 1.0f}, {1000, 1.0f}});
  Pose("bone", Translation(1, 0, 0));
  cDrawBuffer* draw = mesh->GetBuffers();
  cVertexBuffer* skinned = mesh->GetVertexBufferAnimation();
  mesh->SetMatrix(Translation(5, 0, 0));

  struct Case {
    const char* name;
    cVertexBuffer* held;
    int32_t mode;
  };
  for (const Case& c : {Case{"animation buffer read elsewhere", skinned, BUFFER_LOCK_READ},
                        Case{"vertex buffer written elsewhere", mesh->GetVertexBuffer(), BUFFER_LOCK_WRITE}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.held->Lock(c.mode), nullptr);
    for (bool shader : {false, true}) {
      if (shader) {
        skeleton->createShaderSkinning(mesh);
      } else {
        skeleton->createCPUSkinning(mesh, nullptr);
      }
      EXPECT_EQ(c.held->GetLockCount(), 1) << "only the lock held elsewhere";
      EXPECT_EQ((c.held == skinned ? mesh->GetVertexBuffer() : skinned)->GetLockCount(), 0);
      EXPECT_EQ(draw->GetVertexBuffer(), mesh->GetVertexBuffer()) << "the draw buffer unchanged";
      ExpectMatrixNear(mesh->RenderState->ModelMatrix, Translation(5, 0, 0), 0, "model matrix unchanged");
    }
    c.held->Unlock();
    for (const GFXVertexBuffer& v : Skinned(mesh)) EXPECT_EQ(v.x + v.y + v.z, 0.0f) << "nothing written";
  }

  skeleton->createCPUSkinning(mesh, nullptr);
  const std::vector<GFXVertexBuffer> out = Skinned(mesh);
  EXPECT_EQ(out[0].x, 2.0f) << "the one entry inside the buffer";
  EXPECT_EQ(out[1].y + out[2].z, 0.0f);
}

TEST_F(CPUSkinning, UnequalBuffersAssertAndStayInsideBoth) {
  platform::ClearMessageBoxAnswer();
  cMesh* mesh = Mesh("skin", {Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(0, 0, 1)}, 2);
  Weigh(mesh, "bone", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}});
  Pose("bone", Translation(1, 0, 0));
  for (bool shader : {false, true}) {
    testing::internal::CaptureStderr();
    if (shader) {
      skeleton->addBone(0, "bone", -1);
      skeleton->createShaderSkinning(mesh);
    } else {
      skeleton->createCPUSkinning(mesh, nullptr);
    }
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("Assertion '(tmp->GetVertexBuffer()->GetSize() == "
                         "tmp->GetVertexBufferAnimation()->GetSize())' failed"),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("mesh_skinning.cpp"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find(shader ? "cMeshBone::createShaderSkinning" : "cMeshBone::createCPUSkinning"),
              std::string::npos)
        << boxes;
    const std::vector<GFXVertexBuffer> out = Skinned(mesh);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].y, 1.0f) << "the vertices both buffers hold are written";
  }
}

// --- shader skinning -------------------------------------------------------

struct sInfluence {
  std::string bone;
  int32_t vertex;
  float weight;
};

// Bones "b00", "b01", ... (the weight map's order is the numeric one).
std::string BoneName(int i) { return (i < 10 ? "b0" : "b") + std::to_string(i); }

std::vector<std::string> BoneNames(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(BoneName(i));
  return out;
}

struct ShaderSkinning : testing::Test, SkinnedObject {
  cMesh* mesh = nullptr;
  void SetUp() override { platform::ClearMessageBoxAnswer(); }
  // A mesh of four vertices weighted by the influences, bone by bone.
  void Build(const std::vector<sInfluence>& influences) {
    mesh = Mesh("skin", {Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(0, 0, 1), Vertex(1, 1, 1)});
    std::map<std::string, std::vector<std::pair<int32_t, float>>> byBone;
    for (const sInfluence& i : influences) byBone[i.bone].push_back({i.vertex, i.weight});
    int k = 0;
    for (const auto& [bone, pairs] : byBone) Weigh(mesh, bone, pairs, Translation(static_cast<float>(++k), 0, 0));
  }
};

TEST_F(ShaderSkinning, PackingTable) {
  struct Case {
    const char* name;
    std::vector<std::string> skeleton;
    std::vector<sInfluence> influences;
    float colour[3];  // of vertex 0
    float tangent[3];
    size_t palette;
  };
  const float third = 1.0f / 255.0f;
  std::vector<sInfluence> sixBones;
  for (int i = 0; i < 5; ++i) sixBones.push_back({BoneName(i), 1, 0.1f});
  sixBones.push_back({BoneName(5), 0, 1.0f});
  const Case cases[] = {
      {"four weights keep the three heaviest over their sum",
       BoneNames(4),
       {{"b00", 0, 0.05f}, {"b01", 0, 0.5f}, {"b02", 0, 0.3f}, {"b03", 0, 0.15f}},
       {1 * third, 2 * third, 3 * third},
       {0.5f / 0.95f, 0.3f / 0.95f, 0.15f / 0.95f},
       4},
      {"two weights stay as they are",
       BoneNames(2),
       {{"b00", 0, 0.6f}, {"b01", 0, 0.2f}},
       {0, third, 0},
       {0.6f, 0.2f, 0},
       2},
      {"bone index 5", BoneNames(6), sixBones, {5.0f / 255.0f, 0, 0}, {1, 0, 0}, 6},
      {"a weighted bone the skeleton lacks takes no index",
       {"b00", "b02"},
       {{"b00", 1, 0.5f}, {"b01", 0, 0.5f}, {"b02", 0, 0.25f}},
       {third, 0, 0},
       {0.25f, 0, 0},
       2},
      {"weights at or below the smallest normal float are left out",
       BoneNames(2),
       {{"b00", 0, FLT_MIN}, {"b01", 0, 0.5f}},
       {third, 0, 0},
       {0.5f, 0, 0},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinnedObject object;
    object.Bones(c.skeleton);
    cMesh* m = object.Mesh("skin", {Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(0, 0, 1)});
    std::map<std::string, std::vector<std::pair<int32_t, float>>> byBone;
    for (const sInfluence& i : c.influences) byBone[i.bone].push_back({i.vertex, i.weight});
    for (const auto& [bone, pairs] : byBone) SkinnedObject::Weigh(m, bone, pairs);
    object.skeleton->createShaderSkinning(m);
    const GFXVertexBuffer v = Skinned(m)[0];
    const float colour[4] = {v.r, v.g, v.b, v.a};
    const float tangent[3] = {v.tx, v.ty, v.tz};
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(colour[k], c.colour[k]) << "colour " << k;
      EXPECT_FLOAT_EQ(tangent[k], c.tangent[k]) << "tangent " << k;
    }
    EXPECT_EQ(colour[3], 0.0f);
    const GFXVertexBuffer untouched = Skinned(m)[2];
    EXPECT_EQ(untouched.r + untouched.tx, 0.0f) << "a vertex without weights packs nothing";
    EXPECT_EQ(untouched.z, 1.0f) << "positions copied unchanged";
    std::vector<MATRIX4> palette;
    object.skeleton->computeSkinningMatrices(palette, m, nullptr);
    EXPECT_EQ(palette.size(), c.palette);
    EXPECT_EQ(m->GetBuffers()->GetVertexBuffer(), m->GetVertexBufferAnimation());
  }
}

TEST_F(ShaderSkinning, PaletteEntryBIsTheBoneOfIndexB) {
  Bones({"b00", "b02"});
  Build({{"b00", 1, 1.0f}, {"b01", 0, 1.0f}, {"b02", 0, 1.0f}});
  Pose("b00", Translation(0, 1, 0));
  Pose("b02", Translation(0, 0, 7));
  skeleton->createShaderSkinning(mesh);
  const GFXVertexBuffer v = Skinned(mesh)[0];
  const int index = static_cast<int>(v.r * 255.0f + 0.5f);
  std::vector<MATRIX4> palette;
  skeleton->computeSkinningMatrices(palette, mesh, nullptr);
  ASSERT_EQ(index, 1);
  ASSERT_EQ(palette.size(), 2u);
  ExpectMatrixNear(
      palette[1],
      skeleton->computeBoneMatrix(mesh, skeleton->getAnimationControl()->getPose("b02"), mesh->GetSkinWeights("b02")),
      0, "palette entry of the packed index");
  EXPECT_EQ(palette[1].m[14], 7.0f);
}

// Uniforms through shaders read from memory, on a recording GL.
struct SkinningUniforms : ShaderSkinning {
  std::unique_ptr<ShaderDeviceScope> scope;
  std::unique_ptr<cManObject> objects;
  std::vector<std::string> files;

  void SetUp() override {
    ShaderSkinning::SetUp();
    scope = std::make_unique<ShaderDeviceScope>();
    objects = std::make_unique<cManObject>();
    GetKernel()->m_manObject = objects.get();
  }
  void TearDown() override {
    GetKernel()->m_manObject = nullptr;
    objects.reset();
    scope.reset();
    for (const std::string& file : files) cFileMan_MemData::Unregister(file);
  }
  cShader* Shader(const std::string& name, const std::string& vertex, const std::string& uniforms = "") {
    const std::string file = "skin/" + name + ".cxsh";
    const std::string text = "<shader><uniforms>" + uniforms + "</uniforms><vertex>" + vertex +
                             "</vertex><pixel>gl_FragColor = vec4(1.0);</pixel></shader>";
    cFileMan_MemData::Unregister(file);
    cFileMan_MemData::RegisterCopy(file, text);
    files.push_back(file);
    return GetKernel()->m_manShader->GetShader("skin/", name, 1);
  }
  cShader* MatrixShader() {
    return Shader("matrices", "gl_Position = mul(SkinningMatrix[0], vec4(get_position, 1.0));");
  }
  static MATRIX4 Element(cShader* shader, int32_t index) {
    MATRIX4 out = Identity();
    out.m[0] = -1.0f;
    shader->findVariable("SkinningMatrix")->getMatrix(out.m, index);
    return out;
  }
};

TEST_F(SkinningUniforms, ThirtyThreeBonesAssertPackNoHighIndexAndSendThirtyTwo) {
  Bones(BoneNames(33));
  std::vector<sInfluence> influences;
  for (int i = 0; i < 33; ++i) influences.push_back({BoneName(i), 0, 0.01f * static_cast<float>(i + 1)});
  for (int i = 0; i < 33; ++i) influences.push_back({BoneName(i), 1 + i % 3, 0.5f});
  Build(influences);
  for (int i = 0; i < 33; ++i) Pose(BoneName(i), Translation(static_cast<float>(i), 0, 0));

  testing::internal::CaptureStderr();
  skeleton->createShaderSkinning(mesh);
  const std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("Assertion '(false)' failed"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("with message :More then 32 bone (33) on skin"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("cMeshBone::createShaderSkinning"), std::string::npos) << boxes;

  for (const GFXVertexBuffer& v : Skinned(mesh)) {
    for (float component : {v.r, v.g, v.b}) EXPECT_LT(component * 255.0f, 31.5f) << "no index of 32 or more";
  }
  const GFXVertexBuffer first = Skinned(mesh)[0];
  EXPECT_NEAR(first.r * 255.0f, 31.0f, 1e-3f) << "the heaviest the palette carries";
  EXPECT_NEAR(first.g * 255.0f, 30.0f, 1e-3f);
  EXPECT_NEAR(first.b * 255.0f, 29.0f, 1e-3f);

  cShader* shader = MatrixShader();
  ASSERT_NE(shader->findVariable("SkinningMatrix"), nullptr);
  skeleton->setSkinningUniforms(mesh, shader, nullptr);
  EXPECT_EQ(Element(shader, 31).m[12], 31.0f + 32.0f) << "the 32nd matrix (offset 32 plus pose 31)";
  EXPECT_EQ(shader->findVariable("SkinningMatrix")->getCount(), 32) << "the uniform holds no 33rd";
}

TEST_F(SkinningUniforms, MatrixUniformWinsOverTheVectorsWhichGetDecomposedOtherwise) {
  Bones({"b00", "b01"});
  Build({{"b00", 0, 1.0f}, {"b01", 1, 1.0f}});
  Pose("b00", Scaling(2, 2, 2) * RotationZ(1.5707964f) * Translation(0, 0, 3));
  const char* vectors =
      "<vec4 name=\"SkinningQuaterionVector\" size=\"32\"/><vec3 name=\"SkinningPositionVector\" size=\"32\"/>"
      "<vec3 name=\"SkinningScaleVector\" size=\"32\"/>";
  const char* useVectors =
      "gl_Position = SkinningQuaterionVector[0] + vec4(SkinningPositionVector[0] + SkinningScaleVector[0], 0.0)";
  cShader* both = Shader("both", std::string(useVectors) + " + SkinningMatrix[0][0];", vectors);
  cShader* vectorsOnly = Shader("vectors", std::string(useVectors) + ";", vectors);
  ASSERT_NE(both->findVariable("SkinningMatrix"), nullptr);
  ASSERT_NE(both->findVariable("SkinningQuaterionVector"), nullptr);
  ASSERT_EQ(vectorsOnly->findVariable("SkinningMatrix"), nullptr);

  skeleton->setSkinningUniforms(mesh, both, nullptr);
  const MATRIX4 written = Element(both, 0);
  ExpectVectorNear({written.m[12], std::fabs(written.m[13]), written.m[14]}, {0, 2, 3}, 1e-5f,
                   "offset (1, 0, 0) scaled and turned, then moved by the pose");
  float q[4] = {9, 9, 9, 9};
  both->findVariable("SkinningQuaterionVector")->getFloat4(q, 0);
  EXPECT_EQ(q[0] + q[1] + q[2] + q[3], 0.0f) << "the vectors stay untouched";

  skeleton->setSkinningUniforms(mesh, vectorsOnly, nullptr);
  vectorsOnly->findVariable("SkinningQuaterionVector")->getFloat4(q, 0);
  EXPECT_NEAR(std::fabs(q[2]), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(std::fabs(q[3]), std::sqrt(0.5f), 1e-5f);
  float p[3] = {}, s[3] = {};
  vectorsOnly->findVariable("SkinningPositionVector")->getFloat3(p, 0);
  vectorsOnly->findVariable("SkinningScaleVector")->getFloat3(s, 0);
  ExpectVectorNear({p[0], std::fabs(p[1]), p[2]}, {0, 2, 3}, 1e-5f, "translation");
  ExpectVectorNear({s[0], s[1], s[2]}, {2, 2, 2}, 1e-5f, "axis lengths");
  vectorsOnly->findVariable("SkinningPositionVector")->getFloat3(p, 1);
  ExpectVectorNear({p[0], p[1], p[2]}, {2, 0, 0}, 1e-5f, "second entry: offset (2, 0, 0), pose never set");
}

TEST_F(SkinningUniforms, NoWeightedBoneNoUniform) {
  Bones({"b00"});
  mesh = Mesh("rigid", {Vertex(1, 0, 0), Vertex(0, 1, 0), Vertex(0, 0, 1)});
  cShader* shader = MatrixShader();
  const MATRIX4 marker = Translation(7, 7, 7);
  shader->findVariable("SkinningMatrix")->setMatrix(&marker, 1);
  skeleton->setSkinningUniforms(mesh, shader, nullptr);
  ExpectMatrixNear(Element(shader, 0), marker, 0, "left as it was");
}

// --- the bounds cache over skinned boxes --------------------------------------

TEST_F(CPUSkinning, BoundsCacheHoldsFramesOneToTheLength) {
  skeleton->addBone(0, "bone", -1);
  cMesh* mesh = Mesh("skin", {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)});
  Weigh(mesh, "bone", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}});
  cAnimation* animation = skeleton->getAnimationLibrary()->getOrAdd("slide");
  cAnimationTrack* track = animation->addTrack("bone");
  for (int frame = 0; frame < 4; ++frame) *track->getOrCreateKey(frame) = Translation(10.0f * frame, 0, 0);
  animation->setFrameCount(4);  // length 3

  skeleton->generateCache();
  ASSERT_TRUE(skeleton->boundsCacheReady);
  const std::vector<sBoundingBox>& boxes = skeleton->boundsCache["skin"]["slide"];
  ASSERT_EQ(boxes.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const VECTOR3 lo = boxes[static_cast<size_t>(k)].Min;
    EXPECT_NEAR(lo.x, 10.0f * (k + 1), 1e-4f) << "entry " << k << " is frame " << k + 1;
  }

  cAnimationControl* control = skeleton->getAnimationControl();
  control->setAnimation("slide", false);
  control->clearFinished();
  struct Case {
    float time;
    float minX;
  };
  for (const Case c : {Case{0.5f, 10.0f}, Case{3.0f, 10.0f}, Case{2.0f, 30.0f}}) {
    control->setTime(c.time);
    skeleton->update(0.0f, ANIM_UPDATE_NO_ADVANCE | ANIM_UPDATE_FORCE_SAMPLE, nullptr);
    VECTOR3 lo, hi;
    mesh->GetLocalMinMax(&lo, &hi);
    EXPECT_NEAR(lo.x, c.minX, 1e-4f) << "time " << c.time << (c.time == 3.0f ? ": no box, the previous stays" : "");
  }
}

}  // namespace
