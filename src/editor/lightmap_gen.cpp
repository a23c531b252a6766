#include "editor/lightmap_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "draw2d/sprite_manager.h"
#include "editor/editor.h"
#include "editor/editor_print.h"
#include "editor/mesh_walk.h"
#include "fs/file_man.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/random.h"
#include "math/matrix.h"
#include "math/vector_ops.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

constexpr const char* kShaderFolder = "shader/editor/ligmap/";
constexpr const char* kLightmapShaders[] = {"ligmap3",        "ligmap32", "ligmap34",      "ligmap4", "ligmap_occl",
                                            "ligmap_cubelig", "ligmapn2", "ligmap_smooth", "linea"};
// Every target but "rtg_ligmap", in release order.
constexpr const char* kReleasedTargets[] = {"rtg_shadow",  "rtg_prerender", "rtg_tmp",        "rtg_lamp",
                                            "rtgSmooth",   "rtg_scattered", "rtg_shadow_256", "rtg_prerender_256",
                                            "rtg_tmp_256", "rtg_ligmap_256"};

// The auxiliary meshes of the table that no light should see.
constexpr const char* kHiddenFragments[] = {"fizik",  "lamp",     "biglamp", "help",
                                            "sensor", "detector", "balpof",  "jobbpof"};

constexpr float kLightLift = 110.7f;
constexpr float kLightRange = 60.0f;
constexpr uint32_t kLightSeed = 55;
constexpr int32_t kSamplesPerLight = 6;
constexpr float kJitter = 0.05f;
constexpr float kCubeReach = 75.5f;
constexpr float kCubeSkew = 0.01f;
constexpr float kCubeNear = 0.4f;
constexpr float kFar = 5000.0f;
constexpr float kCubeDepthEpsilon = 3e-6f;
constexpr float kOcclusionDepthEpsilon = 3e-7f;
constexpr float kBurnout = 0.7f;
constexpr int32_t kCellPixels = 4;
constexpr float kSmallestEmitter = 0.1f;
constexpr float kLowestEmitter = 0.0f;
constexpr float kHighestEmitter = 300.0f;
constexpr float kScatterBack = 0.1f;
constexpr float kScatterRange = 30.0f;
constexpr int32_t kLampSmoothing = 2;
constexpr int32_t kScatterSmoothing = 8;
constexpr float kDirectMix = 0.7f;
constexpr float kScatterMix = 0.7f;
constexpr int32_t kOcclusionSteps = 16;
constexpr float kOcclusionRadius = 500.0f;
constexpr float kOcclusionNear = 0.3f;
constexpr float kOcclusionShare = 0.00234375f;  // 0.6 / 256

constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

float Distance(const VECTOR3& a, const VECTOR3& b) {
  const VECTOR3 d = b.Sub(a);
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

MATRIX4 ViewProjection(const VECTOR3& eye, const VECTOR3& target, const VECTOR3& up, float fieldOfView, float zNear) {
  MATRIX4 look;
  MATRIX4 projection;
  XMatrixLookAt(&look, eye, target, up);
  XMatrixPerspective(&projection, fieldOfView * kRadiansPerDegree, 1.0f, zNear, kFar);
  return look * projection;
}

// A value of NextRandom as -1 .. 1 in steps of 1/5000.
float JitterUnit(int32_t r) { return static_cast<float>(2 * (r % 10000)) / 10000.0f - 1.0f; }

}  // namespace

cLightmapGen::cLightmapGen() { perLightOutput = 1; }

void cLightmapGen::setShaderUniforms(cShader* shader) {
  if (shader == nullptr) return;
  cShaderVariable* twoside = shader->findVariable("twoside");
  if (twoside == nullptr) return;
  cMesh* mesh = m_manObject != nullptr ? m_manObject->GetCurrentMesh() : nullptr;
  int32_t flag = 0;
  if (mesh != nullptr) {
    for (const char* fragment : occluderName) {
      if (fragment != nullptr && mesh->Name.find(fragment) != std::string::npos) flag = 1;
    }
  }
  twoside->setFloat(static_cast<float>(flag));
}

void cLightmapGen::setup(int32_t requestedSize) {
  smallSize = 256;
  tableObjectName = kTableObject;
  size = std::max(requestedSize / 256, 1) * 256;
  texelSize = {static_cast<float>(1.0 / size), static_cast<float>(1.0 / size), 0.0f};
  smallTexelSize = {0.00390625f, 0.00390625f, 0.0f};
  releaseRenderTarget("rtg_ligmap");
  EditorPrint("ST<<<<\n");

  if (m_manShader != nullptr) {
    for (const char* name : kLightmapShaders) m_manShader->GetShader(kShaderFolder, name, 1);
    for (const char* name : {"ligmap_occl", "ligmap_cubelig"}) {
      if (cShader* shader = m_manShader->Search(name)) shader->setCallback(this);
    }
  }

  const struct {
    const char* name;
    int32_t edge;
    int32_t kind;
  } targets[] = {{"rtg_shadow", size, 0},    {"rtg_prerender", size, 0}, {"rtg_tmp", size, 1},
                 {"rtg_lamp", size, 1},      {"rtg_ligmap", size, 0},    {"rtgSmooth", size, 1},
                 {"rtg_scattered", size, 1}, {"rtg_shadow_256", 256, 0}, {"rtg_prerender_256", 256, 0},
                 {"rtg_tmp_256", 256, 1},    {"rtg_ligmap_256", 256, 0}};
  for (const auto& target : targets) createRenderTarget(target.name, target.edge, target.edge, target.kind);

  setMeshVisible(tableObjectName, std::vector<const char*>(std::begin(kHiddenFragments), std::end(kHiddenFragments)),
                 0);
  cObjectEntry* table = m_manObject != nullptr ? m_manObject->Lookup(tableObjectName) : nullptr;
  // Partial occluders are drawn with alpha blending so the light passes them
  // in part.
  if (table != nullptr) {
    for (const char* fragment : occluderName) {
      ForEachMesh(table, [&](cMesh* mesh) {
        if (fragment != nullptr && mesh->Name.find(fragment) != std::string::npos) {
          sMeshRenderState::Write(mesh->RenderState->Alpha, 2);
        }
      });
    }
  }
  EditorPrint("MESHFILE: %s \n", tableObjectName);
  if (table != nullptr) ForEachMesh(table, [&](cMesh* mesh) { EditorPrint(" '%s'  \n", mesh->Name.c_str()); });
  up = {0.0f, 1.0f, 0.0f};
}

void cLightmapGen::releaseTargets() {
  for (const char* name : kReleasedTargets) releaseRenderTarget(name);
}

void cLightmapGen::clearLightmapTarget() {
  if (m_d3d == nullptr || m_manRenderTarget == nullptr) return;
  cRenderTarget* target = m_manRenderTarget->Lookup("rtg_ligmap");
  if (target == nullptr) return;
  m_d3d->SetRenderTarget(target);
  m_d3d->Clear(3, 0.4f, 0.4f, 0.4f, 1.0f);
  m_d3d->RestoreOriginalRenderTarget();
}

void cLightmapGen::generate(cEditor* scene, bool occlusionOnly) {
  if (m_manSprite != nullptr) m_manSprite->Render(true, false);
  for (const std::string& name : objectNames) {
    cObjectEntry* object = m_manObject != nullptr ? m_manObject->Search(name) : nullptr;
    if (object == nullptr) {
      EditorPrint("ERrOR %s setMeshShader\n", name.c_str());
      continue;
    }
    ForEachMesh(object, [](cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->Alpha, 0); });
  }
  centre = {0.0f, 110.0f, 0.0f};
  editor = scene;
  if (!occlusionOnly) renderPointLights();
  renderOcclusion();
  setReceiverTexture("rtg_ligmap_tx");
  if (m_manSprite != nullptr) m_manSprite->Render(true, false);
  if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
  EditorPrint("END\n");
}

void cLightmapGen::bakeRequest(cEditor* scene, int32_t requestedSize, bool occlusionOnly) {
  if (scene == nullptr) return;
  setup(requestedSize);
  lights.clear();
  for (const sPlacedObject& object : scene->placed) {
    if (object.groupID == "light") lights.push_back(object.position);
  }
  scene->onChanged(nullptr);
  if (&objectNames != &scene->pickNames) objectNames = scene->pickNames;
  generate(scene, occlusionOnly);
  releaseTargets();
}

// ---- helpers --------------------------------------------------------------------------

bool cLightmapGen::bindTarget(const char* name) {
  if (m_d3d == nullptr || m_manRenderTarget == nullptr) return false;
  cRenderTarget* target = m_manRenderTarget->Search(name);
  if (target == nullptr) return false;
  m_d3d->SetRenderTarget(target);
  return true;
}

void cLightmapGen::clearTarget(float r, float g, float b, float a) {
  if (m_d3d != nullptr) m_d3d->Clear(3, r, g, b, a);
}

void cLightmapGen::depthTest(bool on) {
  if (m_d3d == nullptr) return;
  if (on) {
    m_d3d->SetRenderState(CXD3D_RS_ZENABLE, 1);
  } else {
    m_d3d->UnsetRenderState(CXD3D_RS_ZENABLE, 0);
  }
}

void cLightmapGen::setReceiverTexture(const char* texture) {
  cTexture* found = nullptr;
  if (texture != nullptr && m_manTexture != nullptr) found = m_manTexture->Search(texture);
  for (const std::string& name : objectNames) {
    cObjectEntry* object = m_manObject != nullptr ? m_manObject->Search(name) : nullptr;
    if (object == nullptr) {
      EditorPrint("ERrOR %s setMeshTexture\n", name.c_str());
      continue;
    }
    ForEachMesh(object, [&](cMesh* mesh) { mesh->SetTexture(1, found); });
  }
}

void cLightmapGen::drawSceneWith(const char* shader) {
  if (m_manShader == nullptr) return;
  m_manShader->SetOverride(m_manShader->Search(shader));
  if (editor != nullptr) editor->onChanged(reinterpret_cast<void*>(1));
}

void cLightmapGen::setMatrix(const char* shader, const MATRIX4& matrix) {
  cShader* found = m_manShader != nullptr ? m_manShader->Search(shader) : nullptr;
  if (found == nullptr) return;
  if (cShaderVariable* uniform = found->findVariable("qmatrix")) uniform->setMatrix(&matrix, 1);
}

void cLightmapGen::drawOccluders() {
  for (size_t i = 0; i < occluderName.size() && i < occluderPercent.size(); ++i) {
    const int32_t r = NextRandom();
    meshVisible(tableObjectName, occluderName[static_cast<int>(i)], r % 100 < occluderPercent[static_cast<int>(i)]);
  }
}

void cLightmapGen::copyTarget(const char* target, const char* texture, int32_t mirror) {
  bindTarget(target);
  setShaderFloat("ligmap3", "mixfactor", 1.0f);
  setShaderFloat("ligmap3", "bmirror", static_cast<float>(mirror));
  drawFullscreenQuad(texture, nullptr, nullptr, "ligmap3", 0, 0);
  if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
}

// ---- the passes -------------------------------------------------------------------------

void cLightmapGen::renderCubeLight(VECTOR3 position, VECTOR3 colour, float range, int32_t, const char* accumulation) {
  static const struct {
    VECTOR3 offset;
    VECTOR3 up;
  } kSides[6] = {
      {{-kCubeReach, -kCubeSkew, kCubeSkew}, {0, 1, 0}}, {{kCubeReach, -kCubeSkew, kCubeSkew}, {0, 1, 0}},
      {{kCubeSkew, -kCubeReach, kCubeSkew}, {1, 0, 0}},  {{kCubeSkew, kCubeReach, kCubeSkew}, {1, 0, 0}},
      {{kCubeSkew, -kCubeSkew, -kCubeReach}, {0, 1, 0}}, {{kCubeSkew, -kCubeSkew, kCubeReach}, {0, 1, 0}},
  };
  const char* shadow = fullSizeShadow != 0 ? "rtg_shadow" : "rtg_shadow_256";
  const char* prerender = fullSizeShadow != 0 ? "rtg_prerender" : "rtg_prerender_256";
  const std::string shadowDepth = std::string(shadow) + "_dp";
  const std::string prerenderColour = std::string(prerender) + "_tx";
  for (int32_t k = 0; k < 6; ++k) {
    up = kSides[k].up;
    const MATRIX4 m = ViewProjection(position, position.Add(kSides[k].offset), up, 90.0f, kCubeNear);

    depthTest(true);
    bindTarget(shadow);
    clearTarget(1, 1, 1, 1);
    if (m_manShader != nullptr) m_manShader->SetOverride(m_manShader->Search("ligmap4"));
    setReceiverTexture(nullptr);
    setMatrix("ligmap4", m);
    drawSceneWith("ligmap4");
    if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
    if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
    depthTest(false);

    bindTarget(prerender);
    clearTarget(0, 0, 0, 1);
    if (editor != nullptr) editor->callbackText = "ligmap_cubelig";
    setReceiverTexture(shadowDepth.c_str());
    setMatrix("ligmap_cubelig", m);
    setShaderFloat3("ligmap_cubelig", "ligcolor", colour);
    setShaderFloat3("ligmap_cubelig", "lightpos", position);
    setShaderFloat("ligmap_cubelig", "cubeside", static_cast<float>(k));
    setShaderFloat("ligmap_cubelig", "lightrange", range);
    setShaderFloat("ligmap_cubelig", "depth_epsilon", kCubeDepthEpsilon);
    setShaderFloat("ligmap_cubelig", "burnout_factor", burnoutFactor);
    setShaderFloat("ligmap_cubelig", "usefloattx", 1.0f);
    drawSceneWith("ligmap_cubelig");
    if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
    if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
    depthTest(false);

    bindTarget(accumulation);
    if (clearAccumulation != 0) clearTarget(0, 0, 0, 1);
    clearAccumulation = 0;
    setShaderFloat("ligmap3", "mixfactor", 1.0f / sideDivisor);
    setShaderFloat("ligmap3", "bmirror", 0.0f);
    drawFullscreenQuad(prerenderColour.c_str(), nullptr, nullptr, "ligmap3", 4, 1);
    if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
  }
}

void cLightmapGen::renderPointLights() {
  EditorPrint("renderPointLights\n");
  filesWritten = 0;
  burnoutFactor = kBurnout;
  lightPositions.clear();
  lightColours.clear();
  lightRanges.clear();
  for (const VECTOR3& light : lights) {
    lightPositions.push_back({light.x + 0.0f, light.y + kLightLift, light.z + 0.0f});
    lightColours.push_back({1.0f, 1.0f, 1.0f});
    lightRanges.push_back(kLightRange);
  }
  clearAccumulation = 1;
  for (size_t j = 0; j < lightPositions.size(); ++j) {
    const int index = static_cast<int>(j);
    SetRandomSeed(kLightSeed);
    sideDivisor = 6.0f;
    fullSizeShadow = 1;
    for (int32_t s = 0; s < kSamplesPerLight; ++s) {
      const float dz = JitterUnit(NextRandom()) * kJitter;
      const float dy = JitterUnit(NextRandom()) * kJitter;
      const float dx = JitterUnit(NextRandom()) * kJitter;
      drawOccluders();
      const VECTOR3 p = lightPositions[index];
      renderCubeLight({p.x + dx, p.y + dy, p.z + dz}, lightColours[index], lightRanges[index], s, "rtg_lamp");
    }
    if (perLightOutput != 0) {
      copyTarget("rtg_tmp", "rtg_lamp_tx", 0);
      drawScattered();
      composeLightmap();
      depthTest(false);
      copyTarget("rtg_prerender", "rtg_ligmap_tx", 0);
      cTexture* written = m_manTexture != nullptr ? m_manTexture->Search("rtg_prerender_tx") : nullptr;
      if (written != nullptr) {
        written->Lock(1);
        written->Unlock();
        char fileName[92];
        std::snprintf(fileName, sizeof(fileName), "lightmap%02d.tga", index);
        // Written whole under a temporary name first, then put in place of
        // the last bake's file.
        const std::string temporary = std::string(fileName) + ".tmp";
        written->Save("", temporary.c_str());
        if (RenameDiskFile("@" + temporary, std::string("@") + fileName, "cLightmapGen")) ++filesWritten;
      }
      EditorPrint("lig %d/%lu\n", index, static_cast<unsigned long>(lightPositions.size()));
      clearAccumulation = 1;
    }
  }
  cObjectEntry* table = m_manObject != nullptr ? m_manObject->Lookup(tableObjectName) : nullptr;
  for (const char* fragment : occluderName) {
    if (table == nullptr) {
      EditorPrint("ERrOR %s meshVisible\n", tableObjectName);
      continue;
    }
    ForEachMesh(table, [&](cMesh* mesh) {
      if (fragment == nullptr || mesh->Name.find(fragment) == std::string::npos) return;
      sMeshRenderState::Write(mesh->RenderState->Visible, 1);
      sMeshRenderState::Write(mesh->RenderState->Culling, 0);
    });
  }
  EditorPrint("READY\n");
}

void cLightmapGen::composeLightmap() {
  smooth("rtg_tmp", "rtg_tmp_tx", kLampSmoothing, 1);
  depthTest(false);
  bindTarget("rtg_ligmap");
  if (perLightOutput != 0) clearTarget(0, 0, 0, 1);
  setShaderFloat("ligmap32", "mixfactor", kDirectMix);
  setShaderFloat("ligmap32", "mixfactor2", kScatterMix);
  setShaderFloat("ligmap32", "bmirror", 0.0f);
  drawFullscreenQuad("rtg_scattered_tx", "rtg_tmp_tx", nullptr, "ligmap32", 4, 1);
  if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
}

void cLightmapGen::smooth(const char* target, const char* texture, int32_t passes, int32_t flip) {
  depthTest(false);
  const VECTOR3 step = std::string(texture).find("256") != std::string::npos ? smallTexelSize : texelSize;
  for (int32_t pass = 0; pass < passes; ++pass) {
    bindTarget("rtgSmooth");
    setShaderFloat3("ligmap_smooth", "resol", step);
    drawFullscreenQuad(texture, nullptr, nullptr, "ligmap_smooth", 0, 0);
    if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();

    bindTarget(target);
    setShaderFloat3("ligmap_smooth", "resol", texelSize);
    drawFullscreenQuad("rtgSmooth_tx", nullptr, nullptr, "ligmap_smooth", 0, flip);
    if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
  }
  depthTest(true);
}

// The reduced lightmap the scatter sources are read from, and the cells
// that already have one.
struct sScatterGrid {
  const uint8_t* pixels = nullptr;
  int32_t cells = 0;
  std::vector<uint8_t> marked;
  float scale = 0.0f;
};

void cLightmapGen::drawScattered() {
  EditorPrint("drawScattered\n");
  sScatterGrid grid;
  grid.scale = static_cast<float>(10.0 / smallSize);
  copyTarget("rtg_ligmap_256", "rtg_tmp_tx", 1);
  cTexture* reduced = m_manTexture != nullptr ? m_manTexture->Search("rtg_ligmap_256_tx") : nullptr;
  grid.pixels = reduced != nullptr ? reduced->Lock(1) : nullptr;
  // The read-back holds at least smallSize x smallSize pixels only when the
  // texture is that big; a smaller one adds no sources.
  if (grid.pixels != nullptr && (reduced->GetWidth() < smallSize || reduced->GetHeight() < smallSize)) {
    grid.pixels = nullptr;
  }

  vplPositions.clear();
  vplNormals.clear();
  vplColours.clear();
  vplCount = 0;
  grid.cells = smallSize / kCellPixels;
  grid.marked.assign(static_cast<size_t>(grid.cells) * static_cast<size_t>(grid.cells), 0);

  for (const std::string& name : objectNames) {
    if (grid.pixels == nullptr) break;
    cObjectEntry* object = m_manObject != nullptr ? m_manObject->Lookup(name) : nullptr;
    if (object == nullptr) continue;
    ForEachMesh(object, [&](cMesh* mesh) { scatterFromMesh(mesh, grid); });
  }
  EditorPrint("cc %d %d %d \n", vplCount, 0, 0);
  if (reduced != nullptr) reduced->Unlock();

  clearAccumulation = 1;
  sideDivisor = 1.0f;
  fullSizeShadow = 0;
  for (size_t i = 0; i < vplPositions.size(); ++i) {
    const int index = static_cast<int>(i);
    renderCubeLight(vplPositions[index], vplColours[index], kScatterRange, index, "rtg_tmp_256");
  }
  smooth("rtg_scattered", "rtg_tmp_256_tx", kScatterSmoothing, 1);
  EditorPrint("READY\n");
}

void cLightmapGen::scatterFromMesh(cMesh* mesh, sScatterGrid& grid) {
  if (sMeshRenderState::Read(mesh->RenderState->Visible) != 1) return;
  cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
  cLockedElements<uint32_t> indices(mesh->GetIndexBuffer(), BUFFER_LOCK_READ);
  if (!vertices || !indices) return;
  const auto vertexCount = static_cast<uint32_t>(std::max(0, mesh->GetVertexBuffer()->GetElementCount()));
  const auto indexCount = static_cast<uint32_t>(std::max(0, mesh->GetIndexBuffer()->GetElementCount()));
  MATRIX4 local;
  mesh->GetLocalMatrix(&local);
  const float* m = local.m;
  for (uint32_t k = 0; k + 2 < indexCount; k += 3) {
    // Triangles naming a vertex the buffer lacks are passed over.
    if (indices[k] >= vertexCount || indices[k + 1] >= vertexCount || indices[k + 2] >= vertexCount) continue;
    const GFXVertexBuffer* corner[3] = {&vertices[indices[k]], &vertices[indices[k + 1]], &vertices[indices[k + 2]]};
    VECTOR3 a[3];
    for (int c = 0; c < 3; ++c) TransformPoint(&a[c], {corner[c]->x, corner[c]->y, corner[c]->z}, local);
    const VECTOR3 n0{corner[0]->nx, corner[0]->ny, corner[0]->nz};
    const VECTOR3 n{n0.x * m[0] + n0.y * m[4] + n0.z * m[8], n0.x * m[1] + n0.y * m[5] + n0.z * m[9],
                    n0.x * m[2] + n0.y * m[6] + n0.z * m[10]};
    const VECTOR3 c = vec::cross(a[1].Sub(a[0]), a[2].Sub(a[0]));
    const float area = 0.5f * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    if (!(area > kSmallestEmitter)) continue;
    bool inBand = true;
    for (const VECTOR3& p : a) inBand = inBand && p.y > kLowestEmitter && p.y < kHighestEmitter;
    if (!inBand) continue;
    scatterFromTriangle(a, corner, n, grid);
  }
}

void cLightmapGen::scatterFromTriangle(const VECTOR3 (&a)[3], const GFXVertexBuffer* const (&corner)[3],
                                       const VECTOR3& n, sScatterGrid& grid) {
  const float longest = std::max({Distance(a[0], a[1]), Distance(a[1], a[2]), Distance(a[2], a[0])});
  // The edges are held far below the int range: a wild mesh cannot
  // overflow the cast or loop for ever.
  const auto m4 = static_cast<int32_t>(std::min(longest, 65536.0f)) / kCellPixels;
  const int32_t steps = m4;
  const auto pixel = [&](float value) {
    const float scaled = value * static_cast<float>(smallSize);
    // NaN and far values land on the edges before the cast.
    const float held = std::isnan(scaled) ? 0.0f : std::clamp(scaled, 0.0f, static_cast<float>(smallSize - 1));
    return static_cast<int32_t>(held);
  };
  for (int32_t ia = 0; ia <= steps; ++ia) {
    for (int32_t ib = 0; ib <= steps; ++ib) {
      // Zero steps: the one sample sits at the first corner.
      const float s = steps > 0 ? static_cast<float>(ia) / static_cast<float>(steps) : 0.0f;
      const float t = steps > 0 ? static_cast<float>(ib) / static_cast<float>(steps) : 0.0f;
      const VECTOR3 left = a[0].Add(a[1].Sub(a[0]).Scale(t));
      const VECTOR3 right = a[0].Add(a[2].Sub(a[0]).Scale(t));
      const VECTOR3 point = left.Add(right.Sub(left).Scale(s));
      const float uL = corner[0]->u2 + (corner[1]->u2 - corner[0]->u2) * t;
      const float vL = corner[0]->v2 + (corner[1]->v2 - corner[0]->v2) * t;
      const float uR = corner[0]->u2 + (corner[2]->u2 - corner[0]->u2) * t;
      const float vR = corner[0]->v2 + (corner[2]->v2 - corner[0]->v2) * t;
      const float u = uL + (uR - uL) * s;
      const float v = vL + (vR - vL) * s;
      addScatterSource(point, n, pixel(u), pixel(1.0f - v), grid);
    }
  }
}

void cLightmapGen::addScatterSource(const VECTOR3& point, const VECTOR3& n, int32_t x, int32_t y, sScatterGrid& grid) {
  uint8_t& cell = grid.marked[static_cast<size_t>(y / kCellPixels) * static_cast<size_t>(grid.cells) +
                              static_cast<size_t>(x / kCellPixels)];
  if (cell != 0) return;
  cell = 1;
  const uint8_t value =
      grid.pixels[(static_cast<size_t>(y) * static_cast<size_t>(smallSize) + static_cast<size_t>(x)) * 4];
  if (value <= 1) return;
  ++vplCount;
  vplPositions.push_back(point.Sub(n.Scale(kScatterBack)));
  vplNormals.push_back(n);
  const float level = static_cast<float>(value) * 0.00390625f * grid.scale;
  vplColours.push_back({level, level, level});
}

void cLightmapGen::renderOcclusion() {
  EditorPrint("renderOcclusion\n");
  depthTest(true);
  for (int32_t i = 0; i < kOcclusionSteps; ++i) {
    for (int32_t j = 0; j < kOcclusionSteps; ++j) {
      const float theta = static_cast<float>(i) * 3.1415927f * 0.0625f + 1.5707963705062866f;
      const float phi = static_cast<float>(j) * 6.2831855f * 0.0625f;
      const float c = std::cos(theta);
      const VECTOR3 offset{std::cos(phi) * c * kOcclusionRadius, std::sin(theta) * kOcclusionRadius,
                           std::sin(phi) * c * kOcclusionRadius};
      const VECTOR3 eye = centre.Add(offset);
      const MATRIX4 m = ViewProjection(eye, centre, up, kOcclusionFieldOfView, kOcclusionNear);
      drawOccluders();

      bindTarget("rtg_shadow");
      clearTarget(1, 1, 1, 1);
      if (m_manShader != nullptr) m_manShader->SetOverride(m_manShader->Search("ligmap4"));
      setReceiverTexture(nullptr);
      setMatrix("ligmap4", m);
      drawSceneWith("ligmap4");
      if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);
      if (cTexture* depth = m_manTexture != nullptr ? m_manTexture->Search("rtg_shadow_dp") : nullptr) {
        depth->SetFilter(1, 1);
      }

      bindTarget("rtg_prerender");
      clearTarget(0.5f, 0.5f, 0.5f, 1);
      if (editor != nullptr) editor->callbackText = "ligmap_occl";
      setReceiverTexture("rtg_shadow_dp");
      setMatrix("ligmap_occl", m);
      setShaderFloat3("ligmap_occl", "matcolor", {1, 1, 1});
      setShaderFloat3("ligmap_occl", "lightpos", offset);
      setShaderFloat("ligmap_occl", "depth_epsilon", kOcclusionDepthEpsilon);
      setShaderFloat("ligmap_occl", "usefloattx", 1.0f);
      drawSceneWith("ligmap_occl");
      if (m_manShader != nullptr) m_manShader->SetOverride(nullptr);

      bindTarget("rtg_tmp");
      if (i == 0 && j == 0) clearTarget(0, 0, 0, 1);
      setShaderFloat("ligmap3", "mixfactor", kOcclusionShare);
      setShaderFloat("ligmap3", "bmirror", 0.0f);
      drawFullscreenQuad("rtg_prerender_tx", nullptr, nullptr, "ligmap3", 4, 1);
    }
  }
  depthTest(false);
  bindTarget("rtg_ligmap");
  setShaderFloat("ligmap34", "scalefactor", 1.0f);
  setShaderFloat("ligmap34", "ambientfactor", 0.0f);
  setShaderFloat3("ligmap34", "resol", texelSize);
  drawFullscreenQuad("rtg_tmp_tx", nullptr, nullptr, "ligmap34", 0, 0);
  if (m_d3d != nullptr) m_d3d->RestoreOriginalRenderTarget();
  for (const char* fragment : occluderName) meshVisible(tableObjectName, fragment, 1);
  EditorPrint("READY\n");
}

}  // namespace zqv
