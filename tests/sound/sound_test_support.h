// Shared pieces of the sound tests: the null driver when nothing else is
// asked for, fixtures and made-up WAV bytes as memory files, managers on the
// null or a loopback device, and measures of rendered output.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/wav_bytes.h"

namespace zqv::soundtest {

// OpenAL reads its driver list once, at its first call: the null driver
// unless the test's environment names another.
inline const bool kDriverChosen = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

// The definitions' settings (path, tag, position, distance) are process-wide
// and carried from file to file: definitions that must not take another
// test's settings start with these start values.
inline const std::string kSoundSettingsReset = "<path/><tag/><position/><distance/>";

inline std::string Fixture(const std::string& name) { return std::string(ZQV_SOUND_FIXTURES) + "/" + name; }

inline std::vector<uint8_t> ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Memory files that go away with the object.
class MemoryFiles {
 public:
  MemoryFiles() = default;
  ~MemoryFiles() {
    for (const std::string& name : m_names) cFileMan_MemData::Unregister(name);
  }
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  void Add(const std::string& name, const std::vector<uint8_t>& bytes) {
    cFileMan_MemData::RegisterCopy(name, bytes);
    m_names.push_back(name);
  }
  void Add(const std::string& name, const std::string& text) {
    cFileMan_MemData::RegisterCopy(name, text);
    m_names.push_back(name);
  }
  // A fixture under the name the loader looks for.
  void AddFixture(const std::string& name, const std::string& fixture) { Add(name, ReadDiskFile(Fixture(fixture))); }

 private:
  std::vector<std::string> m_names;
};

// A manager on the null driver, or on a loopback device that renders only
// when asked.
inline std::unique_ptr<cManSound> NullManager() { return std::make_unique<cManSound>(); }
inline std::unique_ptr<cManSound> LoopbackManager() {
  sSoundDevice device;
  device.kind = sSoundDevice::LOOPBACK;
  return std::make_unique<cManSound>(device);
}

// Root mean square of one channel (or both with channel -1) of stereo frames.
inline double Rms(const std::vector<float>& stereo, int channel) {
  double sum = 0.0;
  size_t count = 0;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    for (int c = 0; c < 2; ++c) {
      if (channel != -1 && c != channel) continue;
      sum += static_cast<double>(stereo[i + c]) * stereo[i + c];
      ++count;
    }
  }
  return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

inline std::vector<float> Render(cManSound& sound, int32_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(sound.RenderLoopback(out.data(), frames));
  return out;
}

}  // namespace zqv::soundtest
