// The offline store: the store client's services answered on this machine
// for the signed-in user. Boards, achievements and shared files live in the
// store's folder and are loaded on first use; without a broker, matchmaking
// and peer-to-peer answer as a store without other players.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/services.h"
#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "platform/store_files.h"
#include "platform/store_hooks.h"
#include "platform/store_internal.h"

namespace zqv::platform::store {

namespace {

constexpr const char* kBoardsFile = "boards.dat";
constexpr const char* kAchievementsFile = "achievements.dat";
constexpr const char* kFilesFile = "files.dat";
constexpr const char* kPersonasFile = "personas.txt";
// Downloads whose entries can still be read, and fetched shared files.
constexpr size_t kKeptDownloads = 32;
constexpr size_t kKeptFetchedFiles = 4;

struct RankedEntry {
  int32_t rank = 0;
  StoredEntry entry;
};

// Entry indexes by rank: higher score first, the earlier upload first on ties.
std::vector<size_t> RankOrder(const StoredBoard& board) {
  std::vector<size_t> order(board.entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&board](size_t a, size_t b) {
    const StoredEntry& ea = board.entries[a];
    const StoredEntry& eb = board.entries[b];
    if (ea.score != eb.score) return ea.score > eb.score;
    return ea.sequence < eb.sequence;
  });
  return order;
}

class OfflineStore final : public ISteamUserStats,
                           public ISteamRemoteStorage,
                           public ISteamUser,
                           public ISteamFriends,
                           public ISteamMatchmaking,
                           public ISteamNetworking,
                           public ISteamUtils {
 public:
  void Open(const std::string& folder) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_folder = folder;
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
    if (!m_folder.empty()) {
      std::error_code ignored;
      std::filesystem::create_directories(m_folder, ignored);
    }
    m_boardsLoaded = m_achievementsLoaded = m_filesLoaded = m_personasLoaded = false;
    m_boards = StoredBoards();
    m_achievements.clear();
    m_achievementsChanged = false;
    m_files = StoredFiles();
    m_personas.clear();
    m_downloads.clear();
    m_fetched.clear();
  }

  void Seed(const char* boardName, uint64_t user, int32_t score, const std::vector<int32_t>& details,
            UGCHandle_t file) {
    std::lock_guard<std::mutex> guard(m_lock);
    StoredBoard* board = BoardByName(boardName, true);
    if (board == nullptr || user == 0) return;
    StoredEntry& entry = Rescore(*board, user, score, file);
    entry.details.assign(details.begin(), details.begin() + std::min<size_t>(details.size(), kMaxLeaderboardDetails));
    SaveBoards();
  }

  // ISteamUserStats
  SteamAPICall_t FindLeaderboard(const char* name) override {
    const StoreFault fault = hooks::TakeFault(StoreCall::FindLeaderboard);
    if (fault == StoreFault::NoCall) return 0;
    const SteamAPICall_t call = dispatch::NewCall();
    LeaderboardFindResult_t answer;
    if (fault == StoreFault::None) {
      std::lock_guard<std::mutex> guard(m_lock);
      // Every board exists: a new name makes one.
      if (StoredBoard* board = BoardByName(name, true)) {
        answer.leaderboard = board->handle;
        answer.found = 1;
      }
    }
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t handle, ELeaderboardDataRequest request,
                                            int32_t rangeStart, int32_t rangeEnd) override {
    const StoreFault fault = hooks::TakeFault(StoreCall::DownloadLeaderboardEntries);
    if (fault == StoreFault::NoCall) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const StoredBoard* board = BoardByHandle(handle);
    if (board == nullptr) return 0;
    const SteamAPICall_t call = dispatch::NewCall();
    LeaderboardScoresDownloaded_t answer;
    answer.leaderboard = handle;
    if (fault == StoreFault::None) {
      Download download;
      download.handle = m_nextEntries++;
      download.entries = Select(*board, request, rangeStart, rangeEnd);
      answer.entries = download.handle;
      answer.entryCount = static_cast<int32_t>(download.entries.size());
      m_downloads.push_back(std::move(download));
      if (m_downloads.size() > kKeptDownloads) m_downloads.pop_front();
    }
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  int32_t GetLeaderboardEntryCount(SteamLeaderboard_t handle) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const StoredBoard* board = BoardByHandle(handle);
    return board != nullptr ? static_cast<int32_t>(board->entries.size()) : 0;
  }

  bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t handle, int32_t index, LeaderboardEntry_t* entry,
                                     int32_t* details, int32_t detailsMax) override {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Download& download : m_downloads) {
      if (download.handle != handle) continue;
      if (index < 0 || static_cast<size_t>(index) >= download.entries.size()) return false;
      const RankedEntry& ranked = download.entries[static_cast<size_t>(index)];
      if (entry != nullptr) {
        entry->userId = CSteamID(ranked.entry.user);
        entry->globalRank = ranked.rank;
        entry->score = ranked.entry.score;
        entry->detailCount = static_cast<int32_t>(ranked.entry.details.size());
        entry->ugc = ranked.entry.ugc;
      }
      if (details != nullptr && detailsMax > 0) {
        const size_t count = std::min<size_t>(ranked.entry.details.size(), static_cast<size_t>(detailsMax));
        std::copy_n(ranked.entry.details.begin(), count, details);
      }
      return true;
    }
    return false;
  }

  SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t handle, ELeaderboardUploadScoreMethod method, int32_t score,
                                        const int32_t* details, int32_t detailCount) override {
    const StoreFault fault = hooks::TakeFault(StoreCall::UploadLeaderboardScore);
    if (fault == StoreFault::NoCall) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    StoredBoard* board = BoardByHandle(handle);
    if (board == nullptr) return 0;
    const SteamAPICall_t call = dispatch::NewCall();
    LeaderboardScoreUploaded_t answer;
    answer.leaderboard = handle;
    answer.score = score;
    if (fault == StoreFault::None) {
      const uint64_t user = GetSignedInUserId();
      StoredEntry* entry = EntryOf(*board, user);
      const bool keepBest = method == k_ELeaderboardUploadScoreMethodKeepBest;
      if (entry == nullptr || entry->score != score) {
        if (entry == nullptr || !keepBest || score > entry->score) {
          // A replay attached to the old score does not belong to the new one.
          entry = &Rescore(*board, user, score, k_UGCHandleInvalid);
          answer.scoreChanged = 1;
        }
      }
      if (answer.scoreChanged != 0 || !keepBest) {
        const int32_t count = details != nullptr ? std::clamp(detailCount, 0, kMaxLeaderboardDetails) : 0;
        entry->details.assign(details, details + count);
      }
      SaveBoards();
      answer.success = 1;
      answer.globalRankNew = RankOf(*board, user);
    }
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  SteamAPICall_t AttachLeaderboardUGC(SteamLeaderboard_t handle, UGCHandle_t file) override {
    const StoreFault fault = hooks::TakeFault(StoreCall::AttachLeaderboardUGC);
    if (fault == StoreFault::NoCall) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const SteamAPICall_t call = dispatch::NewCall();
    LeaderboardUGCSet_t answer;
    answer.leaderboard = handle;
    answer.result = k_EResultFail;
    StoredBoard* board = BoardByHandle(handle);
    StoredEntry* entry = board != nullptr ? EntryOf(*board, GetSignedInUserId()) : nullptr;
    if (fault == StoreFault::None && entry != nullptr) {
      entry->ugc = file;
      SaveBoards();
      answer.result = k_EResultOK;
    }
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  bool GetAchievementAndUnlockTime(const char* name, bool* achieved, uint32_t* unlockTime) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const StoredAchievement* record = AchievementOf(name, false);
    if (achieved != nullptr) *achieved = record != nullptr && record->achieved;
    if (unlockTime != nullptr) *unlockTime = record != nullptr ? record->unlockTime : 0;
    return record != nullptr;
  }

  std::string GetAchievementDisplayAttribute(const char* name, const char* key) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const StoredAchievement* record = AchievementOf(name, false);
    if (record == nullptr || key == nullptr) return {};
    if (std::string(key) == "name") return record->displayName;
    if (std::string(key) == "desc") return record->description;
    return {};
  }

  bool SetAchievement(const char* name) override {
    std::lock_guard<std::mutex> guard(m_lock);
    StoredAchievement* record = AchievementOf(name, true);
    if (record == nullptr) return false;
    if (!record->achieved) {
      record->achieved = true;
      record->unlockTime = static_cast<uint32_t>(std::time(nullptr));
      m_achievementsChanged = true;
    }
    return true;
  }

  bool StoreStats() override {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_achievementsChanged) return true;
    m_achievementsChanged = false;
    return Save(kAchievementsFile, WriteAchievements(m_achievements));
  }

  // ISteamRemoteStorage
  bool GetQuota(uint64_t* totalBytes, uint64_t* availableBytes) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t used = UsedBytes(GetSignedInUserId(), nullptr);
    if (totalBytes != nullptr) *totalBytes = kRemoteStorageQuota;
    if (availableBytes != nullptr) *availableBytes = used < kRemoteStorageQuota ? kRemoteStorageQuota - used : 0;
    return true;
  }

  bool FileWrite(const char* name, const void* data, int32_t size) override {
    if (!IsName(name) || size < 0 || (size > 0 && data == nullptr)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    const uint64_t user = GetSignedInUserId();
    if (UsedBytes(user, name) + static_cast<uint64_t>(size) > kRemoteStorageQuota) return false;
    StoredFile* file = FileOf(user, name, true);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    file->bytes.assign(bytes, bytes + size);
    return SaveFiles();
  }

  SteamAPICall_t FileShare(const char* name) override {
    const StoreFault fault = hooks::TakeFault(StoreCall::FileShare);
    if (fault == StoreFault::NoCall) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const SteamAPICall_t call = dispatch::NewCall();
    RemoteStorageFileShareResult_t answer;
    answer.result = k_EResultFileNotFound;
    StoredFile* file = IsName(name) ? FileOf(GetSignedInUserId(), name, false) : nullptr;
    if (fault == StoreFault::None && file != nullptr) {
      if (file->ugc == k_UGCHandleInvalid) {
        file->ugc = m_files.nextUgc++;
        SaveFiles();
      }
      answer.result = k_EResultOK;
      answer.file = file->ugc;
    }
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  SteamAPICall_t UGCDownload(UGCHandle_t handle, uint32_t) override {
    const StoreFault fault = hooks::TakeFault(StoreCall::UGCDownload);
    if (fault == StoreFault::NoCall) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const SteamAPICall_t call = dispatch::NewCall();
    RemoteStorageDownloadUGCResult_t answer;
    answer.result = k_EResultFileNotFound;
    answer.file = handle;
    const StoredFile* file = fault == StoreFault::None ? FileByHandle(handle) : nullptr;
    if (file != nullptr) {
      std::erase_if(m_fetched, [handle](const Fetched& f) { return f.handle == handle; });
      m_fetched.push_back({handle, file->bytes});
      if (m_fetched.size() > kKeptFetchedFiles) m_fetched.pop_front();
      answer.result = k_EResultOK;
      answer.sizeInBytes = static_cast<int32_t>(file->bytes.size());
    }
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  int32_t UGCRead(UGCHandle_t handle, void* data, int32_t size, uint32_t offset, int32_t) override {
    if (data == nullptr || size <= 0) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    const Fetched* fetched = FetchedOf(handle);
    if (fetched == nullptr || offset >= fetched->bytes.size()) return 0;
    const size_t count = std::min<size_t>(static_cast<size_t>(size), fetched->bytes.size() - offset);
    std::copy_n(fetched->bytes.begin() + offset, count, static_cast<uint8_t*>(data));
    return static_cast<int32_t>(count);
  }

  bool GetUGCDownloadProgress(UGCHandle_t handle, int32_t* downloaded, int32_t* expected) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const Fetched* fetched = FetchedOf(handle);
    // Offline a download is whole as soon as it is asked for.
    const int32_t size = fetched != nullptr ? static_cast<int32_t>(fetched->bytes.size()) : 0;
    if (downloaded != nullptr) *downloaded = size;
    if (expected != nullptr) *expected = size;
    return fetched != nullptr;
  }

  // ISteamUser
  CSteamID GetSteamID() override { return CSteamID(GetSignedInUserId()); }

  // ISteamFriends
  std::string GetPersonaName() override { return SignedInPersonaName(); }

  std::string GetFriendPersonaName(CSteamID user) override {
    if (user.id == GetSignedInUserId()) return SignedInPersonaName();
    std::lock_guard<std::mutex> guard(m_lock);
    LoadPersonas();
    for (const Persona& persona : m_personas) {
      if (persona.id == user.id) return persona.name;
    }
    return {};
  }

  int32_t GetFriendCount(int32_t) override {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int32_t>(FriendIds().size());
  }

  CSteamID GetFriendByIndex(int32_t index, int32_t) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::vector<uint64_t> friends = FriendIds();
    if (index < 0 || static_cast<size_t>(index) >= friends.size()) return CSteamID();
    return CSteamID(friends[static_cast<size_t>(index)]);
  }

  bool GetFriendGamePlayed(CSteamID, FriendGameInfo_t* game) override {
    if (game != nullptr) *game = FriendGameInfo_t();
    return false;
  }
  int32_t GetMediumFriendAvatar(CSteamID) override { return 0; }
  void ActivateGameOverlay(const char* dialog) override { ActivateOverlay(dialog); }

  // ISteamMatchmaking: no other players, so no lobby.
  SteamAPICall_t CreateLobby(ELobbyType, int32_t) override {
    LobbyCreated_t answer;
    answer.result = k_EResultFail;
    return Answer(StoreCall::CreateLobby, answer);
  }
  void AddRequestLobbyListStringFilter(const char*, const char*, int32_t) override {}
  SteamAPICall_t RequestLobbyList() override { return Answer(StoreCall::RequestLobbyList, LobbyMatchList_t()); }
  CSteamID GetLobbyByIndex(int32_t) override { return CSteamID(); }
  SteamAPICall_t JoinLobby(CSteamID) override { return Answer(StoreCall::JoinLobby, LobbyEnter_t()); }
  void LeaveLobby(CSteamID) override {}
  int32_t GetNumLobbyMembers(CSteamID) override { return 0; }
  CSteamID GetLobbyMemberByIndex(CSteamID, int32_t) override { return CSteamID(); }
  CSteamID GetLobbyOwner(CSteamID) override { return CSteamID(); }
  bool SetLobbyOwner(CSteamID, CSteamID) override { return false; }
  bool SetLobbyJoinable(CSteamID, bool) override { return false; }
  bool SetLobbyType(CSteamID, ELobbyType) override { return false; }
  std::string GetLobbyData(CSteamID, const char*) override { return {}; }
  bool SetLobbyData(CSteamID, const char*, const char*) override { return false; }
  bool RequestLobbyData(CSteamID) override { return false; }
  bool SendLobbyChatMsg(CSteamID, const void*, int32_t) override { return false; }
  int32_t GetLobbyChatEntry(CSteamID, int32_t, CSteamID* user, void*, int32_t, int32_t* entryType) override {
    if (user != nullptr) *user = CSteamID();
    if (entryType != nullptr) *entryType = 0;
    return 0;
  }

  // ISteamNetworking: no peers, so no packets.
  bool SendP2PPacket(CSteamID, const void*, uint32_t, EP2PSend, int32_t) override { return false; }
  bool IsP2PPacketAvailable(uint32_t* size, int32_t) override {
    if (size != nullptr) *size = 0;
    return false;
  }
  bool ReadP2PPacket(void*, uint32_t, uint32_t* messageSize, CSteamID* remote, int32_t) override {
    if (messageSize != nullptr) *messageSize = 0;
    if (remote != nullptr) *remote = CSteamID();
    return false;
  }
  bool AcceptP2PSessionWithUser(CSteamID) override { return false; }
  bool CloseP2PSessionWithUser(CSteamID) override { return false; }

  // ISteamUtils
  AppId_t GetAppID() override { return kOfflineAppId; }
  bool GetImageRGBA(int32_t, uint8_t*, int32_t) override { return false; }

 private:
  struct Download {
    SteamLeaderboardEntries_t handle = 0;
    std::vector<RankedEntry> entries;
  };
  struct Fetched {
    UGCHandle_t handle = 0;
    std::vector<uint8_t> bytes;
  };

  template <class P>
  SteamAPICall_t Answer(StoreCall kind, const P& answer) {
    const StoreFault fault = hooks::TakeFault(kind);
    if (fault == StoreFault::NoCall) return 0;
    const SteamAPICall_t call = dispatch::NewCall();
    dispatch::PostCallResult(call, answer, fault == StoreFault::IoFailure);
    return call;
  }

  static bool IsName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::char_traits<char>::length(name) <= kMaxStoredNameBytes;
  }

  // Loading and saving; callers hold m_lock.
  std::string PathOf(const char* file) const { return m_folder + file; }

  bool Load(const char* file, uint64_t maxBytes, std::vector<uint8_t>* bytes) const {
    return !m_folder.empty() && ReadWholeFile(PathOf(file), maxBytes, bytes);
  }

  bool Save(const char* file, const std::vector<uint8_t>& bytes) const {
    if (m_folder.empty()) return true;
    if (ReplaceWholeFile(PathOf(file), bytes)) return true;
    Warn(std::string("store file not written: ") + PathOf(file));
    return false;
  }

  // The damaged file is kept beside, since the next save replaces it.
  void Damaged(const char* file) const {
    const std::string path = PathOf(file);
    std::rename(path.c_str(), (path + ".damaged").c_str());
    Warn("store file damaged, read as empty (kept as .damaged): " + path);
  }

  // Reads a store file at its first use; a damaged one leaves into empty.
  template <class T>
  void LoadOnce(bool* loaded, const char* file, bool (*read)(const uint8_t*, size_t, T*), T* into) {
    if (*loaded) return;
    *loaded = true;
    std::vector<uint8_t> bytes;
    if (Load(file, kMaxStoreFileBytes, &bytes) && !read(bytes.data(), bytes.size(), into)) Damaged(file);
  }

  void LoadBoards() { LoadOnce(&m_boardsLoaded, kBoardsFile, &ReadBoards, &m_boards); }
  void LoadAchievements() { LoadOnce(&m_achievementsLoaded, kAchievementsFile, &ReadAchievements, &m_achievements); }
  void LoadFiles() { LoadOnce(&m_filesLoaded, kFilesFile, &ReadFiles, &m_files); }
  bool SaveBoards() { return Save(kBoardsFile, WriteBoards(m_boards)); }
  bool SaveFiles() { return Save(kFilesFile, WriteFiles(m_files)); }

  void LoadPersonas() {
    if (m_personasLoaded) return;
    m_personasLoaded = true;
    std::vector<uint8_t> bytes;
    if (Load(kPersonasFile, kMaxPersonasFileBytes, &bytes)) {
      m_personas = ReadPersonas(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }

  StoredBoard* BoardByName(const char* name, bool create) {
    if (!IsName(name)) return nullptr;
    LoadBoards();
    for (StoredBoard& board : m_boards.boards) {
      if (board.name == name) return &board;
    }
    if (!create) return nullptr;
    StoredBoard board;
    board.name = name;
    board.handle = m_boards.nextHandle++;
    m_boards.boards.push_back(std::move(board));
    SaveBoards();
    return &m_boards.boards.back();
  }

  StoredBoard* BoardByHandle(SteamLeaderboard_t handle) {
    if (handle == 0) return nullptr;
    LoadBoards();
    for (StoredBoard& board : m_boards.boards) {
      if (board.handle == handle) return &board;
    }
    return nullptr;
  }

  static StoredEntry* EntryOf(StoredBoard& board, uint64_t user) {
    for (StoredEntry& entry : board.entries) {
      if (entry.user == user) return &entry;
    }
    return nullptr;
  }

  // The user's entry, added when missing, with a new score and file; it
  // ranks after the scores already equal to it.
  StoredEntry& Rescore(StoredBoard& board, uint64_t user, int32_t score, UGCHandle_t file) {
    StoredEntry* entry = EntryOf(board, user);
    if (entry == nullptr) {
      board.entries.emplace_back();
      entry = &board.entries.back();
      entry->user = user;
    }
    entry->score = score;
    entry->sequence = m_boards.nextSequence++;
    entry->ugc = file;
    return *entry;
  }

  static int32_t RankOf(const StoredBoard& board, uint64_t user) {
    const std::vector<size_t> order = RankOrder(board);
    for (size_t i = 0; i < order.size(); ++i) {
      if (board.entries[order[i]].user == user) return static_cast<int32_t>(i + 1);
    }
    return 0;
  }

  std::vector<RankedEntry> Select(const StoredBoard& board, ELeaderboardDataRequest request, int32_t rangeStart,
                                  int32_t rangeEnd) {
    const std::vector<size_t> order = RankOrder(board);
    const int64_t count = static_cast<int64_t>(order.size());
    std::vector<RankedEntry> picked;
    auto take = [&](int64_t rank) { picked.push_back({static_cast<int32_t>(rank), board.entries[order[rank - 1]]}); };
    if (request == k_ELeaderboardDataRequestFriends) {
      std::vector<uint64_t> users = FriendIds();
      users.push_back(GetSignedInUserId());
      for (int64_t rank = 1; rank <= count; ++rank) {
        if (std::find(users.begin(), users.end(), board.entries[order[rank - 1]].user) != users.end()) take(rank);
      }
      return picked;
    }
    int64_t first = rangeStart;
    int64_t last = rangeEnd;
    if (request == k_ELeaderboardDataRequestGlobalAroundUser) {
      const int32_t own = RankOf(board, GetSignedInUserId());
      if (own == 0) return picked;
      first += own;
      last += own;
    } else if (request != k_ELeaderboardDataRequestGlobal) {
      return picked;
    }
    first = std::max<int64_t>(first, 1);
    last = std::min<int64_t>(last, count);
    for (int64_t rank = first; rank <= last; ++rank) take(rank);
    return picked;
  }

  StoredAchievement* AchievementOf(const char* name, bool create) {
    if (!IsName(name)) return nullptr;
    LoadAchievements();
    const uint64_t user = GetSignedInUserId();
    for (StoredAchievement& record : m_achievements) {
      if (record.user == user && record.name == name) return &record;
    }
    if (!create) return nullptr;
    StoredAchievement record;
    record.user = user;
    record.name = name;
    m_achievements.push_back(std::move(record));
    return &m_achievements.back();
  }

  StoredFile* FileOf(uint64_t user, const char* name, bool create) {
    LoadFiles();
    for (StoredFile& file : m_files.files) {
      if (file.user == user && file.name == name) return &file;
    }
    if (!create) return nullptr;
    StoredFile file;
    file.user = user;
    file.name = name;
    m_files.files.push_back(std::move(file));
    return &m_files.files.back();
  }

  const StoredFile* FileByHandle(UGCHandle_t handle) {
    if (handle == k_UGCHandleInvalid) return nullptr;
    LoadFiles();
    for (const StoredFile& file : m_files.files) {
      if (file.ugc == handle) return &file;
    }
    return nullptr;
  }

  // The user's stored bytes, leaving out the file named except (when given).
  uint64_t UsedBytes(uint64_t user, const char* except) {
    LoadFiles();
    uint64_t used = 0;
    for (const StoredFile& file : m_files.files) {
      if (file.user == user && (except == nullptr || file.name != except)) used += file.bytes.size();
    }
    return used;
  }

  const Fetched* FetchedOf(UGCHandle_t handle) const {
    for (const Fetched& fetched : m_fetched) {
      if (fetched.handle == handle) return &fetched;
    }
    return nullptr;
  }

  // The signed-in user's friends from the personas file, each once.
  std::vector<uint64_t> FriendIds() {
    LoadPersonas();
    const uint64_t self = GetSignedInUserId();
    std::vector<uint64_t> friends;
    for (const Persona& persona : m_personas) {
      if (persona.isFriend && persona.id != self &&
          std::find(friends.begin(), friends.end(), persona.id) == friends.end()) {
        friends.push_back(persona.id);
      }
    }
    return friends;
  }

  // Guards everything below; taken before the dispatcher's lock.
  std::mutex m_lock;
  std::string m_folder;
  bool m_boardsLoaded = false;
  bool m_achievementsLoaded = false;
  bool m_achievementsChanged = false;
  bool m_filesLoaded = false;
  bool m_personasLoaded = false;
  StoredBoards m_boards;
  std::vector<StoredAchievement> m_achievements;
  StoredFiles m_files;
  std::vector<Persona> m_personas;
  std::deque<Download> m_downloads;
  SteamLeaderboardEntries_t m_nextEntries = 1;
  std::deque<Fetched> m_fetched;
};

// The store client's offline form lives as long as the client.
struct sOfflineStorePart : iServicePart {
  OfflineStore store;
};

OfflineStore& GetOfflineStore() { return Service<sOfflineStorePart>().store; }

}  // namespace

ISteamUserStats* UserStats() { return &GetOfflineStore(); }
ISteamRemoteStorage* RemoteStorage() { return &GetOfflineStore(); }
// With a broker the meeting services are its; the rest stays offline.
template <class Service>
Service* Meeting() {
  if (BrokerClient* broker = ProcessBrokerClient()) return broker;
  return &GetOfflineStore();
}

ISteamUser* User() { return Meeting<ISteamUser>(); }
ISteamFriends* Friends() { return Meeting<ISteamFriends>(); }
ISteamMatchmaking* Matchmaking() { return Meeting<ISteamMatchmaking>(); }
ISteamNetworking* Networking() { return Meeting<ISteamNetworking>(); }
ISteamUtils* Utils() { return Meeting<ISteamUtils>(); }

void OpenOfflineStore(const std::string& folder) { GetOfflineStore().Open(folder); }

void SeedLeaderboardEntry(const char* board, uint64_t user, int32_t score, const std::vector<int32_t>& details,
                          UGCHandle_t file) {
  GetOfflineStore().Seed(board, user, score, details, file);
}

}  // namespace zqv::platform::store
