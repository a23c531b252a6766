#include "tablephy/mesh_link.h"

#include "kernel/kernel.h"
#include "model/mesh_physics.h"
#include "tablephy/physics_world.h"
#include "tablephy/xphysics_mesh.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

class cTablePhysicsFactory final : public iMeshPhysicsFactory {
 public:
  BPhysis_Object* Create(MESH_PHYSICS_SHAPE shape, BPhysis* world, const std::string& name, PHY_OBJECT_TYPE kind,
                         cMesh* mesh) override {
    switch (shape) {
      case MESH_PHYSICS_BOX: return new XPhysis_Box(world, name, kind, mesh);
      case MESH_PHYSICS_BALL: return new XPhysis_Ball(world, name, kind, mesh);
      case MESH_PHYSICS_PLANE: return new XPhysis_Plane(world, name, kind, mesh);
      default: return new XPhysis_Mesh(world, name, kind, mesh);
    }
  }
  int32_t GetDetectorConversion(BPhysis* world) override {
    return world != nullptr ? world->getDetectorConversion() : 0;
  }
  void Delete(BPhysis_Object* object) override { delete object; }
  void GetMatrix(BPhysis_Object* object, MATRIX4* out) override { object->getMatrix(*out); }
  void StoreTransform(BPhysis_Object* object) override { object->storeTransform(); }
  void SetMaterial(BPhysis_Object* object, const std::string& name) override { object->setMaterial(name); }
  // No physics object listens.
  void Notify(BPhysis_Object* object) override { (void)object; }
};

struct sTablePhysicsFactoryPart : iKernelApplicationPart {
  cTablePhysicsFactory factory;
};

}  // namespace

iMeshPhysicsFactory* GetTablePhysicsFactory() {
  return &GetKernel()->GetApplicationPart<sTablePhysicsFactoryPart>().factory;
}

void RegisterTablePhysics() { SetMeshPhysicsFactory(GetTablePhysicsFactory()); }

}  // namespace zqv
