// The mesh's physics link: building its physics object from its settings,
// following the object's transform, and meshes that follow another mesh.
#include <atomic>
#include <cmath>

#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/model_links.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

PHY_OBJECT_TYPE KindOf(const sMeshSettings& settings) {
  switch (settings.Physics) {
    case MESH_PHYSICS_STATIC: return PHY_OBJECT_STATIC;
    case MESH_PHYSICS_DYNAMICS: return PHY_OBJECT_DYNAMICS;
    case MESH_PHYSICS_DYNAMICS_INVISIBLE: return PHY_OBJECT_DYNAMICS_INVISIBLE;
    case MESH_PHYSICS_DETECTOR:
      return settings.Device == 10 || settings.Device == 33 ? PHY_OBJECT_DETECTOR_VISIBLE
                                                            : PHY_OBJECT_DETECTOR_INVISIBLE;
    case MESH_PHYSICS_KINEMATICS: return PHY_OBJECT_KINEMATICS;
    default: XLog(LOG_FATAL, "cMesh", "FIX ME! switch(l_pPhySettings.Physics)"); return PHY_OBJECT_DYNAMICS;
  }
}

MESH_PHYSICS_SHAPE ShapeOf(int32_t device) {
  switch (device) {
    case 25: return MESH_PHYSICS_BOX;
    case 26: return MESH_PHYSICS_BALL;
    case 27: return MESH_PHYSICS_PLANE;
    default: return MESH_PHYSICS_MESH;
  }
}

// A buffer that exists but holds nothing stops the build; a missing one
// does not.
template <typename Buffer>
bool IsEmpty(const Buffer* buffer) {
  return buffer != nullptr && buffer->GetActiveCount() == 0;
}

VECTOR3 Translation(const MATRIX4& m) { return {m.m[12], m.m[13], m.m[14]}; }

// The vector part of a x conjugate(b), Hamilton product.
VECTOR3 RotationDifference(const QUATERNION& a, const QUATERNION& b) {
  const float bx = -b.x, by = -b.y, bz = -b.z, bw = b.w;
  return {a.w * bx + a.x * bw + a.y * bz - a.z * by,  //
          a.w * by - a.x * bz + a.y * bw + a.z * bx,  //
          a.w * bz + a.x * by - a.y * bx + a.z * bw};
}

}  // namespace

iMeshPhysicsFactory* GetMeshPhysicsFactory() { return ModelLinks().physicsFactory.load(); }

void SetMeshPhysicsFactory(iMeshPhysicsFactory* factory) { ModelLinks().physicsFactory.store(factory); }

void cMesh::RecreatePhysics(BPhysis* world) {
  if (PhysicsObject != nullptr) {
    XLog(LOG_FATAL, "cMesh", "Error: Re-CreatePhy");
    return;
  }
  sMeshSettings& settings = l_pPhySettings;
  if (settings.Physics == MESH_PHYSICS_NONE || settings.Physics == MESH_PHYSICS_COPY) return;
  if (IsEmpty(VertexBuffer) || IsEmpty(IndexBuffer)) return;
  iMeshPhysicsFactory* factory = GetMeshPhysicsFactory();
  if (factory == nullptr) return;

  // The table's world turns dynamic meshes of device 6 into detectors, for
  // good: the settings keep the change.
  if (factory->GetDetectorConversion(world) != 0 && settings.Physics == MESH_PHYSICS_DYNAMICS && settings.Device == 6) {
    settings.Physics = MESH_PHYSICS_DETECTOR;
  }
  const PHY_OBJECT_TYPE kind = KindOf(settings);
  PhysicsObject = factory->Create(ShapeOf(settings.Device), world, Name, kind, this);
  if (PhysicsObject == nullptr) return;

  factory->SetMaterial(PhysicsObject, settings.Material);
  sMeshRenderState::Write(RenderState->TransformMode, -1);
  factory->StoreTransform(PhysicsObject);
  factory->GetMatrix(PhysicsObject, &RenderState->ModelMatrix);
  BoundsDirty = 1;
}

void cMesh::SyncWithPhysics(bool thresholded) {
  iMeshPhysicsFactory* factory = GetMeshPhysicsFactory();
  if (factory == nullptr) return;

  if (l_pPhySettings.Physics == MESH_PHYSICS_COPY) {
    if (FollowMesh.empty()) return;
    cObjectEntry* object = Parent;
    if (!FollowObject.empty()) {
      cManObject* objects = GetKernel()->m_manObject;
      object = objects != nullptr ? objects->Search(FollowObject) : nullptr;
    }
    if (object == nullptr) return;
    cMesh* target = object->GetMesh(FollowMesh);
    if (target == nullptr || target == this || target->PhysicsObject == nullptr) return;

    const VECTOR3 offset = Translation(LocalMatrix).Sub(Translation(target->LocalMatrix));
    MATRIX4 source;
    if (thresholded) {
      target->SyncWithPhysics(true);
      source = target->RenderState->ModelMatrix;
    } else {
      factory->GetMatrix(target->PhysicsObject, &source);
    }
    source.m[12] += offset.x;
    source.m[13] += offset.y;
    source.m[14] += offset.z;
    RenderState->ModelMatrix = source;
    BoundsDirty = 1;
    sMeshRenderState::Write(RenderState->TransformMode, sMeshRenderState::Read(target->RenderState->TransformMode));
    return;
  }

  if (PhysicsObject == nullptr) return;
  MATRIX4 m;
  factory->GetMatrix(PhysicsObject, &m);
  MATRIX4& model = RenderState->ModelMatrix;
  if (!thresholded) {
    model = m;
    BoundsDirty = 1;
    return;
  }
  // Small turns and moves are left out, so a resting object does not jitter.
  QUATERNION a, b;
  a.XQuaternionFromMatrix(m);
  b.XQuaternionFromMatrix(model);
  const VECTOR3 turn = RotationDifference(a, b);
  if (std::fabs(turn.x) + std::fabs(turn.y) + std::fabs(turn.z) > 0.015f) {
    for (int i = 0; i < 12; ++i) model.m[i] = m.m[i];
  }
  if (Translation(m).Sub(Translation(model)).Length() > 0.05f) {
    for (int i = 12; i < 16; ++i) model.m[i] = m.m[i];
  }
}

void cMesh::ReleasePhysics() {
  if (PhysicsObject == nullptr) return;
  BPhysis_Object* object = PhysicsObject;
  PhysicsObject = nullptr;
  if (iMeshPhysicsFactory* factory = GetMeshPhysicsFactory()) factory->Delete(object);
  sMeshRenderState::Write(RenderState->TransformMode, 1);
}

void cMesh::NotifyPhysics() {
  if (PhysicsObject == nullptr) return;
  if (iMeshPhysicsFactory* factory = GetMeshPhysicsFactory()) factory->Notify(PhysicsObject);
}

}  // namespace zqv
