// The store client's service interfaces as the game calls them: user
// statistics (leaderboards, achievements), remote storage (shared files),
// the user, friends, matchmaking, peer-to-peer networking and utilities.
// Only the calls the game makes and the answer fields it reads are here.
// Asynchronous calls return a call handle (0: no call started, no answer
// will come); the answer arrives through the dispatcher of
// platform/store_dispatch.h.
#pragma once

#include <cstdint>
#include <string>

namespace zqv::platform::store {

using SteamAPICall_t = uint64_t;
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using AppId_t = uint32_t;

// All bits set: no shared file.
constexpr UGCHandle_t k_UGCHandleInvalid = ~UGCHandle_t{0};
// The application id the stand-in reports.
constexpr AppId_t kOfflineAppId = 480517;
// At most this many detail words travel with a leaderboard entry.
constexpr int32_t kMaxLeaderboardDetails = 64;

// A store user or lobby; 0 is none.
struct CSteamID {
  uint64_t id = 0;

  CSteamID() = default;
  explicit CSteamID(uint64_t value) : id(value) {}
  uint64_t ConvertToUint64() const { return id; }
  // The low 32 bits, the number shown for a lobby without a name.
  uint32_t GetAccountID() const { return static_cast<uint32_t>(id); }
  bool IsValid() const { return id != 0; }
  bool operator==(const CSteamID& other) const { return id == other.id; }
  bool operator!=(const CSteamID& other) const { return id != other.id; }
};

enum ELeaderboardDataRequest : int32_t {
  k_ELeaderboardDataRequestGlobal = 0,
  k_ELeaderboardDataRequestGlobalAroundUser = 1,
  k_ELeaderboardDataRequestFriends = 2,
};

enum ELeaderboardUploadScoreMethod : int32_t {
  k_ELeaderboardUploadScoreMethodNone = 0,
  k_ELeaderboardUploadScoreMethodKeepBest = 1,
  k_ELeaderboardUploadScoreMethodForceUpdate = 2,
};

// Result codes of answers.
enum EResult : int32_t {
  k_EResultOK = 1,
  k_EResultFail = 2,
  k_EResultFileNotFound = 9,
  k_EResultLimitExceeded = 25,
};

enum ELobbyType : int32_t {
  k_ELobbyTypePrivate = 0,
  k_ELobbyTypeFriendsOnly = 1,
  k_ELobbyTypePublic = 2,
};

enum EP2PSend : int32_t {
  k_EP2PSendReliable = 2,
};

// One downloaded leaderboard entry.
struct LeaderboardEntry_t {
  CSteamID userId;
  int32_t globalRank = 0;
  int32_t score = 0;
  int32_t detailCount = 0;
  UGCHandle_t ugc = k_UGCHandleInvalid;
};

// Answers. k_iCallback is the id the dispatcher files them under.
struct LeaderboardFindResult_t {
  static constexpr int32_t k_iCallback = 1104;
  SteamLeaderboard_t leaderboard = 0;
  uint8_t found = 0;
};

struct LeaderboardScoresDownloaded_t {
  static constexpr int32_t k_iCallback = 1105;
  SteamLeaderboard_t leaderboard = 0;
  SteamLeaderboardEntries_t entries = 0;
  int32_t entryCount = 0;
};

struct LeaderboardScoreUploaded_t {
  static constexpr int32_t k_iCallback = 1106;
  uint8_t success = 0;
  SteamLeaderboard_t leaderboard = 0;
  int32_t score = 0;
  uint8_t scoreChanged = 0;
  int32_t globalRankNew = 0;
};

struct LeaderboardUGCSet_t {
  static constexpr int32_t k_iCallback = 1111;
  int32_t result = 0;
  SteamLeaderboard_t leaderboard = 0;
};

struct RemoteStorageFileShareResult_t {
  static constexpr int32_t k_iCallback = 1307;
  int32_t result = 0;
  UGCHandle_t file = k_UGCHandleInvalid;
};

struct RemoteStorageDownloadUGCResult_t {
  static constexpr int32_t k_iCallback = 1317;
  int32_t result = 0;
  UGCHandle_t file = k_UGCHandleInvalid;
  int32_t sizeInBytes = 0;
};

struct PersonaStateChange_t {
  static constexpr int32_t k_iCallback = 304;
  uint64_t userId = 0;
  int32_t changeFlags = 0;
};

struct GameLobbyJoinRequested_t {
  static constexpr int32_t k_iCallback = 333;
  CSteamID lobby;
  CSteamID friendId;
};

struct LobbyEnter_t {
  static constexpr int32_t k_iCallback = 504;
  uint64_t lobby = 0;
};

struct LobbyDataUpdate_t {
  static constexpr int32_t k_iCallback = 505;
  uint64_t lobby = 0;
  uint64_t member = 0;
  uint8_t success = 0;
};

struct LobbyChatUpdate_t {
  static constexpr int32_t k_iCallback = 506;
  uint64_t lobby = 0;
  uint64_t userChanged = 0;
  uint64_t makingChange = 0;
  uint32_t stateChange = 0;  // 1 entered, 2 left, 4 disconnected, 8 kicked, 16 banned
};

struct LobbyChatMsg_t {
  static constexpr int32_t k_iCallback = 507;
  uint64_t lobby = 0;
  uint64_t user = 0;
  uint8_t entryType = 0;
  uint32_t chatId = 0;
};

struct LobbyMatchList_t {
  static constexpr int32_t k_iCallback = 510;
  uint32_t lobbiesMatching = 0;
};

struct LobbyCreated_t {
  static constexpr int32_t k_iCallback = 513;
  int32_t result = 0;
  uint64_t lobby = 0;
};

struct P2PSessionRequest_t {
  static constexpr int32_t k_iCallback = 1202;
  CSteamID remote;
};

// What a friend plays: the game id's low 24 bits are its application id.
struct FriendGameInfo_t {
  uint64_t gameId = 0;
  CSteamID lobby;
};

class ISteamUserStats {
 public:
  virtual ~ISteamUserStats() = default;
  virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
  virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, ELeaderboardDataRequest request,
                                                    int32_t rangeStart, int32_t rangeEnd) = 0;
  virtual int32_t GetLeaderboardEntryCount(SteamLeaderboard_t board) = 0;
  // Entry index of a download (false outside it); up to detailsMax detail
  // words into details when given.
  virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                             LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) = 0;
  virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, ELeaderboardUploadScoreMethod method,
                                                int32_t score, const int32_t* details, int32_t detailCount) = 0;
  virtual SteamAPICall_t AttachLeaderboardUGC(SteamLeaderboard_t board, UGCHandle_t file) = 0;
  // False (not achieved, time 0) for an achievement the store does not know.
  virtual bool GetAchievementAndUnlockTime(const char* name, bool* achieved, uint32_t* unlockTime) = 0;
  // "name" or "desc"; empty when unknown.
  virtual std::string GetAchievementDisplayAttribute(const char* name, const char* key) = 0;
  virtual bool SetAchievement(const char* name) = 0;
  virtual bool StoreStats() = 0;
};

class ISteamRemoteStorage {
 public:
  virtual ~ISteamRemoteStorage() = default;
  virtual bool GetQuota(uint64_t* totalBytes, uint64_t* availableBytes) = 0;
  virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
  virtual SteamAPICall_t FileShare(const char* name) = 0;
  virtual SteamAPICall_t UGCDownload(UGCHandle_t file, uint32_t priority) = 0;
  // Bytes read from a downloaded file (action 0: read on until finished).
  virtual int32_t UGCRead(UGCHandle_t file, void* data, int32_t size, uint32_t offset, int32_t action) = 0;
  virtual bool GetUGCDownloadProgress(UGCHandle_t file, int32_t* downloaded, int32_t* expected) = 0;
};

class ISteamUser {
 public:
  virtual ~ISteamUser() = default;
  virtual CSteamID GetSteamID() = 0;
};

class ISteamFriends {
 public:
  virtual ~ISteamFriends() = default;
  virtual std::string GetPersonaName() = 0;
  // Empty when the store knows no name for the user.
  virtual std::string GetFriendPersonaName(CSteamID user) = 0;
  virtual int32_t GetFriendCount(int32_t flags) = 0;
  virtual CSteamID GetFriendByIndex(int32_t index, int32_t flags) = 0;
  virtual bool GetFriendGamePlayed(CSteamID user, FriendGameInfo_t* game) = 0;
  // An image handle for GetImageRGBA; 0 when there is none (yet).
  virtual int32_t GetMediumFriendAvatar(CSteamID user) = 0;
  virtual void ActivateGameOverlay(const char* dialog) = 0;
};

class ISteamMatchmaking {
 public:
  virtual ~ISteamMatchmaking() = default;
  virtual SteamAPICall_t CreateLobby(ELobbyType type, int32_t maxMembers) = 0;
  virtual void AddRequestLobbyListStringFilter(const char* key, const char* value, int32_t comparison) = 0;
  virtual SteamAPICall_t RequestLobbyList() = 0;
  virtual CSteamID GetLobbyByIndex(int32_t index) = 0;
  virtual SteamAPICall_t JoinLobby(CSteamID lobby) = 0;
  virtual void LeaveLobby(CSteamID lobby) = 0;
  virtual int32_t GetNumLobbyMembers(CSteamID lobby) = 0;
  virtual CSteamID GetLobbyMemberByIndex(CSteamID lobby, int32_t index) = 0;
  virtual CSteamID GetLobbyOwner(CSteamID lobby) = 0;
  virtual bool SetLobbyOwner(CSteamID lobby, CSteamID newOwner) = 0;
  virtual bool SetLobbyJoinable(CSteamID lobby, bool joinable) = 0;
  virtual bool SetLobbyType(CSteamID lobby, ELobbyType type) = 0;
  virtual std::string GetLobbyData(CSteamID lobby, const char* key) = 0;
  virtual bool SetLobbyData(CSteamID lobby, const char* key, const char* value) = 0;
  virtual bool RequestLobbyData(CSteamID lobby) = 0;
  virtual bool SendLobbyChatMsg(CSteamID lobby, const void* data, int32_t size) = 0;
  // Bytes copied into data (at most size); 0 when there is no such entry.
  virtual int32_t GetLobbyChatEntry(CSteamID lobby, int32_t chatId, CSteamID* user, void* data, int32_t size,
                                    int32_t* entryType) = 0;
};

class ISteamNetworking {
 public:
  virtual ~ISteamNetworking() = default;
  virtual bool SendP2PPacket(CSteamID user, const void* data, uint32_t size, EP2PSend send, int32_t channel) = 0;
  virtual bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) = 0;
  virtual bool ReadP2PPacket(void* data, uint32_t size, uint32_t* messageSize, CSteamID* remote, int32_t channel) = 0;
  virtual bool AcceptP2PSessionWithUser(CSteamID user) = 0;
  virtual bool CloseP2PSessionWithUser(CSteamID user) = 0;
};

class ISteamUtils {
 public:
  virtual ~ISteamUtils() = default;
  virtual AppId_t GetAppID() = 0;
  // 64 x 64 RGBA pixels of an avatar image into size bytes.
  virtual bool GetImageRGBA(int32_t image, uint8_t* pixels, int32_t size) = 0;
};

// The interfaces in use; never null.
ISteamUserStats* UserStats();
ISteamRemoteStorage* RemoteStorage();
ISteamUser* User();
ISteamFriends* Friends();
ISteamMatchmaking* Matchmaking();
ISteamNetworking* Networking();
ISteamUtils* Utils();

// The offline store keeps its boards, achievements and shared files in
// this folder (made when missing) and reads the optional personas file
// from it. Empty: kept in memory only. What was loaded before is dropped.
void OpenOfflineStore(const std::string& folder);
// Bytes of remote storage each user has.
constexpr uint64_t kRemoteStorageQuota = 16u * 1024u * 1024u;

}  // namespace zqv::platform::store
