// Contact making shared by the box and mesh queries: each of their records
// carries the pair, one touch (point, unit normal, depth), the pair's
// friction and restitution, anisotropy 1 and tangents from the normal.
#pragma once

#include <cstdint>

#include "math/vector.h"

namespace zqv::phy {

struct c_body;
class i_geom;
class i_geom_placeable;
struct surface_pair;

// The surface record of geom 1's material (row) against geom 2's (column),
// read from geom 1's handler, else geom 2's, else the default record.
const surface_pair& surface_pair_of(const i_geom* geom1, const i_geom* geom2);

// Where a query's records go and what they share. ready() is false when
// geom 1 has no body or its body no world: such a test makes no record.
class c_contact_sink {
 public:
  c_contact_sink(i_geom_placeable* geom1, i_geom_placeable* geom2);

  bool ready() const { return m_body1 != nullptr; }
  // offset2 is measured from here: body 2's position, or the origin when
  // geom 2 has no body (the plane query gives the plane's position instead).
  void set_origin2(const VECTOR3& origin) { m_origin2 = origin; }
  void set_friction_rows(int32_t rows) { m_friction_rows = rows; }

  // One record handed to the world of geom 1's body. Needs ready().
  void add(const VECTOR3& point, const VECTOR3& normal, float depth) const;

 private:
  i_geom_placeable* m_geom1;
  i_geom_placeable* m_geom2;
  c_body* m_body1 = nullptr;  // null unless it has a world
  c_body* m_body2;
  const surface_pair* m_pair;
  VECTOR3 m_origin2;
  int32_t m_friction_rows = 2;
};

}  // namespace zqv::phy
