#include "minigame/systems/editor_input.h"

#include "kernel/controll.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

cXControll* kernelInput() {
  cXKernel* kernel = GetKernel();
  return kernel != nullptr ? kernel->m_controll : nullptr;
}

}  // namespace

int32_t KernelEditorInput::keyState(int32_t key) {
  cXControll* input = kernelInput();
  return input != nullptr ? input->GetKeyState(key) : 8;
}

bool KernelEditorInput::mouseButtonDown(int32_t button) {
  cXControll* input = kernelInput();
  return input != nullptr && input->IsMouseButtonDown(button);
}

float KernelEditorInput::pointerX() {
  cXControll* input = kernelInput();
  return input != nullptr ? input->GetPointerPosition().x : 0.0f;
}

float KernelEditorInput::pointerY() {
  cXControll* input = kernelInput();
  return input != nullptr ? input->GetPointerPosition().y : 0.0f;
}

}  // namespace zqv
