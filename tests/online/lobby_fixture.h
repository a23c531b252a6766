// Lobby members over a loopback broker: components with their own broker
// clients in one process, the lobby dialogs as plain controls, the table
// catalogue's hooks and a "menu" screen that records its messages.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/steam_network.h"
#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "platform/store_hooks.h"
#include "support/recording_screen.h"
#include "support/store_broker_process.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

namespace zqv::lobbytest {

namespace store = zqv::platform::store;
using store::CSteamID;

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
    hooks.loadKey = [](int32_t) { return std::string("load_demo"); };
    SetLobbyCatalogueHooks(hooks);
    cXKernel* kernel = GetKernel();
    if (kernel->m_eventControl == nullptr) {
      m_ownScreens = true;
      kernel->m_eventControl = new cXEventControl(kernel);
      kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &menuLog));
    }
  }
  ~LobbyTest() override {
    components.clear();
    clients.clear();
    SetLobbyCatalogueHooks({});
    store::ClearStoreHooks();
    if (m_ownScreens) {
      delete GetKernel()->m_eventControl;
      GetKernel()->m_eventControl = nullptr;
    }
  }

  // One frame of every member: the store's pump, then each one's poll.
  void Frame(float frameTime = 0.016f) {
    store::RunCallbacks();
    for (auto& component : components) component->PollP2P(frameTime);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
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
    for (const std::string& line : net.chat().chatLines) {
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
  std::vector<std::string> menuLog;

 private:
  bool m_ownScreens = false;
};

}  // namespace zqv::lobbytest
