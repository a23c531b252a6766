// The turns of a network game: the per-frame turn logic, the in-game
// messages between the lobby's members (types 11, 100-105) and the
// streaming of the current player's physics record to the others. The
// screen's NextPlayer, OnNetworkMessage and SendRecordChunks run it on the
// screen's turn state.
#pragma once

#include <cstdint>

namespace zqv {

class c_pinballtable;
class DataStream;

class cNetworkTurns {
 public:
  // The local player's position in the lobby; -1 without the component.
  static int32_t GetLocalPlayerIndex(const c_pinballtable& s);
  static void NextPlayer(c_pinballtable& s);
  static void OnNetworkMessage(c_pinballtable& s, uint64_t senderId, DataStream& message, bool viaPeerToPeer);
  // The record's finished chunks not yet sent; final: also the last,
  // partial one.
  static void SendRecordChunks(c_pinballtable& s, bool final);
  // This machine's turn is over: the record filed and sent, 104 to all.
  static void EndLocalNetworkTurn(c_pinballtable& s);

 private:
  static void SendNetworkMessage(c_pinballtable& s, int32_t type, bool toOwner = false);
};

}  // namespace zqv
