// The artwork editor's group textures: every group drawn into its cover's
// target ("rtg_playfield_nodel_<cover>", kept for the table after the
// editor), the cube-ball composite, the pick and visibility passes, and the
// targets put on the table's covers. What it keeps is the targets made, the
// ones cleared this frame, the playfield pass's draw list and the
// playfield's own texture name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/draw_query_list.h"

namespace zqv {

class cEditor2;

class cArtworkGroupTextures {
 public:
  cArtworkGroupTextures();
  ~cArtworkGroupTextures();

  // The group's cover text (its own key until covers share textures).
  static std::string groupCover(const cEditor2& ed, const std::string& key);
  // The target of the cover text, made on first use (none for "").
  std::string groupTarget(cEditor2& ed, const std::string& text);
  void renderGroupTextures(cEditor2& ed);
  void renderRainbowTextures(cEditor2& ed);
  void renderPlayfieldGroup(cEditor2& ed, const std::string& key, const std::string& cover, int32_t rainbowOnly);
  void renderCoverGroup(cEditor2& ed, const std::string& key, const std::string& cover, int32_t rainbowOnly);
  void renderCubeBall(cEditor2& ed);
  void renderPickPass(cEditor2& ed);
  void renderMaskPass(cEditor2& ed, int32_t flat);
  // Every group's cover text: its own key, or that of the first earlier
  // cover whose mesh shows the same texture (one target for both).
  void linkCoverLayers(cEditor2& ed);
  void rememberPlayfieldTexture(cEditor2& ed);
  void applyArtworkTargets(cEditor2& ed);

  const std::vector<std::string>& targets() const { return groupTargets; }
  const std::vector<std::string>& cleared() const { return clearedTargets; }
  // The playfield's own texture, remembered before the artwork replaces it.
  const std::string& rememberedPlayfieldTexture() const { return playfieldTexture; }

 private:
  // Every group but "000" into its target (rainbows only with the flag).
  void renderGroups(cEditor2& ed, int32_t rainbowOnly);

  std::vector<std::string> groupTargets;
  std::vector<std::string> clearedTargets;
  // The draw list the playfield group pass collects into; the pass installs
  // it as the capture list and takes it out again.
  cDrawQueryList textureList;
  std::string playfieldTexture;
};

}  // namespace zqv
