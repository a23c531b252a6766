#include "menu/loading_screen.h"

#include <cstring>
#include <string>

#include "draw2d/line_batch.h"
#include "draw2d/sprite_manager.h"
#include "gfx/screen_frame.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/named_signal.h"
#include "kernel/sleep.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "menu/front_end_vr.h"
#include "play/play_controls.h"
#include "play/table_catalogue.h"
#include "ui/dialog_base.h"
#include "ui/dialog_frame.h"

namespace zqv {

namespace {
const char* const kFromMenu = "fromMenu ";
const float kLoadingBudget = 1.0f / 60.0f;
}  // namespace

c_LoadingScreen::c_LoadingScreen(const char* name) : iBaseEventEntry(name) {}

c_LoadingScreen::~c_LoadingScreen() { StopLoader(); }

int c_LoadingScreen::Init() { return 0; }

void c_LoadingScreen::ServeLoaderSteps(cXKernel* kernel, double linger, double span) {
  cXClock* clock = kernel != nullptr ? kernel->m_clock : nullptr;
  XThreadTask& queue = XThreadTask::MainQueue();
  if (clock == nullptr || (span < 0.0 && queue.GetCount() == 0)) {
    XThreadTask::RunQueued(false);
    return;
  }
  const double deadline =
      XThreadTask::GetFrameStart() + (span >= 0.0 ? span : static_cast<double>(XThreadTask::GetBudget()));
  double lastStep = clock->ReadCounter();
  for (;;) {
    const double now = clock->ReadCounter();
    if (now + 0.001 >= deadline) break;
    if (queue.GetCount() > 0) {
      // Past the budget a budgeted pass runs one step a call; a pass given
      // its own span runs what is queued whole.
      XThreadTask::RunQueued(span >= 0.0);
      lastStep = clock->ReadCounter();
      continue;
    }
    if (now - lastStep > linger) break;
    SleepMs(0.1);
  }
  // What is left (and the completions of finished workers).
  XThreadTask::RunQueued(false);
}

int c_LoadingScreen::Enter() {
  cXClock* clock = GetKernel() != nullptr ? GetKernel()->m_clock : nullptr;
  if (clock != nullptr) clock->Reset();
  XThreadTask::SetBudget(kLoadingBudget);
  ShowPage();
  StopLoader();
  const std::string request = m_story ? std::string("changeNextTableT") : m_loadKey;
  m_loader =
      std::make_unique<XThread>([this, request](XThread_Data*) { SendTo("game", request.c_str()); }, nullptr, true);
  return 0;
}

int c_LoadingScreen::Update() {
  cXClock* clock = GetKernel() != nullptr ? GetKernel()->m_clock : nullptr;
  const float elapsed = clock != nullptr ? clock->GetElapsedTime() : 1.0f / 60.0f;
  if (clock != nullptr && clock->GetRawElapsedTime() > 1.0f / 30.0f) {
    XLog(LOG_INFO, "c_LoadingScreen", "FPS: %.1f", 1.0 / static_cast<double>(clock->GetRawElapsedTime()));
  }
  StepFadeHandOver(elapsed);
  // The frame's end runs the loader's queued main-thread steps.
  cXKernel* kernel = GetKernel();
  // Under a finished fade to black the page cannot be seen: drawing it would
  // only take the frame's task budget, measured from the frame's start, from
  // the load's GPU uploads.
  float colour[4];
  m_fade.GetColour(colour);
  const bool hidden = !m_fade.IsRunning() && colour[3] >= 1.0f;
  RunBlankScreenFrame(kernel, [this, kernel, elapsed, hidden] {
    // The steps the load waits on get the frame's budget before the page
    // is drawn too, not only at its end.
    ServeLoaderSteps(kernel, kHandOverLinger, hidden ? kBlackPassSpan : -1.0);
    DrawFrontEndDevices(kernel);
    if (!hidden) {
      UpdateAllDialogs(elapsed);
      // The dialogs queue their pictures as sprites.
      if (kernel != nullptr && kernel->m_manSprite != nullptr) kernel->m_manSprite->Render(true, false);
    }
    DrawSelectHighlight(m_fade);
  });
  if (m_loader != nullptr && m_loader->IsFinished()) {
    XThreadTask::SetBudget(-1.0f);
    XLog(LOG_INFO, "c_LoadingScreen", "Loaded [%s]", m_story ? "changeNextTableT" : m_loadKey.c_str());
    SwitchTo("game", 1);
    StopLoader();
  }
  return 0;
}

int c_LoadingScreen::Leave() {
  ShowControl(kPage, false);
  return 0;
}

void c_LoadingScreen::ShowPage() {
  // A story load learns its table on the loading thread: no title then.
  const int32_t index = m_story ? -1 : FindTableIndexByLoadKey(m_loadKey);
  if (cDialogBase* title = FindControl(kTitleText)) title->SetTextUtf8(index >= 0 ? GetTableInfo(index).title : "");
  if (cDialogBase* text = FindControl(kLoadingText)) text->SetTextUtf8("Loading");
  ShowControl(kPage, true);
}

int c_LoadingScreen::OnMessage(const char* text) {
  if (text == nullptr) return 0;
  if (std::strncmp(text, kFromMenu, std::strlen(kFromMenu)) == 0) {
    m_loadKey = text + std::strlen(kFromMenu);
    m_story = false;
    SwitchTo(GetName(), 0);
  } else if (std::strstr(text, "fromStory") != nullptr) {
    m_story = true;
    SwitchTo(GetName(), 0, 3);
  }
  return 0;
}

int c_LoadingScreen::Exit() {
  StopLoader();
  return 0;
}

void c_LoadingScreen::StopLoader() {
  if (m_loader == nullptr) return;
  // Leaving while a table still loads (the window closed): the load waits
  // for the fade and for work on the main thread, so answer both until it
  // ends, or the wait for it never returns.
  cNamedSignal* fade = GetNamedSignal("screenToBlack");
  while (!m_loader->IsFinished()) {
    const std::string state = fade->Get();
    if (state == "start" || state == "proccess") fade->Set("end");
    XThreadTask::RunQueued(true);
    SleepMs(1.0);
  }
  m_loader->Stop();
  m_loader.reset();
}

// The table load asks for a fade to black with "start" and waits for "end".
void c_LoadingScreen::StepFadeHandOver(float elapsed) {
  cNamedSignal* signal = GetNamedSignal("screenToBlack");
  if (signal->Get() == "start") {
    signal->Set("proccess");
    m_fade.SetFrom(0.0f, 0.0f, 0.0f, 0.0f);
    m_fade.SetTo(0.0f, 0.0f, 0.0f, 1.0f);
    m_fade.Reset();
    m_fade.Start();
    m_fadeToBlack = true;
  }
  if (!m_fadeToBlack) return;
  m_fade.Advance(elapsed * kFadeSpeed);
  if (!m_fade.IsRunning()) {
    m_fadeToBlack = false;
    signal->Set("end");
  }
}

}  // namespace zqv
