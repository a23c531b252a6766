#include "tablephy/xphysics_mesh.h"

#include <cstdio>

#include "kernel/debug.h"
#include "phy/body.h"
#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_mesh.h"
#include "phy/mesh.h"
#include "phy/vector_ops.h"
#include "tablephy/engine_convert.h"
#include "tablephy/mesh_access.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_joint.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

// The mesh's placement: local placement x the parent object's matrix.
MATRIX4 Placement(const cMesh* mesh) { return MeshLocalMatrix(mesh) * MeshParentMatrix(mesh); }

}  // namespace

void splitScale(const MATRIX4& m, MATRIX4& scale, MATRIX4& rigid) {
  rigid = m;
  MatrixIdentity(&scale);
  for (int row = 0; row < 3; ++row) {
    const float length = MatrixRow(m, row).Length();
    scale.m[5 * row] = length;
    for (int column = 0; column < 3; ++column) rigid.m[4 * row + column] = m.m[4 * row + column] / length;
  }
}

XPhysis_Mesh::XPhysis_Mesh(BPhysis* world, const std::string& name, int32_t kind, cMesh* mesh)
    : XPhysis_Object(world, name, kind) {
  cXScopedLock lock(worldLock());
  m_shape = PHY_SHAPE_MESH;
  m_mesh = mesh;
  switch (kind) {
    case PHY_OBJECT_DYNAMICS: addDynamicCollider(world); break;
    case PHY_OBJECT_STATIC:
    case PHY_OBJECT_KINEMATICS:
    case PHY_OBJECT_DETECTOR_VISIBLE:
    case PHY_OBJECT_DETECTOR_INVISIBLE: addStaticCollider(world); break;
    default: std::printf("FIX ME: g_pObj->l_pPhySettings.Physics : %d\n", MeshSettings(mesh).Physics); break;
  }
  settle();
  // The mesh's own x axis in the world: the spinners' turn axis.
  MATRIX4 geomMatrix;
  getGeomMatrix(geomMatrix);
  m_spinAxis = MatrixRow(MeshBaseMatrix(mesh) * geomMatrix, 0).Normalized();
  getPosition(m_referencePoint);
  for (BPhysis_Joint* joint : m_joints) joint->create();
}

XPhysis_Mesh::~XPhysis_Mesh() {
  // The engine mesh reads the arrays in place: it forgets them first.
  cXScopedLock lock(worldLock());
  if (auto* geom = dynamic_cast<phy::c_geom_mesh*>(m_geom); geom != nullptr && geom->get_mesh() != nullptr) {
    geom->get_mesh()->vertex_source = {};
    geom->get_mesh()->triangle_source = {};
  }
}

void XPhysis_Mesh::settle() {
  syncGeom();
  update();
  syncGeom();
}

phy::c_mesh* XPhysis_Mesh::buildCollisionMesh(VECTOR3& centroid, bool& hasCentroid) {
  centroid = {0, 0, 0};
  hasCentroid = false;
  std::vector<uint32_t> indices;
  uint32_t firstVertex = 0;
  if (!MeshGeometry(m_mesh, m_positions, indices, firstVertex)) return nullptr;

  MATRIX4 scale, rigid;
  splitScale(Placement(m_mesh), scale, rigid);
  for (VECTOR3& p : m_positions) TransformPoint(&p, p, scale);

  const size_t triangles = indices.size() / 3;
  m_triangles.resize(triangles * 3);
  for (size_t i = 0; i < triangles * 3; ++i) m_triangles[i] = static_cast<int32_t>(indices[i] - firstVertex);

  VECTOR3 weighted{0, 0, 0};
  float total = 0;
  const int32_t count = static_cast<int32_t>(m_positions.size());
  for (size_t t = 0; t < triangles; ++t) {
    const int32_t* corner = &m_triangles[3 * t];
    if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0 || corner[0] >= count || corner[1] >= count ||
        corner[2] >= count) {
      continue;  // names a vertex outside the mesh's range
    }
    const VECTOR3 a = m_positions[corner[0]], b = m_positions[corner[1]], c = m_positions[corner[2]];
    const float area = phy::cross(a.Sub(b), a.Sub(c)).Length() * 0.5f;
    weighted = weighted.Add(a.Add(b).Add(c).Scale(area / 3.0f));
    total += area;
  }
  if (total > 0.0f) {
    centroid = weighted.Scale(1.0f / total);
    hasCentroid = true;
  }

  auto* mesh = new phy::c_mesh();
  util::smartPtr<phy::c_mesh> hold(mesh);
  if (!mesh->set_triangle_source(m_triangles.data(), static_cast<uint32_t>(triangles), 12) ||
      !mesh->set_vertex_source(m_positions.data(), static_cast<uint32_t>(m_positions.size()), 12) || !mesh->build()) {
    return nullptr;
  }
  util::add_ref(mesh);  // the caller's reference
  return mesh;
}

bool XPhysis_Mesh::makeCollider(VECTOR3& centroid, bool& hasCentroid) {
  if (m_engine == nullptr) return false;
  phy::c_mesh* mesh = buildCollisionMesh(centroid, hasCentroid);
  if (mesh == nullptr) {
    XLog(LOG_ERROR, "XPhysis_Mesh", "No collision triangles [%s]", getName().c_str());
    return false;
  }
  m_collisionTriangles = static_cast<int32_t>(mesh->triangle_source.count);
  m_collisionVertices = static_cast<int32_t>(mesh->vertex_source.count);
  phy::c_geom_mesh* geom = m_engine->getGeomHandler()->create_mesh(util::smartPtr<phy::c_mesh>(mesh), 0, 0);
  util::release(mesh);                                            // the geom keeps its own
  if (m_kind == PHY_OBJECT_DETECTOR_INVISIBLE) geom->sensor = 1;  // touches are reported, no contacts made
  adoptGeom(geom, true);
  setCollisionBits(1, 6);
  setMaterial(MeshSettings(m_mesh).Material);
  return true;
}

void XPhysis_Mesh::place() {
  MATRIX4 scale, rigid;
  splitScale(Placement(m_mesh), scale, rigid);
  // Drawn with S x R: the vertices carry S, the geom and body R.
  setLocalOffset(scale, true);
  setMatrix(rigid);
}

void XPhysis_Mesh::addStaticCollider(BPhysis* world) {
  (void)world;
  VECTOR3 centroid;
  bool hasCentroid = false;
  makeCollider(centroid, hasCentroid);
  place();
}

void XPhysis_Mesh::addDynamicCollider(BPhysis* world) {
  VECTOR3 centroid;
  bool hasCentroid = false;
  makeCollider(centroid, hasCentroid);
  const sMeshSettings settings = MeshSettings(m_mesh);
  setMass(settings.Mass);
  if (m_body != nullptr) {
    m_body->inertia = m_body->mass * 0.90000004f;
    m_body->moved();
  }
  place();
  settle();
  getPosition(m_jointAnchor);

  // The body's origin goes to the part's pivot; the triangles stay put.
  VECTOR3 pivot{0, 0, 0};
  switch (settings.Device) {
    case 15:
    case 22:
      // Triangles without area have no centre: the pivot stays.
      if (hasCentroid) {
        MATRIX4 scale, rigid;
        splitScale(Placement(m_mesh), scale, rigid);
        VECTOR3 centre;
        TransformPoint(&centre, centroid, rigid);
        VECTOR3 position{0, 0, 0};
        getPosition(position);
        pivot = centre.Sub(position);
      }
      break;
    case 17:
    case 18: pivot = {0, -0.4f, 0}; break;
    default: break;
  }
  if (m_body != nullptr) {
    if (m_geom != nullptr)
      m_geom->set_offset_position(phy::rotate(phy::conjugate(m_body->orientation), pivot).Scale(-1.0f));
    m_body->position = m_body->position.Add(pivot);
    m_body->moved();
  }
  settle();

  addJointFront(new XPhysis_Joint(this, settings.Device));
  if (world != nullptr) world->getRegistry()->addObject(this);
}

}  // namespace zqv
