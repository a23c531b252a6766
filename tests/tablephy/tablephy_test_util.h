// Helpers of the table physics tests: stand-in meshes behind the mesh
// access table, objects carrying engine geoms, a recording detector
// callback and vector checks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "phy/body.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "tablephy/mesh_access.h"
#include "tablephy/physics_world.h"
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

// What a stand-in mesh offers through the mesh access table.
struct FakeMesh {
  std::string name;
  sMeshPhysicsSettings settings;
  VECTOR3 min{0, 0, 0}, max{0, 0, 0};
  bool boxValid = true;
  std::vector<VECTOR3> positions;  // the mesh's vertex range
  std::vector<uint32_t> indices;   // relative to the buffer's start
  uint32_t firstVertex = 0;
  std::vector<float> uvs;  // two per vertex of the range
  bool texture0 = false;
  MATRIX4 local = Identity();
  MATRIX4 base = Identity();
  MATRIX4 parent = Identity();
  BPhysis_Object* physics = nullptr;

  cMesh* mesh() { return reinterpret_cast<cMesh*>(this); }
  static const FakeMesh* of(const cMesh* mesh) { return reinterpret_cast<const FakeMesh*>(mesh); }
};

// Installs the stand-in table while it lives.
class FakeMeshAccess {
 public:
  FakeMeshAccess() {
    sMeshAccess a;
    a.name = [](const cMesh* m) { return FakeMesh::of(m)->name; };
    a.settings = [](const cMesh* m, sMeshPhysicsSettings& out) {
      out = FakeMesh::of(m)->settings;
      return true;
    };
    a.minMax = [](const cMesh* m, VECTOR3& lo, VECTOR3& hi) {
      lo = FakeMesh::of(m)->min;
      hi = FakeMesh::of(m)->max;
      return true;
    };
    a.transformedBoxCentre = [](const cMesh* m, const MATRIX4& matrix, VECTOR3& centre) {
      const FakeMesh* f = FakeMesh::of(m);
      if (!f->boxValid) return false;
      TransformPoint(&centre, f->min.Add(f->max).Scale(0.5f), matrix);
      return true;
    };
    a.texCoords = [](const cMesh* m, const int32_t v[3], float uv[3][2]) {
      const FakeMesh* f = FakeMesh::of(m);
      for (int i = 0; i < 3; ++i) {
        uv[i][0] = f->uvs[2 * v[i]];
        uv[i][1] = f->uvs[2 * v[i] + 1];
      }
      return true;
    };
    a.hasTexture0 = [](const cMesh* m) { return FakeMesh::of(m)->texture0; };
    a.geometry = [](const cMesh* m, std::vector<VECTOR3>& p, std::vector<uint32_t>& i, uint32_t& first) {
      const FakeMesh* f = FakeMesh::of(m);
      p = f->positions;
      i = f->indices;
      first = f->firstVertex;
      return !p.empty() && !i.empty();
    };
    a.localMatrix = [](const cMesh* m, MATRIX4& out) {
      out = FakeMesh::of(m)->local;
      return true;
    };
    a.baseMatrix = [](const cMesh* m, MATRIX4& out) {
      out = FakeMesh::of(m)->base;
      return true;
    };
    a.parentMatrix = [](const cMesh* m, MATRIX4& out) {
      out = FakeMesh::of(m)->parent;
      return true;
    };
    a.setPhysics = [](cMesh* m, BPhysis_Object* object) { reinterpret_cast<FakeMesh*>(m)->physics = object; };
    SetMeshAccess(a);
  }
  ~FakeMeshAccess() { SetMeshAccess(sMeshAccess{}); }
  FakeMeshAccess(const FakeMeshAccess&) = delete;
  FakeMeshAccess& operator=(const FakeMeshAccess&) = delete;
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
  mesh.min = lo;
  mesh.max = hi;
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
