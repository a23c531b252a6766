// The fast path's entry points. Each computes, bit for bit, what the
// reference function of the same name in src/phy computes (read that one
// for what it does); the reference ones hand over to these when the
// world's or the handler's switch is on. Built with ZQV_PHY_FAST only.
#pragma once

#include <cstdint>

#include "math/vector.h"

namespace zqv::phy {
struct c_body;
class c_geom_handler;
class c_sphere_mesh_query;
class i_geom;
struct c_collision_queries;
struct c_matrix4;
struct c_solver_context;
class c_dynamic_system;
class c_joint_hinge;
}  // namespace zqv::phy

namespace zqv::phy::fast {

// solver.h: finish_rows also plans and packs the active rows for the pass
// that follows; iterate_rows sweeps the packed rows.
void finish_rows(c_solver_context& context, bool position_pass);
void iterate_rows(c_solver_context& context, bool position_pass, int32_t iterations);

// dynamic_system.h: the world's phases of the same names.
void predict_velocities(c_dynamic_system& world);
int32_t build_contact_rows(c_dynamic_system& world, bool position_pass, int32_t first_row);
void integrate_velocities(c_dynamic_system& world);
void integrate_positions(c_dynamic_system& world);

// joint_kinds.cpp: the hinge's axis and turn for its preparation (which
// also keeps both turned axes for the rows), and its rows.
void hinge_axis_and_turn(c_joint_hinge& h, float& m, float& sigma, float& dw);
int32_t fill_hinge_rows(c_joint_hinge& h, uint8_t position_pass, int32_t first_row, c_solver_context& context);

// body.h, geom_mesh.h: a body's cached transforms, a mesh's world box.
void rebuild_transform(c_body& b);
void mesh_world_box(const c_matrix4& m, const float* b, float* box);
// geom_kinds.cpp: a sphere's world box; the centre is read as four floats
// (the fourth is not used).
void sphere_box(const float* centre, float radius, float* box);

// geom_handler.h: the broad phase.
int32_t find_pairs(c_geom_handler& handler);

// sphere_mesh_query.cpp: the query's contact making, with its own working
// copies (made and freed by the two functions after it).
struct c_sphere_mesh_scratch;
void make_sphere_mesh_contacts(c_sphere_mesh_query& query, c_sphere_mesh_scratch& scratch, const c_matrix4& world,
                               const VECTOR3& sphere_centre, float radius, c_body* sphere_body, c_body* mesh_body);
// The query's whole test (its collide) on the fast path.
bool sphere_mesh_collide(c_sphere_mesh_query& query, c_sphere_mesh_scratch& scratch, i_geom* sphere, i_geom* mesh,
                         bool make_contacts);
// The dispatch's sphere/mesh test (collide.h) on the fast path.
bool sphere_mesh_pair_test(c_collision_queries& queries, i_geom* sphere, i_geom* mesh);
c_sphere_mesh_scratch* make_sphere_mesh_scratch();
void free_sphere_mesh_scratch(c_sphere_mesh_scratch* scratch);

// How many stretches of each kind the fast path has planned on a context,
// counted from its first pack: tests read it to know which of the sweeps
// their rows reached.
struct c_pack_coverage {
  int64_t rows_alone = 0;    // rows swept one at a time
  int64_t quads = 0;         // rows on one body each, four bodies side by side
  int64_t lone_quads = 0;    // of those, a single quad read and written in place
  int64_t side_by_side = 0;  // of those, bounds read from one quad's lanes
  int64_t pair_quads = 0;    // rows on two bodies each, two pairs side by side
};
c_pack_coverage pack_coverage(const c_solver_context& context);

}  // namespace zqv::phy::fast
