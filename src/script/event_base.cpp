#include "script/event_base.h"

#include <tinyxml2.h>

#include <cstring>
#include <ctime>

#include "fs/xml_helpers.h"
#include "gfx/render_device.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "script/detector_callback.h"
#include "script/event_index.h"
#include "script/internal/kernel_links.h"
#include "script/lamps.h"
#include "script/mesh_events.h"
#include "script/mesh_lists.h"
#include "script/physics_link.h"
#include "script/script_rewind.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr int32_t kRenderStateVR = 28;
constexpr int32_t kMusicStopped = 6;

std::string SlotName(const char* format, size_t slot) { return StringFormat(format, static_cast<int>(slot)); }

}  // namespace

// --- the kernel's components ------------------------------------------------

void sScriptKernelLinks::copyFrom(cXKernel* source) {
  services = GetScriptServices();
  kernel = source;
  if (source == nullptr) return;
  controll = source->m_controll;
  d3d = source->m_d3d;
  manCamera = source->m_manCamera;
  variables = source->m_variableTable;
  manObject = source->m_manObject;
  manSound = source->m_manSound;
  manShader = source->m_manShader;
  manTexture = source->m_manTexture;
  manSprite = source->m_manSprite;
  clock = source->m_clock;
  achievements = source->m_achievements;
  eventControl = source->m_eventControl;
  manFont = source->m_manFont;
  scoreBoard = source->m_scoreBoard;
}

void sScriptKernelLinks::readVRMode() { vr = d3d != nullptr && d3d->GetRenderState(kRenderStateVR) != 0; }

// --- the script -------------------------------------------------------------

XMLEventBase::XMLEventBase(cXKernel* kernel, const std::string& prefix) : m_lock(this) { init(kernel, prefix); }

void XMLEventBase::init(cXKernel* kernel, const std::string& prefix) {
  m_randomSeed.m_state = static_cast<int64_t>(std::time(nullptr));
  XLog(LOG_INFO, "XMLEventBase", "Init XMLEventBase");

  m_links.copyFrom(kernel);
  m_meshEvents = std::make_unique<XMLEventMeshBase>(this);
  m_lamps = std::make_unique<XMLEventLamps>(this);
  m_moveList = std::make_unique<XMLEventMeshMoveList>(this);
  m_animList = std::make_unique<XMLEventMeshAnimList>(this);

  m_root = "standard";

  if (cVariable* timeLamp = variable("iDMDTimeLampID")) timeLamp->SetInt(-1);

  loadEvents(prefix);
  m_eventIndex = std::make_unique<XMLEventSpeed>();
  m_eventIndex->build(m_documents);

  m_pointDocument = loadXMLDoc(prefix, "_point.xml", false);

  if (m_balls.size() < 3) m_balls.resize(3);
  for (size_t slot = 0; slot < 3; ++slot) m_balls[slot] = nullptr;

  // Under the lock, with the collided pair cleared for the event.
  callEvent("first_init", nullptr, nullptr);

  m_scriptRecord = std::make_unique<cScriptRecord>();
  m_links.readVRMode();
  // Last: the debug server reads the lamps from its own thread as soon as
  // it knows the script, and the members above are set without the lock.
  if (m_links.services.debugServer != nullptr) m_links.services.debugServer->SetCurrentScript(this);
}

XMLEventBase::~XMLEventBase() {
  if (m_links.services.debugServer != nullptr) m_links.services.debugServer->SetCurrentScript(nullptr);
  // The linked world outlives the script; it must not keep the callback.
  if (m_physics != nullptr && m_physics->getDetectorCallback() == m_detector.get()) {
    m_physics->setDetectorCallback(nullptr);
  }
  m_detector.reset();
  for (tinyxml2::XMLDocument* document : m_documents) delete document;
  m_documents.clear();
  delete m_pointDocument;
  m_pointDocument = nullptr;
  m_meshEvents.reset();
  m_lamps.reset();
  m_root.clear();
  m_moveList.reset();
  m_animList.reset();
  m_scriptRecord.reset();
  m_physicsRecord.reset();
  // The index holds pointers into the documents and never touches them.
  m_eventIndex.reset();
}

void XMLEventBase::setPhysics(XPhysis* world) {
  cXScopedLock lock(m_lock);
  m_physics = world;
  if (world == nullptr) {
    m_physicsRecord.reset();
    return;  // the callback stays for the world it was given to
  }
  m_detector = std::make_unique<c_XMLPhy_detector_callback>(this);
  world->setDetectorCallback(m_detector.get());
  m_physicsRecord = std::make_unique<cPhysicsRecord>();
}

void XMLEventBase::setBall(uint32_t slot, BPhysis_Object* ball) {
  cXScopedLock lock(m_lock);
  if (m_balls.size() < static_cast<size_t>(slot) + 1) m_balls.resize(static_cast<size_t>(slot) + 1, nullptr);
  m_balls[slot] = ball;
}

void XMLEventBase::setCollided(BPhysis_Object* a, BPhysis_Object* b) {
  cXScopedLock lock(m_lock);
  m_collidedA = a;
  m_collidedB = b;
}

void XMLEventBase::getCollided(BPhysis_Object*& a, BPhysis_Object*& b) const {
  cXScopedLock lock(m_lock);
  a = m_collidedA;
  b = m_collidedB;
}

void XMLEventBase::update(float dt) {
  // The music has ended: its event runs once.
  std::string musicEnd;
  {
    cXScopedLock lock(m_lock);
    musicEnd = m_musicEndEvent;
  }
  if (!musicEnd.empty() && m_links.services.sound != nullptr &&
      m_links.services.sound->GetMusicPlayState() == kMusicStopped) {
    bool still = false;
    {
      cXScopedLock lock(m_lock);
      still = m_musicEndEvent == musicEnd;
      if (still) m_musicEndEvent.clear();
    }
    if (still) callEvent(musicEnd.c_str(), nullptr, nullptr);
  }

  m_meshEvents->process(dt);
  {
    // The lamp table has no lock of its own: the script's guards it, here
    // and for every caller on another thread.
    cXScopedLock lock(m_lock);
    m_lamps->update(dt);
  }
  m_moveList->update(dt);
  m_animList->update(dt);

  callEvent("Update", nullptr, nullptr);

  // Balls whose slot is free wait below the playfield, one every 20 units.
  for (size_t slot = 0; slot < m_balls.size(); ++slot) {
    BPhysis_Object* ball = m_balls[slot];
    if (ball == nullptr) continue;
    cVariable* usage = variable(SlotName("ball_usage[%d]", slot));
    if (usage == nullptr || usage->GetInt() != 1) continue;
    PhysicsSetPosition(ball, VECTOR3{0.0f, -100.0f, 20.0f * static_cast<float>(slot)});
    PhysicsSetLinearVelocity(ball, VECTOR3{0.0f, 0.0f, 0.0f});
  }

  if (cVariable* timeLamp = variable("iDMDTimeLampID")) {
    const int32_t lampId = timeLamp->GetInt();
    cXScopedLock lock(m_lock);
    const sLampEntry* lamp = lampId == -1 ? nullptr : m_lamps->getLamp(lampId);
    // A lamp number out of range reads as no lamp.
    if (lamp == nullptr) {
      variable("iDMDTimer")->SetInt(-1);
    } else {
      variable("iDMDTimer")->SetFloat(lamp->timer);
    }
  }

  // Screens get the messages outside the lock, in the order queued.
  for (;;) {
    std::pair<std::string, std::string> message;
    {
      cXScopedLock lock(m_lock);
      if (m_messages.empty()) break;
      message = std::move(m_messages.front());
      m_messages.pop_front();
    }
    if (m_links.eventControl != nullptr)
      m_links.eventControl->SendMessage(message.first.c_str(), message.second.c_str());
  }
}

void XMLEventBase::resetGameVariables() {
  cXScopedLock lock(m_lock);
  m_collidedA = nullptr;
  m_collidedB = nullptr;
  for (size_t slot = 0; slot < m_balls.size(); ++slot) {
    BPhysis_Object* ball = m_balls[slot];
    cVariable* usage = variable(SlotName("ball_usage[%d]", slot));
    if (ball != nullptr) {
      PhysicsSetPosition(ball, VECTOR3{0.0f, 0.0f, 20.0f * static_cast<float>(slot)});
      PhysicsSetLinearVelocity(ball, VECTOR3{0.0f, 0.0f, 0.0f});
      if (usage != nullptr) usage->SetInt(1);
      PhysicsSetCollisionBits(ball, 2, 0);
    } else if (usage != nullptr) {
      usage->SetInt(0);
    }
    if (cVariable* captive = variable(SlotName("ball_captive_ball[%d]", slot))) captive->SetInt(0);
    if (cVariable* skin = variable(SlotName("ball_skin[%d]", slot))) skin->SetInt(-1);
  }
  if (cVariable* timer = variable("iDMDTimer")) timer->SetInt(-1);
  if (cVariable* autoLaunch = variable("eAutoBallLaunch")) autoLaunch->SetInt(0);

  m_root = "standard";
  m_commonRoot.clear();
  m_musicEndEvent.clear();

  m_lamps->reset();
  m_lamps->enableTimers();
  m_meshEvents->reset();
  m_moveList->clear();
  if (m_tableCamera != nullptr) m_tableCamera->SetActionCameraActive(false);
}

void XMLEventBase::callPoint(const char* name) {
  cXScopedLock lock(m_lock);
  runPoint(name);
}

void XMLEventBase::runPoint(const char* name) {
  if (name == nullptr || m_pointDocument == nullptr) return;
  const tinyxml2::XMLElement* root = m_pointDocument->RootElement();
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* group = root->FirstChildElement(); group != nullptr;
       group = group->NextSiblingElement()) {
    if (m_root != group->Name() && std::strcmp(group->Name(), "common") != 0) continue;
    for (const tinyxml2::XMLElement* point = group->FirstChildElement("point"); point != nullptr;
         point = point->NextSiblingElement("point")) {
      const char* id = point->Attribute("id");
      if (id != nullptr && std::strcmp(id, name) == 0) {
        runChildren(point);
        return;
      }
    }
  }
}

void XMLEventBase::setRoot(const char* name) {
  cXScopedLock lock(m_lock);
  m_root = name != nullptr ? name : "";
}

void XMLEventBase::setCommonRoot(const std::string& name) {
  cXScopedLock lock(m_lock);
  m_commonRoot = name;
}

std::string XMLEventBase::getRoot() const {
  cXScopedLock lock(m_lock);
  return m_root;
}

void XMLEventBase::setRootText(std::string text) {
  cXScopedLock lock(m_lock);
  m_root = std::move(text);
}

std::string XMLEventBase::getCommonRoot() const {
  cXScopedLock lock(m_lock);
  return m_commonRoot;
}

void XMLEventBase::setMusicEndEvent(const std::string& name) {
  cXScopedLock lock(m_lock);
  m_musicEndEvent = name;
}

void XMLEventBase::queueMessage(const std::string& screen, const std::string& message) {
  cXScopedLock lock(m_lock);
  m_messages.emplace_back(screen, message);
}

cVariable* XMLEventBase::variable(const std::string& name) {
  return m_links.variables != nullptr ? m_links.variables->GetCopy(name) : nullptr;
}

}  // namespace zqv
