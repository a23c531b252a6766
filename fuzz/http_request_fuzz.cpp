// libFuzzer over the debug server's request reader: the input is what a
// client sends, served through a socket pair whose far end closes after
// it. The header, its path, the query and the file name come out of it;
// the header keeps its cap and the name stays inside "webdebug". libFuzzer
// with clang (ZQV_FUZZ), a replay program otherwise; see fuzz/README.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/debug_listener.h"
#include "online/http_request.h"
#include "socket_pair_input.h"

using namespace zqv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t sent = 0;
  const int handle = SocketPairInput(data, size, &sent);
  if (handle < 0) return 0;
  cDebugConnection connection(handle);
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
