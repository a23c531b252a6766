#include "online/leaderboard_store.h"

#include <tinyxml2.h>

#include <memory>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "gfx/render_device.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/steam_leaderboards.h"

namespace zqv {

namespace {

constexpr uint32_t kUploadAndFailed = LEADERBOARD_ENTRY_UPLOAD | LEADERBOARD_ENTRY_FAILED;
// Boards of tables whose scores an older console build kept under another
// rule; this build names none.
const std::vector<std::string> kMigratedTableTitles;

bool Has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

// Console builds before "ostrel_version" 2 dropped the boards of some tables.
void MigrateConsoleBoards(std::map<std::string, sLeaderboardEntry>& entries) {
  cXKernel* kernel = GetKernel();
  if (kernel->m_d3d == nullptr || kernel->m_d3d->GetDeviceId() != CXD3D_DEVICEID_SWITCH) return;
  if (kernel->m_variableTable == nullptr || kernel->m_variableTable->Get("ostrel_version")->GetInt() >= 2) return;
  std::erase_if(entries, [](const auto& item) {
    const size_t cut = item.first.find(" -");
    if (cut == std::string::npos) return false;
    const std::string title = item.first.substr(0, cut);
    for (const std::string& migrated : kMigratedTableTitles) {
      if (title == migrated) return true;
    }
    return false;
  });
}

}  // namespace

cLeaderboardStore::~cLeaderboardStore() {
  for (auto& [name, entry] : m_entries) ReleaseObject(entry);
}

namespace {
// The kernel's local leaderboards. Deleting them deletes the store objects
// still in flight, whose call results unregister their pending answers.
struct sLeaderboardStorePart : iKernelApplicationPart {
  cLeaderboardStore store;
};
}  // namespace

cLeaderboardStore* GetLocalLeaderboards() { return &GetKernel()->GetApplicationPart<sLeaderboardStorePart>().store; }

void cLeaderboardStore::Load() {
  cXScopedLock guard(m_lock);
  for (auto& [name, entry] : m_entries) ReleaseObject(entry);
  m_entries.clear();
  m_changedFlags = 0;
  m_cachedText.clear();
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("@leaderboards", ".xml", true, m_cachedText));
  const tinyxml2::XMLElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* boards = root->FirstChildElement("leaderboards"); boards != nullptr;
       boards = boards->NextSiblingElement("leaderboards")) {
    for (const tinyxml2::XMLElement* item = boards->FirstChildElement("entry"); item != nullptr;
         item = item->NextSiblingElement("entry")) {
      const char* id = item->Attribute("id");
      int64_t score = 0;
      int32_t flag = 0;
      if (id == nullptr || item->QueryInt64Attribute("score", &score) != tinyxml2::XML_SUCCESS ||
          item->QueryIntAttribute("flag", &flag) != tinyxml2::XML_SUCCESS) {
        continue;
      }
      sLeaderboardEntry entry;
      entry.bestScore = score;
      // No object works for a loaded entry, so it cannot be busy.
      entry.flags = static_cast<uint32_t>(flag) & ~static_cast<uint32_t>(LEADERBOARD_ENTRY_BUSY);
      m_entries[id] = entry;
    }
  }
  MigrateConsoleBoards(m_entries);
}

void cLeaderboardStore::Save() {
  cXScopedLock guard(m_lock);
  if ((m_changedFlags & 2) == 0) return;
  m_changedFlags &= ~2;
  cXMLWriter writer;
  writer.AddElement("leaderboards");
  writer.Push();
  for (const auto& [name, entry] : m_entries) {
    if (entry.bestScore <= 0) continue;
    writer.AddElement("entry");
    writer.SetAttribute("id", name);
    writer.SetAttributeInt64("score", entry.bestScore);
    writer.SetAttributeInt("flag", (entry.flags & kUploadAndFailed) == kUploadAndFailed ? 4 : 0);
  }
  writer.Pop();
  const std::string text = writer.ToString();
  if (text == m_cachedText) return;
  const uint32_t flags = FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE;  // 0x94
  if (!WriteFileReplacing(kFileName, flags, text.data(), static_cast<uint32_t>(text.size()))) {
    // The change stays cleared: the store saves on every idle frame, so the
    // next try waits for a further change (which writes every entry).
    XLog(LOG_ERROR, "cLeaderboardStore", "Cannot write %s", kFileName);
    return;
  }
  m_cachedText = text;
}

bool cLeaderboardStore::SetBestScore(const std::string& board, int64_t score) {
  cXScopedLock guard(m_lock);
  auto found = m_entries.find(board);
  if (found != m_entries.end() && found->second.bestScore >= score) return false;
  sLeaderboardEntry& entry = m_entries[board];
  entry.bestScore = score;
  entry.flags |= LEADERBOARD_ENTRY_UPLOAD;
  entry.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_CHECK | LEADERBOARD_ENTRY_FAILED | LEADERBOARD_ENTRY_SYNCED);
  m_changedFlags |= 2;
  return true;
}

int64_t cLeaderboardStore::GetBestScore(const std::string& board) {
  cXScopedLock guard(m_lock);
  auto found = m_entries.find(board);
  return found != m_entries.end() ? found->second.bestScore : 0;
}

sLeaderboardEntry cLeaderboardStore::GetEntry(const std::string& board) {
  cXScopedLock guard(m_lock);
  auto found = m_entries.find(board);
  return found != m_entries.end() ? found->second : sLeaderboardEntry();
}

int32_t cLeaderboardStore::GetState(const std::string& board, uint32_t mask) {
  cXScopedLock guard(m_lock);
  const uint32_t flags = m_entries[board].flags;
  if ((flags & mask) == 0) return 0;
  return Has(flags, LEADERBOARD_ENTRY_FAILED) ? 2 : 1;
}

void cLeaderboardStore::MarkForCheck(const std::string& board) {
  cXScopedLock guard(m_lock);
  sLeaderboardEntry& entry = m_entries[board];
  if ((entry.flags & (LEADERBOARD_ENTRY_UPLOAD | LEADERBOARD_ENTRY_CHECK | LEADERBOARD_ENTRY_BUSY)) != 0) return;
  entry.flags |= LEADERBOARD_ENTRY_CHECK;
  entry.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_FAILED | LEADERBOARD_ENTRY_SYNCED);
}

void cLeaderboardStore::MarkForCheckList(const std::vector<std::string>& boards) {
  cXScopedLock guard(m_lock);
  for (const std::string& board : boards) MarkForCheck(board);
}

void cLeaderboardStore::ClearFailed(const std::string& board) {
  cXScopedLock guard(m_lock);
  auto found = m_entries.find(board);
  if (found != m_entries.end()) found->second.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_FAILED);
}

void cLeaderboardStore::ReleaseObject(sLeaderboardEntry& entry) {
  delete entry.object;
  entry.object = nullptr;
}

void cLeaderboardStore::SyncUpload(const std::string& name, sLeaderboardEntry& entry, int32_t& busy) {
  if (!Has(entry.flags, LEADERBOARD_ENTRY_BUSY)) {
    if (busy >= kMaxBusy) return;
    auto* upload = new CSteamLeaderboardsUpload();
    entry.object = upload;
    ++busy;
    upload->details[0] = GetIntegrityFlags();
    upload->score = entry.bestScore;
    upload->Find(name);
    entry.flags |= LEADERBOARD_ENTRY_BUSY;
    return;
  }
  const int32_t state = entry.object != nullptr ? entry.object->state : LEADERBOARD_FAILED;
  if (state == LEADERBOARD_DONE) {
    entry.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_UPLOAD | LEADERBOARD_ENTRY_BUSY);
    entry.flags |= LEADERBOARD_ENTRY_SYNCED;
    ReleaseObject(entry);
  } else if (state == LEADERBOARD_FAILED) {
    entry.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_BUSY);
    entry.flags |= LEADERBOARD_ENTRY_FAILED;
    ReleaseObject(entry);
  }
}

void cLeaderboardStore::SyncCheck(const std::string& name, sLeaderboardEntry& entry, int32_t& busy) {
  if (!Has(entry.flags, LEADERBOARD_ENTRY_BUSY)) {
    if (busy >= kMaxBusy) return;
    auto* best = new CSteamLeaderboardsBestScore();
    best->top = 0;
    entry.object = best;
    ++busy;
    best->Find(name);
    entry.flags |= LEADERBOARD_ENTRY_BUSY;
    return;
  }
  const int32_t state = entry.object != nullptr ? entry.object->state : LEADERBOARD_FAILED;
  if (state == LEADERBOARD_DONE) {
    const auto* best = static_cast<const CSteamLeaderboardsBestScore*>(entry.object);
    entry.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_CHECK | LEADERBOARD_ENTRY_BUSY);
    entry.flags |= LEADERBOARD_ENTRY_SYNCED;
    if (best->bestScore >= entry.bestScore) {
      entry.bestScore = best->bestScore;
      m_changedFlags |= 2;
    } else if (entry.bestScore > 0) {
      entry.flags |= LEADERBOARD_ENTRY_UPLOAD;
    }
    entry.rank = best->bestRank;
    entry.total = best->totalEntries;
    ReleaseObject(entry);
  } else if (state == LEADERBOARD_FAILED) {
    entry.flags &= ~static_cast<uint32_t>(LEADERBOARD_ENTRY_BUSY);
    entry.flags |= LEADERBOARD_ENTRY_FAILED;
    ReleaseObject(entry);
  }
}

void cLeaderboardStore::Sync() {
  cXScopedLock guard(m_lock);
  int32_t busy = 0;
  for (const auto& [name, entry] : m_entries) {
    if (Has(entry.flags, LEADERBOARD_ENTRY_BUSY)) ++busy;
  }
  for (auto& [name, entry] : m_entries) {
    if (Has(entry.flags, LEADERBOARD_ENTRY_FAILED)) continue;
    if (Has(entry.flags, LEADERBOARD_ENTRY_UPLOAD)) {
      SyncUpload(name, entry, busy);
    } else if (Has(entry.flags, LEADERBOARD_ENTRY_CHECK) && !Has(entry.flags, LEADERBOARD_ENTRY_NO_CHECK)) {
      SyncCheck(name, entry, busy);
    }
  }
  if (busy == 0) Save();
}

}  // namespace zqv
