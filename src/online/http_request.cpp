#include "online/http_request.h"

#include <algorithm>
#include <cstring>

#include "online/debug_listener.h"
#include "platform/socket.h"

namespace zqv {

size_t cRequestHeader::LineRoom() const {
  // Each line brings its 0 byte: room for one content byte needs two.
  if (m_complete || m_text.size() + 2 > kMaxRequestHeader) return 0;
  return std::min(kMaxRequestHeader - m_text.size() - 1, cSocket::kMaxLineLength);
}

bool cRequestHeader::AddLine(const char* bytes, size_t size) {
  if (m_complete) return true;
  m_text.append(bytes, size);
  m_text.push_back('\0');
  m_complete = size == 0 || bytes[0] == '\r' || LineRoom() == 0;
  return m_complete;
}

bool cRequestHeader::AddBytes(std::string& bytes, bool closed) {
  size_t used = 0;
  while (!m_complete) {
    const size_t room = LineRoom();
    const size_t available = bytes.size() - used;
    const size_t end = bytes.find("\r\n", used);
    size_t length = 0;
    if (end != std::string::npos && end + 2 - used <= room) {
      length = end + 2 - used;
    } else if (available >= room) {
      length = room;
    } else if (closed) {
      length = available;
    } else {
      break;  // the line goes on in bytes yet to come
    }
    AddLine(bytes.data() + used, length);
    used += length;
  }
  bytes.erase(0, used);
  return m_complete;
}

std::string ReadRequestHeader(cDebugConnection* connection) {
  if (connection == nullptr) return std::string();
  cSocket* socket = connection->GetSocket();
  cRequestHeader header;
  while (!header.Complete()) {
    std::vector<char> line = socket->ReceiveLine(header.LineRoom());
    header.AddLine(line.data(), line.size() - 1);
  }
  return header.Text();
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
