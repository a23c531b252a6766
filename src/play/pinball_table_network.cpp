// The turns of a network game: the per-frame turn logic, the in-game
// messages between the lobby's members and the streaming of the current
// player's physics record to the others.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fs/data_stream.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/number_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/lobby_message_types.h"
#include "online/steam_network.h"
#include "play/internal/game_modes.h"
#include "play/internal/menu_return.h"
#include "play/internal/network_turns.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "script/event_base.h"
#include "script/script_rewind.h"
#include "table/table.h"
#include "tablephy/physics_rewind.h"
#include "tablephy/record_chunk.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

constexpr const char* kTag = "c_pinballtable";

enum : int32_t {
  kRecordChunk = 100,
  kReady = 101,
  kGameStarts = 102,
  kTurnStarts = 103,
  kTurnEnded = 104,
  kAcknowledge = 105,
};

// The turn logic waits at most this much of a frame's time off the delay.
constexpr float kMaxDelayStep = 0.1f;

void SetLabel(const char* name, const std::string& text) {
  if (auto* label = static_cast<cDialogText*>(FindControl(name, DIALOG_TYPE_TEXT))) label->SetTextUtf8(text);
}

// The smaller of the record's frame count and its frame entries.
int32_t RecordedFrames(const cPhysicsRecord& ring) { return std::min(ring.highestFrame, ring.getFrameCount()); }

}  // namespace

void c_pinballtable::AttachNetwork(CSteamNetwork* component) {
  network = component;
  if (component == nullptr) return;
  std::shared_ptr<bool> alive = m_menuReturn->Alive();
  cXScopedLock guard(component->GetLock());
  component->AddMessageHandler([this, alive](platform::store::CSteamID sender, DataStream& message, bool viaP2P) {
    // The screen outlives no handler call: once it is gone nothing runs.
    if (!*alive) return false;
    OnNetworkMessage(sender.id, message, viaP2P);
    return true;
  });
}

int32_t c_pinballtable::GetLocalPlayerIndex() { return cNetworkTurns::GetLocalPlayerIndex(*this); }

int32_t cNetworkTurns::GetLocalPlayerIndex(const c_pinballtable& s) {
  return s.network != nullptr ? s.network->localIndex : -1;
}

void c_pinballtable::NextPlayer() { cNetworkTurns::NextPlayer(*this); }

void c_pinballtable::SendRecordChunks(bool final) { cNetworkTurns::SendRecordChunks(*this, final); }

void c_pinballtable::OnNetworkMessage(uint64_t sender, DataStream& message, bool viaPeerToPeer) {
  cNetworkTurns::OnNetworkMessage(*this, sender, message, viaPeerToPeer);
}

void cNetworkTurns::SendNetworkMessage(c_pinballtable& s, int32_t type, bool toOwner) {
  if (s.network == nullptr) return;
  DataStream message;
  message.writeInt32(static_cast<uint32_t>(type));
  if (toOwner) {
    s.network->SendToOwner(message);
  } else {
    s.network->SendToPeers(message);
  }
}

void cNetworkTurns::NextPlayer(c_pinballtable& s) {
  if (s.tableLoaded != 0 || s.GetModes().networkMode != 1 || s.network == nullptr || s.variables == nullptr) return;
  sNetworkTurnState& turn = *s.networkTurn;
  if (turn.networkStartDelay > 0.0f) {
    const float elapsed = s.clock != nullptr ? s.clock->GetElapsedTime() : 0.0f;
    turn.networkStartDelay -= std::min(std::max(elapsed, 0.0f), kMaxDelayStep);
    return;
  }
  cXScopedLock guard(s.network->GetLock());
  if (!turn.networkGameStarted) {
    ShowControl("ingame_next_player", false);
    if (turn.networkReadyCount == 0 && s.network->IsLobbyOwner()) {
      SendNetworkMessage(s, kReady);
      turn.networkReadyCount = 1;  // the owner counts itself
    }
  } else {
    const int32_t p = s.variables->Get("currentPlayer")->GetInt();
    const int32_t local = s.GetLocalPlayerIndex();
    const std::vector<CSteamNetwork::Member>& members = s.network->members;
    ShowControl("ingame_next_player", s.variables->Get("eManualBallOut")->GetInt() != 0);
    if (p >= 0 && p < static_cast<int32_t>(members.size()) && p < c_pinballtable::kPlayers) {
      s.playerBallScore[static_cast<size_t>(p)] = s.variables->Get("DMD_BALL_SCORE")->GetInt();
      if (p != local) {
        SetLabel("ingame_next_player_label", s.playerName[static_cast<size_t>(p)] + "'s turn");
        ShowControl("ingame_button_callhelp", false);
      } else {
        SetLabel("ingame_next_player_label", "Your turn\nPlease launch your ball");
        ShowControl("ingame_button_callhelp", true);
      }
    }
    if (FindControl("network_info", DIALOG_TYPE_TEXT) != nullptr) {
      const std::string separator = s.variables->Get("options_dmd_separator")->GetString();
      std::string info;
      for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0) info += "\n";
        info += static_cast<int32_t>(i) == local ? "^4" : "^0";
        if (static_cast<int32_t>(i) == p) info += "^2";
        const int32_t score = i < s.playerBallScore.size() ? s.playerBallScore[i] : 0;
        info += s.network->GetPersonaName(members[i].id) + " : " + FormatNumberGrouped(score, 1, separator);
      }
      SetLabel("network_info", info);
    }

    cPhysicsRecord* ring = s.table != nullptr ? s.table->replayRing : nullptr;
    if (p != turn.networkLastPlayer) {
      if (local == turn.networkLastPlayer) EndLocalNetworkTurn(s);
      if (local == p) turn.networkWaitForAcks = true;
      if (s.table != nullptr) s.table->onAction(TABLE_ACTION_REPLAY_PLAY, 0);
      turn.networkChunksSent = 0;
      turn.networkTurnChanged = true;
      turn.networkLastPlayer = p;
    }
    if (turn.networkWaitForAcks && turn.networkAckCount == static_cast<int32_t>(members.size())) {
      turn.networkWaitForAcks = false;
      if (s.table != nullptr) s.table->onAction(TABLE_ACTION_REPLAY_RECORD, 0);
      SendNetworkMessage(s, kTurnStarts);
    }
    if (s.table != nullptr && s.table->networkPlay != 0) {
      const bool playedOut = ring == nullptr || ring->currentFrame >= RecordedFrames(*ring);
      if (playedOut && !turn.networkAckSent && turn.networkTurnChanged) {
        SendNetworkMessage(s, kAcknowledge);
        turn.networkAckSent = true;
        turn.networkTurnChanged = false;
      }
    } else if (local == p) {
      SendRecordChunks(s, false);
    }
  }
  s.SendTo("menu", "updateNetwork");
}

void cNetworkTurns::EndLocalNetworkTurn(c_pinballtable& s) {
  if (cPhysicsRecord* ring = s.table != nullptr ? s.table->replayRing : nullptr) {
    if (ring->mode == REWIND_RECORD) ring->fileChunk(ring->currentFrame / ring->getFramesPerChunk());
    // Straight to idle: setMode would file the chunk a second time, over
    // the entries the first filing emptied.
    ring->mode = REWIND_IDLE;
  }
  SendRecordChunks(s, true);
  s.networkTurn->networkChunksSent = 0;
  SendNetworkMessage(s, kTurnEnded);
}

void cNetworkTurns::SendRecordChunks(c_pinballtable& s, bool final) {
  cPhysicsRecord* ring = s.table != nullptr ? s.table->replayRing : nullptr;
  if (ring == nullptr || s.network == nullptr) return;
  sNetworkTurnState& turn = *s.networkTurn;
  const int32_t n = ring->getFramesPerChunk();
  const int32_t recorded = RecordedFrames(*ring);
  const int32_t total = recorded / n + (final ? 1 : 0);
  if (total == turn.networkChunksSent) return;
  for (int32_t c = std::max(turn.networkChunksSent, 0); c < total; ++c) {
    int32_t frames = n;
    if (final && c == total - 1) {
      frames = recorded % n;
      if (frames == 0) continue;
    }
    const DataStream* chunk = ring->getChunk(c);
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t>& bytes = chunk != nullptr ? chunk->getPacked() : empty;
    DataStream message;
    message.writeInt32(kRecordChunk).writeInt32(static_cast<uint32_t>(c));
    message.writeInt32(static_cast<uint32_t>(bytes.size()));
    message.writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    message.writeInt32(static_cast<uint32_t>(frames));
    s.network->SendToPeers(message);
  }
  turn.networkChunksSent = total;
}

void cNetworkTurns::OnNetworkMessage(c_pinballtable& s, uint64_t senderId, DataStream& message, bool viaPeerToPeer) {
  if (s.network == nullptr) return;
  sNetworkTurnState& turn = *s.networkTurn;
  const platform::store::CSteamID sender(senderId);
  const bool fromLocal = sender == s.network->GetLocalUser();
  int32_t type = -1;
  message.readInt32(type);
  if (type == LOBBY_MESSAGE_MEMBER_LEFT) {
    // Made by this machine's component for a member that has just gone;
    // a member still in the lobby cannot end the game this way.
    if (viaPeerToPeer || s.network->IsMember(sender)) return;
    if (s.table != nullptr && s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0) {
      XMLEventBase* script = s.table->script;
      cScriptRecord* record = script != nullptr ? script->getScriptRecord() : nullptr;
      if (record != nullptr) {
        if (XMLEventBase_ReWind* entry = record->getCurrentEntry()) entry->capture(script, s.variables);
      }
      XLog(LOG_INFO, kTag, "A member left: the game ends.");
      s.SendToSelf("instant_end_game");
    }
    return;
  }
  if (type < kRecordChunk || type > kAcknowledge) return;
  // In-game messages travel peer to peer, from this machine or a member.
  if (!viaPeerToPeer || (!fromLocal && !s.network->IsMember(sender))) {
    XLog(LOG_INFO, kTag, "In-game message %d from a non-member refused.", type);
    return;
  }
  const bool fromOwner = sender == s.network->GetLobbyOwner();
  // The verbose log shows the exchange (the end-to-end test reads it).
  XLog(LOG_INFO, kTag, "In-game message %d from %s.", type, fromLocal ? "this machine" : "a member");
  switch (type) {
    case kRecordChunk: {
      const int32_t current = s.variables != nullptr ? s.variables->Get("currentPlayer")->GetInt() : -1;
      if (fromLocal || (s.table != nullptr && s.table->networkPlay != 0) || s.GetLocalPlayerIndex() == current) return;
      cPhysicsRecord* ring = s.table != nullptr ? s.table->replayRing : nullptr;
      sRecordChunk chunk;
      std::string why;
      if (!ReadRecordChunk(message, chunk, &why) || (ring != nullptr && !InstallRecordChunk(*ring, chunk, &why))) {
        XLog(LOG_INFO, kTag, "Record chunk %d dropped: %s.", chunk.chunk, why.c_str());
      }
      return;
    }
    case kReady:
      if (fromLocal) return;
      if (s.network->IsLobbyOwner()) {
        ++turn.networkReadyCount;
        if (turn.networkReadyCount == static_cast<int32_t>(s.network->members.size())) {
          SendNetworkMessage(s, kGameStarts);
          turn.networkReadyCount = 0;
        }
      } else if (fromOwner) {
        SendNetworkMessage(s, kReady, true);
      }
      return;
    case kGameStarts:
      if (!fromOwner) return;
      turn.networkLastPlayer = -1;
      turn.networkChunksSent = 0;
      ShowControl("ingame_network", false);
      s.SendToSelf("startNetworkGame");
      turn.networkGameStarted = true;
      if (s.table != nullptr) s.table->networkPlay = 1;
      turn.networkWaitForAcks = false;
      turn.networkTurnChanged = false;
      turn.networkAckSent = false;
      turn.networkAckCount = 0;
      return;
    case kTurnStarts:
      if (s.table != nullptr) s.table->networkPlay = 0;
      turn.networkAckSent = false;
      turn.networkAckCount = 0;
      return;
    case kTurnEnded:
      if (s.table != nullptr) s.table->networkPlay = 1;
      return;
    case kAcknowledge: ++turn.networkAckCount; return;
    default: return;
  }
}

}  // namespace zqv
