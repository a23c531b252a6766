// The model property file: a fixture using every node read into an entry
// built in code, then small files for the physics, render, lamp, event,
// shader and texture nodes, with a script that records what it is given.
#include "model/object_properties.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/device_names.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/object_entry.h"
#include "object_fixture.h"
#include "shader_device.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

struct sLampCall {
  int32_t lamp;
  std::string mesh;
  bool operator==(const sLampCall&) const = default;
};

struct sEventCall {
  std::string mesh;
  std::string name;
  int32_t type;
  float value;
  bool operator==(const sEventCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const sLampCall& c) { return out << c.lamp << ":" << c.mesh; }
std::ostream& operator<<(std::ostream& out, const sEventCall& c) {
  return out << c.mesh << "/" << c.name << "/" << c.type << "/" << c.value;
}

class RecordingScript : public iObjectScript {
 public:
  void addMesh(int32_t lamp, cMesh* mesh) override { lamps.push_back({lamp, mesh->Name}); }
  void registerDefinition(cMesh* mesh, const std::string& name, int32_t type, float value) override {
    events.push_back({mesh->Name, name, type, value});
  }
  std::vector<sLampCall> lamps;
  std::vector<sEventCall> events;
};

// Memory files that go away with the object; a name added again replaces
// the earlier file.
class Files {
 public:
  ~Files() {
    for (const std::string& name : m_names) cFileMan_MemData::Unregister(name);
  }
  void Add(const std::string& name, const std::string& text) {
    cFileMan_MemData::Unregister(name);
    cFileMan_MemData::RegisterCopy(name, text);
    m_names.push_back(name);
  }

 private:
  std::vector<std::string> m_names;
};

// An uncompressed 24-bit TGA of 2 x 2 grey pixels.
std::string TinyTga() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 2;
  tga[14] = 2;
  tga[16] = 24;
  tga.append(12, '\x80');
  return tga;
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ZQV_MODEL_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An entry of unit quads, the n-th placed at x = positions[n] (n when not
// given), bounds computed.
std::unique_ptr<cObjectEntry> MakeEntry(const std::vector<std::string>& names, std::vector<float> positions = {}) {
  auto entry = std::make_unique<cObjectEntry>();
  std::vector<cMesh*> meshes;
  for (size_t i = 0; i < names.size(); ++i) {
    const float x = i < positions.size() ? positions[i] : static_cast<float>(i);
    meshes.push_back(NewQuadMesh(entry.get(), names[i], x));
  }
  Chain(entry.get(), meshes);
  entry->UpdateBounds();
  entry->RebuildMeshIndex();
  return entry;
}

int32_t Word(const cObjectEntry& entry, const char* mesh, RenderWord sMeshRenderState::*word) {
  return sMeshRenderState::Read(entry.GetMesh(mesh)->RenderState->*word);
}

const sMeshSettings& Settings(const cObjectEntry& entry, const char* mesh) {
  return entry.GetMesh(mesh)->l_pPhySettings;
}

std::string Rejection(const std::string& pattern, const std::string& node) {
  const std::string text = "Unknown node :\n\t\tmesh: " + pattern + "\n\t\tnode: " + node;
  return cXDebug::BuildLine(LOG_ERROR, "OpenXML", text.c_str());
}

// The process kernel with a PC render device drawing through shaders and
// the shader and texture managers.
struct PropertyFile : testing::Test {
  std::unique_ptr<ShaderDeviceScope> scope;
  cXD3D* device = nullptr;
  Files files;
  RecordingScript script;

  void SetUp() override {
    scope = std::make_unique<ShaderDeviceScope>();
    device = scope->device.get();
    device->SetDeviceId(CXD3D_DEVICEID_PC);
    GetKernel()->m_manTexture = new cManTexture();
  }
  void TearDown() override {
    delete GetKernel()->m_manTexture;
    GetKernel()->m_manTexture = nullptr;
    scope.reset();
  }

  // Reads body (the children of the root) as "case/m_object.xml".
  bool Read(const std::string& body, cObjectEntry* entry, iObjectScript* withScript) {
    files.Add("case/m_object.xml", "<object>" + body + "</object>");
    return LoadObjectXML("case/", "m", entry, withScript);
  }
  bool Read(const std::string& body, cObjectEntry* entry) { return Read(body, entry, &script); }

  void AddShader(const std::string& path) {
    files.Add(path + ".cxsh",
              "<shader><vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
              "<pixel>gl_FragColor = vec4(1.0);</pixel></shader>");
  }
};

TEST_F(PropertyFile, FixtureSetsEveryField) {
  files.Add("object/parts_object.xml", ReadFixture("parts_object.xml"));
  AddShader("shader/glass");
  files.Add("texture/scratches.tga", TinyTga());
  for (const char* face : {"_c00", "_c01", "_c02", "_c03", "_c04", "_c05"}) {
    files.Add(std::string("texture/sky") + face + ".tga", TinyTga());
  }
  auto entry = MakeEntry(
      {"flipper_left", "flipper_right", "lamp12", "biglamp7", "biglamp9", "bulb_a", "glow5", "ramp", "glass", "gate"},
      {0, 1, 2, 3, 10, 4, 5, 6, 7, 8});
  LogCapture log(LOG_ERROR);
  ASSERT_TRUE(LoadObjectXML("object/", "parts", entry.get(), &script));
  const std::string text = log.Take();

  // Flippers: the later element wins for the right one; the left keeps the
  // mass written after its preset.
  const sMeshSettings& left = Settings(*entry, "flipper_left");
  EXPECT_EQ(left.Device, 4);
  EXPECT_FLOAT_EQ(left.Mass, 12.5f);
  EXPECT_EQ(left.Limit, 1);
  EXPECT_EQ(left.Physics, MESH_PHYSICS_DYNAMICS);
  EXPECT_EQ(left.Hull, 1);
  EXPECT_EQ(left.Material, "flipper");
  const sMeshSettings& right = Settings(*entry, "flipper_right");
  EXPECT_EQ(right.Device, 5);
  EXPECT_FLOAT_EQ(right.Mass, 30.0f);
  EXPECT_EQ(right.Material, "flipper");

  // Lamps: the name's number, big lamps, the bulb on the nearer big lamp,
  // and the id over the name.
  EXPECT_EQ(Settings(*entry, "lamp12").Device, 19);
  EXPECT_EQ(Settings(*entry, "biglamp7").Device, 21);
  EXPECT_EQ(Settings(*entry, "biglamp9").Device, 21);
  EXPECT_EQ(Settings(*entry, "bulb_a").Device, 32);
  EXPECT_EQ(Settings(*entry, "glow5").Device, 20);
  EXPECT_FLOAT_EQ(Settings(*entry, "glow5").Mass, 2.0f);
  const std::vector<sLampCall> lamps = {{12, "lamp12"}, {7, "biglamp7"}, {9, "biglamp9"}, {7, "bulb_a"}, {40, "glow5"}};
  EXPECT_EQ(script.lamps, lamps);

  // The ramp's joint, shape, copied physics and events.
  const sMeshSettings& ramp = Settings(*entry, "ramp");
  EXPECT_EQ(ramp.Limit, 1);
  EXPECT_FLOAT_EQ(ramp.Min, -15.0f);
  EXPECT_FLOAT_EQ(ramp.Max, 35.5f);
  EXPECT_FLOAT_EQ(ramp.Direction, -1.0f);
  EXPECT_EQ(ramp.Motor, 1) << "truncated";
  EXPECT_FLOAT_EQ(ramp.MotorVelocity, 4.5f);
  EXPECT_FLOAT_EQ(ramp.MotorForce, 250.0f);
  EXPECT_EQ(ramp.Hull, 1);
  EXPECT_EQ(ramp.Physics, MESH_PHYSICS_COPY);
  EXPECT_EQ(ramp.Device, 0);
  EXPECT_EQ(entry->GetMesh("ramp")->FollowMesh, "rail");
  EXPECT_EQ(entry->GetMesh("ramp")->FollowObject, "cabinet");
  const std::vector<sEventCall> events = {{"ramp", "ramp_hit", 3, 0.5f}, {"ramp", "ramp", 4, 0.0f}};
  EXPECT_EQ(script.events, events);

  // The glass's render words, shader and textures.
  const std::pair<RenderWord sMeshRenderState::*, int32_t> words[] = {
      {&sMeshRenderState::Alpha, 1},     {&sMeshRenderState::Visible, 0},   {&sMeshRenderState::Magnet, 1},
      {&sMeshRenderState::Optimized, 1}, {&sMeshRenderState::Debug, 1},     {&sMeshRenderState::ZWrite, 0},
      {&sMeshRenderState::DepthTest, 0}, {&sMeshRenderState::DepthFunc, 4}, {&sMeshRenderState::ZOrder, 5},
      {&sMeshRenderState::Opacity, 63},  {&sMeshRenderState::Culling, 2},   {&sMeshRenderState::Blend, 3},
      {&sMeshRenderState::Textured, 0},
  };
  for (size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(Word(*entry, "glass", words[i].first), words[i].second) << "word " << i;
  }
  cMesh* glass = entry->GetMesh("glass");
  ASSERT_NE(glass->GetShader(), nullptr);
  EXPECT_EQ(glass->GetShader()->GetName(), "glass");
  EXPECT_EQ(glass->GetShader()->GetFolder(), "shader/");
  cTexture* scratches = glass->GetTexture(1);
  ASSERT_NE(scratches, nullptr);
  EXPECT_EQ(scratches->GetName(), "scratches");
  EXPECT_EQ(scratches->GetTextureGL()->GetMagFilter(), 1);
  EXPECT_EQ(scratches->GetTextureGL()->GetMinFilter(), 1);
  EXPECT_EQ(scratches->GetTextureGL()->GetWrap(), 0);
  cTexture* sky = glass->GetTexture(2);
  ASSERT_NE(sky, nullptr);
  EXPECT_TRUE(sky->IsCube());
  EXPECT_EQ(sky->GetTextureGL()->GetWrap(), 1);
  EXPECT_EQ(glass->GetTexture(0), nullptr);

  // The gate: only the PC's device section, then one rejected node.
  EXPECT_EQ(Settings(*entry, "gate").Device, 14);
  EXPECT_EQ(Settings(*entry, "gate").Physics, MESH_PHYSICS_KINEMATICS);
  EXPECT_EQ(Settings(*entry, "gate").Hull, 0);

  // The draw order follows the new z-order: the glass last.
  EXPECT_EQ(entry->GetDrawOrder().back(), glass);

  EXPECT_EQ(LogCapture::Count(text, Rejection("gate", "hinge")), 1u);
  EXPECT_EQ(LogCapture::Count(text, "Unknown node"), 1u) << text;
}

TEST_F(PropertyFile, MeshPatternsAndDocumentOrder) {
  LogCapture log(LOG_ERROR);
  auto entry = MakeEntry({"a1", "a2", "b"});
  ASSERT_TRUE(
      Read("<mesh name='*'><material property='steel'/></mesh>"
           "<mesh name='a?'><material property='rubber'/><bogus/></mesh>"
           "<mesh name='zzz*'><bogus/></mesh>",
           entry.get()));
  EXPECT_EQ(Settings(*entry, "a1").Material, "rubber");
  EXPECT_EQ(Settings(*entry, "a2").Material, "rubber");
  EXPECT_EQ(Settings(*entry, "b").Material, "steel");
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, Rejection("a?", "bogus")), 2u) << "once for every matched mesh";
  EXPECT_EQ(LogCapture::Count(text, "zzz"), 0u) << "a pattern matching nothing logs nothing";
}

TEST_F(PropertyFile, PhysicsNodes) {
  struct sCase {
    const char* body;
    bool rejected;
    void (*check)(const sMeshSettings&, const cMesh&);
  };
  const sCase cases[] = {
      {"<phyprop property='mass' value='7'/><type property='bumper'/>", false,
       [](const sMeshSettings& s, const cMesh&) {
         EXPECT_FLOAT_EQ(s.Mass, 2.0f) << "a mass before the type is lost";
         EXPECT_EQ(s.Device, 9);
       }},
      {"<type property='bumper'/><phyprop property='mass' value='7'/>", false,
       [](const sMeshSettings& s, const cMesh&) { EXPECT_FLOAT_EQ(s.Mass, 7.0f); }},
      {"<type property='motor'/>", false,
       [](const sMeshSettings& s, const cMesh&) {
         EXPECT_EQ(s.Device, 7);
         EXPECT_FLOAT_EQ(s.Mass, 3.0f);
         EXPECT_EQ(s.Limit, 1);
         EXPECT_FLOAT_EQ(s.Min, -4.0f);
         EXPECT_FLOAT_EQ(s.Max, 0.0f);
         EXPECT_EQ(s.Motor, 1);
         EXPECT_FLOAT_EQ(s.MotorVelocity, 500.0f);
         EXPECT_FLOAT_EQ(s.MotorForce, 500.0f);
         EXPECT_FLOAT_EQ(s.Direction, 1.0f) << "no preset sets the direction";
       }},
      {"<joint property='max' value='12'/><type property='box'/>", false,
       [](const sMeshSettings& s, const cMesh&) {
         EXPECT_EQ(s.Device, 25);
         EXPECT_FLOAT_EQ(s.Max, 12.0f) << "a short preset leaves the joint";
       }},
      {"<type property='unknown'/>", false, [](const sMeshSettings& s, const cMesh&) { EXPECT_EQ(s.Device, 0); }},
      {"<phyprop property='mass' value='7'/><type property='trampoline'/>", true,
       [](const sMeshSettings& s, const cMesh&) {
         EXPECT_FLOAT_EQ(s.Mass, 2.0f) << "the mass is set before the type is looked up";
       }},
      {"<type/>", true, [](const sMeshSettings& s, const cMesh&) { EXPECT_FLOAT_EQ(s.Mass, 0.0f); }},
      {"<physics property='dynamics'/>", false,
       [](const sMeshSettings& s, const cMesh&) {
         EXPECT_EQ(s.Physics, 1);
         EXPECT_EQ(s.Hull, 1);
       }},
      {"<physics property='detector'/>", false,
       [](const sMeshSettings& s, const cMesh&) {
         EXPECT_EQ(s.Physics, 3);
         EXPECT_EQ(s.Hull, 0);
       }},
      {"<physics property='copy' object='cabinet'/>", true,
       [](const sMeshSettings& s, const cMesh& m) {
         EXPECT_EQ(s.Physics, 0);
         EXPECT_EQ(m.FollowObject, "");
       }},
      {"<physics property='copy' mesh='rail'/>", false,
       [](const sMeshSettings& s, const cMesh& m) {
         EXPECT_EQ(s.Physics, 6);
         EXPECT_EQ(m.FollowMesh, "rail");
         EXPECT_EQ(m.FollowObject, "") << "its own object";
       }},
      {"<physics property='floating'/>", true, [](const sMeshSettings& s, const cMesh&) { EXPECT_EQ(s.Physics, 0); }},
      {"<shape property='hull'/>", false, [](const sMeshSettings& s, const cMesh&) { EXPECT_EQ(s.Hull, 1); }},
      {"<shape property='sphere'/>", true, [](const sMeshSettings& s, const cMesh&) { EXPECT_EQ(s.Hull, 0); }},
      {"<joint property='limit' value='3.9'/>", false,
       [](const sMeshSettings& s, const cMesh&) { EXPECT_EQ(s.Limit, 3); }},
      {"<joint property='spring' value='1'/>", true, [](const sMeshSettings&, const cMesh&) {}},
      {"<joint property='min'/>", true, [](const sMeshSettings& s, const cMesh&) { EXPECT_FLOAT_EQ(s.Min, 0.0f); }},
      {"<joint property='min' value='low'/>", true,
       [](const sMeshSettings& s, const cMesh&) { EXPECT_FLOAT_EQ(s.Min, 0.0f); }},
      {"<phyprop property='weight' value='3'/>", true,
       [](const sMeshSettings& s, const cMesh&) { EXPECT_FLOAT_EQ(s.Mass, 0.0f); }},
      {"<material/>", true, [](const sMeshSettings& s, const cMesh&) { EXPECT_EQ(s.Material, "lap"); }},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.body);
    auto entry = MakeEntry({"m"});
    LogCapture log(LOG_ERROR);
    ASSERT_TRUE(Read(std::string("<mesh name='m'>") + c.body + "</mesh>", entry.get()));
    EXPECT_EQ(LogCapture::Count(log.Take(), "Unknown node"), c.rejected ? 1u : 0u);
    c.check(Settings(*entry, "m"), *entry->GetMesh("m"));
  }
}

TEST_F(PropertyFile, RenderWords) {
  struct sCase {
    const char* element;
    RenderWord sMeshRenderState::*word;
    int32_t expected;
  };
  const sCase cases[] = {
      {"<blend property='normal'/>", &sMeshRenderState::Blend, 1},
      {"<blend property='true'/>", &sMeshRenderState::Blend, 2},
      {"<blend property='invone'/>", &sMeshRenderState::Blend, 4},
      {"<blend property='additive'/>", &sMeshRenderState::Blend, 0},
      {"<opacity property='0.5'/>", &sMeshRenderState::Opacity, 127},
      {"<opacity property='half'/>", &sMeshRenderState::Opacity, 255},
      {"<opacity/>", &sMeshRenderState::Opacity, 255},
      {"<zorder property='-3'/>", &sMeshRenderState::ZOrder, -3},
      {"<zorder property='front'/>", &sMeshRenderState::ZOrder, 0},
      {"<culling property='cw'/>", &sMeshRenderState::Culling, 1},
      {"<culling property='none'/>", &sMeshRenderState::Culling, 0},
      {"<depthfunc property='never'/>", &sMeshRenderState::DepthFunc, 0},
      {"<depthfunc property='less'/>", &sMeshRenderState::DepthFunc, 1},
      {"<depthfunc property='equal'/>", &sMeshRenderState::DepthFunc, 2},
      {"<depthfunc property='lequal'/>", &sMeshRenderState::DepthFunc, 3},
      {"<depthfunc property='greater'/>", &sMeshRenderState::DepthFunc, 4},
      {"<depthfunc property='notequal'/>", &sMeshRenderState::DepthFunc, 5},
      {"<depthfunc property='gequal'/>", &sMeshRenderState::DepthFunc, 6},
      {"<depthfunc property='always'/>", &sMeshRenderState::DepthFunc, 7},
      {"<depthfunc property='Less'/>", &sMeshRenderState::DepthFunc, 3},
      {"<visible property='TRUE'/>", &sMeshRenderState::Visible, 0},
      {"<visible/>", &sMeshRenderState::Visible, 1},
      {"<alpha property='true'/>", &sMeshRenderState::Alpha, 1},
      {"<texture property='false'/>", &sMeshRenderState::Textured, 0},
      {"<texture/>", &sMeshRenderState::Textured, 1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.element);
    auto entry = MakeEntry({"m"});
    LogCapture log(LOG_ERROR);
    ASSERT_TRUE(
        Read(std::string("<mesh name='m'><properties>") + c.element + "<glitter property='true'/></properties></mesh>",
             entry.get()));
    EXPECT_EQ(Word(*entry, "m", c.word), c.expected);
    EXPECT_EQ(LogCapture::Count(log.Take(), "Unknown node"), 0u) << "render properties are never rejected";
  }
}

TEST_F(PropertyFile, DeviceSectionsFollowTheRunningDevice) {
  EXPECT_EQ(GetDeviceIdName(CXD3D_DEVICEID_UNKNOW), "CXD3D_DEVICEID_UNKNOW = 0");
  EXPECT_EQ(GetDeviceIdName(CXD3D_DEVICEID_PC), " CXD3D_DEVICEID_PC");
  EXPECT_EQ(GetDeviceIdName(CXD3D_DEVICEID_ANDROID), " CXD3D_DEVICEID_ANDROID");
  EXPECT_EQ(GetDeviceIdName(CXD3D_DEVICEID_END), " CXD3D_DEVICEID_END");
  EXPECT_EQ(GetDeviceIdName(23), "");

  struct sCase {
    const char* body;
    int32_t device, physics;
    bool rejected;
  };
  const sCase cases[] = {
      {"<device property=' CXD3D_DEVICEID_PC'><type property='bumper'/></device>", 9, 0, false},
      {"<device property='CXD3D_DEVICEID_PC'><type property='bumper'/></device>", 0, 0, false},
      {"<device property=' CXD3D_DEVICEID_ANDROID'><type property='bumper'/></device>", 0, 0, false},
      {"<device><type property='bumper'/></device>", 0, 0, false},
      // The first rejected child ends the section and rejects it.
      {"<device property=' CXD3D_DEVICEID_PC'><type property='bumper'/><bogus/><physics property='detector'/></device>",
       9, 0, true},
      {"<device property=' CXD3D_DEVICEID_ANDROID'><bogus/></device>", 0, 0, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.body);
    auto entry = MakeEntry({"m"});
    LogCapture log(LOG_ERROR);
    ASSERT_TRUE(Read(std::string("<mesh name='m'>") + c.body + "</mesh>", entry.get()));
    const std::string text = log.Take();
    EXPECT_EQ(Settings(*entry, "m").Device, c.device);
    EXPECT_EQ(Settings(*entry, "m").Physics, c.physics);
    EXPECT_EQ(LogCapture::Count(text, Rejection("m", "device")), c.rejected ? 1u : 0u);
    EXPECT_EQ(LogCapture::Count(text, "Unknown node"), c.rejected ? 1u : 0u) << text;
  }

  device->SetDeviceId(CXD3D_DEVICEID_ANDROID);
  auto entry = MakeEntry({"m"});
  ASSERT_TRUE(
      Read("<mesh name='m'><device property=' CXD3D_DEVICEID_ANDROID'><type property='bumper'/></device></mesh>",
           entry.get()));
  EXPECT_EQ(Settings(*entry, "m").Device, 9);
}

TEST_F(PropertyFile, FileNameAndResult) {
  files.Add("m_object.xml", "<object><mesh name='m'><material property='root'/></mesh></object>");
  files.Add("case/broken_object.xml", "<object><mesh name='m'></object>");
  LogCapture log(LOG_ERROR);

  auto entry = MakeEntry({"m"});
  EXPECT_TRUE(LoadObjectXML("./", "m", entry.get(), nullptr)) << "\"./\" is left out";
  EXPECT_EQ(Settings(*entry, "m").Material, "root");
  EXPECT_FALSE(LoadObjectXML("case/", "missing", entry.get(), nullptr));
  EXPECT_FALSE(LoadObjectXML("case/", "broken", entry.get(), nullptr));
  EXPECT_NE(log.Take().find("openXMLDoc"), std::string::npos);

  files.Add("case/m_object.xml", "<object><mesh name='m'><material property='case'/></mesh></object>");
  EXPECT_TRUE(LoadObjectXML("case/", "m", nullptr, nullptr)) << "no entry: only opened";
  EXPECT_FALSE(LoadObjectXML("case/", "missing", nullptr, nullptr));
  EXPECT_EQ(Settings(*entry, "m").Material, "root");

  // The folder and the name together hold at most 255 characters.
  const std::string folder = std::string(250, 'f') + "/";
  files.Add(folder + "abcd_object.xml", "<object><mesh name='m'><material property='long'/></mesh></object>");
  files.Add(folder + "abcde_object.xml", "<object><mesh name='m'><material property='longer'/></mesh></object>");
  EXPECT_TRUE(LoadObjectXML(folder, "abcd", entry.get(), nullptr));
  EXPECT_EQ(Settings(*entry, "m").Material, "long");
  EXPECT_FALSE(LoadObjectXML(folder, "abcde", entry.get(), nullptr));
  EXPECT_EQ(Settings(*entry, "m").Material, "long");
}

TEST_F(PropertyFile, LampsTakeTheirNumberFromIdOrName) {
  struct sCase {
    const char* mesh;
    const char* node;
    int32_t lamp;  // -1: rejected
    int32_t device;
  };
  const sCase cases[] = {
      {"lamp12", "<type property='lamp'/>", 12, 19},        {"lamp12b", "<type property='lamp'/>", 12, 19},
      {"l3x12", "<type property='glowlamp'/>", 12, 20},     {"lamp12", "<type property='biglamp' id='3'/>", 3, 21},
      {"lamp12", "<type property='lamp' id='x'/>", 12, 19}, {"12", "<type property='lamp'/>", -1, 0},
      {"lamp", "<type property='lamp'/>", -1, 0},           {"lamp99999999999", "<type property='lamp'/>", -1, 0},
      {"12", "<type property='lamp' id='12'/>", 12, 19},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::string(c.mesh) + " " + c.node);
    auto entry = MakeEntry({c.mesh});
    RecordingScript recorder;
    LogCapture log(LOG_ERROR);
    ASSERT_TRUE(Read(std::string("<mesh name='*'>") + c.node + "</mesh>", entry.get(), &recorder));
    EXPECT_EQ(Settings(*entry, c.mesh).Device, c.device);
    EXPECT_FLOAT_EQ(Settings(*entry, c.mesh).Mass, 2.0f);
    if (c.lamp < 0) {
      EXPECT_TRUE(recorder.lamps.empty());
      EXPECT_EQ(LogCapture::Count(log.Take(), Rejection("*", "type")), 1u);
    } else {
      EXPECT_EQ(recorder.lamps, std::vector<sLampCall>({{c.lamp, c.mesh}}));
    }
  }
}

TEST_F(PropertyFile, BulbsJoinTheNearestBigLamp) {
  // World box centres: the bulb at x 3.5, big3 at 0.5, big5 at 4.5, big8 at
  // 4.5 moved up by 3 through its matrix.
  auto entry = MakeEntry({"bulb", "big3", "big5", "big8", "early"}, {3, 0, 4, 4, 9});
  cMesh* big8 = entry->GetMesh("big8");
  big8->SetMatrix(Translation(0, 3, 0));
  RecordingScript recorder;
  LogCapture log(LOG_ERROR);
  ASSERT_TRUE(
      Read("<mesh name='early'><type property='bulb'/></mesh>"
           "<mesh name='big?'><type property='biglamp'/></mesh>"
           "<mesh name='bulb'><type property='bulb'/></mesh>",
           entry.get(), &recorder));
  EXPECT_EQ(Settings(*entry, "early").Device, 0) << "no big lamp yet";
  EXPECT_EQ(Settings(*entry, "bulb").Device, 32);
  const std::vector<sLampCall> lamps = {{3, "big3"}, {5, "big5"}, {8, "big8"}, {5, "bulb"}};
  EXPECT_EQ(recorder.lamps, lamps);
  EXPECT_EQ(LogCapture::Count(log.Take(), Rejection("early", "type")), 1u);

  // Moved onto the bulb, big3 is nearest.
  entry->GetMesh("big3")->SetMatrix(Translation(3, 0, 0));
  recorder.lamps.clear();
  ASSERT_TRUE(Read("<mesh name='bulb'><type property='bulb'/></mesh>", entry.get(), &recorder));
  EXPECT_EQ(recorder.lamps, std::vector<sLampCall>({{3, "bulb"}}));

  // Equal distances: the first big lamp in list order.
  auto tie = MakeEntry({"left1", "bulb", "right2"}, {0, 1, 2});
  recorder.lamps.clear();
  ASSERT_TRUE(
      Read("<mesh name='left1'><type property='biglamp'/></mesh><mesh name='right2'><type property='biglamp'/></mesh>"
           "<mesh name='bulb'><type property='bulb'/></mesh>",
           tie.get(), &recorder));
  EXPECT_EQ(recorder.lamps.back(), (sLampCall{1, "bulb"}));

  // A big lamp whose name holds no number gives the bulb none.
  auto nameless = MakeEntry({"big", "bulb"});
  recorder.lamps.clear();
  LogCapture again(LOG_ERROR);
  ASSERT_TRUE(
      Read("<mesh name='big'><type property='biglamp' id='4'/></mesh><mesh name='bulb'><type property='bulb'/></mesh>",
           nameless.get(), &recorder));
  EXPECT_EQ(recorder.lamps, std::vector<sLampCall>({{4, "big"}}));
  EXPECT_EQ(LogCapture::Count(again.Take(), Rejection("bulb", "type")), 1u);
}

TEST_F(PropertyFile, LampAndEventNodesNeedAScript) {
  auto entry = MakeEntry({"lamp12", "big3"});
  entry->GetMesh("big3")->l_pPhySettings.Device = 21;
  LogCapture log(LOG_ERROR);
  ASSERT_TRUE(
      Read("<mesh name='lamp12'><type property='lamp'/><type property='bulb'/><event><event type='rotate'/></event>"
           "<type property='glowlamp'/><type property='biglamp'/></mesh>",
           entry.get(), nullptr));
  const std::string text = log.Take();
  EXPECT_EQ(Settings(*entry, "lamp12").Device, 0);
  EXPECT_EQ(LogCapture::Count(text, Rejection("lamp12", "type")), 4u);
  EXPECT_EQ(LogCapture::Count(text, Rejection("lamp12", "event")), 1u);
}

TEST_F(PropertyFile, MeshEvents) {
  struct sCase {
    const char* events;
    std::vector<sEventCall> expected;
    bool rejected;
  };
  const sCase cases[] = {
      {"<event id='hit' type='collision' time='1.5' timer_type='still_contact'/>", {{"m", "hit", 3, 1.5f}}, false},
      {"<event id='hit' type='collision' time='1.5' timer_type='always'/>", {{"m", "hit", 2, 1.5f}}, false},
      {"<event id='hit' type='collision' time='soon' timer_type='still_contact'/>", {{"m", "hit", 2, 0.0f}}, false},
      {"<event id='hit' type='collision' timer_type='still_contact'/>", {{"m", "hit", 2, 0.0f}}, false},
      {"<event type='rotate' time='2'/><event type='half_rotate'/><event type='angle'/>",
       {{"m", "m", 4, 0.0f}, {"m", "m", 5, 0.0f}, {"m", "m", 6, 0.0f}},
       false},
      {"<event type='spin'/><sound type='rotate'/><event id='a' type='angle'/>", {{"m", "a", 6, 0.0f}}, false},
      {"<event id='a' type='angle'/><event id='b'/><event id='c' type='rotate'/>", {{"m", "a", 6, 0.0f}}, true},
      {"<event id='' type='angle'/><event id='c' type='rotate'/>", {}, true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.events);
    auto entry = MakeEntry({"m"});
    RecordingScript recorder;
    LogCapture log(LOG_ERROR);
    ASSERT_TRUE(Read(std::string("<mesh name='m'><event>") + c.events + "</event></mesh>", entry.get(), &recorder));
    EXPECT_EQ(recorder.events, c.expected);
    EXPECT_EQ(LogCapture::Count(log.Take(), Rejection("m", "event")), c.rejected ? 1u : 0u);
  }
}

TEST_F(PropertyFile, ShadersByFolderAndName) {
  AddShader("shader/fx/chrome");
  AddShader("lib/metal");
  AddShader("plain");
  auto entry = MakeEntry({"a", "b", "c", "d", "e"});
  ASSERT_TRUE(
      Read("<mesh name='a'><properties><shader property='shader/fx/chrome' path='lib/'/></properties></mesh>"
           "<mesh name='b'><properties><shader property='metal' path='lib/'/></properties></mesh>"
           "<mesh name='c'><properties><shader property='plain'/></properties></mesh>"
           "<mesh name='d'><properties><shader property='absent'/></properties></mesh>"
           "<mesh name='e'><properties><shader path='lib/'/></properties></mesh>",
           entry.get()));
  cShader* chrome = entry->GetMesh("a")->GetShader();
  ASSERT_NE(chrome, nullptr);
  EXPECT_EQ(chrome->GetName(), "chrome");
  EXPECT_EQ(chrome->GetFolder(), "shader/fx/") << "the folder ends at the last '/'; path is not read";
  cShader* metal = entry->GetMesh("b")->GetShader();
  ASSERT_NE(metal, nullptr);
  EXPECT_EQ(metal->GetFolder(), "lib/");
  cShader* plain = entry->GetMesh("c")->GetShader();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetFolder(), "./");
  EXPECT_EQ(entry->GetMesh("d")->GetShader(), nullptr) << "what the manager gives, none here";

  // Without a device that draws through shaders nothing changes.
  GetKernel()->m_d3d = nullptr;
  auto other = MakeEntry({"a"});
  cShader* before = other->GetMesh("a")->GetShader();
  ASSERT_TRUE(
      Read("<mesh name='a'><properties><shader property='shader/fx/chrome'/></properties></mesh>", other.get()));
  EXPECT_EQ(other->GetMesh("a")->GetShader(), before);
  GetKernel()->m_d3d = device;
}

TEST_F(PropertyFile, TexturesAndCubeMaps) {
  files.Add("texture/wood.tga", TinyTga());
  files.Add("texture/metal.tga", TinyTga());
  for (const char* face : {"_c00", "_c01", "_c02", "_c03", "_c04", "_c05"}) {
    files.Add(std::string("texture/env") + face + ".tga", TinyTga());
  }
  cManTexture* textures = GetKernel()->m_manTexture;
  cTexture* metal = textures->Get("texture/", "metal", TEXTURE_MEM_FREE, MANAGER_STATIC, false);
  ASSERT_NE(metal, nullptr);

  auto entry = MakeEntry({"m"});
  cMesh* mesh = entry->GetMesh("m");
  LogCapture log(LOG_WARNING);
  auto read = [&](const std::string& element) {
    SCOPED_TRACE(element);
    EXPECT_TRUE(Read("<mesh name='m'><properties>" + element + "</properties></mesh>", entry.get()));
  };

  read("<texture id='0' name='wood' path='texture/' property='true' filter='nearest' wrap='border'/>");
  cTexture* wood = mesh->GetTexture(0);
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(wood->GetName(), "wood");
  EXPECT_EQ(wood->GetTextureGL()->GetMagFilter(), 1);
  EXPECT_EQ(wood->GetTextureGL()->GetWrap(), 3);
  read("<texture id='0' property='true' filter='linear' wrap='mirror'/>");
  EXPECT_EQ(wood->GetTextureGL()->GetMagFilter(), 0);
  EXPECT_EQ(wood->GetTextureGL()->GetMinFilter(), 0);
  EXPECT_EQ(wood->GetTextureGL()->GetWrap(), 3) << "an unknown wrap text leaves it";
  read("<texture id='0' property='true' filter='smooth'/>");
  EXPECT_EQ(wood->GetTextureGL()->GetMagFilter(), 0);

  // Without a path only a registered texture is taken.
  read("<texture id='3' name='metal' property='true'/>");
  EXPECT_EQ(mesh->GetTexture(3), metal);
  read("<texture id='4' name='wood_unloaded' property='true'/>");
  EXPECT_EQ(mesh->GetTexture(4), nullptr);
  EXPECT_NE(log.Take().find("Search failed [wood_unloaded]"), std::string::npos);

  // "false" clears the slot, also after loading into it.
  read("<texture id='3' property='false'/>");
  EXPECT_EQ(mesh->GetTexture(3), nullptr);
  read("<texture id='5' name='metal' path='texture/' property='false'/>");
  EXPECT_EQ(mesh->GetTexture(5), nullptr);

  // Ignored: no property, a slot outside 0 to 7, a texture that is not there.
  read("<texture id='6' name='wood' path='texture/'/>");
  EXPECT_EQ(mesh->GetTexture(6), nullptr);
  read(
      "<texture id='8' name='wood' path='texture/' property='true'/><texture id='-1' name='wood' path='texture/' "
      "property='true'/>");
  for (uint32_t slot = 1; slot < 8; ++slot) EXPECT_EQ(mesh->GetTexture(slot), nullptr) << slot;
  read("<texture id='0' name='nowhere' path='texture/' property='true'/>");
  EXPECT_EQ(mesh->GetTexture(0), wood) << "a texture not found leaves the slot";

  // Cube maps: six faces, loaded only with a name and a path; no border.
  read("<cubemap id='7' name='env' path='texture/' property='true' wrap='border'/>");
  cTexture* env = mesh->GetTexture(7);
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(env->IsCube());
  EXPECT_EQ(env->GetTextureGL()->GetFaceCount(), 6);
  EXPECT_EQ(env->GetTextureGL()->GetWrap(), 1);
  read("<cubemap id='7' property='true' wrap='repeat'/>");
  EXPECT_EQ(env->GetTextureGL()->GetWrap(), 0);
  read("<cubemap id='2' name='metal' property='true'/>");
  EXPECT_EQ(mesh->GetTexture(2), nullptr) << "a cube map never searches";
  read("<cubemap property='false'/>");
  EXPECT_EQ(Word(*entry, "m", &sMeshRenderState::Textured), 0);
  EXPECT_EQ(mesh->GetTexture(0), wood);
}

}  // namespace
