// Two lobby members meet through the loopback broker, each with a play
// screen and a turn state of its own: the ready handshake, the start, the
// streamed record chunks, the hand-over of the turn and a member leaving.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fs/data_stream.h"
#include "game_screen_fixture.h"
#include "online/steam_network.h"
#include "platform/store_broker_client.h"
#include "platform/store_dispatch.h"
#include "platform/store_hooks.h"
#include "play/internal/game_modes.h"
#include "script/event_base.h"
#include "support/recording_screen.h"
#include "support/store_broker_process.h"
#include "table/table.h"
#include "tablephy/physics_rewind.h"
#include "ui/controls/dialog_text.h"

namespace zqv::testsupport {
namespace {

namespace store = platform::store;

constexpr uint64_t kAnnId = 1001;  // the owner, member 0
constexpr uint64_t kBobId = 1002;  // member 1

// What one machine's in-game handlers saw: type and sender.
struct Seen {
  int32_t type;
  uint64_t sender;
};

struct NetworkTurns : GameScreenFixture {
  BrokerProcess broker{"1001 Ann\n1002 Bob\n"};
  std::vector<std::string> menuLog;
  std::unique_ptr<store::BrokerClient> annClient, bobClient;
  std::unique_ptr<CSteamNetwork> ann, bob;
  GameUnderTest* bobScreen = nullptr;  // owned by the controller
  sNetworkTurnState annTurn, bobTurn;
  std::vector<Seen> annSeen, bobSeen;
  std::vector<std::vector<int32_t>> annChunks;  // chunk messages Ann sent: index, bytes, frames

  void SetUp() override {
    GameScreenFixture::SetUp();
    store::ClearStoreHooks();
    LobbyCatalogueHooks hooks;
    hooks.findTable = [](const std::string& title) { return title == "Demo Table" ? 0 : -1; };
    hooks.tablePicture = [](int32_t) { return std::string("table_demo"); };
    hooks.defaultTable = [] { return std::string("Demo Table"); };
    hooks.loadKey = [](int32_t) { return std::string("load_demo"); };
    SetLobbyCatalogueHooks(hooks);
    kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &menuLog));
    bobScreen = new GameUnderTest("game_bob");
    kernel->m_eventControl->AddEntry(bobScreen);
    screen->networkTurn = &annTurn;
    bobScreen->networkTurn = &bobTurn;
    annTurn.networkStartDelay = bobTurn.networkStartDelay = 0.0f;
    for (c_pinballtable* s : {static_cast<c_pinballtable*>(screen), static_cast<c_pinballtable*>(bobScreen)}) {
      s->table->replayRing = new cPhysicsRecord();
      s->table->replayRing->init(15);
      s->table->settings.gameStarted = 1;
    }
    annClient = store::BrokerClient::Connect(broker.Address(), kAnnId, "Ann");
    bobClient = store::BrokerClient::Connect(broker.Address(), kBobId, "Bob");
    ASSERT_TRUE(annClient != nullptr && bobClient != nullptr);
    ann = std::make_unique<CSteamNetwork>(StoreServices::Of(annClient.get()));
    bob = std::make_unique<CSteamNetwork>(StoreServices::Of(bobClient.get()));
    // Registered before the screens' handlers, which consume every message.
    ann->AddMessageHandler([this](store::CSteamID sender, DataStream& message, bool) {
      int32_t type = -1;
      message.readInt32(type);
      annSeen.push_back({type, sender.id});
      if (type == 100 && sender.id == kAnnId) {
        int32_t chunk = -1, n = 0, frames = -1;
        message.readInt32(chunk);
        message.readInt32(n);
        message.setCursor(message.getCursor() + static_cast<uint32_t>(n));
        message.readInt32(frames);
        annChunks.push_back({chunk, n, frames});
      }
      return false;
    });
    bob->AddMessageHandler([this](store::CSteamID sender, DataStream& message, bool) {
      int32_t type = -1;
      message.readInt32(type);
      bobSeen.push_back({type, sender.id});
      return false;
    });
    screen->AttachNetwork(ann.get());
    bobScreen->AttachNetwork(bob.get());
  }
  void TearDown() override {
    ann.reset();
    bob.reset();
    annClient.reset();
    bobClient.reset();
    SetLobbyCatalogueHooks({});
    store::ClearStoreHooks();
    GameScreenFixture::TearDown();
  }

  // One frame of both machines: the store's pump, the packets, the turns.
  void Frame(bool annPlays = true) {
    store::RunCallbacks();
    if (annPlays) ann->PollP2P(0.016f);
    bob->PollP2P(0.016f);
    if (annPlays) screen->NextPlayer();
    bobScreen->NextPlayer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool FramesUntil(const std::function<bool()>& done, bool annPlays = true) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame(annPlays);
    }
    return true;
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

  // Ann's lobby with Bob in it (both in state 1).
  void Meet() {
    ann->CreateLobby(2);
    ASSERT_TRUE(PumpUntil([&] { return ann->state == 1; }));
    ASSERT_TRUE(bob->JoinLobby(ann->currentLobby));
    ASSERT_TRUE(PumpUntil([&] { return bob->state == 1 && ann->members.size() == 2 && bob->members.size() == 2; }));
  }
  // Through the lobby's start handshake into a networked game on both.
  void StartGame() {
    Meet();
    ann->OnLobbyControl(3, 0);
    ASSERT_TRUE(FramesUntil([&] { return ann->state == 3 && bob->state == 3; }));
    for (GameUnderTest* s : {screen, bobScreen}) {
      s->OnMessage("networkStart");
      s->networkTurn->networkStartDelay = 0.0f;
    }
  }
  static int32_t Count(const std::vector<Seen>& seen, int32_t type, uint64_t sender) {
    int32_t n = 0;
    for (const Seen& s : seen) n += s.type == type && s.sender == sender ? 1 : 0;
    return n;
  }
  cPhysicsRecord& Ring(GameUnderTest* s) { return *s->table->replayRing; }
  // The recording machine steps its record through frames (the table's
  // per-step hook does this while it plays).
  static void Record(cPhysicsRecord& ring, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      if (ring.getFrameCount() <= ring.currentFrame + 1) {
        ring.resizeFrames(ring.getFrameCount() + 30);
        ring.resizeChunks(ring.getFrameCount() / ring.getFramesPerChunk() + 1);
      }
      ++ring.currentFrame;
      ring.update();
    }
  }
  static void SendChunk(CSteamNetwork& from, int32_t chunk, int32_t n, int32_t bytes, int32_t frames) {
    DataStream message;
    message.writeInt32(100).writeInt32(static_cast<uint32_t>(chunk)).writeInt32(static_cast<uint32_t>(n));
    const std::vector<uint8_t> payload(static_cast<size_t>(bytes), 0x5a);
    message.writeBytes(payload.data(), bytes);
    message.writeInt32(static_cast<uint32_t>(frames));
    from.SendToPeers(message);
  }
};

TEST_F(NetworkTurns, OwnerCallsReadyGuestAnswersAndBothStartWithTheirOwnTableAction) {
  StartGame();
  ASSERT_TRUE(FramesUntil([&] { return annTurn.networkGameStarted && bobTurn.networkGameStarted; }));
  EXPECT_EQ(Count(annSeen, 101, kAnnId), 1) << "the owner's ready call";
  EXPECT_EQ(Count(annSeen, 101, kBobId), 1) << "the guest's answer reaches the owner";
  EXPECT_EQ(Count(bobSeen, 102, kAnnId), 1);
  for (GameUnderTest* s : {screen, bobScreen}) {
    EXPECT_NE(std::find(s->kindMessages.begin(), s->kindMessages.end(), "startNetworkGame"), s->kindMessages.end());
    EXPECT_EQ(s->playerName[0], "Ann");
    EXPECT_EQ(s->playerName[1], "Bob");
  }
  // The game starts: the owner records, a guest plays back.
  screen->OnMessage("startNetworkGame");
  bobScreen->OnMessage("startNetworkGame");
  EXPECT_EQ(Ring(screen).mode, REWIND_RECORD);
  EXPECT_EQ(Ring(bobScreen).mode, REWIND_PLAYBACK);
}

TEST_F(NetworkTurns, TheTurnPlaysLiveStreamsChunksAndPassesAfterOneAcknowledgementPerMember) {
  StartGame();
  Var("currentPlayer")->SetInt(0);
  ASSERT_TRUE(FramesUntil([&] { return annTurn.networkGameStarted && bobTurn.networkGameStarted; }));
  // Player 0's turn begins once both acknowledged; 103 clears the hand-over.
  ASSERT_TRUE(FramesUntil([&] { return Count(bobSeen, 103, kAnnId) == 1 && bobScreen->table->networkPlay == 0; }));
  EXPECT_EQ(Ring(screen).mode, REWIND_RECORD);
  EXPECT_EQ(screen->table->networkPlay, 0);

  // Ann plays 20 frames: chunk 0 is whole and goes to Bob, who plays it back.
  Record(Ring(screen), 20);
  ASSERT_TRUE(FramesUntil([&] { return Ring(bobScreen).highestFrame == 15; }));
  EXPECT_GE(Ring(bobScreen).getFrameCount(), 15);
  ASSERT_EQ(annChunks.size(), 1u);
  EXPECT_EQ(annChunks[0][0], 0);
  EXPECT_EQ(annChunks[0][2], 15);

  // The rules pass the turn: Ann files and sends the rest and ends her turn.
  Var("currentPlayer")->SetInt(1);
  Frame(false);
  EXPECT_TRUE(bobTurn.networkWaitForAcks) << "Bob's turn waits for the acknowledgements";
  ASSERT_TRUE(FramesUntil([&] { return Count(annSeen, 103, kBobId) == 1; }));
  EXPECT_EQ(Count(annSeen, 104, kAnnId), 1) << "Ann's turn ended once";
  ASSERT_EQ(annChunks.size(), 2u) << "the final partial chunk";
  EXPECT_EQ(annChunks[1][0], 1);
  EXPECT_EQ(annChunks[1][2], 5);
  // Bob went live only after one 105 of each member.
  size_t started = 0, acks = 0, acksBefore = 0;
  for (size_t i = 0; i < bobSeen.size(); ++i) {
    if (bobSeen[i].type == 103 && bobSeen[i].sender == kBobId) started = i;
  }
  for (size_t i = 0; i < bobSeen.size(); ++i) {
    if (bobSeen[i].type != 105) continue;
    ++acks;
    if (i < started) ++acksBefore;
  }
  EXPECT_GT(started, 0u);
  EXPECT_EQ(acksBefore, 4u) << "two at the first hand-over, two at this one";
  EXPECT_EQ(acks, 4u);
  EXPECT_EQ(Ring(bobScreen).mode, REWIND_RECORD) << "Bob plays live";
}

TEST_F(NetworkTurns, AMemberLeavingEndsTheGameOnTheOther) {
  StartGame();
  ASSERT_TRUE(FramesUntil([&] { return annTurn.networkGameStarted && bobTurn.networkGameStarted; }));
  screen->tail.clear();
  bob->LeaveLobby();
  ASSERT_TRUE(FramesUntil([&] { return ann->members.size() == 1; }));
  EXPECT_EQ(Count(annSeen, 11, kBobId), 1);
  EXPECT_NE(std::find(screen->tail.begin(), screen->tail.end(), "instant_end_game"), screen->tail.end());
}

TEST_F(NetworkTurns, HostileChunksAndStrangersAreDropped) {
  StartGame();
  ASSERT_TRUE(FramesUntil([&] { return annTurn.networkGameStarted && bobTurn.networkGameStarted; }));
  // Ann's turn is being played: Bob takes Ann's chunks.
  Var("currentPlayer")->SetInt(0);
  ASSERT_TRUE(FramesUntil([&] { return bobScreen->table->networkPlay == 0 && Count(bobSeen, 103, kAnnId) == 1; }));
  const int32_t frames = Ring(bobScreen).getFrameCount();
  struct Case {
    int32_t chunk, n, bytes, frames;
    const char* what;
  };
  const Case cases[] = {
      {0, 5000, 8, 15, "byte count past the end"},  {0, -4, 8, 15, "negative byte count"},
      {1000000, 8, 8, 15, "chunk far ahead"},       {-1, 8, 8, 15, "negative chunk"},
      {0, 8, 8, 400, "frame count beyond a chunk"},
  };
  for (const Case& c : cases) {
    SendChunk(*ann, c.chunk, c.n, c.bytes, c.frames);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Ring(bobScreen).highestFrame, 0) << c.what;
    EXPECT_EQ(Ring(bobScreen).getFrameCount(), frames) << c.what;
  }
  // A stranger's packet: Cid is no member, so nothing of it is handled.
  auto cid = store::BrokerClient::Connect(broker.Address(), 1003, "Cid");
  ASSERT_TRUE(cid != nullptr);
  DataStream ready;
  ready.writeInt32(104);
  const int32_t length = ready.compress();
  cid->SendP2PPacket(store::CSteamID(kBobId), ready.getPacked().data(), static_cast<uint32_t>(length),
                     store::k_EP2PSendReliable, 0);
  const size_t before = bobSeen.size();
  for (int i = 0; i < 20; ++i) Frame();
  for (size_t i = before; i < bobSeen.size(); ++i) EXPECT_NE(bobSeen[i].sender, 1003u);
  EXPECT_EQ(bobScreen->table->networkPlay, 0);
}

TEST_F(NetworkTurns, AFinalSendOf30FramesSendsTwoChunksAndOf31AThirdOfOneFrame) {
  StartGame();
  for (int32_t recorded : {30, 31}) {
    annChunks.clear();
    annTurn.networkChunksSent = 0;
    cPhysicsRecord& ring = Ring(screen);
    ring.clear();
    ring.setMode(REWIND_RECORD);
    Record(ring, recorded);
    ring.setMode(REWIND_IDLE);
    screen->SendRecordChunks(true);
    std::vector<std::vector<int32_t>> indices;
    for (const auto& chunk : annChunks) indices.push_back({chunk[0], chunk[2]});
    if (recorded == 30) {
      EXPECT_EQ(indices, (std::vector<std::vector<int32_t>>{{0, 15}, {1, 15}}));
    } else {
      EXPECT_EQ(indices, (std::vector<std::vector<int32_t>>{{0, 15}, {1, 15}, {2, 1}}));
    }
    for (const auto& chunk : annChunks) EXPECT_GT(chunk[1], 0) << "no empty chunk";
  }
}

TEST_F(NetworkTurns, TheFirstSecondAfterTheStartRunsNoTurnLogic) {
  StartGame();
  menuLog.clear();
  screen->OnMessage("networkStart");
  kernel->m_clock->SetFrameTime(1.0);
  for (int i = 0; i < 10; ++i) screen->NextPlayer();
  EXPECT_EQ(annTurn.networkReadyCount, 0);
  EXPECT_TRUE(menuLog.empty());
  for (int i = 0; i < 3; ++i) screen->NextPlayer();
  EXPECT_EQ(annTurn.networkReadyCount, 1) << "the owner's ready call after the delay";
  EXPECT_FALSE(menuLog.empty());
  EXPECT_EQ(menuLog.back(), "menu.msg:updateNetwork");
}

TEST_F(NetworkTurns, TheInfoLinesMarkTheLocalAndTheCurrentPlayer) {
  StartGame();
  auto* info = Add<cDialogText>("network_info");
  auto* label = Add<cDialogText>("ingame_next_player_label");
  Add("ingame_next_player");
  Add("ingame_button_callhelp", false);
  annTurn.networkGameStarted = true;
  annTurn.networkLastPlayer = 0;
  Var("currentPlayer")->SetInt(0);
  Var("DMD_BALL_SCORE")->SetInt(12345);
  Var("options_dmd_separator")->SetString(",");
  screen->NextPlayer();
  EXPECT_EQ(WideToUtf8(info->GetLiteralText()), "^4^2Ann : 12,345\n^0Bob : 0");
  EXPECT_EQ(WideToUtf8(label->GetLiteralText()), "Your turn\nPlease launch your ball");
  EXPECT_TRUE(Shown("ingame_button_callhelp"));
  Var("currentPlayer")->SetInt(1);
  annTurn.networkLastPlayer = 1;
  screen->NextPlayer();
  EXPECT_EQ(WideToUtf8(label->GetLiteralText()), "Bob's turn");
  EXPECT_FALSE(Shown("ingame_button_callhelp"));
}

TEST_F(NetworkTurns, TheFlipperCodeRunsOnlyOnTheLocalTurnWithTheHudShown) {
  StartGame();
  cDialog* hud = Add("ingame");
  auto code15 = [this] {
    screen->refreshed.clear();
    screen->flipperCallCount = 0;
    screen->OnFlipperCallback();
    return std::find(screen->refreshed.begin(), screen->refreshed.end(), 15) != screen->refreshed.end();
  };
  Var("currentPlayer")->SetInt(0);
  EXPECT_TRUE(code15()) << "Ann's turn";
  Var("currentPlayer")->SetInt(1);
  EXPECT_FALSE(code15()) << "Bob's turn";
  Var("currentPlayer")->SetInt(0);
  hud->SetVisible(false, true);
  EXPECT_FALSE(code15()) << "the HUD hidden";
}

TEST_F(NetworkTurns, ALonelyOwnerCountsItselfButStartsNothing) {
  ann->CreateLobby(2);
  ASSERT_TRUE(PumpUntil([&] { return ann->state == 1 && ann->members.size() == 1; }));
  screen->GetModes().networkMode = 1;
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(annTurn.networkReadyCount, 1);
  EXPECT_EQ(Count(annSeen, 101, kAnnId), 1);
  EXPECT_FALSE(annTurn.networkGameStarted);
  EXPECT_EQ(Count(annSeen, 102, kAnnId), 0);
}

}  // namespace
}  // namespace zqv::testsupport
