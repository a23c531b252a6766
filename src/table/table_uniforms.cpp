// The table's shader callback: each shader bind of a draw gets the values
// that depend on the model being drawn (cabinet perspective, barrel
// distortion, the side walls' mirror cameras, the ball's own values and the
// lighting ranges of the dynamic-lighting shaders).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gfx/camera_manager.h"
#include "gfx/shader.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "table/table.h"
#include "table/table_draw_vars.h"
#include "table/table_links.h"

namespace zqv {

namespace {

constexpr float kBasementOffset = -5.0f;

void SetFloat(cShader* shader, const char* name, float value) {
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat(&value, 1);
}
void SetFloat2(cShader* shader, const char* name, float x, float y) {
  const float values[2] = {x, y};
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat2(values, 1);
}
void SetFloat3(cShader* shader, const char* name, const VECTOR3& value) {
  const float values[3] = {value.x, value.y, value.z};
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat3(values, 1);
}
void SetFloat4(cShader* shader, const char* name, const float* values) {
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat4(values, 1);
}
void SetInt(cShader* shader, const char* name, int32_t value) {
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setInt(&value, 1);
}

VECTOR3 Translation(const MATRIX4& m) { return {m.m[12], m.m[13], m.m[14]}; }

VECTOR3 ByTable(const VECTOR3& point, const MATRIX4& table) {
  VECTOR3 out;
  TransformPoint(&out, point, table);
  return out;
}

// The matrix the current draw is placed with. The mesh draw sets it as the
// camera's world matrix before it binds the shader, so that is read first;
// without a camera the draw's own block says where it is.
MATRIX4 DrawMatrix(const sMeshRenderState& block) {
  if (cManCamera* camera = GetKernel()->m_manCamera) return camera->World();
  return block.ModelMatrix;
}

}  // namespace

void cRivovidTable::setShaderUniforms(cShader* shader) {
  if (shader == nullptr) return;

  // 1. Cabinet perspective, for every shader.
  const float cabinet = cabinetMode != 0 ? 1.0f : 0.0f;
  SetFloat(shader, "cabinetScale", cabinet * cabinetPerspective);
  SetFloat2(shader, "cabinetOffset", cabinet * cabinetPerspectiveRotate, 0.0f);

  // 2. The model being drawn.
  cManObject* objects = kernel != nullptr ? kernel->m_manObject : GetKernel()->m_manObject;
  cMesh* mesh = objects != nullptr ? objects->GetCurrentMesh() : nullptr;
  if (mesh == nullptr) return;
  cObjectEntry* model = mesh->GetParent();
  const sMeshRenderState& block = mesh->ActiveRenderState != nullptr ? *mesh->ActiveRenderState : *mesh->RenderState;

  // 3. Barrel distortion of the backglass parts.
  if (!barrelRecords.empty()) {
    const sBarrelRecord* record = &barrelRecords.front();
    if (model != nullptr) {
      for (const sBarrelRecord& candidate : barrelRecords) {
        if (candidate.objectName == model->GetName()) {
          record = &candidate;
          break;
        }
      }
    }
    SetFloat3(shader, "barrelCenter", record->centre);
    SetFloat4(shader, "barrelUV", record->uv);
  }

  // 4. Side walls: the mirror cameras of the wall's last reflection, as a
  // group or not at all.
  if (model != nullptr && model == sidewallModel) {
    static constexpr const char* kWallUniforms[7] = {"oldViewMatrix",    "oldCameraPos", "oldRefProjMatrix",
                                                     "oldRefViewMatrix", "TiltMat",      "oldProjMatrix",
                                                     "DeltaVector"};
    cShaderVariable* wall[7] = {};
    bool complete = true;
    for (int i = 0; i < 7; ++i) {
      wall[i] = shader->findVariable(kWallUniforms[i]);
      complete = complete && wall[i] != nullptr;
    }
    if (complete) {
      const std::string name = mesh->GetName();
      const int32_t side = name == "left_wall" ? 0 : name == "right_wall" ? 1 : 2;
      const sWallReflection& record = wallReflection[static_cast<size_t>(side)];
      const float positions[6] = {record.cameraPos[0].x, record.cameraPos[0].y, record.cameraPos[0].z,
                                  record.cameraPos[1].x, record.cameraPos[1].y, record.cameraPos[1].z};
      const VECTOR3 tilt = record.tableOffset.Sub(Translation(tableMatrix));
      const float tiltValues[3] = {tilt.x, tilt.y, tilt.z};
      const float delta[3][3] = {{0.5f, 0.0f, tilt.z}, {-0.5f, 0.0f, tilt.z}, {0.0f, 0.0f, -0.5f}};
      wall[0]->setMatrix(record.view, 2);
      wall[1]->setFloat3(positions, 2);
      wall[2]->setMatrix(record.refProjection, 2);
      wall[3]->setMatrix(record.refView, 2);
      wall[4]->setFloat3(tiltValues, 1);
      wall[5]->setMatrix(record.projection, 2);
      wall[6]->setFloat3(delta[side], 1);
    }
  }

  iTableLampLightmap* lightmap = lampLightmaps[0];
  auto setPlayfieldBox = [&] {
    SetFloat3(shader, "playfieldMin", ByTable(playfieldBoxMin, tableMatrix));
    SetFloat3(shader, "playfieldMax", ByTable(playfieldBoxMax, tableMatrix));
  };
  auto setPlayfieldRect = [&] {
    if (lightmap == nullptr) return;
    const VECTOR4 rect = lightmap->GetPlayfieldRect();
    const float values[4] = {rect.x, rect.y, rect.z, rect.w};
    SetFloat4(shader, "playfield", values);
  };

  // 5. The ball's own values.
  if (model != nullptr && model == ballModel) {
    const VECTOR3 position = Translation(DrawMatrix(block));
    float heightOffset = 0.0f;
    for (int32_t n = 0; n < static_cast<int32_t>(balls.size()); ++n) {
      MATRIX4 ball;
      getBallMatrix(&ball, n);
      const VECTOR3 at = Translation(ball);
      if (std::fabs(at.x - position.x) < FLT_EPSILON && std::fabs(at.y - position.y) < FLT_EPSILON &&
          std::fabs(at.z - position.z) < FLT_EPSILON) {
        if (tabledraw::ReadString(tabledraw::SlotName("ball_usage", n, "_type")) == "basement") {
          heightOffset = kBasementOffset;
        }
        break;
      }
    }
    const int32_t material = sMeshRenderState::Read(block.Reserved16) - 1;
    if (material >= 0) SetInt(shader, "Material", material);
    SetFloat(shader, "playfield_y", playfieldHeight + heightOffset);
    SetFloat3(shader, "ballpos", position);
    SetFloat(shader, "ball_inverse", 1.0f);
    setPlayfieldBox();
    setPlayfieldRect();
    SetFloat2(shader, "lightmapOffset", heightOffset < 0.0f ? 0.5f : 0.0f, 0.0f);
    return;
  }

  // 6. The dynamic-lighting shaders' playfield and backglass ranges.
  if (std::find(dynamicShaderNames.begin(), dynamicShaderNames.end(), shader->GetName()) == dynamicShaderNames.end()) {
    return;
  }
  setPlayfieldBox();
  setPlayfieldRect();
  if (lightmap != nullptr) SetInt(shader, "orientation", lightmap->GetPlayfieldSide());
  SetFloat(shader, "playfield_y", playfieldHeight);
  SetFloat3(shader, "backglassMin", ByTable(backglassBoxMin, tableMatrix));
  SetFloat3(shader, "backglassMax", ByTable(backglassBoxMax, tableMatrix));
  SetFloat(shader, "backglass", ByTable(backglassBoxMax.Sub(backglassBoxMin), tableMatrix).z);
}

}  // namespace zqv
