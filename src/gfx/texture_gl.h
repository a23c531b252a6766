// The OpenGL side of one texture: the image records of its faces (one, or
// six for a cube), loaded from files or made empty, uploaded lazily into one
// OpenGL texture with its levels and sampling parameters, read back for the
// CPU, and its bindless handle. Loading never touches OpenGL; everything
// that does takes the render-device lock and runs on the thread that owns
// the context (without a current context it leaves its work pending).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device_resources.h"

namespace zqv {

class cGLCalls;
class cXKernel;
class cRenderTarget;
class cTexture_Plugin_Base;

// What happens to a texture's CPU pixels.
enum TEXTURE_MEM_TYPE : int32_t {
  TEXTURE_MEM_FREE = 0,  // freed after each upload
  TEXTURE_MEM_CPU = 1,   // kept and never uploaded
  TEXTURE_MEM_KEEP = 2,  // uploaded and kept
};

// File kinds tried by a texture load; 1 and 2 never load.
enum TEXTURE_FILE_KIND : int32_t {
  TEXTURE_FILE_DDS = 3,
  TEXTURE_FILE_PNG = 4,
  TEXTURE_FILE_TGA = 5,
  TEXTURE_FILE_HDR = 6,
};

class cTextureGL : public iResidentTexture {
 public:
  cTextureGL(cXKernel* kernel, const std::string& name, int32_t memoryType);
  ~cTextureGL() override;
  cTextureGL(const cTextureGL&) = delete;
  cTextureGL& operator=(const cTextureGL&) = delete;

  // One image file (folder + name + the kind's extension; folder "./" is
  // none) into the current face; 1 or 0.
  int32_t Load(const std::string& folder, const std::string& name, int32_t fileKind);
  // Faces name + "_c00" to "_c05"; stops at the first missing one, keeping
  // the faces read before it.
  int32_t LoadCube(const std::string& folder, const std::string& name, int32_t fileKind);
  // Empty images: format 5 six RGBA faces, 10 six 16-bit depth faces, any
  // other one face of that format.
  int32_t Create(int32_t format, int32_t width, int32_t height, const std::string& name);

  // The update step: a full upload when the pixels changed, else the
  // sampling parameters when they changed.
  void Upload();
  void GenerateMipmaps(bool force, bool apply);
  // Setters store their value; apply true also sets it on the GL texture,
  // apply false leaves it for the next Upload.
  void SetFilter(int32_t magnification, int32_t minification, bool apply);
  void SetWrap(int32_t mode, bool apply);
  void SetBaseLevel(int32_t level, bool apply);
  void SetAnisotropy(int32_t value, bool apply);
  // Linear filters and clamp to a border of the colour given (RGBA);
  // compare true also has a depth texture compare with the reference it is
  // sampled with (less or equal passes).
  void SetBorderSampling(const float border[4], bool compare, bool apply);

  // The level's CPU pixels (formats 1 to 4 are read back from the GL
  // texture first); null when already locked. Mode 2 or 3 marks the pixels
  // for upload at Unlock.
  uint8_t* Lock(int32_t mode, int32_t level);
  // Ends a lock; the previous mode.
  int32_t Unlock();
  // The pixel at (x, y) in pixels, red in the low byte: formats 1 to 3 from
  // the bound read framebuffer, format 0 from the CPU copy; otherwise 0.
  uint32_t GetPixel(float x, float y);
  // Writes the current face to folder + name (TGA or PNG). Always 0.
  int32_t Save(const std::string& folder, const std::string& name);

  uint64_t GetBindlessHandle();
  void MakeResident();
  void MakeNonResident() override;
  bool HasBindlessHandle() const { return m_bindlessHandle != 0; }

  uint32_t GetHandle() const { return m_glName; }
  int32_t GetWidth(int32_t level) const;
  int32_t GetHeight(int32_t level) const;
  int32_t GetBitsPerPixel() const;
  // The maximum level when it is not 0, else the current face's level count.
  int32_t GetLevelCount() const;
  bool IsCube() const { return m_faces.size() == 6; }

  int32_t GetMagFilter() const { return m_magFilter; }
  int32_t GetMinFilter() const { return m_minFilter; }
  int32_t GetWrap() const { return m_wrap; }
  int32_t GetBaseLevel() const { return m_baseLevel; }
  int32_t GetAnisotropy() const { return m_anisotropy; }
  int32_t GetMaxLevel() const { return m_maxLevel; }
  int32_t GetFileKind() const { return m_fileKind; }
  int32_t GetMemoryType() const { return m_memoryType; }
  int32_t GetLockMode() const { return m_lockMode; }
  bool IsPixelsDirty() const { return m_pixelsDirty != 0; }
  bool IsParametersDirty() const { return m_parametersDirty != 0; }
  bool IsMipmapsPending() const { return m_mipmapsPending != 0; }
  int32_t GetCurrentFace() const { return m_currentFace; }
  int32_t GetFaceCount() const { return static_cast<int32_t>(m_faces.size()); }
  cTexture_Plugin_Base* GetFace(int32_t face) const;
  // The render target that renders into this texture.
  cRenderTarget* GetOwnerTarget() const { return m_ownerTarget; }
  void SetOwnerTarget(cRenderTarget* target) { m_ownerTarget = target; }
  // GL_TEXTURE_CUBE_MAP for six faces, else GL_TEXTURE_2D.
  uint32_t GetTarget() const;

 private:
  class cBindScope;
  // The render device's calls (the process's real ones without a device).
  cGLCalls& GL() const;

  cTexture_Plugin_Base* CurrentRecord() const { return GetFace(m_currentFace); }
  void FullUpload();
  // The parameter steps below expect the texture bound to its target.
  void GenerateMipmapsBound(bool force);
  void ApplyFilters();
  void ApplyWrap();
  void ApplyAnisotropy();
  void ApplyBaseLevel();
  void ApplyCompare();
  void RemoveMemory();
  void DeleteGLTexture();
  int32_t BindlessKind() const;
  void SetResident(bool resident);
  // apply false marks the parameters for the next Upload; true runs step
  // with the texture bound, when it has a GL texture and a context.
  template <class Step>
  void ApplyNowOrLater(bool apply, Step&& step);

  cXKernel* m_kernel = nullptr;
  int32_t m_currentFace = 0;
  std::vector<std::unique_ptr<cTexture_Plugin_Base>> m_faces;
  int32_t m_lockMode = 0;
  int32_t m_fileKind = -1;
  int32_t m_memoryType = TEXTURE_MEM_FREE;
  uint8_t m_pixelsDirty = 0;
  // The CPU copy of level 0 came from the GPU: a later read lock reads the
  // texture again, so a render target's texture shows what was drawn since.
  uint8_t m_pixelsReadBack = 0;
  uint8_t m_parametersDirty = 0;
  // Mipmaps left for the next Upload by GenerateMipmaps without apply.
  static constexpr uint8_t kMipmapsAsked = 1;
  static constexpr uint8_t kMipmapsForced = 2;
  uint8_t m_mipmapsPending = 0;
  std::string m_name;
  uint64_t m_bindlessHandle = 0;
  uint32_t m_glName = 0;
  int32_t m_magFilter = 0;  // 0 linear, 1 nearest
  int32_t m_minFilter = 0;
  int32_t m_wrap = 1;  // 0 repeat, 1 clamp to edge, 2 mirrored repeat, 3 clamp to border
  // The border colour of wrap 3, and the depth compare (less or equal).
  float m_border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_compare = 0;
  int32_t m_baseLevel = 0;
  int32_t m_anisotropy = 1;
  int32_t m_maxLevel = 0;
  cRenderTarget* m_ownerTarget = nullptr;
};

}  // namespace zqv
