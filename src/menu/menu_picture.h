// A stand-in for the menu's dialogs: until the dialog UI draws the main
// menu, its frame shows one picture from the content package,
// "texture/menu/splash", stretched over the whole window with the
// "standard" shader.
#pragma once

#include <memory>

namespace zqv {

class cXKernel;
class cTexture;
class cVertexBuffer;
class cIndexBuffer;
class cDrawBuffer;

class cMenuPicture {
 public:
  explicit cMenuPicture(cXKernel* kernel);
  ~cMenuPicture();
  cMenuPicture(const cMenuPicture&) = delete;
  cMenuPicture& operator=(const cMenuPicture&) = delete;

  // Draws into the current target of a started frame. The texture is asked
  // for once; false when there is no picture, shader or device.
  bool Draw();
  cTexture* GetTexture() const { return m_texture; }

 private:
  bool MakeQuad();

  cXKernel* m_kernel = nullptr;
  cTexture* m_texture = nullptr;  // holds one reference
  bool m_asked = false;
  std::unique_ptr<cVertexBuffer> m_vertices;
  std::unique_ptr<cIndexBuffer> m_indices;
  std::unique_ptr<cDrawBuffer> m_draw;
};

}  // namespace zqv
