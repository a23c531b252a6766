#include "model/object_properties.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fs/xml_helpers.h"
#include "gfx/device_names.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

using tinyxml2::XMLElement;

// The joined folder and model name had to fit a 256-character buffer.
constexpr size_t kPathLimit = 255;
// Every "type" node starts from this mass before its preset.
constexpr float kTypeMass = 2.0f;

constexpr int32_t kDeviceBulb = 32;
constexpr int32_t kDeviceLamp = 19;
constexpr int32_t kDeviceGlowLamp = 20;
constexpr int32_t kDeviceBigLamp = 21;

struct sLoadContext {
  cObjectEntry* entry;
  iObjectScript* script;
};

bool Is(const char* text, const char* word) { return text != nullptr && std::strcmp(text, word) == 0; }

// Toward zero, held inside the int range; NaN gives 0.
int32_t Truncate(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void SetWord(RenderWord& word, int32_t value) { sMeshRenderState::Write(word, value); }

// ---- physics settings --------------------------------------------------------

// The "type" presets. A short row sets only the device (and the mass the
// node always sets first).
struct sDevicePreset {
  const char* name;
  int32_t device;
  bool full;
  float mass;
  int32_t limit;
  float min, max;
  int32_t motor;
  float motorVelocity, motorForce;
};

constexpr sDevicePreset kDevicePresets[] = {
    {"rotateup", 24, true, 2.0f, 1, 0, 46, 0, 0, 0},
    {"tnt", 15, true, 0.025f, 0, 0, 0, 1, 0, 0.005f},
    {"left_flipper", 4, true, 30, 1, 0, 0, 0, 0, 0},
    {"left_inv_flipper", 30, true, 30, 1, 0, 0, 0, 0, 0},
    {"right_flipper", 5, true, 30, 1, 0, 0, 0, 0, 0},
    {"right_inv_flipper", 31, true, 30, 1, 0, 0, 0, 0, 0},
    {"propeller", 16, true, 2.0f, 0, 0, 0, 1, 1, 200},
    {"merrygoaround", 23, true, 10, 0, 0, 0, 0, 0, 0},
    {"ballguard", 8, true, 0.025f, 1, 0, 0, 0, 0, 0},
    {"bonus", 2, true, 2.0f, 1, 0, 0, 1, 20, 1000},
    {"hole", 3, true, 2.0f, 1, 0, 0, 1, 10, 10},
    {"droptarget", 28, true, 2.0f, 1, 0, 0, 1, 10, 10},
    {"motor", 7, true, 3, 1, -4, 0, 1, 500, 500},
    {"fityego", 18, true, 0.0125f, 1, -90, 0, 1, 0, 0.002f},
    {"fuggony", 17, true, 0.0025f, 0, 0, 0, 1, 0, 0.0005f},
    {"kapcs", 22, true, 1, 1, 0, 25, 1, -40, 32},
    {"sensor", 6, true, 0.001f, 1, 0, 20, 1, -20, 0.5f},
    {"tictac", 29, true, 2.0f, 1, -40, 40, 1, -40, 40},
    {"left_kickback_gate", 12, true, 0.25f, 1, 0, 60, 1, -500, 500},
    {"right_kickback_gate", 13, true, 0.25f, 1, 0, 60, 1, -500, 500},
    {"unknow", 0, false, 0, 0, 0, 0, 0, 0, 0},
    {"unknown", 0, false, 0, 0, 0, 0, 0, 0, 0},
    {"slingshot", 1, false, 0, 0, 0, 0, 0, 0, 0},
    {"bumper", 9, false, 0, 0, 0, 0, 0, 0, 0},
    {"invisible", 11, false, 0, 0, 0, 0, 0, 0, 0},
    {"visible", 10, false, 0, 0, 0, 0, 0, 0, 0},
    {"spottarget", 33, false, 0, 0, 0, 0, 0, 0, 0},
    {"ramp_gate", 14, false, 0, 0, 0, 0, 0, 0, 0},
    {"box", 25, false, 0, 0, 0, 0, 0, 0, 0},
    {"ball", 26, false, 0, 0, 0, 0, 0, 0, 0},
    {"plane", 27, false, 0, 0, 0, 0, 0, 0, 0},
};

// The last run of digits of a name that has some other character before
// it: "lamp12" and "lamp12a" give 12; "12", "lamp" and a run past the int
// range give none.
bool LampNumberFromName(const std::string& name, int32_t* number) {
  const size_t lastDigit = name.find_last_of("0123456789");
  if (lastDigit == std::string::npos) return false;
  const std::string head = name.substr(0, lastDigit + 1);
  const size_t lastOther = head.find_last_not_of("0123456789");
  if (lastOther == std::string::npos) return false;
  const char* first = head.data() + lastOther + 1;
  const char* last = head.data() + head.size();
  auto [end, error] = std::from_chars(first, last, *number);
  return error == std::errc() && end == last;
}

// A bulb joins the lamp of the nearest big lamp of its object (world box
// centres; the first in list order on a tie).
bool TieBulb(cMesh* mesh, const sLoadContext& context) {
  if (context.script == nullptr) return false;
  const VECTOR3 centre = mesh->GetBoundingBox(true).GetCenter();
  cMesh* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (cMesh* other = context.entry->GetFirstMesh(); other != nullptr; other = other->Next) {
    if (other->l_pPhySettings.Device != kDeviceBigLamp) continue;
    const float distance = other->GetBoundingBox(true).GetCenter().Sub(centre).Length();
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = other;
      nearestDistance = distance;
    }
  }
  int32_t number = 0;
  if (nearest == nullptr || !LampNumberFromName(nearest->Name, &number)) return false;
  context.script->addMesh(number, mesh);
  mesh->l_pPhySettings.Device = kDeviceBulb;
  return true;
}

bool RegisterLamp(const XMLElement* node, cMesh* mesh, int32_t device, const sLoadContext& context) {
  if (context.script == nullptr) return false;
  int32_t number = 0;
  if (node->QueryIntAttribute("id", &number) != tinyxml2::XML_SUCCESS && !LampNumberFromName(mesh->Name, &number)) {
    return false;
  }
  context.script->addMesh(number, mesh);
  mesh->l_pPhySettings.Device = device;
  return true;
}

bool ApplyType(const XMLElement* node, cMesh* mesh, const sLoadContext& context) {
  const char* property = node->Attribute("property");
  if (property == nullptr) return false;
  sMeshSettings& settings = mesh->l_pPhySettings;
  settings.Mass = kTypeMass;
  if (Is(property, "bulb")) return TieBulb(mesh, context);
  if (Is(property, "lamp")) return RegisterLamp(node, mesh, kDeviceLamp, context);
  if (Is(property, "biglamp")) return RegisterLamp(node, mesh, kDeviceBigLamp, context);
  if (Is(property, "glowlamp")) return RegisterLamp(node, mesh, kDeviceGlowLamp, context);
  for (const sDevicePreset& preset : kDevicePresets) {
    if (!Is(property, preset.name)) continue;
    settings.Device = preset.device;
    if (preset.full) {
      settings.Mass = preset.mass;
      settings.Limit = preset.limit;
      settings.Min = preset.min;
      settings.Max = preset.max;
      settings.Motor = preset.motor;
      settings.MotorVelocity = preset.motorVelocity;
      settings.MotorForce = preset.motorForce;
    }
    return true;
  }
  return false;
}

bool ApplyJoint(const XMLElement* node, cMesh* mesh) {
  const char* property = node->Attribute("property");
  float value = 0.0f;
  if (property == nullptr || node->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS) return false;
  sMeshSettings& settings = mesh->l_pPhySettings;
  if (Is(property, "limit")) {
    settings.Limit = Truncate(value);
  } else if (Is(property, "min")) {
    settings.Min = value;
  } else if (Is(property, "max")) {
    settings.Max = value;
  } else if (Is(property, "direction")) {
    settings.Direction = value;
  } else if (Is(property, "motor")) {
    settings.Motor = Truncate(value);
  } else if (Is(property, "motorVelocity")) {
    settings.MotorVelocity = value;
  } else if (Is(property, "motorForce")) {
    settings.MotorForce = value;
  } else {
    return false;
  }
  return true;
}

bool ApplyPhyProp(const XMLElement* node, cMesh* mesh) {
  float value = 0.0f;
  if (!Is(node->Attribute("property"), "mass") || node->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS) {
    return false;
  }
  mesh->l_pPhySettings.Mass = value;
  return true;
}

bool ApplyShape(const XMLElement* node, cMesh* mesh) {
  const char* property = node->Attribute("property");
  if (Is(property, "triangle")) {
    mesh->l_pPhySettings.Hull = 0;
  } else if (Is(property, "hull")) {
    mesh->l_pPhySettings.Hull = 1;
  } else {
    return false;
  }
  return true;
}

bool ApplyPhysics(const XMLElement* node, cMesh* mesh) {
  struct sMode {
    const char* name;
    int32_t mode;
  };
  static constexpr sMode kModes[] = {
      {"static", MESH_PHYSICS_STATIC},
      {"dynamics", MESH_PHYSICS_DYNAMICS},
      {"dynamics_invisible", MESH_PHYSICS_DYNAMICS_INVISIBLE},
      {"detector", MESH_PHYSICS_DETECTOR},
      {"kinematics", MESH_PHYSICS_KINEMATICS},
      {"no_physics", MESH_PHYSICS_NONE},
  };
  const char* property = node->Attribute("property");
  sMeshSettings& settings = mesh->l_pPhySettings;
  if (Is(property, "copy")) {
    const char* followed = node->Attribute("mesh");
    if (followed == nullptr) return false;
    settings.Physics = MESH_PHYSICS_COPY;
    mesh->FollowMesh = followed;
    if (const char* object = node->Attribute("object")) mesh->FollowObject = object;
    return true;
  }
  for (const sMode& mode : kModes) {
    if (!Is(property, mode.name)) continue;
    settings.Physics = mode.mode;
    // A moving body collides through its convex hull.
    if (mode.mode == MESH_PHYSICS_DYNAMICS) settings.Hull = 1;
    return true;
  }
  return false;
}

bool ApplyMaterial(const XMLElement* node, cMesh* mesh) {
  const char* property = node->Attribute("property");
  if (property == nullptr) return false;
  mesh->l_pPhySettings.Material = property;
  return true;
}

// ---- mesh events -------------------------------------------------------------

bool ApplyEvents(const XMLElement* node, cMesh* mesh, iObjectScript* script) {
  for (const XMLElement* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (!Is(child->Name(), "event")) continue;
    const char* id = child->Attribute("id");
    const std::string name = id != nullptr ? std::string(id) : mesh->Name;
    const char* type = child->Attribute("type");
    if (name.empty() || type == nullptr) return false;
    int32_t kind = 0;
    float time = 0.0f;
    if (Is(type, "collision")) {
      kind = 2;
      if (child->QueryFloatAttribute("time", &time) == tinyxml2::XML_SUCCESS) {
        if (Is(child->Attribute("timer_type"), "still_contact")) kind = 3;
      } else {
        time = 0.0f;
      }
    } else if (Is(type, "rotate")) {
      kind = 4;
    } else if (Is(type, "half_rotate")) {
      kind = 5;
    } else if (Is(type, "angle")) {
      kind = 6;
    } else {
      continue;
    }
    script->registerDefinition(mesh, name, kind, time);
  }
  return true;
}

// ---- render properties -------------------------------------------------------

void ApplyShader(const XMLElement* element, const char* property, cMesh* mesh) {
  cXKernel* kernel = GetKernel();
  if (kernel->m_d3d == nullptr || !kernel->m_d3d->UsesShaders() || kernel->m_manShader == nullptr) return;
  const std::string text = property;
  std::string folder;
  std::string name;
  const size_t slash = text.find_last_of('/');
  if (slash != std::string::npos) {
    folder = text.substr(0, slash + 1);
    name = text.substr(slash + 1);
  } else {
    const char* path = element->Attribute("path");
    folder = path != nullptr ? path : "./";
    name = text;
  }
  mesh->SetShader(kernel->m_manShader->GetShader(folder, name, 1));
}

// "texture" and "cubemap" (cube): a numbered slot loads or clears its
// texture; without a number the element switches texturing on or off. The
// slot's texture then takes the filter and wrap texts.
void ApplyTexture(const XMLElement* element, const char* property, cMesh* mesh, bool cube) {
  uint32_t slot = 0;
  int32_t id = 0;
  if (element->QueryIntAttribute("id", &id) == tinyxml2::XML_SUCCESS) {
    if (id < 0 || id >= static_cast<int32_t>(sMeshRenderState::kTextureSlots)) return;
    slot = static_cast<uint32_t>(id);
    const char* name = element->Attribute("name");
    const char* path = element->Attribute("path");
    cManTexture* textures = GetKernel()->m_manTexture;
    cTexture* texture = nullptr;
    if (textures != nullptr && name != nullptr) {
      if (path != nullptr) {
        texture = textures->Get(path, name, TEXTURE_MEM_FREE, MANAGER_STATIC, cube);
      } else if (!cube) {
        texture = textures->Search(name);
      }
    }
    if (texture != nullptr) mesh->SetTexture(slot, texture);
    if (Is(property, "false")) mesh->SetTexture(slot, nullptr);
  } else {
    SetWord(mesh->RenderState->Textured, Is(property, "true") ? 1 : 0);
  }

  cTexture* texture = mesh->GetTexture(slot);
  if (texture == nullptr) return;
  const char* filter = element->Attribute("filter");
  if (Is(filter, "nearest")) {
    texture->SetFilter(1, 1);
  } else if (Is(filter, "linear")) {
    texture->SetFilter(0, 0);
  }
  const char* wrap = element->Attribute("wrap");
  if (Is(wrap, "repeat")) {
    texture->SetWrap(0);
  } else if (Is(wrap, "clamp")) {
    texture->SetWrap(1);
  } else if (Is(wrap, "border") && !cube) {
    texture->SetWrap(3);
  }
}

// Render properties are never rejected: an element the format does not know,
// or one without the "property" it needs, changes nothing.
void ApplyRenderProperty(const XMLElement* element, cMesh* mesh) {
  sMeshRenderState& state = *mesh->RenderState;
  const char* name = element->Name();

  if (Is(name, "zorder")) {
    int32_t order = 0;
    if (element->QueryIntAttribute("property", &order) == tinyxml2::XML_SUCCESS) SetWord(state.ZOrder, order);
    return;
  }
  if (Is(name, "opacity")) {
    float opacity = 0.0f;
    if (element->QueryFloatAttribute("property", &opacity) == tinyxml2::XML_SUCCESS && std::isfinite(opacity)) {
      SetWord(state.Opacity, Truncate(static_cast<double>(opacity) * 255.0));
    }
    return;
  }

  const char* property = element->Attribute("property");
  if (property == nullptr) return;
  const int32_t isTrue = Is(property, "true") ? 1 : 0;

  struct sFlag {
    const char* name;
    RenderWord sMeshRenderState::*word;
  };
  static constexpr sFlag kFlags[] = {
      {"alpha", &sMeshRenderState::Alpha},         {"visible", &sMeshRenderState::Visible},
      {"magnet", &sMeshRenderState::Magnet},       {"optimalization", &sMeshRenderState::Optimized},
      {"debug", &sMeshRenderState::Debug},         {"zwrite", &sMeshRenderState::ZWrite},
      {"depthtest", &sMeshRenderState::DepthTest},
  };
  for (const sFlag& flag : kFlags) {
    if (Is(name, flag.name)) {
      SetWord(state.*flag.word, isTrue);
      return;
    }
  }

  if (Is(name, "depthfunc")) {
    static constexpr const char* kFunctions[] = {"never",   "less",     "equal",  "lequal",
                                                 "greater", "notequal", "gequal", "always"};
    for (int32_t i = 0; i < 8; ++i) {
      if (Is(property, kFunctions[i])) SetWord(state.DepthFunc, i);
    }
  } else if (Is(name, "culling")) {
    SetWord(state.Culling, Is(property, "cw") ? 1 : Is(property, "ccw") ? 2 : 0);
  } else if (Is(name, "blend")) {
    static constexpr const char* kModes[] = {"normal", "true", "one", "invone"};
    int32_t mode = 0;
    for (int32_t i = 0; i < 4; ++i) {
      if (Is(property, kModes[i])) mode = i + 1;
    }
    SetWord(state.Blend, mode);
  } else if (Is(name, "shader")) {
    ApplyShader(element, property, mesh);
  } else if (Is(name, "texture")) {
    ApplyTexture(element, property, mesh, false);
  } else if (Is(name, "cubemap")) {
    ApplyTexture(element, property, mesh, true);
  }
}

// ---- nodes -------------------------------------------------------------------

// The running device's piece of the device-name list; without a render
// device this program runs on the PC.
std::string RunningDeviceName() {
  cXD3D* device = GetKernel()->m_d3d;
  return GetDeviceIdName(device != nullptr ? device->GetDeviceId() : CXD3D_DEVICEID_PC);
}

bool ApplyNode(const XMLElement* node, cMesh* mesh, const sLoadContext& context) {
  const char* name = node->Name();
  if (Is(name, "device")) {
    const char* property = node->Attribute("property");
    if (property == nullptr || RunningDeviceName() != property) return true;
    for (const XMLElement* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
      if (!ApplyNode(child, mesh, context)) return false;
    }
    return true;
  }
  if (Is(name, "joint")) return ApplyJoint(node, mesh);
  if (Is(name, "phyprop")) return ApplyPhyProp(node, mesh);
  if (Is(name, "type")) return ApplyType(node, mesh, context);
  if (Is(name, "shape")) return ApplyShape(node, mesh);
  if (Is(name, "physics")) return ApplyPhysics(node, mesh);
  if (Is(name, "material")) return ApplyMaterial(node, mesh);
  if (Is(name, "event") && context.script != nullptr) return ApplyEvents(node, mesh, context.script);
  if (Is(name, "properties")) {
    for (const XMLElement* child = node->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
      ApplyRenderProperty(child, mesh);
    }
    return true;
  }
  return false;
}

}  // namespace

bool LoadObjectXML(const std::string& folder, const std::string& name, cObjectEntry* entry, iObjectScript* script) {
  const std::string path = folder == "./" ? name : folder + name;
  if (path.size() > kPathLimit) {
    XLog(LOG_ERROR, "OpenXML", "Path too long: %s", path.c_str());
    return false;
  }
  std::string text;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc(path, "_object.xml", false, text));
  if (document == nullptr) return false;
  if (entry == nullptr) return true;

  const sLoadContext context{entry, script};
  const XMLElement* root = document->RootElement();
  for (const XMLElement* group = root != nullptr ? root->FirstChildElement("mesh") : nullptr; group != nullptr;
       group = group->NextSiblingElement("mesh")) {
    const char* pattern = group->Attribute("name");
    if (pattern == nullptr) continue;
    for (cMesh* mesh = entry->FindMesh(pattern, nullptr); mesh != nullptr; mesh = entry->FindMesh(pattern, mesh)) {
      for (const XMLElement* node = group->FirstChildElement(); node != nullptr; node = node->NextSiblingElement()) {
        if (!ApplyNode(node, mesh, context)) {
          XLog(LOG_ERROR, "OpenXML", "Unknown node :\n\t\tmesh: %s\n\t\tnode: %s", pattern, node->Name());
        }
      }
    }
  }
  entry->RebuildMeshIndex();
  return true;
}

}  // namespace zqv
