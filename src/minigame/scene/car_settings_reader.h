// The text of a car settings file: one child element of the root per
// parameter, named by its key (any letter case), its text a decimal.
#pragma once

#include <string>

#include "minigame/components/car_tuning.h"

namespace zqv {

// Fills the fields the document names and can convert; false, nothing
// changed, when the text is no XML document. A UTF-8 byte-order mark is
// skipped.
bool readCarSettings(std::string text, CarTuning& into);

}  // namespace zqv
