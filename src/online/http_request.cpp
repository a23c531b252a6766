#include "online/http_request.h"

#include <cstring>

#include "online/debug_listener.h"
#include "platform/socket.h"

namespace zqv {

std::string ReadRequestHeader(cDebugConnection* connection) {
  std::string header;
  if (connection == nullptr) return header;
  cSocket* socket = connection->GetSocket();
  // Each line brings its 0 byte: room for one content byte needs two.
  while (header.size() + 2 <= kMaxRequestHeader) {
    std::vector<char> line = socket->ReceiveLine(kMaxRequestHeader - header.size() - 1);
    header.append(line.data(), line.size());
    if (line.size() == 1 || line[0] == '\r') break;
  }
  return header;
}

std::string ParseRequestPath(const std::string& header) {
  // The request line: up to the first 0 byte the header holds.
  const char* line = header.c_str();
  const char* space = std::strchr(line, ' ');
  if (space == nullptr) return std::string();
  const char* start = space + 1;
  // A line without a version ends in CR LF, which is no part of the path.
  size_t length = std::strcspn(start, " \r\n");
  std::string path(start, length);
  if (path == "/") path = "/index.html";
  return path;
}

HttpParameters ParseHttpRequest(const std::string& path) {
  HttpParameters parameters;
  size_t question = path.find('?');
  parameters.emplace_back(path.substr(0, question), std::string());
  if (question == std::string::npos) return parameters;
  std::string query = path.substr(question + 1);
  if (query.find('&') == std::string::npos) return parameters;
  size_t start = 0;
  for (;;) {
    size_t end = query.find('&', start);
    std::string piece = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t equals = piece.find('=');
    if (equals == std::string::npos) {
      parameters.emplace_back(piece, std::string());
    } else {
      parameters.emplace_back(piece.substr(0, equals), piece.substr(equals + 1));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parameters;
}

bool BuildDebugFileName(const std::string& path, std::string* name) {
  static const char kPrefix[] = "webdebug";
  if (sizeof(kPrefix) - 1 + path.size() > kMaxDebugFileName) return false;
  // Either separator: the file layer reads both alike.
  size_t start = 0;
  for (;;) {
    size_t end = path.find_first_of("/\\", start);
    if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  *name = kPrefix + path;
  return true;
}

}  // namespace zqv
