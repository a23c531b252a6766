// The steps of the editor's drawPolygons: the pass's playfield and outline;
// one entry's meshes, shader, placement, values and draws; the meshes no
// draw used; and the pick colours of the polygon ids.
#pragma once

#include <cstdint>

namespace zqv {

class cEditor;
struct sPolyEntry;
// One drawPolygons call and one entry's draw (editor_compose.cpp).
struct sComposePass;
struct sComposeEntry;

class cEditorCompose {
 public:
  // The pick colour of a polygon id: seven bits of it in each of red, green
  // and blue, every channel odd, alpha 0xFF.
  static uint32_t polyPickColor(int32_t polyID);
  // The polygon id a pick colour (0xRRGGBB) encodes: seven bits a channel.
  static int32_t polyIdOfPick(uint32_t rgb);

  static bool prepareComposePass(cEditor& s, sComposePass& compose, const char* placeId);
  static void composeEntry(cEditor& s, const sComposePass& compose, sPolyEntry& entry);
  static void drawComposeOutline(cEditor& s, const sComposePass& compose);
  static void releaseUnusedMeshes(cEditor& s, uint32_t stamp);

 private:
  static void buildEntryMeshes(cEditor& s, sPolyEntry& entry, sComposeEntry& draw);
  static void buildEntryShape(cEditor& s, sPolyEntry& entry, sComposeEntry& draw);
  static void chooseEntryShader(cEditor& s, const sComposePass& compose, sComposeEntry& draw);
  static void placeEntry(const sComposePass& compose, sPolyEntry& entry, sComposeEntry& draw);
  static void setEntryUniforms(cEditor& s, const sComposePass& compose, const sPolyEntry& entry, sComposeEntry& draw);
  static void renderEntry(cEditor& s, const sComposePass& compose, const sPolyEntry& entry, sComposeEntry& draw);
};

}  // namespace zqv
