// The debug server's reading of an HTTP request: the header, the path of
// its request line, the path's query parameters and the content file name
// the path asks for. All of it is outside input.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zqv {

class cDebugConnection;

// (key, value) pairs: first the path without its query (empty value), then
// one pair per query parameter.
using HttpParameters = std::vector<std::pair<std::string, std::string>>;

// The header holds at most this many bytes; the rest of a longer one stays
// unread and the request is answered from what was read.
constexpr size_t kMaxRequestHeader = 16384;
// "webdebug" and the path must fit a 256-byte name with its final 0.
constexpr size_t kMaxDebugFileName = 255;

// The header built line by line: each line's bytes and a 0 byte, until a
// line that begins with CR (the empty line that ends the header), an empty
// line (the peer closed) or the size cap.
class cRequestHeader {
 public:
  // Bytes the next line may hold (without its 0 byte); 0 once the header
  // is whole.
  size_t LineRoom() const;
  // Appends one line; true when the header is whole now.
  bool AddLine(const char* bytes, size_t size);
  // Splits received bytes into lines, as a line reader would receive them:
  // up to CR LF or LineRoom bytes; closed means no more bytes come, so
  // what is left is the last line. Takes the bytes it used off the front.
  bool AddBytes(std::string& bytes, bool closed);
  bool Complete() const { return m_complete; }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
  bool m_complete = false;
};

// Lines, each with its final 0 byte, until the empty line that ends the
// header, the peer's close or the size cap. Waits for the peer (up to the
// socket's transfer time-out).
std::string ReadRequestHeader(cDebugConnection* connection);
// The request line's second word ("/" becomes "/index.html"); the method
// is not looked at. The line ends at the header's first 0 byte or CR LF.
std::string ParseRequestPath(const std::string& header);
// Parameters only when the query holds at least one "&".
HttpParameters ParseHttpRequest(const std::string& path);
// "webdebug" followed by the path; false, and nothing in name, for a path
// too long for the name or with a ".." component.
bool BuildDebugFileName(const std::string& path, std::string* name);

}  // namespace zqv
