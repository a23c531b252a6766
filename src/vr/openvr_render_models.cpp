// The runtime's render models as engine objects: loading a model once per
// name with its parts and diffuse textures, drawing a device with every part
// placed and shown as the runtime reports it, and posing a hand model.
#include <cmath>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/platform_helpers.h"
#include "kernel/sleep.h"
#include "math/matrix_values.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/procedural_mesh.h"
#include "model/render_state.h"
#include "vr/openvr_device.h"
#include "vr/render_model_data.h"

namespace zqv {

namespace vrrt = platform::vr;

namespace {

constexpr const char* kObjectPrefix = "openvr_obj_";
constexpr double kPollMilliseconds = 50.0;
constexpr int32_t kPosedTransform = 4;
// Component names longer than this are not names the runtime gives.
constexpr uint32_t kMaxComponentName = 32768;
constexpr float kFiveDegrees = 5.0f * 0.017453292f;
constexpr float kGripperAngle = 0.0872664600610733f;
constexpr float kTrackpadBallTilt = -0.10471975803375244f;
constexpr float kTrackpadBallTravel = 0.1f * 0.25f * 0.7f;

void ShowModelBox(const std::string& text, const char* caption) {
  ShowMessageBox(text.c_str(), caption, "OK", nullptr, "OK_MESSAGE", nullptr);
}

// Asks again every 50 ms while the runtime is still loading, then once more.
template <class Request>
int32_t AskUntilLoaded(Request request) {
  while (request() == vrrt::kModelLoading) SleepMs(kPollMilliseconds);
  return request();
}

// A name the runtime writes: asked for its length first, then read.
template <class Read>
std::string ReadName(Read read) {
  const uint32_t length = read(nullptr, 0u);
  if (length == 0 || length > kMaxComponentName) return std::string();
  std::vector<char> buffer(length, '\0');
  read(buffer.data(), length);
  buffer.back() = '\0';
  return std::string(buffer.data());
}

MATRIX4 Translation(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

// The model mirror diag(1, 1, -1, 1), built the way the runtime's parts
// always were: a half turn about x, one about z, row 0 negated.
MATRIX4 ModelMirror() {
  MATRIX4 m = RotationMatrixX(3.14159265f) * RotationMatrixZ(3.14159265f);
  for (int32_t c = 0; c < 4; ++c) m.m[c] = -m.m[c];
  return m;
}

void SetPosed(cMesh* mesh, const MATRIX4& matrix) {
  mesh->SetMatrix(matrix);
  sMeshRenderState::Write(mesh->RenderState->TransformMode, kPosedTransform);
}

}  // namespace

bool CopyRenderModelArrays(const vrrt::sRenderModel& model, sRenderModelArrays* out) {
  *out = sRenderModelArrays();
  if (model.vertices == nullptr || model.indices == nullptr) return false;
  if (model.vertexCount > kMaxRenderModelVertices || model.triangleCount > kMaxRenderModelTriangles) return false;
  out->positions.reserve(model.vertexCount);
  out->normals.reserve(model.vertexCount);
  out->texCoords.reserve(model.vertexCount);
  for (uint32_t i = 0; i < model.vertexCount; ++i) {
    const vrrt::sRenderModelVertex& v = model.vertices[i];
    out->positions.push_back({v.position[0], v.position[1], v.position[2]});
    out->normals.push_back({v.normal[0], v.normal[1], v.normal[2]});
    out->texCoords.push_back({v.texCoord[0], v.texCoord[1]});
  }
  out->indices.assign(model.indices, model.indices + static_cast<size_t>(model.triangleCount) * 3);
  return true;
}

std::vector<uint8_t> MakeRenderModelTGA(const vrrt::sRenderModelTexture& texture) {
  if (texture.rgba == nullptr || texture.width == 0 || texture.height == 0 ||
      texture.width > kMaxRenderModelTextureSide || texture.height > kMaxRenderModelTextureSide) {
    return {};
  }
  const size_t pixels = static_cast<size_t>(texture.width) * texture.height * 4;
  std::vector<uint8_t> file(18 + pixels, 0);
  file[2] = 4;  // uncompressed, read as RGBA
  file[12] = static_cast<uint8_t>(texture.width & 0xFF);
  file[13] = static_cast<uint8_t>(texture.width >> 8);
  file[14] = static_cast<uint8_t>(texture.height & 0xFF);
  file[15] = static_cast<uint8_t>(texture.height >> 8);
  file[16] = 32;
  file[17] = 0x20;  // first row at the top
  std::copy(texture.rgba, texture.rgba + pixels, file.begin() + 18);
  return file;
}

RenderModelEntry* cXOpenVRConnection::LoadDeviceModel(const std::string& renderModelName) {
  auto found = renderModels.find(renderModelName);
  if (found != renderModels.end()) return &found->second;
  RenderModelEntry entry;
  if (cManObject* objects = GetKernel()->m_manObject) {
    entry.object = objects->Create(kObjectPrefix + renderModelName, MANAGER_STATIC);
  }
  vrrt::IVRRenderModels* models = vrrt::VRRenderModels();
  if (entry.object != nullptr && models != nullptr) {
    const char* model = renderModelName.c_str();
    const uint32_t count = models->GetComponentCount(model);
    if (count == 0) {
      LoadModelPart(&entry, renderModelName, renderModelName);
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        const std::string component =
            ReadName([&](char* buffer, uint32_t size) { return models->GetComponentName(model, i, buffer, size); });
        if (component.empty()) continue;
        const std::string partModel = ReadName([&](char* buffer, uint32_t size) {
          return models->GetComponentRenderModelName(model, component.c_str(), buffer, size);
        });
        // A component without a model of its own is a reference point.
        if (!partModel.empty()) LoadModelPart(&entry, partModel, component);
      }
    }
  }
  return &renderModels.emplace(renderModelName, entry).first->second;
}

void cXOpenVRConnection::LoadModelPart(RenderModelEntry* entry, const std::string& partModelName,
                                       const std::string& meshName) {
  vrrt::IVRRenderModels* models = vrrt::VRRenderModels();
  if (entry == nullptr || entry->object == nullptr || models == nullptr) return;
  vrrt::sRenderModel* model = nullptr;
  int32_t answer = AskUntilLoaded([&] { return models->LoadRenderModel_Async(partModelName.c_str(), &model); });
  if (answer != vrrt::kModelReady || model == nullptr) {
    ShowModelBox("Unable to load render model: " + partModelName, "LoadRenderModel_Async Failed");
    return;
  }

  cManTexture* textures = GetKernel()->m_manTexture;
  std::string textureName;
  if (model->diffuseTextureId >= 0) {
    const int32_t id = model->diffuseTextureId;
    vrrt::sRenderModelTexture* texture = nullptr;
    answer = AskUntilLoaded([&] { return models->LoadTexture_Async(id, &texture); });
    textureName = "openvr_tex_" + std::to_string(id) + "_diffuse";
    if (answer != vrrt::kModelReady || texture == nullptr) {
      ShowModelBox("Unable to load render texture id : " + std::to_string(id) + " for render model " + partModelName,
                   "LoadTexture_Async Failed");
      models->FreeRenderModel(model);
      return;
    }
    if (texture->rgba == nullptr) {
      textureName.clear();
    } else if (textures != nullptr && textures->Lookup(textureName) == nullptr) {
      // A texture id is made once per process; later models reuse it.
      const std::vector<uint8_t> image = MakeRenderModelTGA(*texture);
      if (image.empty()) {
        XLog(LOG_WARNING, "cXOpenVR", "Render texture %d of %u x %u refused", id, texture->width, texture->height);
        textureName.clear();
      } else {
        cFileMan_MemData::RegisterCopy(textureName + ".tga", image);
        textures->Get("", textureName, 0, MANAGER_STATIC, false);
      }
    }
    models->FreeTexture(texture);
  }

  sRenderModelArrays arrays;
  if (model->vertices == nullptr || model->indices == nullptr) {
    ShowModelBox("Unable to load render model: " + partModelName, "Invalid rVertexData or rIndexData");
    models->FreeRenderModel(model);
    return;
  }
  if (!CopyRenderModelArrays(*model, &arrays)) {
    XLog(LOG_WARNING, "cXOpenVR", "Render model %s of %u vertices and %u triangles refused", partModelName.c_str(),
         model->vertexCount, model->triangleCount);
    models->FreeRenderModel(model);
    return;
  }
  // Indices naming missing vertices make no mesh.
  cMesh* mesh =
      CreateMeshFromArrays(entry->object, meshName, arrays.positions, arrays.normals, arrays.texCoords, arrays.indices);
  if (mesh != nullptr) {
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
    cTexture* diffuse = !textureName.empty() && textures != nullptr ? textures->Lookup(textureName) : nullptr;
    if (diffuse != nullptr) {
      mesh->SetTexture(0, diffuse);
      sMeshRenderState::Write(mesh->RenderState->Textured, 1);
      sMeshRenderState::Write(mesh->RenderState->Alpha, 1);
    } else {
      sMeshRenderState::Write(mesh->RenderState->Textured, 0);
    }
    mesh->SecondName = partModelName;
    mesh->SetLocalMatrix(ModelMirror());
  }
  models->FreeRenderModel(model);
}

void cXOpenVR::DrawDevice(sVRController* device) {
  if (device == nullptr || (device->kind != 'T' && device->kind != 'C')) return;
  cManObject* objects = GetKernel()->m_manObject;
  if (objects == nullptr) return;
  cObjectEntry* object = objects->Search(kObjectPrefix + device->renderModelName);
  if (object == nullptr) return;
  object->SetMatrix(device->pose);
  if (device->kind == 'C') {
    vrrt::IVRSystem* system = connection != nullptr ? connection->system : nullptr;
    vrrt::IVRRenderModels* models = connection != nullptr ? vrrt::VRRenderModels() : nullptr;
    const vrrt::sControllerModeState mode{false};
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      vrrt::sControllerState state{};
      if (system != nullptr && device->deviceIndex >= 0) {
        system->GetControllerState(static_cast<uint32_t>(device->deviceIndex), &state, sizeof(state));
      }
      vrrt::sComponentState component{};
      const bool known = models != nullptr && models->GetComponentState(device->renderModelName.c_str(),
                                                                        mesh->Name.c_str(), &state, &mode, &component);
      if (known) {
        SetPosed(mesh, ConvertPoseMatrix(component.trackingToComponentRenderModel));
        sMeshRenderState::Write(mesh->RenderState->Visible,
                                static_cast<int32_t>(component.properties & vrrt::kComponentVisible));
      } else {
        sMeshRenderState::Write(mesh->RenderState->Visible, 1);
      }
    }
  }
  object->Render();
}

void cXOpenVR::DrawDevices() {
  for (sVRController* device : GetDevices(true)) DrawDevice(device);
}

void sVRController::PoseHandModel(cObjectEntry* handObject) const {
  if (handObject == nullptr) return;
  handObject->SetMatrix(pose);
  const std::vector<VECTOR2>& trackpad = axisSamples[kAxisTrackpad];
  const std::vector<VECTOR2>& trigger = axisSamples[kAxisTrigger];
  const bool grip = IsPressed(kVRButtonGrip);
  const bool padPressed = IsPressed(kVRButtonTrackpad);
  // The trackpad's tilt under the thumb, pressed in by a millimetre.
  auto padMatrix = [&] {
    const VECTOR2& p = trackpad.front();
    return RotationMatrixX(p.y * kFiveDegrees) * RotationMatrixZ(-(p.x * kFiveDegrees)) *
           Translation(0.0f, -0.001f, 0.0f);
  };
  for (cMesh* mesh = handObject->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string& name = mesh->Name;
    if (name == "trigger_group1") {
      if (!trigger.empty()) SetPosed(mesh, RotationMatrixX(trigger.front().x * 0.25f));
    } else if (name == "status_group1") {
      if (hand == 1 || hand == 2) {
        cManTexture* textures = GetKernel()->m_manTexture;
        cTexture* texture = textures != nullptr ? textures->Search(hand == 1 ? "vr_hand_l" : "vr_hand_r") : nullptr;
        mesh->SetTexture(0, texture);
        sMeshRenderState::Write(mesh->RenderState->Visible, 1);
      } else {
        sMeshRenderState::Write(mesh->RenderState->Visible, 0);
      }
    } else if (name == "l_gripper_group1" || name == "r_gripper_group1") {
      if (grip) {
        SetPosed(mesh, RotationMatrixY(name[0] == 'l' ? -kGripperAngle : kGripperAngle));
      } else {
        mesh->SetMatrix(IdentityMatrix());
      }
    } else if (name == "menu_but_group1") {
      if (IsPressed(kVRButtonMenu)) {
        SetPosed(mesh, Translation(0.0f, -0.001f, 0.0f));
      } else {
        mesh->SetMatrix(IdentityMatrix());
      }
    } else if (name == "trackpad_group1") {
      if (!padPressed) {
        SetPosed(mesh, IdentityMatrix());
      } else if (!trackpad.empty()) {
        SetPosed(mesh, padMatrix());
      }
    } else if (name == "trackpadball") {
      if (!IsTouched(kVRButtonTrackpad)) {
        sMeshRenderState::Write(mesh->RenderState->Visible, 0);
      } else if (!trackpad.empty()) {
        const VECTOR2& p = trackpad.front();
        MATRIX4 ball = Translation(p.x * kTrackpadBallTravel, 0.0f, p.y * kTrackpadBallTravel) *
                       RotationMatrixX(kTrackpadBallTilt);
        if (padPressed) ball = ball * padMatrix();
        SetPosed(mesh, ball);
        sMeshRenderState::Write(mesh->RenderState->Visible, 1);
      }
    }
  }
}

}  // namespace zqv
