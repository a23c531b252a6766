// The URL loader's reply reader: the input is what a server sends back
// (status line, headers, body in any transfer form), served through a
// socket pair whose far end closes after it. The data it keeps is never
// more than arrived.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fs/remote_data.h"
#include "platform/socket.h"
#include "socket_pair_input.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t sent = 0;
  const int handle = SocketPairInput(data, size, &sent);
  if (handle < 0) return 0;
  cSocket socket;
  socket.SetHandle(handle);
  // The reader prints its failures: keep the run's output short.
  static std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  cRemoteData reply;
  reply.ReadReply(socket);
  socket.Close();
  if (reply.GetData() != nullptr && (reply.GetSize() > sent || reply.GetData()[reply.GetSize()] != '\0')) std::abort();
  return 0;
}
