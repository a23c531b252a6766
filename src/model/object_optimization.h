// The batcher: meshes of any number of object entries that can be drawn with
// the same render settings are merged into a few large meshes of one
// generated object entry, each drawn with one call.
//
// Three kinds of batch:
// - baked (the default): member vertices are moved into the world with
//   their member matrix and carry the member's opacity as colour;
// - dynamics: vertices stay in their own space and carry their member index
//   (tangent x = index / 255); a shader variant places them every frame from
//   the member arrays that `update` fills, so members move and fade without
//   a rebuild;
// - multimaterial: up to 32 slot-0 textures per batch, each vertex carrying
//   its texture's index (tangent y = index / 255) for a bindless variant.
//
// Calling order: construct, set the mode fields, add meshes, generate (which
// gives the batches their shader variants), then per frame `update` when
// members move and `render`; `release` or the destructor at unload. The
// source meshes and their entries must outlive the batcher. There is no lock:
// each buffer is locked on its own, and owners never generate a batcher
// while it is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/matrix.h"

namespace zqv {

class cMesh;
class cObjectEntry;
class cShader;
class cTexture;

struct sOptimizationMember {
  cMesh* mesh = nullptr;     // not owned: it stays in its own entry
  MATRIX4 matrix;            // places the mesh's vertices in the world
  int32_t textureIndex = 0;  // of its slot-0 texture in its batch (multimaterial)
};

// The per-member arrays of one batch that its dynamics variant reads, one
// element per member in batch order.
struct sOptimizationInstances {
  std::vector<MATRIX4> instanceMatrices;
  std::vector<float> instanceOpacities;    // may be empty
  std::vector<std::string> instanceNames;  // not read when drawing
};

// One generated mesh and its members in batch order.
struct sOptimizationGroupEntry {
  std::vector<sOptimizationMember*> members;
  cMesh* mesh = nullptr;
};

class cObjectOptimization {
 public:
  static constexpr int32_t kDefaultMaxMembers = 1024;
  // The bindless sampler table of a multimaterial variant.
  static constexpr int32_t kMaxTextures = 32;
  // Where update moves hidden members when they stay in their batch.
  static constexpr float kHiddenPosition = -10000.0f;

  // batchNumber -1 accepts every mesh; otherwise only meshes whose
  // Optimized word equals it.
  explicit cObjectOptimization(int32_t batchNumber);
  ~cObjectOptimization();
  cObjectOptimization(const cObjectOptimization&) = delete;
  cObjectOptimization& operator=(const cObjectOptimization&) = delete;

  // --- members ---
  // Every mesh of the entry's list that passes the batch-number test; null
  // adds nothing.
  void addObject(cObjectEntry* entry);
  void addMesh(cMesh* mesh);
  // Every member with a parent entry gets its world placement again.
  void updateMatrices();
  // Deletes the member records and forgets the batches and the member
  // arrays; the generated object stays.
  void clear();

  // --- the tests generate groups by ---
  bool isExcluded(cMesh* mesh) const;
  // True when the two meshes may not share a batch.
  bool differs(cMesh* a, cMesh* b) const;
  // Logs what differs makes of the pair, one line per difference.
  void logDifference(cMesh* a, cMesh* b) const;

  // --- batches ---
  // Sorts the members, groups them and builds one mesh per group (ending
  // with one empty mesh), then the shader variants. Without members an
  // earlier generated object stays. Every caller passes false.
  void generate(bool flag = false);
  // Deletes the generated object with its meshes and buffers.
  void release();
  // Gives every generated mesh the shader variant its kind needs.
  void generateShader();
  // Refreshes the member arrays of every batch; hideHidden moves hidden
  // members far away when skip hidden is off.
  void update(bool hideHidden);

  // --- the generated object ---
  // 1 when the generated object was drawn, 0 without one.
  int32_t render();
  int32_t setMatrix(const MATRIX4& matrix);
  const MATRIX4* getMatrix() const;
  // Meshes of the generated object, the trailing empty one included.
  int32_t getGroupCount() const;
  cObjectEntry* getGeneratedObject() const { return generatedObject; }
  // The generated mesh that holds the member of that name; null when none.
  cMesh* findMesh(cMesh* member) const;
  cMesh* findMeshByName(const std::string& name) const;

  // The per-draw function of the batch variants: reads the mesh being drawn
  // from the object manager, finds the batcher that generated its entry and
  // writes that batch's sampler table and member arrays into the shader.
  // Does nothing for a mesh no batcher made.
  static bool applyInstanceUniforms(cShader* shader);

  // The mode fields: set after construction, before generate.
  uint8_t keepOpacity = 0;  // batches split by opacity and keep it
  int32_t maxMembers = kDefaultMaxMembers;
  uint8_t storeOrigin = 0;  // baked vertices carry their member's translation as tangent
  uint8_t dynamics = 0;
  uint8_t skipHidden = 1;
  uint8_t multimaterial = 0;

  // State, readable for the owners and tests.
  std::vector<std::unique_ptr<sOptimizationMember>> members;  // insertion order until generate sorts it
  std::vector<sOptimizationGroupEntry> groups;                // generation order, batches with geometry only
  // The distinct slot-0 textures of each batch in first-use order
  // (multimaterial; not counted references).
  std::unordered_map<cMesh*, std::vector<cTexture*>> meshTextures;
  // The member arrays of each batch, from the first update after a generate.
  std::unordered_map<cMesh*, sOptimizationInstances> meshInstances;
  int32_t batchNumber = -1;
  uint8_t needsSort = 0;

 private:
  // The mesh's matrix composed by its transform mode with its entry's.
  static MATRIX4 MemberMatrix(cMesh* mesh);

  cObjectEntry* generatedObject = nullptr;  // owned
  // Scratch of applyInstanceUniforms: quaternions, positions with opacity,
  // scales.
  std::vector<float> m_rotations;
  std::vector<float> m_positions;
  std::vector<float> m_scales;
};

}  // namespace zqv
