// The front end's sound sources (state/internal/sound_sources.cpp): the play state
// of a source, the sources it reserves from the sound manager's free-source
// search, and the enemies' sound port (a test's recorder or the default).
#pragma once

#include <cstdint>

#include "minigame/state/actor_globals.h"

namespace zqv {

class cMenuSoundSources {
 public:
  cMenuSoundSources() = default;
  cMenuSoundSources(const cMenuSoundSources&) = delete;
  cMenuSoundSources& operator=(const cMenuSoundSources&) = delete;

  // The source's play state is playing; false without one.
  bool isSoundPlaying(int32_t source) const;
  // Reserved sources are left alone by the sound manager's free-source
  // search; released ones are public again.
  void reserveSoundSource(int32_t source);
  void releaseSoundSource(int32_t source);
  // A test's recorder when set, else the default that plays through the
  // owner.
  ActorSoundPort& actorSounds() { return soundPort != nullptr ? *soundPort : defaultSounds; }

  ActorSoundPort* soundPort = nullptr;  // not owned; null for the default

 private:
  ActorSoundPort defaultSounds;
};

}  // namespace zqv
