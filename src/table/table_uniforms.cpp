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

// Cabinet perspective, for every shader.
void SetCabinet(cShader* shader, const cRivovidTable& table) {
  const float cabinet = table.settings.cabinetMode != 0 ? 1.0f : 0.0f;
  SetFloat(shader, "cabinetScale", cabinet * table.settings.cabinetPerspective);
  SetFloat2(shader, "cabinetOffset", cabinet * table.settings.cabinetPerspectiveRotate, 0.0f);
}

// Barrel distortion of the backglass parts: the model's record, else the first.
void SetBarrel(cShader* shader, const cRivovidTable& table, const cObjectEntry* model) {
  if (table.measures.barrelRecords.empty()) return;
  const sTableMeasures::sBarrelRecord* record = &table.measures.barrelRecords.front();
  if (model != nullptr) {
    for (const sTableMeasures::sBarrelRecord& candidate : table.measures.barrelRecords) {
      if (candidate.objectName == model->GetName()) {
        record = &candidate;
        break;
      }
    }
  }
  SetFloat3(shader, "barrelCenter", record->centre);
  SetFloat4(shader, "barrelUV", record->uv);
}

constexpr const char* kWallUniforms[7] = {"oldViewMatrix", "oldCameraPos",  "oldRefProjMatrix", "oldRefViewMatrix",
                                          "TiltMat",       "oldProjMatrix", "DeltaVector"};

// Side walls: the mirror cameras of the wall's last reflection, as a group
// or not at all.
void SetWallMirrors(cShader* shader, const cRivovidTable& table, cMesh* mesh) {
  cShaderVariable* wall[7] = {};
  bool complete = true;
  for (int i = 0; i < 7; ++i) {
    wall[i] = shader->findVariable(kWallUniforms[i]);
    complete = complete && wall[i] != nullptr;
  }
  if (!complete) return;
  const std::string name = mesh->GetName();
  const int32_t side = name == "left_wall" ? 0 : name == "right_wall" ? 1 : 2;
  const sSetupPassState::sWallReflection& record = table.setupPasses.wallReflection[static_cast<size_t>(side)];
  const float positions[6] = {record.cameraPos[0].x, record.cameraPos[0].y, record.cameraPos[0].z,
                              record.cameraPos[1].x, record.cameraPos[1].y, record.cameraPos[1].z};
  const VECTOR3 tilt = record.tableOffset.Sub(Translation(table.tableMatrix));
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

void SetPlayfieldBox(cShader* shader, const cRivovidTable& table) {
  SetFloat3(shader, "playfieldMin", ByTable(table.measures.playfieldBoxMin, table.tableMatrix));
  SetFloat3(shader, "playfieldMax", ByTable(table.measures.playfieldBoxMax, table.tableMatrix));
}

void SetPlayfieldRect(cShader* shader, iTableLampLightmap* lightmap) {
  if (lightmap == nullptr) return;
  const VECTOR4 rect = lightmap->GetPlayfieldRect();
  const float values[4] = {rect.x, rect.y, rect.z, rect.w};
  SetFloat4(shader, "playfield", values);
}

// How far below the playfield the ball at the position rolls: a basement
// ball's offset, else 0.
float BallHeightOffset(const cRivovidTable& table, const VECTOR3& position) {
  for (int32_t n = 0; n < static_cast<int32_t>(table.balls.size()); ++n) {
    MATRIX4 ball;
    table.getBallMatrix(&ball, n);
    const VECTOR3 at = Translation(ball);
    if (std::fabs(at.x - position.x) < FLT_EPSILON && std::fabs(at.y - position.y) < FLT_EPSILON &&
        std::fabs(at.z - position.z) < FLT_EPSILON) {
      if (tabledraw::ReadString(tabledraw::SlotName("ball_usage", n, "_type")) == "basement") {
        return kBasementOffset;
      }
      break;
    }
  }
  return 0.0f;
}

// The ball's own values.
void SetBallValues(cShader* shader, const cRivovidTable& table, const sMeshRenderState& block) {
  const VECTOR3 position = Translation(DrawMatrix(block));
  const float heightOffset = BallHeightOffset(table, position);
  const int32_t material = sMeshRenderState::Read(block.Reserved16) - 1;
  if (material >= 0) SetInt(shader, "Material", material);
  SetFloat(shader, "playfield_y", table.measures.playfieldHeight + heightOffset);
  SetFloat3(shader, "ballpos", position);
  SetFloat(shader, "ball_inverse", 1.0f);
  SetPlayfieldBox(shader, table);
  SetPlayfieldRect(shader, table.lampLightmaps[0]);
  SetFloat2(shader, "lightmapOffset", heightOffset < 0.0f ? 0.5f : 0.0f, 0.0f);
}

// The dynamic-lighting shaders' playfield and backglass ranges.
void SetLightingRanges(cShader* shader, const cRivovidTable& table) {
  const auto& names = table.content.dynamicShaderNames;
  if (std::find(names.begin(), names.end(), shader->GetName()) == names.end()) return;
  iTableLampLightmap* lightmap = table.lampLightmaps[0];
  SetPlayfieldBox(shader, table);
  SetPlayfieldRect(shader, lightmap);
  if (lightmap != nullptr) SetInt(shader, "orientation", lightmap->GetPlayfieldSide());
  SetFloat(shader, "playfield_y", table.measures.playfieldHeight);
  SetFloat3(shader, "backglassMin", ByTable(table.measures.backglassBoxMin, table.tableMatrix));
  SetFloat3(shader, "backglassMax", ByTable(table.measures.backglassBoxMax, table.tableMatrix));
  SetFloat(shader, "backglass",
           ByTable(table.measures.backglassBoxMax.Sub(table.measures.backglassBoxMin), table.tableMatrix).z);
}

}  // namespace

void cRivovidTable::setShaderUniforms(cShader* shader) {
  if (shader == nullptr) return;
  SetCabinet(shader, *this);

  // The model being drawn.
  cManObject* objects = kernel != nullptr ? kernel->m_manObject : GetKernel()->m_manObject;
  cMesh* mesh = objects != nullptr ? objects->GetCurrentMesh() : nullptr;
  if (mesh == nullptr) return;
  cObjectEntry* model = mesh->GetParent();
  const sMeshRenderState& block = mesh->ActiveRenderState != nullptr ? *mesh->ActiveRenderState : *mesh->RenderState;

  SetBarrel(shader, *this, model);
  if (model != nullptr && model == content.sidewallModel) SetWallMirrors(shader, *this, mesh);
  if (model != nullptr && model == content.ballModel) {
    SetBallValues(shader, *this, block);
    return;
  }
  SetLightingRanges(shader, *this);
}

}  // namespace zqv
