// The lobby's chat box.
#include "online/internal/lobby_chat.h"

#include <cstdio>

#include "kernel/clock.h"
#include "kernel/debug.h"
#include "online/steam_network.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// Pieces count characters: a UTF-8 sequence is never cut.
size_t PieceBytes(const std::string& text, size_t characters) {
  size_t at = 0;
  for (size_t count = 0; at < text.size() && count < characters; ++count) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

void ShowChatBox(const std::string& text) {
  if (cDialogBase* control = FindDialogText("network_chatbox")) control->SetTextUtf8(text);
}

}  // namespace

void cLobbyChat::AddChatLine(const std::string& text) {
  cXScopedLock guard(m_network.GetLock());
  sLocalTime now;
  GetLocalTime(&now);
  char prefix[32];
  std::snprintf(prefix, sizeof(prefix), "[%d:%02d] ", now.hour, now.minute);
  std::string line = prefix + text + "^0";
  while (!line.empty()) {
    const size_t bytes = PieceBytes(line, kChatPiece);
    chatLines.push_front(line.substr(0, bytes));
    line.erase(0, bytes);
  }
  UpdateChatBox();
}

void cLobbyChat::AddChatText(platform::store::CSteamID sender, const std::string& text) {
  cXScopedLock guard(m_network.GetLock());
  const std::string line = m_network.GetPersonaName(sender) + " : " + text;
  XLog(LOG_INFO, "CSteamNetwork", "Chat line: %s", line.c_str());
  AddChatLine(line);
}

void cLobbyChat::UpdateChatBox() {
  cXScopedLock guard(m_network.GetLock());
  while (chatLines.size() > kChatLines) chatLines.pop_back();
  std::string text;
  for (auto it = chatLines.rbegin(); it != chatLines.rend(); ++it) {
    if (!text.empty()) text += "\n";
    text += *it;
  }
  ShowChatBox(text);
}

void cLobbyChat::Clear() {
  chatLines.clear();
  ShowChatBox("");
}

}  // namespace zqv
