// The table's reflective and transparent layers: the cover glass, the
// backglass, the playfield, the room window with its weather, and the
// render set-up rebuild that registers their chain bindings again after
// the batches are regenerated.
#include <string>

#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "effects/particle_world.h"
#include "effects/post_effects.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_optimization.h"
#include "table/dressing_helpers.h"
#include "table/internal/glass.h"
#include "table/table.h"
#include "table/table_chain.h"
#include "table/table_links.h"
#include "table/table_load.h"

namespace zqv {

using namespace dressing;

namespace {

float FloatVariable(cXKernel* kernel, const char* name) {
  if (kernel == nullptr || kernel->m_variableTable == nullptr) return 0.0f;
  cVariable* variable = kernel->m_variableTable->Get(name);
  return variable != nullptr ? variable->GetFloat() : 0.0f;
}

void EnableBlur(cEffectChain* chain, bool enabled) {
  cEffectBase* blur = chain != nullptr ? chain->FindEffect("blur") : nullptr;
  if (blur == nullptr) return;
  blur->SetEnabled(enabled);
  if (!enabled) blur->ReleaseTargets();
}

// The glass and backglass chains: a depth-stencil scene target and a sharp
// single-pass blur; the mesh shows the result in stage 4, its batch copy in 2.
cEffectChain* CreateGlassChain(cRivovidTable& table, int32_t slot, cMesh* mesh) {
  cEffectChain* chain = CreateChain(table, slot);
  if (cEffectResize* first = chain->GetFirst()) first->SetTargetFlags(16);
  AddBlur(chain, 1.0f, 1, 0.0f);
  Bind(chain, mesh, 4, "last");
  Bind(chain, BatchedCopy(table, 1, mesh), 2, "last");
  return chain;
}

// The table's particle pools: 500 slots drawn in blend mode 1.
cTableParticleWorld* NewParticlePool() {
  auto* holder = new cTableParticleWorld();
  holder->GetParticleWorld()->Init(500);
  holder->GetParticleWorld()->m_blendMode = 1;
  return holder;
}

cParticleWorld* CreateWeatherWorld(cRivovidTable& table, int32_t slot, const char* texture, const char* shader) {
  cTableParticleWorld* holder = NewParticlePool();
  table.particleWorlds[static_cast<size_t>(slot)] = holder;
  cParticleWorld* world = holder->GetParticleWorld();
  world->m_textures[0] = FindOrLoadTexture(table.kernel, texture, "texture/");
  world->m_shader = LoadShader(table.kernel, "shader/posteffect/", shader);
  return world;
}

void DeleteWorld(cRivovidTable& table, int32_t slot) {
  iTableParticleWorld*& world = table.particleWorlds[static_cast<size_t>(slot)];
  if (world == nullptr) return;
  world->Destroy();
  delete world;
  world = nullptr;
}

void RegisterByShader(cObjectEntry* object, cEffectChain* chain, std::initializer_list<const char*> shaders) {
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    cShader* shader = mesh->GetShader();
    if (shader == nullptr) continue;
    for (const char* name : shaders) {
      if (shader->getBaseName() == name) Bind(chain, mesh, 2, "last");
    }
  }
}

// Each lamp vertex's height within its lamp, as red, for the prism shaders.
void BakeLampHeights(cMesh* mesh) {
  cVertexBuffer* buffer = mesh->GetVertexBuffer();
  // A buffer someone holds is left for the next rebuild.
  if (buffer == nullptr || buffer->GetLockMode() != 0) return;
  MATRIX4 local;
  mesh->GetLocalMatrix(&local);
  sBoundingBox box = mesh->LocalBounds;
  box.Transform(local);
  const float low = box.Min.y;
  const float span = box.Max.y - box.Min.y;
  cLockedElements<GFXVertexBuffer> vertices(buffer, 2);
  if (!vertices) return;
  for (int32_t i = 0; i < mesh->VertexCount; ++i) {
    GFXVertexBuffer& vertex = vertices[static_cast<size_t>(mesh->FirstVertex + i)];
    const float y = vertex.x * local.m[1] + vertex.y * local.m[5] + vertex.z * local.m[9] + local.m[13];
    // A lamp without height has nothing to shade: colour 0.
    const float t = span != 0.0f ? (y - low) / span : 0.0f;
    const int32_t c = static_cast<int32_t>(t * 255.0f);
    vertex.r = static_cast<float>(c) / 255.0f;
    vertex.g = vertex.b = vertex.a = 0.0f;
  }
}

}  // namespace

iTableParticleWorld* MakeGlowParticles(cRivovidTable* table) {
  cTableParticleWorld* holder = NewParticlePool();
  cParticleWorld* world = holder->GetParticleWorld();
  // Taken by name from what the table's textures brought in; a table without
  // prism lamps never draws the pool.
  if (cManTexture* textures = table->kernel != nullptr ? table->kernel->m_manTexture : nullptr) {
    world->m_textures[0] = textures->Lookup("glow_partcile");
    world->m_textures[1] = textures->Lookup("color");
  }
  world->m_shader = LoadShader(table->kernel, "shader/", "pointsprite_lamp");
  return holder;
}

void cTableGlass::applyGlass() {
  const float intensity = FloatVariable(table.kernel, "options_glass_intensity") * 0.99f;
  SetUniformFloat(SearchShader(table.kernel, "reflection_glass_advanced"), "intensity", intensity);
  if (table.settings.mirrorDirty == 0) return;
  if (cObjectEntry* glass = FindObject(table.kernel, "glass")) {
    if (cMesh* mesh = glass->GetMesh("uveg")) setupGlassMesh(mesh);
  }
  if (cObjectEntry* box = FindObject(table.kernel, "box")) {
    if (cMesh* mesh = box->GetMesh("backglass")) setupBackglassMesh(mesh);
  }
  table.settings.mirrorDirty = 0;
}

void cTableGlass::setupGlassMesh(cMesh* mesh) {
  if (mesh == nullptr || mesh->Name != "uveg") return;
  float strength = FloatVariable(table.kernel, "options_glass_intensity");
  if (FloatVariable(table.kernel, "options_glass_type") == 6.0f) strength = 0.0f;
  if (table.settings.mirrorSetting != 0 && strength > 0.0f) {
    cEffectChain* chain = Chain(table, kGlassChain);
    if (chain == nullptr) chain = CreateGlassChain(table, kGlassChain, mesh);
    SetChainScale(chain, table.settings.mirrorSetting == 1 ? 0.25f : 1.0f);
    EnableBlur(chain, table.settings.mirrorSetting == 1);
    mesh->SetShader(SearchShader(table.kernel, "reflection_glass_advanced"));
  } else {
    mesh->SetShader(SearchShader(table.kernel, "reflection_glass"));
    DeleteChain(table, kGlassChain);
  }
  CopyToBatched(table, 1, mesh);
}

void cTableGlass::setupBackglassMesh(cMesh* mesh) {
  if (mesh == nullptr) return;
  cObjectEntry* backglass = FindObject(table.kernel, "backglass");
  const bool deep = backglass != nullptr && backglass->GetMesh("3dback") != nullptr;
  if (table.settings.mirrorSetting < 2) {
    mesh->SetShader(SearchShader(table.kernel, deep ? "reflection_lightmap_glass2_3d" : "reflection_lightmap_glass2"));
    DeleteChain(table, kBackglassChain);
  } else {
    cEffectChain* chain = Chain(table, kBackglassChain);
    if (chain == nullptr) chain = CreateGlassChain(table, kBackglassChain, mesh);
    SetChainScale(chain, 1.0f);
    EnableBlur(chain, false);
    mesh->SetShader(SearchShader(
        table.kernel, deep ? "reflection_lightmap_glass2_3d_advanced" : "reflection_lightmap_glass2_advanced"));
  }
  CopyToBatched(table, 1, mesh);
}

void cTableGlass::applyPlayfieldReflection() {
  if (table.settings.reflectionDirty == 0) return;
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->Name.find("playfield") != std::string::npos) setupPlayfieldMesh(mesh);
    }
  }
  table.settings.reflectionDirty = 0;
}

void cTableGlass::setupPlayfieldMesh(cMesh* mesh) {
  if (mesh == nullptr) return;
  const bool prism = table.settings.prismLamps != 0;
  if (table.settings.reflectionMode == 3) {
    cEffectChain* chain = Chain(table, kPlayfieldChain);
    if (chain == nullptr) {
      chain = CreateChain(table, kPlayfieldChain);
      AddBlur(chain, 1.0f, 1, 1.0f);
    }
    Bind(chain, mesh, 2, "last");
    Bind(chain, BatchedCopy(table, 1, mesh), 2, "last");
    if (table.settings.reflectionQuality == 0) SetChainScale(chain, 0.25f);
    if (table.settings.reflectionQuality == 1) SetChainScale(chain, 0.5f);
    if (table.settings.reflectionQuality == 2) SetChainScale(chain, 1.0f);
    mesh->SetShader(SearchShader(table.kernel, prism ? "lightmapplayfield_prism" : "lightmapplayfield"));
    mesh->SetTexture(2, nullptr);
    SetWord(mesh, &sMeshRenderState::Opacity, static_cast<int32_t>(table.settings.reflectionOpacity * 255.0f));
  } else {
    DeleteChain(table, kPlayfieldChain);
    mesh->SetShader(SearchShader(table.kernel, prism ? "lightmap_prism" : "lightmap"));
    mesh->SetTexture(2, nullptr);
    SetWord(mesh, &sMeshRenderState::Opacity, 255);
  }
  SetWord(mesh, &sMeshRenderState::Blend, 0);
  SetWord(mesh, &sMeshRenderState::Alpha, prism ? 1 : 0);
  SetWord(mesh, &sMeshRenderState::ZOrder, table.getTableVariant() == "deluxe" ? -2 : -4);
  CopyToBatched(table, 1, mesh);
}

namespace {

// Clear weather: the weather's worlds and chains gone, the window plain.
void ClearWeather(cRivovidTable& table, cMesh* window) {
  DeleteWorld(table, kRainDrops);
  DeleteWorld(table, kSnowDust);
  DeleteChain(table, kRainChain);
  DeleteChain(table, kWindowChain);
  DeleteChain(table, kWindowChain2);
  if (window != nullptr) {
    window->SetTexture(0, FindOrLoadTexture(table.kernel, "alpha_window", "object/common/backgroud/"));
    window->SetShader(SearchShader(table.kernel, "standard"));
  }
}

// The blurs behind the windows and the rain chain, each made once.
void MakeWeatherChains(cRivovidTable& table, cMesh* window, cMesh* window4, cMesh* window5, bool rain) {
  if (Chain(table, kWindowChain) == nullptr) {
    cEffectChain* chain = CreateChain(table, kWindowChain);
    SetChainScale(chain, 0.5f);
    AddBlur(chain, 0.5f, 2, 1.0f);
    if (rain) {
      Bind(chain, window, 0, "base");
      Bind(chain, window4, 0, "base");
    }
    Bind(chain, window, 2, "last");
    Bind(chain, window4, 2, "last");
  }
  if (Chain(table, kWindowChain2) == nullptr) {
    cEffectChain* chain = CreateChain(table, kWindowChain2);
    SetChainScale(chain, 0.5f);
    AddBlur(chain, 0.25f, 1, 1.0f);
    if (rain) Bind(chain, window5, 0, "base");
    Bind(chain, window5, 2, "last");
  }
  if (Chain(table, kRainChain) == nullptr) {
    cEffectChain* chain = CreateChain(table, kRainChain);
    chain->AddEffect("rain", new cEffectRain(1.0f));
    Bind(chain, window, 3, "last");
    Bind(chain, window4, 3, "last");
    cXKernel* kernel = table.kernel;
    if (kernel != nullptr && kernel->m_variableTable != nullptr) {
      kernel->m_variableTable->Get("options_switch_snow")->SetInt(0);
    }
  }
}

// The rain effect's density drawn anew, and the drops' or the dust's world.
void StartPrecipitation(cRivovidTable& table, bool rain) {
  cEffectChain* rainChain = Chain(table, kRainChain);
  if (rainChain == nullptr || Chain(table, kWindowChain) == nullptr) return;
  if (auto* effect = dynamic_cast<cEffectRain*>(rainChain->FindEffect("rain"))) {
    const float r = static_cast<float>(NextRandom() % 32767) / 32767.0f;
    effect->m_density = 1.5f + 0.5f * r;
    effect->m_snow = !rain;
  }
  if (rain && table.particleWorlds[kRainDrops] == nullptr) {
    CreateWeatherWorld(table, kRainDrops, "drop", "pointsprite_rain");
  }
  if (!rain && table.particleWorlds[kSnowDust] == nullptr) {
    CreateWeatherWorld(table, kSnowDust, "dust", "pointsprite_snow");
  }
}

// The window's rainy or frozen glass.
void DressWindow(cXKernel* kernel, cMesh* window, bool rain) {
  if (window == nullptr) return;
  if (rain) {
    window->SetShader(SearchShader(kernel, "rain_glass"));
  } else {
    cTexture* frozen = FindOrLoadTexture(kernel, "frozen1", "texture/");
    if (frozen != nullptr) frozen->SetWrap(2);
    window->SetTexture(0, frozen);
    window->SetShader(SearchShader(kernel, "snow_glass"));
  }
}

}  // namespace

void cTableGlass::applyWeather() {
  if (table.settings.rainModeDirty != 0) {
    cMesh* window = table.content.envModel != nullptr ? table.content.envModel->GetMesh("window") : nullptr;
    cMesh* window4 = BatchedCopy(table, 4, window);
    cMesh* window5 = BatchedCopy(table, 5, window);
    if (table.settings.rainMode != 1 && table.settings.rainMode != 2) {
      ClearWeather(table, window);
    } else {
      const bool rain = table.settings.rainMode == 1;
      MakeWeatherChains(table, window, window4, window5, rain);
      StartPrecipitation(table, rain);
      DressWindow(table.kernel, window, rain);
    }
    if (window != nullptr) {
      for (cMesh* copy : {window4, window5}) {
        if (copy != nullptr && copy != window) {
          copy->RenderState->CopyFrom(*window->RenderState,
                                      sMeshRenderState::kKeepTransform | sMeshRenderState::kKeepOptimized);
        }
      }
    }
    table.settings.rainModeDirty = 0;
    table.settings.rainLevelDirty = 1;
  }
  if (table.settings.rainLevelDirty != 0) {
    if (cEffectChain* chain = Chain(table, kRainChain)) {
      if (table.settings.rainLevel == 1) SetChainScale(chain, 0.125f);
      if (table.settings.rainLevel == 2) SetChainScale(chain, 0.25f);
    }
    table.settings.rainLevelDirty = 0;
  }
}

namespace {

cObjectEntry* GeneratedBatch(const cRivovidTable& table, int32_t b) {
  cObjectOptimization* batcher = table.content.batchers[static_cast<size_t>(b)];
  return batcher != nullptr ? batcher->getGeneratedObject() : nullptr;
}

// Meshes that nothing moves stand where their placement puts them.
void ResetStillMeshes(const cRivovidTable& table, const MATRIX4& identity) {
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    const std::string& name = object->GetName();
    if (name == "kilovo_spring" || name == "kilovo02_spring") continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->GetPhysics() == nullptr && mesh->l_pPhySettings.Physics != MESH_PHYSICS_COPY) mesh->SetMatrix(identity);
    }
  }
}

// The playfield's and the floor's chains bound again by shader name.
void RebindByShader(cRivovidTable& table) {
  if (cEffectChain* chain = Chain(table, kPlayfieldChain)) {
    RegisterByShader(GeneratedBatch(table, 1), chain, {"lightmapplayfield", "lightmapplayfield_prism"});
    for (cObjectEntry* object : table.content.objects)
      RegisterByShader(object, chain, {"lightmapplayfield", "lightmapplayfield_prism"});
  }
  if (cEffectChain* chain = Chain(table, kFloorChain)) {
    RegisterByShader(GeneratedBatch(table, 4), chain, {"room_floor"});
    for (cObjectEntry* object : table.content.objects) RegisterByShader(object, chain, {"room_floor"});
  }
}

// The batched windows: their glass shader and their chains.
void RebindWindows(cRivovidTable& table) {
  const int32_t windowChains[2] = {kWindowChain, kWindowChain2};
  const int32_t windowBatchers[2] = {4, 5};
  for (int32_t k = 0; k < 2; ++k) {
    cEffectChain* chain = Chain(table, windowChains[k]);
    cObjectEntry* batch = GeneratedBatch(table, windowBatchers[k]);
    if (chain == nullptr || batch == nullptr) continue;
    cMesh* window = batch->FindMesh("window", nullptr);
    if (window == nullptr) continue;
    if (table.settings.rainMode == 1) {
      window->SetShader(LoadShader(table.kernel, "shader/posteffect/", "rain_glass"));
      Bind(chain, window, 0, "base");
    } else {
      window->SetShader(LoadShader(table.kernel, "shader/posteffect/", "snow_glass"));
    }
    Bind(chain, window, 2, "last");
    Bind(Chain(table, kRainChain), window, 3, "last");
  }
}

// The glass and the backglass, and their batched copies.
void RebindGlass(cRivovidTable& table) {
  const struct {
    int32_t slot;
    const char* object;
    const char* mesh;
  } layers[2] = {{kGlassChain, "glass", "uveg"}, {kBackglassChain, "box", "backglass"}};
  for (const auto& layer : layers) {
    cEffectChain* chain = Chain(table, layer.slot);
    cObjectEntry* object = chain != nullptr ? FindObject(table.kernel, layer.object) : nullptr;
    cMesh* mesh = object != nullptr ? object->GetMesh(layer.mesh) : nullptr;
    if (mesh == nullptr) continue;
    Bind(chain, mesh, 4, "last");
    Bind(chain, BatchedCopy(table, 1, mesh), 2, "last");
  }
}

// The per-member batches, generated again as dynamics batches.
void RegenerateMemberBatches(cRivovidTable& table) {
  for (int32_t b : {0, 2, 6}) {
    cObjectOptimization* batcher = table.content.batchers[static_cast<size_t>(b)];
    if (batcher == nullptr) continue;
    if (b == 0 && table.settings.prismLamps == 1) {
      for (const auto& member : batcher->members) {
        if (member->mesh != nullptr && member->mesh->l_pPhySettings.Device == 19) BakeLampHeights(member->mesh);
      }
    }
    batcher->updateMatrices();
    batcher->dynamics = 1;
    batcher->skipHidden = 0;
    batcher->maxMembers = 64;
    cXD3D* device = table.kernel != nullptr ? table.kernel->m_d3d : nullptr;
    batcher->multimaterial = device != nullptr && device->GetCapValue(CXD3D_CAPS_BINDLESS) != 0 ? 1 : 0;
    batcher->generate(false);
    batcher->update(true);
  }
}

}  // namespace

void cTableGlass::rebuildRenderSetup() {
  if (table.settings.materialsChanged != 1) return;
  // The metal visibility goes again on the rebuilt batches.
  table.settings.cabinetModeChanged = 1;
  MATRIX4 identity;
  MatrixIdentity(&identity);
  ResetStillMeshes(table, identity);
  // The batches' meshes are about to be replaced.
  for (int32_t slot :
       {kPlayfieldChain, kFloorChain, kRainChain, kWindowChain, kWindowChain2, kGlassChain, kBackglassChain}) {
    if (table.effectChains[static_cast<size_t>(slot)] != nullptr)
      table.effectChains[static_cast<size_t>(slot)]->ClearTextureBindings();
  }
  for (int32_t b : {1, 3, 4, 5}) {
    if (table.content.batchers[static_cast<size_t>(b)] == nullptr) continue;
    table.content.batchers[static_cast<size_t>(b)]->setMatrix(identity);
    table.content.batchers[static_cast<size_t>(b)]->generate(false);
  }
  RebindByShader(table);
  RebindWindows(table);
  RebindGlass(table);
  RegenerateMemberBatches(table);
  table.settings.materialsChanged = 0;
}

void cRivovidTable::applyGlass() { m_glass->applyGlass(); }
void cRivovidTable::applyPlayfieldReflection() { m_glass->applyPlayfieldReflection(); }
void cRivovidTable::applyWeather() { m_glass->applyWeather(); }
void cRivovidTable::rebuildRenderSetup() { m_glass->rebuildRenderSetup(); }

}  // namespace zqv
