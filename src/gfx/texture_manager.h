// The texture manager: textures by name, loaded from files or made in memory,
// shared by reference count (see resource_manager.h).
#pragma once

#include <cstdint>
#include <string>

#include "gfx/resource_manager.h"
#include "gfx/texture.h"

namespace zqv {

class cManTexture : public cManagerThreadSafe<cTexture> {
 public:
  cManTexture();
  ~cManTexture() override;

  // GetOrLoad with the name as file name and key.
  cTexture* Get(const std::string& folder, const std::string& name, int32_t loadFlags, int32_t kind, bool cube);
  // The play screen's form: a cube texture of kind 1, no load flags.
  cTexture* Get(const std::string& folder, const std::string& name) { return Get(folder, name, 0, 1, true); }
  // The texture registered under key, or one loaded from the file name in
  // folder and then in each search folder; null when none yields it.
  cTexture* GetOrLoad(const std::string& folder, const std::string& fileName, const std::string& key, int32_t loadFlags,
                      int32_t kind, bool cube);
  // The texture registered under name when it has this size; otherwise a new
  // empty one (a registered one of another size is replaced and lives on
  // until unreferenced).
  cTexture* Create(const std::string& name, int32_t format, int32_t width, int32_t height, int32_t kind);
  // The largest texture edge in pixels for the render device's device id; 0
  // when that device has no limit entry. On a PC the OpenGL limit, asked
  // again until it answers non-zero. Main thread (the OpenGL context's).
  int32_t GetMaxTextureSize();

 protected:
  void OnDelete(cTexture* texture) override;

 private:
  int32_t m_glMaxTextureSize = 0;
};

}  // namespace zqv
