#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "kernel/debug.h"
#include "online/lobby_fixture.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

using namespace zqv::lobbytest;

int CountLines(const CSteamNetwork& net, const std::string& suffix) {
  return static_cast<int>(
      std::count_if(net.chat().chatLines.begin(), net.chat().chatLines.end(), [&](const std::string& line) {
        return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
      }));
}

DataStream Message(int32_t type) {
  DataStream message;
  message.writeInt32(static_cast<uint32_t>(type));
  return message;
}

class LobbyMessages : public LobbyTest {
 protected:
  // Ann owns the lobby; Bob and, when asked, Cid are in it.
  void Gather(bool withCid) {
    ann = &Member(kAnn, "Ann");
    bob = &Member(kBob, "Bob");
    Meet(*ann, *bob);
    if (withCid) {
      cid = &Member(1003, "Cid");
      ASSERT_TRUE(cid->JoinLobby(ann->currentLobby));
      ASSERT_TRUE(FramesUntil([&] { return cid->state == 1 && ann->members.size() == 3 && bob->members.size() == 3; }));
    }
    Pumps(3);
  }
  CSteamNetwork* ann = nullptr;
  CSteamNetwork* bob = nullptr;
  CSteamNetwork* cid = nullptr;
};

TEST_F(LobbyMessages, ChatReachesEveryBoxOnce) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  bob->SendChatText("hello there");
  ASSERT_TRUE(FramesUntil([&] { return CountLines(*ann, "] Bob : hello there^0") == 1; }));
  Pumps(5);
  EXPECT_EQ(CountLines(*bob, "] Bob : hello there^0"), 1) << "added locally, its echo not shown again";
  EXPECT_EQ(CountLines(*ann, "] Bob : hello there^0"), 1);

  // A muted member's chat is dropped.
  ann->OnLobbyControl(1, 1);
  EXPECT_TRUE(ann->members[1].muted);
  EXPECT_EQ(CountLines(*ann, "] Bob muted^0"), 1);
  bob->SendChatText("second");
  ASSERT_TRUE(FramesUntil([&] { return CountLines(*bob, "] Bob : second^0") == 1; }));
  Pumps(5);
  EXPECT_EQ(CountLines(*ann, "] Bob : second^0"), 0);
  ann->OnLobbyControl(1, 1);
  EXPECT_EQ(CountLines(*ann, "] Bob unmuted^0"), 1);

  // A system text from a member who does not own the lobby adds nothing.
  DataStream system = Message(3);
  system.writeString("^2not the owner^0");
  bob->SendToLobby(system);
  Pumps(5);
  EXPECT_EQ(CountLines(*ann, "not the owner^0"), 0);
  ann->SendSystemText("Owner speaks");
  ASSERT_TRUE(FramesUntil([&] { return CountLines(*bob, "] ^2Owner speaks^0^0") == 1; }));
}

TEST_F(LobbyMessages, OptionsAreAnnouncedOnlyWhenChanged) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  const std::string announced = "] ^2Settings changed^0^0";
  EXPECT_EQ(CountLines(*ann, announced), 1) << "the new lobby's options";
  ann->ApplyNetworkOptions();
  Pumps(3);
  EXPECT_EQ(CountLines(*ann, announced), 1) << "nothing changed, nothing sent";
  LobbyDialogs::Var("options_network_ball")->SetString("5 BALLS");
  LobbyDialogs::Var("options_network_type")->SetString("INVITE ONLY");
  LobbyDialogs::Var("network_type")->SetInt(2);
  ann->ApplyNetworkOptions();
  EXPECT_EQ(CountLines(*ann, announced), 2);
  ASSERT_TRUE(FramesUntil([&] {
    return CountLines(*bob, announced) == 1 &&
           bob->GetLobbyString(bob->currentLobby, CSteamNetwork::kKeyBall, true) == "5 BALLS";
  }));
  // A private lobby is no longer listed.
  CSteamNetwork& cid = Member(1003, "Cid");
  cid.SearchLobbies();
  ASSERT_TRUE(FramesUntil([&] { return cid.searchRefresh > 0.0f; }));
  EXPECT_TRUE(cid.searchResults.empty());
}

TEST_F(LobbyMessages, ReadyRefreshesOnceAndTheOwnerStarts) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  bob->OnLobbyControl(4, 1);
  ASSERT_TRUE(FramesUntil([&] { return ann->members[1].ready; }));
  bob->OnLobbyControl(4, 1);
  Pumps(5);
  EXPECT_EQ(CountLines(*ann, "] Bob ready^0"), 1) << "a second ready adds no line";
  ann->UpdateLobbyScreen(false);
  EXPECT_TRUE(LobbyDialogs::Enabled("network_lobby_button_start"));

  ann->OnLobbyControl(3, 0);
  ASSERT_TRUE(FramesUntil([&] { return ann->state == 3 && bob->state == 3; }));
  EXPECT_EQ(std::count(menuLog.begin(), menuLog.end(), "menu.msg:networkStart"), 2);
  const auto start = std::find(menuLog.begin(), menuLog.end(), "menu.msg:networkStart");
  ASSERT_NE(start, menuLog.end());
  EXPECT_EQ(*(start + 1), "menu.msg:load_demo");
  ann->ReturnToLobby();
  EXPECT_EQ(ann->state, 1);
  EXPECT_TRUE(ann->peers.empty());
}

// Three members: 8 only after 7 from both others, 9 only after 8 from both.
TEST_F(LobbyMessages, TheHandshakeWaitsForEveryPeer) {
  ASSERT_GT(broker.port, 0);
  Gather(true);
  std::vector<std::string> order;
  for (CSteamNetwork* net : {ann, bob, cid}) {
    const std::string who = net == ann ? "ann" : net == bob ? "bob" : "cid";
    net->AddMessageHandler([&order, who, net](CSteamID sender, DataStream& message, bool) {
      int32_t type = 0;
      message.readInt32(type);
      // Each member's own 8 ends at the handlers; note what it had heard then.
      if (type == 8 && sender == net->members[static_cast<size_t>(net->localIndex)].id) {
        const auto heard = std::count_if(net->peers.begin(), net->peers.end(), [](auto& p) { return p.reached; });
        order.push_back(who + " sends 8 having heard " + std::to_string(heard));
      }
      return false;
    });
  }
  ann->OnLobbyControl(3, 0);
  ASSERT_TRUE(FramesUntil([&] { return ann->state == 3 && bob->state == 3 && cid->state == 3; }));
  ASSERT_EQ(order.size(), 3u);
  for (const std::string& line : order) EXPECT_NE(line.find("having heard 3"), std::string::npos) << line;
  EXPECT_EQ(std::count(menuLog.begin(), menuLog.end(), "menu.msg:load_demo"), 3);
}

TEST_F(LobbyMessages, OwnerSendsStartOnlyWhenEveryPeerReported) {
  ASSERT_GT(broker.port, 0);
  Gather(true);
  // The handshake by hand at the owner: its peers, then 8 from one of two.
  DataStream six = Message(6);
  ann->HandleMessage(CSteamID(kAnn), six, false);
  ASSERT_EQ(ann->peers.size(), 3u);
  DataStream eight = Message(8);
  ann->HandleMessage(CSteamID(kBob), eight, true);
  EXPECT_EQ(ann->state, 2) << "Cid has not reported";
  DataStream again = Message(8);
  ann->HandleMessage(CSteamID(1003), again, true);
  EXPECT_EQ(ann->state, 3);

  // A member leaving during a handshake: "Sync error" everywhere.
  ann->state = bob->state = 2;
  cid->LeaveLobby();
  ASSERT_TRUE(
      FramesUntil([&] { return CountLines(*ann, "] Sync error^0") == 1 && CountLines(*bob, "] Sync error^0") == 1; }));
  EXPECT_EQ(ann->state, 1);
  EXPECT_EQ(bob->state, 1);
}

// Which rule takes a message, by sender and type; the rest go to the
// handlers with the cursor back at 0.
TEST_F(LobbyMessages, TheDispatcherByTable) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  // Bob is the one asked; Ann owns the lobby.
  int32_t handled = 0;
  uint32_t cursorSeen = 99;
  bob->AddMessageHandler([&](CSteamID, DataStream& message, bool) {
    cursorSeen = message.getCursor();
    ++handled;
    return false;
  });
  bob->AddMessageHandler([&](CSteamID, DataStream& message, bool) {
    int32_t type = 0;
    message.readInt32(type);
    return type == 101;
  });
  struct Case {
    const char* what;
    uint64_t sender;
    int32_t type;
    bool consumed;
    bool toHandlers;
  };
  const Case cases[] = {
      {"own chat", kBob, 0, false, true},
      {"other's chat", kAnn, 0, true, false},
      {"kick from a member", kBob, 1, false, true},
      {"system text from himself", kBob, 3, false, true},
      {"refresh from the owner", kAnn, 2, true, false},
      {"refresh from a member", 1003, 2, true, false},
      {"settings from the owner", kAnn, 5, true, false},
      {"settings from a member", 1003, 5, false, true},
      {"ready", kAnn, 10, true, false},
      {"member left", kAnn, 11, false, true},
      {"game message taken", kAnn, 101, true, true},
      {"game message nobody takes", kAnn, 100, false, true},
  };
  for (const Case& c : cases) {
    handled = 0;
    cursorSeen = 99;
    DataStream message = Message(c.type);
    message.writeInt32(0);
    EXPECT_EQ(bob->HandleMessage(CSteamID(c.sender), message, false), c.consumed) << c.what;
    EXPECT_EQ(handled, c.toHandlers ? 1 : 0) << c.what;
    if (c.toHandlers) {
      EXPECT_EQ(cursorSeen, 0u) << c.what;
    }
  }

  // A type 100 with no handler changes nothing.
  bob->messageHandlers.clear();
  const auto lines = bob->chat().chatLines;
  DataStream game = Message(100);
  EXPECT_FALSE(bob->HandleMessage(CSteamID(kAnn), game, true));
  EXPECT_EQ(bob->chat().chatLines, lines);
  EXPECT_EQ(bob->state, 1);
}

TEST_F(LobbyMessages, KickPromoteAndBadPositions) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  const CSteamID lobby = ann->currentLobby;
  // Out of range or outside a lobby: nothing.
  ann->OnLobbyControl(0, 7);
  EXPECT_TRUE(ann->kickedMembers.empty());
  bob->OnLobbyControl(0, 0);  // not the owner
  Pumps(3);
  EXPECT_EQ(ann->members.size(), 2u);

  ann->OnLobbyControl(2, 1);
  ASSERT_TRUE(FramesUntil([&] { return bob->IsLobbyOwner() && CountLines(*ann, "] ^2Bob the new leader^0") == 1; }));
  bob->OnLobbyControl(2, 0);
  ASSERT_TRUE(FramesUntil([&] { return ann->IsLobbyOwner(); }));

  ann->OnLobbyControl(0, 1);
  EXPECT_EQ(ann->kickedMembers.size(), 1u);
  EXPECT_EQ(CountLines(*ann, "] ^2^1Bob kicked^0^0"), 1);
  ASSERT_TRUE(FramesUntil([&] { return !bob->currentLobby.IsValid() && ann->members.size() == 1; }));
  EXPECT_EQ(bob->kickedFrom.size(), 1u);
  EXPECT_EQ(bob->kickedFrom[0], lobby);
  ASSERT_TRUE(FramesUntil([&] { return bob->searchRefresh > 0.0f; }));
  EXPECT_TRUE(bob->searchResults.empty()) << "the lobby he was kicked from is not listed";
  bob->LeaveLobby();
  bob->OnLobbyControl(4, 0);  // outside a lobby
}

TEST_F(LobbyMessages, TrafficIsLoggedAndAReturningKickedUserIsKickedAgain) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  std::string log;
  {
    LogCapture capture;
    bob->SendChatText("hi");
    ASSERT_TRUE(FramesUntil([&] { return CountLines(*ann, "] Bob : hi^0") == 1; }));
    ann->state = bob->state = 2;
    ann->peers = {{CSteamID(kAnn), true, true}, {CSteamID(kBob), true, true}};
    DataStream game = Message(100);
    bob->SendToOwner(game);
    DataStream toAll = Message(101);
    ann->SendToPeers(toAll);
    ASSERT_TRUE(FramesUntil([&] { return ann->receivedBytes > 0.0f && bob->receivedBytes > 0.0f; }));
    log = capture.Take();
    const std::deque<std::string> overlay = GetKernel()->m_debug->TakeDebugText();
    EXPECT_TRUE(std::any_of(overlay.begin(), overlay.end(),
                            [](const std::string& line) { return line.find("Read 0.0") != std::string::npos; }));
  }
  for (const char* line :
       {"Send ", " to lobby.", "Read ", " from Lobby.", " to P2P owner.", " to P2P.", " from P2P."}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  ann->state = bob->state = 1;

  ann->OnLobbyControl(0, 1);
  ASSERT_TRUE(FramesUntil([&] { return !bob->currentLobby.IsValid() && ann->members.size() == 1; }));
  // Back by the lobby's id: the owner kicks again.
  const CSteamID lobby = ann->currentLobby;
  ASSERT_TRUE(bob->JoinLobby(lobby));
  ASSERT_TRUE(FramesUntil([&] { return bob->kickedFrom.size() == 2 && !bob->currentLobby.IsValid(); }));
  EXPECT_EQ(bob->kickedFrom[1], lobby);
}

TEST_F(LobbyMessages, HostilePacketsAreDroppedOrHarmless) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  // From the owner to Bob, who reads packets while a handshake runs.
  bob->state = 2;
  auto send = [&](const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(clients[0]->SendP2PPacket(CSteamID(kBob), bytes.data(), static_cast<uint32_t>(bytes.size()),
                                          store::k_EP2PSendReliable, 0));
  };
  const std::vector<uint8_t> trailerAllOnes = {0x78, 0xDA, 0x63, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::vector<uint8_t> trailerTwoMiB = {0x78, 0xDA, 0x63, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00};
  DataStream cutKick = Message(1);
  cutKick.compress();
  DataStream chat = Message(0);
  chat.writeString(std::string(300, 'z'));
  chat.compress();
  std::vector<uint8_t> cutStream = chat.getPacked();
  cutStream.erase(cutStream.begin() + 4, cutStream.end() - 4);
  for (const auto& bytes : {trailerAllOnes, trailerTwoMiB, cutKick.getPacked(), cutStream}) send(bytes);
  ASSERT_TRUE(FramesUntil([&] {
    uint32_t size = 0;
    return bob->receivedBytes > 0.0f && !clients[1]->IsP2PPacketAvailable(&size, 0);
  }));
  Pumps(3);
  EXPECT_TRUE(bob->currentLobby.IsValid()) << "a kick without its id kicks nobody";
  EXPECT_TRUE(bob->kickedFrom.empty());
  EXPECT_EQ(bob->state, 2);
}

TEST_F(LobbyMessages, RatesHalveEverySecondAndTheSearchRepeats) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  ann.sentBytes = 8192.0f;
  ann.receivedBytes = 4096.0f;
  for (int i = 0; i < 3; ++i) ann.PollP2P(1.0f);
  EXPECT_FLOAT_EQ(ann.sentBytes, 1024.0f);
  EXPECT_FLOAT_EQ(ann.receivedBytes, 512.0f);

  // The search repeats 10 s after an answer, not while one is awaited.
  ann.SearchLobbies();
  ASSERT_TRUE(FramesUntil([&] { return ann.searchRefresh > 0.0f; }));
  ann.PollP2P(9.0f);
  EXPECT_GT(ann.searchRefresh, 0.0f);
  ann.PollP2P(1.5f);
  EXPECT_EQ(ann.searchRefresh, 0.0f) << "searching again";
  ann.PollP2P(30.0f);
  EXPECT_EQ(ann.searchRefresh, 0.0f) << "waiting for the answer";
  ASSERT_TRUE(FramesUntil([&] { return ann.searchRefresh > 0.0f; }));
}

// A message to the owner reaches the owner once, the sender handles its
// own copy, and the log carries the packed length.
TEST_F(LobbyMessages, AMessageToTheOwnerArrivesOnceAndTheSenderHandlesItsCopy) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  ann->state = bob->state = 3;
  std::vector<uint64_t> annFrom, bobFrom;
  ann->AddMessageHandler([&](CSteamID sender, DataStream&, bool viaPeerToPeer) {
    if (viaPeerToPeer) annFrom.push_back(sender.id);
    return true;
  });
  bob->AddMessageHandler([&](CSteamID sender, DataStream&, bool viaPeerToPeer) {
    if (viaPeerToPeer) bobFrom.push_back(sender.id);
    return true;
  });
  LogCapture log;
  DataStream message = Message(101);
  bob->SendToOwner(message);
  const int32_t packed = static_cast<int32_t>(message.getPacked().size());
  ASSERT_GT(packed, 0);
  ASSERT_TRUE(FramesUntil([&] { return !annFrom.empty(); }));
  Pumps(5);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(annFrom, std::vector<uint64_t>{kBob}) << "once, at the owner";
  EXPECT_EQ(bobFrom, std::vector<uint64_t>{kBob}) << "the sender's own copy";
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "Send " + std::to_string(packed) + " to P2P owner."), 1u) << text;
}

// Packets of somebody outside the lobby are never handled.
TEST_F(LobbyMessages, PacketsOfANonMemberAreDropped) {
  ASSERT_GT(broker.port, 0);
  Gather(false);
  ann->state = 3;
  int32_t handled = 0;
  ann->AddMessageHandler([&](CSteamID, DataStream&, bool) { return ++handled > 0; });
  CSteamNetwork& cid = Member(1003, "Cid");
  DataStream message = Message(104);
  const int32_t length = message.compress();
  // Cid's session with Ann: Ann accepts it as if Cid were a member.
  clients.back()->SendP2PPacket(CSteamID(kAnn), message.getPacked().data(), static_cast<uint32_t>(length),
                                store::k_EP2PSendReliable, 0);
  clients.front()->AcceptP2PSessionWithUser(CSteamID(1003));
  (void)cid;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(handled, 0);
}

}  // namespace
