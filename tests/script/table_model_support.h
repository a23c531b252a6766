// A table model made in code for the commands that name meshes: an object
// manager in the process kernel, objects registered in it and box-shaped
// meshes that can build their physics objects in a world the way a loaded
// table's meshes do.
#pragma once

#include <string>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "tablephy/mesh_link.h"

namespace zqv::scripttest {

class TableModel {
 public:
  TableModel() : m_kernel(GetKernel()) {
    // Meshes delete their physics objects when they go.
    RegisterTablePhysics();
    m_kernel->m_manObject = new cManObject();
  }
  ~TableModel() {
    delete m_kernel->m_manObject;
    m_kernel->m_manObject = nullptr;
  }
  TableModel(const TableModel&) = delete;
  TableModel& operator=(const TableModel&) = delete;

  cManObject& objects() { return *m_kernel->m_manObject; }
  cObjectEntry* Object(const std::string& name) { return objects().Create(name, 0); }

  // A closed box from lo to hi (twelve triangles), placed by base (row 0 is
  // the mesh's x axis). physics is a MESH_PHYSICS_MODE; nothing is built for
  // MESH_PHYSICS_NONE.
  cMesh* Box(cObjectEntry* object, const std::string& name, const VECTOR3& lo, const VECTOR3& hi,
             int32_t physics = MESH_PHYSICS_NONE, BPhysis* world = nullptr, const MATRIX4* base = nullptr) {
    auto* vertices = new cVertexBuffer(m_kernel, 8, 2);
    auto* triangles = new cIndexBuffer(m_kernel, 36, 2);
    GFXVertexBuffer* v = vertices->LockElements(BUFFER_LOCK_WRITE);
    for (int k = 0; k < 8; ++k) {
      v[k] = GFXVertexBuffer{};
      v[k].x = (k & 1) ? hi.x : lo.x;
      v[k].y = (k & 2) ? hi.y : lo.y;
      v[k].z = (k & 4) ? hi.z : lo.z;
    }
    vertices->Unlock();
    // Each face as two triangles, counter-clockwise seen from outside.
    const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    unsigned int* t = triangles->LockElements(BUFFER_LOCK_WRITE);
    int at = 0;
    for (const auto& f : faces) {
      for (uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) t[at++] = i;
    }
    triangles->Unlock();
    cMesh* mesh = object->AddMesh(name, new cDrawBuffer(m_kernel, vertices, triangles));
    if (base != nullptr) mesh->SetBaseMatrix(*base);
    mesh->l_pPhySettings.Physics = physics;
    if (physics != MESH_PHYSICS_NONE && world != nullptr) mesh->RecreatePhysics(world);
    return mesh;
  }

 private:
  cXKernel* m_kernel;
};

}  // namespace zqv::scripttest
