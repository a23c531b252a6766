#include "dmd/dmd_animation.h"

#include <cstdio>
#include <limits>

#include "dmd/dmd.h"
#include "dmd/internal/settings.h"
#include "draw2d/atlas_map.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/render_target.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

cXKernel* KernelOf(const cDMD* owner) { return owner != nullptr ? owner->GetKernel() : nullptr; }

}  // namespace

cDMDAnimation::cDMDAnimation(cDMD* owner_) : owner(owner_) {
  modelSemaphore.Modify([](int& count) { count = 1; });
}

cDMDAnimation::~cDMDAnimation() {
  // A model job posted by the last draw gives the count back when done;
  // every later one is counted and waited for as well.
  modelSemaphore.Wait();
  WaitModelJobs();
  children.clear();
  if (model != nullptr && owner != nullptr) {
    cXKernel* kernel = KernelOf(owner);
    cManObject* objects = kernel != nullptr ? kernel->m_manObject : nullptr;
    if (owner->HasModelBatch(model)) {
      owner->ReleaseModel(model);
    } else if (objects != nullptr && objects->Contains(model)) {
      // A model that was loaded already when the animation was made: only
      // the reference the animation took is ours (without it the model
      // could never be collected).
      model->RefSub();
    }
  }
  model = nullptr;
  if (atlas != nullptr) {
    atlas->RefSub();
    cXKernel* kernel = KernelOf(owner);
    if (atlas->GetRefCount() == 0 && kernel != nullptr && kernel->m_manAtlasMap != nullptr) {
      kernel->m_manAtlasMap->ClearUp(atlas);
    }
    atlas = nullptr;
  }
}

// --- playing ------------------------------------------------------------------

int32_t cDMDAnimation::PickSoundSource() const {
  cManSound* sound = owner != nullptr ? owner->GetSoundManager() : nullptr;
  if (sound == nullptr) return -1;
  // An idle source first, else the quietest one playing.
  int32_t quietest = -1;
  float quietestVolume = 2.0f;
  for (int16_t channel : owner->Settings().GetSoundChannels()) {
    cHandle<cSoundSource> handle = sound->GetSource(channel);
    cSoundSource* source = handle.get();
    if (source == nullptr) continue;
    const int32_t status = source->GetStatus();
    if (status == SOUND_SOURCE_IDLE) return channel;
    if (status == SOUND_SOURCE_ACTIVE) {
      const float volume = source->GetVolume();
      if (volume < quietestVolume) {
        quietestVolume = volume;
        quietest = channel;
      }
    }
  }
  return quietest;
}

// A machine without a sound device (the manager said so once when it
// started) has no source to give: not a fault of the display's channels.
bool cDMDAnimation::SoundIsOff() const {
  cManSound* sound = owner != nullptr ? owner->GetSoundManager() : nullptr;
  return sound != nullptr && !sound->HasDevice();
}

void cDMDAnimation::Start() {
  cDMD::cLock lock(owner);
  soundSource = -1;
  time = 0.0f;
  holdFrames = 0.0f;
  finishReported = 0;
  playing = 1;
  soundSource = PickSoundSource();
  if (soundSource >= 0) {
    owner->RunOnMainThread([this] { PlaySound(); }, false);
  } else if (!SoundIsOff()) {
    std::fputs("!!!!ERRROR\n", stdout);
    std::fflush(stdout);
  }
  if (model != nullptr && model->GetMeshBone() != nullptr) StartModel();
  for (const auto& child : children) child->Start();
}

void cDMDAnimation::Stop(bool fire, bool fade) {
  cDMD::cLock lock(owner);
  if (playing != 1) return;
  playing = 0;
  cManSound* sound = owner->GetSoundManager();
  if (fade && sound != nullptr && soundSource >= 0) {
    cHandle<cSoundSource> handle = sound->GetSource(soundSource);
    if (cSoundSource* source = handle.get()) {
      if (source->GetStatus() == SOUND_SOURCE_ACTIVE) source->Fade(SOUND_FADE_OUT, 1.0f);
    }
  }
  soundSource = -1;
  time = 0.0f;
  finishReported = 0;
  for (const auto& child : children) child->Stop(fire, fade);
  if (fire) {
    const std::string event = callback.empty() ? "dmd_" + name : callback;
    if (!event.empty()) owner->QueueEvent(event);
  }
}

void cDMDAnimation::Restart() {
  cDMD::cLock lock(owner);
  time = 0.0f;
  holdFrames = static_cast<float>(fps) * 2.0f;
  for (const auto& child : children) child->Restart();
}

void cDMDAnimation::PlaySound() {
  cDMD::cLock lock(owner);
  cManSound* sound = owner->GetSoundManager();
  if (sound == nullptr) return;
  cHandle<cSoundSource> handle = sound->GetSource(soundSource);
  cSoundSource* source = handle.get();
  if (source == nullptr || this->sound.empty()) return;

  std::string effectName = this->sound;
  if (cVariableTable* variables = owner->GetVariables()) variables->Expand(this->sound, effectName);
  if (randomSFX > 0) effectName += std::to_string(owner->RandomInRange(1, randomSFX));
  cHandle<cSFX> effect = sound->GetSFX(effectName);
  cSFX* sfx = effect.get();
  if (sfx == nullptr) return;

  source->Stop();
  source->Play(effect, 0, VECTOR3{0.0f, 0.0f, 0.0f}, true);
  source->SetVolume(1.0f);
  if (sfx->hasPosition) {
    source->DisableTracking();
    source->SetPosition(sfx->position, VECTOR3{0.0f, 0.0f, 0.0f});
  } else {
    source->EnableTracking();
  }
}

// --- advancing and drawing ------------------------------------------------------

int32_t cDMDAnimation::FrameIndex() const {
  if (fps <= 0) return 0;
  // In float, as the frame times are: 3 s at 10 fps is frame 30, not 29.
  const float frame = time / (1.0f / static_cast<float>(fps));
  if (!(frame < 2147483520.0f)) return frame > 0.0f ? std::numeric_limits<int32_t>::max() : 0;
  return static_cast<int32_t>(frame);
}

int32_t cDMDAnimation::FrameNumber() const {
  if (frameCount <= 0) return 0;
  const int64_t frame = FrameIndex();
  const int64_t total = static_cast<int64_t>(frameCount) * playCount;
  if (frame < total) {
    const int32_t k = static_cast<int32_t>(frame % frameCount);
    return inverse == 1 ? frameCount - k : k + 1;
  }
  if (showRemaining == 1) return inverse == 1 ? 1 : frameCount;
  return 0;
}

void cDMDAnimation::QueueFrame(int32_t frame) {
  cManSprite* sprites = owner->GetSpriteManager();
  if (sprites == nullptr) return;
  char itemName[300];
  std::snprintf(itemName, sizeof(itemName), "%s_%03d", atlas->GetName().c_str(), frame);
  sAtlasItem* item = atlas->FindItem(itemName);
  if (item == nullptr) return;
  cSprite* sprite = sprites->AddAtlasFullscreenQuad(item, 0, nullptr);
  cXKernel* kernel = KernelOf(owner);
  cManTexture* textures = kernel != nullptr ? kernel->m_manTexture : nullptr;
  if (sprite == nullptr || textures == nullptr || !textures->Contains(item->texture)) return;
  if (atlas->GetTexture() != nullptr) atlas->GetTexture()->SetFilter(1, 1);
  sprite->SetShader(owner->GetDMDShader());
  sprite->SetBlendMode(1);
}

uint32_t cDMDAnimation::UpdateAtlas(float dt, int32_t flags) {
  uint32_t events = 0;
  cXKernel* kernel = KernelOf(owner);
  cManAtlasMap* atlases = kernel != nullptr ? kernel->m_manAtlasMap : nullptr;
  // An atlas the manager has collected is never drawn; the timing goes on.
  const int32_t frame = FrameNumber();
  if (frame > 0 && atlas != nullptr && atlases != nullptr && atlases->Contains(atlas)) QueueFrame(frame);

  const int64_t total = static_cast<int64_t>(frameCount) * playCount;
  const int64_t index = FrameIndex();
  if (index >= total && (flags & DMD_UPDATE_IDLE) == 0) {
    // No latch: reported on every update until the animation is stopped.
    if (delayFrames >= 0.0f && static_cast<float>(index) >= static_cast<float>(total) + delayFrames) {
      events |= DMD_EVENT_ENDED;
    }
  }
  time += dt;
  return events;
}

uint32_t cDMDAnimation::UpdateTextCopy(float dt, int32_t flags) {
  uint32_t events = 0;
  cXKernel* kernel = KernelOf(owner);
  cManSprite* sprites = owner->GetSpriteManager();
  cRenderTarget* textLayer = owner->GetTextLayerTarget();
  cManShader* shaders = kernel != nullptr ? kernel->m_manShader : nullptr;
  if (sprites != nullptr && textLayer != nullptr && textLayer->GetColorTexture() != nullptr) {
    cShader* standard = shaders != nullptr ? shaders->Search("standard") : nullptr;
    if (standard == nullptr) standard = sprites->GetStandardShader();
    sprites->DrawFullscreenPass(1, standard, textLayer->GetColorTexture());
  }
  if ((flags & DMD_UPDATE_IDLE) == 0) {
    time += dt;
    if (static_cast<float>(FrameIndex()) >= delayFrames && finishReported == 0) {
      finishReported = 1;
      events |= DMD_EVENT_ENDED;
    }
  }
  return events;
}

uint32_t cDMDAnimation::Update(float dt, int32_t flags) {
  uint32_t events = 0;
  for (const auto& child : children) events |= child->Update(dt, flags);
  const int32_t mode = owner->GetDisplayMode();
  if (mode == DMD_MODE_DMD) {
    for (sDMDTextItem& item : textItems) item.Draw(dt, owner);
    return events | UpdateAtlas(dt, flags);
  }
  if (mode == DMD_MODE_LCD) {
    cXKernel* kernel = KernelOf(owner);
    cManObject* objects = kernel != nullptr ? kernel->m_manObject : nullptr;
    if (model != nullptr && objects != nullptr && objects->Contains(model)) return events | UpdateModel(dt, flags);
    return events | UpdateTextCopy(dt, flags);
  }
  return events;
}

void cDMDAnimation::DrawTextLayer(float dt) {
  for (const auto& child : children) child->DrawTextLayer(dt);
  cManSprite* sprites = owner->GetSpriteManager();
  if (owner->GetDisplayMode() != DMD_MODE_LCD || textItems.empty() || sprites == nullptr) return;
  sprites->RaiseLayer();
  for (sDMDTextItem& item : textItems) item.Draw(dt, owner);
  sprites->Render(true, false);
  sprites->LowerLayer();
}

}  // namespace zqv
