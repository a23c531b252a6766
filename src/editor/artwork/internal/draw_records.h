// The artwork editor's per-draw shader values: the values kept for each
// draw key and shader, applied by the shader callback when a draw carrying
// that key is made, and the shaders that were given the editor as callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/vector.h"

namespace zqv {

class cEditor2;
struct sUniformOverride;

class cArtworkDrawRecords {
 public:
  using Records = std::unordered_map<std::string, std::vector<sUniformOverride>>;

  cArtworkDrawRecords();
  ~cArtworkDrawRecords();

  // Key -1 sets the value at once (and drops the shader's callback); any
  // other key keeps it for the draws carrying that key, which the callback
  // applies.
  void setInt(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform, int32_t value);
  void setFloat(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform, float value);
  void setFloat4(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform, const VECTOR4& value);
  // The values recorded for the draw under the shader's name (none below 1).
  void apply(cEditor2& ed, int32_t key, const std::string& shaderName);
  // The lists emptied (they keep their room for the next frame's records).
  void clear();
  // Every shader still calling back into the editor forgets it.
  void dropShaderCallbacks(cEditor2& ed);

  // The values kept, by draw key and shader name.
  const Records& overrides() const { return uniformOverrides; }

 private:
  // type: 0 one int, 1 one float, 2 four floats.
  template <class Apply>
  void setOrKeep(cEditor2& ed, int32_t key, const char* shaderName, const char* uniform, int32_t type,
                 const void* value, size_t bytes, Apply&& apply);

  Records uniformOverrides;
  std::string overrideKey;  // scratch for the records' map key
  // The shaders given the editor as callback.
  std::vector<std::string> callbackShaders;
};

}  // namespace zqv
