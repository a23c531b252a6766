// One animation of the display: frames of a texture atlas (DMD) or a 3D
// model (LCD), with text items, nested animations, a sound, a script
// callback and a follow-up animation. The animation file fills the fields;
// the playback rules start, stop and restart it; the redraw advances and
// draws it through the two virtual operations.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dmd/dmd_text_item.h"
#include "kernel/locks.h"

namespace zqv {

class cDMD;
class cAtlasMap;
class cObjectEntry;

// What Update reports.
enum DMD_EVENT_BIT : uint32_t {
  DMD_EVENT_SWITCHED = 2,  // together with the switch point
  DMD_EVENT_ENDED = 4,
  DMD_EVENT_SWITCH = 8,  // a transition reached its switch point
};

// How the redraw asks an animation to advance.
enum DMD_UPDATE_FLAG : int32_t {
  DMD_UPDATE_CURRENT = 0,
  DMD_UPDATE_IDLE = 2,  // never ends by itself
  DMD_UPDATE_TRANSITION = 4,
};

class cDMDAnimation {
 public:
  explicit cDMDAnimation(cDMD* owner);
  // Waits for a model job still running, deletes the children and drops
  // the atlas and model references.
  virtual ~cDMDAnimation();
  cDMDAnimation(const cDMDAnimation&) = delete;
  cDMDAnimation& operator=(const cDMDAnimation&) = delete;

  // Plays from the first frame: picks a sound source among the display's
  // channels and has the sound played on the main thread.
  void Start();
  // Only for a playing animation: fades its sound when asked, rewinds it
  // and its children and, when asked, fires its callback event.
  void Stop(bool fire, bool fade);
  // Back to the first frame without stopping.
  void Restart();
  // The main-thread half of Start.
  void PlaySound();
  // A random animation name of the model's library (an "_out" transition
  // part as its "_in" part, a "loop" ending cut); without once, up to five
  // tries for one other than the last pick.
  std::string PickModelAnimation(bool once);
  // Blocks until every model job this animation posted has run.
  void WaitModelJobs();

  // Draws the text items into the current target (the LCD text layer).
  virtual void DrawTextLayer(float dt);
  // Advances by dt and queues this step's drawing on the display's sprite
  // layer; returns DMD_EVENT_BIT values.
  virtual uint32_t Update(float dt, int32_t flags);

  // The frame number shown at the current time, 1-based (the atlas item
  // "<atlas>_%03d"); 0 when there are no frames.
  int32_t FrameNumber() const;

  // Fields, set by the animation file (and the tests) before playing.
  cSemaphore modelSemaphore;  // count 1: the model job and the destructor take turns
  uint8_t finishReported = 0;
  uint8_t playing = 0;
  std::string lastPick = std::string(1, '\xFF');  // no model animation yet
  cDMD* owner = nullptr;
  std::vector<sDMDTextItem> textItems;
  std::vector<std::unique_ptr<cDMDAnimation>> children;
  cAtlasMap* atlas = nullptr;     // one reference held
  cObjectEntry* model = nullptr;  // one reference held
  int32_t soundSource = -1;
  std::string name;
  std::string sound;
  std::string callback;
  std::string next;
  int32_t randomSFX = 0;
  int32_t inverse = 0;
  int32_t frameCount = 0;
  int32_t fps = 0;
  float delayFrames = 0.0f;  // fps x delay: the hold after the last pass
  int32_t playCount = 0;
  int32_t priority = 0;
  float time = 0.0f;
  uint8_t showOriginal = 0;
  uint8_t skipable = 0;
  float holdFrames = 0.0f;
  uint8_t showRemaining = 0;

 private:
  uint32_t UpdateAtlas(float dt, int32_t flags);
  uint32_t UpdateTextCopy(float dt, int32_t flags);
  // The 3D model: drawn, its animation stepped to "_loop" or the transition's
  // "_out" part, the skeleton advanced by a job on the display's pool.
  uint32_t UpdateModel(float dt, int32_t flags);
  // Start's model step: a random animation from its first frame, once.
  void StartModel();
  void PostModelJob(float dt);
  // Queues atlas frame n over the whole target.
  void QueueFrame(int32_t frame);
  // The frame index since the start: time / (1 / fps), 0 without fps.
  int32_t FrameIndex() const;
  int32_t PickSoundSource() const;
  bool SoundIsOff() const;

  // Model jobs posted and not yet run: the animation outlives them all.
  std::mutex m_jobMutex;
  std::condition_variable m_jobsDone;
  int32_t m_pendingJobs = 0;
};

}  // namespace zqv
