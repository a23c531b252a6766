// The front end's arcade input (frontend/arcade_input.cpp): this frame's
// controls polled into the run values, from the given devices or the
// kernel's form, made at the first poll.
#pragma once

#include <memory>

namespace zqv {

class antMenu;
class ArcadeDevices;

class cMenuArcadeInput {
 public:
  explicit cMenuArcadeInput(antMenu& menu);
  cMenuArcadeInput(const cMenuArcadeInput&) = delete;
  cMenuArcadeInput& operator=(const cMenuArcadeInput&) = delete;
  ~cMenuArcadeInput();

  // This frame's arcade controls into the run values' input.
  void pollArcadeInput();

 private:
  antMenu& menu_;
  std::unique_ptr<ArcadeDevices> kernelDevices;  // made by the first poll without arcadeDevices
  ArcadeDevices* arcadeDevices = nullptr;        // the kernel's input when null
};

}  // namespace zqv
