// The offline store's files: boards, achievements and shared files, each a
// little-endian byte image with a magic word and a version, and the
// personas text file. Readers take outside bytes: every count and length is
// checked against what is left before anything is allocated, and a damaged
// image reads as nothing (false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store_api.h"

namespace zqv::platform::store {

constexpr size_t kMaxStoredNameBytes = 1024;  // board, achievement and file names
constexpr size_t kMaxStoredTextBytes = 4096;  // achievement display texts
constexpr size_t kMaxPersonaNameBytes = 128;
constexpr size_t kMaxPersonasFileBytes = 1u << 20;
// No store file is read when it is larger.
constexpr uint64_t kMaxStoreFileBytes = 256ull * 1024 * 1024;

struct StoredEntry {
  uint64_t user = 0;
  int32_t score = 0;
  uint64_t sequence = 0;  // upload order: the earlier ranks first among equal scores
  UGCHandle_t ugc = k_UGCHandleInvalid;
  std::vector<int32_t> details;
};

struct StoredBoard {
  std::string name;
  SteamLeaderboard_t handle = 0;
  std::vector<StoredEntry> entries;  // any order; ranked when read out
};

struct StoredBoards {
  uint64_t nextSequence = 1;
  SteamLeaderboard_t nextHandle = 1;
  std::vector<StoredBoard> boards;
};

struct StoredAchievement {
  uint64_t user = 0;
  std::string name;
  bool achieved = false;
  uint32_t unlockTime = 0;
  std::string displayName;
  std::string description;
};

struct StoredFile {
  uint64_t user = 0;
  std::string name;
  UGCHandle_t ugc = k_UGCHandleInvalid;  // set once shared
  std::vector<uint8_t> bytes;
};

struct StoredFiles {
  UGCHandle_t nextUgc = 1;
  std::vector<StoredFile> files;
};

struct Persona {
  uint64_t id = 0;
  std::string name;
  bool isFriend = false;
};

std::vector<uint8_t> WriteBoards(const StoredBoards& boards);
bool ReadBoards(const uint8_t* data, size_t size, StoredBoards* boards);
std::vector<uint8_t> WriteAchievements(const std::vector<StoredAchievement>& achievements);
bool ReadAchievements(const uint8_t* data, size_t size, std::vector<StoredAchievement>* achievements);
std::vector<uint8_t> WriteFiles(const StoredFiles& files);
bool ReadFiles(const uint8_t* data, size_t size, StoredFiles* files);

// Personas: one per line, "<id> <name>" or "friend <id> <name>" (a friend
// of the signed-in user); "#" starts a comment line. Lines that do not
// parse are skipped; a name is cut to kMaxPersonaNameBytes on a character
// boundary.
std::vector<Persona> ReadPersonas(const char* text, size_t size);

// Whole-file helpers over POSIX. The write goes to a temporary file, is
// flushed and renamed over the old one; false leaves the old file as it was.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes);
bool ReplaceWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace zqv::platform::store
