// The table's display: a 128 x 32 dot-matrix display (DMD) or a 512 x 256
// colour screen with a text layer (LCD). It keeps the table's animations,
// decides which one is on screen (current, next, idle and the LCD's
// transition), keeps the text message, and redraws itself into render
// targets of its own on the main thread after every rules step.
//
// Threads: the loading thread makes and loads it, the physics thread steps
// it and the table script drives it, the main thread redraws it. The
// playback and text fields are guarded by the display's own lock; script
// events the display raises are fired only once that lock is released,
// because the script thread already holds the script lock when it calls in.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw2d/sprite_manager.h"
#include "kernel/locks.h"
#include "script/script_links.h"

namespace tinyxml2 {
class XMLElement;
}

namespace zqv {

class cXKernel;
class cXD3D;
class cXClock;
class cManSprite;
class cManFont;
class cFont;
class cManSound;
class cManCamera;
class cVariableTable;
class cTexture;
class cShader;
class cRenderTarget;
class cObjectEntry;
class cObjectOptimization;
class cThreadPool;
class cDMDAnimation;
class cDMDScore;
class cDMDSettings;
class cDMDTextMessage;
class cDrawQueryList;

enum DMD_MODE : int32_t {
  DMD_MODE_DMD = 0,   // 128 x 32 dots
  DMD_MODE_NONE = 2,  // the table has no display
  DMD_MODE_LCD = 3,   // 512 x 256 colour screen with a text layer
};

// The LCD's transition between two animations.
enum DMD_TRANSITION : int32_t {
  DMD_TRANSITION_NONE = 0,
  DMD_TRANSITION_RUNNING = 1,  // before its switch point
  DMD_TRANSITION_SWITCHED = 2,
  DMD_TRANSITION_AGAIN = 3,  // switched, and one more was asked for
};

// An attribute as a float, 0 when absent or not a number; as text, empty
// when absent.
float ReadFloatAttribute(const tinyxml2::XMLElement* element, const char* name);
std::string ReadStringAttribute(const tinyxml2::XMLElement* element, const char* name);

class cDMD : public iScriptDisplay {
 public:
  using AnimationMap = std::map<std::string, std::unique_ptr<cDMDAnimation>>;
  // Where the display's script events go; the table script's callEvent
  // unless replaced.
  using EventSink = std::function<void(const std::string& name)>;

  // The guard of the playback and text fields. Nests on one thread; when
  // the outermost guard goes, the events queued meanwhile are fired with
  // the lock released.
  class cLock {
   public:
    explicit cLock(const cDMD* display);
    ~cLock();
    cLock(const cLock&) = delete;
    cLock& operator=(const cLock&) = delete;
    // False once the display is being destroyed: work queued for the main
    // thread checks it before touching the display.
    bool Alive() const;

   private:
    friend class cDMD;
    struct sShared;
    explicit cLock(std::shared_ptr<sShared> shared);
    std::shared_ptr<sShared> m_shared;
  };

  cDMD(cXKernel* kernel, XMLEventBase* script);
  ~cDMD() override;
  cDMD(const cDMD&) = delete;
  cDMD& operator=(const cDMD&) = delete;

  // One text of a text item, as cFont::DrawText takes it.
  struct sTextDraw {
    float x, y;
    float clip[4];  // left, top, right, bottom; -2, -2, 2, 2: none
    uint32_t flags;
    uint32_t colour;  // 0xAABBGGRR
    const std::u16string* text;
  };
  // Draws (or with flag 0x80 measures) a text item's text; the font's own
  // DrawText unless replaced (the tests record the calls).
  using TextDrawer = std::function<sScreenRect(cFont& font, const sTextDraw& draw)>;

  // --- loading (loading thread) ---
  // Reads folder + table + "_animation.xml": settings, animations, the idle
  // page (cDMDAnimationFile). False when the file is missing or does not
  // parse.
  bool LoadAnimations(const std::string& folder, const std::string& table);
  // A new animation of the display with its frames (cDMDAnimationFile).
  std::unique_ptr<cDMDAnimation> CreateAnimation(const std::string& id, const std::string& path,
                                                 const std::string& file, int32_t nframe, int32_t fps);
  void SetNoDisplay() { m_displayMode.store(DMD_MODE_NONE); }
  // Stores a top-level animation under its name and takes it over. A name
  // already taken raises the engine assertion; the later animation then
  // replaces the earlier one.
  void StoreAnimation(std::unique_ptr<cDMDAnimation> animation);
  // Makes the render targets on the main thread and returns once made.
  void CreateRenderTargets();

  // --- the rules step (physics thread; any thread) ---
  // Writes "colorDMD" and hands one redraw with dt to the main thread; dt 0
  // redraws without advancing. Takes the render-device lock, so callers do
  // not hold the script lock.
  void Update(float dt);

  // --- text message ---
  void ClearText() override;
  void SetText(const std::string& text) override;
  void SetTextAndNumber(const std::string& text, int32_t number) override;
  void SetTextNumberText(const std::string& text, int32_t number, const std::string& text2) override;
  // The message's text, number and variable.
  const cDMDTextMessage& TextMessage() const { return *m_textMessage; }

  // --- playback ---
  void PlayAnimation(const std::string& name) override;
  void SetIdleAnimation(const std::string& name) override;
  // Cuts a skippable current animation short ("dmd_" + name + "_dmdskip").
  void SkipAnimation() override;
  void StopAnimations() override;
  // A new game: stops the current animation quietly and shows "default".
  void ResetToIdle();
  void StartTransition();
  // A top-level animation by id; nested ones are not found.
  cDMDAnimation* FindAnimation(const std::string& name) const;
  cDMDAnimation* GetCurrentAnimation() const;
  bool GetCurrentAnimationInfo(std::string* name, int32_t* fps, float* elapsed) const override;
  cDMDAnimation* GetNextAnimation() const;
  cDMDAnimation* GetIdleAnimation() const;
  cDMDAnimation* GetTransitionAnimation() const;
  int32_t GetTransitionState() const;
  float GetPageTime() const;
  // a + (|v| mod (|b - a| + 1)) from the display's own generator.
  int32_t RandomInRange(int32_t a, int32_t b);

  // --- ball scores (script variables; cDMDScore) ---
  void AddBallScore(int64_t points, int32_t multiplier, bool force) override;
  // "DMD_BALL_SCORE[ball]", created when missing; ball 0 is the total.
  int64_t GetBallScore(int32_t ball);
  void ResetBallScores() override;
  void ShowBonusCount(int32_t multiplier) override;
  // The bonus count that the bonus pages show.
  const cDMDScore& Score() const { return *m_score; }

  // --- 3D model batches ---
  // Takes over the batcher of a model's animations.
  void StoreModelBatch(cObjectEntry* model, std::unique_ptr<cObjectOptimization> batch);
  // The batcher stored for the model, else the first whose generated
  // object is the model; null when none.
  cObjectOptimization* FindModelBatch(cObjectEntry* model) const;
  // Drops one reference of a model that has a batcher; the last one hands
  // the model to the object manager's clean-up and deletes the batcher.
  void ReleaseModel(cObjectEntry* model);
  // Whether a batcher is stored for the model itself (the display loaded it).
  bool HasModelBatch(cObjectEntry* model) const;

  // --- drawing (main thread) ---
  // A display model in the fixed 3D scene, through its batcher, into the
  // current target; nothing while the redraw does not draw.
  void DrawModel(cObjectEntry* model);
  void RedrawDMD(float dt);
  void RedrawLCD(float dt);
  // One poll of keypad plus, minus and multiply: step through the
  // animations as the idle page, or restart the idle page.
  void DebugKeys();

  // --- settings (the animation file) ---
  int32_t GetDisplayMode() const { return m_displayMode.load(); }
  void SetDisplayMode(int32_t mode) { m_displayMode.store(mode); }
  // Tint, text placement, sound channels, "colorDMD".
  cDMDSettings& Settings() { return *m_settings; }
  const cDMDSettings& Settings() const { return *m_settings; }
  // The colour display's hue (cDMDSettings::SetHue).
  void SetHue(float a, float s);

  // --- what the table and its screens read ---
  cXKernel* GetKernel() const { return m_kernel; }
  XMLEventBase* GetScript() const { return m_script; }
  const AnimationMap& GetAnimations() const { return m_animations; }
  cTexture* GetDotTexture() const { return m_dotTexture; }
  cTexture* GetDisplayTexture() const { return m_displayTexture; }
  cRenderTarget* GetDisplayTarget() const { return m_displayTarget; }
  cRenderTarget* GetTextLayerTarget() const { return m_textLayerTarget; }
  cShader* GetDMDShader() const { return m_dmdShader; }
  cShader* GetDMDBigShader() const { return m_dmdBigShader; }
  cShader* GetDMDLCDShader() const { return m_dmdLcdShader; }
  cShader* GetStandardShader() const { return m_standardShader; }
  cThreadPool* GetWorkerPool() const { return m_workerPool.get(); }
  cManSprite* GetSpriteManager() const { return m_sprites; }
  cManFont* GetFontManager() const { return m_fonts; }
  sScreenRect DrawText(cFont& font, const sTextDraw& draw) const;
  void SetTextDrawer(TextDrawer drawer) { m_textDrawer = std::move(drawer); }
  cManSound* GetSoundManager() const { return m_sound; }
  cVariableTable* GetVariables() const { return m_variables; }
  void SetEventSink(EventSink sink);

  // Queues a script event to fire once the display lock is released; the
  // caller holds it.
  void QueueEvent(const std::string& name) const;
  // Runs body on the main thread (at once when called there) with the
  // display lock held, unless the display is gone by the time it runs.
  // Drawing work takes the render device's lock first.
  void RunOnMainThread(std::function<void()> body, bool drawing = false) const;

 private:
  friend class cDMDAnimationFile;

  void CreateRenderTargetsNow();
  // Both redraws: the camera, the remembered target, the private sprite
  // layer; steps is the mode's own part, told whether it may draw.
  void Redraw(const std::function<void(bool drawing)>& steps);
  void ClearTarget(cRenderTarget* target, bool tinted);
  // Steps the debug cursor with the id under it as the idle page.
  void ShowDebugAnimation();
  void ReleaseShader(cShader*& shader);

  AnimationMap m_animations;
  AnimationMap::iterator m_debugCursor;
  cDMDAnimation* m_slots[2] = {nullptr, nullptr};  // [0] current, [1] next
  cDMDAnimation* m_idleAnimation = nullptr;
  cDMDAnimation* m_transitionAnimation = nullptr;
  int32_t m_transitionState = DMD_TRANSITION_NONE;

  cXKernel* m_kernel = nullptr;
  cTexture* m_dotTexture = nullptr;
  cTexture* m_displayTexture = nullptr;
  cRenderTarget* m_displayTarget = nullptr;
  cRenderTarget* m_textLayerTarget = nullptr;
  cXD3D* m_device = nullptr;
  cManSprite* m_sprites = nullptr;
  cManFont* m_fonts = nullptr;
  cManSound* m_sound = nullptr;
  cManCamera* m_camera = nullptr;
  cXClock* m_clock = nullptr;
  cVariableTable* m_variables = nullptr;
  cShader* m_dmdShader = nullptr;
  cShader* m_dmdBigShader = nullptr;
  cShader* m_dmdLcdShader = nullptr;
  cShader* m_standardShader = nullptr;
  XMLEventBase* m_script = nullptr;
  std::unique_ptr<cDMDSettings> m_settings;
  float m_pageTime = 0.0f;
  // Set at load; read by Update on the physics thread.
  std::atomic<int32_t> m_displayMode{DMD_MODE_DMD};
  std::unique_ptr<cDMDTextMessage> m_textMessage;
  std::unique_ptr<cDMDScore> m_score;
  int64_t m_randomState = 0;
  std::unordered_map<cObjectEntry*, std::unique_ptr<cObjectOptimization>> m_modelBatches;
  std::unique_ptr<cThreadPool> m_workerPool;
  bool m_debugLatch = false;  // one action per key press
  TextDrawer m_textDrawer;
  bool m_drawingNow = false;                        // inside a redraw that draws
  std::unique_ptr<cDrawQueryList> m_modelDrawList;  // the display models' draws, made on first use

  // The lock and the queued events, shared with work waiting on the main
  // thread so that it can tell whether the display still exists.
  std::shared_ptr<cLock::sShared> m_shared;
};

}  // namespace zqv
