#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "platform/store_hooks.h"
#include "platform/store_protocol.h"
#include "support/store_broker_process.h"

using namespace zqv;
namespace store = zqv::platform::store;
namespace wire = zqv::platform::store::wire;
using store::CSteamID;

namespace {

constexpr auto kLimit = std::chrono::seconds(60);

// A failed check in a child ends it with the line as its exit code.
#define CHILD_CHECK(condition)                                                           \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "child check failed at line %d: %s\n", __LINE__, #condition); \
      return __LINE__ % 250 + 1;                                                         \
    }                                                                                    \
  } while (0)

template <class P>
struct Answer {
  void On(P* answer, bool ioFailure) {
    got = *answer;
    io = ioFailure;
    done = true;
  }
  store::CCallResult<Answer, P> result;
  P got{};
  bool io = false;
  bool done = false;
};

// One store user over the broker, with what its callbacks saw.
struct Member {
  // An empty address: no client of its own, only the pump and the catchers.
  Member(const std::string& address, uint64_t id, const std::string& name)
      : client(address.empty() ? nullptr : store::BrokerClient::Connect(address, id, name)) {}

  // Pumps until done() or the limit; false at the limit.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      store::RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  template <class P>
  bool Await(store::SteamAPICall_t call, P* got, bool* io = nullptr) {
    Answer<P> answer;
    answer.result.Set(call, &answer, &Answer<P>::On);
    if (call == 0 || !PumpUntil([&] { return answer.done; })) return false;
    *got = answer.got;
    if (io != nullptr) *io = answer.io;
    return true;
  }

  uint64_t Create(store::ELobbyType type, int32_t maxMembers) {
    store::LobbyCreated_t created;
    if (!Await(client->CreateLobby(type, maxMembers), &created) || created.result != store::k_EResultOK) return 0;
    return created.lobby;
  }

  uint64_t Join(uint64_t lobby) {
    store::LobbyEnter_t entered;
    return Await(client->JoinLobby(CSteamID(lobby)), &entered) ? entered.lobby : ~uint64_t{0};
  }

  // Every line the two members send has arrived (other entries may come too).
  bool HeardAll() const {
    for (const char* line : {"1001:a1", "1001:a2", "1001:a3", "1002:b1", "1002:b2", "1002:b3"}) {
      if (std::find(chat.begin(), chat.end(), line) == chat.end()) return false;
    }
    return true;
  }

  bool Has(uint64_t user, uint32_t flag) const {
    for (const auto& update : updates) {
      if (update.userChanged == user && update.stateChange == flag) return true;
    }
    return false;
  }

  void OnUpdate(store::LobbyChatUpdate_t* update) { updates.push_back(*update); }
  void OnChat(store::LobbyChatMsg_t* message) {
    char buffer[wire::kMaxChatBytes];
    CSteamID sender;
    int32_t type = 0;
    const int32_t n = client->GetLobbyChatEntry(CSteamID(message->lobby), static_cast<int32_t>(message->chatId),
                                                &sender, buffer, sizeof(buffer), &type);
    chat.push_back(std::to_string(sender.id) + ":" + std::string(buffer, static_cast<size_t>(std::max(n, 0))));
  }
  void OnData(store::LobbyDataUpdate_t* update) { data.push_back(*update); }
  void OnSession(store::P2PSessionRequest_t* request) {
    uint32_t size = 0;
    // The request comes before the sender's packets can be read.
    sessionBeforeRead = !client->IsP2PPacketAvailable(&size, 0);
    sessions.push_back(request->remote.id);
  }

  std::unique_ptr<store::BrokerClient> client;
  std::vector<store::LobbyChatUpdate_t> updates;
  std::vector<std::string> chat;
  std::vector<store::LobbyDataUpdate_t> data;
  std::vector<uint64_t> sessions;
  bool sessionBeforeRead = false;
  store::CCallback<Member, store::LobbyChatUpdate_t> updateCallback{this, &Member::OnUpdate, client.get()};
  store::CCallback<Member, store::LobbyChatMsg_t> chatCallback{this, &Member::OnChat, client.get()};
  store::CCallback<Member, store::LobbyDataUpdate_t> dataCallback{this, &Member::OnData, client.get()};
  store::CCallback<Member, store::P2PSessionRequest_t> sessionCallback{this, &Member::OnSession, client.get()};
};

constexpr uint64_t kAnn = 1001;
constexpr uint64_t kBob = 1002;

std::string TempFile(const std::string& name) {
  return "/tmp/zqv_broker_test_" + std::to_string(getpid()) + "_" + name;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream file(path);
  for (const std::string& line : lines) file << line << "\n";
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Ann makes the lobbies, Bob finds and joins one; both chat, Bob sends
// packets, Ann leaves (Bob becomes owner), comes back and drops out.
int AnnSide(const std::string& address, const std::string& chatFile) {
  Member ann(address, kAnn, "Ann");
  CHILD_CHECK(ann.client != nullptr);
  const uint64_t full = ann.Create(store::k_ELobbyTypePublic, 1);
  const uint64_t other = ann.Create(store::k_ELobbyTypePublic, 4);
  const uint64_t lobby = ann.Create(store::k_ELobbyTypePublic, 4);
  CHILD_CHECK(full != 0 && other != 0 && lobby != 0);
  CHILD_CHECK(ann.client->SetLobbyData(CSteamID(other), "checksum", "other-build"));
  CHILD_CHECK(ann.client->SetLobbyData(CSteamID(lobby), "name", "Ann's lobby"));
  CHILD_CHECK(ann.client->SetLobbyData(CSteamID(lobby), "full", std::to_string(full).c_str()));
  CHILD_CHECK(ann.client->SetLobbyData(CSteamID(full), "checksum", "build-1"));
  CHILD_CHECK(ann.client->SetLobbyData(CSteamID(lobby), "checksum", "build-1"));

  CHILD_CHECK(ann.PumpUntil([&] { return ann.Has(kBob, 1); }));
  CHILD_CHECK(ann.client->SetLobbyData(CSteamID(lobby), "map", "demo"));
  for (const char* text : {"a1", "a2", "a3"}) CHILD_CHECK(ann.client->SendLobbyChatMsg(CSteamID(lobby), text, 2));
  CHILD_CHECK(ann.PumpUntil([&] { return ann.HeardAll(); }));
  WriteLines(chatFile, ann.chat);

  // Bob's packets wait for the session to be accepted.
  CHILD_CHECK(ann.PumpUntil([&] { return !ann.sessions.empty(); }));
  CHILD_CHECK(ann.sessions.front() == kBob && ann.sessionBeforeRead);
  CHILD_CHECK(ann.client->AcceptP2PSessionWithUser(CSteamID(kBob)));
  int32_t next = 0;
  const bool allRead = ann.PumpUntil([&] {
    uint32_t size = 0;
    while (ann.client->IsP2PPacketAvailable(&size, 0)) {
      int32_t value = -1;
      uint32_t length = 0;
      CSteamID from;
      if (size != 4 || !ann.client->ReadP2PPacket(&value, size, &length, &from, 0)) return true;
      if (value != next || from.id != kBob || length != 4) return true;
      ++next;
    }
    return next == 1000;
  });
  CHILD_CHECK(allRead && next == 1000);

  ann.client->LeaveLobby(CSteamID(lobby));
  // Back in once Bob owns it, then gone without leaving.
  CHILD_CHECK(ann.PumpUntil([&] { return ann.client->GetLobbyOwner(CSteamID(lobby)).id == kBob; }));
  CHILD_CHECK(ann.Join(lobby) == lobby);
  CHILD_CHECK(ann.PumpUntil([&] { return ann.client->GetLobbyData(CSteamID(lobby), "bob-saw-ann") == "yes"; }));
  return 0;
}

int BobSide(const std::string& address, const std::string& chatFile) {
  Member bob(address, kBob, "Bob");
  CHILD_CHECK(bob.client != nullptr);
  uint64_t lobby = 0;
  CHILD_CHECK(bob.PumpUntil([&] {
    bob.client->AddRequestLobbyListStringFilter("checksum", "build-1", 0);
    store::LobbyMatchList_t list;
    if (!bob.Await(bob.client->RequestLobbyList(), &list) || list.lobbiesMatching == 0) return false;
    // Only Ann's open lobby of this build: the full one and the other build's are not listed.
    if (list.lobbiesMatching != 1) return true;
    lobby = bob.client->GetLobbyByIndex(0).id;
    return true;
  }));
  CHILD_CHECK(lobby != 0);
  CHILD_CHECK(bob.client->GetLobbyData(CSteamID(lobby), "name") == "Ann's lobby");
  CHILD_CHECK(bob.client->GetNumLobbyMembers(CSteamID(lobby)) == 1);
  const uint64_t full = std::stoull(bob.client->GetLobbyData(CSteamID(lobby), "full"));
  CHILD_CHECK(bob.Join(full) == 0);
  CHILD_CHECK(bob.Join(lobby + 1000) == 0);
  CHILD_CHECK(bob.Join(lobby) == lobby);
  CHILD_CHECK(bob.client->GetNumLobbyMembers(CSteamID(lobby)) == 2);
  CHILD_CHECK(bob.client->GetLobbyMemberByIndex(CSteamID(lobby), 1).id == kBob);
  CHILD_CHECK(bob.client->GetFriendPersonaName(CSteamID(kAnn)) == "Ann");

  // The owner's data change reaches the other member.
  CHILD_CHECK(
      bob.PumpUntil([&] { return !bob.data.empty() && bob.client->GetLobbyData(CSteamID(lobby), "map") == "demo"; }));
  CHILD_CHECK(!bob.client->SetLobbyData(CSteamID(lobby), "map", "not the owner"));
  for (const char* text : {"b1", "b2", "b3"}) CHILD_CHECK(bob.client->SendLobbyChatMsg(CSteamID(lobby), text, 2));
  CHILD_CHECK(bob.PumpUntil([&] { return bob.HeardAll(); }));
  WriteLines(chatFile, bob.chat);

  for (int32_t i = 0; i < 1000; ++i)
    CHILD_CHECK(bob.client->SendP2PPacket(CSteamID(kAnn), &i, 4, store::k_EP2PSendReliable, 0));

  CHILD_CHECK(bob.PumpUntil([&] { return bob.Has(kAnn, 2); }));
  CHILD_CHECK(bob.client->GetLobbyOwner(CSteamID(lobby)).id == kBob);
  CHILD_CHECK(bob.PumpUntil([&] { return bob.Has(kAnn, 1); }));
  CHILD_CHECK(bob.client->SetLobbyData(CSteamID(lobby), "bob-saw-ann", "yes"));
  CHILD_CHECK(bob.PumpUntil([&] { return bob.Has(kAnn, 4); }));
  CHILD_CHECK(bob.client->GetNumLobbyMembers(CSteamID(lobby)) == 1);
  return 0;
}

TEST(StoreBroker, TwoProcessesMeetChatAndSendPackets) {
  BrokerProcess broker;
  ASSERT_GT(broker.port, 0);
  const std::string annChat = TempFile("ann_chat");
  const std::string bobChat = TempFile("bob_chat");
  ChildProcess ann([&] { return AnnSide(broker.Address(), annChat); });
  ChildProcess bob([&] { return BobSide(broker.Address(), bobChat); });
  EXPECT_EQ(ann.Wait(kLimit + std::chrono::seconds(5)), 0);
  EXPECT_EQ(bob.Wait(kLimit + std::chrono::seconds(5)), 0);

  // Every member sees the same order, its own lines included, each sender's
  // in its order; how the two senders' lines interleave is not promised.
  const std::string seenByAnn = ReadAll(annChat);
  EXPECT_EQ(seenByAnn, ReadAll(bobChat));
  for (const char* sender : {"1001:a", "1002:b"}) {
    size_t previous = 0;
    for (const char* n : {"1", "2", "3"}) {
      const size_t at = seenByAnn.find(std::string(sender) + n + "\n");
      ASSERT_NE(at, std::string::npos) << sender << n << " in " << seenByAnn;
      EXPECT_GE(at, previous) << seenByAnn;
      previous = at;
    }
  }
  std::remove(annChat.c_str());
  std::remove(bobChat.c_str());
}

TEST(StoreBroker, FriendsNamesAvatarsAndGamesPlayed) {
  BrokerProcess broker("1001 Ann\n1002 Bob\n1003 Cid\nfriends 1001 1003\n");
  ASSERT_GT(broker.port, 0);
  Member ann(broker.Address(), kAnn, "Ann");
  Member cid(broker.Address(), 1003, "Cid");
  ASSERT_TRUE(ann.client && cid.client);
  EXPECT_EQ(store::BrokerClient::Connect(broker.Address(), kAnn, "Ann again"), nullptr) << "one connection per user";

  ASSERT_EQ(ann.client->GetFriendCount(4), 1);
  EXPECT_EQ(ann.client->GetFriendByIndex(0, 4).id, 1003u);
  EXPECT_EQ(ann.client->GetFriendPersonaName(CSteamID(kBob)), "Bob");
  EXPECT_EQ(ann.client->GetFriendPersonaName(CSteamID(4242)), "");
  EXPECT_EQ(ann.client->GetAppID(), store::kOfflineAppId);

  const uint64_t lobby = cid.Create(store::k_ELobbyTypeFriendsOnly, 4);
  ASSERT_NE(lobby, 0u);
  store::FriendGameInfo_t game;
  ASSERT_TRUE(ann.client->GetFriendGamePlayed(CSteamID(1003), &game));
  EXPECT_EQ(game.gameId & 0xFFFFFF, store::kOfflineAppId);
  EXPECT_EQ(game.lobby.id, lobby);
  EXPECT_FALSE(ann.client->GetFriendGamePlayed(CSteamID(kBob), &game)) << "not connected";

  // Avatars: known users only, 64 x 64 RGBA made from the id.
  const int32_t image = ann.client->GetMediumFriendAvatar(CSteamID(1003));
  ASSERT_NE(image, 0);
  EXPECT_EQ(ann.client->GetMediumFriendAvatar(CSteamID(4242)), 0);
  std::vector<uint8_t> pixels(64 * 64 * 4);
  EXPECT_FALSE(ann.client->GetImageRGBA(image, pixels.data(), static_cast<int32_t>(pixels.size()) - 1));
  ASSERT_TRUE(ann.client->GetImageRGBA(image, pixels.data(), static_cast<int32_t>(pixels.size())));
  EXPECT_EQ(pixels, wire::MakeAvatar(1003));
  EXPECT_NE(pixels, wire::MakeAvatar(1001));
  EXPECT_EQ(pixels[3], 255);
}

TEST(StoreBroker, OwnerControlsAndLobbyData) {
  BrokerProcess broker;
  ASSERT_GT(broker.port, 0);
  Member ann(broker.Address(), kAnn, "Ann");
  Member bob(broker.Address(), kBob, "Bob");
  ASSERT_TRUE(ann.client && bob.client);
  const uint64_t lobby = ann.Create(store::k_ELobbyTypePublic, 4);
  ASSERT_NE(lobby, 0u);
  ASSERT_EQ(bob.Join(lobby), lobby);
  EXPECT_FALSE(bob.client->SetLobbyJoinable(CSteamID(lobby), false)) << "only the owner";
  EXPECT_FALSE(ann.client->SetLobbyOwner(CSteamID(lobby), CSteamID(4242))) << "not a member";
  ASSERT_TRUE(ann.client->SetLobbyOwner(CSteamID(lobby), CSteamID(kBob)));
  EXPECT_EQ(ann.client->GetLobbyOwner(CSteamID(lobby)).id, kBob);
  // Each member's callbacks take its own client's events only.
  ASSERT_TRUE(ann.PumpUntil([&] { return !ann.data.empty() && !bob.data.empty(); }));
  for (int i = 0; i < 3; ++i) store::RunCallbacks();
  EXPECT_EQ(ann.data.size(), 1u);
  EXPECT_EQ(bob.data.size(), 1u);

  // Not listed once private or not joinable; a join is refused when not joinable.
  auto listed = [&] {
    store::LobbyMatchList_t list;
    return ann.Await(ann.client->RequestLobbyList(), &list) ? list.lobbiesMatching : 99u;
  };
  EXPECT_EQ(listed(), 1u);
  ASSERT_TRUE(bob.client->SetLobbyType(CSteamID(lobby), store::k_ELobbyTypePrivate));
  EXPECT_EQ(listed(), 0u);
  ASSERT_TRUE(bob.client->SetLobbyType(CSteamID(lobby), store::k_ELobbyTypePublic));
  ASSERT_TRUE(bob.client->SetLobbyJoinable(CSteamID(lobby), false));
  EXPECT_EQ(listed(), 0u);
  ann.client->LeaveLobby(CSteamID(lobby));
  EXPECT_EQ(ann.Join(lobby), 0u);

  // A data request answers with an update; for a lobby that is gone it fails.
  bob.data.clear();
  EXPECT_TRUE(bob.client->RequestLobbyData(CSteamID(lobby)));
  EXPECT_TRUE(bob.PumpUntil([&] { return !bob.data.empty(); }));
  EXPECT_EQ(bob.data.front().success, 1);
  bob.client->LeaveLobby(CSteamID(lobby));
  EXPECT_EQ(bob.client->GetNumLobbyMembers(CSteamID(lobby)), 0) << "the last member leaving ends it";
  EXPECT_FALSE(bob.client->RequestLobbyData(CSteamID(lobby)));

  // Limits checked before anything is sent.
  const uint64_t again = ann.Create(store::k_ELobbyTypePublic, 4);
  std::vector<uint8_t> big(wire::kMaxChatBytes + 1, 'x');
  EXPECT_FALSE(ann.client->SendLobbyChatMsg(CSteamID(again), big.data(), static_cast<int32_t>(big.size())));
  EXPECT_TRUE(ann.client->SendLobbyChatMsg(CSteamID(again), big.data(), wire::kMaxChatBytes));
  big.resize(wire::kMaxPacketBytes + 1);
  EXPECT_FALSE(ann.client->SendP2PPacket(CSteamID(kBob), big.data(), static_cast<uint32_t>(big.size()),
                                         store::k_EP2PSendReliable, 0));
  EXPECT_TRUE(
      ann.client->SendP2PPacket(CSteamID(kBob), big.data(), wire::kMaxPacketBytes, store::k_EP2PSendReliable, 0));
  EXPECT_FALSE(ann.client->SendP2PPacket(CSteamID(4242), "x", 1, store::k_EP2PSendReliable, 0)) << "nobody there";
  EXPECT_TRUE(ann.client->IsConnected());
}

// A raw connection to the broker.
struct RawPeer {
  explicit RawPeer(int32_t port) : socket("127.0.0.1", port) {}
  ~RawPeer() { socket.Close(); }
  void Send(const std::vector<uint8_t>& bytes) { socket.Send(bytes.data(), static_cast<int32_t>(bytes.size())); }
  void Hello(uint64_t id) {
    Send(wire::Writer(wire::Kind::Hello).U32(1).U64(id).Text("raw").U32(store::kOfflineAppId).Finish());
  }
  // True when the broker closed the connection (replies are skipped).
  bool Closed() {
    char buffer[4096];
    for (;;) {
      pollfd p{socket.GetHandle(), POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return false;
      const int32_t n = socket.Receive(buffer, sizeof(buffer));
      if (n <= 0) return n == 0 || errno == ECONNRESET;
    }
  }
  cSocket socket;
};

std::vector<uint8_t> LengthOnly(uint32_t length, uint8_t kind) {
  return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
          static_cast<uint8_t>(length >> 24), kind};
}

TEST(StoreBroker, HostileFramesCloseOnlyTheirConnection) {
  BrokerProcess broker;
  ASSERT_GT(broker.port, 0);
  Member ann(broker.Address(), kAnn, "Ann");
  ASSERT_TRUE(ann.client);
  const uint64_t lobby = ann.Create(store::k_ELobbyTypePublic, 4);
  ASSERT_NE(lobby, 0u);

  // A half-sent frame from a silent peer stalls nobody.
  RawPeer silent(broker.port);
  silent.Hello(3000);
  silent.Send(LengthOnly(1000, static_cast<uint8_t>(wire::Kind::SendChat)));

  struct Case {
    const char* what;
    bool hello;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"length of all ones", false, LengthOnly(0xFFFFFFFFu, 1)},
      {"length of 2 MiB", true, LengthOnly(2u << 20, static_cast<uint8_t>(wire::Kind::SendPacket))},
      {"length of 0", true, LengthOnly(0, 0)},
      {"unknown kind", true, wire::Writer(static_cast<wire::Kind>(200)).U32(2).Finish()},
      {"a request before hello", false, wire::Writer(wire::Kind::NumMembers).U32(2).U64(lobby).Finish()},
      {"chat over 4,096 bytes", true,
       wire::Writer(wire::Kind::SendChat).U32(2).U64(lobby).Bytes(std::string(4097, 'x').data(), 4097).Finish()},
      {"a field cut short", true, wire::Writer(wire::Kind::JoinLobby).U32(2).U32(7).Finish()},
      {"bytes after the fields", true, wire::Writer(wire::Kind::Owner).U32(2).U64(lobby).U8(0).Finish()},
      {"a byte block longer than its frame", true,
       wire::Writer(wire::Kind::SendChat).U32(2).U64(lobby).U32(4000).Finish()},
  };
  uint64_t id = 3001;
  for (const Case& c : cases) {
    RawPeer peer(broker.port);
    if (c.hello) peer.Hello(++id);
    peer.Send(c.bytes);
    EXPECT_TRUE(peer.Closed()) << c.what;
    EXPECT_EQ(ann.client->GetNumLobbyMembers(CSteamID(lobby)), 1) << c.what;
  }
  EXPECT_TRUE(ann.client->IsConnected());
}

// True when the broker closed the connection within a generous limit.
bool ClosedWithin(RawPeer& peer, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (peer.Closed()) return true;
  }
  return false;
}

// Any local process may connect: connections that never greet cannot grow
// the broker's memory or keep the others waiting. The broker holds at most
// a Hello's room for each (the bound below is 8 MiB of peak resident memory
// over the 200 connections, each sending most of a 1 MiB frame; without the
// limits they took some 480 MB), closes them, and serves greeted clients and
// newcomers all along.
TEST(StoreBroker, ConnectionsThatNeverGreetCannotExhaustTheBroker) {
  constexpr long kBoundKiB = 8 * 1024;
  BrokerProcess broker;
  ASSERT_GT(broker.port, 0);
  Member ann(broker.Address(), kAnn, "Ann");
  ASSERT_TRUE(ann.client);
  const uint64_t lobby = ann.Create(store::k_ELobbyTypePublic, 4);
  ASSERT_NE(lobby, 0u);
  const long before = broker.PeakResidentKiB();
  ASSERT_GT(before, 0);

  std::vector<uint8_t> frame = LengthOnly(wire::kMaxFrameBytes, static_cast<uint8_t>(wire::Kind::SendPacket));
  frame.resize(wire::kMaxFrameBytes - 64, 'x');
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < 200; ++i) {
    silent.push_back(std::make_unique<RawPeer>(broker.port));
    ASSERT_NE(silent.back()->socket.GetHandle(), -1) << i;
    // As much as the socket takes without waiting.
    send(silent.back()->socket.GetHandle(), frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  // Served meanwhile: a greeted client's calls and a newcomer's Hello.
  EXPECT_EQ(ann.client->GetNumLobbyMembers(CSteamID(lobby)), 1);
  Member bob(broker.Address(), kBob, "Bob");
  ASSERT_TRUE(bob.client) << "a newcomer is let in";
  EXPECT_EQ(bob.Join(lobby), lobby);
  for (size_t i = 0; i < silent.size(); ++i) {
    EXPECT_TRUE(ClosedWithin(*silent[i], std::chrono::seconds(60))) << i;
  }
  const long after = broker.PeakResidentKiB();
  std::printf("broker peak resident memory: %ld KiB before, %ld KiB after\n", before, after);
  EXPECT_LT(after - before, kBoundKiB);

  // Connections that send nothing are closed after the Hello deadline, or
  // sooner when newer ones need their room.
  std::vector<std::unique_ptr<RawPeer>> quiet;
  for (int i = 0; i < 24; ++i) quiet.push_back(std::make_unique<RawPeer>(broker.port));
  for (size_t i = 0; i < quiet.size(); ++i) EXPECT_TRUE(ClosedWithin(*quiet[i], std::chrono::seconds(60))) << i;
  EXPECT_EQ(ann.client->GetNumLobbyMembers(CSteamID(lobby)), 2);
  EXPECT_TRUE(ann.client->IsConnected());
  EXPECT_TRUE(bob.client->IsConnected());
}

// At most 48 connections at once: one more, greeted or not, is refused
// while the greeted ones stay served.
TEST(StoreBroker, ConnectionsBeyondTheCapAreRefused) {
  BrokerProcess broker;
  ASSERT_GT(broker.port, 0);
  Member ann(broker.Address(), kAnn, "Ann");
  ASSERT_TRUE(ann.client);
  const uint64_t lobby = ann.Create(store::k_ELobbyTypePublic, 4);
  // Each greeted before the next connects: a crowd of newcomers would close
  // the oldest that has not greeted yet.
  std::vector<std::unique_ptr<RawPeer>> greeted;
  const std::vector<uint8_t> welcome = wire::Writer(wire::Kind::Reply).U32(1).U8(1).Finish();
  for (uint64_t id = 5001; id < 5001 + 47; ++id) {
    greeted.push_back(std::make_unique<RawPeer>(broker.port));
    greeted.back()->Hello(id);
    std::vector<uint8_t> got(welcome.size());
    int32_t have = 0;
    while (have < static_cast<int32_t>(got.size())) {
      const int32_t n = greeted.back()->socket.Receive(got.data() + have, static_cast<int32_t>(got.size()) - have);
      ASSERT_GT(n, 0) << id;
      have += n;
    }
    ASSERT_EQ(got, welcome) << id;
  }
  RawPeer extra(broker.port);
  extra.Hello(6000);
  EXPECT_TRUE(ClosedWithin(extra, std::chrono::seconds(60)));
  EXPECT_EQ(ann.client->GetNumLobbyMembers(CSteamID(lobby)), 1);
  greeted.pop_back();
  // A place is free again once a client goes.
  bool joined = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!joined && std::chrono::steady_clock::now() < deadline) {
    Member retry(broker.Address(), kBob, "Bob");
    joined = retry.client != nullptr && retry.Join(lobby) == lobby;
  }
  EXPECT_TRUE(joined);
  EXPECT_TRUE(ann.client->IsConnected());
}

TEST(StoreBroker, ALostConnectionFailsCallsAndReportsTheLobbyGone) {
  auto broker = std::make_unique<BrokerProcess>();
  ASSERT_GT(broker->port, 0);
  Member ann(broker->Address(), kAnn, "Ann");
  ASSERT_TRUE(ann.client);
  const uint64_t lobby = ann.Create(store::k_ELobbyTypePublic, 4);
  ASSERT_NE(lobby, 0u);
  broker.reset();

  testing::internal::CaptureStderr();
  EXPECT_TRUE(ann.PumpUntil([&] { return !ann.data.empty(); }));
  ASSERT_EQ(ann.data.size(), 1u);
  EXPECT_EQ(ann.data[0].lobby, lobby);
  EXPECT_EQ(ann.data[0].success, 0);
  EXPECT_FALSE(ann.client->IsConnected());
  store::LobbyCreated_t created;
  bool io = false;
  ASSERT_TRUE(ann.Await(ann.client->CreateLobby(store::k_ELobbyTypePublic, 4), &created, &io));
  EXPECT_TRUE(io);
  EXPECT_EQ(created.lobby, 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("store broker connection lost"), std::string::npos);
}

TEST(StoreBroker, OnlyLoopbackAddressesAreTaken) {
  struct Case {
    const char* text;
    bool taken;
  };
  for (const Case& c : {Case{"127.0.0.1:4000", true}, Case{"127.1.2.3:65535", true}, Case{"10.0.0.1:4000", false},
                        Case{"0.0.0.0:4000", false}, Case{"localhost:4000", false}, Case{"127.0.0.1:0", false},
                        Case{"127.0.0.1:65536", false}, Case{"127.0.0.1", false}, Case{"127.0.0.1:-5", false}}) {
    std::string host;
    int32_t port = 0;
    EXPECT_EQ(store::ParseLoopbackAddress(c.text, &host, &port), c.taken) << c.text;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(store::BrokerClient::Connect("192.168.1.1:4000", kAnn, "Ann"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
}

// ZQV_STORE_BROKER selects the broker when it names an address on the
// loopback, the offline store's otherwise. The choice is made once per
// process: each case runs in a fresh copy of this executable (an earlier
// test of this process has made it already), as the test below.
TEST(StoreBroker, TheEnvironmentSelectsTheBroker) {
  BrokerProcess broker("1006 Dee\n");
  ASSERT_GT(broker.port, 0);
  const char* const test = "StoreBroker.DISABLED_AFreshProcessCreatesALobbyThroughTheEnvironment";
  EXPECT_EQ(
      ChildProcess::FreshCopy(test, {{"ZQV_STORE_BROKER", broker.Address()}, {"ZQV_TEST_EXPECT", "0"}}).Wait(kLimit),
      0);
  EXPECT_EQ(ChildProcess::FreshCopy(
                test, {{"ZQV_STORE_BROKER", "10.0.0.1:" + std::to_string(broker.port)}, {"ZQV_TEST_EXPECT", "1"}})
                .Wait(kLimit),
            0)
      << "an address off the loopback leaves the store offline";
}

// Run only by the test above, in a fresh process: 0 when the lobby was
// created through the broker with its names, 1 when the store stayed
// offline, as ZQV_TEST_EXPECT says.
TEST(StoreBroker, DISABLED_AFreshProcessCreatesALobbyThroughTheEnvironment) {
  const char* expected = std::getenv("ZQV_TEST_EXPECT");
  if (expected == nullptr) GTEST_SKIP() << "run by StoreBroker.TheEnvironmentSelectsTheBroker";
  const auto lobbyCreated = [] {
    setenv("ZQV_USER_ID", "1005", 1);
    setenv("ZQV_USER_NAME", "Eve", 1);
    store::OpenOfflineStore("");
    Member self("", 0, "");
    store::LobbyCreated_t created;
    if (!self.Await(store::Matchmaking()->CreateLobby(store::k_ELobbyTypePublic, 4), &created)) return 2;
    if (created.result != store::k_EResultOK) return 1;
    // Names come from the broker; the boards stay offline.
    const bool fromBroker = store::Friends()->GetFriendPersonaName(CSteamID(1006)) == "Dee" &&
                            store::User()->GetSteamID().id == 1005 &&
                            store::Matchmaking()->GetLobbyOwner(CSteamID(created.lobby)).id == 1005 &&
                            store::UserStats()->FindLeaderboard("board") != 0;
    return fromBroker ? 0 : 3;
  };
  EXPECT_EQ(lobbyCreated(), std::atoi(expected));
}

// The client checks what the broker sends as the broker checks its clients.
TEST(StoreBroker, TheClientDropsAConnectionThatSendsOversizedFrames) {
  cSocket server;
  server.Listen(0, "127.0.0.1");
  const int32_t port = server.GetBoundPort();
  std::thread fake([&] {
    cSocket peer;
    peer.SetHandle(server.Accept());
    char hello[256];
    peer.Receive(hello, sizeof(hello));
    const std::vector<uint8_t> ok = wire::Writer(wire::Kind::Reply).U32(1).U8(1).Finish();
    peer.Send(ok.data(), static_cast<int32_t>(ok.size()));
    // A packet claiming 2 MiB.
    const std::vector<uint8_t> bad = wire::Writer(wire::Kind::Packet).U64(7).U32(0).U32(2u << 20).Finish();
    peer.Send(bad.data(), static_cast<int32_t>(bad.size()));
    char rest[16];
    peer.Receive(rest, sizeof(rest));
    peer.Close();
  });
  testing::internal::CaptureStderr();
  Member ann("127.0.0.1:" + std::to_string(port), kAnn, "Ann");
  ASSERT_TRUE(ann.client);
  EXPECT_TRUE(ann.PumpUntil([&] { return !ann.client->IsConnected(); }));
  uint32_t size = 0;
  EXPECT_FALSE(ann.client->IsP2PPacketAvailable(&size, 0));
  testing::internal::GetCapturedStderr();
  fake.join();
  server.Close();
}

}  // namespace
