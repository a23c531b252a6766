// How the table script reaches the parts of the game it drives. The script
// sits below the display, the table camera, the figures mode, sound and the
// debug server, and some of them call back into it, so each is reached
// through a small interface declared here and implemented by its own area.
// Every pointer may be null; the script tests each before use.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"

namespace zqv {

class XMLEventBase;
class XPhysis;
class BPhysis_Object;
class c_XMLPhy_detector_callback;
class cMesh;

// The table's display: where score ends up.
class iScriptDisplay {
 public:
  virtual ~iScriptDisplay() = default;
  // Adds points x multiplier to the ball scores unless the table is tilted
  // and force is false.
  virtual void AddBallScore(int64_t points, int32_t multiplier, bool force) = 0;
};

// The table camera.
class iScriptTableCamera {
 public:
  virtual ~iScriptTableCamera() = default;
  // Switches the action view on or off.
  virtual void SetActionCameraActive(bool active) = 0;
};

// The figures mode of the tables that have one.
class iScriptFigures {
 public:
  virtual ~iScriptFigures() = default;
};

// Sound as the script uses it.
class iScriptSound {
 public:
  virtual ~iScriptSound() = default;
  // The music source's play state: 4 playing, 5 paused, 6 stopped (also
  // when there is no music player).
  virtual int32_t GetMusicPlayState() = 0;
  // Plays the named effect once, positioned, on a free source at the volume
  // (0..1). False, and nothing played, when no source is free or no effect
  // has the name.
  virtual bool PlayOnFreeSource(const std::string& effect, const VECTOR3& position, float volume) = 0;
};

// The developer's web server, which shows the running script.
class iScriptDebugServer {
 public:
  virtual ~iScriptDebugServer() = default;
  virtual void SetCurrentScript(XMLEventBase* script) = 0;
};

// The table's physics objects as the script moves and names them, until the
// objects' own operations are reached directly (physics_link.h).
class iScriptPhysics {
 public:
  virtual ~iScriptPhysics() = default;
  virtual std::string GetName(const BPhysis_Object* object) = 0;
  virtual int32_t GetShape(const BPhysis_Object* object) = 0;
  virtual cMesh* GetMesh(const BPhysis_Object* object) = 0;
  virtual int32_t GetPhysicsType(const BPhysis_Object* object) = 0;
  virtual std::string GetMaterialName(const BPhysis_Object* object) = 0;
  virtual VECTOR3 GetPosition(BPhysis_Object* object) = 0;
  virtual VECTOR3 GetLinearVelocity(BPhysis_Object* object) = 0;
  virtual void SetPosition(BPhysis_Object* object, const VECTOR3& position) = 0;
  virtual void SetLinearVelocity(BPhysis_Object* object, const VECTOR3& velocity) = 0;
  virtual void SetCollisionBits(BPhysis_Object* object, uint32_t group, uint32_t mask) = 0;
  // Hands the script's contact callback to the world.
  virtual void SetDetectorCallback(XPhysis* world, c_XMLPhy_detector_callback* callback) = 0;
};

// The process-wide services; app/ fills them at start-up. A script copies
// the sound and debug-server pointers when it is made.
struct sScriptServices {
  iScriptSound* sound = nullptr;
  iScriptDebugServer* debugServer = nullptr;
  iScriptPhysics* physics = nullptr;
};

sScriptServices& GetScriptServices();

}  // namespace zqv
