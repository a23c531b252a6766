// The multiplayer component: creates, finds, joins and leaves store
// lobbies, keeps the members in display order, caches the lobby data of
// search results and fills the menu's lobby dialogs (the search list, the
// lobby's info and picture, four player slots, the chat box and the
// owner's network options). Every operation and store callback runs under
// its recursive lock, on the main thread (callbacks come from the store's
// pump).
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "kernel/locks.h"
#include "online/internal/lobby_chat.h"
#include "platform/store_api.h"
#include "platform/store_dispatch.h"

namespace zqv {

class DataStream;

namespace platform::store {
class BrokerClient;
}

// The store services one lobby member uses.
struct StoreServices {
  platform::store::ISteamUser* user = nullptr;
  platform::store::ISteamFriends* friends = nullptr;
  platform::store::ISteamMatchmaking* matchmaking = nullptr;
  platform::store::ISteamNetworking* networking = nullptr;
  platform::store::ISteamUtils* utils = nullptr;
  // The client whose events are this member's (null: every event).
  const void* source = nullptr;

  // The process's store client (the menu's).
  static StoreServices Process();
  // One client of the loopback broker (tests run several in one process).
  static StoreServices Of(platform::store::BrokerClient* client);
};

// The table catalogue lives above this area: app/ registers these.
struct LobbyCatalogueHooks {
  // The catalogue index of a table title; -1 when it is not there.
  std::function<int32_t(const std::string& title)> findTable;
  // The picture of the menu's button for the table at index.
  std::function<std::string(int32_t index)> tablePicture;
  // The title of the table a new lobby plays.
  std::function<std::string()> defaultTable;
  // The message that loads the table at index ("load_" + its id).
  std::function<std::string(int32_t index)> loadKey;
};
void SetLobbyCatalogueHooks(LobbyCatalogueHooks hooks);

class CSteamNetwork;
// The process's network component: the menu's constructor makes it and it
// lives until the process ends (the menu and the play screen share it).
CSteamNetwork* GetSteamNetwork();
void SetSteamNetwork(CSteamNetwork* network);

// The persona name of a user, "" when the store has none.
std::string GetFriendName(platform::store::CSteamID user, const StoreServices& services = StoreServices::Process());

class CSteamNetwork {
 public:
  using CSteamID = platform::store::CSteamID;

  enum Key : int32_t {
    kKeyName = 0,
    kKeyMap = 1,
    kKeyPhysics = 2,
    kKeyBall = 3,
    kKeyGameMode = 4,
    kKeyType = 5,
    kKeyChecksum = 6,
  };

  struct LobbyRecord {
    CSteamID id;
    int32_t row = -1;
    std::string name, map, gamemode, ball, physics, checksum, type;
    bool changed = false;
  };
  struct Member {
    CSteamID id;
    bool ready = false;
    bool muted = false;
  };
  struct Peer {
    CSteamID id;
    bool reached = false;
    bool allReached = false;
  };
  using MessageHandler = std::function<bool(CSteamID sender, DataStream& message, bool viaPeerToPeer)>;

  static constexpr int32_t kSearchRows = 12;
  static constexpr int32_t kSlots = 4;
  static constexpr float kSearchRefreshSeconds = 10.0f;

  explicit CSteamNetwork(const StoreServices& services = StoreServices::Process());
  // Virtual: the menu's routing of the lobby controls is tested against a
  // recording component.
  virtual ~CSteamNetwork();
  CSteamNetwork(const CSteamNetwork&) = delete;
  CSteamNetwork& operator=(const CSteamNetwork&) = delete;

  virtual void CreateLobby(int32_t kind);
  virtual void SearchLobbies();
  virtual void QuickMatch();
  bool JoinLobby(CSteamID lobby);
  virtual bool JoinLobbyByIndex(uint32_t position);
  virtual void LeaveLobby();
  virtual void ReturnToLobby();
  void ClosePeerSessions();
  void RefreshMembers();
  virtual void OpenInviteOverlay();
  bool IsLobbyOwner();
  CSteamID GetLobbyOwner();
  CSteamID GetLobbyId() const { return currentLobby; }
  // The signed-in user of this member's store client.
  CSteamID GetLocalUser() const { return Local(); }
  bool IsMember(CSteamID user);
  std::string GetPersonaName(CSteamID user) const { return GetFriendName(user, m_services); }
  std::string GetLobbyString(CSteamID lobby, int32_t key, bool fromCache);
  void SetLobbyData(int32_t key, const std::string& value);

  // The lobby screen, chat and options.
  void UpdateLobbyScreen(bool withInfo);
  void UpdateLobbyInfo(LobbyRecord& record);
  // A line of the chat box (cLobbyChat).
  void AddChatLine(const std::string& text);
  cLobbyChat& chat() { return m_chat; }
  const cLobbyChat& chat() const { return m_chat; }
  virtual void ApplyNetworkOptions();
  void LoadAvatar(CSteamID member, int32_t slot);
  void UpdatePlayerName(CSteamID member, int32_t slot);

  // Lobby messages: a DataStream whose first field is the int32 type,
  // packed, sent as lobby chat (to every member, the sender too) or as
  // peer-to-peer packets.
  void SendToLobby(DataStream& message);
  void SendToPeers(DataStream& message);
  void SendToOwner(DataStream& message);
  // Once a frame: the search refresh, the packets (states 2 and 3) and the
  // rates on the debug overlay. The first form takes the kernel clock's
  // frame time.
  virtual void PollP2P();
  void PollP2P(float frameTime);
  bool HandleMessage(CSteamID sender, DataStream& message, bool viaPeerToPeer);
  // 0 kick, 1 mute, 2 promote, 3 start, 4 ready; position in members.
  virtual void OnLobbyControl(int32_t action, uint32_t position);
  void SendSystemText(const std::string& text);
  virtual void SendChatText(const std::string& text);
  // Unpacks a received message into stream; false (logged) when its
  // trailer claims more than kMaxMessageBytes.
  static bool UnpackMessage(std::vector<uint8_t> packed, DataStream* stream);
  // A game-message handler, in registration order (under the lock).
  void AddMessageHandler(MessageHandler handler);

  // Lobby chat fits the receivers' buffer; a received message's unpacked
  // length is capped before it is unpacked.
  static constexpr int32_t kLobbyMessageBytes = 4096;
  static constexpr uint32_t kMaxMessageBytes = 1u << 20;

  // Answers and callbacks.
  void OnLobbyCreated(platform::store::LobbyCreated_t* answer, bool ioFailure);
  void OnLobbyEnter(platform::store::LobbyEnter_t* answer, bool ioFailure);
  void OnLobbyMatchList(platform::store::LobbyMatchList_t* answer, bool ioFailure);
  void OnQuickMatchList(platform::store::LobbyMatchList_t* answer, bool ioFailure);
  void OnGameLobbyJoinRequested(platform::store::GameLobbyJoinRequested_t* request);
  void OnLobbyDataUpdate(platform::store::LobbyDataUpdate_t* update);
  void OnPersonaStateChange(platform::store::PersonaStateChange_t* change);
  void OnP2PSessionRequest(platform::store::P2PSessionRequest_t* request);
  void OnLobbyChatUpdate(platform::store::LobbyChatUpdate_t* update);
  void OnLobbyChatMsg(platform::store::LobbyChatMsg_t* message);

  cXCriticalSection& GetLock() { return lock; }

  float sentBytes = 0.0f;
  float receivedBytes = 0.0f;
  float rateClock = 0.0f;
  std::vector<LobbyRecord> searchResults;
  CSteamID currentLobby;
  std::list<std::string> avatarNames;
  CSteamID ownerSeen;
  int32_t state = 0;
  std::vector<Peer> peers;
  std::vector<Member> members;
  std::vector<CSteamID> kickedMembers;
  std::vector<CSteamID> kickedFrom;
  std::vector<MessageHandler> messageHandlers;
  int32_t localIndex = -1;
  float searchRefresh = 0.0f;

 private:
  using ListHandler = void (CSteamNetwork::*)(platform::store::LobbyMatchList_t*, bool);
  LobbyRecord* RecordOf(CSteamID lobby);
  Member* MemberOf(CSteamID user);
  bool IsKickedFrom(CSteamID lobby) const;
  void Enter(CSteamID lobby);
  CSteamID Local() const;

  cXCriticalSection lock;
  StoreServices m_services;
  cLobbyChat m_chat{*this};
  platform::store::CCallResult<CSteamNetwork, platform::store::LobbyCreated_t> createResult;
  platform::store::CCallResult<CSteamNetwork, platform::store::LobbyEnter_t> enterResult;
  platform::store::CCallResult<CSteamNetwork, platform::store::LobbyMatchList_t> listResult;
  platform::store::CCallback<CSteamNetwork, platform::store::GameLobbyJoinRequested_t> m_joinRequested;
  platform::store::CCallback<CSteamNetwork, platform::store::LobbyDataUpdate_t> m_dataUpdate;
  platform::store::CCallback<CSteamNetwork, platform::store::PersonaStateChange_t> m_personaChange;
  platform::store::CCallback<CSteamNetwork, platform::store::LobbyChatMsg_t> m_chatMessage;
  platform::store::CCallback<CSteamNetwork, platform::store::LobbyChatUpdate_t> m_chatUpdate;
  platform::store::CCallback<CSteamNetwork, platform::store::P2PSessionRequest_t> m_sessionRequest;
  void StartHandshake();
  // HandleMessage's steps (true when the type was theirs): from another
  // member, from the lobby's owner; a peer's handshake replies; the start.
  bool HandleRemoteMessage(CSteamID sender, CSteamID local, int32_t type, DataStream& message, bool fromOwner);
  bool HandleOwnerMessage(int32_t type);
  void OnPeerReached(CSteamID sender);
  void OnPeerAllReached(CSteamID sender);
  void StartNetworkGame();
  // The lobby is gone or has no owner: leave it for the search screen.
  void BackToSearch();
};

}  // namespace zqv
