// libFuzzer over the loopback broker's frame reader and request handling:
// the bytes arrive from one client without a socket, split where the first
// byte says, so frames also come in pieces.
#include <cstddef>
#include <cstdint>

#include "platform/store_broker.h"

using namespace zqv::platform::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t split = data[0] % (size);
  ++data;
  --size;
  StoreBroker broker;
  const int32_t other = broker.AddDetachedClient();
  const int32_t client = broker.AddDetachedClient();
  if (broker.Feed(client, data, split < size ? split : size) && split < size) {
    broker.Feed(client, data + split, size - split);
  }
  // The other client goes on being served.
  broker.Feed(other, data, size);
  return 0;
}
