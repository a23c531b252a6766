// The world renderer's small effects: the background blur, the soldier
// code's line quads, the effect queue's sprites, the score labels, the near
// road meshes and the run reset.
#include "minigame/world/world_effects.h"

#include <cmath>
#include <cstdio>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite_manager.h"
#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/gl_calls.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "minigame/components/spatial_components.h"
#include "minigame/events/connection_lists.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/effects.h"
#include "minigame/world/internal/fly_objects.h"
#include "minigame/world/jzvrender.h"
#include "model/atlas_item.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

uint32_t advanceEffectSeed(uint32_t& state) {
  uint32_t s = state;
  s ^= s >> 13;
  s = (s * (s * s * 60493u + 19990303u) - 771171059u) & 0x7FFFFFFFu;
  state = s;
  return s;
}

std::string effectFrameName(const std::string& format, int32_t frame) {
  char name[92] = {};
  // The format comes from the level's effect table, one integer field.
  std::snprintf(name, sizeof(name), format.c_str(), frame);  // NOLINT(clang-diagnostic-format-nonliteral)
  return name;
}

// --- QuadLineBatch ---

QuadLineBatch::QuadLineBatch(cXKernel* owner) : kernel(owner) {
  indexBuffer = new cIndexBuffer(kernel, kIndexCapacity, 2);
  vertexBuffer = new cVertexBuffer(kernel, kVertexCapacity, 2);
  drawBuffer = new cDrawBuffer(kernel, vertexBuffer, indexBuffer);
  if (auto* idx = static_cast<uint32_t*>(indexBuffer->Lock(BUFFER_LOCK_WRITE))) {
    for (uint32_t q = 0; q < static_cast<uint32_t>(kQuadCapacity); ++q) {
      const uint32_t v = 4 * q;
      const uint32_t pattern[6] = {v, v + 1, v + 3, v, v + 3, v + 2};
      for (uint32_t k = 0; k < 6; ++k) idx[6 * q + k] = pattern[k];
    }
    indexBuffer->Unlock();
  }
  cManTexture* textures = kernel != nullptr ? kernel->m_manTexture : nullptr;
  if (textures != nullptr) {
    texture = textures->Lookup("dust2");
    if (texture == nullptr) texture = textures->Get("texture/minigame/", "dust2");
  }
  if (kernel != nullptr && kernel->m_manShader != nullptr) shader = kernel->m_manShader->Search("standard");
}

QuadLineBatch::~QuadLineBatch() {
  delete drawBuffer;
  delete indexBuffer;
  delete vertexBuffer;
}

int32_t QuadLineBatch::addSegment(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour,
                                  float thickness) {
  if (vertexCount >= kVertexCapacity || indexCount + 6 > kIndexCapacity) return 0;
  if (auto* v = static_cast<GFXVertexBuffer*>(vertexBuffer->Lock(BUFFER_LOCK_WRITE))) {
    VECTOR4 c;
    c.XColorFromRGBA32(colour);
    const float corners[4][5] = {
        {x0, y0, z0, 0, 0}, {x1, y1, z1, 1, 0}, {x0, y0 + thickness, z0, 0, 1}, {x1, y1 + thickness, z1, 1, 1}};
    for (int32_t k = 0; k < 4; ++k) {
      GFXVertexBuffer& out = v[vertexCount + k];
      out.x = corners[k][0];
      out.y = corners[k][1];
      out.z = corners[k][2];
      out.r = c.x;
      out.g = c.y;
      out.b = c.z;
      out.a = c.w;
      out.u = corners[k][3];
      out.v = corners[k][4];
    }
    vertexBuffer->Unlock();
  }
  vertexCount += 4;
  indexCount += 6;
  return 1;
}

void QuadLineBatch::draw() {
  if (vertexCount <= 0 || kernel == nullptr || kernel->m_d3d == nullptr) return;
  cXD3D* device = kernel->m_d3d;
  device->SetTexture(0, nullptr);
  device->UnsetRenderState(10, 0);
  device->GL().LineWidth(static_cast<float>(lineWidth));
  if (shader != nullptr && kernel->m_manShader != nullptr) kernel->m_manShader->Bind(shader);
  vertexBuffer->SetUploadCount(vertexCount);
  indexBuffer->SetUploadCount(indexCount);
  device->SetTexture(0, texture);
  device->SetRenderState(10, blendMode);
  drawBuffer->Draw(0);
}

void QuadLineBatch::drawIdentity(int32_t keep) {
  cManCamera* camera = kernel != nullptr ? kernel->m_manCamera : nullptr;
  if (keep != 0 || camera == nullptr) {
    draw();
    return;
  }
  camera->Push(2, 1);
  MATRIX4 identity;
  MatrixIdentity(&identity);
  camera->SetMatrix(0, identity.m);
  camera->UploadProjection();
  draw();
  camera->Pop();
}

// --- the effects part ---

void WorldEffects::spawnEffect(float x, float y, float z, int32_t kind, int32_t tag, float scale, float weight,
                               int32_t marker) {
  EffectRecord record;
  record.x = x;
  record.y = y - 1.0f;
  record.z = z - 2.0f;
  record.tag = tag;
  record.age = 0;
  record.scale = scale;
  record.weight = weight;
  record.kind = kind;
  record.seed = static_cast<int32_t>(advanceEffectSeed(shared.effectSeedState) >> 4);
  record.lifetime = 100;
  shared.effectQueue.push_back(record);
  if (marker != 0 && kind != 4) markerPoints.push_back(VECTOR3{x, y, z - 1.0f});
}

void WorldEffects::addMiniLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour,
                               float thickness) {
  if (shared.miniLineBatch == nullptr) {
    shared.miniLineBatch = new QuadLineBatch(GetKernel());
    if (r.shaders != nullptr) shared.miniLineBatch->setShader(r.shaders->Search("linemini"));
    if (jzvrender::minigameMode() == 5 && r.textures != nullptr) {
      r.textures->Get("texture/minigame/", "dust2b");
      shared.miniLineBatch->setTexture(r.textures->Search("dust2b"));
    }
  }
  shared.miniLineBatch->addSegment(x0, y0, z0, x1, y1, z1, swapRedBlue(colour), thickness);
}

void WorldEffects::addGunLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour) {
  if (shared.gunLineBatch == nullptr) {
    shared.gunLineBatch = new QuadLineBatch(GetKernel());
    if (r.shaders != nullptr) shared.gunLineBatch->setShader(r.shaders->Search("lineGun"));
    shared.gunLineBatch->blendMode = 4;
  }
  shared.gunLineBatch->addSegment(x0, y0, z0, x1, y1, z1, swapRedBlue(colour), 0.2f);
}

void WorldEffects::flushLineBatches() {
  for (QuadLineBatch* batch : {shared.miniLineBatch, shared.gunLineBatch}) {
    if (batch == nullptr) continue;
    batch->drawIdentity(0);
    batch->clear();
  }
}

void WorldEffects::releaseSmallEffects() {
  delete shared.miniLineBatch;
  shared.miniLineBatch = nullptr;
  delete shared.gunLineBatch;
  shared.gunLineBatch = nullptr;
  delete shared.blurChain;
  shared.blurChain = nullptr;
}

void WorldEffects::drawEffects(float dt) {
  std::vector<EffectRecord>& records = shared.effectQueue;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].age == -1.0f) continue;
    const EffectRecord e = records[i];
    if (e.kind < 0 || static_cast<size_t>(e.kind) >= shared.effectAtlasTable.size()) continue;
    const qvector<EffectAtlasRecord>& list = shared.effectAtlasTable[static_cast<size_t>(e.kind)];
    if (list.empty()) continue;
    const EffectAtlasRecord& atlas = list[static_cast<int>(static_cast<size_t>(e.seed) % list.size())];
    drawEffectSprite(static_cast<int32_t>(i), e.kind, e.x, e.y, e.z, static_cast<int32_t>(e.age), e.tag, e.scale,
                     e.weight, atlas.atlasName, atlas.frameFormat);
    EffectRecord& live = records[i];
    if (live.age == -1.0f) continue;
    live.age += dt * 20.0f;
    if (live.age > static_cast<float>(live.lifetime)) live.age = -1.0f;
  }
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->age == -1.0f) {
      records.erase(it);
      break;
    }
  }
}

void WorldEffects::drawEffectSprite(int32_t index, int32_t kind, float x, float y, float z, int32_t frame, int32_t tag,
                                    float scale, float weight, const std::string& atlasName,
                                    const std::string& frameFormat) {
  if (modeSettings().weaponEffects == 0 || frame < 0 || r.objects == nullptr) return;
  cObjectEntry* model = r.objects->Lookup(kind == 3 ? "torkolat" : "exp");
  cMesh* mesh = model != nullptr ? model->GetFirstMesh() : nullptr;
  // A model without meshes has nothing to draw the frame on.
  if (mesh == nullptr) return;
  cManAtlasMap* atlases = r.game() != nullptr ? r.game()->services.atlas : nullptr;
  cAtlasMap* atlas = atlases != nullptr ? atlases->Search(atlasName) : nullptr;
  if (atlas == nullptr) return;
  const int32_t n = atlas->GetItemCount();
  if (n <= 0) return;
  if (index != -1 && index >= 0 && static_cast<size_t>(index) < shared.effectQueue.size()) {
    shared.effectQueue[static_cast<size_t>(index)].lifetime = n;
  }
  const sAtlasItem* item = atlas->FindItem(effectFrameName(frameFormat, frame % n).c_str());
  if (item == nullptr) return;
  mesh->SetAtlasTexture(0, item);
  if (!(item->width > 4 && item->height > 4)) return;
  const float f = kind == 1 ? 2.0f : 4.0f;
  float sx = f * item->realWidth / 300.0f;
  float sy = f * item->realHeight / 300.0f;
  if (kind == 3) {
    sx = 2.8f;
    sy = 2.1f;
    z += 1.0f;
  }
  MATRIX4 turn;
  MatrixRotationY(&turn, static_cast<float>(tag) * 3.14159265f - 3.14159265f / 2.0f);
  MATRIX4 size;
  MatrixScaling(&size, sx * scale, sy * scale, sx * scale);
  MATRIX4 matrix = turn * size;
  matrix.m[12] = x;
  matrix.m[13] = y;
  matrix.m[14] = z;
  sMeshRenderState::Write(mesh->RenderState->Opacity, static_cast<int32_t>(weight * 255.0f));
  model->SetMatrix(matrix);
  model->Render();
}

void WorldEffects::addLabel(float x, float y, float z, const std::string& text, float red, float green, float blue,
                            float alpha) {
  WorldLabel label;
  label.text = text;
  label.position = VECTOR3{x, y, z};
  label.colour[0] = red;
  label.colour[1] = green;
  label.colour[2] = blue;
  label.colour[3] = alpha;
  labels.push_back(label);
}

void WorldEffects::drawLabels() {
  MATRIX4 p;
  MatrixIdentity(&p);
  if (r.camera != nullptr) r.camera->GetMatrix(p.m, 8);
  auto at = [&p](int32_t row, int32_t col) { return p.m[row * 4 + col]; };
  int32_t k = 0;
  char name[32];
  for (const WorldLabel& label : labels) {
    const float x = label.position.x;
    const float y = label.position.y;
    const float z = label.position.z;
    const float w = std::fabs(x * at(0, 3) + y * at(1, 3) + z * at(2, 3) + at(3, 3));
    float projected[3] = {0, 0, 0};
    if (w != 0) {
      for (int32_t c = 0; c < 3; ++c) projected[c] = (x * at(0, c) + y * at(1, c) + z * at(2, c) + at(3, c)) / w;
    }
    const float nx = projected[0];
    const float ny = projected[1];
    if (!(projected[2] > 0 && nx > -1.1f && nx < 1.1f && ny > -1.1f && ny < 1.1f)) continue;
    if (k <= 30) {
      std::snprintf(name, sizeof(name), "soldierScore%d", k);
      cDialogBase* control = FindDialog(name);
      if (control != nullptr && control->GetType() == DIALOG_TYPE_TEXT) {
        control->SetVisible(true, true);
        control->SetTextUtf8(label.text);
        control->SetDimension(nx * 0.5f, ny * 0.5f, 0, 0);
        sDialogColor colour;
        colour.r = label.colour[0] * 255.0f;
        colour.g = label.colour[1] * 255.0f;
        colour.b = label.colour[2] * 255.0f;
        colour.a = label.colour[3] * 255.0f;
        control->SetColor(colour);
        control->SetScale(1.0f);
        control->SetAlpha(label.colour[3] * 255.0f);
      }
    }
    ++k;
  }
  for (; k <= 30; ++k) {
    std::snprintf(name, sizeof(name), "soldierScore%d", k);
    cDialogBase* control = FindDialog(name);
    if (control != nullptr && control->GetType() == DIALOG_TYPE_TEXT) control->SetVisible(false, true);
  }
  if (r.kernel != nullptr && r.kernel->m_manSprite != nullptr) r.kernel->m_manSprite->Render(true, false);
}

void WorldEffects::blurBackground() {
  if (r.readiness.load() < 7) return;
  cEffectChain*& blurChain = shared.blurChain;
  if (blurChain == nullptr) {
    blurChain = new cEffectChain();
    if (cEffectResize* first = blurChain->GetFirst()) {
      first->m_scale = 0.5f;
      first->m_dirty = true;
      first->SetTargetFlags(4);
    }
    blurChain->AddEffect("blur", new cEffectBlur(1.0f))->SetLevels(1);
  }
  cManSprite* sprites = r.kernel != nullptr ? r.kernel->m_manSprite : nullptr;
  if (sprites != nullptr) sprites->RaiseLayer();
  if (r.camera != nullptr) r.camera->Push(2, 1);
  blurChain->Render([this] { r.drawBackgroundWorld(); });
  if (r.camera != nullptr) r.camera->Pop();
  if (sprites != nullptr && sprites->GetLayer() > 0) sprites->LowerLayer();
}

void WorldEffects::drawBlurResult() {
  if (shared.blurChain != nullptr) shared.blurChain->DrawResult();
}

void WorldEffects::clearPoints() {
  trailPoints.clear();
  markerPoints.clear();
  puffPoints.clear();
}

// --- the renderer's entries ---

void jzvrender::spawnEffect(float x, float y, float z, int32_t kind, int32_t tag, float scale, float weight,
                            int32_t marker) {
  effectsPart->spawnEffect(x, y, z, kind, tag, scale, weight, marker);
}
void jzvrender::addMiniLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour,
                            float thickness) {
  effectsPart->addMiniLine(x0, y0, z0, x1, y1, z1, colour, thickness);
}
void jzvrender::addGunLine(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour) {
  effectsPart->addGunLine(x0, y0, z0, x1, y1, z1, colour);
}
void jzvrender::flushLineBatches() { effectsPart->flushLineBatches(); }
void jzvrender::drawEffects(float dt) { effectsPart->drawEffects(dt); }
void jzvrender::drawEffectSprite(int32_t index, int32_t kind, float x, float y, float z, int32_t frame, int32_t tag,
                                 float scale, float weight, const std::string& atlasName,
                                 const std::string& frameFormat) {
  effectsPart->drawEffectSprite(index, kind, x, y, z, frame, tag, scale, weight, atlasName, frameFormat);
}
void jzvrender::addLabel(float x, float y, float z, const std::string& text, float r, float g, float b, float a) {
  effectsPart->addLabel(x, y, z, text, r, g, b, a);
}
void jzvrender::drawLabels() { effectsPart->drawLabels(); }
void jzvrender::blurBackground() { effectsPart->blurBackground(); }

void jzvrender::resetRun() {
  if (MinigameState* minigame = currentMinigame()) minigame->watchList.releaseAll();
  values.wreckStage = 0;
  values.wreckTimer = 0;
  values.turretRestCapture = 1;
  flyObjectsPart->resetFlyObjects();
  const ecs::Entity* player = scene() != nullptr ? scene()->player.get() : nullptr;
  const Position* at = player != nullptr ? player->getComponent<Position>() : nullptr;
  if (at != nullptr) {
    values.lastProgressX = std::floor(at->x);
    values.highestY = std::floor(at->y);
  }
  resetGroundDeformation();
  cManSound* sound = kernel != nullptr ? kernel->m_manSound : nullptr;
  cSoundMusic* music = sound != nullptr ? sound->GetMusic() : nullptr;
  if (music != nullptr) music->SetPlayPosition(0);
  if (scene() != nullptr) scene()->worldValues().gunSmokeTime = 0;
  effectsPart->clearPoints();
}

}  // namespace zqv
