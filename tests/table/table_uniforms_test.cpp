// The table's shader callback with shaders held in memory: the cabinet
// values, the barrel records, the side walls' all-or-nothing group, the
// ball's own values and the dynamic-lighting ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_test_support.h"
#include "table/table_dressing.h"
#include "tablephy/xphysics_shapes.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

class LightmapWithRect : public iTableLampLightmap {
 public:
  void RemoveAllMeshes() override {}
  void SetDirt(float) override {}
  void SetLightForce(float) override {}
  VECTOR4 GetPlayfieldRect() const override { return VECTOR4{0.1f, 0.2f, 0.9f, 0.8f}; }
  int32_t GetPlayfieldSide() const override { return 2; }
};

class TableUniforms : public DrawFixture {
 protected:
  // The mesh being drawn, as the mesh draw leaves it for the callback.
  void Drawing(cMesh* mesh) { kernel->m_manObject->SetCurrentMesh(mesh); }
  ~TableUniforms() override { kernel->m_manObject->SetCurrentMesh(nullptr); }

  float F(cShader* shader, const char* name) {
    float value = -999.0f;
    cShaderVariable* variable = shader->findVariable(name);
    EXPECT_NE(variable, nullptr) << name;
    if (variable != nullptr) variable->getFloat(&value, 0);
    return value;
  }
  VECTOR3 F3(cShader* shader, const char* name, int32_t index = 0) {
    float v[3] = {-999, -999, -999};
    if (cShaderVariable* variable = shader->findVariable(name)) variable->getFloat3(v, index);
    return {v[0], v[1], v[2]};
  }
  std::vector<float> Fn(cShader* shader, const char* name, int width) {
    float v[4] = {-999, -999, -999, -999};
    if (cShaderVariable* variable = shader->findVariable(name)) {
      if (width == 2) variable->getFloat2(v, 0);
      if (width == 4) variable->getFloat4(v, 0);
    }
    return std::vector<float>(v, v + width);
  }
  int32_t I(cShader* shader, const char* name) {
    int32_t value = -999;
    if (cShaderVariable* variable = shader->findVariable(name)) variable->getInt(&value, 0);
    return value;
  }
};

void ExpectVector(const VECTOR3& actual, const VECTOR3& expected, const char* what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
  EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

TEST_F(TableUniforms, CabinetValuesForEveryShaderAndBarrelRecordsByModel) {
  cShader* shader =
      Shader("backglass", {"float cabinetScale", "vec2 cabinetOffset", "vec3 barrelCenter", "vec4 barrelUV"});
  table->settings.cabinetPerspective = 0.7f;
  table->settings.cabinetPerspectiveRotate = 0.3f;
  table->measures.barrelRecords.push_back({"first", {1, 2, 3}, {0.1f, 0.2f, 0.3f, 0.4f}});
  table->measures.barrelRecords.push_back({"glass", {4, 5, 6}, {0.5f, 0.6f, 0.7f, 0.8f}});

  // No draw under way: the cabinet values only, and zero in cabinet mode 0.
  table->settings.cabinetMode = 0;
  table->setShaderUniforms(shader);
  EXPECT_FLOAT_EQ(F(shader, "cabinetScale"), 0.0f);
  EXPECT_EQ(Fn(shader, "cabinetOffset", 2), (std::vector<float>{0.0f, 0.0f}));
  ExpectVector(F3(shader, "barrelCenter"), {0, 0, 0}, "no draw, no barrel");

  table->settings.cabinetMode = 1;
  Drawing(Model("glass", {"pane"})->GetFirstMesh());
  table->setShaderUniforms(shader);
  EXPECT_FLOAT_EQ(F(shader, "cabinetScale"), 0.7f);
  EXPECT_EQ(Fn(shader, "cabinetOffset", 2), (std::vector<float>{0.3f, 0.0f}));
  ExpectVector(F3(shader, "barrelCenter"), {4, 5, 6}, "the model's own record");
  EXPECT_EQ(Fn(shader, "barrelUV", 4), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));

  Drawing(Model("other", {"part"})->GetFirstMesh());
  table->setShaderUniforms(shader);
  ExpectVector(F3(shader, "barrelCenter"), {1, 2, 3}, "a model without a record takes the first");
}

TEST_F(TableUniforms, SideWallsGetTheirMirrorCamerasAsAGroup) {
  const std::vector<std::string> group = {"mat4 oldViewMatrix 2",    "vec3 oldCameraPos 2", "mat4 oldRefProjMatrix 2",
                                          "mat4 oldRefViewMatrix 2", "vec3 TiltMat",        "mat4 oldProjMatrix 2",
                                          "vec3 DeltaVector"};
  cShader* full = Shader("wall", group);
  std::vector<std::string> lacking(group.begin(), group.end() - 1);
  cShader* partial = Shader("wall_lacking", lacking);

  cObjectEntry* walls = Model("sidewall", {"left_wall", "right_wall", "back_wall"});
  table->content.sidewallModel = walls;
  for (int side = 0; side < 3; ++side) {
    sSetupPassState::sWallReflection& record = table->setupPasses.wallReflection[static_cast<size_t>(side)];
    record.cameraPos[0] = {static_cast<float>(side), 1, 2};
    record.cameraPos[1] = {static_cast<float>(side), 3, 4};
    record.view[1] = Translation(static_cast<float>(side), 7, 7);
    record.projection[0] = Translation(static_cast<float>(side), 8, 8);
    record.tableOffset = {1.0f, 2.0f, 3.5f};
  }
  table->tableMatrix = Translation(0.5f, 0.5f, 0.5f);

  struct Case {
    const char* mesh;
    float side;
    VECTOR3 delta;
  };
  for (const Case& c : {Case{"left_wall", 0, {0.5f, 0, 3.0f}}, Case{"right_wall", 1, {-0.5f, 0, 3.0f}},
                        Case{"back_wall", 2, {0, 0, -0.5f}}}) {
    Drawing(walls->GetMesh(c.mesh));
    table->setShaderUniforms(full);
    ExpectVector(F3(full, "oldCameraPos", 1), {c.side, 3, 4}, c.mesh);
    ExpectVector(F3(full, "TiltMat"), {0.5f, 1.5f, 3.0f}, c.mesh);
    ExpectVector(F3(full, "DeltaVector"), c.delta, c.mesh);
    MATRIX4 view{};
    full->findVariable("oldViewMatrix")->getMatrix(view.m, 1);
    EXPECT_FLOAT_EQ(view.m[12], c.side) << c.mesh;
    MATRIX4 projection{};
    full->findVariable("oldProjMatrix")->getMatrix(projection.m, 0);
    EXPECT_FLOAT_EQ(projection.m[12], c.side) << c.mesh;
  }

  Drawing(walls->GetMesh("left_wall"));
  table->setShaderUniforms(partial);
  ExpectVector(F3(partial, "oldCameraPos", 1), {0, 0, 0}, "a shader lacking DeltaVector gets none");
  ExpectVector(F3(partial, "TiltMat"), {0, 0, 0}, "a shader lacking DeltaVector gets none");

  // Another model drawn with the full shader gets none either.
  cShader* fresh = Shader("wall_other", group);
  Drawing(Model("other", {"left_wall"})->GetFirstMesh());
  table->setShaderUniforms(fresh);
  ExpectVector(F3(fresh, "TiltMat"), {0, 0, 0}, "not the side-wall model");
}

TEST_F(TableUniforms, BallGetsItsPositionMaterialAndLevel) {
  cShader* shader = Shader(
      "ball", {"int Material", "float playfield_y", "vec3 ballpos", "float ball_inverse", "vec3 playfieldMin",
               "vec3 playfieldMax", "vec4 playfield", "vec2 lightmapOffset", "int orientation", "vec3 backglassMin"});
  MakeWorld();
  cObjectEntry* ball = Model("ball", {"standard_ball"});
  table->content.ballModel = ball;
  table->measures.playfieldHeight = 108.0f;
  table->measures.playfieldBoxMin = {-19, 108, -40};
  table->measures.playfieldBoxMax = {19, 108, 40};
  table->tableMatrix = Translation(0, 0.25f, 0);
  table->content.dynamicShaderNames = {"ball"};  // the ball's values win over the lighting ranges
  auto* lightmap = new LightmapWithRect();
  table->lampLightmaps[0] = lightmap;

  XPhysis_Ball* upper = AddBall();
  XPhysis_Ball* lower = AddBall();
  upper->setMatrix(Translation(3, 109.7f, 5));
  lower->setMatrix(Translation(-3, 104.7f, 5));
  table->world->storeTransforms();
  Var("ball_usage[1]_type")->SetString("basement");

  cMesh* mesh = ball->GetFirstMesh();
  sMeshRenderState block;  // the draw's own block
  sMeshRenderState::Write(block.Reserved16, 3);
  mesh->ActiveRenderState = &block;
  Drawing(mesh);

  struct Case {
    int32_t ball;  // -1: a place no ball is at
    float playfieldY;
    float offsetU;
  };
  for (const Case& c : {Case{0, 108.0f, 0.0f}, Case{1, 103.0f, 0.5f}, Case{-1, 108.0f, 0.0f}}) {
    MATRIX4 at = Translation(30, 30, 30);
    if (c.ball >= 0) table->getBallMatrix(&at, c.ball);
    block.ModelMatrix = at;
    table->setShaderUniforms(shader);
    EXPECT_FLOAT_EQ(F(shader, "playfield_y"), c.playfieldY) << c.ball;
    EXPECT_EQ(Fn(shader, "lightmapOffset", 2), (std::vector<float>{c.offsetU, 0.0f})) << c.ball;
    ExpectVector(F3(shader, "ballpos"), {at.m[12], at.m[13], at.m[14]}, "ballpos");
  }
  EXPECT_EQ(I(shader, "Material"), 2);
  EXPECT_FLOAT_EQ(F(shader, "ball_inverse"), 1.0f);
  ExpectVector(F3(shader, "playfieldMin"), {-19, 108.25f, -40}, "moved with the table");
  ExpectVector(F3(shader, "playfieldMax"), {19, 108.25f, 40}, "moved with the table");
  EXPECT_EQ(Fn(shader, "playfield", 4), (std::vector<float>{0.1f, 0.2f, 0.9f, 0.8f}));
  EXPECT_EQ(I(shader, "orientation"), 0) << "the ball stops before the lighting ranges";
  ExpectVector(F3(shader, "backglassMin"), {0, 0, 0}, "the ball stops before the lighting ranges");

  // Material 0 (no material number) is not set.
  sMeshRenderState::Write(block.Reserved16, 0);
  table->setShaderUniforms(shader);
  EXPECT_EQ(I(shader, "Material"), 2);
  mesh->ActiveRenderState = nullptr;
}

TEST_F(TableUniforms, DynamicShadersGetThePlayfieldAndBackglassRanges) {
  table->content.dynamicShaderNames = DynamicShaderNames();
  ASSERT_EQ(table->content.dynamicShaderNames.size(), 20u);
  const std::vector<std::string> uniforms = {"vec3 playfieldMin", "vec3 playfieldMax", "vec4 playfield",
                                             "int orientation",   "float playfield_y", "vec3 backglassMin",
                                             "vec3 backglassMax", "float backglass"};
  table->measures.playfieldHeight = 108.1f;
  table->measures.playfieldBoxMin = {-19, 108, -40};
  table->measures.playfieldBoxMax = {19, 108.1f, 40};
  table->measures.backglassBoxMin = {-20, 110, 45};
  table->measures.backglassBoxMax = {20, 150, 47};
  table->tableMatrix = Translation(1, 2, 3);
  table->lampLightmaps[0] = new LightmapWithRect();
  Drawing(Model("demo", {"plastic"})->GetFirstMesh());

  for (const std::string& name : table->content.dynamicShaderNames) {
    cShader* shader = Shader(name, uniforms);
    table->setShaderUniforms(shader);
    ExpectVector(F3(shader, "playfieldMin"), {-18, 110, -37}, name.c_str());
    ExpectVector(F3(shader, "playfieldMax"), {20, 110.1f, 43}, name.c_str());
    EXPECT_EQ(Fn(shader, "playfield", 4), (std::vector<float>{0.1f, 0.2f, 0.9f, 0.8f})) << name;
    EXPECT_EQ(I(shader, "orientation"), 2) << name;
    EXPECT_FLOAT_EQ(F(shader, "playfield_y"), 108.1f) << name;
    ExpectVector(F3(shader, "backglassMin"), {-19, 112, 48}, name.c_str());
    ExpectVector(F3(shader, "backglassMax"), {21, 152, 50}, name.c_str());
    EXPECT_FLOAT_EQ(F(shader, "backglass"), 5.0f) << name << ": depth 2 plus the table's z";
  }

  // Another shader gets none of them; without a lamp lightmap renderer the
  // rectangle and orientation are left alone.
  cShader* other = Shader("standard_other", uniforms);
  table->setShaderUniforms(other);
  ExpectVector(F3(other, "playfieldMin"), {0, 0, 0}, "not a dynamic shader");
  delete table->lampLightmaps[0];
  table->lampLightmaps[0] = nullptr;
  cShader* unlit = Shader("kar_dynamics", uniforms);
  unlit->findVariable("orientation")->setInt(7);
  table->setShaderUniforms(unlit);
  EXPECT_EQ(I(unlit, "orientation"), 7);
  EXPECT_FLOAT_EQ(F(unlit, "playfield_y"), 108.1f);
}

}  // namespace
