#include "online/steam_network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "platform/store_hooks.h"
#include "support/store_broker_process.h"
#include "ui/dialog.h"
#include "ui/dialog_button.h"
#include "ui/dialog_image.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_slider.h"
#include "ui/dialog_text.h"

using namespace zqv;
namespace store = zqv::platform::store;
using store::CSteamID;

namespace {

constexpr uint64_t kAnn = 1001;
constexpr uint64_t kBob = 1002;
const char kTable[] = "Demo Table";

std::string Two(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The lobby dialogs of the menu, as plain controls.
class LobbyDialogs {
 public:
  LobbyDialogs() {
    cXKernel* kernel = GetKernel();
    m_ownVariables = kernel->m_variableTable == nullptr;
    if (m_ownVariables) kernel->m_variableTable = new cVariableTable();
    root = new cDialog("lobby_root");
    TopLevelDialogs().push_back(root);
    for (const char* panel :
         {"network_menu", "network_lobbysearch", "network_create", "network_join", "network_quick",
          "network_create_failed", "network_join_failed", "network_kick", "network_lobby", "network_lobbysync"}) {
      Add<cDialog>(panel);
    }
    Add<cDialog>("network_lobbysearch_grid");
    for (const char* text : {"network_lobbysearch_info", "network_lobby_info", "network_chatbox"}) {
      Add<cDialogText>(text);
    }
    for (int32_t row = 1; row <= 12; ++row) {
      Add<cDialogButton>("lobby_join_" + Two(row));
      Add<cDialogText>("lobby_info_" + Two(row));
    }
    for (const char* button : {"network_lobby_button_options", "network_lobby_button_start",
                               "network_lobby_button_ready", "change_network_table"}) {
      Add<cDialogButton>(button);
    }
    Add<cDialogImage>("network_lobby_image");
    for (int32_t slot = 1; slot <= 4; ++slot) {
      const std::string nn = Two(slot);
      Add<cDialog>("network_lobby_player_window_" + nn);
      Add<cDialogText>("player_name_" + nn);
      Add<cDialogImage>("player_icon_" + nn);
      Add<cDialogImage>("player_ready_" + nn);
      Add<cDialogImage>("player_leader_" + nn);
      for (const char* button : {"player_mute_", "player_kick_", "player_promote_"}) Add<cDialogButton>(button + nn);
    }
    for (const char* slider :
         {"switch_network_gamemode", "switch_network_ball", "switch_network_physics", "switch_network_type"}) {
      Add<cDialogSlider>(slider);
    }
    // What the option sliders' scripts write at their first texts.
    Var("options_network_gamemode")->SetString("CLASSIC");
    Var("options_network_ball")->SetString("3 BALLS");
    Var("options_network_physics")->SetString("ARCADE");
    Var("options_network_type")->SetString("PUBLIC");
    Var("network_type")->SetInt(0);
  }
  ~LobbyDialogs() {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    if (m_ownVariables) {
      delete GetKernel()->m_variableTable;
      GetKernel()->m_variableTable = nullptr;
    }
  }

  template <class T>
  T* Add(const std::string& name) {
    auto* control = new T(name.c_str());
    root->AddChild(control, true);
    return control;
  }
  static cVariable* Var(const char* name) { return GetKernel()->m_variableTable->Get(name); }
  static std::string Text(const std::string& name) {
    auto* text = static_cast<cDialogText*>(FindDialog(name));
    return text != nullptr ? WideToUtf8(text->GetLiteralText()) : "<none>";
  }
  static bool Visible(const std::string& name) { return FindDialog(name)->IsVisible(); }
  static bool Enabled(const std::string& name) { return !FindDialog(name)->IsDisabled(); }

  cDialog* root = nullptr;

 private:
  bool m_ownVariables = false;
};

class LobbyTest : public testing::Test {
 protected:
  LobbyTest() {
    store::ClearStoreHooks();
    LobbyCatalogueHooks hooks;
    hooks.findTable = [](const std::string& title) { return title == kTable ? 0 : -1; };
    hooks.tablePicture = [](int32_t) { return std::string("table_demo"); };
    hooks.defaultTable = [] { return std::string(kTable); };
    SetLobbyCatalogueHooks(hooks);
  }
  ~LobbyTest() override {
    components.clear();
    clients.clear();
    SetLobbyCatalogueHooks({});
    store::ClearStoreHooks();
  }

  CSteamNetwork& Member(uint64_t id, const std::string& name) {
    clients.push_back(store::BrokerClient::Connect(broker.Address(), id, name));
    EXPECT_TRUE(clients.back() != nullptr);
    components.push_back(std::make_unique<CSteamNetwork>(StoreServices::Of(clients.back().get())));
    return *components.back();
  }

  static bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      store::RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static void Pumps(int count) {
    for (int i = 0; i < count; ++i) {
      store::RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static bool HasLine(const CSteamNetwork& net, const std::string& suffix) {
    for (const std::string& line : net.chatLines) {
      if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return true;
      }
    }
    return false;
  }

  // Ann's lobby, Bob in it; both screens up to date.
  void Meet(CSteamNetwork& ann, CSteamNetwork& bob) {
    ann.CreateLobby(2);
    ASSERT_TRUE(PumpUntil([&] { return ann.state == 1; }));
    bob.SearchLobbies();
    ASSERT_TRUE(PumpUntil([&] { return !bob.searchResults.empty(); }));
    ASSERT_TRUE(bob.JoinLobbyByIndex(0));
    ASSERT_TRUE(PumpUntil([&] { return bob.state == 1 && ann.members.size() == 2; }));
    Pumps(3);
  }

  BrokerProcess broker{"1001 Ann\n1002 Bob\n1003 Cid\n"};
  LobbyDialogs dialogs;
  std::vector<std::unique_ptr<store::BrokerClient>> clients;
  std::vector<std::unique_ptr<CSteamNetwork>> components;
};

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
  EXPECT_TRUE(bob.chatLines.empty());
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
  struct Case {
    uint32_t flag;
    const char* line;  // "" for none
  };
  for (const Case& c :
       {Case{4, "^3Bob disconnected^0"}, Case{8, "^1Bob kick^0"}, Case{16, "^1Bob ban^0"}, Case{3, ""}}) {
    ann.chatLines.clear();
    store::LobbyChatUpdate_t update;
    update.lobby = ann.currentLobby.id;
    update.userChanged = kBob;
    update.stateChange = c.flag;
    store::InjectCallback(update);
    Pumps(2);
    if (c.line[0] != '\0') {
      EXPECT_TRUE(HasLine(ann, std::string("] ") + c.line)) << c.flag;
    } else {
      EXPECT_TRUE(ann.chatLines.empty()) << c.flag;
    }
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

TEST_F(LobbyTest, ChatLinesArePiecesOfFiftyFiveNewestFirst) {
  ASSERT_GT(broker.port, 0);
  CSteamNetwork& ann = Member(kAnn, "Ann");
  sLocalTime now;
  GetLocalTime(&now);
  ann.AddChatLine(std::string(120, 'x'));
  const size_t prefix = std::to_string(now.hour).size() + 6;  // "[", the hour, ":", mm, "] "
  ASSERT_EQ(ann.chatLines.size(), 3u);
  auto it = ann.chatLines.begin();
  EXPECT_EQ(it->size(), prefix + 122 - 110);  // the newest: the end of the line
  EXPECT_EQ((++it)->size(), 55u);
  EXPECT_EQ((++it)->size(), 55u);
  EXPECT_EQ(LobbyDialogs::Text("network_chatbox").substr(0, 1), "[") << "oldest first";

  // Characters, not bytes: a UTF-8 letter is never cut.
  ann.chatLines.clear();
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
  ann.AddChatLine(accents);
  for (const std::string& piece : ann.chatLines) EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80);

  // Ten pieces stay.
  ann.chatLines.clear();
  for (int i = 0; i < 11; ++i) ann.AddChatLine("line " + std::to_string(i));
  EXPECT_EQ(ann.chatLines.size(), 10u);
  const std::string box = LobbyDialogs::Text("network_chatbox");
  EXPECT_EQ(box.find("line 0^0"), std::string::npos);
  EXPECT_NE(box.find("line 10^0"), std::string::npos);
  EXPECT_LT(box.find("line 1^0"), box.find("line 10^0"));
}

}  // namespace
