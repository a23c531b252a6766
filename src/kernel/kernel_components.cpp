#include "kernel/kernel_components.h"

#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/window.h"

namespace zqv {

void RegisterKernelComponents(cXKernel* kernel) {
  if (kernel == nullptr) return;
  sKernelComponentFactory window;
  window.create = [](cXKernel* k) { k->m_window = new cXWindow(k); };
  window.destroy = [](cXKernel* k) {
    delete k->m_window;
    k->m_window = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_WINDOW, window);

  sKernelComponentFactory clock;
  clock.create = [](cXKernel* k) { k->m_clock = new cXClock(); };
  clock.destroy = [](cXKernel* k) {
    delete k->m_clock;
    k->m_clock = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_CLOCK, clock);

  sKernelComponentFactory input;
  input.create = [](cXKernel* k) { k->m_controll = new cXControll(k); };
  input.destroy = [](cXKernel* k) {
    delete k->m_controll;
    k->m_controll = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_CONTROLL, input);

  // The window's scroll, key, touch and button callbacks feed the input component.
  sWindowHooks windowHooks = cXWindow::GetHooks();
  windowHooks.keyEvent = [](cXKernel* k, int32_t key, bool pressed) {
    if (k != nullptr && k->m_controll != nullptr) k->m_controll->QueueKeyEvent(key, pressed);
  };
  windowHooks.addScroll = [](cXKernel* k, float x, float y) {
    if (k != nullptr && k->m_controll != nullptr) k->m_controll->AddScroll(x, y);
  };
  windowHooks.setTouch = [](cXKernel* k, int32_t slot, float x, float y) {
    if (k != nullptr && k->m_controll != nullptr) k->m_controll->SetTouch(slot, x, y);
  };
  windowHooks.releaseTouch = [](cXKernel* k, int32_t slot) {
    if (k != nullptr && k->m_controll != nullptr) k->m_controll->ReleaseTouch(slot);
  };
  windowHooks.queueMouseButton = [](cXKernel* k, int32_t button) {
    if (k != nullptr && k->m_controll != nullptr) k->m_controll->QueueMouseButton(button);
  };
  cXWindow::SetHooks(windowHooks);

  sKernelComponentFactory screens;
  screens.create = [](cXKernel* k) { k->m_eventControl = new cXEventControl(k); };
  screens.destroy = [](cXKernel* k) {
    // Screens may look at the controller while they exit; clear the field after.
    delete k->m_eventControl;
    k->m_eventControl = nullptr;
  };
  kernel->SetComponentFactory(CXKERNEL_FLAG_EVENTCONTROL, screens);

  sKernelHooks& hooks = kernel->Hooks();
  hooks.runMainLoop = [](cXKernel* k) {
    if (k->m_window != nullptr) k->m_window->MainLoop();
  };
  hooks.updateClock = [](cXKernel* k) {
    if (k->m_clock != nullptr) k->m_clock->Update();
  };
  hooks.frameTime = [](cXKernel* k) {
    return k->m_clock != nullptr ? static_cast<double>(k->m_clock->GetElapsedTime()) : 0.0;
  };
}

}  // namespace zqv
