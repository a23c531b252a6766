// libFuzzer over the debug server's request reader: the input is what a
// client sends, served through a socket pair whose far end closes after
// it. The header, its path, the query and the file name come out of it;
// the header keeps its cap and the name stays inside "webdebug". Clang
// builds only (ZQV_FUZZ); see fuzz/README.md.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/debug_listener.h"
#include "online/http_request.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  // What does not fit the pair's buffer is dropped, as a client cut short.
  size_t sent = 0;
  while (sent < size) {
    ssize_t n = send(ends[1], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(ends[1]);

  cDebugConnection connection(ends[0]);
  std::string header = ReadRequestHeader(&connection);
  if (header.size() > kMaxRequestHeader || header.empty() || header.back() != '\0') std::abort();
  std::string path = ParseRequestPath(header);
  HttpParameters parameters = ParseHttpRequest(path);
  if (parameters.empty()) std::abort();
  std::string name;
  if (BuildDebugFileName(parameters.front().first, &name)) {
    if (name.size() > kMaxDebugFileName || name.rfind("webdebug", 0) != 0) std::abort();
    if (name.find("/../") != std::string::npos || name.find("\\..\\") != std::string::npos) std::abort();
  }
  return 0;
}
