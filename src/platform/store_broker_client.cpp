#include "platform/store_broker_client.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/services.h"
#include "platform/store_client.h"
#include "platform/store_dispatch.h"
#include "platform/store_hooks.h"
#include "platform/store_internal.h"

namespace zqv::platform::store {

using wire::Kind;
using wire::Reader;
using wire::Writer;

namespace {

// The live broker connections, pumped together.
struct sBrokerClients : iServicePart {
  std::mutex lock;
  std::set<BrokerClient*> clients;
};

sBrokerClients& Clients() { return Service<sBrokerClients>(); }

}  // namespace

bool ParseLoopbackAddress(const std::string& text, std::string* host, int32_t* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string address = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  // Only this machine: the broker's users and packets are never checked
  // beyond that.
  if ((ntohl(parsed.s_addr) >> 24) != 127) return false;
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const int32_t value = std::atoi(digits.c_str());
  if (value < 1 || value > 65535) return false;
  *host = address;
  *port = value;
  return true;
}

BrokerClient::BrokerClient(uint64_t userId, std::string name, AppId_t appId)
    : m_user(userId), m_name(std::move(name)), m_appId(appId) {}

std::unique_ptr<BrokerClient> BrokerClient::Connect(const std::string& address, uint64_t userId,
                                                    const std::string& name, AppId_t appId) {
  std::string host;
  int32_t port = 0;
  if (!ParseLoopbackAddress(address, &host, &port)) {
    Warn("store broker address refused (only 127.x.x.x:port): " + address);
    return nullptr;
  }
  std::unique_ptr<BrokerClient> client(new BrokerClient(userId, name, appId));
  client->m_socket.Connect(host.c_str(), port);
  if (client->m_socket.GetHandle() < 0) {
    Warn("store broker not reached at " + address);
    return nullptr;
  }
  client->m_connected = true;
  std::vector<uint8_t> reply;
  if (!client->Call(std::move(client->Request(Kind::Hello).U64(userId).Text(name).U32(appId)), &reply) ||
      reply.size() != 1 || reply[0] != 1) {
    Warn("store broker turned user " + std::to_string(userId) + " away");
    client->m_socket.Close();
    return nullptr;
  }
  sBrokerClients& clients = Clients();
  std::lock_guard<std::mutex> guard(clients.lock);
  clients.clients.insert(client.get());
  return client;
}

BrokerClient::~BrokerClient() {
  {
    sBrokerClients& clients = Clients();
    std::lock_guard<std::mutex> guard(clients.lock);
    clients.clients.erase(this);
  }
  m_socket.Close();
  dispatch::Forget(this);
}

bool BrokerClient::IsConnected() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_connected;
}

Writer BrokerClient::Request(Kind kind) {
  Writer writer(kind);
  writer.U32(++m_nextSequence);
  return writer;
}

void BrokerClient::Lost(const char* why) {
  if (!m_connected) return;
  m_connected = false;
  m_socket.Close();
  Warn(std::string("store broker connection lost: ") + why);
  for (uint64_t lobby : m_lobbies) {
    LobbyDataUpdate_t gone;
    gone.lobby = lobby;
    gone.member = lobby;
    gone.success = 0;
    dispatch::PostCallback(gone, this);
  }
  m_lobbies.clear();
}

bool BrokerClient::SendAll(const std::vector<uint8_t>& frame) {
  size_t sent = 0;
  while (sent < frame.size()) {
    const size_t piece = std::min<size_t>(frame.size() - sent, 1u << 30);
    const int32_t n = m_socket.Send(frame.data() + sent, static_cast<int32_t>(piece));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool BrokerClient::ReadSome(int32_t timeoutMs) {
  pollfd p{m_socket.GetHandle(), POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return ready == 0;
  uint8_t buffer[65536];
  ssize_t n;
  do {
    n = recv(m_socket.GetHandle(), buffer, sizeof(buffer), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n <= 0) {
    Lost("closed by the broker");
    return false;
  }
  if (!m_in.Append(buffer, static_cast<size_t>(n))) {
    Lost("a frame over the limits");
    return false;
  }
  return true;
}

bool BrokerClient::HandleFrames(uint32_t sequence, std::vector<uint8_t>* reply, bool* replied) {
  std::vector<uint8_t> frame;
  while (m_in.Next(&frame)) {
    if (static_cast<Kind>(frame[0]) == Kind::Reply) {
      Reader in(frame.data() + 1, frame.size() - 1);
      const uint32_t answered = in.U32();
      if (!in.ok()) return false;
      // A reply nobody waits for any more (its call timed out) is dropped.
      if (replied != nullptr && answered == sequence) {
        reply->assign(frame.begin() + 5, frame.end());
        *replied = true;
        return true;
      }
      continue;
    }
    if (!HandleEvent(frame)) return false;
  }
  return true;
}

bool BrokerClient::Call(Writer request, std::vector<uint8_t>* reply) {
  if (!m_connected) return false;
  const uint32_t sequence = m_nextSequence;
  if (!SendAll(request.Finish())) {
    Lost("send failed");
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cSocket::GetTransferTimeout());
  bool replied = false;
  for (;;) {
    if (!HandleFrames(sequence, reply, &replied)) {
      Lost("a malformed frame");
      return false;
    }
    if (replied) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      Lost("no reply in time");
      return false;
    }
    if (!ReadSome(static_cast<int32_t>(left))) return false;
  }
}

void BrokerClient::Pump() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  while (m_connected) {
    pollfd p{m_socket.GetHandle(), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    if (!ReadSome(0)) return;
  }
  if (m_connected && !HandleFrames(0, nullptr, nullptr)) Lost("a malformed frame");
}

std::unique_ptr<BrokerClient> BrokerClient::Detached(uint64_t userId) {
  std::unique_ptr<BrokerClient> client(new BrokerClient(userId, "detached", kOfflineAppId));
  client->m_connected = true;
  return client;
}

bool BrokerClient::Feed(const uint8_t* data, size_t size) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_connected) return false;
  if (!m_in.Append(data, size)) {
    Lost("a frame over the limits");
    return false;
  }
  if (!HandleFrames(0, nullptr, nullptr)) {
    Lost("a malformed frame");
    return false;
  }
  return true;
}

bool BrokerClient::HandleEvent(const std::vector<uint8_t>& frame) {
  Reader in(frame.data() + 1, frame.size() - 1);
  switch (static_cast<Kind>(frame[0])) {
    case Kind::ChatUpdate: {
      LobbyChatUpdate_t update;
      update.lobby = in.U64();
      update.userChanged = in.U64();
      update.makingChange = in.U64();
      update.stateChange = in.U32();
      if (!in.Done()) return false;
      dispatch::PostCallback(update, this);
      return true;
    }
    case Kind::ChatMessage: {
      ChatEntry entry;
      entry.lobby = in.U64();
      entry.sender = in.U64();
      entry.chatId = in.U32();
      entry.bytes = in.Bytes(wire::kMaxChatBytes);
      if (!in.Done()) return false;
      LobbyChatMsg_t message;
      message.lobby = entry.lobby;
      message.user = entry.sender;
      message.entryType = 1;
      message.chatId = entry.chatId;
      m_chat.push_back(std::move(entry));
      if (m_chat.size() > kKeptChatEntries) m_chat.pop_front();
      dispatch::PostCallback(message, this);
      return true;
    }
    case Kind::DataUpdate: {
      LobbyDataUpdate_t update;
      update.lobby = in.U64();
      update.member = in.U64();
      update.success = in.U8();
      if (!in.Done()) return false;
      dispatch::PostCallback(update, this);
      return true;
    }
    case Kind::Packet: {
      Packet packet;
      packet.sender = in.U64();
      packet.channel = in.U32();
      packet.bytes = in.Bytes(wire::kMaxPacketBytes);
      if (!in.Done()) return false;
      if (m_packetBytes + packet.bytes.size() > wire::kMaxQueuedBytes) {
        Warn("store broker packet dropped: too many bytes wait unread");
        return true;
      }
      if (m_accepted.count(packet.sender) == 0 && m_requested.insert(packet.sender).second) {
        P2PSessionRequest_t request;
        request.remote = CSteamID(packet.sender);
        dispatch::PostCallback(request, this);
      }
      m_packetBytes += packet.bytes.size();
      m_packets.push_back(std::move(packet));
      return true;
    }
    default: return false;
  }
}

// ISteamFriends

std::string BrokerClient::GetFriendPersonaName(CSteamID user) {
  if (user.id == m_user) return m_name;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::PersonaName).U64(user.id), &reply)) return {};
  Reader in(reply.data(), reply.size());
  std::string name = in.Text();
  return in.Done() ? name : std::string();
}

int32_t BrokerClient::GetFriendCount(int32_t) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::Friends), &reply) || reply.size() < 4) return 0;
  Reader in(reply.data(), reply.size());
  const uint32_t count = in.U32();
  return in.ok() && reply.size() == 4 + 8 * static_cast<size_t>(count) ? static_cast<int32_t>(count) : 0;
}

CSteamID BrokerClient::GetFriendByIndex(int32_t index, int32_t) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (index < 0 || !Call(Request(Kind::Friends), &reply)) return CSteamID();
  Reader in(reply.data(), reply.size());
  const uint32_t count = in.U32();
  if (static_cast<uint32_t>(index) >= count || reply.size() != 4 + 8 * static_cast<size_t>(count)) return CSteamID();
  uint64_t id = 0;
  for (int32_t i = 0; i <= index; ++i) id = in.U64();
  return CSteamID(id);
}

bool BrokerClient::GetFriendGamePlayed(CSteamID user, FriendGameInfo_t* game) {
  if (game != nullptr) *game = FriendGameInfo_t();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::GamePlayed).U64(user.id), &reply)) return false;
  Reader in(reply.data(), reply.size());
  const uint8_t playing = in.U8();
  const uint32_t app = in.U32();
  const uint64_t lobby = in.U64();
  if (!in.Done() || playing == 0) return false;
  if (game != nullptr) {
    game->gameId = app;
    game->lobby = CSteamID(lobby);
  }
  return true;
}

int32_t BrokerClient::GetMediumFriendAvatar(CSteamID user) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (user.id == 0 || !Call(Request(Kind::Avatar).U64(user.id), &reply) || reply.size() != 1 || reply[0] == 0) {
    return 0;
  }
  for (const auto& [image, owner] : m_avatars) {
    if (owner == user.id) return image;
  }
  const int32_t image = static_cast<int32_t>(m_avatars.size()) + 1;
  m_avatars[image] = user.id;
  return image;
}

void BrokerClient::ActivateGameOverlay(const char* dialog) { ActivateOverlay(dialog); }

bool BrokerClient::GetImageRGBA(int32_t image, uint8_t* pixels, int32_t size) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = m_avatars.find(image);
  const std::vector<uint8_t> avatar = it != m_avatars.end() ? wire::MakeAvatar(it->second) : std::vector<uint8_t>();
  if (avatar.empty() || pixels == nullptr || size < static_cast<int32_t>(avatar.size())) return false;
  std::memcpy(pixels, avatar.data(), avatar.size());
  return true;
}

// ISteamMatchmaking

SteamAPICall_t BrokerClient::CreateLobby(ELobbyType type, int32_t maxMembers) {
  const StoreFault fault = hooks::TakeFault(StoreCall::CreateLobby);
  if (fault == StoreFault::NoCall) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const SteamAPICall_t call = dispatch::NewCall();
  LobbyCreated_t answer;
  answer.result = k_EResultFail;
  std::vector<uint8_t> reply;
  bool failed = fault == StoreFault::IoFailure;
  if (!failed && Call(Request(Kind::CreateLobby)
                          .U32(static_cast<uint32_t>(type))
                          .U32(static_cast<uint32_t>(std::max(maxMembers, 0))),
                      &reply)) {
    Reader in(reply.data(), reply.size());
    answer.lobby = in.U64();
    if (in.Done() && answer.lobby != 0) {
      answer.result = k_EResultOK;
      m_lobbies.insert(answer.lobby);
    }
  } else {
    failed = true;
  }
  dispatch::PostCallResult(call, answer, failed);
  return call;
}

void BrokerClient::AddRequestLobbyListStringFilter(const char* key, const char* value, int32_t) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (key == nullptr || value == nullptr || m_filters.size() >= wire::kMaxFilters) return;
  m_filters.emplace_back(key, value);
}

SteamAPICall_t BrokerClient::RequestLobbyList() {
  const StoreFault fault = hooks::TakeFault(StoreCall::RequestLobbyList);
  if (fault == StoreFault::NoCall) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const SteamAPICall_t call = dispatch::NewCall();
  std::vector<std::pair<std::string, std::string>> filters;
  filters.swap(m_filters);
  LobbyMatchList_t answer;
  bool failed = fault == StoreFault::IoFailure;
  m_listed.clear();
  Writer request = Request(Kind::ListLobbies);
  request.U32(static_cast<uint32_t>(filters.size()));
  for (const auto& [key, value] : filters) request.Text(key).Text(value);
  std::vector<uint8_t> reply;
  if (!failed && Call(std::move(request), &reply)) {
    Reader in(reply.data(), reply.size());
    const uint32_t count = std::min(in.U32(), wire::kMaxListedLobbies);
    for (uint32_t i = 0; i < count && in.ok(); ++i) m_listed.push_back(in.U64());
    if (!in.Done()) m_listed.clear();
    answer.lobbiesMatching = static_cast<uint32_t>(m_listed.size());
  } else {
    failed = true;
  }
  dispatch::PostCallResult(call, answer, failed);
  return call;
}

CSteamID BrokerClient::GetLobbyByIndex(int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (index < 0 || static_cast<size_t>(index) >= m_listed.size()) return CSteamID();
  return CSteamID(m_listed[static_cast<size_t>(index)]);
}

SteamAPICall_t BrokerClient::JoinLobby(CSteamID lobby) {
  const StoreFault fault = hooks::TakeFault(StoreCall::JoinLobby);
  if (fault == StoreFault::NoCall) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const SteamAPICall_t call = dispatch::NewCall();
  LobbyEnter_t answer;
  std::vector<uint8_t> reply;
  bool failed = fault == StoreFault::IoFailure;
  if (!failed && Call(Request(Kind::JoinLobby).U64(lobby.id), &reply)) {
    Reader in(reply.data(), reply.size());
    const uint64_t joined = in.U64();
    // A refused join answers with lobby 0.
    if (in.Done() && joined != 0) {
      answer.lobby = joined;
      m_lobbies.insert(joined);
    }
  } else {
    failed = true;
  }
  dispatch::PostCallResult(call, answer, failed);
  return call;
}

void BrokerClient::LeaveLobby(CSteamID lobby) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_lobbies.erase(lobby.id);
  std::vector<uint8_t> reply;
  Call(Request(Kind::LeaveLobby).U64(lobby.id), &reply);
}

namespace {

uint64_t ReplyU64(const std::vector<uint8_t>& reply) {
  Reader in(reply.data(), reply.size());
  const uint64_t value = in.U64();
  return in.Done() ? value : 0;
}

bool ReplyTrue(const std::vector<uint8_t>& reply) { return reply.size() == 1 && reply[0] == 1; }

}  // namespace

int32_t BrokerClient::GetNumLobbyMembers(CSteamID lobby) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::NumMembers).U64(lobby.id), &reply)) return 0;
  Reader in(reply.data(), reply.size());
  const uint32_t count = in.U32();
  return in.Done() ? static_cast<int32_t>(std::min<uint32_t>(count, 1u << 16)) : 0;
}

CSteamID BrokerClient::GetLobbyMemberByIndex(CSteamID lobby, int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (index < 0 || !Call(Request(Kind::MemberByIndex).U64(lobby.id).U32(static_cast<uint32_t>(index)), &reply)) {
    return CSteamID();
  }
  return CSteamID(ReplyU64(reply));
}

CSteamID BrokerClient::GetLobbyOwner(CSteamID lobby) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::Owner).U64(lobby.id), &reply)) return CSteamID();
  return CSteamID(ReplyU64(reply));
}

bool BrokerClient::SetLobbyOwner(CSteamID lobby, CSteamID newOwner) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  return Call(Request(Kind::SetOwner).U64(lobby.id).U64(newOwner.id), &reply) && ReplyTrue(reply);
}

bool BrokerClient::SetLobbyJoinable(CSteamID lobby, bool joinable) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  return Call(Request(Kind::SetJoinable).U64(lobby.id).U8(joinable ? 1 : 0), &reply) && ReplyTrue(reply);
}

bool BrokerClient::SetLobbyType(CSteamID lobby, ELobbyType type) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  return Call(Request(Kind::SetType).U64(lobby.id).U32(static_cast<uint32_t>(type)), &reply) && ReplyTrue(reply);
}

std::string BrokerClient::GetLobbyData(CSteamID lobby, const char* key) {
  if (key == nullptr) return {};
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::GetData).U64(lobby.id).Text(key), &reply)) return {};
  Reader in(reply.data(), reply.size());
  std::string value = in.Text();
  return in.Done() ? value : std::string();
}

bool BrokerClient::SetLobbyData(CSteamID lobby, const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return false;
  if (std::strlen(key) > wire::kMaxTextBytes || std::strlen(value) > wire::kMaxTextBytes) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  return Call(Request(Kind::SetData).U64(lobby.id).Text(key).Text(value), &reply) && ReplyTrue(reply);
}

bool BrokerClient::RequestLobbyData(CSteamID lobby) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  return Call(Request(Kind::RequestData).U64(lobby.id), &reply) && ReplyTrue(reply);
}

bool BrokerClient::SendLobbyChatMsg(CSteamID lobby, const void* data, int32_t size) {
  if (data == nullptr || size <= 0 || static_cast<uint32_t>(size) > wire::kMaxChatBytes) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  return Call(Request(Kind::SendChat).U64(lobby.id).Bytes(data, static_cast<size_t>(size)), &reply) && ReplyTrue(reply);
}

int32_t BrokerClient::GetLobbyChatEntry(CSteamID lobby, int32_t chatId, CSteamID* user, void* data, int32_t size,
                                        int32_t* entryType) {
  if (user != nullptr) *user = CSteamID();
  if (entryType != nullptr) *entryType = 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const ChatEntry& entry : m_chat) {
    if (entry.lobby != lobby.id || entry.chatId != static_cast<uint32_t>(chatId)) continue;
    if (user != nullptr) *user = CSteamID(entry.sender);
    if (entryType != nullptr) *entryType = 1;
    const size_t count = data != nullptr && size > 0 ? std::min(entry.bytes.size(), static_cast<size_t>(size)) : 0;
    if (count > 0) std::memcpy(data, entry.bytes.data(), count);
    return static_cast<int32_t>(count);
  }
  return 0;
}

// ISteamNetworking

bool BrokerClient::SendP2PPacket(CSteamID user, const void* data, uint32_t size, EP2PSend, int32_t channel) {
  if (data == nullptr || size == 0 || size > wire::kMaxPacketBytes || user.id == 0) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::vector<uint8_t> reply;
  if (!Call(Request(Kind::SendPacket).U64(user.id).U32(static_cast<uint32_t>(channel)).Bytes(data, size), &reply) ||
      !ReplyTrue(reply)) {
    return false;
  }
  // Sending opens the session from this side: the answers are readable.
  m_accepted.insert(user.id);
  return true;
}

const BrokerClient::Packet* BrokerClient::Readable(int32_t channel, std::deque<Packet>::iterator* at) {
  for (auto it = m_packets.begin(); it != m_packets.end(); ++it) {
    if (it->channel == static_cast<uint32_t>(channel) && m_accepted.count(it->sender) != 0) {
      if (at != nullptr) *at = it;
      return &*it;
    }
  }
  return nullptr;
}

bool BrokerClient::IsP2PPacketAvailable(uint32_t* size, int32_t channel) {
  if (size != nullptr) *size = 0;
  Pump();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const Packet* packet = Readable(channel, nullptr);
  if (packet == nullptr) return false;
  if (size != nullptr) *size = static_cast<uint32_t>(packet->bytes.size());
  return true;
}

bool BrokerClient::ReadP2PPacket(void* data, uint32_t size, uint32_t* messageSize, CSteamID* remote, int32_t channel) {
  if (messageSize != nullptr) *messageSize = 0;
  if (remote != nullptr) *remote = CSteamID();
  Pump();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  std::deque<Packet>::iterator at;
  const Packet* packet = Readable(channel, &at);
  if (packet == nullptr || data == nullptr || size < packet->bytes.size()) return false;
  std::memcpy(data, packet->bytes.data(), packet->bytes.size());
  if (messageSize != nullptr) *messageSize = static_cast<uint32_t>(packet->bytes.size());
  if (remote != nullptr) *remote = CSteamID(packet->sender);
  m_packetBytes -= packet->bytes.size();
  m_packets.erase(at);
  return true;
}

bool BrokerClient::AcceptP2PSessionWithUser(CSteamID user) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (user.id == 0) return false;
  m_accepted.insert(user.id);
  m_requested.erase(user.id);
  return true;
}

bool BrokerClient::CloseP2PSessionWithUser(CSteamID user) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_accepted.erase(user.id);
  m_requested.erase(user.id);
  std::erase_if(m_packets, [&](const Packet& packet) {
    if (packet.sender != user.id) return false;
    m_packetBytes -= packet.bytes.size();
    return true;
  });
  return true;
}

BrokerClient* ProcessBrokerClient() {
  static const std::unique_ptr<BrokerClient> client = []() -> std::unique_ptr<BrokerClient> {
    const char* address = std::getenv("ZQV_STORE_BROKER");
    if (address == nullptr || address[0] == '\0') return nullptr;
    return BrokerClient::Connect(address, GetSignedInUserId(), SignedInPersonaName());
  }();
  return client.get();
}

void PumpBrokerClients() {
  sBrokerClients& clients = Clients();
  std::lock_guard<std::mutex> guard(clients.lock);
  for (BrokerClient* client : clients.clients) client->Pump();
}

}  // namespace zqv::platform::store
