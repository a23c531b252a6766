#include "script_services.h"

#include <algorithm>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "online/achievements.h"
#include "online/score_board.h"
#include "script/script_links.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

static_assert(cFont::kLowerCase == iScriptSprites::kTextLowerCase, "the script's lower-case flag is the font's");

// An effect handed to the script; its handle tells whether it is still loaded.
class cScriptSoundEffect : public iScriptSoundEffect {
 public:
  explicit cScriptSoundEffect(cHandle<cSFX> sfx) : handle(std::move(sfx)) {
    priority = handle->priority;
    channel = handle->channel;
    overwrite = handle->overwrite;
    hasPosition = handle->hasPosition;
    position = handle->position;
  }
  cHandle<cSFX> handle;
};

const cHandle<cSFX>& Handle(const iScriptSoundEffect& effect) {
  return static_cast<const cScriptSoundEffect&>(effect).handle;
}

// The kernel's sound manager, looked up on each call: it is made after the
// services are registered and may be absent.
class cScriptSound : public iScriptSound {
 public:
  int32_t GetMusicPlayState() override {
    cSoundMusic* music = Music();
    return music != nullptr ? music->GetPlayState() : SOUND_STOP;
  }

  bool PlayOnFreeSource(const std::string& effect, const VECTOR3& position, float volume) override {
    cManSound* sound = Manager();
    if (sound == nullptr) return false;
    cHandle<cSoundSource> source = sound->GetFreeSource();
    if (!source.isAlive()) return false;
    cHandle<cSFX> sfx = sound->GetSFX(effect);
    if (!sfx.isAlive()) return false;
    source->Play(sfx, 0, position, true);
    source->SetVolume(volume);
    return true;
  }

  void PlayMusic(const std::string& track, bool loop) override {
    if (cSoundMusic* music = Music()) music->Play(track, loop ? 1 : 0);
  }
  void ResumeMusic() override {
    if (cSoundMusic* music = Music()) music->Resume();
  }
  void PauseMusic() override {
    if (cSoundMusic* music = Music()) music->Pause();
  }

  std::shared_ptr<iScriptSoundEffect> GetSFX(const std::string& name) override {
    cManSound* sound = Manager();
    if (sound == nullptr) return nullptr;
    cHandle<cSFX> sfx = sound->GetSFX(name);
    if (!sfx.isAlive()) return nullptr;
    return std::make_shared<cScriptSoundEffect>(std::move(sfx));
  }

  int32_t GetSource(int32_t index) override { return Index(Manager() ? Manager()->GetSource(index) : Empty()); }
  int32_t GetFreeSource() override { return Index(Manager() ? Manager()->GetFreeSource() : Empty()); }
  int32_t FindSourcePlaying(const iScriptSoundEffect& effect) override {
    return Index(Manager() ? Manager()->FindSourcePlaying(Handle(effect)) : Empty());
  }
  int32_t FindSourcePlayingName(const std::string& name) override {
    return Index(Manager() ? Manager()->FindSourcePlayingName(name) : Empty());
  }
  int32_t GetEffectSourceCount() override { return Manager() ? Manager()->GetEffectSourceCount() : 0; }
  void StopSource(int32_t source) override {
    if (cManSound* sound = Manager()) sound->StopSource(source);
  }

  void StopSourceEffect(int32_t source) override {
    WithSource(source, [](cSoundSource& s) { s.Stop(); });
  }
  int32_t GetSourceStatus(int32_t source) override {
    int32_t status = 0;
    WithSource(source, [&](cSoundSource& s) { status = s.GetStatus(); });
    return status;
  }
  bool GetSourceEffectPriority(int32_t source, int32_t* priority) override {
    bool held = false;
    WithSource(source, [&](cSoundSource& s) {
      const cHandle<cSFX> effect = s.GetEffect();
      if (!effect.isAlive()) return;
      held = true;
      *priority = effect->priority;
    });
    return held;
  }
  void ClearSourceQueue(int32_t source) override {
    WithSource(source, [](cSoundSource& s) { s.ClearQueue(); });
  }
  void QueueOnSource(int32_t source, const iScriptSoundEffect& effect, int32_t loop) override {
    WithSource(source, [&](cSoundSource& s) { s.Queue(Handle(effect), loop); });
  }
  void PlayOnSource(int32_t source, const iScriptSoundEffect& effect, int32_t loop, const VECTOR3& position,
                    bool start) override {
    WithSource(source, [&](cSoundSource& s) { s.Play(Handle(effect), loop, position, start); });
  }
  void SetSourcePosition(int32_t source, const VECTOR3& position, const VECTOR3& velocity) override {
    WithSource(source, [&](cSoundSource& s) { s.SetPosition(position, velocity); });
  }
  void SetSourceTracking(int32_t source, bool track) override {
    WithSource(source, [&](cSoundSource& s) {
      if (track) {
        s.EnableTracking();
      } else {
        s.DisableTracking();
      }
    });
  }

 private:
  static cManSound* Manager() { return GetKernel()->m_manSound; }
  static cSoundMusic* Music() {
    cManSound* sound = Manager();
    return sound != nullptr ? sound->GetMusic() : nullptr;
  }
  static cHandle<cSoundSource> Empty() { return cHandle<cSoundSource>(); }
  static int32_t Index(const cHandle<cSoundSource>& source) { return source.isAlive() ? source->GetIndex() : -1; }
  // Out-of-range indices are left alone without a log line: the script
  // already looked the source up.
  template <typename F>
  static void WithSource(int32_t index, F&& body) {
    cManSound* sound = Manager();
    if (sound == nullptr || index < 0 || index >= cManSound::kMaxSources) return;
    cXScopedLock lock(sound->GetLock());
    cHandle<cSoundSource> source = sound->GetSource(index);
    if (cSoundSource* s = source.get()) body(*s);
  }
};

// Fonts and sprites of the kernel, looked up on each call.
class cScriptSprites : public iScriptSprites {
 public:
  bool DrawText(const std::string& font, float scale, float x, float y, const std::string& text, uint32_t flags,
                uint32_t colour, sScriptRect* drawn) override {
    cManFont* fonts = GetKernel()->m_manFont;
    cFont* found = fonts != nullptr ? fonts->Search(font) : nullptr;
    if (found == nullptr) return false;
    found->scale = scale;
    const sScreenRect rect =
        found->DrawText(x, y, -2.0f, -2.0f, 2.0f, 2.0f, flags, colour, nullptr, Utf8ToWideString(text));
    *drawn = sScriptRect{rect.left, rect.top, rect.right, rect.bottom};
    return true;
  }

  bool AddFullscreenQuad(cTexture* texture, bool alphaBlend, sScriptRect* bounds) override {
    cManSprite* sprites = GetKernel()->m_manSprite;
    return sprites != nullptr && Finish(sprites->AddFullscreenQuad(texture, 0, nullptr), alphaBlend, bounds);
  }
  bool AddTextureQuad(float x, float y, uint32_t flags, float scale, uint32_t colour, cTexture* texture,
                      bool alphaBlend, sScriptRect* bounds) override {
    cManSprite* sprites = GetKernel()->m_manSprite;
    return sprites != nullptr &&
           Finish(sprites->AddTextureQuad(x, y, flags, scale, colour, texture, 0, nullptr), alphaBlend, bounds);
  }
  bool AddQuad(float left, float top, float right, float bottom, uint32_t colour, cTexture* texture, bool alphaBlend,
               sScriptRect* bounds) override {
    cManSprite* sprites = GetKernel()->m_manSprite;
    return sprites != nullptr &&
           Finish(sprites->AddQuad(left, top, right, bottom, colour, texture, 0, nullptr), alphaBlend, bounds);
  }

 private:
  static bool Finish(cSprite* sprite, bool alphaBlend, sScriptRect* bounds) {
    if (sprite == nullptr) return false;
    if (alphaBlend) sprite->SetBlendMode(1);
    sprite->GetLastQuadBounds(&bounds->left, &bounds->top, &bounds->right, &bounds->bottom);
    return true;
  }
};

// The local scoreboard's entries and the achievements, looked up in the
// kernel on each call: the kernel makes them after the services are set.
class cScriptScores : public iScriptScores {
 public:
  bool GetMedalName(int32_t rank, std::string* name, int64_t* score) override {
    cxScoreBoard* board = GetKernel()->m_scoreBoard;
    char text[cxScoreBoard::kNameBytes] = {};
    int64_t value = 0;
    if (board == nullptr || !board->GetEntry(rank, text, &value)) return false;
    if (name != nullptr) *name = text;
    if (score != nullptr) *score = value;
    return true;
  }

  bool SetAchievementProgress(const std::string& name, float percent) override {
    cManAchievement* achievements = GetKernel()->m_achievements;
    cAchievementsEX* record = achievements != nullptr ? achievements->Find(name) : nullptr;
    if (record == nullptr) return false;
    record->SetProgress(percent);
    return true;
  }
};

}  // namespace

cScriptServiceSet::cScriptServiceSet()
    : m_sound(std::make_unique<cScriptSound>()),
      m_sprites(std::make_unique<cScriptSprites>()),
      m_scores(std::make_unique<cScriptScores>()) {
  sScriptServices& services = GetScriptServices();
  services.sound = m_sound.get();
  services.sprites = m_sprites.get();
  services.scores = m_scores.get();
}

// A later set may have taken the places already: those stay.
cScriptServiceSet::~cScriptServiceSet() {
  sScriptServices& services = GetScriptServices();
  if (services.sound == m_sound.get()) services.sound = nullptr;
  if (services.sprites == m_sprites.get()) services.sprites = nullptr;
  if (services.scores == m_scores.get()) services.scores = nullptr;
}

}  // namespace zqv
