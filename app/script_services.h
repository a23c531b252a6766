// The script's view of the engine parts above it.
#pragma once

#include <memory>

namespace zqv {

class iScriptScores;
class iScriptSound;
class iScriptSprites;

// The table script's services (sound, fonts and sprites, scores and
// achievements) over the kernel's components, looked up at each call. Made,
// it fills the script's services; going, it takes them out again.
class cScriptServiceSet {
 public:
  cScriptServiceSet();
  ~cScriptServiceSet();
  cScriptServiceSet(const cScriptServiceSet&) = delete;
  cScriptServiceSet& operator=(const cScriptServiceSet&) = delete;

 private:
  std::unique_ptr<iScriptSound> m_sound;
  std::unique_ptr<iScriptSprites> m_sprites;
  std::unique_ptr<iScriptScores> m_scores;
};

}  // namespace zqv
