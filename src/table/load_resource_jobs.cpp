// The load's resource jobs: the display, atlases, textures, shaders, the
// physics of listed objects and the bodies of the final GPU phases.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dmd/dmd.h"
#include "draw2d/atlas_map.h"
#include "gfx/buffer.h"
#include "gfx/draw_device.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "table/internal/resource_jobs.h"
#include "table/table.h"
#include "table/table_camera.h"
#include "table/table_display.h"
#include "table/table_load.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

// The vertex layout of the 68-byte mesh vertex.
constexpr uint32_t kMeshVertexLayout = 0x10004E;

struct sRoomTexture {
  const char* name;
  const char* folder;
};
constexpr sRoomTexture kRoomTextures[] = {
    {"color", "object/common/shared/"},
    {"rubber_white2", "object/common/shared/"},
    {"metal_chrome_bar", "object/common/shared/"},
    {"couch01", "object/common/backgroud/couches/"},
    {"fabric01", "object/common/backgroud/fabric/"},
    {"floor01", "object/common/backgroud/floors/"},
    {"floor01_normal", "object/common/backgroud/floors/"},
    {"picture01", "object/common/backgroud/pictures/"},
    {"rug01", "object/common/backgroud/rug/"},
    {"wall01", "object/common/backgroud/walls/"},
    {"comode01", "object/common/backgroud/comode/"},
    {"pillow01", "object/common/backgroud/pillows/"},
    {"sky_island", "object/common/backgroud/env/"},
    {"box_metal_ss", "object/common/box/"},
    {"fem2", "object/common/"},
};

// Without a started device there is no GPU to send anything to.
bool GpuReady() {
  cXD3D* device = GetKernel()->m_d3d;
  return device != nullptr && device->IsStarted();
}

}  // namespace

void cTableResourceJobs::createDisplay(const std::string& scriptFolder) {
  auto display = std::make_unique<cDMD>(table.kernel, table.script);
  cDMD* made = display.get();
  table.dmd = new cTableDisplay(std::move(display));
  if (!made->LoadAnimations(scriptFolder, table.filePrefix)) made->SetNoDisplay();
  made->CreateRenderTargets();
}

void cTableResourceJobs::loadSharedAtlas() { loadAtlasElement("object/common/shared/", "qx_shared"); }

void cTableResourceJobs::loadAtlasElement(const std::string& path, const std::string& file) {
  if (table.kernel != nullptr && table.kernel->m_manAtlasMap != nullptr)
    table.kernel->m_manAtlasMap->Load(path, file, 0);
}

void cTableResourceJobs::loadTextureElement(const std::string& path, const std::string& file) {
  if (table.kernel != nullptr && table.kernel->m_manTexture != nullptr) {
    table.kernel->m_manTexture->Get(path, file, 0, MANAGER_STATIC, false);
  }
}

void cTableResourceJobs::loadNamedTexture(const std::string& path, const std::string& file, const std::string& name) {
  cTexture* texture = table.kernel != nullptr && table.kernel->m_manTexture != nullptr
                          ? table.kernel->m_manTexture->GetOrLoad(path, file, name, 0, MANAGER_STATIC, false)
                          : nullptr;
  // The unload gives this reference back.
  if (texture != nullptr) texture->RefAdd();
  table.content.AddTexture(texture);
}

void cTableResourceJobs::preloadRoomTextures() {
  cManTexture* manager = table.kernel != nullptr ? table.kernel->m_manTexture : nullptr;
  if (manager == nullptr) return;
  for (const sRoomTexture& room : kRoomTextures) {
    cTexture* texture = manager->Get(room.folder, room.name, 0, MANAGER_STATIC, false);
    if (texture != nullptr && std::string(room.name) == "floor01_normal") texture->SetWrap(0);
  }
}

void cTableResourceJobs::recreatePhysicsObjects(const std::vector<std::string>& ids) {
  cManObject* objects = table.kernel != nullptr ? table.kernel->m_manObject : nullptr;
  if (objects == nullptr) return;
  for (const std::string& id : ids) {
    cObjectEntry* object = objects->Search(id);
    if (object != nullptr && table.world != nullptr) object->RecreatePhysics(table.world);
  }
}

void cTableResourceJobs::loadShader(const std::string& name) {
  if (table.kernel != nullptr && table.kernel->m_manShader != nullptr)
    table.kernel->m_manShader->GetShader("shader/", name, MANAGER_STATIC);
}

void cTableResourceJobs::attachShader(const std::string& name) {
  cShader* shader = table.kernel != nullptr && table.kernel->m_manShader != nullptr
                        ? table.kernel->m_manShader->GetShader("shader/", name, MANAGER_STATIC)
                        : nullptr;
  if (shader == nullptr) return;
  if (cShaderVariable* scale = shader->findVariable("cabinetScale")) scale->setFloat(0.0f);
  shader->setCallback(&table);
}

void cTableResourceJobs::updateTexture(cTexture* texture) {
  if (texture != nullptr && GpuReady()) texture->Update();
}

void cTableResourceJobs::prepareShader(cShader* shader) {
  cManShader* shaders = GetKernel()->m_manShader;
  if (shader == nullptr || shaders == nullptr || !GpuReady()) return;
  shaders->Bind(shader);
  shader->prepare(kMeshVertexLayout);
}

void cTableResourceJobs::uploadBuffers() {
  if (!GpuReady()) return;
  // The device lock first: drawing holds it when it takes a buffer's lock.
  cXScopedLock device(GetDrawDevice().GetLock());
  cXScopedLock list(cBaseBuffer::allBuffersLock());
  for (cBaseBuffer* buffer : cBaseBuffer::allBuffers()) {
    cXScopedLock guard(buffer->GetBufferLock());
    buffer->CreateGPU();
    buffer->Upload();
  }
}

// The table's own bodies of the sound, display, lamp lightmap, skin,
// resource, shader, upload, position map and coin jobs.
void RegisterTableLoadJobs(sTableLoadJobs& jobs) {
  jobs.loadCamera = [](cRivovidTable* table, const std::string& folder) {
    auto* camera = new cTableCamera;
    camera->Load(folder, table->filePrefix, table->getTableVariant());
    table->camera = camera;
  };
  jobs.loadSound = [](cRivovidTable* table, const std::string& folder) { table->loadBallSounds(folder); };
  jobs.loadDisplay = [](cRivovidTable* table, const std::string& folder) { table->createDisplay(folder); };
  jobs.loadBallSkins = [](cRivovidTable* table, const std::string&) { table->preloadBallSkins(); };
  jobs.createLampLightmaps = [](cRivovidTable* table, const std::string& folder) {
    table->createLampLightmaps(folder);
  };
  jobs.loadSharedAtlas = [](cRivovidTable* table) { table->loadSharedAtlas(); };
  jobs.loadSharedTextures = [](cRivovidTable* table) { table->preloadRoomTextures(); };
  jobs.loadAtlas = [](cRivovidTable* table, const std::string& path, const std::string& file) {
    table->loadAtlasElement(path, file);
  };
  jobs.loadTexture = [](cRivovidTable* table, const std::string& path, const std::string& file,
                        const std::optional<std::string>& name) {
    if (name) {
      table->loadNamedTexture(path, file, *name);
    } else {
      table->loadTextureElement(path, file);
    }
  };
  jobs.loadShader = [](cRivovidTable* table, const std::string& name) { table->loadShader(name); };
  jobs.loadTableShader = [](cRivovidTable* table, const std::string& name) { table->attachShader(name); };
  jobs.setupBallReflection = [](cRivovidTable* table) { table->setupBallMaterials(); };
  jobs.uploadTexture = cRivovidTable::updateTexture;
  jobs.uploadShader = cRivovidTable::prepareShader;
  jobs.uploadBuffers = cRivovidTable::uploadBuffers;
  jobs.finishRenderSetup = [](cRivovidTable* table) { table->drawPositionMap(); };
  jobs.playCoin = [](cRivovidTable*) { cTableSoundJobs::playCoinSound(); };
}

void cRivovidTable::createDisplay(const std::string& scriptFolder) { m_resourceJobs->createDisplay(scriptFolder); }
void cRivovidTable::loadSharedAtlas() { m_resourceJobs->loadSharedAtlas(); }
void cRivovidTable::loadAtlasElement(const std::string& path, const std::string& file) {
  m_resourceJobs->loadAtlasElement(path, file);
}
void cRivovidTable::loadTextureElement(const std::string& path, const std::string& file) {
  m_resourceJobs->loadTextureElement(path, file);
}
void cRivovidTable::loadNamedTexture(const std::string& path, const std::string& file, const std::string& name) {
  m_resourceJobs->loadNamedTexture(path, file, name);
}
void cRivovidTable::preloadRoomTextures() { m_resourceJobs->preloadRoomTextures(); }
void cRivovidTable::recreatePhysicsObjects(const std::vector<std::string>& ids) {
  m_resourceJobs->recreatePhysicsObjects(ids);
}
void cRivovidTable::loadShader(const std::string& name) { m_resourceJobs->loadShader(name); }
void cRivovidTable::attachShader(const std::string& name) { m_resourceJobs->attachShader(name); }
void cRivovidTable::updateTexture(cTexture* texture) { cTableResourceJobs::updateTexture(texture); }
void cRivovidTable::prepareShader(cShader* shader) { cTableResourceJobs::prepareShader(shader); }
void cRivovidTable::uploadBuffers() { cTableResourceJobs::uploadBuffers(); }

}  // namespace zqv
