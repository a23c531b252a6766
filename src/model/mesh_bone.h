// An animated model's skeleton and animation player, owned by its object
// entry. It keeps the bones, the animation library and named playbacks
// (controls, one of them the default); each update advances a control,
// samples its pose, builds the bones' world matrices, skins the skinned
// meshes and places every other mesh on the bone that bears its name.
//
// Matrices are row-vector MATRIX4s: A x B applies A first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/locks.h"
#include "math/matrix.h"
#include "model/bounding_box.h"

namespace zqv {

class cAnimation;
class cAnimationControl;
class cAnimationLibrary;
class cMesh;
class cObjectEntry;
class cShader;
struct sBonePose;
struct sBoneWeights;
struct sMeshRenderState;

// Flags of cMeshBone::update.
enum : int32_t {
  ANIM_UPDATE_NO_ADVANCE = 0x2,        // neither time nor blend advance
  ANIM_UPDATE_FORCE_SAMPLE = 0x4,      // sample even when the control has finished
  ANIM_UPDATE_NO_SKINNING = 0x8,       // skinned meshes left alone; the pose stays pending
  ANIM_UPDATE_SKIP_SAMPLE = 0x10,      // internal: a finished control needs no new sample
  ANIM_UPDATE_SHADER_SKINNING = 0x20,  // skinned meshes prepared for the vertex shader
};

struct sBone {
  sBone() { MatrixIdentity(&local); }
  int32_t id = 0;         // the bone's number in the model file
  int32_t parentId = -1;  // negative for a root
  MATRIX4 local;          // bind pose relative to the parent
  std::string name;       // equal to its key
};

class cMeshBone {
 public:
  // Empty; registers and uses the control "default".
  explicit cMeshBone(cObjectEntry* owner);
  ~cMeshBone();
  cMeshBone(const cMeshBone&) = delete;
  cMeshBone& operator=(const cMeshBone&) = delete;

  // --- bones ---
  // Adds {id, parentId, identity, name} unless the name is taken; returns the
  // bone of the name (an existing one unchanged) for the reader to fill.
  sBone* addBone(int32_t id, const std::string& name, int32_t parentId);
  sBone* findBone(const std::string& name);
  // Null for a negative id; else the first bone in map order with the id.
  sBone* findBoneById(int32_t id);

  // --- animations and controls ---
  cAnimationLibrary* getAnimationLibrary() const { return animationLibrary.get(); }
  cAnimationControl* getAnimationControl() const { return defaultControl; }
  // The control registered under the name, made on first use.
  cAnimationControl* findOrCreateAnimationControl(const std::string& name);
  void setDefaultControl(const std::string& name);
  // The default becomes the given control (not owned unless registered); null
  // is ignored.
  void replaceDefaultControl(cAnimationControl* control);
  // The registry key of the default control; empty when it is not registered.
  std::string getDefaultControlName();
  // Deletes and unregisters the control ("default" stays); a removed default
  // falls back to "default".
  void removeAnimationControl(const std::string& name);

  // --- posing ---
  // The matrix taking a vertex of the mesh to its animated place for one
  // bone: pose world (identity without one), after the weights' offset when
  // given, then the mesh's rest and axis corrections. A mesh of file version
  // 4 or more is switched to draw with its model matrix unchanged.
  MATRIX4 computeBoneMatrix(cMesh* mesh, const sBonePose* pose, const sBoneWeights* weights);
  // Every bone's pose entry back to its bind local, world not valid.
  void resetPose(cAnimationControl* control);
  // The control's pose at its time: the tracks' keys blended between frames
  // (and from the previous pose while blending), then the world matrices.
  void sampleAnimation(const cAnimation* animation, cAnimationControl* control);
  // Advances the control (the default when null) by elapsed seconds, samples
  // it and brings every mesh of the owner up to date (ANIM_UPDATE_* flags).
  void update(float elapsed, int32_t flags, cAnimationControl* control);

  // --- meshes ---
  // A mesh without animation vertex buffer gets the matrix of the bone of
  // its name as model matrix; skinned meshes are left alone.
  void attachRigidMesh(cMesh* mesh, cAnimationControl* control);
  void attachRigidMeshes(cAnimationControl* control);
  // With the control of the name (made on first use), the default for "".
  void attachRigidMeshesByName(const std::string& name);
  // attachRigidMesh's matrix into the block's model matrix instead.
  void writeRigidMeshMatrix(cMesh* mesh, cAnimationControl* control, sMeshRenderState* block);
  // CPU skinning, or shader skinning once until a CPU update overwrites it.
  void skinMesh(cMesh* mesh, int32_t flags, cAnimationControl* control);

  // --- skinning (mesh_skinning.cpp) ---
  // Both buffer operations write the mesh's animation vertex buffer, switch
  // the mesh's draw buffer over to it and set the model matrix to identity.
  // A refused buffer lock changes nothing; weight entries naming a vertex
  // outside the buffers are skipped.
  // Every vertex moved by the weighted bone matrices of the control's pose
  // (the default when null); normals through the 3 x 3 block, unnormalised.
  void createCPUSkinning(cMesh* mesh, cAnimationControl* control);
  // The vertices unchanged, with up to three bone indices (index / 255 in
  // the colour) and weights (in the tangent) each; index b is palette entry
  // b of computeSkinningMatrices. Influences of index kMaxPaletteBones or
  // more are dropped.
  void createShaderSkinning(cMesh* mesh);
  // The bone matrices of the mesh's weighted bones that the skeleton holds,
  // in weight-map order, for the control (the default when null).
  void computeSkinningMatrices(std::vector<MATRIX4>& palette, cMesh* mesh, cAnimationControl* control);
  // The palette (its first kMaxPaletteBones matrices) into "SkinningMatrix",
  // or else decomposed into the three skinning vector uniforms; nothing for
  // an empty palette or a shader without them.
  void setSkinningUniforms(cMesh* mesh, cShader* shader, cAnimationControl* control);
  static constexpr int32_t kMaxPaletteBones = 32;

  // --- bounds cache ---
  // Records, for every skinned mesh and animation, the mesh's local box at
  // frames 1 to the length (entry k holds frame k + 1).
  void generateCache();
  // The cached box of the default control's frame, when there is one.
  void applyCachedBounds(cMesh* mesh);

  cObjectEntry* getOwner() const { return owner; }

  // The process-wide matrix turning version 4 model axes into ours (y and z
  // exchanged, up to rounding); built once.
  static const MATRIX4& AxisConversion();

  // Members, in the record's order.
  cXCriticalSection lock;  // recursive
  cObjectEntry* owner = nullptr;
  std::unordered_map<std::string, sBone> bones;
  std::unique_ptr<cAnimationLibrary> animationLibrary;
  std::unordered_map<std::string, std::unique_ptr<cAnimationControl>> controls;
  cAnimationControl* defaultControl = nullptr;
  bool poseValid = false;            // sampled, not yet skinned
  bool shaderSkinningReady = false;  // the animation buffers hold the shader layout
  // mesh name -> animation name -> local box of frames 1 to the length
  std::unordered_map<std::string, std::unordered_map<std::string, std::vector<sBoundingBox>>> boundsCache;
  bool boundsCacheReady = false;

 private:
  // findBoneById's answer for every id, rebuilt after bones change (a
  // rehash changes the map order).
  void RefreshBoneIndex();
  // The world matrix of every bone's pose entry, each computed once.
  void ComputeWorldMatrices(cAnimationControl* control);
  // The rigid placement of the mesh for the control.
  MATRIX4 RigidMatrix(cMesh* mesh, cAnimationControl* control);

  std::unordered_map<int32_t, sBone*> m_boneById;
  bool m_boneIndexStale = true;
  // Scratch of the world-matrix walk: the entries still to compute and the
  // bones already on the walk.
  std::vector<sBonePose*> m_walk;
  std::vector<const sBone*> m_walked;
  // Scratch of the uniform writes (under lock).
  std::vector<MATRIX4> m_palette;
  std::vector<float> m_paletteVectors;
};

}  // namespace zqv
