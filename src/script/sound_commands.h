// The sound command's work for the main thread: an effect play chosen by
// the command's channel policy, and the two kinds of stop. The command
// copies everything a task needs when it runs, so a task outlives the event
// and the object that raised it.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"

namespace zqv {

class iScriptSound;

enum SCRIPT_SOUND_CHANNEL : int32_t {
  SCRIPT_SOUND_AUTO = -1,        // the definition's channel, else a free source
  SCRIPT_SOUND_FORCE_AUTO = -2,  // always a free source
};

enum SCRIPT_SOUND_PLACE : int32_t {
  SCRIPT_SOUND_PLACE_AUTO = -1,
  SCRIPT_SOUND_PLACE_STATIC = 0,  // follows the listener
  SCRIPT_SOUND_PLACE_MESH = 1,    // at a mesh centre
};

struct sScriptSoundPlay {
  int32_t overwrite = 1;  // 1: may interrupt a busy source
  int32_t channel = SCRIPT_SOUND_AUTO;
  VECTOR3 position{0.0f, 0.0f, 0.0f};  // the mesh centre of SCRIPT_SOUND_PLACE_MESH
  int32_t placement = SCRIPT_SOUND_PLACE_AUTO;
  std::string name;
  std::string overwriteText;    // as written; empty when absent
  std::string channelWaitText;  // as written; empty when absent
  int32_t exclusive = 0;
  int32_t queue = 0;
  int32_t loop = 0;
  // The collided object's position when the command ran.
  bool hasObject = false;
  VECTOR3 objectPosition{0.0f, 0.0f, 0.0f};
  bool vr = false;
  // "options_volume_system" was 1: flat sound, no object positions.
  bool flatSound = false;
};

// Picks the source, plays or queues the effect and places the source.
void RunScriptSoundPlay(iScriptSound* sound, const sScriptSoundPlay& play);
// Empties the source's queue, then stops it.
void RunScriptSoundStopChannel(iScriptSound* sound, int32_t channel);
// Stops every source that plays the named effect.
void RunScriptSoundStopName(iScriptSound* sound, const std::string& name);

}  // namespace zqv
