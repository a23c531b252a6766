// The artwork editor's lamp marks: the disc and ring meshes, a mark on every
// plain lamp of the table sized by the lamp sizes, and the measure of a lamp
// the sizes lack. What it keeps is the CPU copies of the lamp textures one
// drawing of the marks reads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor/artwork/artwork_editor.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cEditor2;
class cMesh;
class cTexture;

class cArtworkLampMarks {
 public:
  cArtworkLampMarks();
  ~cArtworkLampMarks();

  // The marks' disc "circleMesh<n>" and ring "ringMesh<n>", made once.
  void makeCircleMesh(cEditor2& ed, float radius, int32_t segments);
  void makeRingMesh(cEditor2& ed, float radius, int32_t segments);
  // A disc in the lamp border colour on every plain lamp of the table (a
  // ring around it with lampBorderEna), measuring and saving the lamps the
  // sizes lack. With a shader name that shader is the override meanwhile.
  void drawLampMarks(cEditor2& ed, const char* shaderName);
  // The opaque part of the lamp quad's texture.
  sLampSize measureLamp(cMesh* mesh);

  // The marks' settings: shown while lampBorderMode is on (the lamp
  // colour's mode), a ring with lampBorderEna, the disc's colour, the lamp
  // glow's colour, and each plain lamp's size by its order on the table.
  int32_t lampBorderMode = 0;
  int32_t lampBorderEna = 1;
  uint32_t lampBorderColor = 0xFFAAAAAAu;
  uint32_t lampGlowColor = 0xFF333333u;
  qvector<sLampSize> lampSizes;

 private:
  // The mark mesh of that name with room for the counts, made and prepared
  // once; null when it exists already or could not be made.
  static cMesh* newMarkMesh(cEditor2& ed, const std::string& name, uint32_t vertexCount, uint32_t indexCount);
  // The texture whose texels the measure reads: the lamp's own while it
  // keeps its pixels, else a CPU copy of its file (null when that fails).
  cTexture* lampTexels(cTexture* texture);

  // CPU copies of lamp textures read by one drawLampMarks call.
  std::map<cTexture*, std::unique_ptr<cTexture>> lampTexelCopies;
};

}  // namespace zqv
