// Compresses a rendered lightmap to DXT1 on the GPU: the "gpudxt" shader
// encodes each 4 x 4 block of the source as one texel (two 32-bit words) of
// a quarter-size integer target; the texels go into a pixel buffer and from
// there into the output texture as its compressed image, never through main
// memory. Sizes are whole multiples of 4. Main thread only.
#pragma once

#include <cstdint>

namespace zqv {

class cRenderTarget;
class cTexture;
class cXKernel;

class cGpuDxtCompressor {
 public:
  cGpuDxtCompressor(float width, float height);
  ~cGpuDxtCompressor();
  cGpuDxtCompressor(const cGpuDxtCompressor&) = delete;
  cGpuDxtCompressor& operator=(const cGpuDxtCompressor&) = delete;

  // Encodes the source into the block target, then Transfer.
  void Compress(cTexture* source);
  // The block target's words through the pixel buffer into the output's
  // compressed image (the target current for drawing stays).
  void Transfer();

  cTexture* GetOutputTexture() const { return m_output; }
  cRenderTarget* GetBlockTarget() const { return m_blockTarget; }
  int32_t GetBlocksWide() const { return static_cast<int32_t>(m_width * 0.25f); }
  int32_t GetBlocksHigh() const { return static_cast<int32_t>(m_height * 0.25f); }
  // Bytes of the compressed image: 8 a block.
  int32_t GetImageSize() const { return GetBlocksWide() * GetBlocksHigh() * 8; }

 private:
  float m_width = 0.0f;
  float m_height = 0.0f;
  cTexture* m_output = nullptr;
  cRenderTarget* m_blockTarget = nullptr;
  uint32_t m_pixelBuffer = 0;
  cXKernel* m_kernel = nullptr;
};

}  // namespace zqv
