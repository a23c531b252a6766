#include "fs/remote_data.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fs/mem_file.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "platform/socket.h"

namespace zqv {

namespace {

// The data size is 32-bit; larger replies are refused.
constexpr int64_t kMaxBodyBytes = INT32_MAX - 1;
// Bodies are read in pieces, so a huge announced length costs nothing until
// the bytes really arrive.
constexpr int32_t kBodyPiece = 1 << 20;

// Where loading by URL checks the network (a test points it elsewhere).
struct sProbeAddress : iKernelApplicationPart {
  std::mutex lock;
  std::string address;
};

sProbeAddress& Probe() { return GetKernel()->GetApplicationPart<sProbeAddress>(); }

// The HTTP client's failures go to standard output, not the engine log.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool SameLetters(const std::string& text, const char* word) { return strcasecmp(text.c_str(), word) == 0; }

// "Name: value" split at the first colon, the value without the blanks
// around it. Header names are not case-sensitive, so callers compare them
// with SameLetters.
bool SplitHeader(const std::string& line, std::string& name, std::string& value) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  name = line.substr(0, colon);
  const size_t first = line.find_first_not_of(" \t", colon + 1);
  const size_t last = line.find_last_not_of(" \t");
  value = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
  return true;
}

// The code of a status line "HTTP/x.y nnn reason", or 0 when the line is not
// one.
int32_t StatusCode(const std::string& line) {
  if (!StartsWith(line, "HTTP/")) return 0;
  const size_t space = line.find(' ');
  if (space == std::string::npos || line.size() < space + 4) return 0;
  int32_t code = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  if (line.size() > space + 4 && line[space + 4] != ' ') return 0;
  return code;
}

// The server's text made safe to print: control bytes become '?', and a
// runaway line is cut.
std::string Printable(const std::string& text) {
  std::string out = text.substr(0, 200);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

// One CR LF terminated line, without the CR LF; false when the connection
// closed or timed out before the line ended.
bool ReadLine(cSocket& socket, std::string& line) {
  std::vector<char> received = socket.ReceiveLine();
  line.assign(received.data(), received.size() - 1);
  if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
  line.resize(line.size() - 2);
  return true;
}

// Appends exactly count bytes; false when fewer arrived.
bool ReadExactly(cSocket& socket, int64_t count, std::vector<char>& data) {
  while (count > 0) {
    int32_t want = static_cast<int32_t>(std::min<int64_t>(count, kBodyPiece));
    int32_t got = 0;
    std::unique_ptr<char[]> piece = socket.ReceiveBytes(want, &got);
    data.insert(data.end(), piece.get(), piece.get() + got);
    if (got < want) return false;
    count -= got;
  }
  return true;
}

// A byte that would end or split the request line or the Host line: a
// control character, a space or DEL. A URL holding one is refused whole,
// so a link list cannot add header lines or a second request.
bool HasRequestBreakingByte(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

// "host", "host:port" or "[v6 address]:port".
bool SplitHost(const std::string& text, std::string& host, int32_t& port) {
  host = text;
  port = cRemoteData::kDefaultPort;
  std::string portText;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      portText = text.substr(close + 2);
    }
  } else {
    size_t colon = text.find(':');
    if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
      host = text.substr(0, colon);
      portText = text.substr(colon + 1);
    }
  }
  if (portText.empty()) return true;
  char* end = nullptr;
  long value = std::strtol(portText.c_str(), &end, 10);
  if (*end != '\0' || value < 1 || value > 65535) return false;
  port = static_cast<int32_t>(value);
  return true;
}

}  // namespace

cRemoteData::cRemoteData(const std::string& url) { Fetch(url); }

cRemoteData::cRemoteData(const std::string& url, const std::string& name) : m_name(name) {
  Fetch(url);
  if (m_hasData) cFileMan_MemData::Register(m_name, m_data.data(), GetSize());
}

cRemoteData::~cRemoteData() {
  // The memory file points into our buffer: it must not outlive it.
  if (!m_name.empty() && m_hasData) cFileMan_MemData::UnregisterBytes(m_name, m_data.data());
}

void cRemoteData::Fetch(const std::string& url) {
  m_data.clear();
  m_hasData = false;
  m_answered = false;
  bool post = false;
  size_t skip = 0;
  if (StartsWith(url, "http://")) {
    skip = 7;
  } else if (StartsWith(url, "http-post://")) {
    skip = 12;
    post = true;
  } else if (StartsWith(url, "https://") || StartsWith(url, "https-post://")) {
    // Sending these in the clear would hand their contents to anyone on
    // the way; without TLS they are not fetched at all.
    XLog(LOG_ERROR, "cRemoteData", "https is not supported, not fetched [%s]", url.c_str());
    return;
  } else {
    return;
  }

  std::string rest = url.substr(skip);
  if (HasRequestBreakingByte(rest)) {
    XLog(LOG_ERROR, "cRemoteData", "URL holds a control character or a space, not fetched [%s]",
         Printable(url).c_str());
    return;
  }
  size_t slash = rest.find('/');
  std::string hostText = slash == std::string::npos ? rest : rest.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  std::string query;
  size_t mark = path.find('?');
  if (mark != std::string::npos) {
    query = path.substr(mark + 1);
    path.erase(mark);
  }
  post = post && !query.empty();
  // "GET ?" is no request target; a URL without a path asks for the root.
  if (path.empty()) path = "/";

  std::string request;
  if (post) {
    request = "POST " + path + " HTTP/1.1\r\nHost: " + hostText +
              "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(query.size()) +
              "\r\n\r\n" + query;
  } else {
    request = "GET " + path + "?" + query + " HTTP/1.1\r\nHost: " + hostText +
              "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n";
  }

  std::string host;
  int32_t port = kDefaultPort;
  if (!SplitHost(hostText, host, port)) {
    Print("Address Error! <%s>\n", hostText.c_str());
    return;
  }
  cSocket socket(host.c_str(), port);
  if (socket.GetHandle() == -1) {
    socket.Close();
    return;
  }
  int32_t length = static_cast<int32_t>(request.size());
  int32_t sent = socket.Send(request.data(), length);
  if (sent != length) {
    Print("Send Error! <%d,%d>\n", sent, length);
    socket.Close();
    return;
  }

  ReadReply(socket);
  socket.Close();
}

void cRemoteData::ReadReply(cSocket& socket) {
  m_data.clear();
  m_hasData = false;
  m_answered = false;
  std::string statusLine;
  if (!ReadLine(socket, statusLine)) {
    Print("Header Error! <connection closed or timed out>\n");
    return;
  }
  m_answered = true;
  const int32_t status = StatusCode(statusLine);
  if (status < 200 || status > 299) {
    // An error page is not the resource asked for.
    Print("Status Error! <%s>\n", Printable(statusLine).c_str());
    return;
  }

  bool chunked = false;
  int64_t contentLength = -1;
  for (;;) {
    std::string line;
    if (!ReadLine(socket, line)) {
      Print("Header Error! <connection closed or timed out>\n");
      return;
    }
    if (line.empty()) break;
    std::string name, value;
    if (!SplitHeader(line, name, value)) continue;
    if (SameLetters(name, "Transfer-Encoding") && SameLetters(value, "chunked")) chunked = true;
    if (SameLetters(name, "Content-Length")) {
      const char* digits = value.c_str();
      char* end = nullptr;
      errno = 0;
      long long length = std::strtoll(digits, &end, 10);
      if (end == digits || errno != 0 || length < 0 || length > kMaxBodyBytes) {
        Print("Header Error! <Content-Length>\n");
        return;
      }
      contentLength = length;
    }
  }

  bool complete = ReadBody(socket, chunked, contentLength);
  if (!complete) {
    m_data.clear();
    return;
  }
  m_data.push_back('\0');
  m_hasData = true;
}

bool cRemoteData::ReadBody(cSocket& socket, bool chunked, int64_t contentLength) {
  if (chunked) {
    for (;;) {
      std::string line;
      char* end = nullptr;
      if (!ReadLine(socket, line)) {
        Print("Chunk Error! <connection closed or timed out>\n");
        return false;
      }
      unsigned long long size = std::strtoull(line.c_str(), &end, 16);
      if (end == line.c_str() || (*end != '\0' && *end != ';' && *end != ' ')) {
        Print("Chunk Error! <size line>\n");
        return false;
      }
      if (size == 0) return true;  // trailer headers are not read
      if (size > static_cast<unsigned long long>(kMaxBodyBytes) ||
          static_cast<int64_t>(m_data.size() + size) > kMaxBodyBytes) {
        Print("Chunk Error! <too large>\n");
        return false;
      }
      size_t before = m_data.size();
      if (!ReadExactly(socket, static_cast<int64_t>(size), m_data)) {
        Print("Receive Error! <%lld,%lld>\n", static_cast<long long>(m_data.size() - before),
              static_cast<long long>(size));
        return false;
      }
      if (!ReadLine(socket, line) || !line.empty()) {
        Print("Chunk Error! <chunk end>\n");
        return false;
      }
    }
  }
  if (contentLength >= 0) {
    if (!ReadExactly(socket, contentLength, m_data)) {
      Print("Receive Error! <%lld,%lld>\n", static_cast<long long>(m_data.size()),
            static_cast<long long>(contentLength));
      return false;
    }
    return true;
  }
  // Neither: the body runs until the server closes the connection.
  char piece[1000];
  for (;;) {
    int32_t n = socket.Receive(piece, sizeof(piece));
    if (n == 0) return true;
    if (n < 0) {
      Print("Receive Error! <connection failed or timed out>\n");
      return false;
    }
    if (static_cast<int64_t>(m_data.size()) + n > kMaxBodyBytes) {
      Print("Receive Error! <too large>\n");
      return false;
    }
    m_data.insert(m_data.end(), piece, piece + n);
  }
}

void SetInternetProbeAddress(const std::string& url) {
  sProbeAddress& probe = Probe();
  std::lock_guard<std::mutex> guard(probe.lock);
  probe.address = url;
}

std::string GetInternetProbeAddress() {
  sProbeAddress& probe = Probe();
  std::lock_guard<std::mutex> guard(probe.lock);
  return probe.address;
}

bool IsInternetReachable() {
  std::string address = GetInternetProbeAddress();
  if (address.empty()) return false;
  cRemoteData probe(address);
  // Any reply counts, an error status too: something out there answered.
  return probe.Answered();
}

}  // namespace zqv
