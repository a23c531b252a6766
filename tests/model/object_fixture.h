// A model reader that builds small meshes instead of reading files, told per
// folder what to yield, and the count of live GPU buffers, for the object
// entry and object manager tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/buffer.h"
#include "mesh_fixture.h"
#include "model/mesh_bone.h"
#include "model/model_reader.h"
#include "model/object_entry.h"

namespace model_test {

using namespace zqv;

// Two triangles over six vertices of which two pairs are equal: welding
// leaves four.
inline cMesh* NewQuadMesh(cObjectEntry* parent, const std::string& name, float x) {
  cMesh* mesh =
      MakeMesh({Vertex(x, 0, 0, 0, 0, 1, 0, 0), Vertex(x + 1, 0, 0, 0, 0, 1, 1, 0), Vertex(x + 1, 1, 0, 0, 0, 1, 1, 1),
                Vertex(x, 0, 0, 0, 0, 1, 0, 0), Vertex(x + 1, 1, 0, 0, 0, 1, 1, 1), Vertex(x, 1, 0, 0, 0, 1, 0, 1)},
               {0, 1, 2, 3, 4, 5})
          .release();
  mesh->SetParent(parent);
  mesh->Name = name;
  return mesh;
}

// A draw buffer over new buffers holding the lists, for AddMesh: the caller
// owns all three.
inline cDrawBuffer* MakePair(const std::vector<GFXVertexBuffer>& vertices, const std::vector<unsigned int>& indices) {
  auto mesh = MakeMesh(vertices, indices);
  cDrawBuffer* pair = mesh->DrawBuffer;
  mesh->DrawBuffer = nullptr;
  mesh->VertexBuffer = nullptr;
  mesh->IndexBuffer = nullptr;
  return pair;
}

// Links the meshes into the entry's list in this order.
inline void Chain(cObjectEntry* entry, const std::vector<cMesh*>& meshes) {
  for (size_t i = 0; i + 1 < meshes.size(); ++i) meshes[i]->Next = meshes[i + 1];
  entry->SetFirstMesh(meshes.empty() ? nullptr : meshes.front());
}

inline size_t LiveBufferCount() {
  cXScopedLock lock(cBaseBuffer::allBuffersLock());
  return cBaseBuffer::allBuffers().size();
}

class FakeModelReader : public iModelReader {
 public:
  struct sFolder {
    int32_t result = 1;
    std::vector<std::string> meshes;  // one quad each
    bool skeleton = false;
  };

  int32_t Load(cObjectEntry* entry, const std::string& folder, const std::string& name, int32_t kind) override {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      calls.push_back(folder + name);
      kinds.push_back(kind);
    }
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    auto found = folders.find(folder);
    if (found == folders.end()) return 0;
    const sFolder& yield = found->second;
    std::vector<cMesh*> meshes;
    float x = 0;
    for (const std::string& mesh : yield.meshes) meshes.push_back(NewQuadMesh(entry, mesh, x++));
    if (!meshes.empty()) Chain(entry, meshes);
    if (yield.skeleton) entry->SetMeshBone(new cMeshBone(entry));
    return yield.result;
  }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return calls;
  }

  std::map<std::string, sFolder> folders;
  std::vector<std::string> calls;
  std::vector<int32_t> kinds;
  std::chrono::milliseconds delay{0};

 private:
  std::mutex m_mutex;
};

// Registers a reader for the scope of a test.
class ReaderScope {
 public:
  explicit ReaderScope(iModelReader* reader) { SetModelReader(reader); }
  ~ReaderScope() { SetModelReader(nullptr); }
  ReaderScope(const ReaderScope&) = delete;
  ReaderScope& operator=(const ReaderScope&) = delete;
};

}  // namespace model_test
