// A mesh's physics settings and the link to the table physics that builds
// and moves its physics object. The table physics lives in a higher area, so
// the mesh reaches its world and objects only through iMeshPhysicsFactory,
// which that area registers at start-up.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class BPhysis;
class BPhysis_Object;
class cMesh;
struct MATRIX4;

// Physics object kinds.
enum PHY_OBJECT_TYPE : int32_t {
  PHY_OBJECT_STATIC = 0,
  PHY_OBJECT_KINEMATICS = 1,
  PHY_OBJECT_DYNAMICS = 2,
  PHY_OBJECT_DYNAMICS_INVISIBLE = 3,
  PHY_OBJECT_DETECTOR_VISIBLE = 4,
  PHY_OBJECT_DETECTOR_INVISIBLE = 5,
};

// The mesh's physics modes (sMeshSettings::Physics).
enum MESH_PHYSICS_MODE : int32_t {
  MESH_PHYSICS_STATIC = 0,
  MESH_PHYSICS_DYNAMICS = 1,
  MESH_PHYSICS_DYNAMICS_INVISIBLE = 2,
  MESH_PHYSICS_DETECTOR = 3,
  MESH_PHYSICS_KINEMATICS = 4,
  MESH_PHYSICS_NONE = 5,
  MESH_PHYSICS_COPY = 6,  // follows another mesh
};

// The shape a mesh's physics object takes, chosen by sMeshSettings::Device.
enum MESH_PHYSICS_SHAPE : int32_t {
  MESH_PHYSICS_BOX = 0,    // device 25
  MESH_PHYSICS_BALL = 1,   // device 26
  MESH_PHYSICS_PLANE = 2,  // device 27
  MESH_PHYSICS_MESH = 3,   // any other device: the mesh's own triangles
};

struct sMeshSettings {
  int32_t Device = 0;   // 25 box, 26 ball, 27 plane, other: triangle mesh; detectors 10 and 33 are visible
  int32_t Physics = 0;  // MESH_PHYSICS_MODE
  int32_t Hull = 0;     // collision-shape flag of the property reader
  std::string Material = "lap";
  // Read by the table's physics devices, not by the mesh.
  float Mass = 0.0f;
  int32_t Limit = 0;
  float Min = 0.0f;
  float Max = 50.0f;
  float Direction = 1.0f;
  int32_t Motor = 0;
  float MotorVelocity = 0.0f;
  float MotorForce = 0.0f;
};

// What the mesh needs of the table physics.
class iMeshPhysicsFactory {
 public:
  virtual ~iMeshPhysicsFactory() = default;

  // Builds an object of the shape in world (which registers it) for mesh,
  // named after it; null when none was made.
  virtual BPhysis_Object* Create(MESH_PHYSICS_SHAPE shape, BPhysis* world, const std::string& name,
                                 PHY_OBJECT_TYPE kind, cMesh* mesh) = 0;
  // Non-zero when dynamic meshes of device 6 become detectors in world.
  virtual int32_t GetDetectorConversion(BPhysis* world) = 0;

  // The object's operations the mesh uses.
  virtual void Delete(BPhysis_Object* object) = 0;
  virtual void GetMatrix(BPhysis_Object* object, MATRIX4* out) = 0;
  virtual void StoreTransform(BPhysis_Object* object) = 0;
  // Stores the material name and applies the material.
  virtual void SetMaterial(BPhysis_Object* object, const std::string& name) = 0;
  virtual void Notify(BPhysis_Object* object) = 0;
};

// The registered factory; null until the table physics registers one, and
// then meshes build no physics objects.
iMeshPhysicsFactory* GetMeshPhysicsFactory();
void SetMeshPhysicsFactory(iMeshPhysicsFactory* factory);

}  // namespace zqv
