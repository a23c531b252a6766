#include "online/achievements.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/user_profiles.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "platform/store_api.h"

namespace zqv {

namespace store = platform::store;

namespace {

constexpr const char* kLogTag = "cAchievementsEX";
constexpr float kComplete = 100.0f;
// Steps a completion waits before the local file is written.
constexpr int32_t kSaveDelaySteps = 3;
// The developer export reads no more of "@out.json".
constexpr int32_t kMaxExportBytes = 16 * 1024 * 1024;

// The text of the named child element, empty when it is missing or has none.
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name) {
  const tinyxml2::XMLElement* child = parent->FirstChildElement(name);
  const char* text = child != nullptr ? child->GetText() : nullptr;
  return text != nullptr ? text : "";
}

// Calls visit for every "achievement" element under the root's
// "achievements" children, whatever the root's name.
template <class Visit>
void ForEachAchievementElement(const tinyxml2::XMLDocument* document, Visit visit) {
  const tinyxml2::XMLElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* list = root->FirstChildElement("achievements"); list != nullptr;
       list = list->NextSiblingElement("achievements")) {
    for (const tinyxml2::XMLElement* item = list->FirstChildElement("achievement"); item != nullptr;
         item = item->NextSiblingElement("achievement")) {
      visit(item);
    }
  }
}

}  // namespace

// ---- records ----------------------------------------------------------------

cAchievementsEX::cAchievementsEX(cManAchievement* owner, std::string id, std::string storeName)
    : id(std::move(id)), storeName(std::move(storeName)), m_owner(owner) {}

float cAchievementsEX::GetProgress() const {
  cXScopedLock guard(m_owner != nullptr ? &m_owner->lock : nullptr);
  return progress;
}

void cAchievementsEX::SetProgress(float value) {
  cXScopedLock guard(m_owner != nullptr ? &m_owner->lock : nullptr);
  if (std::isnan(value)) return;
  const float clamped = std::clamp(value, 0.0f, kComplete);
  if (!(clamped > progress)) return;
  progress = clamped;
  state = ACHIEVEMENT_RAISED;
  XLog(LOG_INFO, kLogTag, "SET %s-%s-%f", id.c_str(), storeName.c_str(), static_cast<double>(clamped));
}

int32_t cAchievementsEX::SyncWithStore(cManAchievement* owner) {
  const int32_t was = state;
  if (was == ACHIEVEMENT_SYNCED) return was;
  store::ISteamUserStats* stats = store::UserStats();
  if (was == ACHIEVEMENT_UNSYNCED) {
    if (!storeName.empty()) {
      bool achieved = false;
      stats->GetAchievementAndUnlockTime(storeName.c_str(), &achieved, &unlockTime);
      name = stats->GetAchievementDisplayAttribute(storeName.c_str(), "name");
      description = stats->GetAchievementDisplayAttribute(storeName.c_str(), "desc");
      if (achieved) progress = kComplete;
    }
    if (progress == kComplete) {
      ++owner->m_points;
      XLog(LOG_INFO, kLogTag, "GET %s-%s-%f", id.c_str(), storeName.c_str(), static_cast<double>(progress));
    }
  } else if (was == ACHIEVEMENT_RAISED) {
    if (progress == kComplete) {
      if (!storeName.empty()) {
        stats->SetAchievement(storeName.c_str());
        stats->StoreStats();
      }
      ++owner->m_points;
      owner->m_savePending = true;
      owner->m_saveCountdown = kSaveDelaySteps;
      if (owner->m_unlockCallback) owner->m_unlockCallback(this);
    }
    XLog(LOG_INFO, kLogTag, "UPDATE %s-%s-%f", id.c_str(), storeName.c_str(), static_cast<double>(progress));
  }
  state = ACHIEVEMENT_SYNCED;
  return was;
}

// ---- the component ----------------------------------------------------------

cManAchievement::cManAchievement() { LoadDefinitions(); }

cManAchievement::~cManAchievement() = default;

void cManAchievement::LoadDefinitions() {
  std::string text;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("achievement.xml", nullptr, false, text));
  ForEachAchievementElement(document.get(), [this](const tinyxml2::XMLElement* item) {
    cAchievementsEX* record = Add(ChildText(item, "id"), ChildText(item, "steam"));
    cXScopedLock guard(lock);
    record->name = ChildText(item, "name");
    record->description = ChildText(item, "description");
  });
}

cAchievementsEX* cManAchievement::Add(const std::string& id, const std::string& storeName) {
  cXScopedLock guard(lock);
  m_records.push_back(std::make_unique<cAchievementsEX>(this, id, storeName));
  return m_records.back().get();
}

cAchievementsEX* cManAchievement::Find(const std::string& id) {
  cXScopedLock guard(lock);
  for (const auto& record : m_records) {
    if (record->id == id) return record.get();
  }
  return nullptr;
}

cAchievementsEX* cManAchievement::FindByStoreName(const std::string& storeName) {
  cXScopedLock guard(lock);
  for (const auto& record : m_records) {
    if (record->storeName == storeName) return record.get();
  }
  return nullptr;
}

cAchievementsEX* cManAchievement::GetRecord(int32_t index) {
  cXScopedLock guard(lock);
  if (index < 0 || static_cast<size_t>(index) >= m_records.size()) return nullptr;
  return m_records[static_cast<size_t>(index)].get();
}

int32_t cManAchievement::GetPoints() {
  cXScopedLock guard(lock);
  return m_points;
}

int32_t cManAchievement::GetCount() {
  cXScopedLock guard(lock);
  return static_cast<int32_t>(m_records.size());
}

float cManAchievement::GetAverageProgress() {
  cXScopedLock guard(lock);
  if (m_records.empty()) return 0.0f;
  float sum = 0.0f;
  for (const auto& record : m_records) sum += record->progress / kComplete;
  return sum / static_cast<float>(m_records.size());
}

void cManAchievement::SetUnlockCallback(UnlockCallback callback) {
  cXScopedLock guard(lock);
  m_unlockCallback = std::move(callback);
}

void cManAchievement::Update() {
  // One record at a time under the lock, so raisers on other threads wait
  // for one record's synchronisation at most.
  for (size_t i = 0;; ++i) {
    cXScopedLock guard(lock);
    if (i >= m_records.size()) break;
    m_records[i]->SyncWithStore(this);
  }
  if (GetUserProfiles()->GetCurrentProfile() != nullptr) SaveProgress();
}

void cManAchievement::SaveProgress() {
  cXScopedLock guard(lock);
  if (!m_savePending) return;
  if (m_saveCountdown >= 0) {
    --m_saveCountdown;
    return;
  }
  m_savePending = false;
  cXMLWriter writer;
  writer.AddElement("achievements");
  writer.Push();
  for (const auto& record : m_records) {
    if (!record->storeName.empty() || record->progress < kComplete) continue;
    writer.AddElement("achievement");
    writer.AddText(record->id.c_str());
  }
  writer.Pop();
  const std::string text = writer.ToString();
  if (text == m_savedText) return;
  const uint32_t flags = FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE;  // 0x94
  if (!WriteFileReplacing("@achievement.xml", flags, text.data(), static_cast<uint32_t>(text.size()))) {
    // Still pending: a later step writes it without a further completion.
    m_savePending = true;
    m_saveCountdown = 0;
    XLog(LOG_ERROR, kLogTag, "Cannot write @achievement.xml");
    return;
  }
  m_savedText = text;
}

void cManAchievement::LoadProgress() {
  cXScopedLock guard(lock);
  m_savePending = false;
  m_saveCountdown = 0;
  m_savedText.clear();
  // Only the save folder's file: a "@" name the disk lacks would fall
  // through to the packages, whose "achievement.xml" is the definitions.
  std::string path;
  std::error_code ignored;
  if (!ResolveDiskPath("@achievement.xml", 0, path) || !std::filesystem::is_regular_file(path, ignored)) return;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("@achievement", ".xml", true, m_savedText));
  ForEachAchievementElement(document.get(), [this](const tinyxml2::XMLElement* item) {
    const char* text = item->GetText();
    if (text == nullptr) return;
    cAchievementsEX* record = Find(text);
    // Store achievements come from the store, never from this file.
    if (record != nullptr && record->storeName.empty()) record->SetProgress(kComplete);
  });
}

void cManAchievement::ResyncAll() {
  cXScopedLock guard(lock);
  m_points = 0;
  m_savePending = false;
  m_saveCountdown = 0;
  for (const auto& record : m_records) {
    record->state = ACHIEVEMENT_UNSYNCED;
    record->SyncWithStore(this);
  }
}

std::set<std::string> cManAchievement::ListUnlockedTogether() {
  cXScopedLock guard(lock);
  std::set<std::string> together;
  for (const auto& first : m_records) {
    for (const auto& second : m_records) {
      if (first == second || first->progress < kComplete || second->progress < kComplete) continue;
      if (first->unlockTime == 0 || second->unlockTime == 0) continue;
      const uint32_t gap = first->unlockTime > second->unlockTime ? first->unlockTime - second->unlockTime
                                                                  : second->unlockTime - first->unlockTime;
      if (gap < 10) together.insert(second->storeName);
    }
  }
  return together;
}

// ---- developer export -------------------------------------------------------

namespace {

// A line of "@out.json": the value of a line like `  "key": "value",`,
// else the whole line.
std::string ExportValue(const std::string& line) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find('"', start);
    if (end == std::string::npos) end = line.size();
    if (end > start) pieces.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return pieces.size() == 5 ? pieces[3] : line;
}

}  // namespace

void ExportAchievements() {
  std::map<std::string, std::map<std::string, std::string>> entries;
  std::string definitions;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("achievement.xml", nullptr, false, definitions));
  ForEachAchievementElement(document.get(), [&entries](const tinyxml2::XMLElement* item) {
    std::map<std::string, std::string>& fields = entries[ChildText(item, "id")];
    for (const tinyxml2::XMLElement* child = item->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      if (child->GetText() != nullptr) fields[child->Name()] = child->GetText();
    }
  });

  std::string json;
  {
    cFileMan file("@out.json", FILEMAN_READ | FILEMAN_BINARY);  // 0x12
    const int32_t size = file.IsOpen() ? file.GetInterface()->GetSize() : 0;
    if (size > 0 && size <= kMaxExportBytes) {
      json.resize(static_cast<size_t>(size));
      const int32_t read = file.Read(json.data(), static_cast<uint32_t>(size));
      json.resize(read > 0 ? static_cast<size_t>(read) : 0);
    }
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < json.size()) {
    size_t end = json.find('\n', start);
    if (end == std::string::npos) end = json.size();
    lines.push_back(json.substr(start, end - start));
    start = end + 1;
  }
  // Blocks of 18 lines; a last block too short to hold the third value is
  // left out.
  for (size_t block = 0; block + 10 < lines.size(); block += 18) {
    const std::string storeName = ExportValue(lines[block]);
    auto entry = entries.find(storeName);
    if (entry == entries.end())
      entry = entries.emplace(storeName, std::map<std::string, std::string>{{"id", storeName}}).first;
    std::map<std::string, std::string>& fields = entry->second;
    fields["steam"] = storeName;
    fields["name"] = ExportValue(lines[block + 5]);
    fields["description"] = ExportValue(lines[block + 10]);
  }

  cXMLWriter writer;
  writer.AddElement("achievements");
  writer.Push();
  for (const auto& [key, fields] : entries) {
    writer.AddElement("achievement");
    writer.Push();
    for (const auto& [field, value] : fields) {
      writer.AddElement(field.c_str());
      writer.AddText(value.c_str());
    }
    writer.Pop();
  }
  writer.Pop();
  const std::string text = writer.ToString();
  const uint32_t flags = FILEMAN_WRITE | FILEMAN_BINARY;  // 0x14
  if (!WriteFileReplacing("@new_achievement.xml", flags, text.data(), static_cast<uint32_t>(text.size()))) {
    XLog(LOG_ERROR, kLogTag, "Cannot write @new_achievement.xml");
  }
}

}  // namespace zqv
