#include "platform/store_broker.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <sstream>

#include "platform/socket.h"
#include "platform/store_api.h"
#include "platform/store_protocol.h"

namespace zqv::platform::store {

using wire::Kind;
using wire::Reader;
using wire::Writer;

namespace {

// Lobby ids look like the store's: a type prefix above the account number.
constexpr uint64_t kLobbyIdBase = 0x0186000000000000ull;
// Bytes read from one client in one pass, so a busy one cannot starve others.
constexpr size_t kReadPerPass = 1u << 20;

constexpr uint32_t kEntered = 1;
constexpr uint32_t kLeft = 2;
constexpr uint32_t kDisconnected = 4;

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void Log(const std::string& text) { std::fprintf(stderr, "zqv_store_broker: %s\n", text.c_str()); }

}  // namespace

struct StoreBroker::Client {
  int32_t id = 0;
  int fd = -1;
  std::chrono::steady_clock::time_point connected;
  uint64_t user = 0;  // 0 until the Hello is accepted
  uint32_t appId = 0;
  wire::FrameBuffer in;
  std::deque<std::vector<uint8_t>> out;
  size_t outOffset = 0;
  size_t queued = 0;
};

struct StoreBroker::Lobby {
  uint64_t id = 0;
  uint64_t owner = 0;
  int32_t type = 0;
  uint32_t maxMembers = 0;
  bool joinable = true;
  uint32_t nextChat = 1;
  std::vector<uint64_t> members;  // in order of entry
  std::vector<std::pair<std::string, std::string>> data;

  bool Has(uint64_t user) const { return std::find(members.begin(), members.end(), user) != members.end(); }
  std::string Get(const std::string& key) const {
    for (const auto& [k, v] : data) {
      if (k == key) return v;
    }
    return {};
  }
};

StoreBroker::StoreBroker() { InitWinsock(); }

StoreBroker::~StoreBroker() {
  for (auto& [id, client] : m_clients) {
    if (client->fd >= 0) close(client->fd);
  }
  if (m_listen >= 0) close(m_listen);
}

bool StoreBroker::Listen(int32_t port) {
  cSocket socket;
  socket.Listen(port, "127.0.0.1");
  if (socket.GetHandle() < 0) return false;
  m_listen = socket.GetHandle();
  SetNonBlocking(m_listen);
  return true;
}

int32_t StoreBroker::Port() const {
  cSocket socket;
  socket.SetHandle(m_listen);
  return socket.GetBoundPort();
}

void StoreBroker::LoadPersonas(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') continue;
    if (first == "friends") {
      uint64_t a = 0;
      uint64_t b = 0;
      if (fields >> a >> b && a != 0 && b != 0 && a != b) m_friends.insert({std::min(a, b), std::max(a, b)});
      continue;
    }
    char* end = nullptr;
    const uint64_t id = std::strtoull(first.c_str(), &end, 10);
    std::string name;
    std::getline(fields >> std::ws, name);
    if (id != 0 && *end == '\0' && !name.empty() && name.size() <= wire::kMaxTextBytes) m_names[id] = name;
  }
}

void StoreBroker::Step(int32_t timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<int32_t> ids;
  if (m_listen >= 0) fds.push_back({m_listen, POLLIN, 0});
  for (auto& [id, client] : m_clients) {
    if (client->fd < 0) continue;
    fds.push_back({client->fd, static_cast<short>(POLLIN | (client->out.empty() ? 0 : POLLOUT)), 0});
    ids.push_back(id);
  }
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) {
    CloseLateGreeters();
    CloseMarked();
    return;
  }
  size_t first = 0;
  if (m_listen >= 0) {
    if ((fds[0].revents & POLLIN) != 0) Accept();
    first = 1;
  }
  for (size_t i = first; i < fds.size(); ++i) {
    auto it = m_clients.find(ids[i - first]);
    if (it == m_clients.end() || m_closing.count(it->first) != 0) continue;
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) Read(*it->second);
  }
  // Answers and events go out in the same pass.
  for (auto& [id, client] : m_clients) {
    if (!client->out.empty() && m_closing.count(id) == 0) Write(*client);
  }
  CloseLateGreeters();
  CloseMarked();
}

void StoreBroker::CloseMarked() {
  while (!m_closing.empty()) {
    const int32_t id = *m_closing.begin();
    m_closing.erase(m_closing.begin());
    Close(id);
  }
}

void StoreBroker::CloseLateGreeters() {
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [id, client] : m_clients) {
    if (client->fd < 0 || client->user != 0 || m_closing.count(id) != 0) continue;
    if (now - client->connected > kHelloDeadline) {
      Log("client " + std::to_string(id) + " did not greet in time; closed");
      m_closing.insert(id);
    }
  }
}

bool StoreBroker::MakeRoom() {
  size_t pending = 0;
  size_t open = 0;
  int32_t oldestPending = 0;
  for (const auto& [id, client] : m_clients) {
    if (m_closing.count(id) != 0) continue;
    ++open;
    if (client->user == 0 && client->fd >= 0) {
      // Ids grow with time: the first one seen is the oldest.
      if (pending++ == 0) oldestPending = id;
    }
  }
  if (open < kMaxClients && pending < kMaxPendingClients) return true;
  if (pending == 0) return false;
  // A client greets at once: the one that waited longest is the least
  // likely to, and closing it keeps the broker open to those that do.
  Log("client " + std::to_string(oldestPending) + " has not greeted; closed to make room");
  m_closing.insert(oldestPending);
  CloseMarked();
  return true;
}

size_t StoreBroker::BufferedBytes() const {
  size_t total = 0;
  for (const auto& [id, client] : m_clients) total += client->in.Held() + client->queued;
  return total;
}

void StoreBroker::Accept() {
  cSocket listener;
  listener.SetHandle(m_listen);
  for (;;) {
    const int fd = listener.Accept();
    if (fd < 0) return;
    if (!MakeRoom()) {
      Log("already " + std::to_string(kMaxClients) + " clients; a new connection refused");
      close(fd);
      continue;
    }
    SetNonBlocking(fd);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto client = std::make_unique<Client>();
    client->id = m_nextClient++;
    client->fd = fd;
    client->connected = std::chrono::steady_clock::now();
    client->in.SetLimit(wire::kMaxHelloFrameBytes);
    m_clients[client->id] = std::move(client);
  }
}

void StoreBroker::Read(Client& client) {
  uint8_t buffer[65536];
  size_t total = 0;
  while (total < kReadPerPass) {
    // Before its Hello a client gets no more than a Hello's room.
    const size_t held = client.in.Held();
    const size_t room = client.user != 0
                            ? sizeof(buffer)
                            : wire::kMaxHelloFrameBytes + 4 - std::min(held, size_t{wire::kMaxHelloFrameBytes + 4});
    if (room == 0) break;
    const ssize_t n = recv(client.fd, buffer, std::min(room, sizeof(buffer)), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      m_closing.insert(client.id);
      return;
    }
    total += static_cast<size_t>(n);
    if (!client.in.Append(buffer, static_cast<size_t>(n))) {
      Log("client " + std::to_string(client.id) + " sent a frame over the limits; closed");
      m_closing.insert(client.id);
      return;
    }
    std::vector<uint8_t> frame;
    while (client.in.Next(&frame)) {
      if (!Handle(client, frame)) {
        Log("client " + std::to_string(client.id) + " sent a malformed frame; closed");
        m_closing.insert(client.id);
        return;
      }
    }
  }
}

void StoreBroker::Write(Client& client) {
  while (!client.out.empty()) {
    const std::vector<uint8_t>& frame = client.out.front();
    const ssize_t n =
        send(client.fd, frame.data() + client.outOffset, frame.size() - client.outOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      m_closing.insert(client.id);
      return;
    }
    client.outOffset += static_cast<size_t>(n);
    if (client.outOffset == frame.size()) {
      client.queued -= frame.size();
      client.out.pop_front();
      client.outOffset = 0;
    }
  }
}

void StoreBroker::Close(int32_t id) {
  auto it = m_clients.find(id);
  if (it == m_clients.end()) return;
  const uint64_t user = it->second->user;
  if (it->second->fd >= 0) close(it->second->fd);
  m_clients.erase(it);
  if (user == 0) return;
  std::vector<uint64_t> lobbies;
  for (const auto& [lobbyId, lobby] : m_lobbies) {
    if (lobby->Has(user)) lobbies.push_back(lobbyId);
  }
  for (uint64_t lobbyId : lobbies) RemoveMember(lobbyId, user, kDisconnected);
}

void StoreBroker::Queue(Client& client, std::vector<uint8_t> frame) {
  if (m_closing.count(client.id) != 0) return;
  if (client.queued + frame.size() > wire::kMaxQueuedBytes) {
    // It does not read what it is sent: the others must not wait on it.
    Log("client " + std::to_string(client.id) + " lets too much wait; closed");
    m_closing.insert(client.id);
    return;
  }
  client.queued += frame.size();
  if (client.fd < 0) {
    // A detached client has nowhere to send to.
    client.queued -= frame.size();
    return;
  }
  client.out.push_back(std::move(frame));
}

void StoreBroker::QueueToUser(uint64_t user, const std::vector<uint8_t>& frame) {
  if (Client* client = ByUser(user)) Queue(*client, frame);
}

void StoreBroker::Broadcast(const Lobby& lobby, const std::vector<uint8_t>& frame, uint64_t except) {
  for (uint64_t member : lobby.members) {
    if (member != except) QueueToUser(member, frame);
  }
}

void StoreBroker::RemoveMember(uint64_t lobbyId, uint64_t user, uint32_t flag) {
  Lobby* lobby = Find(lobbyId);
  if (lobby == nullptr || !lobby->Has(user)) return;
  std::erase(lobby->members, user);
  if (lobby->members.empty()) {
    m_lobbies.erase(lobbyId);
    return;
  }
  Broadcast(*lobby, Writer(Kind::ChatUpdate).U64(lobbyId).U64(user).U64(user).U32(flag).Finish());
  if (lobby->owner == user) {
    lobby->owner = lobby->members.front();
    Broadcast(*lobby, Writer(Kind::DataUpdate).U64(lobbyId).U64(lobbyId).U8(1).Finish());
  }
}

StoreBroker::Lobby* StoreBroker::Find(uint64_t lobbyId) {
  auto it = m_lobbies.find(lobbyId);
  return it != m_lobbies.end() ? it->second.get() : nullptr;
}

StoreBroker::Client* StoreBroker::ByUser(uint64_t user) {
  if (user == 0) return nullptr;
  for (auto& [id, client] : m_clients) {
    if (client->user == user && m_closing.count(id) == 0) return client.get();
  }
  return nullptr;
}

std::string StoreBroker::NameOf(uint64_t user) const {
  auto it = m_names.find(user);
  return it != m_names.end() ? it->second : std::string();
}

bool StoreBroker::Friends(uint64_t a, uint64_t b) const {
  return m_friends.count({std::min(a, b), std::max(a, b)}) != 0;
}

// One request being handled: its client, its fields and the reply so far.
struct StoreBroker::Request {
  Client& client;
  Reader& in;
  Writer& reply;
  const uint64_t self;
  const Kind kind;
};

StoreBroker::RequestHandler StoreBroker::HandlerOf(Kind kind) {
  struct sEntry {
    Kind kind;
    RequestHandler handler;
  };
  static constexpr sEntry kHandlers[] = {
      {Kind::Hello, &StoreBroker::OnHello},
      {Kind::CreateLobby, &StoreBroker::OnCreateLobby},
      {Kind::ListLobbies, &StoreBroker::OnListLobbies},
      {Kind::JoinLobby, &StoreBroker::OnJoinLobby},
      {Kind::LeaveLobby, &StoreBroker::OnLeaveLobby},
      {Kind::NumMembers, &StoreBroker::OnNumMembers},
      {Kind::MemberByIndex, &StoreBroker::OnMemberByIndex},
      {Kind::Owner, &StoreBroker::OnOwner},
      {Kind::SetOwner, &StoreBroker::OnSetLobby},
      {Kind::SetJoinable, &StoreBroker::OnSetLobby},
      {Kind::SetType, &StoreBroker::OnSetLobby},
      {Kind::GetData, &StoreBroker::OnGetData},
      {Kind::SetData, &StoreBroker::OnSetLobby},
      {Kind::RequestData, &StoreBroker::OnRequestData},
      {Kind::SendChat, &StoreBroker::OnSendChat},
      {Kind::SendPacket, &StoreBroker::OnSendPacket},
      {Kind::PersonaName, &StoreBroker::OnPersonaName},
      {Kind::Friends, &StoreBroker::OnFriends},
      {Kind::GamePlayed, &StoreBroker::OnGamePlayed},
      {Kind::Avatar, &StoreBroker::OnAvatar},
  };
  for (const sEntry& entry : kHandlers) {
    if (entry.kind == kind) return entry.handler;
  }
  return nullptr;
}

bool StoreBroker::Handle(Client& client, const std::vector<uint8_t>& frame) {
  Reader in(frame.data() + 1, frame.size() - 1);
  const Kind kind = static_cast<Kind>(frame[0]);
  const uint32_t sequence = in.U32();
  Writer reply(Kind::Reply);
  reply.U32(sequence);
  const uint64_t self = client.user;
  if (kind != Kind::Hello && self == 0) return false;

  const RequestHandler handler = HandlerOf(kind);
  if (handler == nullptr) return false;
  Request request{client, in, reply, self, kind};
  const Outcome outcome = (this->*handler)(request);
  if (outcome == Outcome::Close) return false;
  if (outcome == Outcome::Reply) Queue(client, reply.Finish());
  return true;
}

StoreBroker::Outcome StoreBroker::OnHello(Request& r) {
  const uint64_t user = r.in.U64();
  const std::string name = r.in.Text();
  const uint32_t appId = r.in.U32();
  if (!r.in.Done() || r.self != 0) return Outcome::Close;
  // One connection per user: a second one is turned away.
  const bool accepted = user != 0 && ByUser(user) == nullptr;
  if (accepted) {
    r.client.user = user;
    r.client.appId = appId;
    r.client.in.SetLimit(wire::kMaxFrameBytes);
    if (!name.empty()) m_names[user] = name;
  }
  r.reply.U8(accepted ? 1 : 0);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnCreateLobby(Request& r) {
  const uint32_t type = r.in.U32();
  const uint32_t maxMembers = r.in.U32();
  if (!r.in.Done()) return Outcome::Close;
  uint64_t id = 0;
  if (maxMembers >= 1 && type <= k_ELobbyTypePublic) {
    auto lobby = std::make_unique<Lobby>();
    id = kLobbyIdBase + m_nextLobby++;
    lobby->id = id;
    lobby->owner = r.self;
    lobby->type = static_cast<int32_t>(type);
    lobby->maxMembers = maxMembers;
    lobby->members.push_back(r.self);
    m_lobbies[id] = std::move(lobby);
  }
  r.reply.U64(id);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnListLobbies(Request& r) {
  const uint32_t count = r.in.U32();
  if (!r.in.ok() || count > wire::kMaxFilters) return Outcome::Close;
  std::vector<std::pair<std::string, std::string>> filters;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key = r.in.Text();
    std::string value = r.in.Text();
    filters.emplace_back(std::move(key), std::move(value));
  }
  if (!r.in.Done()) return Outcome::Close;
  std::vector<uint64_t> found;
  for (const auto& entry : m_lobbies) {
    const Lobby& lobby = *entry.second;
    if (lobby.type != k_ELobbyTypePublic || !lobby.joinable || lobby.members.size() >= lobby.maxMembers) continue;
    const bool matches = std::all_of(filters.begin(), filters.end(),
                                     [&](const auto& filter) { return lobby.Get(filter.first) == filter.second; });
    if (matches && found.size() < wire::kMaxListedLobbies) found.push_back(entry.first);
  }
  r.reply.U32(static_cast<uint32_t>(found.size()));
  for (uint64_t id : found) r.reply.U64(id);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnJoinLobby(Request& r) {
  const uint64_t id = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  Lobby* lobby = Find(id);
  uint64_t joined = 0;
  if (lobby != nullptr && lobby->Has(r.self)) {
    joined = id;
  } else if (lobby != nullptr && lobby->joinable && lobby->members.size() < lobby->maxMembers) {
    lobby->members.push_back(r.self);
    joined = id;
    Broadcast(*lobby, Writer(Kind::ChatUpdate).U64(id).U64(r.self).U64(r.self).U32(kEntered).Finish(), r.self);
  }
  r.reply.U64(joined);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnLeaveLobby(Request& r) {
  const uint64_t id = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  RemoveMember(id, r.self, kLeft);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnNumMembers(Request& r) {
  const uint64_t id = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  const Lobby* lobby = Find(id);
  r.reply.U32(lobby != nullptr ? static_cast<uint32_t>(lobby->members.size()) : 0);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnMemberByIndex(Request& r) {
  const uint64_t id = r.in.U64();
  const uint32_t index = r.in.U32();
  if (!r.in.Done()) return Outcome::Close;
  const Lobby* lobby = Find(id);
  r.reply.U64(lobby != nullptr && index < lobby->members.size() ? lobby->members[index] : 0);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnOwner(Request& r) {
  const uint64_t id = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  const Lobby* lobby = Find(id);
  r.reply.U64(lobby != nullptr ? lobby->owner : 0);
  return Outcome::Reply;
}

// SetOwner, SetJoinable, SetType and SetData: one lobby field, by its owner.
StoreBroker::Outcome StoreBroker::OnSetLobby(Request& r) {
  const Kind kind = r.kind;
  const uint64_t id = r.in.U64();
  uint64_t user = 0;
  uint32_t value = 0;
  std::string key;
  std::string text;
  if (kind == Kind::SetOwner) user = r.in.U64();
  if (kind == Kind::SetJoinable) value = r.in.U8();
  if (kind == Kind::SetType) value = r.in.U32();
  if (kind == Kind::SetData) {
    key = r.in.Text();
    text = r.in.Text();
  }
  if (!r.in.Done()) return Outcome::Close;
  Lobby* lobby = Find(id);
  // Only the owner changes a lobby.
  bool done = lobby != nullptr && lobby->owner == r.self;
  if (done && kind == Kind::SetOwner) {
    done = lobby->Has(user);
    if (done) lobby->owner = user;
  } else if (done && kind == Kind::SetJoinable) {
    lobby->joinable = value != 0;
  } else if (done && kind == Kind::SetType) {
    done = value <= k_ELobbyTypePublic;
    if (done) lobby->type = static_cast<int32_t>(value);
  } else if (done && kind == Kind::SetData) {
    done = SetLobbyData(*lobby, key, text);
  }
  if (done && (kind == Kind::SetOwner || kind == Kind::SetData)) {
    Broadcast(*lobby, Writer(Kind::DataUpdate).U64(id).U64(id).U8(1).Finish());
  }
  r.reply.U8(done ? 1 : 0);
  return Outcome::Reply;
}

bool StoreBroker::SetLobbyData(Lobby& lobby, const std::string& key, const std::string& text) {
  auto it = std::find_if(lobby.data.begin(), lobby.data.end(), [&](const auto& kv) { return kv.first == key; });
  if (it != lobby.data.end()) {
    it->second = text;
  } else if (!key.empty() && lobby.data.size() < wire::kMaxLobbyDataKeys) {
    lobby.data.emplace_back(key, text);
  } else {
    return false;
  }
  return true;
}

StoreBroker::Outcome StoreBroker::OnGetData(Request& r) {
  const uint64_t id = r.in.U64();
  const std::string key = r.in.Text();
  if (!r.in.Done()) return Outcome::Close;
  const Lobby* lobby = Find(id);
  r.reply.Text(lobby != nullptr ? lobby->Get(key) : std::string());
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnRequestData(Request& r) {
  const uint64_t id = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  const bool exists = Find(id) != nullptr;
  r.reply.U8(exists ? 1 : 0);
  Queue(r.client, r.reply.Finish());
  if (exists) Queue(r.client, Writer(Kind::DataUpdate).U64(id).U64(id).U8(1).Finish());
  return Outcome::Replied;
}

StoreBroker::Outcome StoreBroker::OnSendChat(Request& r) {
  const uint64_t id = r.in.U64();
  const std::vector<uint8_t> bytes = r.in.Bytes(wire::kMaxChatBytes);
  if (!r.in.Done()) return Outcome::Close;
  Lobby* lobby = Find(id);
  const bool member = lobby != nullptr && lobby->Has(r.self) && !bytes.empty();
  r.reply.U8(member ? 1 : 0);
  Queue(r.client, r.reply.Finish());
  // To every member in one order, the sender too.
  if (member) {
    Broadcast(*lobby, Writer(Kind::ChatMessage)
                          .U64(id)
                          .U64(r.self)
                          .U32(lobby->nextChat++)
                          .Bytes(bytes.data(), bytes.size())
                          .Finish());
  }
  return Outcome::Replied;
}

StoreBroker::Outcome StoreBroker::OnSendPacket(Request& r) {
  const uint64_t to = r.in.U64();
  const uint32_t channel = r.in.U32();
  const std::vector<uint8_t> bytes = r.in.Bytes(wire::kMaxPacketBytes);
  if (!r.in.Done()) return Outcome::Close;
  Client* receiver = ByUser(to);
  std::vector<uint8_t> packet =
      Writer(Kind::Packet).U64(r.self).U32(channel).Bytes(bytes.data(), bytes.size()).Finish();
  // A receiver that is not reading refuses the packet instead of being closed.
  const bool sent = receiver != nullptr && receiver->queued + packet.size() <= wire::kMaxQueuedBytes;
  if (sent) Queue(*receiver, std::move(packet));
  r.reply.U8(sent ? 1 : 0);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnPersonaName(Request& r) {
  const uint64_t user = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  r.reply.Text(NameOf(user));
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnFriends(Request& r) {
  if (!r.in.Done()) return Outcome::Close;
  std::vector<uint64_t> friends;
  for (const auto& [a, b] : m_friends) {
    if (a == r.self || b == r.self) friends.push_back(a == r.self ? b : a);
  }
  r.reply.U32(static_cast<uint32_t>(friends.size()));
  for (uint64_t user : friends) r.reply.U64(user);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnGamePlayed(Request& r) {
  const uint64_t user = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  const Client* other = ByUser(user);
  uint64_t lobbyId = 0;
  for (const auto& [id, lobby] : m_lobbies) {
    if (other != nullptr && lobby->Has(user)) lobbyId = id;
  }
  r.reply.U8(other != nullptr ? 1 : 0).U32(other != nullptr ? other->appId : 0).U64(lobbyId);
  return Outcome::Reply;
}

StoreBroker::Outcome StoreBroker::OnAvatar(Request& r) {
  const uint64_t user = r.in.U64();
  if (!r.in.Done()) return Outcome::Close;
  r.reply.U8(ByUser(user) != nullptr || m_names.count(user) != 0 ? 1 : 0);
  return Outcome::Reply;
}

int32_t StoreBroker::AddDetachedClient() {
  auto client = std::make_unique<Client>();
  client->id = m_nextClient++;
  const int32_t id = client->id;
  m_clients[id] = std::move(client);
  return id;
}

bool StoreBroker::Feed(int32_t id, const uint8_t* data, size_t size) {
  auto it = m_clients.find(id);
  if (it == m_clients.end()) return false;
  Client& client = *it->second;
  bool alive = client.in.Append(data, size);
  std::vector<uint8_t> frame;
  while (alive && client.in.Next(&frame)) alive = Handle(client, frame);
  if (!alive) m_closing.insert(id);
  CloseMarked();
  return alive;
}

}  // namespace zqv::platform::store
