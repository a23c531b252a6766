#include "play/pinball_table.h"

#include "gfx/screen_frame.h"
#include "gfx/texture.h"
#include "kernel/kernel.h"
#include "table/table.h"

namespace zqv {

c_pinballtable::c_pinballtable(const char* name) : iBaseEventEntry(name) {}

c_pinballtable::~c_pinballtable() = default;

// No table yet: the frame only reads the input and clears the screen.
int c_pinballtable::Update() {
  RunBlankScreenFrame(GetKernel());
  return 0;
}

int8_t c_pinballtable::DecimalDigit(int64_t value, int32_t position) {
  static constexpr int64_t kPowers[11] = {1,         10,         100,         1000,         10000,      100000,
                                          1000000,   10000000,   100000000,   1000000000,   10000000000};
  if (position < 0 || position > 10) return 0;
  return static_cast<int8_t>(value / kPowers[position] % 10);
}

bool c_pinballtable::CompareTotals(const sResultPlayer& a, const sResultPlayer& b) { return a.total > b.total; }

void ReloadTextureImage(cTexture* texture, const char* imageName) {
  if (texture == nullptr || imageName == nullptr) return;
  texture->Reload(texture->GetFolder().c_str(), imageName, 0);
}

}  // namespace zqv
