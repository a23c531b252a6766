// The loopback broker that lets copies of the game on one machine meet:
// lobbies, their members, data and chat, and peer-to-peer packets between
// the store stand-in's clients (platform/store_broker_client.h). It listens
// on 127.0.0.1 only; one poll loop serves every client, so a silent or
// half-sent one stalls no other. tools/zqv_store_broker runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zqv::platform::store {

class StoreBroker {
 public:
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

  // For the fuzzer: a client without a socket, fed bytes as if received.
  // False once its connection was closed.
  int32_t AddDetachedClient();
  bool Feed(int32_t client, const uint8_t* data, size_t size);

 private:
  struct Client;
  struct Lobby;

  void Accept();
  void Read(Client& client);
  void Write(Client& client);
  void Close(int32_t id);
  // A frame from the client; false closes it.
  bool Handle(Client& client, const std::vector<uint8_t>& frame);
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
