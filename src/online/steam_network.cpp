#include "online/steam_network.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "fs/data_stream.h"
#include "fs/mem_file.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/internal/lobby_chat.h"
#include "online/lobby_message_types.h"
#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace store = platform::store;
using store::CSteamID;

namespace {

constexpr const char* kTag = "CSteamNetwork";
constexpr const char* kKeys[] = {"name", "map", "physics", "ball", "gamemode", "type", "checksum"};
constexpr int32_t kAvatarEdge = 64;
constexpr size_t kAvatarPixels = kAvatarEdge * kAvatarEdge * 4;

// The catalogue's hooks, installed at start-up by the app.
// And the lobby the game is in.
struct sLobbyLinks : iKernelApplicationPart {
  std::mutex lock;
  LobbyCatalogueHooks hooks;
  std::atomic<CSteamNetwork*> network{nullptr};
};

sLobbyLinks& LobbyLinks() { return GetKernel()->GetApplicationPart<sLobbyLinks>(); }

LobbyCatalogueHooks Hooks() {
  sLobbyLinks& links = LobbyLinks();
  std::lock_guard<std::mutex> guard(links.lock);
  return links.hooks;
}

int32_t FindTable(const std::string& title) {
  const LobbyCatalogueHooks hooks = Hooks();
  return hooks.findTable ? hooks.findTable(title) : -1;
}

std::string TablePicture(int32_t index) {
  const LobbyCatalogueHooks hooks = Hooks();
  return hooks.tablePicture ? hooks.tablePicture(index) : std::string();
}

std::string Two(int32_t n) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d", n);
  return text;
}

// Showing and hiding fade; visible and invisible are the plain flag.
void Show(const std::string& name, bool shown) {
  if (cDialogBase* control = FindDialog(name)) DialogEffects().AddVisible(control, shown, true);
}
void Visible(const std::string& name, bool visible) {
  if (cDialogBase* control = FindDialog(name)) control->SetVisible(visible, true);
}
void Enable(const std::string& name, bool enabled) {
  if (cDialogBase* control = FindDialog(name)) control->SetEnable(enabled);
}
// Disabled, with the enable flag its opposite.
void Disable(const std::string& name, bool disabled) {
  if (cDialogBase* control = FindDialog(name)) {
    control->SetDisabled(disabled);
    control->SetEnable(!disabled);
  }
}
void SetText(const std::string& name, const std::string& text) {
  if (cDialogBase* control = FindDialogText(name.c_str())) control->SetTextUtf8(text);
}
void ButtonPicture(const std::string& name, const std::string& picture) {
  if (auto* button = static_cast<cDialogButton*>(FindDialogButton(name.c_str()))) {
    button->SetTexture(picture.c_str());
    button->SetSecondaryTexture(picture.c_str());
  }
}
void SetSlider(const std::string& name, float value) {
  if (auto* slider = static_cast<cDialogSlider*>(FindDialogSlider(name.c_str()))) slider->SetValue(value, false, false);
}
void ResetSlider(const std::string& name) {
  if (auto* slider = static_cast<cDialogSlider*>(FindDialogSlider(name.c_str()))) slider->SetValue(0.0f, true, false);
}
bool VisibleInTree(const char* name) {
  cDialogBase* control = FindDialog(name);
  return control != nullptr && control->IsVisibleInTree();
}

cVariable* NetVariable(const char* name) {
  cVariableTable* variables = GetKernel()->m_variableTable;
  return variables != nullptr ? variables->Get(name) : nullptr;
}
void SetVariable(const char* name, const std::string& value) {
  if (cVariable* variable = NetVariable(name)) variable->SetString(value);
}
std::string StringVariable(const char* name) {
  cVariable* variable = NetVariable(name);
  return variable != nullptr ? variable->GetString() : std::string();
}

}  // namespace

void SetLobbyCatalogueHooks(LobbyCatalogueHooks hooks) {
  sLobbyLinks& links = LobbyLinks();
  std::lock_guard<std::mutex> guard(links.lock);
  links.hooks = std::move(hooks);
}

StoreServices StoreServices::Process() {
  StoreServices services;
  services.user = store::User();
  services.friends = store::Friends();
  services.matchmaking = store::Matchmaking();
  services.networking = store::Networking();
  services.utils = store::Utils();
  services.source = store::ProcessBrokerClient();
  return services;
}

StoreServices StoreServices::Of(store::BrokerClient* client) {
  StoreServices services;
  services.user = client;
  services.friends = client;
  services.matchmaking = client;
  services.networking = client;
  services.utils = client;
  services.source = client;
  return services;
}

std::string GetFriendName(CSteamID user, const StoreServices& services) {
  return services.friends != nullptr ? services.friends->GetFriendPersonaName(user) : std::string();
}

CSteamNetwork::CSteamNetwork(const StoreServices& services)
    : m_services(services),
      m_joinRequested(this, &CSteamNetwork::OnGameLobbyJoinRequested, services.source),
      m_dataUpdate(this, &CSteamNetwork::OnLobbyDataUpdate, services.source),
      m_personaChange(this, &CSteamNetwork::OnPersonaStateChange, services.source),
      m_chatMessage(this, &CSteamNetwork::OnLobbyChatMsg, services.source),
      m_chatUpdate(this, &CSteamNetwork::OnLobbyChatUpdate, services.source),
      m_sessionRequest(this, &CSteamNetwork::OnP2PSessionRequest, services.source) {}

CSteamNetwork::~CSteamNetwork() = default;

CSteamID CSteamNetwork::Local() const { return m_services.user->GetSteamID(); }

CSteamNetwork* GetSteamNetwork() { return LobbyLinks().network.load(); }
void SetSteamNetwork(CSteamNetwork* network) { LobbyLinks().network.store(network); }

bool CSteamNetwork::IsMember(CSteamID user) {
  cXScopedLock guard(lock);
  return MemberOf(user) != nullptr;
}

CSteamNetwork::LobbyRecord* CSteamNetwork::RecordOf(CSteamID lobby) {
  for (LobbyRecord& record : searchResults) {
    if (record.id == lobby) return &record;
  }
  return nullptr;
}

CSteamNetwork::Member* CSteamNetwork::MemberOf(CSteamID user) {
  for (Member& member : members) {
    if (member.id == user) return &member;
  }
  return nullptr;
}

bool CSteamNetwork::IsKickedFrom(CSteamID lobby) const {
  return std::find(kickedFrom.begin(), kickedFrom.end(), lobby) != kickedFrom.end();
}

void CSteamNetwork::CreateLobby(int32_t kind) {
  cXScopedLock guard(lock);
  if (currentLobby.IsValid()) return;
  const auto type = kind == 2 ? store::k_ELobbyTypePublic : store::k_ELobbyTypePrivate;
  createResult.Set(m_services.matchmaking->CreateLobby(type, kSlots), this, &CSteamNetwork::OnLobbyCreated);
}

void CSteamNetwork::SearchLobbies() {
  cXScopedLock guard(lock);
  m_services.matchmaking->AddRequestLobbyListStringFilter("checksum", GetBuildId().c_str(), 0);
  listResult.Set(m_services.matchmaking->RequestLobbyList(), this, &CSteamNetwork::OnLobbyMatchList);
  Visible("network_lobbysearch_grid", false);
  Visible("network_lobbysearch_info", true);
  SetText("network_lobbysearch_info", "PLEASE WAIT");
}

void CSteamNetwork::QuickMatch() {
  cXScopedLock guard(lock);
  state = 0;
  Show("network_quick", false);
  const int32_t friends = m_services.friends->GetFriendCount(4);
  const store::AppId_t app = m_services.utils->GetAppID();
  for (int32_t i = 0; i < friends; ++i) {
    store::FriendGameInfo_t game;
    const CSteamID user = m_services.friends->GetFriendByIndex(i, 4);
    if (!m_services.friends->GetFriendGamePlayed(user, &game)) continue;
    if ((game.gameId & 0xFFFFFF) != app || !game.lobby.IsValid() || IsKickedFrom(game.lobby)) continue;
    if (JoinLobby(game.lobby)) {
      Show("network_join", true);
      return;
    }
  }
  Show("network_quick", true);
  listResult.Set(m_services.matchmaking->RequestLobbyList(), this, &CSteamNetwork::OnQuickMatchList);
}

bool CSteamNetwork::JoinLobby(CSteamID lobby) {
  cXScopedLock guard(lock);
  if (currentLobby.IsValid() || m_services.matchmaking->GetNumLobbyMembers(lobby) < 1) return false;
  enterResult.Set(m_services.matchmaking->JoinLobby(lobby), this, &CSteamNetwork::OnLobbyEnter);
  return true;
}

bool CSteamNetwork::JoinLobbyByIndex(uint32_t position) {
  cXScopedLock guard(lock);
  if (position >= searchResults.size()) return false;
  return JoinLobby(searchResults[position].id);
}

void CSteamNetwork::LeaveLobby() {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid()) return;
  XLog(LOG_INFO, kTag, "Left the lobby.");
  state = 0;
  m_services.matchmaking->LeaveLobby(currentLobby);
  ClosePeerSessions();
  currentLobby = CSteamID();
  for (int32_t slot = 0; slot < kSlots; ++slot) LoadAvatar(CSteamID(), slot);
  m_chat.Clear();
  if (cManTexture* textures = GetKernel()->m_manTexture) {
    for (const std::string& name : avatarNames) {
      if (cTexture* texture = textures->Search(name)) textures->ClearUp(texture);
    }
  }
  avatarNames.clear();
  members.clear();
  SearchLobbies();
}

void CSteamNetwork::ReturnToLobby() {
  cXScopedLock guard(lock);
  state = 1;
  ClosePeerSessions();
}

void CSteamNetwork::ClosePeerSessions() {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid()) return;
  sentBytes = receivedBytes = 0.0f;
  for (const Peer& peer : peers) m_services.networking->CloseP2PSessionWithUser(peer.id);
  peers.clear();
}

void CSteamNetwork::RefreshMembers() {
  cXScopedLock guard(lock);
  const int32_t count = std::max(m_services.matchmaking->GetNumLobbyMembers(currentLobby), 0);
  members.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Member& member = members[static_cast<size_t>(i)];
    member.id = m_services.matchmaking->GetLobbyMemberByIndex(currentLobby, i);
    member.ready = false;
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.id.GetAccountID() < b.id.GetAccountID(); });
  localIndex = -1;
  const CSteamID local = Local();
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].id == local) localIndex = static_cast<int32_t>(i);
  }
}

void CSteamNetwork::OpenInviteOverlay() {
  cXScopedLock guard(lock);
  m_services.friends->ActivateGameOverlay("LobbyInvite");
}

bool CSteamNetwork::IsLobbyOwner() {
  cXScopedLock guard(lock);
  return currentLobby.IsValid() && Local() == GetLobbyOwner();
}

CSteamID CSteamNetwork::GetLobbyOwner() {
  cXScopedLock guard(lock);
  return currentLobby.IsValid() ? m_services.matchmaking->GetLobbyOwner(currentLobby) : CSteamID();
}

std::string CSteamNetwork::GetLobbyString(CSteamID lobby, int32_t key, bool fromCache) {
  cXScopedLock guard(lock);
  if (key < 0 || key > kKeyChecksum) return {};
  if (fromCache) {
    if (const LobbyRecord* record = RecordOf(lobby)) {
      const std::string* fields[] = {&record->name,     &record->map,  &record->physics, &record->ball,
                                     &record->gamemode, &record->type, &record->checksum};
      return *fields[key];
    }
  }
  return m_services.matchmaking->GetLobbyData(lobby, kKeys[key]);
}

void CSteamNetwork::SetLobbyData(int32_t key, const std::string& value) {
  cXScopedLock guard(lock);
  LobbyRecord* record = RecordOf(currentLobby);
  if (key < 0 || key > kKeyChecksum || record == nullptr || !IsLobbyOwner()) return;
  if (GetLobbyString(currentLobby, key, true) == value) return;
  m_services.matchmaking->SetLobbyData(currentLobby, kKeys[key], value.c_str());
  record->changed = true;
}

// ---- lobby messages ----

bool CSteamNetwork::UnpackMessage(std::vector<uint8_t> packed, DataStream* stream) {
  if (packed.size() > 4) {
    const size_t at = packed.size() - 4;
    const uint32_t length = static_cast<uint32_t>(packed[at]) | static_cast<uint32_t>(packed[at + 1]) << 8 |
                            static_cast<uint32_t>(packed[at + 2]) << 16 | static_cast<uint32_t>(packed[at + 3]) << 24;
    // No message of the game comes near this; the claim must not size an
    // allocation.
    if (length > kMaxMessageBytes) {
      XLog(LOG_INFO, kTag, "Dropped a message of %u bytes.", length);
      return false;
    }
  }
  stream->takePacked(packed);
  stream->uncompress();
  stream->releasePacked();
  return true;
}

void CSteamNetwork::SendToLobby(DataStream& message) {
  cXScopedLock guard(lock);
  const int32_t length = message.compress();
  if (length <= 0) return;
  if (length > kLobbyMessageBytes) {
    XLog(LOG_INFO, kTag, "Message of %d bytes too long for the lobby, not sent.", length);
    return;
  }
  m_services.matchmaking->SendLobbyChatMsg(currentLobby, message.getPacked().data(), length);
  XLog(LOG_INFO, kTag, "Send %d to lobby.", length);
}

void CSteamNetwork::SendToPeers(DataStream& message) {
  cXScopedLock guard(lock);
  const int32_t length = message.compress();
  const CSteamID local = Local();
  if (length > 0) {
    for (const Peer& peer : peers) {
      if (peer.id == local) continue;
      m_services.networking->SendP2PPacket(peer.id, message.getPacked().data(), static_cast<uint32_t>(length),
                                           store::k_EP2PSendReliable, 0);
      sentBytes += static_cast<float>(length);
    }
    XLog(LOG_INFO, kTag, "Send %d to P2P.", length);
  }
  HandleMessage(local, message, true);
}

void CSteamNetwork::SendToOwner(DataStream& message) {
  cXScopedLock guard(lock);
  const int32_t length = message.compress();
  const CSteamID owner = GetLobbyOwner();
  const CSteamID local = Local();
  // The owner's own message is handled below, not sent to itself as well.
  if (length > 0 && owner != local) {
    m_services.networking->SendP2PPacket(owner, message.getPacked().data(), static_cast<uint32_t>(length),
                                         store::k_EP2PSendReliable, 0);
    sentBytes += static_cast<float>(length);
    XLog(LOG_INFO, kTag, "Send %d to P2P owner.", length);
  }
  HandleMessage(local, message, true);
}

void CSteamNetwork::OnLobbyChatMsg(store::LobbyChatMsg_t* message) {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid() || message->lobby != currentLobby.id) return;
  std::vector<uint8_t> buffer(kLobbyMessageBytes);
  CSteamID sender;
  int32_t type = 0;
  const int32_t n = m_services.matchmaking->GetLobbyChatEntry(currentLobby, static_cast<int32_t>(message->chatId),
                                                              &sender, buffer.data(), kLobbyMessageBytes, &type);
  if (n <= 0) return;
  XLog(LOG_INFO, kTag, "Read %d from Lobby.", n);
  buffer.resize(static_cast<size_t>(std::min(n, kLobbyMessageBytes)));
  DataStream stream;
  if (UnpackMessage(std::move(buffer), &stream)) HandleMessage(sender, stream, false);
}

void CSteamNetwork::PollP2P() {
  cXClock* clock = GetKernel()->m_clock;
  PollP2P(clock != nullptr ? clock->GetElapsedTime() : 0.0f);
}

void CSteamNetwork::PollP2P(float frameTime) {
  cXScopedLock guard(lock);
  if (state == 0 && VisibleInTree("network_lobbysearch")) {
    if (searchRefresh > 0.0f) {
      searchRefresh -= frameTime;
      if (searchRefresh <= 0.0f) {
        searchRefresh = 0.0f;
        SearchLobbies();
      }
    } else if (searchRefresh < 0.0f) {
      searchRefresh = 0.0f;
      SearchLobbies();
    }
  }
  if (state == 2 || state == 3) {
    uint32_t size = 0;
    while (m_services.networking->IsP2PPacketAvailable(&size, 0)) {
      std::vector<uint8_t> packet(size);
      uint32_t length = 0;
      CSteamID sender;
      // A packet that cannot be read stays; the next frame tries again.
      if (!m_services.networking->ReadP2PPacket(packet.data(), size, &length, &sender, 0)) break;
      receivedBytes += static_cast<float>(length);
      XLog(LOG_INFO, kTag, "Read %d from P2P.", static_cast<int32_t>(length));
      packet.resize(std::min(length, size));
      // Only the lobby's members take part; anybody else's bytes go unread.
      if (MemberOf(sender) == nullptr) {
        XLog(LOG_INFO, kTag, "P2P packet from a non-member dropped.");
        continue;
      }
      DataStream stream;
      if (UnpackMessage(std::move(packet), &stream)) HandleMessage(sender, stream, true);
      // A message may have ended the game or the lobby.
      if (state != 2 && state != 3) break;
    }
  }
  rateClock += frameTime;
  while (rateClock >= 1.0f) {
    receivedBytes *= 0.5f;
    sentBytes *= 0.5f;
    rateClock -= 1.0f;
  }
  if (cXDebug* debug = GetKernel()->GetDebug()) {
    char line[64];
    std::snprintf(line, sizeof(line), "Read %.2f KB/S", receivedBytes / 1024.0f);
    debug->AddDebugText(kTag, line);
    std::snprintf(line, sizeof(line), "Send %.2f KB/S", sentBytes / 1024.0f);
    debug->AddDebugText(kTag, line);
  }
}

void CSteamNetwork::StartHandshake() {
  state = 2;
  Show("network_lobby", false);
  Show("network_lobbysync", true);
  DataStream hello;
  hello.writeInt32(LOBBY_MESSAGE_HELLO);
  const int32_t length = hello.compress();
  const CSteamID local = Local();
  // A handshake starts afresh: entries of an abandoned one go.
  peers.clear();
  for (const Member& member : members) {
    Peer peer;
    peer.id = member.id;
    if (member.id == local) {
      peer.reached = peer.allReached = true;
    } else {
      m_services.networking->SendP2PPacket(member.id, hello.getPacked().data(), static_cast<uint32_t>(length),
                                           store::k_EP2PSendReliable, 0);
    }
    peers.push_back(peer);
  }
}

bool CSteamNetwork::HandleMessage(CSteamID sender, DataStream& message, bool viaPeerToPeer) {
  cXScopedLock guard(lock);
  message.setCursor(0);
  int32_t type = -1;
  message.readInt32(type);
  const CSteamID local = Local();
  const CSteamID owner = GetLobbyOwner();
  const bool fromOwner = owner.IsValid() && sender == owner;
  if (sender != local && HandleRemoteMessage(sender, local, type, message, fromOwner)) return true;
  if (fromOwner && HandleOwnerMessage(type)) return true;
  if (type == LOBBY_MESSAGE_REFRESH) {
    if (fromOwner) UpdateLobbyScreen(true);
    return true;
  }
  if (type == LOBBY_MESSAGE_READY) {
    if (Member* member = MemberOf(sender); member != nullptr && !member->ready) {
      member->ready = true;
      AddChatLine(GetPersonaName(sender) + " ready");
    }
    UpdateLobbyScreen(true);
    return true;
  }
  // By index: a handler may register another.
  for (size_t i = 0; i < messageHandlers.size(); ++i) {
    message.setCursor(0);
    const MessageHandler handler = messageHandlers[i];
    if (handler && handler(sender, message, viaPeerToPeer)) return true;
  }
  return false;
}

bool CSteamNetwork::HandleRemoteMessage(CSteamID sender, CSteamID local, int32_t type, DataStream& message,
                                        bool fromOwner) {
  switch (type) {
    case LOBBY_MESSAGE_CHAT: {
      std::string text;
      message.readString(text);
      const Member* member = MemberOf(sender);
      if (member != nullptr && !member->muted) m_chat.AddChatText(sender, text);
      return true;
    }
    case LOBBY_MESSAGE_NEW_OWNER: {
      uint64_t target = 0;
      message.readInt64(target);
      if (target == local.id) {
        DataStream refresh;
        refresh.writeInt32(LOBBY_MESSAGE_REFRESH);
        SendToLobby(refresh);
      }
      return true;
    }
    case LOBBY_MESSAGE_HELLO: OnPeerReached(sender); return true;
    case LOBBY_MESSAGE_ALL_REACHED: OnPeerAllReached(sender); return true;
    default: break;
  }
  if (fromOwner && type == LOBBY_MESSAGE_KICK) {
    uint64_t target = 0;
    message.readInt64(target);
    if (target == local.id && target != 0) {
      kickedFrom.push_back(currentLobby);
      Show("network_kick", true);
      Show("network_lobby", false);
      LeaveLobby();
      SearchLobbies();
    }
    return true;
  }
  if (fromOwner && type == LOBBY_MESSAGE_SYSTEM_TEXT) {
    std::string text;
    message.readString(text);
    AddChatLine(text);
    return true;
  }
  return false;
}

void CSteamNetwork::OnPeerReached(CSteamID sender) {
  for (Peer& peer : peers) {
    if (peer.id == sender) peer.reached = true;
  }
  const auto reached = std::count_if(peers.begin(), peers.end(), [](const Peer& p) { return p.reached; });
  if (static_cast<size_t>(reached) == peers.size()) {
    DataStream all;
    all.writeInt32(LOBBY_MESSAGE_ALL_REACHED);
    SendToPeers(all);
  }
}

void CSteamNetwork::OnPeerAllReached(CSteamID sender) {
  if (!IsLobbyOwner()) return;
  for (Peer& peer : peers) {
    if (peer.id == sender) peer.allReached = true;
  }
  if (std::all_of(peers.begin(), peers.end(), [](const Peer& p) { return p.allReached; })) {
    DataStream start;
    start.writeInt32(LOBBY_MESSAGE_GAME_START);
    SendToPeers(start);
  }
}

bool CSteamNetwork::HandleOwnerMessage(int32_t type) {
  if (type == LOBBY_MESSAGE_SETTINGS_CHANGED) {
    for (Member& member : members) member.ready = false;
    XLog(LOG_INFO, kTag, "RequestLobbyData");
    if (!m_services.matchmaking->RequestLobbyData(currentLobby)) {
      Show("network_lobby", false);
      Show("network_lobbysearch", true);
      LeaveLobby();
    }
    return true;
  }
  if (type == LOBBY_MESSAGE_START) {
    StartHandshake();
    return true;
  }
  if (type == LOBBY_MESSAGE_GAME_START) {
    StartNetworkGame();
    return true;
  }
  return false;
}

void CSteamNetwork::StartNetworkGame() {
  state = 3;
  for (Peer& peer : peers) peer.reached = peer.allReached = false;
  for (Member& member : members) member.ready = false;
  UpdateLobbyScreen(true);
  Show("network_lobbysync", false);
  Show("network_menu", false);
  const int32_t index = FindTable(GetLobbyString(currentLobby, kKeyMap, true));
  const LobbyCatalogueHooks hooks = Hooks();
  cXEventControl* screens = GetKernel()->m_eventControl;
  if (index >= 0 && hooks.loadKey && screens != nullptr) {
    screens->SendMessage("menu", "networkStart");
    screens->SendMessage("menu", hooks.loadKey(index).c_str());
  }
}

void CSteamNetwork::OnLobbyControl(int32_t action, uint32_t position) {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid() || position >= members.size()) return;
  const CSteamID member = members[position].id;
  const std::string name = GetPersonaName(member);
  switch (action) {
    case 0:
      if (IsLobbyOwner()) {
        DataStream kick;
        kick.writeInt32(LOBBY_MESSAGE_KICK).writeInt64(member.id);
        SendToLobby(kick);
        kickedMembers.push_back(member);
        SendSystemText("^1" + name + " kicked");
      }
      break;
    case 1: {
      const bool wasMuted = members[position].muted;
      members[position].muted = !wasMuted;
      AddChatLine(name + (wasMuted ? " unmuted" : " muted"));
      UpdateLobbyScreen(true);
      break;
    }
    case 2:
      if (IsLobbyOwner()) {
        m_services.matchmaking->SetLobbyOwner(currentLobby, member);
        DataStream promoted;
        promoted.writeInt32(LOBBY_MESSAGE_NEW_OWNER).writeInt64(member.id);
        SendToLobby(promoted);
      }
      break;
    case 3:
      if (IsLobbyOwner()) {
        m_services.matchmaking->SetLobbyJoinable(currentLobby, false);
        Show("network_lobby", false);
        Show("network_lobbysync", true);
        state = 2;
        DataStream start;
        start.writeInt32(LOBBY_MESSAGE_START);
        SendToLobby(start);
      }
      break;
    case 4: {
      DataStream ready;
      ready.writeInt32(LOBBY_MESSAGE_READY);
      SendToLobby(ready);
      break;
    }
    default: break;
  }
}

void CSteamNetwork::SendSystemText(const std::string& text) {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid() || !IsLobbyOwner()) return;
  const std::string line = "^2" + text + "^0";
  DataStream message;
  message.writeInt32(LOBBY_MESSAGE_SYSTEM_TEXT).writeString(line);
  SendToLobby(message);
  AddChatLine(line);
}

void CSteamNetwork::SendChatText(const std::string& text) {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid()) return;
  DataStream message;
  message.writeInt32(LOBBY_MESSAGE_CHAT).writeString(text);
  SendToLobby(message);
  m_chat.AddChatText(Local(), text);
}

void CSteamNetwork::AddChatLine(const std::string& text) { m_chat.AddChatLine(text); }

void CSteamNetwork::AddMessageHandler(MessageHandler handler) {
  cXScopedLock guard(lock);
  messageHandlers.push_back(std::move(handler));
}

void CSteamNetwork::OnLobbyMatchList(store::LobbyMatchList_t* answer, bool ioFailure) {
  cXScopedLock guard(lock);
  searchResults.clear();
  searchRefresh = kSearchRefreshSeconds;
  for (int32_t row = 1; row <= kSearchRows; ++row) {
    Visible("lobby_join_" + Two(row), false);
    Visible("lobby_info_" + Two(row), false);
  }
  if (!ioFailure) {
    for (uint32_t i = 0; i < answer->lobbiesMatching && searchResults.size() < kSearchRows; ++i) {
      const CSteamID lobby = m_services.matchmaking->GetLobbyByIndex(static_cast<int32_t>(i));
      if (IsKickedFrom(lobby)) continue;
      LobbyRecord record;
      record.id = lobby;
      record.row = static_cast<int32_t>(searchResults.size());
      searchResults.push_back(record);
      UpdateLobbyInfo(searchResults.back());
    }
  }
  XLog(LOG_INFO, kTag, "Lobby search found %zu lobbies.", searchResults.size());
  if (!searchResults.empty()) {
    Visible("network_lobbysearch_grid", true);
    Visible("network_lobbysearch_info", false);
    return;
  }
  Visible("network_lobbysearch_grid", false);
  Visible("network_lobbysearch_info", true);
  SetText("network_lobbysearch_info", "THERE IS NO LOBBY");
}

void CSteamNetwork::OnQuickMatchList(store::LobbyMatchList_t* answer, bool ioFailure) {
  cXScopedLock guard(lock);
  if (!ioFailure) {
    Show("network_quick", false);
    for (uint32_t i = 0; i < answer->lobbiesMatching; ++i) {
      const CSteamID lobby = m_services.matchmaking->GetLobbyByIndex(static_cast<int32_t>(i));
      if (IsKickedFrom(lobby)) continue;
      if (JoinLobby(lobby)) {
        Show("network_join", true);
        return;
      }
    }
  }
  Show("network_create", true);
  CreateLobby(2);
}

void CSteamNetwork::Enter(CSteamID lobby) {
  state = 1;
  members.clear();
  currentLobby = lobby;
  ownerSeen = GetLobbyOwner();
  kickedMembers.clear();
  if (RecordOf(lobby) == nullptr) {
    LobbyRecord record;
    record.id = lobby;
    searchResults.push_back(record);
  }
}

void CSteamNetwork::OnLobbyCreated(store::LobbyCreated_t* answer, bool ioFailure) {
  cXScopedLock guard(lock);
  Show("network_create", false);
  if (ioFailure || answer->result != store::k_EResultOK) {
    state = 0;
    Show("network_create_failed", true);
    SetVariable("MENU_BACK_BUTTON", "network_create_button_failed_back");
    return;
  }
  Enter(CSteamID(answer->lobby));
  SetLobbyData(kKeyName, m_services.friends->GetPersonaName() + "'s lobby");
  const LobbyCatalogueHooks hooks = Hooks();
  const std::string table = hooks.defaultTable ? hooks.defaultTable() : std::string();
  SetVariable("options_network_table", table);
  const int32_t index = FindTable(table);
  if (index >= 0) ButtonPicture("change_network_table", TablePicture(index));
  for (const char* slider :
       {"switch_network_gamemode", "switch_network_ball", "switch_network_physics", "switch_network_type"}) {
    ResetSlider(slider);
  }
  ApplyNetworkOptions();
  Show("network_lobby", true);
  SetVariable("MENU_BACK_BUTTON", "network_lobby_button_back");
  XLog(LOG_INFO, kTag, "Lobby created.");
  AddChatLine("Lobby created");
  if (LobbyRecord* record = RecordOf(currentLobby)) UpdateLobbyInfo(*record);
  RefreshMembers();
  UpdateLobbyScreen(true);
}

void CSteamNetwork::OnLobbyEnter(store::LobbyEnter_t* answer, bool ioFailure) {
  cXScopedLock guard(lock);
  Show("network_join", false);
  const CSteamID lobby(answer->lobby);
  if (!ioFailure && lobby.IsValid() && m_services.matchmaking->GetNumLobbyMembers(lobby) > 0) {
    Enter(lobby);
    Show("network_lobby", true);
    SetVariable("MENU_BACK_BUTTON", "network_lobby_button_back");
    XLog(LOG_INFO, kTag, "Entered the lobby.");
    AddChatLine(GetPersonaName(Local()) + " connected");
    RefreshMembers();
    UpdateLobbyScreen(true);
    return;
  }
  state = 0;
  Show("network_join_failed", true);
  SetVariable("MENU_BACK_BUTTON", "network_join_button_failed_back");
}

void CSteamNetwork::OnGameLobbyJoinRequested(store::GameLobbyJoinRequested_t* request) {
  cXScopedLock guard(lock);
  if (state != 0 || !VisibleInTree("network_lobbysearch")) return;
  if (!JoinLobby(request->lobby)) return;
  Disable("network_lobbysearch", true);
  Enable("network_join", true);
  Show("network_lobbysearch", false);
  Show("network_join", true);
  SetVariable("MENU_BACK_BUTTON", "");
}

void CSteamNetwork::BackToSearch() {
  LeaveLobby();
  Show("network_lobby", false);
  Show("network_lobbysearch", true);
  Disable("network_lobbysearch", false);
}

void CSteamNetwork::OnLobbyDataUpdate(store::LobbyDataUpdate_t* update) {
  cXScopedLock guard(lock);
  // By index: leaving empties the list and a search may refill it.
  for (size_t i = 0; i < searchResults.size(); ++i) {
    const CSteamID id = searchResults[i].id;
    if (id == currentLobby && currentLobby.IsValid() && update->success == 0) {
      BackToSearch();
      return;
    }
    if (id.id == update->lobby) UpdateLobbyInfo(searchResults[i]);
  }
}

void CSteamNetwork::OnPersonaStateChange(store::PersonaStateChange_t*) {
  cXScopedLock guard(lock);
  if (currentLobby.IsValid()) UpdateLobbyScreen(true);
}

void CSteamNetwork::OnP2PSessionRequest(store::P2PSessionRequest_t* request) {
  cXScopedLock guard(lock);
  if (MemberOf(request->remote) != nullptr) m_services.networking->AcceptP2PSessionWithUser(request->remote);
}

void CSteamNetwork::OnLobbyChatUpdate(store::LobbyChatUpdate_t* update) {
  cXScopedLock guard(lock);
  if (!currentLobby.IsValid() || update->lobby != currentLobby.id) return;
  const CSteamID user(update->userChanged);
  const std::string name = GetPersonaName(user);
  if (state == 2 || state == 3) {
    state = 1;
    ClosePeerSessions();
    Show("network_lobby", true);
    Show("network_lobbysync", false);
    AddChatLine("Sync error");
    if (IsLobbyOwner()) m_services.matchmaking->SetLobbyJoinable(currentLobby, true);
  }
  switch (update->stateChange) {
    case 1: {
      if (IsLobbyOwner() && std::find(kickedMembers.begin(), kickedMembers.end(), user) != kickedMembers.end()) {
        DataStream kick;
        kick.writeInt32(LOBBY_MESSAGE_KICK).writeInt64(user.id);
        SendToLobby(kick);
      }
      members.push_back(Member{user, false, false});
      AddChatLine("^2" + name + " connected");
      break;
    }
    case 2:
    case 4: {
      // A member whose connection dropped has left the lobby as well: a
      // running game must not wait for its answers.
      for (Member& member : members) member.ready = false;
      std::erase_if(members, [&](const Member& member) { return member.id == user; });
      AddChatLine("^3" + name + (update->stateChange == 2 ? " left" : " disconnected"));
      DataStream left;
      left.writeInt32(LOBBY_MESSAGE_MEMBER_LEFT);
      HandleMessage(user, left, false);
      break;
    }
    case 8: AddChatLine("^1" + name + " kick"); break;
    case 16: AddChatLine("^1" + name + " ban"); break;
    default: break;
  }
  RefreshMembers();
  UpdateLobbyScreen(true);
}

// ---- the lobby screen ----

void CSteamNetwork::UpdateLobbyScreen(bool withInfo) {
  cXScopedLock guard(lock);
  if (members.empty()) return;
  if (withInfo) {
    if (LobbyRecord* record = RecordOf(currentLobby)) UpdateLobbyInfo(*record);
    // The info may have ended the lobby.
    if (members.empty()) return;
  }
  m_chat.UpdateChatBox();
  const int32_t count = m_services.matchmaking->GetNumLobbyMembers(currentLobby);
  const bool isOwner = IsLobbyOwner();
  const CSteamID owner = GetLobbyOwner();
  if (!owner.IsValid()) {
    BackToSearch();
    return;
  }
  const std::string title = GetLobbyString(currentLobby, kKeyMap, true);
  if (owner != ownerSeen) {
    ownerSeen = owner;
    AddChatLine("^2" + GetPersonaName(owner) + " the new leader");
    for (Member& member : members) member.ready = false;
  }
  Visible("network_lobby_button_options", isOwner);
  Visible("network_lobby_button_start", isOwner);
  Visible("network_lobby_button_ready", !isOwner);
  const bool tableKnown = FindTable(title) >= 0;
  const CSteamID local = Local();
  if (const Member* self = MemberOf(local)) Disable("network_lobby_button_ready", !tableKnown || self->ready);

  int32_t readyCount = tableKnown ? 1 : 0;
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& member = members[i];
    const std::string nn = Two(static_cast<int32_t>(i) + 1);
    bool mark = member.ready;
    if (member.id == local && isOwner) {
      mark = false;
    } else if (member.id == owner) {
      mark = true;
    }
    Visible("player_ready_" + nn, mark);
    if (member.ready) ++readyCount;
    if (auto* mute = static_cast<cDialogButton*>(FindDialogButton(("player_mute_" + nn).c_str()))) {
      const char* label = member.muted ? "UNMUTE" : "MUTE";
      if (mute->GetLabel() != nullptr) mute->GetLabel()->SetTextUtf8(label);
      if (mute->GetSecondaryLabel() != nullptr) mute->GetSecondaryLabel()->SetTextUtf8(label);
    }
  }
  Disable("network_lobby_button_start", count <= 1 || readyCount != count);

  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const std::string nn = Two(slot + 1);
    bool leader = false;
    bool isLocal = false;
    if (slot < count && static_cast<size_t>(slot) < members.size()) {
      const CSteamID member = members[static_cast<size_t>(slot)].id;
      UpdatePlayerName(member, slot);
      LoadAvatar(member, slot);
      leader = member == owner;
      isLocal = member == local;
    }
    Visible("network_lobby_player_window_" + nn, slot < count);
    Visible("player_mute_" + nn, !isLocal);
    Visible("player_kick_" + nn, isOwner && !leader);
    Visible("player_promote_" + nn, isOwner && !leader);
    Visible("player_leader_" + nn, leader);
  }
}

void CSteamNetwork::UpdateLobbyInfo(LobbyRecord& record) {
  cXScopedLock guard(lock);
  const CSteamID id = record.id;
  record.name = GetLobbyString(id, kKeyName, false);
  record.map = GetLobbyString(id, kKeyMap, false);
  record.gamemode = GetLobbyString(id, kKeyGameMode, false);
  record.ball = GetLobbyString(id, kKeyBall, false);
  record.physics = GetLobbyString(id, kKeyPhysics, false);
  record.type = GetLobbyString(id, kKeyType, false);
  record.checksum = GetLobbyString(id, kKeyChecksum, false);
  const bool complete = !record.name.empty() && !record.map.empty() && !record.gamemode.empty() &&
                        !record.ball.empty() && !record.physics.empty() && !record.type.empty() &&
                        !record.checksum.empty();
  if (!complete) {
    XLog(LOG_INFO, kTag, "RequestLobbyData");
    const bool isCurrent = id == currentLobby && currentLobby.IsValid();
    if (!m_services.matchmaking->RequestLobbyData(id)) {
      Show("network_lobby", false);
      Show("network_lobbysearch", true);
      LeaveLobby();
    }
    // The record may have gone with the lobby: look it up again.
    if (LobbyRecord* again = RecordOf(id)) again->name = "Lobby " + std::to_string(id.GetAccountID());
    if (isCurrent && currentLobby == id) AddChatLine("Request lobby data");
    return;
  }
  const int32_t index = FindTable(record.map);
  const std::string picture = index >= 0 ? TablePicture(index) : std::string();
  if (record.row >= 0 && record.row < kSearchRows) {
    const std::string nn = Two(record.row + 1);
    SetText("lobby_info_" + nn, record.gamemode + "\n" + record.ball + "\n" + record.physics);
    Visible("lobby_info_" + nn, true);
    Visible("lobby_join_" + nn, true);
    if (index >= 0) ButtonPicture("lobby_join_" + nn, picture);
    XLog(LOG_INFO, kTag, "Lobby row %s shows %s.", nn.c_str(), record.name.c_str());
  }
  if (id != currentLobby || !currentLobby.IsValid()) return;
  SetText("network_lobby_info", "GAME TYPE: " + record.gamemode + "\nBALL: " + record.ball +
                                    "\nPHYSICS: " + record.physics + "\nTYPE: " + record.type);
  if (index >= 0) {
    if (auto* image = static_cast<cDialogImage*>(FindDialogImage("network_lobby_image"))) image->SetTextureStr(picture);
    ButtonPicture("change_network_table", picture);
  }
  SetSlider("switch_network_ball", record.ball == "3 BALLS" ? 0.0f : 1.0f);
  SetSlider("switch_network_physics", record.physics == "SIMULATION" ? 1.0f : 0.0f);
  if (record.type == "PUBLIC") SetSlider("switch_network_type", 0.0f);
  if (record.type == "INVITE ONLY") SetSlider("switch_network_type", 2.0f);
  if (record.type == "FRIENDS AND\nINVITE ONLY") SetSlider("switch_network_type", 1.0f);
  UpdateLobbyScreen(false);
}

void CSteamNetwork::ApplyNetworkOptions() {
  cXScopedLock guard(lock);
  if (!IsLobbyOwner()) return;
  SetLobbyData(kKeyMap, StringVariable("options_network_table"));
  SetLobbyData(kKeyGameMode, StringVariable("options_network_gamemode"));
  SetLobbyData(kKeyBall, StringVariable("options_network_ball"));
  SetLobbyData(kKeyPhysics, StringVariable("options_network_physics"));
  SetLobbyData(kKeyType, StringVariable("options_network_type"));
  SetLobbyData(kKeyChecksum, GetBuildId());
  LobbyRecord* record = RecordOf(currentLobby);
  if (record == nullptr || !record->changed) return;
  cVariable* typeVariable = NetVariable("network_type");
  const int32_t lobbyType = typeVariable != nullptr ? typeVariable->GetInt() : -1;
  if (lobbyType == 0) m_services.matchmaking->SetLobbyType(currentLobby, store::k_ELobbyTypePublic);
  if (lobbyType == 1) m_services.matchmaking->SetLobbyType(currentLobby, store::k_ELobbyTypeFriendsOnly);
  if (lobbyType == 2) m_services.matchmaking->SetLobbyType(currentLobby, store::k_ELobbyTypePrivate);
  record->changed = false;
  SendSystemText("Settings changed");
  DataStream changed;
  changed.writeInt32(LOBBY_MESSAGE_SETTINGS_CHANGED);
  SendToLobby(changed);
}

void CSteamNetwork::LoadAvatar(CSteamID member, int32_t slot) {
  cXScopedLock guard(lock);
  auto* icon = static_cast<cDialogImage*>(FindDialogImage(("player_icon_" + Two(slot + 1)).c_str()));
  const std::string name = "steamnet_avatar" + std::to_string(member.id);
  cManTexture* textures = GetKernel()->m_manTexture;
  if (textures != nullptr && textures->Search(name) != nullptr) {
    if (icon != nullptr) icon->SetTextureStr(name);
    return;
  }
  if (!member.IsValid() || textures == nullptr) {
    if (icon != nullptr) icon->SetTextureStr("");
    return;
  }
  if (std::find(avatarNames.begin(), avatarNames.end(), name) == avatarNames.end()) avatarNames.push_back(name);
  if (icon != nullptr) icon->SetTextureStr("");
  const int32_t image = m_services.friends->GetMediumFriendAvatar(member);
  std::vector<uint8_t> file(18 + kAvatarPixels, 0);
  if (image == 0 || !m_services.utils->GetImageRGBA(image, file.data() + 18, static_cast<int32_t>(kAvatarPixels))) {
    return;
  }
  file[2] = 4;
  file[12] = kAvatarEdge;
  file[14] = kAvatarEdge;
  file[16] = 32;
  file[17] = 0x20;
  const std::string fileName = name + ".tga";
  cFileMan_MemData::Register(fileName, file.data(), static_cast<uint32_t>(file.size()));
  // The loader adds the ".tga" itself.
  cTexture* texture = textures->GetOrLoad("", name, name, 2, 1, false);
  cFileMan_MemData::Unregister(fileName);
  if (texture != nullptr && icon != nullptr) icon->SetTextureStr(name);
}

void CSteamNetwork::UpdatePlayerName(CSteamID member, int32_t slot) {
  cXScopedLock guard(lock);
  SetText("player_name_" + Two(slot + 1), GetPersonaName(member));
}

}  // namespace zqv
