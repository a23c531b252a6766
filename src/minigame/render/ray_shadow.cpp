#include "minigame/render/ray_shadow.h"

#include <cmath>
#include <cstdio>

#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "minigame/render/shadow_geometry.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr const char* kShadowSet = "rtg_shadowmap";
constexpr int32_t kTargetSize = 64;

std::string formatName(const char* format, const void* a, const void* b) {
  char text[92];
  std::snprintf(text, sizeof(text), format, a, b);
  return text;
}

// The shader's variable, or null with a log line naming what is missing.
cShaderVariable* variableOf(cShader* shader, const char* shaderName, const char* name) {
  cShaderVariable* variable = shader != nullptr ? shader->findVariable(name) : nullptr;
  if (variable == nullptr) XLog(LOG_WARNING, "cRayShadow", "%s lacks %s: pass skipped", shaderName, name);
  return variable;
}

}  // namespace

cRayShadow::cRayShadow(uint8_t staticFlag) : staticFlag(staticFlag) {}

cRayShadow::~cRayShadow() {
  cXKernel* kernel = GetKernel();
  casters.clear();
  positions.clear();
  normals.clear();
  if (kernel->m_manObject != nullptr) kernel->m_manObject->ClearUp(object);
  for (size_t s = 0; s < segmentMeshes.size(); ++s) {
    segmentMeshes[s]->SetTexture(2, nullptr);
    const std::string name = segmentTextureName(static_cast<int32_t>(s));
    if (kernel->m_manTexture != nullptr && kernel->m_manTexture->Lookup(name) != nullptr)
      kernel->m_manTexture->ClearUpByName(name);
    if (kernel->m_manRenderTarget != nullptr && kernel->m_manRenderTarget->Lookup(name + "_rtg") != nullptr)
      kernel->m_manRenderTarget->ClearUpByName(name + "_rtg");
  }
  releaseTargetSet(kShadowSet);
  segmentTextures.clear();
  segmentTargets.clear();
  segmentSizes.clear();
  targetNames.clear();
  segmentMeshes.clear();
}

std::string cRayShadow::segmentTextureName(int32_t s) const {
  return formatName("cRayShadow[%p][%p]", this, segmentMeshes[static_cast<size_t>(s)]);
}

int32_t cRayShadow::segmentStart(int32_t s) const {
  int32_t start = 0;
  for (int32_t k = 0; k < s && k < static_cast<int32_t>(segmentSizes.size()); ++k)
    start += static_cast<int32_t>(segmentSizes[static_cast<size_t>(k)].cols) - 1;
  return start;
}

void cRayShadow::build(const float* heights, float width_, float depth_, int32_t segmentColumns,
                       const cObjectEntry::TerrainVertexFunction& vertexFunction) {
  width = width_;
  depth = depth_;
  cManObject* objects = GetKernel()->m_manObject;
  if (objects == nullptr || heights == nullptr || segmentColumns < 1 || !(width >= 1.0f) || !(depth >= 1.0f)) {
    XLog(LOG_WARNING, "cRayShadow", "build refused: no object manager, heights or columns");
    return;
  }
  char modelName[255];
  std::snprintf(modelName, sizeof(modelName), "cRayShadow[%p]", static_cast<const void*>(this));
  object = objects->Create(modelName, staticFlag == 1 ? 0 : 1);
  MATRIX4 placement;
  MatrixTranslation(&placement, objectOffset.x, objectOffset.y, objectOffset.z);
  object->SetMatrix(placement);

  const auto count = static_cast<int32_t>(std::ceil(width / static_cast<float>(segmentColumns)));
  gridCount = static_cast<int32_t>((static_cast<float>(count) + width) * depth);
  positions.assign(static_cast<size_t>(gridCount), VECTOR3{0, 0, 0});
  normals.assign(static_cast<size_t>(gridCount), VECTOR3{0, 0, 0});
  segmentTextures.assign(static_cast<size_t>(count), nullptr);
  segmentTargets.assign(static_cast<size_t>(count), nullptr);
  segmentSizes.assign(static_cast<size_t>(count), SegmentSize{0, 0});
  targetNames.assign(static_cast<size_t>(count), std::string());
  segmentMeshes.clear();

  const auto rows = static_cast<int32_t>(depth);
  int32_t start = 0;
  for (int32_t s = 0; s < count; ++s) {
    auto cols = static_cast<int32_t>(static_cast<float>(segmentColumns) + 1.0f);
    if (static_cast<float>(cols + start) > width) cols = static_cast<int32_t>(width - static_cast<float>(start));
    std::vector<float> part(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c)
        part[static_cast<size_t>(r * cols + c)] =
            heights[static_cast<int32_t>(static_cast<float>(r) * width + static_cast<float>(start + c))];
    cMesh* mesh = object->AddTerrainGrid(part.data(), static_cast<float>(cols), depth, spacing, vertexFunction);
    segmentMeshes.push_back(mesh);
    mesh->ComputeNormals(0);
    // Its slots (the baked shadow in 2) are bound when it is drawn.
    sMeshRenderState::Write(mesh->RenderState->Textured, 1);
    MATRIX4 local;
    MatrixTranslation(&local, spacing.x * static_cast<float>(start), 0.0f, 0.0f);
    mesh->SetLocalMatrix(local);
    segmentSizes[static_cast<size_t>(s)] = {static_cast<float>(cols), depth};
    if (lazyTargets == 0) createSegmentTarget(s);

    const MATRIX4 toWorld = placement * local;
    {
      cLockedElements<const GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
      if (vertices) {
        for (int32_t c = 0; c < cols; ++c) {
          for (int32_t r = 0; r < rows; ++r) {
            const GFXVertexBuffer& v = vertices[static_cast<size_t>(r * cols + c)];
            const auto g =
                static_cast<size_t>(static_cast<float>(r) * width + static_cast<float>(c) + static_cast<float>(start));
            if (g >= positions.size()) continue;
            TransformPoint(&positions[g], VECTOR3{v.x, v.y, v.z}, toWorld);
            const float squared = v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
            if (squared > 1e-30f) {
              const float length = std::sqrt(squared);
              normals[g] = {v.nx / length, v.ny / length, v.nz / length};
            }
          }
        }
      }
    }
    mesh->ComputeBoundingBox();
    start += cols - 1;
  }
}

void cRayShadow::createSegmentTarget(int32_t s) {
  cXKernel* kernel = GetKernel();
  if (kernel->m_manTexture == nullptr || kernel->m_manRenderTarget == nullptr) return;
  const std::string name = segmentTextureName(s);
  cTexture* texture = kernel->m_manTexture->Create(name, 1, kTargetSize, kTargetSize, 1);
  segmentTextures[static_cast<size_t>(s)] = texture;
  targetNames[static_cast<size_t>(s)] = name + "_rtg";
  segmentTargets[static_cast<size_t>(s)] =
      kernel->m_manRenderTarget->Create(name + "_rtg", texture, nullptr, nullptr, nullptr);
  segmentMeshes[static_cast<size_t>(s)]->SetTexture(2, texture);
}

void cRayShadow::createTargetSet(const std::string& name, int32_t w, int32_t h, int32_t mode) {
  cXKernel* kernel = GetKernel();
  cManTexture* textures = kernel->m_manTexture;
  if (textures == nullptr || kernel->m_manRenderTarget == nullptr) return;
  cTexture* colour = nullptr;
  if (mode == 0) colour = textures->Create(name + "_tx", 1, w, h, 1);
  if (mode == 1) colour = textures->Create(name + "_tx", 2, w, h, 1);
  cTexture* depthTexture = textures->Create(name + "_dp", 7, w, h, 1);
  cRenderTarget* target = kernel->m_manRenderTarget->Create(name, colour, depthTexture, nullptr, nullptr);
  if (target != nullptr && kernel->m_d3d != nullptr) target->Bind(kernel->m_d3d);
}

void cRayShadow::releaseTargetSet(const std::string& name) {
  cXKernel* kernel = GetKernel();
  if (kernel->m_manRenderTarget != nullptr && kernel->m_manRenderTarget->Lookup(name) != nullptr)
    kernel->m_manRenderTarget->ClearUpByName(name);
  for (const char* suffix : {"_tx", "_dp"}) {
    if (kernel->m_manTexture != nullptr && kernel->m_manTexture->Lookup(name + suffix) != nullptr)
      kernel->m_manTexture->ClearUpByName(name + suffix);
  }
}

void cRayShadow::addCaster(cMesh* mesh, const MATRIX4& matrix) {
  casters.push_back(std::make_unique<RayShadowCaster>(RayShadowCaster{mesh, matrix}));
}

void cRayShadow::addCasterObject(const std::string& objectName, const MATRIX4& matrix) {
  cManObject* objects = GetKernel()->m_manObject;
  cObjectEntry* model = objects != nullptr ? objects->Search(objectName) : nullptr;
  if (model == nullptr) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) addCaster(mesh, matrix);
}

float cRayShadow::heightAt(float x, float, float z, VECTOR3* normal) const {
  const auto columns = static_cast<int32_t>(width);
  const auto rows = static_cast<int32_t>(std::floor(depth));
  if (columns <= 0 || rows <= 0 || positions.empty()) return 0.0f;
  const auto b = static_cast<float>((x - originX) * 2.0f);
  const float frac = std::fmod(b, 1.0f);
  const double floored = std::floor(static_cast<double>(b));
  if (!(std::fabs(floored) < 2.0e9)) return 0.0f;
  const int32_t column = std::abs(static_cast<int32_t>(floored)) % columns;
  if (!(std::fabs(z) < 2.0e9f)) return 0.0f;
  const auto zi = static_cast<float>(static_cast<int32_t>(std::floor(z)));

  const auto index = [&](int32_t row, int32_t col) {
    const auto i = static_cast<int64_t>(static_cast<float>(row) * width + static_cast<float>(col));
    return std::min<int64_t>(i, gridCount - 1);
  };
  for (int32_t i = 0;; ++i) {
    const int64_t low = static_cast<int64_t>(static_cast<float>(i) * width + static_cast<float>(column));
    const int64_t high = static_cast<int64_t>(static_cast<float>(i + 1) * width + static_cast<float>(column));
    if (low >= gridCount || high >= gridCount) return 0.0f;
    const float z0 = positions[static_cast<size_t>(low)].z;
    const float z1 = positions[static_cast<size_t>(high)].z;
    if (!(z0 <= zi && zi < z1)) continue;
    const float h = (z - z0) / (z1 - z0);
    const size_t a = static_cast<size_t>(index(i, column)), bb = static_cast<size_t>(index(i, column + 1));
    const size_t c = static_cast<size_t>(index(i + 1, column)), d = static_cast<size_t>(index(i + 1, column + 1));
    const float ya = positions[a].y + (positions[bb].y - positions[a].y) * frac;
    const float yc = positions[c].y + (positions[d].y - positions[c].y) * frac;
    if (normal != nullptr) {
      const auto blend = [&](float VECTOR3::*axis) {
        const float na = normals[a].*axis + (normals[bb].*axis - normals[a].*axis) * frac;
        const float nc = normals[c].*axis + (normals[d].*axis - normals[c].*axis) * frac;
        return na + (nc - na) * h;
      };
      *normal = {blend(&VECTOR3::x), blend(&VECTOR3::y), blend(&VECTOR3::z)};
    }
    return ya + (yc - ya) * h;
  }
}

VECTOR3 cRayShadow::groundPoint(float x, float y, float z, VECTOR3* normal) const {
  if (normal != nullptr) *normal = {1.0f, 1.0f, 1.0f};
  return {x, heightAt(x, y, z, normal), z};
}

void cRayShadow::requestBake(float position, float, float, float) {
  if (!(position >= 0.0f) || position >= static_cast<float>(segmentCount())) return;
  prepare();
  bakeSegment(static_cast<int32_t>(position));
}

void cRayShadow::prepare() {
  cXKernel* kernel = GetKernel();
  if (kernel->m_manShader != nullptr) {
    kernel->m_manShader->GetShader("shader/", "shrender", 1);
    kernel->m_manShader->GetShader("shader/", "shrender2", 1);
  }
  if (kernel->m_manRenderTarget != nullptr && kernel->m_manRenderTarget->Lookup(kShadowSet) == nullptr)
    createTargetSet(kShadowSet, kTargetSize, kTargetSize, 0);
}

namespace {

// Segment meshes are drawn under the model's placement.
void drawPlaced(cManCamera* camera, cMesh* mesh, const MATRIX4& parent) {
  if (camera != nullptr) {
    camera->Push(2, 1);
    camera->SetMatrix(cManCamera::MATRIX_WORLD, parent.m);
  }
  sMeshRenderState::Write(mesh->RenderState->Culling, 0);
  mesh->Render();
  if (camera != nullptr) camera->Pop();
}

}  // namespace

MATRIX4 cRayShadow::lightViewOver(float baseX) const {
  const float h = heightAt(baseX, 0.0f, 15.0f, nullptr);
  MATRIX4 view, projection;
  XMatrixLookAt(&view, VECTOR3{baseX + 10.0f, h + 20.0f, 45.0f}, VECTOR3{baseX, h, 15.0f}, VECTOR3{0, 1, 0});
  XMatrixOrtho(&projection, 50.0f, 50.0f, 0.3f, 112.5f);
  return view * projection;
}

void cRayShadow::drawLightDepth(int32_t n, float baseX, const MATRIX4& lightViewProjection, const MATRIX4& placement) {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  cManShader* shaders = kernel->m_manShader;
  cManCamera* camera = kernel->m_manCamera;
  const size_t segment = static_cast<size_t>(n);
  cRenderTarget* shadowSet = kernel->m_manRenderTarget->Lookup(kShadowSet);
  cShader* depthShader = shaders->Lookup("shrender");
  cShaderVariable* lightMatrix = variableOf(depthShader, "shrender", "qmatrix");
  if (shadowSet == nullptr || lightMatrix == nullptr) return;
  MATRIX4 identity;
  MatrixIdentity(&identity);
  device->SetRenderTarget(shadowSet);
  device->Clear(3, 1.0f, 1.0f, 1.0f, 1.0f);
  shaders->SetOverride(depthShader);
  lightMatrix->setMatrix(&lightViewProjection, 1);
  drawPlaced(camera, segmentMeshes[segment], placement);
  if (n > 0) drawPlaced(camera, segmentMeshes[segment - 1], placement);
  if (n + 1 < segmentCount()) drawPlaced(camera, segmentMeshes[segment + 1], placement);
  for (const auto& caster : casters) {
    const double x = caster->matrix.m[12];
    if (x < static_cast<double>(baseX) - 62.0 || x > static_cast<double>(baseX) + 62.0) continue;
    caster->mesh->SetMatrix(caster->matrix);
    drawPlaced(camera, caster->mesh, identity);
  }
  shaders->SetOverride(nullptr);
}

void cRayShadow::drawSegmentLit(int32_t n, int32_t offset, const MATRIX4& textureMatrix, const MATRIX4& placement) {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  cManShader* shaders = kernel->m_manShader;
  const size_t segment = static_cast<size_t>(n);
  cTexture* shadowTexture =
      kernel->m_manTexture != nullptr ? kernel->m_manTexture->Lookup("rtg_shadowmap_tx") : nullptr;
  cRenderTarget* target =
      targetNames[segment].empty() ? nullptr : kernel->m_manRenderTarget->Lookup(targetNames[segment]);
  cShader* bakeShader = shaders->Lookup("shrender2");
  cShaderVariable* bakeMatrix = variableOf(bakeShader, "shrender2", "qmatrix");
  cShaderVariable* basePosition = variableOf(bakeShader, "shrender2", "baseposx");
  if (target == nullptr || bakeMatrix == nullptr || basePosition == nullptr) return;
  device->SetRenderTarget(target);
  device->Clear(3, 0.5f, 0.5f, 0.5f, 1.0f);
  shaders->SetOverride(bakeShader);
  bakeMatrix->setMatrix(&textureMatrix, 1);
  basePosition->setFloat(static_cast<float>(offset));
  cMesh* mesh = segmentMeshes[segment];
  sMeshRenderState::Write(mesh->RenderState->DepthTest, 0);
  cTexture* borrowed = mesh->GetTexture(3);
  mesh->SetTexture(3, shadowTexture);
  drawPlaced(kernel->m_manCamera, mesh, placement);
  mesh->SetTexture(3, borrowed);
  sMeshRenderState::Write(mesh->RenderState->DepthTest, 1);
  shaders->SetOverride(nullptr);
}

void cRayShadow::bakeSegment(int32_t n) {
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel->m_d3d;
  if (n < 0 || n >= segmentCount() || device == nullptr || kernel->m_manShader == nullptr ||
      kernel->m_manRenderTarget == nullptr)
    return;
  const size_t segment = static_cast<size_t>(n);
  const int32_t offset = segmentStart(n);
  if (lazyTargets == 1 && segmentTargets[segment] == nullptr) createSegmentTarget(n);
  // Both passes end on the target that was current before the bake (the
  // device's "previous" would be the light-view target by then).
  iRenderTarget* before = device->GetRenderTarget();
  // The light view: a fixed direction over the segment's first columns.
  const float baseX = static_cast<float>(offset) * 0.5f + originX + 7.5f;
  const MATRIX4 lightViewProjection = lightViewOver(baseX);
  MATRIX4 placement;
  object->GetMatrix(&placement);
  drawLightDepth(n, baseX, lightViewProjection, placement);
  drawSegmentLit(n, offset, lightViewProjection * shadowTextureBias(), placement);
  device->SetRenderTarget(before);
  if (columnFlags.size() < segment + 1) columnFlags.resize(segment + 1, 0);
  columnFlags[segment] = 1;
}

}  // namespace zqv
