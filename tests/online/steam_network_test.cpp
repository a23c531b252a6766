#include "online/steam_network.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "online/lobby_fixture.h"

using namespace zqv;

namespace {

using namespace zqv::lobbytest;

TEST_F(LobbyTest, CreateFindJoinAndTheSlots) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  CSteamNetwork& bob = Member(kBob, "Bob");
  ann.CreateLobby(2);
  ASSERT_TRUE(PumpUntil([&] { return ann.state == 1; }));
  EXPECT_TRUE(HasLine(ann, "] Lobby created^0"));
  EXPECT_EQ(LobbyDialogs::Var("MENU_BACK_BUTTON")->GetString(), "network_lobby_button_back");
  EXPECT_EQ(LobbyDialogs::Var("options_network_table")->GetString(), kTable);
  EXPECT_EQ(ann.GetLobbyString(ann.currentLobby, CSteamNetwork::kKeyName, false), "Ann's lobby");
  EXPECT_EQ(ann.GetLobbyString(ann.currentLobby, CSteamNetwork::kKeyMap, false), kTable);
  EXPECT_EQ(ann.GetLobbyString(ann.currentLobby, CSteamNetwork::kKeyChecksum, false), GetBuildId());
  EXPECT_EQ(static_cast<cDialogButton*>(FindDialog("change_network_table"))->GetTexture(), std::string("table_demo"));

  bob.SearchLobbies();
  EXPECT_EQ(LobbyDialogs::Text("network_lobbysearch_info"), "PLEASE WAIT");
  EXPECT_FALSE(LobbyDialogs::Visible("network_lobbysearch_grid"));
  ASSERT_TRUE(PumpUntil([&] { return !bob.searchResults.empty(); }));
  EXPECT_TRUE(LobbyDialogs::Visible("network_lobbysearch_grid"));
  EXPECT_EQ(LobbyDialogs::Text("lobby_info_01"), "CLASSIC\n3 BALLS\nARCADE");
  EXPECT_TRUE(LobbyDialogs::Visible("lobby_join_01"));
  EXPECT_FALSE(LobbyDialogs::Visible("lobby_join_02"));

  ASSERT_TRUE(bob.JoinLobbyByIndex(0));
  EXPECT_FALSE(bob.JoinLobbyByIndex(5));
  ASSERT_TRUE(PumpUntil([&] { return bob.state == 1 && ann.members.size() == 2; }));
  EXPECT_TRUE(HasLine(bob, "] Bob connected^0"));
  EXPECT_TRUE(HasLine(ann, "] ^2Bob connected^0"));
  EXPECT_EQ(bob.localIndex, 1);
  EXPECT_EQ(ann.localIndex, 0);

  // Ann's screen: two named slots, Ann leads, slots 3 and 4 hidden.
  ann.UpdateLobbyScreen(true);
  EXPECT_EQ(LobbyDialogs::Text("player_name_01"), "Ann");
  EXPECT_EQ(LobbyDialogs::Text("player_name_02"), "Bob");
  EXPECT_TRUE(LobbyDialogs::Visible("player_leader_01"));
  EXPECT_FALSE(LobbyDialogs::Visible("player_leader_02"));
  EXPECT_TRUE(LobbyDialogs::Visible("network_lobby_player_window_02"));
  EXPECT_FALSE(LobbyDialogs::Visible("network_lobby_player_window_03"));
  EXPECT_FALSE(LobbyDialogs::Visible("network_lobby_player_window_04"));
  EXPECT_FALSE(LobbyDialogs::Visible("player_mute_01")) << "no muting oneself";
  EXPECT_TRUE(LobbyDialogs::Visible("player_kick_02"));
  EXPECT_TRUE(LobbyDialogs::Visible("network_lobby_button_start"));
  EXPECT_FALSE(LobbyDialogs::Visible("network_lobby_button_ready"));
  EXPECT_EQ(LobbyDialogs::Text("network_lobby_info"),
            "GAME TYPE: CLASSIC\nBALL: 3 BALLS\nPHYSICS: ARCADE\nTYPE: PUBLIC");

  // The start button: a ready guest and a known table, until the guest leaves.
  ann.members[1].ready = true;
  ann.UpdateLobbyScreen(false);
  EXPECT_TRUE(LobbyDialogs::Enabled("network_lobby_button_start"));
  bob.LeaveLobby();
  EXPECT_EQ(bob.state, 0);
  EXPECT_TRUE(bob.chat().chatLines.empty());
  ASSERT_TRUE(PumpUntil([&] { return ann.members.size() == 1; }));
  EXPECT_TRUE(HasLine(ann, "] ^3Bob left^0"));
  EXPECT_FALSE(LobbyDialogs::Enabled("network_lobby_button_start"));
}

TEST_F(LobbyTest, SearchListsTwelveAndSkipsKickedLobbies) {
  ASSERT_GT(broker.port, 0);
  auto cid = store::BrokerClient::Connect(broker.Address(), 1003, "Cid");
  ASSERT_TRUE(cid);
  std::vector<uint64_t> lobbies;
  // Made directly: a component holds one lobby at a time.
  for (int i = 0; i < 20; ++i) ASSERT_NE(cid->CreateLobby(store::k_ELobbyTypePublic, 4), 0u);
  CSteamNetwork& bob = Member(kBob, "Bob");
  // Cid's lobbies, with the build's checksum, by a list without a filter.
  cid->RequestLobbyList();
  Pumps(1);
  for (int32_t i = 0; i < 20; ++i) {
    const CSteamID lobby = cid->GetLobbyByIndex(i);
    ASSERT_TRUE(lobby.IsValid());
    lobbies.push_back(lobby.id);
    for (const char* key : {"name", "map", "gamemode", "ball", "physics", "type"}) {
      cid->SetLobbyData(lobby, key, key);
    }
    cid->SetLobbyData(lobby, "checksum", GetBuildId().c_str());
  }
  bob.kickedFrom.push_back(CSteamID(lobbies[2]));
  bob.SearchLobbies();
  ASSERT_TRUE(PumpUntil([&] { return !bob.searchResults.empty(); }));
  ASSERT_EQ(bob.searchResults.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(bob.searchResults[i].row, static_cast<int32_t>(i));
    EXPECT_NE(bob.searchResults[i].id.id, lobbies[2]);
  }
  EXPECT_TRUE(LobbyDialogs::Visible("lobby_join_12"));
  EXPECT_EQ(LobbyDialogs::Text("lobby_info_12"), "gamemode\nball\nphysics");

  // An answer that failed: no lobby.
  store::FailNextCall(store::StoreCall::RequestLobbyList, store::StoreFault::IoFailure);
  bob.SearchLobbies();
  ASSERT_TRUE(PumpUntil([&] { return bob.searchResults.empty(); }));
  EXPECT_EQ(LobbyDialogs::Text("network_lobbysearch_info"), "THERE IS NO LOBBY");
  EXPECT_FALSE(LobbyDialogs::Visible("lobby_join_01"));
}

TEST_F(LobbyTest, QuickMatchJoinsOrCreatesAndAFailedJoinShows) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  CSteamNetwork& bob = Member(kBob, "Bob");
  // Nobody to join: a public lobby is made.
  ann.QuickMatch();
  ASSERT_TRUE(PumpUntil([&] { return ann.state == 1; }));
  EXPECT_TRUE(ann.IsLobbyOwner());
  // Bob finds it by the list.
  bob.QuickMatch();
  ASSERT_TRUE(PumpUntil([&] { return bob.state == 1; }));
  EXPECT_EQ(bob.currentLobby, ann.currentLobby);

  // A join the broker refuses (the lobby is no longer joinable).
  CSteamNetwork& cid = Member(1003, "Cid");
  clients[0]->SetLobbyJoinable(ann.currentLobby, false);
  ASSERT_TRUE(cid.JoinLobby(ann.currentLobby));
  ASSERT_TRUE(PumpUntil(
      [&] { return LobbyDialogs::Var("MENU_BACK_BUTTON")->GetString() == "network_join_button_failed_back"; }));
  EXPECT_EQ(cid.state, 0);
  EXPECT_FALSE(cid.currentLobby.IsValid());

  // Offline a creation fails.
  store::FailNextCall(store::StoreCall::CreateLobby, store::StoreFault::IoFailure);
  cid.CreateLobby(2);
  ASSERT_TRUE(PumpUntil(
      [&] { return LobbyDialogs::Var("MENU_BACK_BUTTON")->GetString() == "network_create_button_failed_back"; }));
  EXPECT_EQ(cid.state, 0);
}

TEST_F(LobbyTest, MemberChangesByFlag) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  CSteamNetwork& bob = Member(kBob, "Bob");
  Meet(ann, bob);
  int32_t memberLeft = 0;
  ann.AddMessageHandler([&](CSteamID, DataStream& message, bool) {
    int32_t type = 0;
    message.readInt32(type);
    if (type == 11) ++memberLeft;
    return true;
  });
  struct Case {
    uint32_t flag;
    const char* line;  // "" for none
    bool left;         // a running game hears that the member is gone
  };
  for (const Case& c : {Case{4, "^3Bob disconnected^0", true}, Case{2, "^3Bob left^0", true},
                        Case{8, "^1Bob kick^0", false}, Case{16, "^1Bob ban^0", false}, Case{3, "", false}}) {
    ann.chat().chatLines.clear();
    memberLeft = 0;
    store::LobbyChatUpdate_t update;
    update.lobby = ann.currentLobby.id;
    update.userChanged = kBob;
    update.stateChange = c.flag;
    store::InjectCallback(update);
    Pumps(2);
    if (c.line[0] != '\0') {
      EXPECT_TRUE(HasLine(ann, std::string("] ") + c.line)) << c.flag;
    } else {
      EXPECT_TRUE(ann.chat().chatLines.empty()) << c.flag;
    }
    EXPECT_EQ(memberLeft, c.left ? 1 : 0) << c.flag;
  }

  // A change during the start handshake: "Sync error" and joinable again.
  ann.state = 2;
  clients[0]->SetLobbyJoinable(ann.currentLobby, false);
  store::LobbyChatUpdate_t update;
  update.lobby = ann.currentLobby.id;
  update.userChanged = kBob;
  update.stateChange = 4;
  store::InjectCallback(update);
  Pumps(2);
  EXPECT_EQ(ann.state, 1);
  EXPECT_TRUE(HasLine(ann, "] Sync error^0"));
  CSteamNetwork& cid = Member(1003, "Cid");
  EXPECT_TRUE(cid.JoinLobby(ann.currentLobby));
  ASSERT_TRUE(PumpUntil([&] { return cid.state == 1; })) << "the lobby is joinable again";
}

TEST_F(LobbyTest, NewLeaderAndCachedStrings) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  CSteamNetwork& bob = Member(kBob, "Bob");
  Meet(ann, bob);
  bob.members[0].ready = true;
  ASSERT_TRUE(clients[0]->SetLobbyOwner(ann.currentLobby, CSteamID(kBob)));
  ASSERT_TRUE(PumpUntil([&] { return HasLine(bob, "] ^2Bob the new leader^0"); }));
  EXPECT_TRUE(PumpUntil([&] { return HasLine(ann, "] ^2Bob the new leader^0"); }));
  for (const auto& member : bob.members) EXPECT_FALSE(member.ready);
  EXPECT_TRUE(bob.IsLobbyOwner());

  // From the cache without a record: the live value.
  auto cid = store::BrokerClient::Connect(broker.Address(), 1003, "Cid");
  const store::SteamAPICall_t call = cid->CreateLobby(store::k_ELobbyTypePublic, 4);
  ASSERT_NE(call, 0u);
  cid->RequestLobbyList();
  CSteamID other;
  for (int32_t i = 0; i < 2; ++i) {
    if (cid->GetLobbyByIndex(i) != ann.currentLobby) other = cid->GetLobbyByIndex(i);
  }
  ASSERT_TRUE(other.IsValid());
  cid->SetLobbyData(other, "map", "live map");
  EXPECT_EQ(ann.GetLobbyString(other, CSteamNetwork::kKeyMap, true), "live map");
  EXPECT_EQ(ann.GetLobbyString(ann.currentLobby, 7, true), "");

  // An invitation while in a lobby does nothing.
  store::GameLobbyJoinRequested_t invite;
  invite.lobby = other;
  store::InjectCallback(invite);
  Pumps(2);
  EXPECT_EQ(ann.currentLobby, bob.currentLobby);
}

TEST_F(LobbyTest, AvatarsAreMadeFromTheStoresPixelsAndGoOnLeaving) {
  ASSERT_GT(broker.port, 0);
  cXKernel* kernel = GetKernel();
  ASSERT_EQ(kernel->m_manTexture, nullptr);
  kernel->m_manTexture = new cManTexture();
  CSteamNetwork& ann = Member(kAnn, "Ann");
  CSteamNetwork& bob = Member(kBob, "Bob");
  Meet(ann, bob);
  ann.UpdateLobbyScreen(false);
  cManTexture* textures = kernel->m_manTexture;
  EXPECT_NE(textures->Search("steamnet_avatar1001"), nullptr);
  EXPECT_NE(textures->Search("steamnet_avatar1002"), nullptr);
  auto* icon = static_cast<cDialogImage*>(FindDialog("player_icon_02"));
  EXPECT_EQ(icon->GetTexture(), "steamnet_avatar1002");
  // Both members share this process's textures: each name is made once.
  const std::list<std::string> made = ann.avatarNames;
  EXPECT_FALSE(made.empty());

  // A user the store has no picture for yet: the icon stays empty.
  ann.LoadAvatar(CSteamID(4242), 2);
  EXPECT_EQ(static_cast<cDialogImage*>(FindDialog("player_icon_03"))->GetTexture(), "");
  EXPECT_EQ(textures->Search("steamnet_avatar4242"), nullptr);

  ann.LeaveLobby();
  EXPECT_TRUE(ann.avatarNames.empty());
  EXPECT_EQ(icon->GetTexture(), "");
  // Released: the manager's next collection takes them.
  for (const std::string& name : made) {
    cTexture* texture = textures->Search(name);
    ASSERT_NE(texture, nullptr) << name;
    EXPECT_TRUE(texture->IsMarkedForClearUp()) << name;
  }
  components.clear();
  delete kernel->m_manTexture;
  kernel->m_manTexture = nullptr;
}

TEST_F(LobbyTest, ChatLinesArePiecesOfFiftyFiveNewestFirst) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  sLocalTime now;
  GetLocalTime(&now);
  ann.AddChatLine(std::string(120, 'x'));
  const size_t prefix = std::to_string(now.hour).size() + 6;  // "[", the hour, ":", mm, "] "
  ASSERT_EQ(ann.chat().chatLines.size(), 3u);
  auto it = ann.chat().chatLines.begin();
  EXPECT_EQ(it->size(), prefix + 122 - 110);  // the newest: the end of the line
  EXPECT_EQ((++it)->size(), 55u);
  EXPECT_EQ((++it)->size(), 55u);
  EXPECT_EQ(LobbyDialogs::Text("network_chatbox").substr(0, 1), "[") << "oldest first";

  // Characters, not bytes: a UTF-8 letter is never cut.
  ann.chat().chatLines.clear();
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
  ann.AddChatLine(accents);
  for (const std::string& piece : ann.chat().chatLines) EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80);

  // Ten pieces stay.
  ann.chat().chatLines.clear();
  for (int i = 0; i < 11; ++i) ann.AddChatLine("line " + std::to_string(i));
  EXPECT_EQ(ann.chat().chatLines.size(), 10u);
  const std::string box = LobbyDialogs::Text("network_chatbox");
  EXPECT_EQ(box.find("line 0^0"), std::string::npos);
  EXPECT_NE(box.find("line 10^0"), std::string::npos);
  EXPECT_LT(box.find("line 1^0"), box.find("line 10^0"));
}

}  // namespace
