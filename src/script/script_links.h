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

// The process-wide services; app/ fills them at start-up. A script copies
// the sound and debug-server pointers when it is made.
struct sScriptServices {
  iScriptSound* sound = nullptr;
  iScriptDebugServer* debugServer = nullptr;
};

sScriptServices& GetScriptServices();

}  // namespace zqv
