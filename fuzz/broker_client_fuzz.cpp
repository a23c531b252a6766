// The store stand-in's client reading what the broker sends: the input is
// the bytes of any number of frames (replies, lobby events, chat, packets),
// fed to a client without a socket in two pieces (the first byte says where
// to cut). Then what it kept is read as the game reads it: every session
// asked for is accepted, every packet and chat entry announced is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/store_broker_client.h"
#include "platform/store_client.h"
#include "platform/store_dispatch.h"
#include "platform/store_protocol.h"

namespace store = zqv::platform::store;

namespace {

struct Reader {
  explicit Reader(store::BrokerClient* client) : client(client) {}
  void OnSession(store::P2PSessionRequest_t* request) { client->AcceptP2PSessionWithUser(request->remote); }
  void OnChat(store::LobbyChatMsg_t* message) { chats.emplace_back(message->lobby, message->chatId); }

  store::BrokerClient* client;
  std::vector<std::pair<uint64_t, uint32_t>> chats;
  store::CCallback<Reader, store::P2PSessionRequest_t> session{this, &Reader::OnSession, client};
  store::CCallback<Reader, store::LobbyChatMsg_t> chat{this, &Reader::OnChat, client};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::unique_ptr<store::BrokerClient> client = store::BrokerClient::Detached(1001);
  Reader reader(client.get());
  const size_t cut = 1 + (size > 1 ? data[0] % (size - 1) : 0);
  if (client->Feed(data + 1, cut - 1)) client->Feed(data + cut, size - cut);
  store::RunCallbacks();

  std::vector<uint8_t> buffer(store::wire::kMaxPacketBytes);
  for (int32_t channel = 0; channel < 4; ++channel) {
    uint32_t available = 0;
    while (client->IsP2PPacketAvailable(&available, channel)) {
      if (available > buffer.size()) std::abort();
      uint32_t length = 0;
      store::CSteamID from;
      if (!client->ReadP2PPacket(buffer.data(), available, &length, &from, channel)) break;
      if (length > available) std::abort();
    }
  }
  char text[store::wire::kMaxChatBytes];
  for (const auto& [lobby, id] : reader.chats) {
    store::CSteamID user;
    int32_t type = 0;
    const int32_t n =
        client->GetLobbyChatEntry(store::CSteamID(lobby), static_cast<int32_t>(id), &user, text, sizeof(text), &type);
    if (n > static_cast<int32_t>(sizeof(text))) std::abort();
  }
  return 0;
}
