// The loading screen, "loading". Told what to load ("fromMenu " and a load
// key, or "fromStory"), it becomes current, runs the load on its own thread
// (the thread hands the request to "game") and, once the thread has ended,
// switches to "game". It also fades to black for the table load through the
// "screenToBlack" signal. While current it shows its page of the menu's
// dialog set: the table's title and "Loading".
#pragma once

#include <memory>
#include <string>

#include "draw2d/screen_fade.h"
#include "kernel/event_control.h"

namespace zqv {

class XThread;
class cXKernel;

class c_LoadingScreen : public iBaseEventEntry {
 public:
  explicit c_LoadingScreen(const char* name);
  ~c_LoadingScreen() override;

  int Init() override;
  int Enter() override;
  int Update() override;
  int Leave() override;
  int OnMessage(const char* text) override;
  int Exit() override;

  // The frame's main-thread task pass, within its budget. The loader hands
  // many steps over one at a time, each waited for (the ball skins, the
  // render targets): once a step ran, the pass keeps serving while the next
  // ones follow within a moment, instead of leaving each to wait for a
  // whole frame to be drawn. A pass that finds nothing queued returns at
  // once. linger: how long it waits for the next step once one ran.
  // span: how long after the frame's start the pass may run; below 0 the
  // frame's task budget. Under the finished black fade nothing on screen
  // moves, so the load's uploads get kBlackPassSpan of each frame, as a bare
  // load's main thread would give them, rather than one budget between
  // black frames; such a pass also waits linger for a first step.
  static constexpr double kHandOverLinger = 0.002;
  static constexpr double kBlackPassSpan = 0.1;
  static void ServeLoaderSteps(cXKernel* kernel, double linger = kHandOverLinger, double span = -1.0);

  const std::string& GetLoadKey() const { return m_loadKey; }
  bool IsStoryLoad() const { return m_story; }
  bool IsLoading() const { return m_loader != nullptr; }
  cScreenFade& GetFade() { return m_fade; }

  // The page and its two texts in the menu's dialog set.
  static constexpr const char* kPage = "loading_page";
  static constexpr const char* kTitleText = "loading_title";
  static constexpr const char* kLoadingText = "loading_text";

  // The whole fade takes 1 / kFadeSpeed seconds. The table is loaded by
  // then and only its uploads wait for black, so the fade is kept short.
  static constexpr float kFadeSpeed = 4.0f;

 private:
  void StopLoader();
  void ShowPage();
  void StepFadeHandOver(float elapsed);

  std::string m_loadKey;
  bool m_story = false;
  std::unique_ptr<XThread> m_loader;
  cScreenFade m_fade;
  bool m_fadeToBlack = false;  // a fade asked for through "screenToBlack" is running
};

}  // namespace zqv
