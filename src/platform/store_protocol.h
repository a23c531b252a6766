// The wire between the store stand-in's clients and the loopback broker
// (tools/zqv_store_broker): frames of a 4-byte little-endian length, a kind
// byte and the kind's fields. Every request carries a sequence number that
// its reply repeats; events come unasked. Both sides check the limits below
// before they allocate, and a frame that breaks them ends that connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqv::platform::store::wire {

// A lobby chat message fits the receivers' 4,096-byte buffer.
constexpr uint32_t kMaxChatBytes = 4096;
constexpr uint32_t kMaxPacketBytes = 1u << 20;
// Names, lobby data keys and values.
constexpr uint32_t kMaxTextBytes = 4096;
constexpr uint32_t kMaxFilters = 16;
constexpr uint32_t kMaxLobbyDataKeys = 64;
constexpr uint32_t kMaxListedLobbies = 256;
// The kind byte and the fields around the largest payload.
constexpr uint32_t kMaxFrameBytes = kMaxPacketBytes + 64;
// The largest Hello: kind, sequence, id, the name's length and bytes, app id.
// Until a client is greeted no frame may be longer.
constexpr uint32_t kMaxHelloFrameBytes = 1 + 4 + 8 + 4 + kMaxTextBytes + 4;
// Bytes waiting for one connection on either side.
constexpr size_t kMaxQueuedBytes = 16u << 20;
constexpr int32_t kAvatarEdge = 64;

enum class Kind : uint8_t {
  // client to broker; each starts with the uint32 sequence number
  Hello = 1,  // id, name
  CreateLobby,
  ListLobbies,
  JoinLobby,
  LeaveLobby,
  NumMembers,
  MemberByIndex,
  Owner,
  SetOwner,
  SetJoinable,
  SetType,
  GetData,
  SetData,
  RequestData,
  SendChat,
  SendPacket,
  PersonaName,
  Friends,
  GamePlayed,
  Avatar,
  // broker to client
  Reply = 64,   // sequence, the request's answer fields
  ChatUpdate,   // lobby, changed, making change, flags
  ChatMessage,  // lobby, sender, chat id, bytes
  DataUpdate,   // lobby, member, success
  Packet,       // sender, channel, bytes
};

// Appends fields to a frame; Finish writes its length.
class Writer {
 public:
  explicit Writer(Kind kind);
  Writer& U8(uint8_t value);
  Writer& U32(uint32_t value);
  Writer& U64(uint64_t value);
  // A uint32 length, then the bytes.
  Writer& Bytes(const void* data, size_t size);
  Writer& Text(const std::string& text) { return Bytes(text.data(), text.size()); }
  // The whole frame, length included.
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads a frame's fields; a field past the end or over its limit clears ok
// and reads as 0 or empty from then on.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t U8();
  uint32_t U32();
  uint64_t U64();
  std::vector<uint8_t> Bytes(uint32_t limit);
  std::string Text(uint32_t limit = kMaxTextBytes);
  bool ok() const { return m_ok; }
  // Every field read and none missing.
  bool Done() const { return m_ok && m_position == m_size; }

 private:
  bool Take(void* out, size_t size);
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  bool m_ok = true;
};

// Collects received bytes into whole frames.
class FrameBuffer {
 public:
  // The bytes of one receive. False once a frame announced a length of 0
  // or over the limit: the connection is to be closed.
  bool Append(const uint8_t* data, size_t size);
  // The longest frame taken from the next Append on (kMaxFrameBytes at
  // first); the frames already held were checked against the old limit.
  void SetLimit(uint32_t maxFrameBytes) { m_limit = maxFrameBytes; }
  // Bytes held: whole frames not yet taken and the part of the next one.
  size_t Held() const { return m_bytes.size() - m_start; }
  // The next whole frame (kind byte first, length stripped) into frame.
  bool Next(std::vector<uint8_t>* frame);
  bool broken() const { return m_broken; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_start = 0;
  uint32_t m_limit = kMaxFrameBytes;
  bool m_broken = false;
};

// A user's avatar: 64 x 64 RGBA pixels made from the id alone.
std::vector<uint8_t> MakeAvatar(uint64_t userId);

}  // namespace zqv::platform::store::wire
