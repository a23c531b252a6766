// The front end's arcade input: the devices a poll reads (the kernel's form
// unless others are given) and the poll into the run values.
#include "minigame/state/internal/arcade_input.h"

#include "minigame/state/ant_menu.h"
#include "minigame/state/arcade_controls.h"
#include "minigame/state/run_values.h"

namespace zqv {

cMenuArcadeInput::cMenuArcadeInput(antMenu& menu) : menu_(menu) {}

cMenuArcadeInput::~cMenuArcadeInput() = default;

void cMenuArcadeInput::pollArcadeInput() {
  if (arcadeDevices == nullptr && !kernelDevices) kernelDevices = makeKernelArcadeDevices();
  ArcadeDevices& devices = arcadeDevices != nullptr ? *arcadeDevices : *kernelDevices;
  FrontEndRunValues& run = menu_.runValues();
  zqv::pollArcadeInput(devices, run.input, run.arcadeSource, modeSettings().mode);
}

}  // namespace zqv
