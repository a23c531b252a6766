// The font manager: every loaded font under its name. Fonts are created by
// name (from the search folders, then the caller's folder) and looked up by
// name from any thread; they are drawn on the main thread.
#pragma once

#include <string>

#include "draw2d/font.h"
#include "gfx/resource_manager.h"

namespace zqv {

class cManFont : public cManagerThreadSafe<cFont> {
 public:
  cManFont();
  ~cManFont() override;

  // The font of that name, loaded (as a static entry) when it is not
  // registered yet; null and "Failed %s" when no folder yields it. Two
  // threads asking for one name load it once.
  cFont* CreateFont(const std::string& folder, const std::string& name);
  // The first registered font, for the overlay's fallback; null when none.
  cFont* GetFirstFont();
};

}  // namespace zqv
