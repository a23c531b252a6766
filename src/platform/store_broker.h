// The loopback broker that lets copies of the game on one machine meet:
// lobbies, their members, data and chat, and peer-to-peer packets between
// the store stand-in's clients (platform/store_broker_client.h). It listens
// on 127.0.0.1 only; one poll loop serves every client, so a silent or
// half-sent one stalls no other. tools/zqv_store_broker runs it.
//
// Any local process can connect, so what one connection may hold is capped:
// at most kMaxClients connections, of which at most kMaxPendingClients not
// yet greeted; a connection that has not greeted within the Hello deadline
// is closed, and until it is greeted no frame may be longer than a Hello
// (wire::kMaxHelloFrameBytes). Only a greeted client may send a large frame
// (wire::kMaxFrameBytes) or have frames queued for it (wire::kMaxQueuedBytes).
// The buffers of connections that never greet thus stay within
// kMaxPendingClients x (kMaxHelloFrameBytes + 4) bytes, about 66 KB.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zqv::platform::store {

namespace wire {
enum class Kind : uint8_t;
}  // namespace wire

class StoreBroker {
 public:
  static constexpr size_t kMaxClients = 48;
  static constexpr size_t kMaxPendingClients = 16;
  static constexpr std::chrono::milliseconds kHelloDeadline{3000};

  StoreBroker();
  ~StoreBroker();
  StoreBroker(const StoreBroker&) = delete;
  StoreBroker& operator=(const StoreBroker&) = delete;

  // Listens on 127.0.0.1 at the port (0: any free one). False when it cannot.
  bool Listen(int32_t port);
  int32_t Port() const;
  // Names and friendships: "<id> <name>" and "friends <id> <id>" lines.
  void LoadPersonas(const std::string& text);
  // One pass of the poll loop: accepts, reads, answers and writes, waiting
  // at most timeoutMs for something to happen.
  void Step(int32_t timeoutMs);
  // Connected clients (those that said hello included or not).
  size_t ClientCount() const { return m_clients.size(); }
  // Bytes held for every client: received and not yet handled, and queued.
  size_t BufferedBytes() const;

  // For the fuzzer: a client without a socket, fed bytes as if received.
  // False once its connection was closed.
  int32_t AddDetachedClient();
  bool Feed(int32_t client, const uint8_t* data, size_t size);

 private:
  struct Client;
  struct Lobby;

  void Accept();
  // Makes room for one more connection; false when the broker is full of
  // greeted clients.
  bool MakeRoom();
  // Closes the clients that did not greet within the deadline.
  void CloseLateGreeters();
  void Read(Client& client);
  void Write(Client& client);
  void Close(int32_t id);
  void CloseMarked();
  // A frame from the client; false closes it.
  bool Handle(Client& client, const std::vector<uint8_t>& frame);
  // What a request's handler leaves to Handle: close the client, queue the
  // reply, or nothing (the handler queued it).
  enum class Outcome { Close, Reply, Replied };
  struct Request;
  using RequestHandler = Outcome (StoreBroker::*)(Request& request);
  // The handler of a request kind; null for a kind no client sends.
  static RequestHandler HandlerOf(wire::Kind kind);
  Outcome OnHello(Request& r);
  Outcome OnCreateLobby(Request& r);
  Outcome OnListLobbies(Request& r);
  Outcome OnJoinLobby(Request& r);
  Outcome OnLeaveLobby(Request& r);
  Outcome OnNumMembers(Request& r);
  Outcome OnMemberByIndex(Request& r);
  Outcome OnOwner(Request& r);
  Outcome OnSetLobby(Request& r);
  Outcome OnGetData(Request& r);
  Outcome OnRequestData(Request& r);
  Outcome OnSendChat(Request& r);
  Outcome OnSendPacket(Request& r);
  Outcome OnPersonaName(Request& r);
  Outcome OnFriends(Request& r);
  Outcome OnGamePlayed(Request& r);
  Outcome OnAvatar(Request& r);
  // Sets or adds a data key; false when the lobby holds its most keys.
  static bool SetLobbyData(Lobby& lobby, const std::string& key, const std::string& text);
  // Queues a frame; a client that lets too much wait is closed afterwards.
  void Queue(Client& client, std::vector<uint8_t> frame);
  void QueueToUser(uint64_t user, const std::vector<uint8_t>& frame);
  void Broadcast(const Lobby& lobby, const std::vector<uint8_t>& frame, uint64_t except = 0);
  void RemoveMember(uint64_t lobbyId, uint64_t user, uint32_t flag);
  Lobby* Find(uint64_t lobbyId);
  Client* ByUser(uint64_t user);
  std::string NameOf(uint64_t user) const;
  bool Friends(uint64_t a, uint64_t b) const;

  int m_listen = -1;
  int32_t m_nextClient = 1;
  uint64_t m_nextLobby = 1;
  std::map<int32_t, std::unique_ptr<Client>> m_clients;
  std::map<uint64_t, std::unique_ptr<Lobby>> m_lobbies;
  std::map<uint64_t, std::string> m_names;
  std::set<std::pair<uint64_t, uint64_t>> m_friends;
  std::set<int32_t> m_closing;
};

}  // namespace zqv::platform::store
