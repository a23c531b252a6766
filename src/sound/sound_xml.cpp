// Sound definitions files ("_sound.xml"): a flat list of elements read in
// order; definition elements change the current settings, "sound" elements
// load effects with them on a pool of two workers.
#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "kernel/thread_pool.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"

namespace zqv {

namespace {

// The current settings. Never reset: a file inherits what the file before it
// left, and stored content may rely on that.
struct sSoundXmlSettings {
  std::string path;  // own copies: they outlive the document they came from
  int32_t channel = -1;
  int32_t overwrite = 1;
  std::string tag;
  bool hasPosition = false;
  VECTOR3 position{0.0f, 0.0f, 0.0f};
  float distance = 100.0f;
  float rolloff = 2.0f;
};

// The kernel keeps them, for every sound manager it makes.
struct sSoundXmlSettingsPart : iKernelApplicationPart {
  std::mutex lock;
  sSoundXmlSettings settings;
};

sSoundXmlSettingsPart& SettingsPart() { return GetKernel()->GetApplicationPart<sSoundXmlSettingsPart>(); }
sSoundXmlSettings& Settings() { return SettingsPart().settings; }
std::mutex& SettingsLock() { return SettingsPart().lock; }

// What a load job writes into its effect: the settings as they stood at its
// element and the element's own values.
struct sSoundJob {
  std::string name;
  std::string path;
  sSoundXmlSettings settings;
  float volume = 1.0f;
  int32_t priority = 0;
  int32_t channel = -1;
  int32_t overwrite = 1;
};

float FloatOr(const tinyxml2::XMLElement* element, const char* name, float fallback) {
  float value = fallback;
  return element->QueryFloatAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : fallback;
}

int32_t IntOr(const tinyxml2::XMLElement* element, const char* name, int32_t fallback) {
  int value = fallback;
  return element->QueryIntAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : fallback;
}

bool Is(const char* kind, const char* name) { return std::strcmp(kind, name) == 0; }

}  // namespace

void cManSound::LoadSoundXml(const std::string& folder, const std::string& name) {
  if (!HasDevice()) return;
  const std::string base = (folder == "./" ? std::string() : folder) + name;
  cThreadPool pool(2, -1);
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(base, "_sound.xml", false));
  if (document == nullptr) return;
  const tinyxml2::XMLElement* root = document->RootElement();
  for (const tinyxml2::XMLElement* element = root != nullptr ? root->FirstChildElement() : nullptr; element != nullptr;
       element = element->NextSiblingElement()) {
    if (!ParseSoundXml(element, &pool)) {
      XLog(LOG_WARNING, "cManSound", "Unknow node :\n\t\tnode: %s\n", element->Name());
    }
  }
  pool.WaitIdle();
}

bool cManSound::ParseSoundXml(const tinyxml2::XMLElement* element, cThreadPool* pool) {
  if (element == nullptr) return true;
  const char* kind = element->Name();
  if (Is(kind, "sound")) {
    ParseSound(element, pool);
    return true;
  }
  if (Is(kind, "private") || Is(kind, "public")) {
    int channel = 0;
    if (element->QueryIntAttribute("channel", &channel) != tinyxml2::XML_SUCCESS) return false;
    cHandle<cSoundSource> source = GetSource(channel);
    if (cSoundSource* reserved = source.Get()) {
      reserved->SetAccess(Is(kind, "private") ? SOUND_ACCESS_PRIVATE : SOUND_ACCESS_PUBLIC);
    }
    return true;
  }

  std::lock_guard<std::mutex> guard(SettingsLock());
  sSoundXmlSettings& settings = Settings();
  if (Is(kind, "tag")) {
    const char* tag = element->Attribute("name");
    settings.tag = tag != nullptr ? tag : "";
  } else if (Is(kind, "position")) {
    // Without "dimension" the position goes off; the vector stays.
    settings.hasPosition = element->Attribute("dimension") != nullptr;
    if (settings.hasPosition) {
      const VECTOR4 dimension = XMLReadVector(element, "dimension");
      settings.position = VECTOR3{dimension.x, dimension.y, dimension.z};
    }
  } else if (Is(kind, "distance")) {
    settings.distance = FloatOr(element, "distance", 100.0f);
    settings.rolloff = FloatOr(element, "rolloff", 2.0f);
  } else if (Is(kind, "path")) {
    const char* dir = element->Attribute("dir");
    settings.path = dir != nullptr ? dir : "";
    settings.channel = IntOr(element, "channel", -1);
    settings.overwrite = IntOr(element, "overwrite", 1);
  }
  return true;
}

void cManSound::ParseSound(const tinyxml2::XMLElement* element, cThreadPool* pool) {
  const char* id = element->Attribute("id");
  const char* file = element->Attribute("file");
  if (id == nullptr || file == nullptr) return;

  sSoundJob job;
  {
    std::lock_guard<std::mutex> guard(SettingsLock());
    job.settings = Settings();
  }
  job.volume = FloatOr(element, "volume", 1.0f);
  job.priority = IntOr(element, "priority", 0);
  job.channel = IntOr(element, "channel", job.settings.channel);
  job.overwrite = IntOr(element, "overwrite", job.settings.overwrite);
  const int32_t count = IntOr(element, "sequenceNum", 0);
  const std::string path = job.settings.path + file;

  if (count >= 2) {
    cXScopedLock table(EffectTableLock());
    m_variants[id] = sVariants{count, -1};
  }

  auto post = [this, pool](sSoundJob&& one) {
    auto run = [this, one = std::move(one)] {
      cHandle<cSFX> effect = LoadSFX(one.name, one.path);
      // Two elements of one name write into one stored effect: under the lock,
      // so it ends with one element's values.
      cXScopedLock table(EffectTableLock());
      cSFX* sfx = effect.Get();
      if (sfx == nullptr) return;
      sfx->SetTag(one.settings.tag);
      sfx->distance = one.settings.distance;
      sfx->rolloff = one.settings.rolloff;
      sfx->hasPosition = one.settings.hasPosition;
      sfx->position = one.settings.position;
      sfx->SetVolume(one.volume);
      sfx->priority = one.priority;
      sfx->channel = one.channel;
      sfx->overwrite = one.overwrite;
    };
    if (pool != nullptr) {
      pool->Post(run);
    } else {
      run();
    }
  };

  if (count < 2) {
    job.name = id;
    // A single numbered file keeps the plain name.
    job.path = count == 1 ? path + "01" : path;
    post(std::move(job));
    return;
  }
  for (int32_t i = 1; i <= count; ++i) {
    sSoundJob one = job;
    const std::string number = FormatInt(i, 2, '0');
    one.name = id + number;
    one.path = path + number;
    post(std::move(one));
  }
}

}  // namespace zqv
