// The collision queries of one geometry handler. Each query keeps the
// state of its last test (and the sphere-mesh query its working copies), so
// every handler has its own set: two worlds with their own handlers can
// collide on two threads. The pair dispatch hands the set to the tests.
#pragma once

#include "phy/box_mesh_query.h"
#include "phy/box_queries.h"
#include "phy/mesh_mesh_query.h"
#include "phy/ray_query.h"
#include "phy/rcwheel_mesh_query.h"
#include "phy/sphere_mesh_query.h"
#include "phy/sphere_queries.h"

namespace zqv::phy {

struct c_collision_queries {
  c_sphere_mesh_query sphere_mesh;
  c_ray_mesh_query ray_mesh;
  c_ray_sphere_query ray_sphere;
  c_sphere_sphere_query sphere_sphere;
  c_sphere_plane_query sphere_plane;
  c_sphere_lss_query sphere_lss;
  c_rcwheel_mesh_query rcwheel_mesh;
  c_box_plane_query box_plane;
  c_box_sphere_query box_sphere;
  c_box_box_query box_box;
  c_box_mesh_query box_mesh;
  c_mesh_mesh_query mesh_mesh;
  c_lss_mesh_query lss_mesh;
};

}  // namespace zqv::phy
