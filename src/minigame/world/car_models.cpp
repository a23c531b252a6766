// The front end's car model: loading with its property file, scale, hidden
// helper meshes, engine sounds and reflection texture; the tank's two track
// models turned into twenty tagged links; the unloading, the part lists and
// the statistics dump.
#include "minigame/world/car_models.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/index_buffer.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/run_values.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_properties.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"

namespace zqv {

namespace {

constexpr const char* kEngineLayers[2] = {"_high", "_idle"};
constexpr const char* kTrackModels[2] = {"tankchain", "tankchain2"};

struct DefaultPart {
  const char* name;
  int32_t maxLevel;
};
constexpr DefaultPart kDefaultCarParts[18] = {
    {"engine", 5}, {"suspension", 5}, {"turbo", 5},      {"wheel", 5},  {"brake", 5},      {"torque", 5},
    {"nitro", 9},  {"damage", 9},     {"chiptuning", 9}, {"tank", 9},   {"drivetrain", 9}, {"fuel", 9},
    {"wing", 9},   {"tankt1", 9},     {"tankt2", 9},     {"tankt3", 9}, {"tankt4", 9},     {"tankt5", 9},
};

cManObject* objectManager() { return GetKernel()->m_manObject; }

cObjectEntry* findModel(const std::string& name) {
  cManObject* objects = objectManager();
  return objects != nullptr ? objects->Lookup(name) : nullptr;
}

void scaleModel(const std::string& name) {
  if (cObjectEntry* model = findModel(name)) model->Scale(modeSettings().carModelScale);
}

cObjectEntry* loadWithProperties(const std::string& folder, const std::string& name) {
  cManObject* objects = objectManager();
  if (objects == nullptr) return nullptr;
  cObjectEntry* model = objects->Load(folder, name, "", 0, 0);
  if (model != nullptr) LoadObjectXML(folder, name, model, nullptr);
  return model;
}

}  // namespace

bool buildTrackLinkData(std::vector<GFXVertexBuffer>& vertices, std::vector<uint32_t>& indices) {
  const size_t vertexCount = vertices.size(), indexCount = indices.size();
  if (vertexCount * kTrackLinkCount > 0xFFFFFFFFu) return false;
  std::vector<GFXVertexBuffer> outVertices(vertexCount * kTrackLinkCount);
  std::vector<uint32_t> outIndices(indexCount * kTrackLinkCount);
  for (size_t k = 0; k < static_cast<size_t>(kTrackLinkCount); ++k) {
    const float tag = static_cast<float>(static_cast<double>(k) * 0.00390625);
    for (size_t i = 0; i < vertexCount; ++i) {
      GFXVertexBuffer v = vertices[i];
      v.u2 = tag;
      outVertices[k * vertexCount + i] = v;
    }
    for (size_t i = 0; i < indexCount; ++i) {
      outIndices[k * indexCount + i] = indices[i] + static_cast<uint32_t>(k * vertexCount);
    }
  }
  vertices.swap(outVertices);
  indices.swap(outIndices);
  return true;
}

void cMenuCarModels::buildTankChainLinks(const std::string& name) {
  cObjectEntry* model = findModel(name);
  if (model == nullptr) return;
  cManTexture* textures = GetKernel()->m_manTexture;
  cTexture* cubes = textures != nullptr ? textures->Lookup("minigame_cubes") : nullptr;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    std::vector<GFXVertexBuffer> vertices;
    std::vector<uint32_t> indices;
    // A mesh whose buffers cannot be read stays as it is.
    if (!copyMeshData(mesh, vertices, indices)) continue;
    if (!buildTrackLinkData(vertices, indices)) continue;
    cDrawBuffer* links = makeDrawBuffer(vertices, indices);
    mesh->ReleaseBuffers();
    mesh->SetBuffers(links);
    mesh->ComputeBoundingBox();
    mesh->SetTexture(3, cubes);
  }
  model->UpdateBounds();
  model->ComputeNormals(0);
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->UpdateBounds();
}

void cMenuCarModels::loadCar(const std::string& name, int32_t folderIndex) {
  if (findModel(name) != nullptr) return;
  std::printf("+car:%s Loaded\n", name.c_str());
  const std::string folderName =
      folderIndex >= 0 && folderIndex < static_cast<int32_t>(menu_.carTable().carFolders.size())
          ? menu_.carTable().carFolders[static_cast<size_t>(folderIndex)]
          : std::string();
  char folder[92];
  std::snprintf(folder, sizeof folder, "object/%s/car/%s/", folderName.c_str(), name.c_str());
  loadWithProperties(folder, name);
  scaleModel(name);
  const bool tank = name.find("tank") != std::string::npos;
  if (tank) {
    if (cObjectEntry* model = findModel(name)) {
      for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        if (mesh->Name == "Box048" || mesh->Name == "Box049") sMeshRenderState::Write(mesh->RenderState->Visible, 0);
      }
    }
  }
  if (menu_.owner != nullptr) {
    for (const char* layer : kEngineLayers) {
      char effect[92];
      char file[92];
      std::snprintf(effect, sizeof effect, "%s%s", name.c_str(), layer);
      std::snprintf(file, sizeof file, "sound/minigame/%s%s", name.c_str(), layer);
      menu_.owner->addSound(effect, file);
    }
  }
  setModelTextureByName(name.c_str(), 3, "minigame_cubes", nullptr);
  logCarMeshStats(name);
  if (!tank) return;
  for (const char* track : kTrackModels) {
    if (loadWithProperties(folder, track) == nullptr) continue;
    buildTankChainLinks(track);
    scaleModel(track);
    setModelTextureByName(track, 3, "minigame_cubes", nullptr);
  }
}

void cMenuCarModels::unloadCar(const std::string& name) {
  std::printf("-car:%s UNLoaded\n", name.c_str());
  cManSound* sound = menu_.owner != nullptr ? menu_.owner->services.sound : GetKernel()->m_manSound;
  if (sound != nullptr) {
    for (const char* layer : kEngineLayers) {
      char effect[92];
      std::snprintf(effect, sizeof effect, "%s%s", name.c_str(), layer);
      cHandle<cSFX> handle = sound->GetSFX(effect);
      if (handle.Get() != nullptr) sound->UnloadSFX(handle);
    }
  }
  if (cObjectEntry* model = findModel(name)) {
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      for (uint32_t slot = 1; slot <= 3; ++slot) mesh->SetTexture(slot, nullptr);
    }
  }
  cManObject* objects = objectManager();
  if (objects == nullptr) return;
  objects->ClearUpByName(name);
  for (const char* track : kTrackModels) objects->ClearUpByName(track);
}

void cMenuCarModels::fillDefaultCarParts(std::vector<CarPartEntry>& parts) {
  for (const DefaultPart& part : kDefaultCarParts) {
    CarPartEntry entry;
    entry.name = part.name;
    entry.actitem = 0;
    entry.maxitem = part.maxLevel;
    parts.push_back(entry);
  }
}

void cMenuCarModels::logCarMeshStats(const std::string& name) {
  std::printf("MESHFILE: %s \n", name.c_str());
  cObjectEntry* model = findModel(name);
  if (model == nullptr) return;
  int32_t meshes = 0, vertices = 0, indices = 0;
  VECTOR3 low{1e16f, 1e16f, 1e16f}, high{-1e16f, -1e16f, -1e16f};
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    ++meshes;
    if (const cVertexBuffer* vb = mesh->GetVertexBuffer()) vertices += vb->GetActiveCount();
    if (const cIndexBuffer* ib = mesh->GetIndexBuffer()) indices += ib->GetActiveCount();
    VECTOR3 a, b;
    mesh->GetMinMax(&a, &b);
    low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
    high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
  }
  std::printf("   NMESH: %d \n", meshes);
  std::printf("   VERTS %d    INDXS %d \n", vertices, indices);
  std::printf("   BBOX base:  %e   \n", static_cast<double>(low.y));
  const double sx = static_cast<double>(high.x) - low.x;
  std::printf("   BBOX SIZE: %e %e %e   \n", sx, static_cast<double>(high.y) - low.y,
              static_cast<double>(high.z) - low.z);
  std::printf("   CAR COLLISION: %e\n", static_cast<double>(modelUnitScale) * 674.0 / sx);
}

}  // namespace zqv
