// The lamp lightmap renderers of a load and the ball position map drawn
// into "ballRender" once the table is on the GPU.
#include "table/internal/lamp_lightmap_jobs.h"

#include <algorithm>
#include <set>

#include "draw2d/sprite_manager.h"
#include "effects/lamp_lightmap.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "table/lamp_lightmap_link.h"
#include "table/table.h"

namespace zqv {

// --- the renderer behind the table's interface ---

cTableLampLightmap::cTableLampLightmap(cXKernel* kernel, const std::string& folder)
    : m_renderer(std::make_unique<cLampLightmap>(kernel, folder)) {}

cTableLampLightmap::~cTableLampLightmap() = default;

void cTableLampLightmap::RemoveAllMeshes() { m_renderer->RemoveAllMeshes(); }
void cTableLampLightmap::SetDirt(float amount) { m_renderer->m_dirtAmount = amount; }
void cTableLampLightmap::SetLightForce(float force) { m_renderer->m_lampBrightness = force; }
void cTableLampLightmap::SetPlayfieldMapping(const VECTOR4& rect, const VECTOR3& minimum, const VECTOR3& maximum,
                                             int32_t side) {
  m_renderer->SetPlayfieldMapping(rect, minimum, maximum, side);
  // The dirt layer (wear and ball marks) covers the playfield's part of the lightmap.
  float* dirt = m_renderer->m_dirtRect;
  dirt[0] = rect.x;
  dirt[1] = rect.y;
  dirt[2] = rect.z;
  dirt[3] = rect.w;
}
int32_t cTableLampLightmap::GetPlayfieldSide() const { return m_renderer->m_playfieldOrientation; }
VECTOR4 cTableLampLightmap::GetPlayfieldRect() const { return m_renderer->m_playfieldRect; }
void cTableLampLightmap::SetPrefix(const std::string& prefix) { m_renderer->SetPrefix(prefix); }
void cTableLampLightmap::AddLamps(cObjectEntry* object) {
  if (object != nullptr) m_renderer->AddLampLights(object);
}
void cTableLampLightmap::AddMesh(cMesh* mesh) {
  if (mesh != nullptr) m_renderer->AddMesh(mesh);
}
void cTableLampLightmap::RemoveMesh(cMesh* mesh) {
  if (mesh != nullptr) m_renderer->RemoveMesh(mesh);
}
void cTableLampLightmap::SetTexture(cTexture* texture) { m_renderer->SetTexture(texture); }
cTexture* cTableLampLightmap::GetLightmapTexture() { return m_renderer->GetLightmapTexture(); }
std::vector<cMesh*> cTableLampLightmap::GetMeshes() const { return m_renderer->GetMeshes(); }
void cTableLampLightmap::CreateTargets(int32_t size) { m_renderer->CreateTargets(size); }

// --- the load's jobs ---

namespace {

constexpr int32_t kCustomViewportState = 28;  // non-zero while VR rendering is on
constexpr int32_t kBigLampDevice = 21;        // the "biglamp" type of a mesh
constexpr const char* kBallRenderTarget = "ballRender";

bool Mentions(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Never drawn into the position map, even when their meshes take the lamp lightmap.
constexpr const char* kSkippedObjects[] = {"kilovo_spring", "kilovo02_spring", "env", "ball", "flipper", "flipper_sim"};

// The meshes the position map draws: lit by the lamp lightmap shaders,
// neither dynamic nor glass, no big lamp, no stage part of the playfield.
bool DrawsPosition(const cMesh& mesh, bool hiddenPlayfield) {
  cShader* shader = mesh.GetShader();
  if (shader == nullptr) return false;
  if (mesh.l_pPhySettings.Device == kBigLampDevice) return false;
  const bool visible = sMeshRenderState::Read(mesh.RenderState->Visible) != 0;
  if (!visible && !(mesh.Name == "playfield" && hiddenPlayfield)) return false;
  const std::string& name = shader->GetName();
  if (!Mentions(name, "lightmap") && !Mentions(name, "reflection") && !Mentions(name, "rubber")) return false;
  if (Mentions(name, "dynamics") || Mentions(name, "glass")) return false;
  return !Mentions(mesh.Name, "playfield_stage_");
}

}  // namespace

void cRivovidTable::createLampLightmaps(const std::string& lightmapFolder) {
  m_lampLightmapJobs->createLampLightmaps(lightmapFolder);
}
void cRivovidTable::createBallRenderTarget() { m_lampLightmapJobs->createBallRenderTarget(); }
void cRivovidTable::drawPositionMap() { m_lampLightmapJobs->drawPositionMap(); }

void cTableLampLightmapJobs::createBallRenderTarget() {
  cXKernel* kernel = table.kernel;
  if (kernel != nullptr && kernel->m_manRenderTarget != nullptr) {
    kernel->m_manRenderTarget->Add(kBallRenderTarget, 512, 512, TYPE_RT_COLOR_TEXTURE | TYPE_RT_COLOR_FLOAT);
  }
}

void cTableLampLightmapJobs::createLampLightmaps(const std::string& lightmapFolder) {
  XThreadTask::RunOnMainThreadAndWait([this] { createBallRenderTarget(); });
  for (iTableLampLightmap*& renderer : table.lampLightmaps) {
    renderer = new cTableLampLightmap(table.kernel, lightmapFolder);
  }
}

void cTableLampLightmapJobs::drawPositionMap() {
  cXKernel* kernel = table.kernel;
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  if (device == nullptr) return;
  const int32_t customViewport = device->GetRenderState(kCustomViewportState);
  device->UnsetRenderState(kCustomViewportState, 0);

  cManShader* shaders = kernel->m_manShader;
  cTexture* uiElements = kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search("qx_ui_elements") : nullptr;
  cShader* position = shaders != nullptr ? shaders->Search("posdeffered") : nullptr;
  cShader* clear = shaders != nullptr ? shaders->Search("posdeffered_clear") : nullptr;
  cShader* skinned = shaders != nullptr ? shaders->Search("posdeffered_skinning") : nullptr;
  cRenderTarget* target =
      kernel->m_manRenderTarget != nullptr ? kernel->m_manRenderTarget->Search(kBallRenderTarget) : nullptr;

  if (target != nullptr) {
    device->SetRenderTarget(target);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
    if (kernel->m_manSprite != nullptr) kernel->m_manSprite->DrawFullscreenPass(0, clear, uiElements);

    // Two tables of the catalogue take another main object or draw their
    // hidden playfield; the catalogue names none yet.
    const std::string mainObject = table.tableId;
    const bool hiddenPlayfield = false;

    std::set<std::string> names;
    if (table.lampLightmaps[0] != nullptr) {
      for (cMesh* mesh : table.lampLightmaps[0]->GetMeshes()) {
        if (mesh != nullptr && mesh->GetParent() != nullptr) names.insert(mesh->GetParent()->GetName());
      }
    }
    for (const char* skipped : kSkippedObjects) names.erase(skipped);
    names.erase(mainObject);
    std::vector<std::string> order(names.begin(), names.end());
    order.push_back(mainObject);  // the table itself last

    cManCamera* camera = kernel->m_manCamera;
    MATRIX4 world;
    MatrixIdentity(&world);
    if (camera != nullptr) {
      camera->Push(2, 1);
      camera->GetMatrix(world.m, 0);
    }
    std::vector<std::string> drawn;
    sMeshRenderState copy;
    for (const std::string& name : order) {
      // A main object the manager does not know is passed over.
      cObjectEntry* object = kernel->m_manObject != nullptr ? kernel->m_manObject->Search(name) : nullptr;
      if (object == nullptr) continue;
      MATRIX4 placement;
      object->GetMatrix(&placement);
      const MATRIX4 combined = placement * world;
      if (camera != nullptr) {
        camera->SetMatrix(0, combined.m);
        camera->UploadProjection();
      }
      for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        if (!DrawsPosition(*mesh, hiddenPlayfield)) continue;
        copy.Copy(*mesh->RenderState);
        for (RenderWord* word : {&copy.Textured, &copy.Alpha, &copy.Blend, &copy.Optimized, &copy.Culling}) {
          sMeshRenderState::Write(*word, 0);
        }
        if (mesh->Name == "playfield") sMeshRenderState::Write(copy.Visible, 1);
        copy.SetShader(mesh->GetVertexBufferAnimation() != nullptr ? skinned : position);
        mesh->RenderWith(&copy);
        drawn.push_back(mesh->Name);
        copy.Clear();
      }
    }
    if (kernel->HasSwitch("lightMapList")) {
      std::sort(drawn.begin(), drawn.end());
      for (const std::string& name : drawn) XLog(LOG_ERROR, "lightmap", "%s", name.c_str());
    }
    if (camera != nullptr) camera->Pop();
    if (shaders != nullptr) shaders->SetOverride(nullptr);
    device->RestorePreviousRenderTarget();
  }
  if (customViewport != 0) device->SetRenderState(kCustomViewportState, 1);
}

}  // namespace zqv
