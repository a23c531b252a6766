// The atlas generator: lays named rectangles (plain sizes, or images taken
// from textures, trimmed of their transparent border, identical ones shared)
// out in bins of at most 8192 x 8192 pixels, answers where each name landed,
// and can draw each bin into a render target and save it as an atlas
// description with its texture. The layout runs on any thread; Build and
// Save draw and read the GPU and belong on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw2d/rect_pack.h"

namespace zqv {

class cTexture;
class cRenderTarget;
class cXMLWriter;

class cAtlasMapGen {
 public:
  static constexpr int32_t kMaxSide = 8192;

  explicit cAtlasMapGen(int32_t border);
  // The last build's render targets are not handed back.
  ~cAtlasMapGen();
  cAtlasMapGen(const cAtlasMapGen&) = delete;
  cAtlasMapGen& operator=(const cAtlasMapGen&) = delete;

  // Empties the rectangles (and drops them from the bins); trim boxes,
  // checksums and outputs stay.
  void Clear();
  // A rectangle of (int)(width + 2 border) x (int)(height + 2 border).
  void AddRect(const std::string& name, float width, float height);
  // Adds the texture's image under its name (trimmed to its opaque pixels
  // with trim); an image identical to one added before shares its
  // rectangle. The result is the texture's unlock result.
  bool AddTexture(cTexture* texture, bool trim);
  void RemoveTexture(cTexture* texture);

  // False when a rectangle is longer than 8192 either way (no bin then).
  bool Pack(bool allowTurning);
  bool PackAndBuild(bool allowTurning, bool powerOfTwo, bool square, bool fixedSize, float fixedWidth,
                    float fixedHeight);

  // (0, 0) for an index outside the bins.
  std::array<float, 2> GetBinSize(int32_t bin) const;
  // x + border, y + border, w - border, h - border of the first rectangle
  // of the name (w, h its size as placed), and its bin; zeros and -1 when
  // no rectangle has the name.
  std::array<float, 4> GetPixelRect(const std::string& name, int32_t* bin) const;
  // The same divided by the bin's size and clamped to 0..1.
  std::array<float, 4> GetUVRect(const std::string& name, int32_t* bin) const;

  // Draws one render target per bin (output size: the fixed one, or the
  // bin's rounded up to a power of two and/or made square).
  void Build(bool powerOfTwo, bool square, bool fixedSize, float fixedWidth, float fixedHeight);
  // Writes "<base>.xml" and "<base>.tga" (then "<base>_01", ...) per output
  // into the save folder.
  void Save(const std::string& baseName, float width, float height);
  // The atlas description of one bin (an empty document for another index).
  std::string WriteXml(std::string& out, const std::string& textureId, float width, float height, int32_t bin) const;
  void WriteItem(cXMLWriter& writer, const sPackRect& rect, const std::string& itemName,
                 const std::string& sourceName) const;
  // The colour texture of an output of the last build; null for any other
  // index.
  cTexture* GetOutputTexture(int32_t index) const;

  const std::vector<sPackBin>& GetBins() const { return m_bins; }
  size_t GetRectCount() const { return m_rects.size(); }
  // Trim box of an added image: min x, min y, max x, max y; false when none.
  bool GetTrimBox(const std::string& name, std::array<float, 4>* box) const;
  int32_t GetBorder() const { return m_border; }

 private:
  const sPackRect* FindPlaced(const std::string& name, int32_t* bin) const;
  void DropFromBins(const sPackRect* rect);

  std::list<sPackRect> m_rects;  // in the order added; addresses stay put
  std::vector<sPackBin> m_bins;
  std::list<std::string> m_names;  // the names the rectangles point to
  std::unordered_map<std::string, std::array<float, 4>> m_trimBoxes;
  std::multimap<uint32_t, std::string> m_imagesByChecksum;
  std::unordered_map<std::string, uint32_t> m_checksumByName;
  int32_t m_border = 0;
  std::vector<cRenderTarget*> m_outputs;
  std::unordered_map<int32_t, size_t> m_outputsByIndex;
};

}  // namespace zqv
