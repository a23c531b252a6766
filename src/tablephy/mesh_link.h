// The table physics' side of the mesh physics link: the factory through
// which cMesh::RecreatePhysics builds boxes, balls, planes and triangle
// meshes in a table world.
#pragma once

namespace zqv {

class iMeshPhysicsFactory;

// The table physics' factory (the kernel's one).
iMeshPhysicsFactory* GetTablePhysicsFactory();
// Makes meshes build their physics objects through it.
void RegisterTablePhysics();

}  // namespace zqv
