// Shader programs without a GL context: the type table, the uniform block
// layout, the typed setters and their checks, rebuilds and reloads with the
// value snapshot, and the shader manager's registry and binding.
#include "gfx/shader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "math/vector.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

using Enums = cComplexXMLShaderEnums;

// ".cxsh" memory files for the life of the object.
class Descriptions {
 public:
  ~Descriptions() {
    for (const std::string& name : m_names) cFileMan_MemData::Unregister(name);
  }
  void Add(const std::string& path, const std::string& text) {
    cFileMan_MemData::Unregister(path + ".cxsh");
    cFileMan_MemData::RegisterCopy(path + ".cxsh", text);
    m_names.push_back(path + ".cxsh");
  }

 private:
  std::vector<std::string> m_names;
};

// A description whose pixel stage uses the uniforms declared in `uniforms`
// (each named in `used`) and the consts in `consts`.
std::string Description(const std::string& uniforms, const std::string& used, const std::string& consts = "") {
  return "<shader><uniforms>" + uniforms + "</uniforms>" + (consts.empty() ? "" : "<consts>" + consts + "</consts>") +
         "<vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
         "<pixel>gl_FragColor = vec4(0.0)" +
         used + ";</pixel></shader>";
}

int32_t IntOf(const cShaderVariable* variable) {
  int32_t value = -99;
  variable->getInt(&value, 0);
  return value;
}

TEST(ShaderTypes, SizeAndAlignmentOfEveryType) {
  struct Row {
    int32_t type, size, align;
  };
  const Row rows[] = {{0, 8, 16},  {1, 12, 16},  {2, 16, 16},  {3, 16, 16}, {4, 36, 16},  {5, 64, 16},  {6, 4, 16},
                      {7, 4, 16},  {8, 4, 4},    {9, 4, 4},    {10, 8, 16}, {11, 4, 4},   {12, 4, 4},   {13, 4, 16},
                      {14, 8, 16}, {15, 12, 16}, {16, 16, 16}, {17, 8, 16}, {18, 12, 16}, {19, 16, 16}, {21, 4, 4}};
  for (const Row& row : rows) {
    EXPECT_EQ(cShader::getVariableSize(static_cast<kVariableType>(row.type)), row.size) << "type " << row.type;
    EXPECT_EQ(cShader::getVariableAlign(static_cast<kVariableType>(row.type)), row.align) << "type " << row.type;
  }
  // void and anything past the table: the assertion (Continue when headless)
  for (int32_t bad : {20, 22, 40}) {
    EXPECT_EQ(cShader::getVariableSize(static_cast<kVariableType>(bad)), -1) << bad;
    EXPECT_EQ(cShader::getVariableAlign(static_cast<kVariableType>(bad)), 4) << bad;
  }
}

TEST(ShaderTypes, TargetFollowsTheContextVersion) {
  const std::pair<int32_t, int32_t> rows[] = {{460, 9}, {450, 9}, {400, 8}, {330, 7}, {320, 6},
                                              {310, 6}, {300, 3}, {210, 2}, {200, 2}, {0, 2}};
  for (const auto& [version, target] : rows) EXPECT_EQ(cShader::targetForGLVersion(version), target) << version;
}

struct LayoutCase {
  const char* label;
  std::string uniforms;
  std::string used;
  std::string consts;
  std::vector<std::pair<std::string, int32_t>> offsets;
  size_t blockSize;
};

TEST(ShaderLayout, OffsetsAndBlockSizeFollowSizeAndAlignment) {
  const LayoutCase cases[] = {
      {"float then four floats", "<float name='a'/><vec4 name='b'/>", " + vec4(a) + b", "", {{"a", 0}, {"b", 16}}, 32},
      {"one three-float", "<vec3 name='c'/>", " + vec4(c, 1.0)", "", {{"c", 0}}, 16},
      {"an array is packed at the type's size",
       "<vec2 name='d' size='3'/><float name='e'/>",
       " + vec4(d[0], d[2]) + vec4(e)",
       "",
       {{"d", 0}, {"e", 32}},
       48},
      {"constants follow the regular area unaligned",
       "<vec4 name='f'/><float name='g'/>",
       " + f + vec4(g) + vec4(float(K) + float(L))",
       "<int name='K' min='0' max='2'/><int name='L' min='0' max='1'/>",
       {{"f", 0}, {"g", 16}, {"K", 20}, {"L", 24}},
       40},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    Descriptions files;
    files.Add("layout", Description(c.uniforms, c.used, c.consts));
    cShader shader;
    ASSERT_EQ(shader.load("./", "layout", 1), 1);
    EXPECT_EQ(shader.getStateFlags(), 0x5u) << "text made, compile pending";
    for (const auto& [name, offset] : c.offsets) {
      const cShaderVariable* variable = shader.findVariable(name);
      ASSERT_NE(variable, nullptr) << name;
      EXPECT_EQ(variable->getOffset(), offset) << name;
    }
    EXPECT_EQ(shader.getBlock().size(), c.blockSize);
  }
}

TEST(ShaderLayout, ConstantsAreMarkedAndKeepTheirRange) {
  Descriptions files;
  files.Add("consts",
            Description("<float name='a'/>", " + vec4(a * float(MODE))", "<int name='MODE' min='1' max='3'/>"));
  cShader shader;
  ASSERT_EQ(shader.load("./", "consts", 1), 1);
  cShaderVariable* mode = shader.findVariable("MODE");
  ASSERT_NE(mode, nullptr);
  EXPECT_TRUE(mode->isConstant());
  EXPECT_EQ(mode->getCount(), -1);
  EXPECT_EQ(mode->getRangeFirst(), 1);
  EXPECT_EQ(mode->getRangeLast(), 3);
  EXPECT_EQ(shader.findVariable("a")->getLocation(), -1);
}

TEST(ShaderLoad, FolderDotSlashMeansTheNameAlone) {
  Descriptions files;
  files.Add("plain", Description("<float name='here'/>", " + vec4(here)"));
  files.Add("shader/plain", Description("<float name='inFolder'/>", " + vec4(inFolder)"));
  cShader top;
  ASSERT_EQ(top.load("./", "plain", 1), 1);
  EXPECT_NE(top.findVariable("here"), nullptr);
  cShader nested;
  ASSERT_EQ(nested.load("shader/", "plain", 1), 1);
  EXPECT_NE(nested.findVariable("inFolder"), nullptr);
  EXPECT_EQ(nested.getFolder(), "shader/");
  // The same object loading another description gets that description's text.
  ASSERT_EQ(top.load("shader/", "plain", 1), 1);
  EXPECT_NE(top.findVariable("inFolder"), nullptr);
  EXPECT_EQ(top.findVariable("here"), nullptr);

  LogCapture capture(LOG_TRACE);
  cShader missing;
  EXPECT_EQ(missing.load("shader/", "nothing_here", 1), 0);
  EXPECT_EQ(missing.getVariableCount(), 0u);
}

struct SetterFixture : testing::Test {
  Descriptions files;
  cShader shader;
  void SetUp() override {
    files.Add("setters", Description("<float name='f'/><vec4 name='tint'/><vec4 name='list' size='8'/><mat4 name='m'/>"
                                     "<int name='count'/><vec3 name='v3'/>",
                                     " + vec4(f) + tint + list[1] + m[0] + vec4(float(count)) + vec4(v3, 0.0)",
                                     "<int name='MODE' min='0' max='3'/>"));
    ASSERT_EQ(shader.load("./", "setters", 1), 1);
    shader.setStateFlags(1);
  }
  cShaderVariable* Var(const char* name) {
    cShaderVariable* variable = shader.findVariable(name);
    EXPECT_NE(variable, nullptr) << name;
    return variable;
  }
};

TEST_F(SetterFixture, IntegersMarkOnlyRealChangesAndConstantsAskForNewText) {
  cShaderVariable* mode = Var("MODE");
  cShaderVariable* count = Var("count");
  const int32_t zero = 0;
  const int32_t two = 2;
  count->upload();
  ASSERT_TRUE(count->setInt(&zero, 1));
  EXPECT_FALSE(count->isDirty()) << "the stored value";
  ASSERT_TRUE(count->setInt(&two, 1));
  EXPECT_TRUE(count->isDirty());
  EXPECT_EQ(shader.getStateFlags(), 1u) << "a uniform never asks for text";

  ASSERT_TRUE(mode->setInt(&zero, 1));
  EXPECT_FALSE(mode->isDirty());
  EXPECT_EQ(shader.getStateFlags(), 1u) << "the current constant value costs nothing";
  ASSERT_TRUE(mode->setInt(&two, 1));
  EXPECT_EQ(shader.getStateFlags(), 2u) << "exactly the new-text request";
  shader.setStateFlags(1);
  ASSERT_TRUE(mode->setInt(&two, 1));
  EXPECT_EQ(shader.getStateFlags(), 2u) << "still dirty from the change: asks again";

  EXPECT_TRUE(mode->upload()) << "a constant's dirty flag is cleared by the upload pass";
  EXPECT_FALSE(mode->isDirty());
  EXPECT_FALSE(mode->upload());
}

TEST_F(SetterFixture, FloatsAreAlwaysMarkedAndArraysAddressBySize) {
  cShaderVariable* f = Var("f");
  const float value = 0.0f;
  f->upload();
  ASSERT_TRUE(f->setFloat(&value, 1));
  EXPECT_TRUE(f->isDirty()) << "even the stored value";

  cShaderVariable* list = Var("list");
  std::vector<VECTOR4> vectors(8);
  for (int i = 0; i < 8; ++i) vectors[i] = VECTOR4(static_cast<float>(i), 1.0f, 2.0f, 3.0f);
  ASSERT_TRUE(list->setFloat4(vectors.data(), 8));
  float out[4] = {};
  ASSERT_TRUE(list->getFloat4(out, 5));
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(list->getOffset() % 16, 0);
  EXPECT_FALSE(list->getFloat4(out, 8)) << "past the last element";
}

TEST_F(SetterFixture, OneValueFormsWriteTheFirstElementWithTheSameChecks) {
  ASSERT_TRUE(Var("count")->setInt(7));
  int32_t count = 0;
  ASSERT_TRUE(Var("count")->getInt(&count, 0));
  EXPECT_EQ(count, 7);

  const double narrowed = 0.1;
  ASSERT_TRUE(Var("f")->setFloat(narrowed));
  float f = 0.0f;
  ASSERT_TRUE(Var("f")->getFloat(&f, 0));
  EXPECT_EQ(f, 0.1f) << "a double is narrowed to float";

  ASSERT_TRUE(Var("v3")->setFloat3(VECTOR3{1.0f, -2.0f, 0.5f}));
  float v3[3] = {};
  ASSERT_TRUE(Var("v3")->getFloat3(v3, 0));
  EXPECT_EQ(v3[0], 1.0f);
  EXPECT_EQ(v3[1], -2.0f);
  EXPECT_EQ(v3[2], 0.5f);

  LogCapture capture(LOG_TRACE);
  EXPECT_FALSE(Var("tint")->setFloat(1.0f)) << "a float into a four-float";
  EXPECT_FALSE(Var("f")->setInt(1)) << "an integer into a float";
}

TEST_F(SetterFixture, AWrongTypeOrCountLogsAndWritesNothing) {
  LogCapture capture(LOG_ERROR);
  const std::vector<uint8_t> before = shader.getBlock();
  cShaderVariable* tint = Var("tint");
  const float sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const int32_t ints[2] = {7, 8};
  tint->upload();
  EXPECT_FALSE(tint->setFloat(sixteen, 1)) << "a float setter on a four-float";
  EXPECT_FALSE(tint->setMatrix(sixteen, 1)) << "a matrix on a four-float would write 64 bytes";
  EXPECT_FALSE(tint->setFloat4(sixteen, 2)) << "two elements into one";
  EXPECT_FALSE(tint->setFloat4(sixteen, 0));
  EXPECT_FALSE(Var("f")->setInt(ints, 1)) << "an integer into a float";
  EXPECT_FALSE(Var("count")->setInt(ints, 2));
  EXPECT_FALSE(Var("v3")->setFloat4(sixteen, 1));
  EXPECT_FALSE(tint->isDirty());
  EXPECT_EQ(shader.getBlock(), before) << "nothing written";
  const std::string log = capture.Take();
  EXPECT_EQ(LogCapture::Count(log, "refused on "), 7u) << log;
  EXPECT_NE(log.find("setFloat refused on tint (type 2, 1 element(s)): wrong type"), std::string::npos) << log;

  EXPECT_TRUE(tint->setFloat4(sixteen, 1)) << "the declared setter still works";
}

TEST_F(SetterFixture, RebuildKeepsValuesAndOldHandlesStayValidButDetached) {
  cShaderVariable* tint = Var("tint");
  cShaderVariable* list = Var("list");
  cShaderVariable* m = Var("m");
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  ASSERT_TRUE(tint->setFloat4(colour, 1));
  std::vector<float> lists(32);
  for (size_t i = 0; i < lists.size(); ++i) lists[i] = static_cast<float>(i + 1);
  ASSERT_TRUE(list->setFloat4(lists.data(), 8));
  float matrix[16] = {};
  matrix[12] = 42.0f;
  ASSERT_TRUE(m->setMatrix(matrix, 1));

  shader.rebuild(cShader::kBuildText);
  EXPECT_EQ(shader.getStateFlags() & 0x6u, 0x4u);

  cShaderVariable* newTint = shader.findVariable("tint");
  ASSERT_NE(newTint, nullptr);
  EXPECT_NE(newTint, tint) << "new records after a rebuild";
  float out[16] = {};
  ASSERT_TRUE(newTint->getFloat4(out, 0));
  EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(colour, colour + 4));
  ASSERT_TRUE(shader.findVariable("m")->getMatrix(out, 0));
  EXPECT_EQ(out[12], 42.0f);
  ASSERT_TRUE(shader.findVariable("list")->getFloat4(out, 0));
  EXPECT_EQ(out[0], 1.0f) << "the first vector survives";
  ASSERT_TRUE(shader.findVariable("list")->getFloat4(out, 1));
  EXPECT_EQ(out[0], 0.0f) << "later elements start over";

  // The old record is still there to be called, but is no longer the shader's.
  EXPECT_EQ(tint->getOwner(), nullptr);
  EXPECT_EQ(tint->getName(), "tint");
  LogCapture capture(LOG_ERROR);
  EXPECT_FALSE(tint->setFloat4(colour, 1));
  EXPECT_FALSE(tint->getFloat4(out, 0));
  EXPECT_NE(capture.Take().find("the shader dropped the variable"), std::string::npos);
}

TEST_F(SetterFixture, ReleasingTheGLSideDetachesEveryVariable) {
  cShaderVariable* f = Var("f");
  shader.releaseGL();
  EXPECT_EQ(shader.getVariableCount(), 0u);
  EXPECT_TRUE(shader.getBlock().empty());
  const float one = 1.0f;
  LogCapture capture(LOG_ERROR);
  EXPECT_FALSE(f->setFloat(&one, 1));
  EXPECT_FALSE(f->upload());
}

TEST(ShaderSnapshot, ReloadKeepsValuesButNotAcrossATypeChange) {
  Descriptions files;
  files.Add("snap", Description("<vec4 name='colour'/><vec3 name='shift'/><float name='gone'/><sampler2D id='0'/>",
                                " + colour + vec4(shift, gone) + texture2D(Texture0, vec2(0.0))"));
  cShader shader;
  ASSERT_EQ(shader.load("./", "snap", 1), 1);
  const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float shift[3] = {5.0f, 6.0f, 7.0f};
  ASSERT_TRUE(shader.findVariable("colour")->setFloat4(colour, 1));
  ASSERT_TRUE(shader.findVariable("shift")->setFloat3(shift, 1));
  cShaderVariable* sampler = shader.findVariable("Texture0");
  ASSERT_NE(sampler, nullptr);
  sampler->setAux(3);

  // The file changes: "shift" becomes a four-float, "gone" disappears.
  files.Add("snap", Description("<vec4 name='colour'/><vec4 name='shift'/><sampler2D id='0'/>",
                                " + colour + shift + texture2D(Texture0, vec2(0.0))"));
  shader.reload();
  float out[4] = {};
  ASSERT_TRUE(shader.findVariable("colour")->getFloat4(out, 0));
  EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(colour, colour + 4));
  cShaderVariable* newShift = shader.findVariable("shift");
  ASSERT_NE(newShift, nullptr);
  EXPECT_EQ(newShift->getType(), Enums::TYPE_VEC4);
  ASSERT_TRUE(newShift->getFloat4(out, 0));
  EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(4, 0.0f)) << "nothing kept across a type change";
  EXPECT_EQ(shader.findVariable("gone"), nullptr);
  EXPECT_EQ(shader.findVariable("Texture0")->getAux(), 3);
}

TEST(ShaderSnapshot, ASamplerRestoredWithItsValueIsNotMarked) {
  Descriptions files;
  files.Add("samp", Description("<sampler2D id='0'/>", " + texture2D(Texture0, vec2(0.0))"));
  cShader shader;
  ASSERT_EQ(shader.load("./", "samp", 1), 1);
  cShaderVariable* sampler = shader.findVariable("Texture0");
  ASSERT_NE(sampler, nullptr);
  sampler->upload();

  sShaderValueSnapshot snapshot;
  snapshot.Capture(shader);
  EXPECT_EQ(snapshot.samplers.at("Texture0"), 0u);
  snapshot.Restore(shader);
  EXPECT_FALSE(sampler->isDirty()) << "same value";
  snapshot.samplers["Texture0"] = 2;
  snapshot.Restore(shader);
  EXPECT_TRUE(sampler->isDirty());
  EXPECT_EQ(sampler->getAux(), 2);
}

TEST(ShaderCopy, CopiesTheFirstElementByNameAndType) {
  Descriptions files;
  files.Add("copy_a", Description("<vec4 name='tint'/><float name='k'/>", " + tint + vec4(k)"));
  files.Add("copy_b", Description("<vec4 name='tint'/><vec2 name='k'/>", " + tint + vec4(k, k)"));
  cShader from;
  cShader to;
  ASSERT_EQ(from.load("./", "copy_a", 1), 1);
  ASSERT_EQ(to.load("./", "copy_b", 1), 1);
  const float tint[4] = {1, 2, 3, 4};
  const float k = 9.0f;
  from.findVariable("tint")->setFloat4(tint, 1);
  from.findVariable("k")->setFloat(&k, 1);
  to.copyVariables(from);
  float out[4] = {};
  ASSERT_TRUE(to.findVariable("tint")->getFloat4(out, 0));
  EXPECT_EQ(out[3], 4.0f);
  ASSERT_TRUE(to.findVariable("k")->getFloat2(out, 0));
  EXPECT_EQ(out[0], 0.0f) << "another type is not copied";
}

TEST(ShaderErrors, CompileErrorsNumberEveryLine) {
  cShader shader;
  LogCapture capture(LOG_FATAL);
  shader.reportCompileError("shader/broken", "void main(){\nx = 1;\n}", "0:2: x undeclared");
  shader.reportCompileError("shader/quiet", "a\nb", "");
  const std::string log = capture.Take();
  EXPECT_NE(
      log.find("File:\nshader/broken\nSource:\n[1]void main(){\n[2]x = 1;\n[3]}\nCompile error:\n0:2: x undeclared"),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("shader/quiet"), std::string::npos) << "an empty log logs nothing";
}

// setAutoUniforms reads the stereo states of a render device; no GL needed.
struct AutoUniformFixture : testing::Test {
  Descriptions files;
  std::unique_ptr<cXD3D> device;
  cShader* shader = nullptr;
  void SetUp() override {
    files.Add("eyes", Description("", " + vec4(float(StereoEye), float(SelectedEye), CameraPos)"));
    device = std::make_unique<cXD3D>(GetKernel());
    GetKernel()->m_d3d = device.get();
    shader = new cShader();
    ASSERT_EQ(shader->load("./", "eyes", 1), 1);
  }
  void TearDown() override {
    delete shader;
    GetKernel()->m_d3d = nullptr;
  }
  std::pair<int32_t, int32_t> Eyes(int32_t pass) {
    shader->setAutoUniforms(pass, false);
    return {IntOf(shader->findVariable("StereoEye")), IntOf(shader->findVariable("SelectedEye"))};
  }
};

TEST_F(AutoUniformFixture, StereoAndSelectedEyeFollowTheEyeSelection) {
  ASSERT_NE(shader->findVariable("StereoEye"), nullptr);
  EXPECT_EQ(Eyes(3), std::make_pair(0, 0)) << "no VR rendering";
  device->SetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 1);
  device->SetRenderState(CXD3D_RS_STEREOEYE, 2);
  EXPECT_EQ(Eyes(3), std::make_pair(3, 1));
  EXPECT_EQ(Eyes(0), std::make_pair(0, 0));
  EXPECT_EQ(Eyes(2), std::make_pair(2, 1));
  EXPECT_EQ(Eyes(1), std::make_pair(1, 0));
  device->SetRenderState(CXD3D_RS_STEREOEYE, 1);
  EXPECT_EQ(Eyes(0), std::make_pair(2, 1));
  device->UnsetRenderState(CXD3D_RS_STEREOEYE, 0);
  EXPECT_EQ(Eyes(5), std::make_pair(1, 0));
}

// The manager on memory-file descriptions.
struct ShaderManagerFixture : testing::Test {
  Descriptions files;
  std::unique_ptr<cManShader> manager;
  void SetUp() override {
    files.Add("shader/color", Description("<vec4 name='tint'/>", " + tint"));
    files.Add("shader/editor/linea", Description("<float name='w'/>", " + vec4(w)"));
    files.Add("shared/linea", Description("<vec2 name='fromShared'/>", " + vec4(fromShared, fromShared)"));
    manager = std::make_unique<cManShader>();
  }
};

TEST_F(ShaderManagerFixture, GetLoadsOnceAndTheKeyAloneIdentifiesTheShader) {
  LogCapture capture(LOG_INFO);
  cShader* color = manager->GetShader("shader/", "color", 1);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->GetName(), "color");
  EXPECT_EQ(color->GetFolder(), "shader/");
  EXPECT_TRUE(color->IsStatic());
  EXPECT_EQ(color->GetRefCount(), 0) << "no reference for the caller";
  EXPECT_EQ(manager->GetShader("shader/", "color", 1), color);
  EXPECT_EQ(manager->GetShader("elsewhere/", "color", 1), color) << "another folder, same key";
  EXPECT_NE(capture.Take().find("Already loaded [color], skipped..."), std::string::npos);
}

TEST_F(ShaderManagerFixture, TheCallersFolderComesBeforeTheSearchFolders) {
  manager->AddSearchFolder("shared/");
  cShader* linea = manager->GetShader("shader/editor/", "linea", 1);
  ASSERT_NE(linea, nullptr);
  EXPECT_NE(linea->findVariable("w"), nullptr);
  cShader* variant = manager->Get("nowhere/", "linea", "linea_shared", 1);
  ASSERT_NE(variant, nullptr);
  EXPECT_NE(variant->findVariable("fromShared"), nullptr) << "found in the search folder";
  EXPECT_EQ(variant->getFolder(), "shared/");
}

TEST_F(ShaderManagerFixture, AMissingShaderIsNotRegistered) {
  LogCapture capture(LOG_INFO);
  EXPECT_EQ(manager->GetShader("shader/", "nothing", 1), nullptr);
  EXPECT_NE(capture.Take().find("Failed nothing"), std::string::npos);
  files.Add("shader/nothing", Description("<float name='now'/>", " + vec4(now)"));
  EXPECT_NE(manager->GetShader("shader/", "nothing", 1), nullptr) << "the next request loads again";
}

TEST_F(ShaderManagerFixture, BindCountsChangesAndHonoursTheOverride) {
  LogCapture capture(LOG_NONE);  // gives the kernel its debug statistics
  cXDebug* debug = GetKernel()->GetDebug();
  cShader* color = manager->GetShader("shader/", "color", 1);
  cShader* linea = manager->GetShader("shader/editor/", "linea", 1);
  const int32_t before = debug->shaderChanges;
  manager->Bind(color);
  manager->SetProgramApplied(1);
  manager->Bind(color);
  EXPECT_EQ(debug->shaderChanges, before + 1);
  EXPECT_EQ(manager->GetProgramApplied(), 1) << "the same shader changes nothing";
  EXPECT_EQ(manager->GetCurrent(), color);

  EXPECT_EQ(manager->SetOverride(linea), linea);
  manager->Bind(color);
  EXPECT_EQ(manager->GetCurrent(), linea);
  EXPECT_EQ(manager->GetProgramApplied(), 0);
  manager->Bind(nullptr);
  EXPECT_EQ(manager->GetCurrent(), linea) << "none with an override makes the override current";
  EXPECT_EQ(manager->SetOverrideByName("not_registered"), nullptr);
  manager->Bind(nullptr);
  EXPECT_EQ(manager->GetCurrent(), nullptr);

  // A device that draws without shader programs keeps the current shader.
  cXD3D device(GetKernel());
  GetKernel()->m_d3d = &device;
  manager->Bind(color);
  EXPECT_EQ(manager->GetCurrent(), nullptr);
  GetKernel()->m_d3d = nullptr;
}

TEST_F(ShaderManagerFixture, CollectedWhenClearedUp) {
  cShader* color = manager->GetShader("shader/", "color", 1);
  ASSERT_NE(color, nullptr);
  manager->GC();
  EXPECT_EQ(manager->Search("color"), color) << "static: kept until cleared up";
  manager->ClearUpByName("color");
  manager->GC();
  LogCapture capture(LOG_NONE);
  EXPECT_EQ(manager->Search("color"), nullptr);
}

TEST(ShaderTeardown, DestroyedWhileReferencedLogsOnceWithItsAddress) {
  LogCapture capture(LOG_FATAL);
  auto* shader = new cShader();
  shader->RefAdd();
  const std::string address =
      StringFormat("RefSub [0x%llx]", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(shader)));
  delete shader;
  const std::string log = capture.Take();
  EXPECT_EQ(LogCapture::Count(log, "RefSub ["), 1u) << log;
  EXPECT_NE(log.find(address), std::string::npos) << log;
}

// A fresh disk folder as the file layer's base folder, for "~" paths.
class DiskBase {
 public:
  DiskBase() : m_previous(GetBaseFolder()) {
    char pattern[] = "/tmp/zqv_shader_XXXXXX";
    const char* made = mkdtemp(pattern);
    m_root = made != nullptr ? made : "";
    GetBaseFolder() = m_root + "/";
  }
  ~DiskBase() {
    GetBaseFolder() = m_previous;
    std::error_code ignored;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
  }
  void Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(m_root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  bool Ready() const { return !m_root.empty(); }

 private:
  std::string m_previous;
  std::string m_root;
};

TEST(ShaderManagerOpenPath, BuildsEveryShaderAndConstantCombinationOfAFolder) {
  DiskBase disk;
  ASSERT_TRUE(disk.Ready());
  disk.Write("shaders/glow.cxsh",
             Description("<vec4 name='tint'/>", " + tint * float(MODE)", "<int name='MODE' min='0' max='2'/>"));
  disk.Write("shaders/common.cxsh", Description("<float name='x'/>", " + vec4(x)"));
  disk.Write("shaders/notes.txt", "not a shader");
  disk.Write("shaders/editor/linea.cxsh", Description("<float name='w'/>", " + vec4(w)"));

  cManShader flat;
  LogCapture capture(LOG_INFO);
  flat.OpenPath("~shaders/", false);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("File: glow"), std::string::npos) << log;
  EXPECT_EQ(log.find("File: common"), std::string::npos) << "skipped by name";
  cShader* glow = flat.Search("glow");
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(flat.Search("dynamicsstruct_glow"), nullptr) << "the dynamic-matrix variant";
  EXPECT_EQ(glow->getOptions(), 1);
  EXPECT_EQ(flat.Search("dynamicsstruct_glow")->getOptions(), 8);
  int32_t mode = -1;
  ASSERT_TRUE(glow->findVariable("MODE")->getInt(&mode, 0));
  EXPECT_EQ(mode, 2) << "the enumeration ends on the last value";
  EXPECT_NE(glow->getStateFlags() & 0x4u, 0u) << "texts made, compiling left to the first draw";

  cManShader deep;
  deep.OpenPath("~shaders/", true);
  ASSERT_NE(deep.Search("linea"), nullptr);
  EXPECT_EQ(deep.Search("linea")->getFolder(), "~shaders/editor/");
}

}  // namespace
