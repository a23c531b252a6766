#include "phy/contact_record.h"

#include "phy/body.h"
#include "phy/contact.h"
#include "phy/dynamic_system.h"
#include "phy/geom.h"
#include "phy/geom_handler.h"
#include "phy/vector_ops.h"

namespace zqv::phy {

namespace contact_record_detail {
const surface_pair kDefaultRecord;
}

const surface_pair& surface_pair_of(const i_geom* geom1, const i_geom* geom2) {
  const c_geom_handler* handler = geom1->handler != nullptr ? geom1->handler : geom2->handler;
  if (handler == nullptr) return contact_record_detail::kDefaultRecord;
  return handler->get_surface_pair(geom1->material, geom2->material);
}

c_contact_sink::c_contact_sink(i_geom_placeable* geom1, i_geom_placeable* geom2)
    : m_geom1(geom1), m_geom2(geom2), m_body2(geom2->get_body()), m_pair(&surface_pair_of(geom1, geom2)) {
  c_body* body1 = geom1->get_body();
  if (body1 != nullptr && body1->world != nullptr) m_body1 = body1;
  m_origin2 = m_body2 != nullptr ? m_body2->position : VECTOR3{0, 0, 0};
}

void c_contact_sink::add(const VECTOR3& point, const VECTOR3& normal, float depth) const {
  c_contact c;
  c.body1 = m_body1;
  c.geom1 = m_geom1;
  c.body2 = m_body2;
  c.geom2 = m_geom2;
  c.depth = depth;
  c.offset1 = sub(point, m_body1->position);
  c.offset2 = sub(point, m_origin2);
  c.normal = normal;
  c.friction = m_pair->friction;
  c.anisotropy = 1.0f;
  c.restitution = m_pair->restitution;
  c.friction_rows = m_friction_rows;
  compute_tangent_basis(normal, c.tangent1, c.tangent2);
  m_body1->world->add_contact(c);
}

}  // namespace zqv::phy
