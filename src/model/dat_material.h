// One material of a model's ".mat" file: a name and the texture names of
// slots 0 to 3, in a singly linked list that lives while one model is read
// (or written). The MAT file itself is read and written by cDATObject.
//
// MAT file, little-endian: "AHMF0001", then records up to the end of the
// file: a 32-bit name length, the name, a 32-bit texture-name length, the
// texture file name (it may carry a folder and an extension).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zqv {

class cTexture;

struct cDatMaterial {
  static constexpr int32_t kSlots = 4;

  // Logs "Init cDatMaterial" (TRACE).
  cDatMaterial();
  // Frees the records behind this one, one after the other (a long list
  // must not recurse).
  ~cDatMaterial();
  cDatMaterial(const cDatMaterial&) = delete;
  cDatMaterial& operator=(const cDatMaterial&) = delete;

  // The first record from this one on whose name equals text up to the first
  // zero byte of each; nameless records are skipped. Null when none.
  cDatMaterial* Find(const char* text);
  // The name, or null for a record whose name length was 0.
  const char* GetName() const { return name.get(); }
  void SetName(const std::string& text);

  // Slot 0 the diffuse texture, slot 1 the normal map named after it, 2 and 3
  // empty; no extension.
  std::string textureNames[kSlots];
  std::unique_ptr<char[]> name;
  std::unique_ptr<cDatMaterial> next;
  // Resolved by the first mesh bound to the material; not counted (each mesh
  // holds its own reference).
  cTexture* cachedTextures[kSlots] = {};
};

// Slot 0 and slot 1 from a texture file name as the MAT reader derives them:
// the extension goes, and a name holding "_diffuse" gives the normal map
// (the text before its last "_diffuse", then "_normal").
void DeriveTextureNames(const std::string& fileName, std::string* diffuse, std::string* normal);
// The text without everything from its last "." on.
std::string CutExtension(const std::string& text);

}  // namespace zqv
