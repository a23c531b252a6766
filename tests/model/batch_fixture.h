// Quads in entries of their own, shaders from descriptions held in memory
// and plain textures, with the kernel's shader, texture and object managers
// in place: the ground of the batching tests, with or without a context.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/image/image_record.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "object_fixture.h"

namespace model_test {

using namespace zqv;

// Samples stages 0 and 1 and fades by Opacity and a float of its own.
inline const char* kTwoSlotShader = R"(<shader>
  <uniforms><sampler2D id="0"/><sampler2D id="1"/><float name="Tint"/></uniforms>
  <varyings><vec2 name="uv"/><vec4 name="colour"/></varyings>
  <vertex>
    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
    uv = get_texture;
    colour = get_color;
  </vertex>
  <pixel>
    vec4 texel = texture2D(Texture0, uv) * texture2D(Texture1, uv) * colour;
    gl_FragColor = vec4(texel.rgb * Tint, texel.a * Opacity);
  </pixel>
</shader>)";

// What the mesh drawing needs to know of the managers, set up and torn down
// in the right order.
struct BatchWorld {
  cXKernel* kernel = GetKernel();
  std::unique_ptr<cManTexture> textures;
  std::unique_ptr<cManObject> objects;
  std::vector<std::unique_ptr<cObjectEntry>> entries;
  std::vector<std::string> files;

  // The shader manager is the caller's (a context fixture makes its own).
  void Start() {
    textures = std::make_unique<cManTexture>();
    objects = std::make_unique<cManObject>();
    kernel->m_manTexture = textures.get();
    kernel->m_manObject = objects.get();
  }
  void Stop() {
    entries.clear();
    kernel->m_manObject = nullptr;
    objects.reset();
    kernel->m_manTexture = nullptr;
    textures.reset();
    for (const std::string& file : files) cFileMan_MemData::Unregister(file);
    files.clear();
  }

  // Registered from memory under "batch/<name>".
  cShader* Shader(const std::string& name, const char* text = kTwoSlotShader) {
    const std::string file = "batch/" + name + ".cxsh";
    cFileMan_MemData::Unregister(file);
    cFileMan_MemData::RegisterCopy(file, text);
    files.push_back(file);
    return kernel->m_manShader->GetShader("batch/", name, 1);
  }
  cTexture* Texture(const std::string& name) {
    return textures->Create(name, TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
  }

  // A unit quad (x to x + 1, 0 to 1) alone in a new entry placed by matrix.
  cMesh* Quad(const std::string& name, const MATRIX4& placement = Identity(), float x = 0) {
    auto& entry = entries.emplace_back(std::make_unique<cObjectEntry>());
    cMesh* mesh = NewQuadMesh(entry.get(), name, x);
    Chain(entry.get(), {mesh});
    entry->RebuildMeshIndex();
    entry->SetMatrix(placement);
    mesh->ComputeBoundingBox();
    return mesh;
  }
};

// The member names of every batch, in batch and member order.
inline std::vector<std::vector<std::string>> BatchNames(const cObjectOptimization& batcher) {
  std::vector<std::vector<std::string>> out;
  for (const sOptimizationGroupEntry& group : batcher.groups) {
    auto& names = out.emplace_back();
    for (const sOptimizationMember* member : group.members) names.push_back(member->mesh->Name);
  }
  return out;
}

inline std::vector<size_t> BatchSizes(const cObjectOptimization& batcher) {
  std::vector<size_t> out;
  for (const sOptimizationGroupEntry& group : batcher.groups) out.push_back(group.members.size());
  return out;
}

}  // namespace model_test
