// The lobby's chat box: the lines shown, newest first, each cut into pieces
// of a fixed number of characters, at most kChatLines kept.
#pragma once

#include <cstddef>
#include <list>
#include <string>

#include "platform/store_api.h"

namespace zqv {

class CSteamNetwork;

class cLobbyChat {
 public:
  static constexpr size_t kChatLines = 10;
  static constexpr size_t kChatPiece = 55;

  explicit cLobbyChat(CSteamNetwork& network) : m_network(network) {}

  // The line with the local time before it, in pieces, then the box shown.
  void AddChatLine(const std::string& text);
  // "name : text" of a member's chat.
  void AddChatText(platform::store::CSteamID sender, const std::string& text);
  // Drops the oldest lines past kChatLines and shows the rest.
  void UpdateChatBox();
  // Empties the lines and the box.
  void Clear();

  std::list<std::string> chatLines;

 private:
  CSteamNetwork& m_network;
};

}  // namespace zqv
