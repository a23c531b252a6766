// The mesh command: object commands (load, physics, delete, render,
// animation), the target list (starting with the mesh the collision hit)
// and the mesh commands applied to every target: turns, physics drives,
// moves, fades, visibility, placement and textures.
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fs/xml_helpers.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_properties.h"
#include "model/render_state.h"
#include "script/event_base.h"
#include "script/mesh_events.h"
#include "script/mesh_lists.h"
#include "script/object_link.h"
#include "script/physics_link.h"
#include "script/script_values.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"
#include "tablephy/physics_world.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

using Element = tinyxml2::XMLElement;
using tinyxml2::XML_SUCCESS;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

std::string Text(const Element* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The attribute with its ${name} references replaced; nothing when missing.
std::optional<std::string> Expanded(XMLEventBase& script, const Element* element, const char* name) {
  const char* value = element->Attribute(name);
  if (value == nullptr) return std::nullopt;
  std::string out = value;
  if (cVariableTable* variables = script.getVariables()) variables->Expand(value, out);
  return out;
}

std::optional<float> PlainFloat(const Element* element, const char* name) {
  float value = 0.0f;
  if (element->QueryFloatAttribute(name, &value) != XML_SUCCESS) return std::nullopt;
  return value;
}

// The named object of an expanded objectName attribute, or null.
cObjectEntry* NamedObject(XMLEventBase& script, const Element* element) {
  const std::optional<std::string> name = Expanded(script, element, "objectName");
  cManObject* objects = script.getObjectManager();
  if (!name.has_value() || objects == nullptr) return nullptr;
  return objects->Search(*name);
}

// The exact mesh of the string attributes object and mesh, or null.
cMesh* NamedMesh(XMLEventBase& script, const Element* element) {
  if (element->Attribute("object") == nullptr || element->Attribute("mesh") == nullptr) return nullptr;
  cManObject* objects = script.getObjectManager();
  if (objects == nullptr) return nullptr;
  cObjectEntry* object = objects->Search(XMLReadString(element, "object"));
  return object != nullptr ? object->GetMesh(XMLReadString(element, "mesh")) : nullptr;
}

// A physics object about to go takes its moves along.
void ForgetPhysics(XMLEventBase& script, cMesh* mesh) {
  if (BPhysis_Object* physics = mesh->GetPhysics()) script.getMoveList()->removeObject(physics);
}

void ForgetObjectPhysics(XMLEventBase& script, cObjectEntry* object) {
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) ForgetPhysics(script, mesh);
}

// --- object commands ---

void LoadCommand(XMLEventBase& script, const Element* child) {
  cManObject* objects = script.getObjectManager();
  if (objects == nullptr) return;
  const std::optional<std::string> path = Expanded(script, child, "path");
  const std::optional<std::string> name = Expanded(script, child, "name");
  const std::optional<std::string> objectName = Expanded(script, child, "objectName");
  if (!path.has_value() || !name.has_value()) return;
  const char* type = child->Attribute("type");
  if (TextEquals(type, "object")) {
    objects->Load(*path, *name, objectName.value_or(std::string()), 0, 0);
  } else if (TextEquals(type, "script") && objectName.has_value()) {
    if (cObjectEntry* object = objects->Search(*objectName)) {
      cScriptObjectLink link(&script);
      LoadObjectXML(*path, *name, object, &link);
    }
  }
}

void DeleteObjectCommand(XMLEventBase& script, const Element* child) {
  const char* type = child->Attribute("type");
  if (!TextEquals(type, "physics") && !TextEquals(type, "object") && !TextEquals(type, "callback")) return;
  cObjectEntry* object = NamedObject(script, child);
  if (object == nullptr) return;
  script.getMeshEvents()->removeByObject(object);
  if (TextEquals(type, "physics")) {
    ForgetObjectPhysics(script, object);
    object->ReleasePhysics();
  } else if (TextEquals(type, "object")) {
    // Nothing may point at it once the manager collects it.
    ForgetObjectPhysics(script, object);
    script.getMoveList()->removeTargetObject(object);
    script.getAnimList()->remove(object);
    script.getObjectManager()->ClearUp(object);
  }
}

void RenderCommand(XMLEventBase& script, const Element* child) {
  const std::optional<std::string> name = Expanded(script, child, "objectName");
  cXKernel* kernel = script.getKernel();
  if (!name.has_value() || kernel == nullptr) return;
  const char* overrideShader = child->Attribute("overrideShader");
  const std::optional<std::string> shader =
      overrideShader != nullptr ? std::optional<std::string>(overrideShader) : std::nullopt;
  // Drawing needs the GL context: at once on the main thread, else queued
  // for it. The object is looked up when it is drawn.
  XThreadTask::RunOnMainThread([kernel, object = *name, shader] {
    cManObject* objects = kernel->m_manObject;
    cObjectEntry* entry = objects != nullptr ? objects->Search(object) : nullptr;
    if (entry == nullptr) return;
    cManShader* shaders = kernel->m_manShader;
    if (shader.has_value() && shaders != nullptr) shaders->SetOverrideByName(*shader);
    entry->Render();
    if (shader.has_value() && shaders != nullptr) shaders->SetOverride(nullptr);
  });
}

// The animated object an animation command acts on, with the command's
// callback.
struct sAnimationTarget {
  XMLEventBase& script;
  cObjectEntry* object;
  cAnimationControl* control;
  cAnimationLibrary* library;
  std::string callback;

  // The object's watched animation, with this command's callback.
  void Watch() const {
    script.getAnimList()->remove(object);
    if (!callback.empty()) script.getAnimList()->add({object, callback});
  }
  void Play() const {
    Watch();
    control->clearFinished();
  }
};

// Without an animation set: one field of the running animation.
void SetAnimationField(const sAnimationTarget& target, const Element* child) {
  cAnimationControl* control = target.control;
  const std::string type = Text(child, "type");
  const std::string value = Text(child, "value");
  if (type == "loop") {
    control->setLoop(value == "true" ? 1 : 0);
  } else if (type == "name") {
    control->setAnimation(value, true);
  } else if (type == "position") {
    if (const std::optional<float> time = PlainFloat(child, "value")) control->setTime(*time);
  } else if (type == "direction") {
    control->reverse = value == "up" ? 0 : 1;
  } else if (type == "status") {
    if (value == "play") {
      target.Play();
    } else {
      control->setFinished();
    }
  } else if (type == "speed") {
    control->speed = PlainFloat(child, "value").value_or(1.0f);
  }
}

// How an animation set plays.
struct sAnimationPlay {
  std::string loop;
  std::string status;
  float speed;
  bool reversed;
};

// The set after the running one; a reversed one starts at its last frame.
void QueueAnimationSet(const sAnimationTarget& target, const std::string& animset, const sAnimationPlay& how) {
  sQueuedAnimation next;
  next.name = animset;
  if (how.reversed) {
    const cAnimation* animation = target.library->find(animset);
    next.startTime = animation != nullptr ? static_cast<float>(animation->frameCount - 1) : 0.0f;
    next.reverse = 1;
  }
  next.loop = how.loop == "true";
  next.speed = how.speed;
  target.control->queueAnimation(next);
  target.Watch();
}

// The set at once, the queue emptied, playing or paused.
void StartAnimationSet(const sAnimationTarget& target, const Element* child, const std::string& animset,
                       const sAnimationPlay& how) {
  cAnimationControl* control = target.control;
  control->clearQueue();
  control->setAnimation(animset, Text(child, "interpolation") != "false");
  control->setLoop(how.loop == "true" ? 1 : 0);
  // The direction first, so that a reversed start at the end is no finish.
  control->reverse = how.reversed ? 1 : 0;
  control->setTime(how.reversed ? control->getLength() : 0.0f);
  control->speed = how.speed;
  if (how.status == "play" || how.status.empty()) {
    target.Play();
  } else if (how.status == "pause") {
    control->setFinished();
  }
}

void AnimationCommand(XMLEventBase& script, const Element* child) {
  cManObject* objects = script.getObjectManager();
  const char* objectName = child->Attribute("object");
  if (objects == nullptr || objectName == nullptr) return;
  cObjectEntry* object = objects->Search(objectName);
  cMeshBone* bone = object != nullptr ? object->GetMeshBone() : nullptr;
  if (bone == nullptr) return;
  // The watched list's step takes the script lock, then the bone's: so here.
  cXScopedLock scriptLock(script.getLock());
  cXScopedLock boneLock(bone->lock);
  cAnimationControl* control = bone->getAnimationControl();
  cAnimationLibrary* library = bone->getAnimationLibrary();
  if (control == nullptr || library == nullptr) return;

  const sAnimationTarget target{script, object, control, library, Text(child, "callback")};
  const std::string animset = Text(child, "animset");
  if (animset.empty()) {
    SetAnimationField(target, child);
    return;
  }
  const std::string reverse = Text(child, "reverse");
  sAnimationPlay how;
  how.loop = Text(child, "loop");
  how.status = Text(child, "status");
  how.speed = PlainFloat(child, "speed").value_or(1.0f);
  how.reversed = !reverse.empty() && reverse != "false";
  if (Text(child, "queue") == "true") {
    QueueAnimationSet(target, animset, how);
    return;
  }
  if (Text(child, "ifAnimSetChange") == "true" && control->getAnimationName() == animset) return;
  StartAnimationSet(target, child, animset, how);
}

// Returns true when the child was an object command that ends its handling.
bool ObjectCommand(XMLEventBase& script, const Element* child) {
  const char* tag = child->Name();
  if (TextEquals(tag, "load")) {
    LoadCommand(script, child);
  } else if (TextEquals(tag, "create")) {
    cObjectEntry* object = TextEquals(child->Attribute("type"), "physics") ? NamedObject(script, child) : nullptr;
    if (object != nullptr && script.getPhysics() != nullptr) object->RecreatePhysics(script.getPhysics());
  } else if (TextEquals(tag, "delete")) {
    DeleteObjectCommand(script, child);
    return false;  // and then on every target mesh
  } else if (TextEquals(tag, "update")) {
    cObjectEntry* object = TextEquals(child->Attribute("type"), "physics") ? NamedObject(script, child) : nullptr;
    if (object != nullptr) object->SyncWithPhysics(false);
  } else if (TextEquals(tag, "render")) {
    RenderCommand(script, child);
  } else if (TextEquals(tag, "animation")) {
    AnimationCommand(script, child);
  } else {
    return false;
  }
  return true;
}

// --- target list ---

// Every mesh matching the mesh pattern of every object matching the object
// pattern, objects in registration order, meshes in model order.
void AddTargets(XMLEventBase& script, const Element* child, std::vector<cMesh*>& targets) {
  cManObject* objects = script.getObjectManager();
  if (objects == nullptr) return;
  const std::string objectPattern = XMLReadString(child, "object");
  const std::string meshPattern = XMLReadString(child, "mesh");
  for (cObjectEntry* object = objects->SearchNext(objectPattern, nullptr); object != nullptr;
       object = objects->SearchNext(objectPattern, object)) {
    for (cMesh* mesh = object->FindMesh(meshPattern, nullptr); mesh != nullptr;
         mesh = object->FindMesh(meshPattern, mesh)) {
      targets.push_back(mesh);
    }
  }
}

enum class eListResult { kNone, kDone, kEnd };

eListResult TargetListCommand(XMLEventBase& script, const Element* child, std::vector<cMesh*>& targets) {
  const char* tag = child->Name();
  const bool named = child->Attribute("object") != nullptr && child->Attribute("mesh") != nullptr;
  if (TextEquals(tag, "sub")) {
    const char* name = child->Attribute("mesh");
    if (name == nullptr) return eListResult::kDone;
    auto first = std::find_if(targets.begin(), targets.end(),
                              [name](const cMesh* mesh) { return mesh != nullptr && mesh->Name == name; });
    if (first != targets.end()) {
      cMesh* found = *first;  // a copy: erase must not read the element it removes
      std::erase(targets, found);
    }
  } else if (TextEquals(tag, "set")) {
    if (!named) return eListResult::kDone;
    targets.clear();
    AddTargets(script, child, targets);
  } else if (TextEquals(tag, "add")) {
    if (named) AddTargets(script, child, targets);
  } else if (TextEquals(tag, "set_to_event")) {
    cMesh* mesh = NamedMesh(script, child);
    if (mesh == nullptr) return eListResult::kDone;
    BPhysis_Object* a = nullptr;
    BPhysis_Object* b = nullptr;
    script.getCollided(a, b);
    script.setCollided(a, mesh->GetPhysics());
    return eListResult::kEnd;
  } else {
    return eListResult::kNone;
  }
  return eListResult::kDone;
}

// --- mesh commands ---

void PhysicsCommand(XMLEventBase& script, const Element* child, BPhysis_Object* p) {
  const std::string type = Text(child, "type");
  if (type == "join") {
    if (child->Attribute("min") == nullptr || child->Attribute("max") == nullptr) return;
    const float low = XMLReadFloat(child, "min");
    const float high = XMLReadFloat(child, "max");
    for (BPhysis_Joint* joint : p->getJoints()) joint->setLimits(true, low, high);
    p->enable();
  } else if (type == "move") {
    cManObject* objects = script.getObjectManager();
    if (objects == nullptr || child->Attribute("object") == nullptr || child->Attribute("mesh") == nullptr) return;
    const std::string objectPattern = XMLReadString(child, "object");
    const std::string meshPattern = XMLReadString(child, "mesh");
    for (cObjectEntry* object = objects->SearchNext(objectPattern, nullptr); object != nullptr;
         object = objects->SearchNext(objectPattern, object)) {
      if (cMesh* target = object->FindMesh(meshPattern, nullptr)) {
        // Without a speed the move is made with 0: it never arrives.
        script.getMoveList()->add({p, target, object, XMLReadFloat(child, "speed"), XMLReadString(child, "callback")});
        return;
      }
    }
  } else if (type == "lifter") {
    const std::string action = Text(child, "action");
    if (action == "up") {
      p->setMotor(20.0f, 50.0f, 1);
    } else if (action == "down") {
      p->setMotor(-20.0f, 50.0f, 1);
    } else if (action == "release") {
      p->setMotor(0.0f, XMLReadFloat(child, "force"), 1);
    }
  } else if (type == "collusionGroup") {
    int32_t id = 0;
    if (child->QueryIntAttribute("id", &id) == XML_SUCCESS) p->setBallMask(id);
  } else if (type == "wakeup") {
    p->enable();
  } else if (type == "sleep") {
    p->disable();
  } else if (type == "velocity") {
    const std::optional<float> x = PlainFloat(child, "x");
    const std::optional<float> y = PlainFloat(child, "y");
    const std::optional<float> z = PlainFloat(child, "z");
    if (x && y && z) p->setLinearVelocity({*x, *y, *z});
  } else if (type == "motorLimit") {
    if (BPhysis_Joint* joint = GetObjectJoint(p)) {
      joint->setLimits(XMLReadFloat(child, "enable") != 0.0f, XMLReadFloat(child, "min"), XMLReadFloat(child, "max"));
    }
  } else if (type == "getJoint") {
    const char* variable = child->Attribute("variable");
    const char* getType = child->Attribute("getType");
    BPhysis_Joint* joint = GetObjectJoint(p);
    if (variable == nullptr || !TextEquals(getType, "angle") || joint == nullptr || script.getVariables() == nullptr) {
      return;
    }
    script.getVariables()->GetCopy(variable)->SetFloat(joint->getPosition() * kRadiansToDegrees);
  } else if (type == "motor") {
    bool enable = true;
    child->QueryBoolAttribute("enable", &enable);
    p->setMotor(XMLReadFloat(child, "velocity"), PlainFloat(child, "force").value_or(50.0f), enable ? 1 : 0);
  } else if (type == "flipper") {
    BPhysis* world = p->getWorld();
    BPhysis_FlipperMotor* record = world != nullptr ? world->getRegistry()->findFlipper(p) : nullptr;
    if (record != nullptr) record->mode = static_cast<int32_t>(TruncateToInt(XMLReadFloat(child, "enable")));
  }
}

// The turn about y by the angle, applied before the mesh's own matrix.
void Rotate(cMesh* mesh, float degrees) {
  const float a = degrees * kDegreesToRadians;
  const float c = std::cos(a);
  const float s = std::sin(a);
  MATRIX4 turn;
  MatrixIdentity(&turn);
  turn.m[0] = c;
  turn.m[2] = -s;
  turn.m[8] = s;
  turn.m[10] = c;
  MATRIX4 model;
  mesh->GetMatrix(&model);
  mesh->SetMatrix(turn * model);
}

void MeshCommand(XMLEventBase& script, const Element* child, cMesh* mesh, cMesh* collided) {
  const char* tag = child->Name();
  if (TextEquals(tag, "rotate")) {
    Rotate(mesh, XMLReadFloat(child, "angle"));
  } else if (TextEquals(tag, "delete")) {
    const char* type = child->Attribute("type");
    if (TextEquals(type, "physics")) {
      // Later children no longer see a collision with what is gone.
      if (mesh == collided) script.setCollided(nullptr, nullptr);
      script.getMeshEvents()->removeByMesh(mesh);
      ForgetPhysics(script, mesh);
      mesh->ReleasePhysics();
    } else if (TextEquals(type, "callback")) {
      script.getMeshEvents()->removeByMesh(mesh);
    }
  } else if (TextEquals(tag, "physics")) {
    if (BPhysis_Object* physics = mesh->GetPhysics()) PhysicsCommand(script, child, physics);
  } else if (TextEquals(tag, "alpha")) {
    if (const std::optional<float> step = PlainFloat(child, "step")) {
      XMLEventMeshEvent fade;
      fade.mesh = mesh;
      fade.type = MESHEVENT_FADE;
      fade.value = *step;
      if (const char* callback = child->Attribute("callback")) {
        fade.name = callback;
        script.getCollided(fade.ball, fade.other);
      }
      script.getMeshEvents()->add(fade);
    }
    if (const std::optional<float> value = PlainFloat(child, "value")) {
      sMeshRenderState::Write(mesh->RenderState->Opacity, static_cast<int32_t>(TruncateToInt(*value)));
      sMeshRenderState::Write(mesh->RenderState->Visible, *value >= 1.0f ? 1 : 0);
    }
  } else if (TextEquals(tag, "visible")) {
    if (const char* value = child->Attribute("value")) {
      sMeshRenderState::Write(mesh->RenderState->Visible, TextEquals(value, "true") ? 1 : 0);
    }
  } else if (TextEquals(tag, "replaceFTMPos")) {
    if (cMesh* place = NamedMesh(script, child)) {
      MATRIX4 local, from, base;
      mesh->GetLocalMatrix(&local);
      place->GetLocalMatrix(&from);
      local.m[12] = from.m[12];
      local.m[13] = from.m[13];
      local.m[14] = from.m[14];
      mesh->SetLocalMatrix(local);
      place->GetBaseMatrix(&base);
      mesh->SetBaseMatrix(base);
    }
  } else if (TextEquals(tag, "texture_id")) {
    const char* value = child->Attribute("value");
    cManTexture* textures = script.getTextureManager();
    if (value == nullptr || textures == nullptr) return;
    const char* path = child->Attribute("path");
    // A texture that fails to load leaves the mesh its old one.
    if (cTexture* texture = textures->Get(path != nullptr ? path : "./", value, 0, 1, false))
      mesh->SetTexture(0, texture);
  }
}

}  // namespace

int32_t XMLEventBase::doMesh(const Element* element) {
  if (element == nullptr) return XMLEVENT_DONE;
  // The target list starts with the mesh the current collision hit (not the
  // ball's), which may be null.
  std::vector<cMesh*> targets;
  cMesh* collided = nullptr;
  if (m_collidedA != nullptr && m_collidedB != nullptr) {
    const int32_t shape = PhysicsShape(m_collidedA);
    collided = PhysicsMesh(shape == PHY_SHAPE_BALL || shape == PHY_SHAPE_BALL_ALIAS ? m_collidedB : m_collidedA);
    targets.push_back(collided);
  }

  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (ObjectCommand(*this, child)) continue;
    const eListResult listed = TargetListCommand(*this, child, targets);
    if (listed == eListResult::kEnd) return XMLEVENT_DONE;
    if (listed == eListResult::kDone) continue;
    for (cMesh* mesh : targets) {
      if (mesh == nullptr) break;  // a hit object without a mesh: nothing to act on
      MeshCommand(*this, child, mesh, collided);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
