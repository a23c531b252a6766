// The physics commands: slingshot and bumper kicks, fixed, added and random
// ball velocities, solid or pass-through objects, spin, and the motors of
// jointed meshes with their guard.
//
// They act on the collided pair: for a contact A is the ball and B what it
// touched, which the kicks rely on.
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "fs/xml_helpers.h"
#include "kernel/random.h"
#include "model/mesh.h"
#include "script/condition_children.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "script/object_search.h"
#include "script/script_values.h"
#include "tablephy/physics_object.h"

namespace zqv {

namespace {

enum VelocityMode : int32_t {
  VELOCITY_STANDARD = 0,
  VELOCITY_RANDOM = 1,
  VELOCITY_AUTO = 2,
  VELOCITY_ADD = 3,
};

VelocityMode VelocityModeOf(const tinyxml2::XMLElement* child) {
  const char* type = child->Attribute("type");
  if (TextEquals(type, "random")) return VELOCITY_RANDOM;
  if (TextEquals(type, "auto")) return VELOCITY_AUTO;
  if (TextEquals(type, "add")) return VELOCITY_ADD;
  return VELOCITY_STANDARD;
}

// A plain number (no variables, no arithmetic); nothing when absent or bad.
std::optional<float> PlainFloat(const tinyxml2::XMLElement* element, const char* name) {
  float value = 0.0f;
  if (element->QueryFloatAttribute(name, &value) != tinyxml2::XML_SUCCESS) return std::nullopt;
  return value;
}

// The remainder of a fresh draw of the engine's generator (0 to 32767).
float RandomModulo(float divisor) { return std::fmod(static_cast<float>(NextRandom()), divisor); }

VECTOR3 Horizontal(VECTOR3 v) {
  v.y = 0.0f;
  return v;
}

VECTOR3 Midpoint(const VECTOR3& a, const VECTOR3& b) {
  return VECTOR3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

bool IsBallShape(const BPhysis_Object* object) {
  const int32_t shape = object != nullptr ? object->getShape() : -1;
  return shape == PHY_SHAPE_BALL || shape == PHY_SHAPE_BALL_ALIAS;
}

// What a set command acts on: the collided pair, the contact detector and
// the objects.
struct sSetTargets {
  BPhysis_Object* a;  // the ball, normally
  BPhysis_Object* b;  // what it touched
  c_XMLPhy_detector_callback* detector;
  cManObject* objects;
};

// A kick feeds the table's shake and flash: the level grows by the new
// speed and the position drifts halfway toward the kicker.
void AddImpact(c_XMLPhy_detector_callback* detector, const VECTOR3& velocity, const VECTOR3& at) {
  if (detector == nullptr) return;
  cXScopedLock lock(detector->getLock());
  detector->impactLevel += velocity.Length();
  detector->impactPosition = Midpoint(detector->impactPosition, at);
}

// A ball makes what it touched solid or not; anything else itself.
void SetCollisionGroup(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  int32_t group = 0;
  if (child->QueryIntAttribute("groupid", &group) != tinyxml2::XML_SUCCESS) return;
  if (targets.a == nullptr) return;
  BPhysis_Object* target = IsBallShape(targets.a) ? targets.b : targets.a;
  if (target != nullptr) target->setBallMask(group);
}

void SlingshotKick(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const float value = XMLReadFloat(child, "value");
  cMesh* kicker = targets.b != nullptr ? targets.b->getMesh() : nullptr;
  if (targets.a == nullptr || kicker == nullptr) return;
  VECTOR3 position{0, 0, 0};
  VECTOR3 velocity{0, 0, 0};
  targets.a->getPosition(position);
  targets.a->getLinearVelocity(velocity);
  const VECTOR3 centre = Horizontal(kicker->GetCenter());
  MATRIX4 base;
  kicker->GetBaseMatrix(&base);
  // The kicker's own x axis, laid flat.
  const VECTOR3 axis = VECTOR3{base.m[0], 0.0f, base.m[2]}.Normalized();
  // Near the centre the ball leaves along the axis; toward the ends it
  // turns to the table's +z or -z, with half the kick.
  const VECTOR3 offset = Horizontal(position).Sub(centre);
  const float t = std::min(1.0f, offset.Length() / 10.0f);
  const float s = offset.z < 0.0f ? -(t * t) : t * t;
  const VECTOR3 direction = axis.Scale(1.0f - s).Add(VECTOR3{0.0f, 0.0f, 0.8f}.Scale(s)).Normalized();
  const float kick = (1.0f - 0.5f * std::fabs(s)) * value * 125.0f;
  const float speed = RandomModulo(25.0f) + (velocity.Length() * 0.8f + kick);
  const VECTOR3 kicked = direction.Scale(speed);
  targets.a->setLinearVelocity(kicked);
  AddImpact(targets.detector, kicked, centre);
}

void BumperKick(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const float value = XMLReadFloat(child, "value");
  cMesh* bumper = targets.b != nullptr ? targets.b->getMesh() : nullptr;
  if (targets.a == nullptr || bumper == nullptr) return;
  VECTOR3 position{0, 0, 0};
  targets.a->getPosition(position);
  sBoundingBox box = bumper->GetBoundingBox(true);
  const VECTOR3 centre = Midpoint(box.Min, box.Max);
  // Straight away from the bumper, flat on the table.
  const VECTOR3 direction = VECTOR3{position.x - centre.x, 0.0f, position.z - centre.z}.Normalized();
  const float speed = (RandomModulo(5.0f) + 40.0f) * value;
  const VECTOR3 kicked = direction.Scale(speed);
  targets.a->setLinearVelocity(kicked);
  AddImpact(targets.detector, kicked, centre);
}

// A velocity drawn between the bounds of each axis; false when a bound is
// missing or not a plain number.
bool RandomVelocity(const tinyxml2::XMLElement* child, VECTOR3& velocity) {
  const char* bounds[3][2] = {{"xmin", "xmax"}, {"ymin", "ymax"}, {"zmin", "zmax"}};
  std::optional<float> values[3][2];
  bool complete = true;
  for (int axis = 0; axis < 3; ++axis) {
    for (int end = 0; end < 2; ++end) {
      values[axis][end] = PlainFloat(child, bounds[axis][end]);
      complete = complete && values[axis][end].has_value();
    }
  }
  if (!complete) return false;
  float* components[3] = {&velocity.x, &velocity.y, &velocity.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float low = *values[axis][0];
    const float span = *values[axis][1] - low;
    // Steps of 0.01 over the span; a draw never exceeds 327.67.
    *components[axis] = span == 0.0f ? low : low + RandomModulo(span * 100.0f) / 100.0f;
  }
  return true;
}

// A fixed, added or random velocity for the ball.
void SetBallVelocity(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const VelocityMode mode = VelocityModeOf(child);
  VECTOR3 velocity{0, 0, 0};
  if (mode == VELOCITY_RANDOM || mode == VELOCITY_AUTO) {
    if (!RandomVelocity(child, velocity)) return;
  } else {
    velocity = VECTOR3{XMLReadFloat(child, "x"), XMLReadFloat(child, "y"), XMLReadFloat(child, "z")};
    if (mode == VELOCITY_ADD && targets.a != nullptr) {
      VECTOR3 current{0, 0, 0};
      targets.a->getLinearVelocity(current);
      velocity = current.Add(velocity);
    }
  }
  if (targets.a == nullptr) return;
  targets.a->setLinearVelocity(velocity);
  // The ball's next contacts fire their events again, unless told not to.
  const char* reset = child->Attribute("reset");
  if ((reset == nullptr || TextEquals(reset, "true")) && targets.detector != nullptr) {
    cXScopedLock lock(targets.detector->getLock());
    targets.detector->getEventTable().reset(targets.a);
  }
}

// The ball's spin; false (the command ends) without all three components.
bool SetSpin(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const std::optional<float> x = PlainFloat(child, "x");
  const std::optional<float> y = PlainFloat(child, "y");
  const std::optional<float> z = PlainFloat(child, "z");
  if (!x || !y || !z) return false;
  if (targets.a != nullptr) targets.a->setAngularVelocity(VECTOR3{*x, *y, *z});
  return true;
}

// A jointed mesh's motor; false (the command ends) without its object,
// mesh or velocity.
bool SetMotor(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const char* object = child->Attribute("object");
  const char* mesh = child->Attribute("mesh");
  const std::optional<float> velocity = PlainFloat(child, "velocity");
  if (object == nullptr || mesh == nullptr || !velocity) return false;
  const float force = PlainFloat(child, "force").value_or(50.0f);
  cMesh* found = FindNamedMesh(targets.objects, object, mesh);
  BPhysis_Object* physics = found != nullptr ? found->GetPhysics() : nullptr;
  if (physics != nullptr) physics->setMotor(*velocity, std::fabs(force), 1);
  return true;
}

// Looked up, as the tables expect, and left alone: lifters have no
// behaviour of their own. False (the command ends) without its action, or
// with an object but no mesh.
bool LookUpLifter(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const char* object = child->Attribute("object");
  const char* mesh = child->Attribute("mesh");
  const char* action = child->Attribute("action");
  if (object == nullptr) return action != nullptr;
  if (mesh == nullptr || action == nullptr) return false;
  FindNamedMesh(targets.objects, object, mesh);
  return true;
}

// One child of a set command; false when it ends the command.
bool ApplySetChild(const sSetTargets& targets, const tinyxml2::XMLElement* child) {
  const char* tag = child->Name();
  if (TextEquals(tag, "collision")) {
    SetCollisionGroup(targets, child);
  } else if (TextEquals(tag, "slingshotforce")) {
    SlingshotKick(targets, child);
  } else if (TextEquals(tag, "bumperforce")) {
    BumperKick(targets, child);
  } else if (TextEquals(tag, "force")) {
    SetBallVelocity(targets, child);
  } else if (TextEquals(tag, "omega")) {
    return SetSpin(targets, child);
  } else if (TextEquals(tag, "motor")) {
    return SetMotor(targets, child);
  } else if (TextEquals(tag, "lifter")) {
    return LookUpLifter(targets, child);
  }
  // "reset" is accepted with nothing to do.
  return true;
}

}  // namespace

int32_t XMLEventBase::doSet(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  const sSetTargets targets{m_collidedA, m_collidedB, m_detector.get(), m_links.manObject};
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (!ApplySetChild(targets, child)) break;
  }
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::cmpPhysics(const Element* element) {
  return RunConditionChildren(*this, element, [this](const char* type, const Element* guard) {
    if (!TextEquals(type, "motor")) return GuardResult::NOT_A_GUARD;
    const std::string object = XMLReadString(guard, "object");
    const std::string mesh = XMLReadString(guard, "mesh");
    if (object.empty() || mesh.empty()) return GuardResult::FAILS;
    cMesh* found = FindPatternMesh(m_links.manObject, object, mesh);
    BPhysis_Object* physics = found != nullptr ? found->GetPhysics() : nullptr;
    if (physics == nullptr) return GuardResult::FAILS;
    const float velocity = physics->getMotorVelocity();
    const char* value = guard->Attribute("value");
    bool holds = false;
    if (TextEquals(value, "up")) {
      holds = velocity > 0.0f;
    } else if (TextEquals(value, "down")) {
      holds = velocity < 0.0f;
    } else if (TextEquals(value, "release")) {
      holds = velocity == 0.0f;
    }
    return holds ? GuardResult::HOLDS : GuardResult::FAILS;
  });
}

}  // namespace zqv
