// The store stand-in's client of the loopback broker (store_broker.h): the
// user, friends, matchmaking, networking and utilities services answered by
// the broker, so copies of the game on one machine meet. Boards,
// achievements and shared files stay with the offline store.
//
// Each call is one request and its reply over the connection; lobby events
// and packets arrive on it unasked and are read by every call and by the
// callback pump. Answers are delivered only in RunCallbacks. A lost
// connection answers later calls with the I/O failure flag and reports each
// lobby the user was in as gone (a failed lobby data update).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "platform/store_api.h"
#include "platform/store_protocol.h"

namespace zqv::platform::store {

// "a.b.c.d:port" with an address in 127.0.0.0/8 and a port of 1 to 65535.
bool ParseLoopbackAddress(const std::string& text, std::string* host, int32_t* port);

class BrokerClient final : public ISteamUser,
                           public ISteamFriends,
                           public ISteamMatchmaking,
                           public ISteamNetworking,
                           public ISteamUtils {
 public:
  // Null (with a warning) when the address is refused, nobody answers there
  // or the broker turns the user away (another connection has that id).
  static std::unique_ptr<BrokerClient> Connect(const std::string& address, uint64_t userId, const std::string& name,
                                               AppId_t appId = kOfflineAppId);
  ~BrokerClient() override;

  bool IsConnected() const;
  // Reads what arrived without waiting; the callback pump calls it.
  void Pump();

  // For the fuzzer: a client with no socket, fed bytes as if the broker
  // sent them. False once they broke the connection.
  static std::unique_ptr<BrokerClient> Detached(uint64_t userId);
  bool Feed(const uint8_t* data, size_t size);

  // ISteamUser
  CSteamID GetSteamID() override { return CSteamID(m_user); }
  // ISteamFriends
  std::string GetPersonaName() override { return m_name; }
  std::string GetFriendPersonaName(CSteamID user) override;
  int32_t GetFriendCount(int32_t flags) override;
  CSteamID GetFriendByIndex(int32_t index, int32_t flags) override;
  bool GetFriendGamePlayed(CSteamID user, FriendGameInfo_t* game) override;
  int32_t GetMediumFriendAvatar(CSteamID user) override;
  void ActivateGameOverlay(const char* dialog) override;
  // ISteamMatchmaking
  SteamAPICall_t CreateLobby(ELobbyType type, int32_t maxMembers) override;
  void AddRequestLobbyListStringFilter(const char* key, const char* value, int32_t comparison) override;
  SteamAPICall_t RequestLobbyList() override;
  CSteamID GetLobbyByIndex(int32_t index) override;
  SteamAPICall_t JoinLobby(CSteamID lobby) override;
  void LeaveLobby(CSteamID lobby) override;
  int32_t GetNumLobbyMembers(CSteamID lobby) override;
  CSteamID GetLobbyMemberByIndex(CSteamID lobby, int32_t index) override;
  CSteamID GetLobbyOwner(CSteamID lobby) override;
  bool SetLobbyOwner(CSteamID lobby, CSteamID newOwner) override;
  bool SetLobbyJoinable(CSteamID lobby, bool joinable) override;
  bool SetLobbyType(CSteamID lobby, ELobbyType type) override;
  std::string GetLobbyData(CSteamID lobby, const char* key) override;
  bool SetLobbyData(CSteamID lobby, const char* key, const char* value) override;
  bool RequestLobbyData(CSteamID lobby) override;
  bool SendLobbyChatMsg(CSteamID lobby, const void* data, int32_t size) override;
  int32_t GetLobbyChatEntry(CSteamID lobby, int32_t chatId, CSteamID* user, void* data, int32_t size,
                            int32_t* entryType) override;
  // ISteamNetworking
  bool SendP2PPacket(CSteamID user, const void* data, uint32_t size, EP2PSend send, int32_t channel) override;
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override;
  bool ReadP2PPacket(void* data, uint32_t size, uint32_t* messageSize, CSteamID* remote, int32_t channel) override;
  bool AcceptP2PSessionWithUser(CSteamID user) override;
  bool CloseP2PSessionWithUser(CSteamID user) override;
  // ISteamUtils
  AppId_t GetAppID() override { return m_appId; }
  bool GetImageRGBA(int32_t image, uint8_t* pixels, int32_t size) override;

  // Chat entries kept for GetLobbyChatEntry.
  static constexpr size_t kKeptChatEntries = 256;

 private:
  struct ChatEntry {
    uint64_t lobby = 0;
    uint32_t chatId = 0;
    uint64_t sender = 0;
    std::vector<uint8_t> bytes;
  };
  struct Packet {
    uint64_t sender = 0;
    uint32_t channel = 0;
    std::vector<uint8_t> bytes;
  };

  BrokerClient(uint64_t userId, std::string name, AppId_t appId);
  // A request frame: the kind and a fresh sequence number.
  wire::Writer Request(wire::Kind kind);
  // Sends the request and waits for its reply (events met on the way are
  // handled); false when the connection is or gets lost.
  bool Call(wire::Writer request, std::vector<uint8_t>* reply);
  bool SendAll(const std::vector<uint8_t>& frame);
  // Reads once; waits up to timeoutMs (0: not at all). False on loss.
  bool ReadSome(int32_t timeoutMs);
  // Handles the whole frames received; the reply of sequence (when waited
  // for) goes into reply. False on a malformed frame.
  bool HandleFrames(uint32_t sequence, std::vector<uint8_t>* reply, bool* replied);
  bool HandleEvent(const std::vector<uint8_t>& frame);
  void Lost(const char* why);
  const Packet* Readable(int32_t channel, std::deque<Packet>::iterator* at);

  const uint64_t m_user;
  const std::string m_name;
  const AppId_t m_appId;
  mutable std::recursive_mutex m_lock;
  cSocket m_socket;
  wire::FrameBuffer m_in;
  uint32_t m_nextSequence = 0;
  bool m_connected = false;
  std::set<uint64_t> m_lobbies;
  std::vector<std::pair<std::string, std::string>> m_filters;
  std::vector<uint64_t> m_listed;
  std::deque<ChatEntry> m_chat;
  std::deque<Packet> m_packets;
  size_t m_packetBytes = 0;
  std::set<uint64_t> m_accepted;
  std::set<uint64_t> m_requested;
  std::map<int32_t, uint64_t> m_avatars;
};

// The process's broker client, when ZQV_STORE_BROKER names a loopback
// address that answers; null otherwise (the store stays offline). Made on
// first use.
BrokerClient* ProcessBrokerClient();
// Every broker client reads what arrived; RunCallbacks calls it first.
void PumpBrokerClients();

}  // namespace zqv::platform::store
