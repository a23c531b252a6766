// The first int32 of every lobby and peer-to-peer message of the store
// network. The numbers are fixed: peers of other builds send them.
#pragma once

#include <cstdint>

namespace zqv {

enum eLobbyMessage : int32_t {
  LOBBY_MESSAGE_CHAT = 0,              // a member's chat text
  LOBBY_MESSAGE_KICK = 1,              // the owner removes a member (int64 id)
  LOBBY_MESSAGE_REFRESH = 2,           // the owner's lobby screen is shown again
  LOBBY_MESSAGE_SYSTEM_TEXT = 3,       // a chat line from the owner
  LOBBY_MESSAGE_NEW_OWNER = 4,         // a member made owner (int64 id); it answers with a refresh
  LOBBY_MESSAGE_SETTINGS_CHANGED = 5,  // the owner changed the lobby data: read it again
  LOBBY_MESSAGE_START = 6,             // the owner starts the handshake
  LOBBY_MESSAGE_HELLO = 7,             // handshake: the sender reached this peer
  LOBBY_MESSAGE_ALL_REACHED = 8,       // handshake: the sender reached every peer
  LOBBY_MESSAGE_GAME_START = 9,        // the owner starts the game: load the table
  LOBBY_MESSAGE_READY = 10,            // the sender is ready
  LOBBY_MESSAGE_MEMBER_LEFT = 11,      // made on this machine for a member that has gone
};

}  // namespace zqv
