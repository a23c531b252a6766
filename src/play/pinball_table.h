// The table play screen, "game". It exists so that the start-up can register
// it and the loading screen can hand over to it; the table comes later.
#pragma once

#include "kernel/event_control.h"

namespace zqv {

class c_pinballtable : public iBaseEventEntry {
 public:
  explicit c_pinballtable(const char* name) : iBaseEventEntry(name) {}
  int Update() override;
};

}  // namespace zqv
