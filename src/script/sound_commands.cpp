// The sound command: music at once, effects and channel stops as tasks for
// the main thread, which alone drives the sound sources.
#include "script/sound_commands.h"

#include <tinyxml2.h>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "model/mesh.h"
#include "script/event_base.h"
#include "script/object_search.h"
#include "script/physics_link.h"
#include "script/script_links.h"
#include "script/script_values.h"

namespace zqv {

namespace {

constexpr int32_t kNoSource = -1;
// A layer that cannot stop a source must not hold the main thread forever.
constexpr int32_t kMaxStopsByName = 1024;

int32_t TrueFlag(const tinyxml2::XMLElement* element, const char* name) {
  return TextEquals(element->Attribute(name), "true") ? 1 : 0;
}

void PlaceSource(iScriptSound* sound, int32_t source, const sScriptSoundPlay& play, const iScriptSoundEffect& sfx) {
  const VECTOR3 still{0.0f, 0.0f, 0.0f};
  auto atObject = [&] {
    VECTOR3 p = play.objectPosition;
    // The table is long and narrow: sideways placement is spread out, except
    // in a headset, where positions are real.
    if (!play.vr) p.x *= 5.0f;
    sound->SetSourceTracking(source, false);
    sound->SetSourcePosition(source, p, still);
  };
  switch (play.placement) {
    case SCRIPT_SOUND_PLACE_AUTO:
      if (play.hasObject && !play.flatSound) {
        atObject();
      } else if (sfx.hasPosition) {
        sound->SetSourceTracking(source, false);
        sound->SetSourcePosition(source, sfx.position, still);
      } else if (play.hasObject) {
        atObject();
      } else {
        sound->SetSourceTracking(source, true);
      }
      break;
    case SCRIPT_SOUND_PLACE_MESH:
      sound->SetSourceTracking(source, false);
      sound->SetSourcePosition(source, play.position, still);
      break;
    case SCRIPT_SOUND_PLACE_STATIC: sound->SetSourceTracking(source, true); break;
    default: break;
  }
}

}  // namespace

void RunScriptSoundPlay(iScriptSound* sound, const sScriptSoundPlay& play) {
  if (sound == nullptr) return;
  const std::shared_ptr<iScriptSoundEffect> sfx = sound->GetSFX(play.name);
  if (sfx == nullptr) {
    XLog(LOG_FATAL, "XMLEventBase", "(EVENT_SOUND) %s is not found", play.name.c_str());
    return;
  }
  int32_t overwrite = play.overwrite;
  if (play.overwriteText.empty() && !play.channelWaitText.empty()) overwrite = sfx->overwrite;

  int32_t source = kNoSource;
  if (play.channel == SCRIPT_SOUND_AUTO) {
    source = sfx->channel != -1 ? sound->GetSource(sfx->channel) : sound->GetFreeSource();
  } else if (play.channel >= 0) {
    source = sound->GetSource(play.channel);
  } else if (play.channel == SCRIPT_SOUND_FORCE_AUTO) {
    source = sound->GetFreeSource();
  }
  if (play.exclusive != 0) {
    const int32_t playing = sound->FindSourcePlaying(*sfx);
    if (playing != kNoSource) source = playing;
  }
  if (source == kNoSource) return;
  if (overwrite == 0 && sound->GetSourceStatus(source) != 0) return;

  if (play.queue != 0) {
    sound->QueueOnSource(source, *sfx, play.loop);
    XLog(LOG_INFO, "XMLEventBase", "(EVENT_SOUND) %s is queue | channel : %d", play.name.c_str(), source);
  } else {
    int32_t held = 0;
    const bool higherHeld = sound->GetSourceEffectPriority(source, &held) && held > sfx->priority;
    if (!higherHeld) {
      sound->ClearSourceQueue(source);
      sound->PlayOnSource(source, *sfx, play.loop, play.position, true);
      XLog(LOG_INFO, "XMLEventBase", "(EVENT_SOUND) %s is play | channel : %d", play.name.c_str(), source);
    }
  }
  PlaceSource(sound, source, play, *sfx);
}

void RunScriptSoundStopChannel(iScriptSound* sound, int32_t channel) {
  if (sound == nullptr) return;
  sound->ClearSourceQueue(channel);
  sound->StopSource(channel);
}

void RunScriptSoundStopName(iScriptSound* sound, const std::string& name) {
  if (sound == nullptr) return;
  for (int32_t i = 0; i < kMaxStopsByName; ++i) {
    const int32_t source = sound->FindSourcePlayingName(name);
    if (source == kNoSource) return;
    sound->StopSourceEffect(source);
  }
  XLog(LOG_WARNING, "XMLEventBase", "(EVENT_SOUND) %s does not stop", name.c_str());
}

namespace {

// The music's children: a change of track (its callback replacing the one
// still waiting), play and pause.
void ApplyMusic(XMLEventBase& events, iScriptSound* sound, const tinyxml2::XMLElement* child) {
  for (const tinyxml2::XMLElement* music = child->FirstChildElement(); music != nullptr;
       music = music->NextSiblingElement()) {
    if (TextEquals(music->Name(), "change")) {
      const char* track = music->Attribute("track");
      if (track == nullptr) continue;
      bool loop = true;
      music->QueryBoolAttribute("loop", &loop);
      const char* callback = music->Attribute("callback");
      // A change without a callback drops the one still waiting.
      events.setMusicEndEvent(callback != nullptr ? callback : "");
      sound->PlayMusic(track, loop);
    } else if (TextEquals(music->Name(), "play")) {
      sound->ResumeMusic();
    } else if (TextEquals(music->Name(), "pause")) {
      sound->PauseMusic();
    }
  }
}

// Stops a channel, every effect source ("auto" or -1, now) or the effects
// of a name.
void StopEffects(iScriptSound* sound, const tinyxml2::XMLElement* child) {
  const char* channelText = child->Attribute("channel");
  if (channelText == nullptr) {
    const char* id = child->Attribute("id");
    std::string name = id != nullptr ? id : "";
    XThreadTask::RunOnMainThread([sound, name] { RunScriptSoundStopName(sound, name); });
    return;
  }
  int32_t channel = 0;
  if (!TextEquals(channelText, "auto") && child->QueryIntAttribute("channel", &channel) != tinyxml2::XML_SUCCESS) {
    return;
  }
  if (TextEquals(channelText, "auto") || channel == -1) {
    // Every effect source, now; the music's is not among them.
    const int32_t count = sound->GetEffectSourceCount();
    for (int32_t i = 0; i < count; ++i) sound->StopSource(i);
  } else {
    XThreadTask::RunOnMainThread([sound, channel] { RunScriptSoundStopChannel(sound, channel); });
  }
}

// An effect's name, channel and flags; false for no name or a bad channel.
bool ReadSoundPlay(const tinyxml2::XMLElement* child, sScriptSoundPlay* play) {
  play->name = XMLReadString(child, "id");
  if (play->name.empty()) return false;
  const char* channelText = child->Attribute("channel");
  if (channelText == nullptr || TextEquals(channelText, "auto")) {
    play->channel = SCRIPT_SOUND_AUTO;
  } else if (TextEquals(channelText, "forceAuto")) {
    play->channel = SCRIPT_SOUND_FORCE_AUTO;
  } else if (child->QueryIntAttribute("channel", &play->channel) != tinyxml2::XML_SUCCESS) {
    return false;
  }
  const char* overwrite = child->Attribute("overwrite");
  const char* channelWait = child->Attribute("channel_wait");
  if (TextEquals(overwrite, "false")) {
    play->overwrite = 0;
  } else if (TextEquals(overwrite, "true")) {
    play->overwrite = 1;
  } else {
    play->overwrite = TextEquals(channelWait, "true") ? 0 : 1;
  }
  play->overwriteText = overwrite != nullptr ? overwrite : "";
  play->channelWaitText = channelWait != nullptr ? channelWait : "";
  play->queue = TrueFlag(child, "queue");
  play->loop = TrueFlag(child, "loop");
  play->exclusive = TrueFlag(child, "exclusive");
  return true;
}

// Static, or at a named mesh's centre when it is found.
void ReadSoundPlacement(const tinyxml2::XMLElement* child, cManObject* objects, sScriptSoundPlay* play) {
  const char* type = child->Attribute("type");
  if (TextEquals(type, "static")) {
    play->placement = SCRIPT_SOUND_PLACE_STATIC;
  } else if (TextEquals(type, "dynamics")) {
    const char* object = child->Attribute("object");
    const char* mesh = child->Attribute("mesh");
    cMesh* found = object != nullptr && mesh != nullptr ? FindNamedMesh(objects, object, mesh) : nullptr;
    if (found != nullptr) {
      play->placement = SCRIPT_SOUND_PLACE_MESH;
      play->position = found->GetCenter();
    }
  }
}

}  // namespace

int32_t XMLEventBase::doSound(const Element* element) {
  iScriptSound* sound = m_links.services.sound;
  if (element == nullptr || sound == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "music")) {
      ApplyMusic(*this, sound, child);
    } else if (TextEquals(tag, "sfx_stop")) {
      StopEffects(sound, child);
    } else if (TextEquals(tag, "sfx")) {
      sScriptSoundPlay play;
      if (!ReadSoundPlay(child, &play)) continue;
      ReadSoundPlacement(child, m_links.manObject, &play);
      // The object's place now, not when the task runs: by then the event
      // is over and the object may be gone.
      if (m_collidedA != nullptr) {
        play.hasObject = true;
        play.objectPosition = PhysicsPosition(m_collidedA);
      }
      play.vr = m_links.vr;
      cVariable* flat = variable("options_volume_system");
      play.flatSound = flat != nullptr && flat->GetInt() == 1;
      XThreadTask::RunOnMainThread([sound, play] { RunScriptSoundPlay(sound, play); });
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
