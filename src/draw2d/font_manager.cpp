#include "draw2d/font_manager.h"

#include <algorithm>
#include <vector>

namespace zqv {

cManFont::cManFont() : cManagerThreadSafe<cFont>(COLLECT_FONTS) {}

cManFont::~cManFont() { Shutdown(); }

cFont* cManFont::CreateFont(const std::string& folder, const std::string& name) {
  cFont* font = nullptr;
  if (!BeginLoad(name, font, MANAGER_STATIC, [](cFont*) { return false; })) return font;
  font = new cFont(MANAGER_STATIC);
  // The search folders first, the caller's folder last.
  std::vector<std::string> folders = GetLoadFolders(folder);
  std::rotate(folders.begin(), folders.begin() + 1, folders.end());
  bool loaded = false;
  for (const std::string& from : folders) {
    if (font->Load(from, name)) {
      loaded = true;
      break;
    }
  }
  FinishLoad(folder, name, font, MANAGER_STATIC, 0, !loaded);
  return font;
}

cFont* cManFont::GetFirstFont() {
  cFont* first = nullptr;
  ForEach([&first](cFont* font) {
    first = font;
    return false;
  });
  return first;
}

}  // namespace zqv
