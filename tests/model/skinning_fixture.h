// A skeleton whose object holds meshes with animation vertex buffers, weights
// set straight into the meshes' maps, and readers of what skinning wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gfx/vertex_buffer.h"
#include "model/animation_control.h"
#include "model/bone_weights.h"
#include "model/buffer_lock.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "object_fixture.h"

namespace model_test {

struct SkinnedObject {
  cObjectEntry entry;
  cMeshBone* skeleton = new cMeshBone(&entry);

  SkinnedObject() { entry.SetMeshBone(skeleton); }

  // A mesh of the vertices (a triangle list over them) with an animation
  // buffer of animationCount records (-1: as many as the vertices).
  cMesh* Mesh(const std::string& name, const std::vector<GFXVertexBuffer>& vertices, int32_t animationCount = -1) {
    std::vector<unsigned int> indices;
    for (unsigned int i = 0; i + 2 < vertices.size(); i += 3) indices.insert(indices.end(), {i, i + 1, i + 2});
    cMesh* mesh = entry.AddMesh(name, MakePair(vertices, indices));
    const int32_t count = animationCount >= 0 ? animationCount : static_cast<int32_t>(vertices.size());
    mesh->SkinnedVertexBuffer = new cVertexBuffer(GetKernel(), count, 4);
    return mesh;
  }
  // The bone's (vertex, weight) entries as given, with its offset matrix.
  static sBoneWeights* Weigh(cMesh* mesh, const std::string& bone, const std::vector<std::pair<int32_t, float>>& pairs,
                             const MATRIX4& offset = Identity()) {
    sBoneWeights* weights = mesh->AddSkinWeights(bone, static_cast<int32_t>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
      weights->setVertexIndex(static_cast<int32_t>(i), pairs[i].first);
      weights->setWeight(static_cast<int32_t>(i), pairs[i].second);
    }
    weights->setOffsetMatrix(offset.m);
    return weights;
  }
  void Bones(const std::vector<std::string>& names) {
    int32_t id = 0;
    for (const std::string& name : names) skeleton->addBone(id++, name, -1);
  }
  // The default control's pose entry of the bone gets this world matrix.
  void Pose(const std::string& bone, const MATRIX4& world) {
    sBonePose* pose = skeleton->getAnimationControl()->getPose(bone);
    pose->world = world;
    pose->worldValid = true;
  }
};

inline std::vector<GFXVertexBuffer> Skinned(cMesh* mesh) {
  cVertexBuffer* buffer = mesh->GetVertexBufferAnimation();
  cLockedElements<const GFXVertexBuffer> data(buffer, BUFFER_LOCK_READ);
  EXPECT_TRUE(static_cast<bool>(data));
  if (!data) return {};
  return std::vector<GFXVertexBuffer>(data.Get(), data.Get() + buffer->GetElementCount());
}

}  // namespace model_test
