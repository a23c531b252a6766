// Helpers of the table physics tests: stand-in meshes behind the mesh
// access table, objects carrying engine geoms, a recording detector
// callback and vector checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/texture.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "phy/body.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "tablephy/mesh_link.h"
#include "tablephy/physics_registry.h"
#include "tablephy/physics_world.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_object.h"
#include "tablephy/xphysics_world.h"

namespace tablephy_test {

using namespace zqv;

inline ::testing::AssertionResult Near(const VECTOR3& got, const VECTOR3& want, float tol = 1e-5f) {
  if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

inline ::testing::AssertionResult MatrixNear(const MATRIX4& got, const MATRIX4& want, float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(got.m[i] - want.m[i]) <= tol)) {
      return ::testing::AssertionFailure() << "element " << i << ": got " << got.m[i] << ", want " << want.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

inline constexpr float kPi = 3.14159265358979f;

// A turn about y followed by a move, as a row-vector placement.
inline MATRIX4 Rigid(float degreesAboutY, const VECTOR3& at) {
  MATRIX4 rotation, translation;
  MatrixRotationY(&rotation, degreesAboutY * kPi / 180.0f);
  MatrixTranslation(&translation, at.x, at.y, at.z);
  return rotation * translation;
}

inline MATRIX4 Scaling(float x, float y, float z) {
  MATRIX4 m;
  MatrixScaling(&m, x, y, z);
  return m;
}

inline MATRIX4 Identity() {
  MATRIX4 m;
  MatrixIdentity(&m);
  return m;
}

// A mesh made in code under an object entry of its own: the fields are
// read when mesh() first builds it; later changes go to the cMesh itself.
// Objects made with make() belong to the mesh as cMesh::RecreatePhysics
// leaves them, so the mesh and the world may go in either order.
class FakeMesh {
 public:
  FakeMesh() { RegisterTablePhysics(); }
  FakeMesh(const FakeMesh&) = delete;
  FakeMesh& operator=(const FakeMesh&) = delete;

  cMesh* mesh() {
    if (m_mesh == nullptr) build();
    return m_mesh;
  }
  BPhysis_Object* physics() { return mesh()->GetPhysics(); }
  void setTexture0(bool on) { mesh()->SetTexture(0, on ? &m_texture : nullptr); }

  template <class T>
  T* make(BPhysis& world, const std::string& objectName, int32_t kind) {
    auto* object = new T(&world, objectName, kind, mesh());
    mesh()->SetPhysics(object);
    return object;
  }

  std::string name;
  sMeshSettings settings;
  std::vector<VECTOR3> positions;  // the mesh's vertex range
  std::vector<uint32_t> indices;   // relative to the buffer's start
  uint32_t firstVertex = 0;        // vertices before the range are zero
  std::vector<float> uvs;          // two per vertex of the range
  MATRIX4 local = Identity();
  MATRIX4 base = Identity();
  MATRIX4 parent = Identity();

 private:
  void build() {
    m_entry = std::make_unique<cObjectEntry>();
    m_entry->SetMatrix(parent);
    m_mesh = new cMesh(m_entry.get(), 0);
    m_entry->SetFirstMesh(m_mesh);
    m_mesh->Name = name;
    m_mesh->l_pPhySettings = settings;
    m_mesh->SetLocalMatrix(local);
    m_mesh->SetBaseMatrix(base);
    if (positions.empty()) return;
    auto* vertices = new cVertexBuffer(GetKernel(), static_cast<int32_t>(firstVertex + positions.size()), 2);
    auto* triangles = new cIndexBuffer(GetKernel(), static_cast<int32_t>(indices.size()), 2);
    GFXVertexBuffer* v = vertices->LockElements(BUFFER_LOCK_WRITE);
    for (size_t i = 0; i < firstVertex + positions.size(); ++i) v[i] = GFXVertexBuffer{};
    for (size_t i = 0; i < positions.size(); ++i) {
      GFXVertexBuffer& out = v[firstVertex + i];
      out.x = positions[i].x;
      out.y = positions[i].y;
      out.z = positions[i].z;
      if (2 * i + 1 < uvs.size()) {
        out.u = uvs[2 * i];
        out.v = uvs[2 * i + 1];
      }
    }
    vertices->Unlock();
    unsigned int* t = triangles->LockElements(BUFFER_LOCK_WRITE);
    for (size_t i = 0; i < indices.size(); ++i) t[i] = indices[i];
    triangles->Unlock();
    m_mesh->SetBuffers(new cDrawBuffer(GetKernel(), vertices, triangles));
    m_mesh->FirstVertex = static_cast<int32_t>(firstVertex);
    m_mesh->VertexCount = static_cast<int32_t>(positions.size());
    m_mesh->ComputeBoundingBox();
  }

  cTexture m_texture;                     // outlives the mesh that holds it
  std::unique_ptr<cObjectEntry> m_entry;  // owns the mesh
  cMesh* m_mesh = nullptr;
};

// A closed box from lo to hi, its indices counted from firstVertex as a
// mesh inside a shared buffer has them.
inline void MakeBoxMesh(FakeMesh& mesh, const VECTOR3& lo, const VECTOR3& hi, uint32_t firstVertex = 0) {
  mesh.positions.clear();
  mesh.indices.clear();
  for (int k = 0; k < 8; ++k) {
    mesh.positions.push_back({(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z});
  }
  // Each face as two triangles, counter-clockwise seen from outside.
  const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    for (uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) mesh.indices.push_back(firstVertex + i);
  }
  mesh.firstVertex = firstVertex;
}

// A flat square grid of half size `half` at height y around (cx, cz), front faces up.
inline phy::c_mesh* MakeGrid(float half, float y = 0, float cx = 0, float cz = 0) {
  auto* mesh = new phy::c_mesh();
  mesh->make_grid(half, half, 4, 4, {cx, y, cz});
  mesh->build();
  return mesh;
}

// A table part with an engine geom of the test's choosing: a mesh (group 1,
// mask 6, as the table's geometry) or a sphere.
class GeomObject : public XPhysis_Object {
 public:
  GeomObject(BPhysis* world, const std::string& name, int32_t kind, phy::c_mesh* mesh, cMesh* drawMesh = nullptr)
      : XPhysis_Object(world, name, kind) {
    m_shape = PHY_SHAPE_MESH;
    m_mesh = drawMesh;
    if (drawMesh != nullptr) drawMesh->SetPhysics(this);
    phy::c_geom_mesh* geom = m_engine->getGeomHandler()->create_mesh(zqv::util::smartPtr<phy::c_mesh>(mesh), 0, 0);
    adoptGeom(geom, true);
    setCollisionBits(1, 6);
    applyMaterial();
  }
  GeomObject(BPhysis* world, const std::string& name, int32_t kind, float radius, const VECTOR3& at)
      : XPhysis_Object(world, name, kind) {
    m_shape = PHY_SHAPE_BALL;
    phy::c_geom_sphere* geom = m_engine->getGeomHandler()->create_sphere(radius, 1, 0);
    adoptGeom(geom, true);
    setCollisionBits(1, 6);
    setPosition(at);
  }
  using BPhysis_Object::m_shape;
};

// The table's world settings (6 substeps, time scale 1.2, gravity down a
// 5-degree slope), a floor, and on the mesh a left flipper: a 6-long bar
// from its pivot along +x, kicking toward +z, in the mode its key kicks.
inline XPhysis_Mesh* MakeFlipperTable(XPhysis& world, FakeMesh& mesh) {
  world.setSubsteps(6);
  world.setTimeScale(1.2);
  const double tilt = 5 * 3.14159265358979 / 180;
  world.setGravity({0, static_cast<float>(-990 * std::cos(tilt)), static_cast<float>(-990 * std::sin(tilt))});
  new GeomObject(&world, "floor", PHY_OBJECT_STATIC, MakeGrid(30));
  MakeBoxMesh(mesh, {0, 0.05f, -0.5f}, {6, 2, 0.5f});
  mesh.settings.Device = 4;
  mesh.settings.Physics = 1;
  mesh.settings.Mass = 0.5f;
  mesh.settings.Limit = 1;
  mesh.settings.Min = 0;
  mesh.settings.Max = 50;
  auto* flipper = mesh.make<XPhysis_Mesh>(world, "flipper_left", PHY_OBJECT_DYNAMICS);
  world.getRegistry()->getLeftFlippers().front()->mode = 1;
  return flipper;
}

struct ContactRecord {
  BPhysis_Object* ball;
  BPhysis_Object* other;
  sContactPair contact;
};

class RecordingDetector : public i_detector_callback_template {
 public:
  void addContact(BPhysis_Object* ball, BPhysis_Object* other, const sContactPair& contact) override {
    contacts.push_back({ball, other, contact});
  }
  void update(float dt, float scale) override {
    ++updates;
    lastDt = dt;
    lastScale = scale;
  }
  std::vector<ContactRecord> contacts;
  int updates = 0;
  float lastDt = 0, lastScale = 0;
};

}  // namespace tablephy_test
