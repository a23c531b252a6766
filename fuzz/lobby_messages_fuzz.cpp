// libFuzzer over a received lobby message: unpacked as a packet or lobby
// chat would be, then dispatched as sent by another user or the local one
// (the first byte picks), with the offline store and no lobby.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fs/data_stream.h"
#include "online/steam_network.h"
#include "platform/store_api.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static CSteamNetwork* network = new CSteamNetwork(StoreServices::Process());
  const bool local = (data[0] & 1) != 0;
  std::vector<uint8_t> packed(data + 1, data + size);
  DataStream message;
  if (!CSteamNetwork::UnpackMessage(std::move(packed), &message)) return 0;
  const CSteamNetwork::CSteamID sender = local ? platform::store::User()->GetSteamID() : CSteamNetwork::CSteamID(77);
  network->HandleMessage(sender, message, (data[0] & 2) != 0);
  return 0;
}
