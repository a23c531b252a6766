// The teleport commands: moving the collided ball (A) to a mesh of the
// table, keeping its speed or stopping it, and magnets that pull it toward a
// mesh while it is near. A table holds a ball with a magnet by repeating the
// command every physics step.
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "fs/xml_helpers.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "script/event_base.h"
#include "script/object_search.h"
#include "script/script_values.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kMagnetZone = 14.0f;
constexpr float kMagnetForce = 30.0f;
// The share of the attribute's force that pulls.
constexpr float kMagnetForceShare = 0.7f;
// Closer than this the ball sits on the target.
constexpr float kMagnetRest = 0.01f;

// A plain number when present and readable, else the fallback.
float PlainFloatOr(const tinyxml2::XMLElement* element, const char* name, float fallback) {
  float value = fallback;
  return element->QueryFloatAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : fallback;
}

VECTOR3 PlainOffset(const tinyxml2::XMLElement* element) {
  return VECTOR3{PlainFloatOr(element, "x", 0.0f), PlainFloatOr(element, "y", 0.0f), PlainFloatOr(element, "z", 0.0f)};
}

const VECTOR3 kNoMotion{0.0f, 0.0f, 0.0f};

// The anchor moves with the table: targets taken from a mesh centre move
// with it.
VECTOR3 TableOffset(XPhysis* physics) {
  BPhysis_Object* anchor = physics != nullptr ? physics->getEmptyObject() : nullptr;
  if (anchor == nullptr) return kNoMotion;
  VECTOR3 position{0, 0, 0};
  anchor->getPosition(position);
  return position.Sub(anchor->getReferencePoint());
}

// What a teleport acts on: the ball, the table's world, its objects and
// variables.
struct sTeleportScene {
  BPhysis_Object* ball;
  XPhysis* physics;
  cManObject* objects;
  cVariableTable* variables;
};

// The ball onto each matching mesh in turn (the last one wins): at rest, or
// with a transfer its old speed along the target's own y axis.
void MoveBallTo(const sTeleportScene& scene, const tinyxml2::XMLElement* child, bool transfer) {
  const std::string object = XMLReadString(child, "object");
  const std::string mesh = XMLReadString(child, "mesh");
  if (object.empty() || mesh.empty() || scene.ball == nullptr) return;
  const VECTOR3 offset = transfer ? kNoMotion : PlainOffset(child);
  BPhysis_Object* ball = scene.ball;
  ForEachPatternMesh(scene.objects, object, mesh, [&](cMesh* target) {
    const VECTOR3 place = target->GetCenter().Add(TableOffset(scene.physics)).Add(offset);
    VECTOR3 velocity = kNoMotion;
    if (transfer) {
      MATRIX4 rotation;
      target->GetBaseRotation(&rotation);
      VECTOR3 axis{rotation.m[4], rotation.m[5], rotation.m[6]};
      const float squared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
      if (static_cast<double>(squared) > 1e-30) axis = axis.Scale(1.0f / std::sqrt(squared));
      VECTOR3 old{0, 0, 0};
      ball->getLinearVelocity(old);
      velocity = axis.Scale(old.Length());
    }
    ball->setPosition(place);
    ball->setLinearVelocity(velocity);
    ball->setAngularVelocity(kNoMotion);
    return true;
  });
}

// A mesh with physics is where its geom is; another one is placed by its
// centre on the moving table.
VECTOR3 MagnetTarget(cMesh* mesh, XPhysis* physics, const VECTOR3& offset) {
  if (BPhysis_Object* geom = mesh->GetPhysics()) {
    MATRIX4 matrix;
    geom->getGeomMatrix(matrix);
    return VECTOR3{matrix.m[12], matrix.m[13], matrix.m[14]}.Add(offset);
  }
  return mesh->GetCenter().Add(TableOffset(physics)).Add(offset);
}

// The magnet's pull on the ball at delta from its target: the ball slowed
// and pulled, 0 at the zone's edge, in full from about 0.12 of the zone
// inward.
void PullBall(BPhysis_Object* ball, const VECTOR3& delta, float length, float zone, float force) {
  const float k = std::clamp(std::pow(1.0f - length / zone, 4.0f), 0.0f, 0.6f) / 0.6f;
  VECTOR3 linear{0, 0, 0};
  VECTOR3 angular{0, 0, 0};
  ball->getLinearVelocity(linear);
  ball->getAngularVelocity(angular);
  ball->setAngularVelocity(angular.Scale(1.0f - std::clamp(k * 0.05f, 0.0f, 1.0f)));
  ball->setLinearVelocity(linear.Scale(1.0f - std::clamp(k * 0.025f, 0.0f, 1.0f)));
  const VECTOR3 pull = delta.Normalized().Scale(k * force);
  ball->addLocalForce(pull.x, pull.y, pull.z);
  ball->setMaterialHold(1);
}

// A magnet: the ball inside its zone is set on the target ("instant") or
// pulled toward it; "magnet_is_active" and "magnet_length" tell the script.
void ApplyMagnet(const sTeleportScene& scene, const tinyxml2::XMLElement* child) {
  cVariable* active = scene.variables != nullptr ? scene.variables->GetCopy("magnet_is_active") : nullptr;
  if (active != nullptr) active->SetInt(0);
  const std::string object = XMLReadString(child, "object");
  const std::string meshName = XMLReadString(child, "mesh");
  if (scene.ball == nullptr || object.empty() || meshName.empty()) return;
  const std::string type = XMLReadString(child, "type");
  const VECTOR3 offset = PlainOffset(child);
  const float zone = PlainFloatOr(child, "magnetZone", kMagnetZone);
  const float force = PlainFloatOr(child, "force", kMagnetForce) * kMagnetForceShare;
  cMesh* mesh = FindNamedMesh(scene.objects, object, meshName);
  if (mesh == nullptr) return;

  const VECTOR3 target = MagnetTarget(mesh, scene.physics, offset);
  BPhysis_Object* ball = scene.ball;
  VECTOR3 position{0, 0, 0};
  ball->getPosition(position);
  const VECTOR3 delta = target.Sub(position);
  const float length = delta.Length();
  if (!(length < zone)) return;

  if (type == "instant") {
    ball->setPosition(target);
    ball->setAngularVelocity(kNoMotion);
    ball->setLinearVelocity(kNoMotion);
    ball->setMaterialHold(1);
  } else if (length > kMagnetRest) {
    PullBall(ball, delta, length, zone, force);
  }
  if (active != nullptr) active->SetInt(1);
  if (scene.variables != nullptr) scene.variables->GetCopy("magnet_length")->SetFloat(length);
}

}  // namespace

int32_t XMLEventBase::doTeleport(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  const sTeleportScene scene{m_collidedA, m_physics, m_links.manObject, m_links.variables};
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "transfer") || TextEquals(tag, "target")) {
      MoveBallTo(scene, child, TextEquals(tag, "transfer"));
    } else if (TextEquals(tag, "magnet")) {
      ApplyMagnet(scene, child);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
