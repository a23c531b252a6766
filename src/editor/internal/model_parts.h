// The parts of placed objects: each group's bases, the entry its option
// chooses and the groups its entries reference, as shared models loaded,
// placed, given their materials, measured and drawn; with the icon drawing
// flags and the depth of the reference walk.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "math/matrix.h"

namespace zqv {

class cEditor;
class cObjectEntry;
struct sLibraryEntry;
struct sLibraryGroup;

class cEditorModelParts {
 public:
  // Library references can name each other; their parts (and the panel's
  // reference walks) are followed this deep at most.
  static constexpr int32_t kMaxPartDepth = 8;

  explicit cEditorModelParts(cEditor& editor) : s_(editor) {}
  cEditorModelParts(const cEditorModelParts&) = delete;
  cEditorModelParts& operator=(const cEditorModelParts&) = delete;

  // The bases of the group (when drawBases is set) to loadPart with no
  // pattern, then the entry with the pattern given.
  void loadGroupParts(sLibraryGroup* group, const MATRIX4& placement, sLibraryEntry* entry, int32_t fileIndex,
                      const char* pattern);
  // The bases (when drawBases is set), then the place id's entry when it has one.
  void updateGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId);
  // The bases always, then the place id's entry when it has one.
  void drawGroupParts(sLibraryGroup* group, const MATRIX4& placement, const std::string& placeId);
  // The entry's model registered under its file, loaded from
  // "object/editor/" + path + "/" on first use; null when it cannot be had.
  cObjectEntry* getEntryModel(const sLibraryEntry& entry);
  void loadPart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, const char* pattern,
                int32_t fileIndex);
  void updatePart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, const std::string& placeId);
  // 0 when the model is missing.
  int32_t drawPart(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, const std::string& placeId);

  // out = T x placement, T centring the model's box in x and z.
  static MATRIX4* partMatrix(MATRIX4* out, const cObjectEntry* model, const MATRIX4& placement);
  // With a parent: the part turned by the parent's rotation in the frame of
  // its first mesh's base matrix.
  static MATRIX4* partDrawMatrix(MATRIX4* out, const cObjectEntry* model, const MATRIX4& placement,
                                 const MATRIX4* parent);
  // The part's box (min x, y, z, max x, y, z): its "reference" meshes and
  // the parts its references attach.
  void getPartBounds(sLibraryGroup* group, sLibraryEntry* entry, const MATRIX4& placement, float box[6]);
  void getAttachedBounds(cObjectEntry* parent, const std::pair<std::string, std::string>& attached, float box[6]);
  // The merged local boxes of the meshes named exactly "reference".
  static void getReferenceMeshBounds(const cObjectEntry* object, VECTOR3* minimum, VECTOR3* maximum);
  // Texture, shader and reflection cube of the meshes matching the pattern.
  void applyMaterial(cObjectEntry* object, const std::string& pattern, const std::string& setName,
                     const std::string& material, int32_t fileIndex, const std::string& placeId);
  // "txcoordOffs" of the callback text's shader (while refreshing),
  // "lightmap" and "lightmap_test".
  void setLightmapOffset(float x, float y, float z, float w);

  // Icon drawing flags: draw the references, draw the bases, draw only the
  // current group.
  uint8_t drawReferences = 1;
  uint8_t drawBases = 1;
  uint8_t drawCurrentGroupOnly = 0;

 private:
  cEditor& s_;
  const MATRIX4* referenceParent = nullptr;  // set only while references are drawn
  int32_t m_partDepth = 0;
};

}  // namespace zqv
