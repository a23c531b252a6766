// How the table script reaches the parts of the game it drives. The script
// sits below the display, the table camera, the figures mode, sound, 2D
// drawing, scores and the debug server, and some of them call back into it,
// so each is reached through a small interface declared here and
// implemented by its own area (or by app/ over the kernel's components).
// Every pointer may be null; the script tests each before use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "math/vector.h"

namespace zqv {

class XMLEventBase;
class cTexture;

// The table's display.
class iScriptDisplay {
 public:
  virtual ~iScriptDisplay() = default;
  // Adds points x multiplier to the ball scores unless the table is tilted
  // and force is false.
  virtual void AddBallScore(int64_t points, int32_t multiplier, bool force) = 0;
  virtual void ResetBallScores() = 0;
  // The end-of-ball bonus pages from the script's bonus counters.
  virtual void ShowBonusCount(int32_t /*multiplier*/) {}

  // The animation on screen now: its name, frames per second and seconds
  // played; false when none is.
  virtual bool GetCurrentAnimationInfo(std::string* name, int32_t* fps, float* elapsed) const = 0;
  // Starts the animation when its priority is at least the current one's.
  virtual void PlayAnimation(const std::string& name) = 0;
  virtual void SetIdleAnimation(const std::string& name) = 0;
  // Cuts a skippable current animation short; its "_dmdskip" event runs.
  virtual void SkipAnimation() = 0;
  virtual void StopAnimations() = 0;

  // The text message.
  virtual void ClearText() = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetTextAndNumber(const std::string& text, int32_t number) = 0;
  virtual void SetTextNumberText(const std::string& text, int32_t number, const std::string& text2) = 0;
};

// The table camera's action view: a fixed eye and look point the table's
// camera update uses while it is active.
class iScriptTableCamera {
 public:
  virtual ~iScriptTableCamera() = default;
  virtual void SetActionCameraActive(bool active) = 0;
  virtual void SetActionEye(const VECTOR3& eye) = 0;
  virtual void SetActionLook(const VECTOR3& look) = 0;
  // The view gives way while more balls than this are in play.
  virtual void SetActionMaxBall(int32_t maxBall) = 0;
};

// The figures mode of the tables that have one.
class iScriptFigures {
 public:
  virtual ~iScriptFigures() = default;
  // Clears the figures, requests and lists.
  virtual void Reset() = 0;
  // Empties the target list.
  virtual void ClearTargets() = 0;
  // Resets every figure.
  virtual void KillAll() = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void AddTarget(const std::string& name) = 0;
  // Brings "requestSoldier" figures (less those alive) onto the table.
  virtual void GenerateAll() = 0;
  virtual void Generate(int32_t index, const std::string& name) = 0;
  virtual void LaunchRocket(const std::string& name) = 0;
  virtual void ClearIdleRockets() = 0;
  virtual void AddIdleRocket(const std::string& name) = 0;
  // number shots more for the tower "left" or "right", when it exists.
  virtual void AddBullets(const std::string& name, int32_t number) = 0;
  virtual void HalfLife() = 0;
  virtual void FreezeAll() = 0;
  virtual void LightningStrike() = 0;
  virtual void SetFireball(bool on) = 0;
  virtual void TornadoOn() = 0;
  virtual void TornadoOff() = 0;
  // Replaces the info text of that name shown at the mesh pos.
  virtual void ShowInfo(const std::string& name, float seconds, const std::string& pos, float value) = 0;
};

// A sound effect as the sound layer hands it to the script: its
// definition's settings, copied when it was looked up. The layer's subclass
// holds its own handle of the effect.
class iScriptSoundEffect {
 public:
  virtual ~iScriptSoundEffect() = default;
  int32_t priority = 0;   // a higher one is not interrupted by a lower
  int32_t channel = -1;   // the definition's source; -1 none
  int32_t overwrite = 1;  // 0: a busy source is left alone
  bool hasPosition = false;
  VECTOR3 position{0.0f, 0.0f, 0.0f};
};

// Sound as the script uses it. Sources are named by index; -1 is none.
// The music calls and the stop of all effect sources come from the script's
// thread, every other source operation from the main thread.
class iScriptSound {
 public:
  virtual ~iScriptSound() = default;
  // The music source's play state: 4 playing, 5 paused, 6 stopped (also
  // when there is no music player).
  virtual int32_t GetMusicPlayState() = 0;
  // Plays the named effect once, positioned, on a free source at the volume
  // (0..1). False, and nothing played, when no source is free or no effect
  // has the name.
  virtual bool PlayOnFreeSource(const std::string& effect, const VECTOR3& position, float volume) = 0;

  // --- music ---
  // Resumes the same track, else starts the new one.
  virtual void PlayMusic(const std::string& track, bool loop) = 0;
  virtual void ResumeMusic() = 0;
  virtual void PauseMusic() = 0;

  // --- effects ---
  // A name with numbered variants picks one; null when none is defined.
  virtual std::shared_ptr<iScriptSoundEffect> GetSFX(const std::string& name) = 0;

  // --- sources ---
  // The index when such a source exists (else logged, -1).
  virtual int32_t GetSource(int32_t index) = 0;
  virtual int32_t GetFreeSource() = 0;
  virtual int32_t FindSourcePlaying(const iScriptSoundEffect& effect) = 0;
  virtual int32_t FindSourcePlayingName(const std::string& name) = 0;
  // The sources below the music's that effects use.
  virtual int32_t GetEffectSourceCount() = 0;
  // The manager's stop of one source; out of range is ignored.
  virtual void StopSource(int32_t source) = 0;
  // The source's own stop: the next queued effect plays.
  virtual void StopSourceEffect(int32_t source) = 0;
  // 1 while an effect is bound, 0 when idle.
  virtual int32_t GetSourceStatus(int32_t source) = 0;
  // The priority of the effect the source holds; false when it holds none.
  virtual bool GetSourceEffectPriority(int32_t source, int32_t* priority) = 0;
  virtual void ClearSourceQueue(int32_t source) = 0;
  virtual void QueueOnSource(int32_t source, const iScriptSoundEffect& effect, int32_t loop) = 0;
  virtual void PlayOnSource(int32_t source, const iScriptSoundEffect& effect, int32_t loop, const VECTOR3& position,
                            bool start) = 0;
  virtual void SetSourcePosition(int32_t source, const VECTOR3& position, const VECTOR3& velocity) = 0;
  // A tracked source follows the listener.
  virtual void SetSourceTracking(int32_t source, bool track) = 0;
};

// A rectangle in screen units (0..1 across the screen).
struct sScriptRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// Font and sprite drawing on the current sprite layer.
class iScriptSprites {
 public:
  // The font drawing's lower-case flag (beside upper case 0x100).
  static constexpr uint32_t kTextLowerCase = 0x800;

  virtual ~iScriptSprites() = default;
  // Sets the named font's scale (the font keeps it) and queues the UTF-8
  // text at (x, y), unclipped; drawn gets the covered rectangle. False, and
  // nothing drawn, when the font manager has no such font.
  virtual bool DrawText(const std::string& font, float scale, float x, float y, const std::string& text, uint32_t flags,
                        uint32_t colour, sScriptRect* drawn) = 0;
  // Each queues one quad of the texture and, with alphaBlend, gives its
  // sprite blend mode 1; bounds gets the quad's rectangle. False when
  // nothing was queued.
  virtual bool AddFullscreenQuad(cTexture* texture, bool alphaBlend, sScriptRect* bounds) = 0;
  virtual bool AddTextureQuad(float x, float y, uint32_t flags, float scale, uint32_t colour, cTexture* texture,
                              bool alphaBlend, sScriptRect* bounds) = 0;
  virtual bool AddQuad(float left, float top, float right, float bottom, uint32_t colour, cTexture* texture,
                       bool alphaBlend, sScriptRect* bounds) = 0;
};

// The local scoreboard and the achievements.
class iScriptScores {
 public:
  virtual ~iScriptScores() = default;
  // The current board's entry at rank (from 0); an empty entry has the
  // score -1. False, and nothing written, outside the board.
  virtual bool GetMedalName(int32_t rank, std::string* name, int64_t* score) = 0;
  // Raises the named achievement's progress (percent, clamped to 0..100;
  // lower or equal values change nothing). False when no achievement has
  // the name.
  virtual bool SetAchievementProgress(const std::string& name, float percent) = 0;
};

// The developer's web server, which shows the running script.
class iScriptDebugServer {
 public:
  virtual ~iScriptDebugServer() = default;
  virtual void SetCurrentScript(XMLEventBase* script) = 0;
};

// The process-wide services; app/ fills them at start-up. A script copies
// them when it is made.
struct sScriptServices {
  iScriptSound* sound = nullptr;
  iScriptSprites* sprites = nullptr;
  iScriptScores* scores = nullptr;
  iScriptDebugServer* debugServer = nullptr;
};

sScriptServices& GetScriptServices();

}  // namespace zqv
