// The texture manager component; its resources come with the graphics core.
#pragma once

class cManTexture {
 public:
  cManTexture() = default;
  virtual ~cManTexture() = default;
  cManTexture(const cManTexture&) = delete;
  cManTexture& operator=(const cManTexture&) = delete;
};
