#include "online/video_ads.h"

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/platform_helpers.h"
#include "kernel/sleep.h"
#include "kernel/thread_task.h"

namespace zqv {

void cUnityADS::ShowVideo() {
  XThreadTask::StartWorker([] { SleepMs(kDelayMs); },
                           [] {
                             // The main thread waits here until the box is closed.
                             ShowMessageBox("showVideo", "cUnityADS", "OK", nullptr, nullptr, nullptr);
                             if (cXEventControl* screens = GetKernel()->m_eventControl)
                               screens->Broadcast(kRewardMessage);
                           });
}

}  // namespace zqv
