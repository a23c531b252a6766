// Loading by URL: a minimal HTTP/1.1 client that fetches one resource into
// memory, synchronously, on the calling thread.
//
// "http://host[:port]/path?query" is fetched with GET, "http-post://" with
// POST when the query is not empty. There is no TLS here, so "https://" and
// "https-post://" are refused rather than sent in the clear. Failures are
// printed to standard output; a reply cut short or timed out, or one whose
// status is not 2xx, gives no data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class cSocket;

class cRemoteData {
 public:
  // Nothing fetched yet.
  cRemoteData() = default;
  explicit cRemoteData(const std::string& url);
  // Fetches, then registers the data as a memory file under the name; the
  // name is removed again when this object goes.
  cRemoteData(const std::string& url, const std::string& name);
  ~cRemoteData();
  cRemoteData(const cRemoteData&) = delete;
  cRemoteData& operator=(const cRemoteData&) = delete;

  // The body with a 0 byte after it, or null when nothing was fetched.
  const char* GetData() const { return m_hasData ? m_data.data() : nullptr; }
  uint32_t GetSize() const { return m_hasData ? static_cast<uint32_t>(m_data.size() - 1) : 0; }
  // True when the server sent at least its status line, whatever the status.
  bool Answered() const { return m_answered; }

  void Fetch(const std::string& url);
  // The reply half of a fetch: status line, headers and body read from the
  // socket into the data (the socket is left open). Outside bytes: every
  // size in them is checked before it is used.
  void ReadReply(cSocket& socket);

  // The port when the URL names none.
  static constexpr int32_t kDefaultPort = 80;

 private:
  bool ReadBody(cSocket& socket, bool chunked, int64_t contentLength);

  std::string m_name;
  std::vector<char> m_data;
  bool m_hasData = false;
  bool m_answered = false;
};

// True when the probe address answers at all, with any status. The address
// is a setting, empty by default: then nothing is contacted and the answer is
// false.
bool IsInternetReachable();
void SetInternetProbeAddress(const std::string& url);
std::string GetInternetProbeAddress();

}  // namespace zqv
