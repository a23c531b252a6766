// Values shared by the whole control framework. The dialog loader writes
// them from the root element of each dialog set; a later load changes them
// for every dialog already loaded.
#pragma once

#include "ui/dialog_geometry.h"

namespace zqv {

class cXKernel;
class cDialogSettings;

struct sDialogFrameworkSettings {
  bool useAtlas = false;                        // pictures are looked up in the atlases first; never set back
  bool ratioKeep = true;                        // text controls keep their font's ratio
  bool newStyle = false;                        // centred defaults, no alignment propagation
  int32_t alphaType = 1;                        // default blend mode of image sprites
  sDialogPoint referenceSize{1024.0f, 768.0f};  // the screen a layout was authored for
  cXKernel* kernel = nullptr;                   // set by the first control or by each load
  cDialogSettings* store = nullptr;             // the UI settings store, made by the first load
};

sDialogFrameworkSettings& GetDialogFrameworkSettings();

// The kernel the framework works with: the loader's, else the process kernel.
cXKernel* DialogKernel();

}  // namespace zqv
